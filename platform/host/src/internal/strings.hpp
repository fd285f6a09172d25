// Host strings: the record the plug-in interface describes (text at buffer + 1 with a zero
// byte after it, byte length in word 3, encoding in word 4), reference counted in word 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rb/plugin_abi.h"

namespace host::detail {

// A new string with one reference, or nil when out of memory; its bytes zeros when `bytes` is
// null.
REALstring new_string(const void *bytes, std::size_t size, uint32_t encoding);
// A new string with one reference over a buffer made elsewhere (text at buffer + 1, `size`
// bytes, a zero byte after them): `give_back` runs in place of freeing the buffer when the last
// reference goes. Nil when out of memory; the buffer is the caller's again then.
REALstring new_string_over(char *buffer, std::size_t size, uint32_t encoding,
                           std::function<void()> give_back);
bool is_live_string(const void *string);
void retain_string(REALstring string, const char *entry);
void release_string(REALstring string, const char *entry);
int32_t string_references(REALstring string);
std::string_view string_bytes(REALstring string);
uint32_t string_encoding(REALstring string);
std::size_t live_string_count();

// Re-encodes bytes between Core Foundation encodings with iconv; nil when either encoding is
// not one the host knows or the bytes are not valid in the source encoding.
std::optional<std::string> convert_encoding(std::string_view bytes, uint32_t from, uint32_t to);

}  // namespace host::detail
