// Method declarations: name, optional parenthesised parameters, optional "as" result type.
#include <array>

#include "host/declaration.hpp"
#include "internal/text_cursor.hpp"
#include "internal/type_reader.hpp"

namespace host {
namespace {

using detail::TextCursor;

// Parameter passing that changes what the bundle's function receives; the host passes every
// argument by value, so a declaration asking for more is refused rather than misread.
constexpr std::array<std::string_view, 5> kModifiers{"ByRef", "ParamArray", "Optional", "Assigns",
                                                     "Extends"};

// Looks ahead on a copy of the cursor, so the word is still unread for the caller. On success the
// value is an empty Parameter that only signals "no modifier here". The word is matched wherever a
// parameter starts, so a parameter cannot itself be called "Optional".
Parsed<Parameter> refuse_modifier(TextCursor &in) {
  TextCursor probe = in;
  std::string_view word = probe.identifier();
  for (std::string_view m : kModifiers) {
    if (same_name(word, m)) {
      return Parsed<Parameter>::fail(
          in.error("'" + std::string(word) + "' parameters are not served by this host"));
    }
  }
  return Parsed<Parameter>::ok({});
}

// The default is kept as text and turned into a value at each call that omits the argument
// (complete_arguments), so it is checked against the type here, when the declaration is read.
Parsed<Parameter> read_default(TextCursor &in, Parameter param) {
  std::string_view literal = in.literal();
  if (literal.empty()) {
    return Parsed<Parameter>::fail(in.error("expected a default value for '" + param.name + "'"));
  }
  if (!literal_fits(literal, param.type)) {
    return Parsed<Parameter>::fail(in.error("default '" + std::string(literal) +
                                            "' does not fit '" + param.name + " as " +
                                            param.type.spelled() + "'"));
  }
  param.default_text = std::string(literal);
  return Parsed<Parameter>::ok(std::move(param));
}

// The order of steps is the grammar: modifier, name, "()", "as", type, default. The cursor moves
// forward with each step and is not put back on failure, as the whole declaration is then given
// up.
Parsed<Parameter> read_parameter(TextCursor &in) {
  if (Parsed<Parameter> refused = refuse_modifier(in); !refused) return refused;
  // ByVal asks for what the host does anyway, so it is accepted and leaves no trace in the result.
  in.take_word("ByVal");
  std::string_view name = in.identifier();
  if (name.empty() || detail::is_reserved_word(name)) {
    return Parsed<Parameter>::fail(in.error("expected a parameter name"));
  }
  bool array = in.take('(');
  if (array && !in.take(')')) return Parsed<Parameter>::fail(in.error("expected ')' after '('"));
  if (!in.take_word("as")) {
    return Parsed<Parameter>::fail(in.error("expected 'as' after '" + std::string(name) + "'"));
  }
  Parsed<TypeRef> type = detail::read_type(in);
  if (!type) return Parsed<Parameter>::fail(type.error());
  // The array mark may stand after the name or come with the type. Either one sets the same flag,
  // but both together would mean an array whose elements are arrays, which TypeRef's single flag
  // cannot express.
  if (array && type->array) return Parsed<Parameter>::fail(in.error("array of arrays"));
  Parameter param{std::string(name), *type, std::nullopt};
  param.type.array = param.type.array || array;
  if (in.take('=')) return read_default(in, std::move(param));
  return Parsed<Parameter>::ok(std::move(param));
}

// Names are compared with same_name, the same test that matches modifiers and class names, rather
// than byte by byte.
bool has_parameter(const Declaration &decl, std::string_view name) {
  for (const Parameter &p : decl.params) {
    if (same_name(p.name, name)) return true;
  }
  return false;
}

// Reads "(p, p, ...)" after the opening parenthesis.
Parsed<Declaration> read_parameters(TextCursor &in, Declaration decl) {
  // An empty list is accepted only here. After a comma a parameter must follow, so "(a as
  // Integer,)" fails with "expected a parameter name".
  if (in.take(')')) return Parsed<Declaration>::ok(std::move(decl));
  for (;;) {
    Parsed<Parameter> param = read_parameter(in);
    if (!param) return Parsed<Declaration>::fail(param.error());
    if (has_parameter(decl, param->name)) {
      return Parsed<Declaration>::fail(in.error("parameter '" + param->name + "' twice"));
    }
    decl.params.push_back(*param);
    if (in.take(')')) return Parsed<Declaration>::ok(std::move(decl));
    if (!in.take(',')) {
      return Parsed<Declaration>::fail(
          in.error("expected ',' or ')' instead of " + in.rest_for_message()));
    }
  }
}

}  // namespace

// Keeps the full text beside the parsed parts, since refusals of a call quote it and rows are
// looked up by it. The parameter list and the result type are both optional, so a bare name is a
// complete declaration.
Parsed<Declaration> parse_declaration(std::string_view text) {
  TextCursor in(text);
  Declaration decl{std::string(text), std::string(in.identifier()), false, {}, std::nullopt};
  if (decl.name.empty() || detail::is_reserved_word(decl.name)) {
    return Parsed<Declaration>::fail(in.error("expected a method name"));
  }
  if (in.take('(')) {
    // Recorded separately because "Name" and "Name()" both end up with an empty parameter list.
    decl.has_parens = true;
    Parsed<Declaration> with_params = read_parameters(in, std::move(decl));
    if (!with_params) return with_params;
    // decl was moved into read_parameters, so it has to be filled again from the result before the
    // code below uses it.
    decl = *with_params;
  }
  if (in.take_word("as")) {
    Parsed<TypeRef> result = detail::read_type(in);
    if (!result) return Parsed<Declaration>::fail(result.error());
    decl.result = *result;
  }
  // Without this test, text after a complete declaration would be dropped silently.
  if (!in.at_end()) {
    return Parsed<Declaration>::fail(in.error("unexpected " + in.rest_for_message()));
  }
  return Parsed<Declaration>::ok(std::move(decl));
}

}  // namespace host
