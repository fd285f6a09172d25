// The entries of libqvxcommands.so: each command under the name its row of the command table
// gives, for the program to find once it has opened the library.
#include "commands.hpp"

#define QVX_ENTRY extern "C" __attribute__((visibility("default"))) int

QVX_ENTRY qvx_command_classes(const std::vector<std::string> *args) {
  return qvx::run_classes(*args);
}
QVX_ENTRY qvx_command_info(const std::vector<std::string> *args) { return qvx::run_info(*args); }
QVX_ENTRY qvx_command_convert(const std::vector<std::string> *args) {
  return qvx::run_convert(*args);
}
QVX_ENTRY qvx_command_load(const std::vector<std::string> *args) { return qvx::run_load(*args); }
