// Calls built at run time from a row's declaration (libffi): values, defaults, checks, and
// every row of a class driven by its declaration alone.
#include "host_fixture.hpp"

namespace {

// The same row as in the typed call tests, so both ways of calling can be held to the same sums.
constexpr const char *kMix = "Mix(a as integer, b as double, c as boolean, d as string) as double";

TEST_F(HostTest, InvokePassesValuesAsTheDeclarationSays) {
  host::Object object = host.make("FakeImageQVX");
  // The C++ type of each value selects what the host::Value holds, so int32_t, double and bool
  // have to be written as such. The sum is 2 + 0.5 + 100 + 3 = 105.5.
  host::Value result =
      host.invoke(object, kMix, {int32_t{2}, 0.5, true, host::String::utf8("abc")});
  EXPECT_EQ(std::get<double>(result), 105.5);
  EXPECT_FALSE(std::get<bool>(host.invoke(object, "IsOn(flag as boolean) as boolean", {true})));
  host::Value echoed =
      host.invoke(object, "Echo(text as string) as String", {host::String::utf8("hey")});
  EXPECT_EQ(std::get<host::String>(echoed).text(), "hey");
  // The result value owns the one reference that the bundle handed over.
  EXPECT_EQ(std::get<host::String>(echoed).references(), 1);
  // An empty host::Value stands for nil, here for the picture.
  host.invoke(object,
              "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as "
              "Integer, sx as Integer, sy as Integer, sw as Integer, sh as Integer )",
              {host::Value(), 1, 2, 3, 4, 5, 6, 7, 8});
  // The fake recorded its arguments as text; reading that back also covers a shared row invoked
  // without arguments.
  host::Value last = host.invoke_shared("FakeImageQVX", "LastCall as String", {});
  EXPECT_EQ(std::get<host::String>(last).text(), "DrawPicture(nil, 1, 2, 3, 4, 5, 6, 7, 8)");
}

TEST_F(HostTest, InvokeFillsMissingArgumentsWithTheirDefaults) {
  host::Object object = host.make("FakeImageQVX");
  // Only image is passed; mask comes from the "=nil" in the declaration. The address 0x10 points
  // to nothing usable, which does no harm because the fake only prints it.
  host.invoke(object, "Constructor(image as Picture, mask as picture=nil)",
              {reinterpret_cast<REALpicture>(0x10)});
  EXPECT_EQ(last_call(), "Constructor(image=0x10, mask=nil)");
  EXPECT_THROW(host.invoke(object, "Constructor(image as Picture, mask as picture=nil)", {}),
               std::logic_error)
      << "image has no default";
}

TEST_F(HostTest, InvokeChecksValuesAgainstTheDeclaration) {
  host::Object object = host.make("FakeImageQVX");
  // 2.0 is not accepted for an Integer even though it is a whole number.
  EXPECT_THROW(host.invoke(object, kMix, {2.0, 0.5, true, host::Value()}), std::logic_error);
  // One value too many is an error and is not dropped.
  EXPECT_THROW(host.invoke(object, "IsOn(flag as boolean) as boolean", {true, true}),
               std::logic_error);
  EXPECT_THROW(host.invoke(object, "Adopt(other as FakeImageQVX) as integer",
                           {host.make("FakeExceptionQVX")}),
               std::logic_error);
  const host::MethodRow &shared = host.shared_row("FakeImageQVX", "LastCall as String");
  host::Object exception = host.make("FakeExceptionQVX");
  EXPECT_THROW(host.invoke_row(exception.get(), host.method_row(object.get(), kMix), {}),
               std::logic_error)
      << "a row of another class";
  // A shared row has no receiver, so nil is right in that place.
  EXPECT_NO_THROW(host.invoke_row(nullptr, shared, {}));
}

TEST_F(HostTest, AssignRowCallsTheSetterWithTheValue) {
  host::Object object = host.make("FakeImageQVX");
  const host::MethodRow &row = host.method_row(object.get(), "cacheMode as integer");
  host.assign_row(object, row, int32_t{9});
  // Invoking an assignable row runs its getter, so 9 shows that the setter stored the value.
  EXPECT_EQ(std::get<int32_t>(host.invoke_row(object.get(), row, {})), 9);
  EXPECT_THROW(host.assign_row(object, row, 1.5), std::logic_error);
  // Mix has no setter and cannot be assigned, whatever the value.
  EXPECT_THROW(host.assign_row(object, host.method_row(object.get(), kMix), 1.5), std::logic_error);
}

// The neutral value of a declared type: what a host program passes when it knows nothing else.
host::Value neutral(const host::TypeRef &type) {
  // Tested before the kind, because an array of integers has kind Integer but needs nil, not 0.
  if (type.array) return std::monostate{};
  switch (type.kind) {
    case host::TypeKind::Integer:
      return int32_t{0};
    case host::TypeKind::Double:
      return 0.0;
    case host::TypeKind::Boolean:
      return false;
    // Strings, pictures, objects and the other reference types share nil as their neutral value.
    default:
      return std::monostate{};
  }
}

TEST_F(HostTest, EveryRowOfAClassCanBeDrivenByItsDeclaration) {
  const host::ClassInfo &cls = *host.find_class("FakeImageQVX");
  // Shout is among the rows driven, and its message box should not write to the test output.
  host.capture_msgbox([](const std::string &) {});
  // The array row provokes a refused insert that the host reports, so standard error is captured
  // for the whole loop and then discarded.
  testing::internal::CaptureStderr();
  for (const host::MethodRow &row : cls.methods) {
    // A new object for each row keeps state written by one row from affecting the next.
    host::Object object = host.make(cls.name);
    std::vector<host::Value> args;
    for (const host::Parameter &p : row.declaration.params) args.push_back(neutral(p.type));
    host::Value result = host.invoke_row(object.get(), row, args);
    if (row.declaration.result) {
      EXPECT_TRUE(host::value_fits(result, *row.declaration.result)) << row.declaration.text;
    } else {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << row.declaration.text;
    }
    // The declared result of an assignable row is also the type of the value its setter takes.
    if (row.assignable()) host.assign_row(object, row, neutral(*row.declaration.result));
    // Raise leaves an exception pending; taking it here releases it before the next row runs.
    host.take_exception();
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
