// Warnings about bundle mistakes the host survives (a bogus object passed to an entry, an
// index out of range): one line on standard error, prefixed "host: ".
#pragma once

#include <string>

namespace host::detail {

void warn(const std::string &message);
// "0x1234abcd", for messages about addresses.
std::string address_text(const void *address);

}  // namespace host::detail
