// libcurl, opened the first time an http(s) body is fetched rather than when AppKit loads: its
// dependencies (TLS, Kerberos, LDAP...) are some thirty libraries, which every process that never
// fetches a URL would otherwise map and relocate at start.
#pragma once

#include <curl/curl.h>

namespace appkit {

struct CurlLibrary {
  CURL *(*easy_init)();
  CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
  CURLcode (*easy_perform)(CURL *);
  CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
  void (*easy_cleanup)(CURL *);
  const char *(*easy_strerror)(CURLcode);
};

// The entry points, the library opened and globally initialised once; nullptr when it cannot be
// opened or lacks one of them.
const CurlLibrary *Curl();

}  // namespace appkit
