/*
 * Walks a declaration's text from left to right with a single position, pos_. take, identifier and
 * literal skip blanks first and then consume what they recognise; only take_word goes back to
 * where it began when it finds something else. identifier, literal and remainder return views into
 * the text, so that text must outlive them. error reports the current position, so it belongs
 * right after the step that failed.
 */
#include "internal/text_cursor.hpp"

#include <cctype>

#include "host/declaration.hpp"

namespace host::detail {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The cast matters where char is signed: a byte above 127 would reach isalpha as a negative
// number, which is undefined.
bool starts_identifier(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool continues_identifier(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

void TextCursor::skip_blanks() {
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

bool TextCursor::at_end() {
  skip_blanks();
  return pos_ == text_.size();
}

bool TextCursor::take(char c) {
  skip_blanks();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

std::string_view TextCursor::identifier() {
  skip_blanks();
  if (pos_ == text_.size() || !starts_identifier(text_[pos_])) return {};
  std::size_t start = pos_;
  while (pos_ < text_.size() && continues_identifier(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

// Compares a whole identifier, so "as" does not match the start of "assigns". On a mismatch the
// position returns to before the skipped blanks, and the caller can try another word.
bool TextCursor::take_word(std::string_view word) {
  std::size_t saved = pos_;
  if (same_name(identifier(), word)) return true;
  pos_ = saved;
  return false;
}

// Reads up to a comma or closing parenthesis outside quotes and leaves that character for the next
// take. From `"a,b", c` it returns `"a,b"`. A doubled quote flips the flag twice and so stays
// inside the string; an unclosed quote runs to the end of the text.
std::string_view TextCursor::literal() {
  skip_blanks();
  std::size_t start = pos_;
  bool quoted = false;
  for (; pos_ < text_.size(); ++pos_) {
    char c = text_[pos_];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ')')) break;
  }
  return trim(text_.substr(start, pos_ - start));
}

std::string_view TextCursor::remainder() {
  std::string_view rest = text_.substr(pos_);
  pos_ = text_.size();
  return trim(rest);
}

std::string TextCursor::rest_for_message() {
  if (at_end()) return "end";
  return "'" + std::string(text_.substr(pos_)) + "'";
}

// Columns count from 1, hence pos_ + 1.
std::string TextCursor::error(std::string_view what) const {
  return "declaration \"" + std::string(text_) + "\": " + std::string(what) + " at column " +
         std::to_string(pos_ + 1);
}

bool is_identifier(std::string_view text) {
  if (text.empty() || !starts_identifier(text[0])) return false;
  for (char c : text) {
    if (!continues_identifier(c)) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace host::detail
