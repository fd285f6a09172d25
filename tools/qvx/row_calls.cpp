/*
 * Takes a pending exception out of the host and turns it into text.
 */
#include "row_calls.hpp"

namespace qvx {

std::string take_raised_message() {
  host::Host &host = host::Host::instance();
  std::optional<host::Object> raised = host.take_exception();
  if (!raised) return "";
  std::string message = host.string_property(*raised, "Message");
  // Callers read an empty string as no exception, so one without a message needs a text of its
  // own.
  return message.empty() ? "the plug-in raised an exception without a message" : message;
}

}  // namespace qvx
