// Recognisers for the literals of the host language that declarations may hold.
#pragma once

#include <string>
#include <string_view>

namespace host::detail {

bool is_integer_literal(std::string_view text);  // 12, -3, &hFF, &o17, &b101 (32-bit)
bool is_number_literal(std::string_view text);   // integers and 1.5, -2e3
bool is_boolean_literal(std::string_view text);  // true, false (any case)
bool is_string_literal(std::string_view text);   // "text" with "" for a quote
// The text of a string literal, quotes removed and doubled quotes made single.
std::string string_literal_text(std::string_view literal);

}  // namespace host::detail
