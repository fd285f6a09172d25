/*
 * Writes a JsonValue tree as text by recursion: write_json() starts write_value() at depth 0,
 * which picks the writer for the type held, and arrays and objects call back into it one level
 * deeper. The depth only decides the line layout of an outermost array. Keys and string values
 * share one escaping routine.
 */
#include "json_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qvx {
namespace {

void write_string(std::ostream &out, const std::string &text) {
  out << '"';
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the control
    // character test below; as unsigned it is 195 and is copied unchanged.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\t') {
      out << "\\t";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

void write_double(std::ostream &out, double value) {
  out << (std::isfinite(value) ? number_text(value) : "null");
}

// Only the first element is looked at, so it decides the layout of a mixed array.
bool holds_objects(const JsonValue::Array &array) {
  return !array.empty() && std::holds_alternative<JsonValue::Object>(array.front().data);
}

void write_value(std::ostream &out, const JsonValue &value, int depth);

void write_array(std::ostream &out, const JsonValue::Array &array, int depth) {
  bool lines = depth == 0 && holds_objects(array);
  out << '[';
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i > 0) out << (lines ? "," : ", ");
    if (lines) out << "\n  ";
    write_value(out, array[i], depth + 1);
  }
  out << (lines ? "\n]" : "]");
}

void write_object(std::ostream &out, const JsonValue::Object &object, int depth) {
  out << '{';
  for (std::size_t i = 0; i < object.size(); ++i) {
    if (i > 0) out << ", ";
    write_string(out, object[i].key);
    out << ": ";
    write_value(out, object[i].value, depth + 1);
  }
  out << '}';
}

void write_value(std::ostream &out, const JsonValue &value, int depth) {
  // Exactly one branch remains for the type held; a plain if would not compile, since
  // write_string() cannot take a bool, for example.
  std::visit(
      [&](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) out << "null";
        if constexpr (std::is_same_v<T, bool>) out << (v ? "true" : "false");
        if constexpr (std::is_same_v<T, int64_t>) out << v;
        if constexpr (std::is_same_v<T, double>) write_double(out, v);
        if constexpr (std::is_same_v<T, std::string>) write_string(out, v);
        if constexpr (std::is_same_v<T, JsonValue::Array>) write_array(out, v, depth);
        if constexpr (std::is_same_v<T, JsonValue::Object>) write_object(out, v, depth);
      },
      value.data);
}

}  // namespace

void write_json(std::ostream &out, const JsonValue &value) { write_value(out, value, 0); }

std::string number_text(double value) {
  // The shortest form of a double needs at most 24 characters, so 32 are enough. to_chars adds no
  // terminating null, hence the string built up to end.ptr.
  char text[32];
  std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

}  // namespace qvx
