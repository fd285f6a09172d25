// A JSON value built in memory and written out, for the machine-readable forms of the
// commands' output. Objects keep their members in the order they were added.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace qvx {

struct JsonMember;

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<JsonMember>;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> data;

  JsonValue() : data(nullptr) {}
  JsonValue(bool value) : data(value) {}
  JsonValue(int32_t value) : data(int64_t{value}) {}
  JsonValue(int64_t value) : data(value) {}
  JsonValue(double value) : data(value) {}
  JsonValue(std::string value) : data(std::move(value)) {}
  JsonValue(const char *value) : data(std::string(value)) {}
  JsonValue(Array value) : data(std::move(value)) {}
  JsonValue(Object value) : data(std::move(value)) {}
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Compact, except that an outermost array of objects gets one object a line. Numbers that are not
// finite, which JSON cannot hold, are written as null; doubles in the shortest form that reads
// back to the same value.
void write_json(std::ostream &out, const JsonValue &value);
// A finite double as write_json writes it: "32", "100.09999847412109".
std::string number_text(double value);

}  // namespace qvx
