// A cursor over one declaration's text for the small recursive-descent parsers of declarations
// and constants: skips blanks, reads identifiers and punctuation, and formats errors that name
// the declaration and the column where reading stopped.
#pragma once

#include <string>
#include <string_view>

namespace host::detail {

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  void skip_blanks();
  bool at_end();
  // Consumes `c` (after blanks) when it is next.
  bool take(char c);
  // The next identifier ([A-Za-z_][A-Za-z0-9_]*) after blanks, or empty when there is none.
  std::string_view identifier();
  // The next identifier when it equals `word` case-insensitively; leaves the cursor otherwise.
  bool take_word(std::string_view word);
  // Text up to the next ',' or ')' outside double quotes, trimmed.
  std::string_view literal();
  // Everything left, trimmed; the cursor moves to the end.
  std::string_view remainder();
  // What is left, for error messages ("end" when nothing is).
  std::string rest_for_message();
  std::string error(std::string_view what) const;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_identifier(std::string_view text);
std::string_view trim(std::string_view text);
std::string lowercase(std::string_view text);

}  // namespace host::detail
