// Declarations as bundles write them: the forms of the real class tables, and malformed ones.
#include <gtest/gtest.h>

#include "host/declaration.hpp"

namespace {

// "name(param:Type=default, ...) -> Result", the parse written out for comparison.
std::string render(const host::Declaration &d) {
  std::string out = d.name;
  // has_parens separates "Reset()" from "Reset", which have equally empty parameter lists.
  // Parentheses after a result type mark an array and belong to that type.
  if (d.has_parens) {
    out += "(";
    for (std::size_t i = 0; i < d.params.size(); ++i) {
      const host::Parameter &p = d.params[i];
      // spelled() gives the normal spelling of a served type, so "picture" in a declaration is
      // rendered as "Picture".
      out += (i ? ", " : "") + p.name + ":" + p.type.spelled();
      // The default is kept as source text: &h10 stays &h10 and a string keeps its quotes.
      if (p.default_text) out += "=" + *p.default_text;
    }
    out += ")";
  }
  if (d.result) out += " -> " + d.result->spelled();
  return out;
}

struct FormCase {
  // The declaration as a bundle would write it.
  const char *text;
  // The expected output of render(), with normalized type names and defaults as written.
  const char *parsed;
};

// Some rows carry a rule of their own. ByVal is accepted and leaves no trace, a comma or
// parenthesis inside a quoted default does not end the parameter, and "values() as Integer" marks
// the array on the name, which render shows on the type.
const FormCase kForms[] = {
    {"_NSImageClass", "_NSImageClass"},
    {"cacheMode as integer", "cacheMode -> Integer"},
    {"Constructor", "Constructor"},
    {"Constructor(image as Picture, mask as picture=nil)",
     "Constructor(image:Picture, mask:Picture=nil)"},
    {"Constructor(file as folderitem)", "Constructor(file:FolderItem)"},
    {"representations as NSImageRepQVX()", "representations -> NSImageRepQVX()"},
    {"size as NSSizeQVX", "size -> NSSizeQVX"},
    {"backgroundColor as variant", "backgroundColor -> Variant"},
    {"setName(value as String) as Boolean", "setName(value:String) -> Boolean"},
    {"imageNamed(name as string) as NSImageQVX", "imageNamed(name:String) -> NSImageQVX"},
    {"DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, "
     "h as double, SourceX as double, SourceY as double, SourceW as double, SourceH as double, "
     "operation as integer, fraction as double) as boolean",
     "DrawIntoCGContextAtRect(cgcontext:Integer, x:Double, y:Double, w:Double, h:Double, "
     "SourceX:Double, SourceY:Double, SourceW:Double, SourceH:Double, operation:Integer, "
     "fraction:Double) -> Boolean"},
    {"DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
     "sx as Integer, sy as Integer, sw as Integer, sh as Integer )",
     "DrawPicture(p:Picture, x:Integer, y:Integer, dw:Integer, dh:Integer, sx:Integer, "
     "sy:Integer, sw:Integer, sh:Integer)"},
    {"Reset()", "Reset()"},
    {"Scale(ByVal factor as Double = 1.5, times as integer=&h10)",
     "Scale(factor:Double=1.5, times:Integer=&h10)"},
    {"Label(text as string = \"a, (b)\")", "Label(text:String=\"a, (b)\")"},
    {"Fill(values() as Integer) as boolean", "Fill(values:Integer()) -> Boolean"},
};

TEST(Declaration, ParsesEveryFormOfTheClassTables) {
  for (const FormCase &c : kForms) {
    host::Parsed<host::Declaration> d = host::parse_declaration(c.text);
    // Stops the test on a failed parse, because the next lines read the parsed value.
    ASSERT_TRUE(d) << c.text << ": " << d.error();
    EXPECT_EQ(render(*d), c.parsed);
    // The original text is kept unchanged, spacing and case included, beside the parsed parts.
    EXPECT_EQ(d->text, c.text);
  }
}

TEST(Declaration, TypesAreCaseInsensitiveAndOtherNamesAreClasses) {
  struct Case {
    const char *text;
    host::TypeKind kind;
    // Served types take their normal spelling, while a class name stays as written: "nsimageqvx"
    // is not corrected.
    const char *name;
  };
  const Case cases[] = {
      {"integer", host::TypeKind::Integer, "Integer"},
      {"DOUBLE", host::TypeKind::Double, "Double"},
      {"Boolean", host::TypeKind::Boolean, "Boolean"},
      {"string", host::TypeKind::String, "String"},
      {"picture", host::TypeKind::Picture, "Picture"},
      {"FolderItem", host::TypeKind::FolderItem, "FolderItem"},
      {"VARIANT", host::TypeKind::Variant, "Variant"},
      {"NSSizeQVX", host::TypeKind::Object, "NSSizeQVX"},
      {"nsimageqvx", host::TypeKind::Object, "nsimageqvx"},
  };
  for (const Case &c : cases) {
    host::Parsed<host::TypeRef> type = host::parse_type(c.text);
    ASSERT_TRUE(type) << type.error();
    EXPECT_EQ(type->kind, c.kind) << c.text;
    EXPECT_EQ(type->name, c.name);
    // None of the texts ends in "()", so none may be marked as an array.
    EXPECT_FALSE(type->array);
  }
}

// A text that must not parse, and what the message must say.
struct ErrorCase {
  // For declarations, the message must also quote this text in full.
  const char *text;
  // A part of the message, so the position that follows it is left open.
  const char *error;
};

// Grouped by how far reading gets: the name, the parameter list, the result, then rules on
// well-formed text. Among those, x and X count as the same parameter, and 99999999999 is above
// 2147483647, the largest 32-bit integer.
const ErrorCase kMalformed[] = {
    {"", "expected a method name"},
    {"1Foo", "expected a method name"},
    {"as integer", "expected a method name"},
    {"Foo(", "expected a parameter name"},
    {"Foo(x)", "expected 'as' after 'x'"},
    {"Foo(x as)", "expected a type"},
    {"Foo(x as integer,)", "expected a parameter name"},
    {"Foo(x as integer", "expected ',' or ')'"},
    {"Foo(x as integer))", "unexpected ')'"},
    {"Foo as", "expected a type"},
    {"Foo bar", "unexpected 'bar'"},
    {"Foo as integer(", "expected ')' after '('"},
    {"Foo as NSImageQVX() extra", "unexpected 'extra'"},
    {"Foo(x as integer, X as double)", "parameter 'X' twice"},
    {"Foo(ByRef x as integer)", "'ByRef' parameters are not served"},
    {"Foo(x as Single)", "type 'Single' is not served"},
    {"Foo as Color", "type 'Color' is not served"},
    {"Foo(mask as picture=)", "expected a default value for 'mask'"},
    {"Foo(n as integer=nil)", "default 'nil' does not fit 'n as Integer'"},
    {"Foo(b as boolean=1)", "default '1' does not fit 'b as Boolean'"},
    {"Foo(s as string=abc)", "default 'abc' does not fit 's as String'"},
    {"Foo(n as integer=99999999999)", "does not fit"},
};

TEST(Declaration, RefusesMalformedDeclarationsSayingWhy) {
  for (const ErrorCase &c : kMalformed) {
    host::Parsed<host::Declaration> d = host::parse_declaration(c.text);
    // The streamed text is evaluated only when the assertion fails, which is when d holds a
    // declaration, so reading it here is valid.
    ASSERT_FALSE(d) << c.text << " parsed as " << render(*d);
    EXPECT_NE(d.error().find(c.error), std::string::npos) << c.text << ": " << d.error();
    // The whole declaration appears in quotes in the message, so the reader can tell which row of
    // a class table is meant.
    EXPECT_NE(d.error().find("\"" + std::string(c.text) + "\""), std::string::npos) << d.error();
  }
}

TEST(Declaration, ErrorNamesTheColumnWhereReadingStopped) {
  host::Parsed<host::Declaration> d = host::parse_declaration("Foo(x as)");
  ASSERT_FALSE(d);
  // Columns count from 1. In "Foo(x as)" the name takes 1 to 3, the opening parenthesis 4, x 5,
  // "as" 7 and 8, so the type is missed at 9.
  EXPECT_EQ(d.error(), "declaration \"Foo(x as)\": expected a type at column 9");
}

TEST(Constant, ParsesValuesWithAndWithoutType) {
  struct Case {
    const char *text, *name, *type, *value;
  };
  // Without "as", the type comes from the form of the value: 0 and &hFF are Integer, 1.5 is
  // Double, TRUE is Boolean. A written type wins, so 2 declared as double is a Double.
  const Case cases[] = {
      {"NSImageRepMatchesDevice = 0", "NSImageRepMatchesDevice", "Integer", "0"},
      {"Ratio=1.5", "Ratio", "Double", "1.5"},
      {"On = TRUE", "On", "Boolean", "TRUE"},
      {"Mask = &hFF", "Mask", "Integer", "&hFF"},
      {"Greeting as String = \"say \"\"hi\"\"\"", "Greeting", "String", "\"say \"\"hi\"\"\""},
      {"Big as double = 2", "Big", "Double", "2"},
  };
  for (const Case &c : cases) {
    host::Parsed<host::ConstantDeclaration> k = host::parse_constant(c.text);
    ASSERT_TRUE(k) << c.text << ": " << k.error();
    EXPECT_EQ(k->name, c.name);
    EXPECT_EQ(k->type.spelled(), c.type) << c.text;
    // The value remains source text here, with the outer quotes and the doubled inner ones still
    // in place.
    EXPECT_EQ(k->value, c.value);
  }
}

TEST(Constant, RefusesMalformedConstants) {
  // A written type is not bent to fit the value: 1.5 for an Integer is an error and is not
  // rounded. An unclosed quote fits no type at all.
  const ErrorCase cases[] = {
      {"= 0", "expected a constant name"},
      {"Device", "expected '=' and a value"},
      {"Device =", "expected a value after '='"},
      {"Device = abc", "does not fit any constant type"},
      {"Device = \"open", "does not fit any constant type"},
      {"Device as Picture = nil", "no constant can be of type Picture"},
      {"Device as Integer = 1.5", "value 1.5 does not fit Integer"},
  };
  for (const ErrorCase &c : cases) {
    host::Parsed<host::ConstantDeclaration> k = host::parse_constant(c.text);
    ASSERT_FALSE(k) << c.text;
    // Checks the reason alone, not whether the constant's text is quoted.
    EXPECT_NE(k.error().find(c.error), std::string::npos) << c.text << ": " << k.error();
  }
}

}  // namespace
