/*
 * Brackets each row call: old shortages are dropped before it, and exceptions or shortages are
 * collected after it.
 */
#include "row_calls.hpp"

namespace qvx {

void start_row_call() { host::Host::instance().take_shortage(); }

std::string take_raised_message() {
  host::Host &host = host::Host::instance();
  // Both are taken before any return, so that neither is left to be blamed on a later call.
  std::optional<host::Object> raised = host.take_exception();
  std::optional<std::string> shortage = host.take_shortage();
  if (raised && raised->class_name() == "OutOfMemoryException") {
    return "the host ran out of memory";
  }
  if (raised) {
    std::string message = host.string_property(*raised, "Message");
    return message.empty() ? "the plug-in raised an exception without a message" : message;
  }
  if (shortage) return "the host ran out of memory for " + *shortage;
  return "";
}

}  // namespace qvx
