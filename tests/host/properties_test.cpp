// Properties: fields the host serves from the instance data (the Handle of the plug-in's
// class among them) and properties with getter and setter functions.
#include <cstring>

#include "host_fixture.hpp"

namespace {

// Checks that a property read or written by name agrees with the object's raw instance bytes, the
// bundle's own record of calls and the reference counts of strings. Two routes lead to the same
// properties. The typed helpers on the host throw std::logic_error on a mistake, while the plug-in
// entries, looked up by name, return 1 or 0. A failed entry must leave the caller's output and the
// string's reference count as they were. Property names match in any case.
int32_t word0(const host::Object &object) {
  int32_t value;
  std::memcpy(&value, object.data(), sizeof value);
  return value;
}

TEST_F(HostTest, HandleReadsAndWritesWordZeroWithoutAnyBundleFunction) {
  host::Object object = host.make("FakeImageQVX");
  // Both the last call and the counter are recorded first, so that any entry into the bundle
  // during the next accesses would show. ReadHandle is called only after the comparisons, because
  // it runs bundle code.
  std::string before = last_call();
  int32_t plain = counter("plain");
  EXPECT_EQ(host.property_as<int32_t>(object, "Handle"), 0);
  host.set_property(object, "handle", int32_t{-559038737});
  EXPECT_EQ(word0(object), -559038737) << "stored unchanged";
  EXPECT_EQ(host.property_as<int32_t>(object, "HANDLE"), -559038737);
  EXPECT_EQ(last_call(), before);
  EXPECT_EQ(counter("plain"), plain);
  EXPECT_EQ(host.call<int32_t>(object, "ReadHandle as integer"), -559038737);
}

TEST_F(HostTest, GetPropValueIntReadsIntegerPropertiesOnly) {
  auto get = entry<REALGetPropValueIntProc>("REALGetPropValueInt");
  host::Object object = host.make("FakeImageQVX");
  host.set_property(object, "Handle", int32_t{77});
  int32_t out = -1;
  EXPECT_EQ(get(object.get(), "Handle", &out), 1);
  EXPECT_EQ(out, 77);
  // A property with accessor functions counts as an integer one too: 5 goes in and 5 + 7 = 12
  // comes back.
  host.set_property(object, "Computed", int32_t{5});
  EXPECT_EQ(get(object.get(), "Computed", &out), 1);
  EXPECT_EQ(out, 12) << "the setter was given param 7";
  // Reset to a value no read here would give, so that one check after the failing calls proves
  // none of them wrote to it.
  out = -1;
  EXPECT_EQ(get(object.get(), "Ratio", &out), 0);
  EXPECT_EQ(get(object.get(), "NoSuchProperty", &out), 0);
  EXPECT_EQ(get(object.get(), nullptr, &out), 0);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(get(object.get(), "Handle", nullptr), 0);
}

TEST_F(HostTest, FieldPropertiesOfEveryServedType) {
  host::Object object = host.make("FakeImageQVX");
  host.set_property(object, "Ratio", 640.5);
  host.set_property(object, "Visible", true);
  // The double lies in bytes 8 to 15 and the Boolean in the single byte at 16. Copying the bytes
  // out avoids reading a double through a byte pointer.
  double ratio;
  std::memcpy(&ratio, object.data() + 8, sizeof ratio);
  EXPECT_EQ(ratio, 640.5);
  EXPECT_EQ(object.data()[16], 1);
  EXPECT_EQ(host.property_as<double>(object, "ratio"), 640.5);
  EXPECT_TRUE(host.property_as<bool>(object, "Visible"));
  host.set_property(object, "Visible", false);
  EXPECT_EQ(object.data()[16], 0);
}

TEST_F(HostTest, StringFieldHoldsAReferenceUntilReplacedOrDestroyed) {
  host::Object object = host.make("FakeImageQVX");
  host::String first = host::String::utf8("first");
  host.set_property(object, "Title", first);
  // One reference belongs to `first`, the other to the field.
  EXPECT_EQ(first.references(), 2);
  // Copies the bare pointer out of the field without taking a reference, so the counts checked
  // below are not disturbed.
  REALstring held;
  std::memcpy(&held, object.data() + 20, sizeof held);
  EXPECT_EQ(held, first.get());
  EXPECT_EQ(host.string_property(object, "Title"), "first");
  // The temporary handle is gone after this statement, leaving the field as the sole owner of
  // "second". The two live strings are then that one and `first`.
  host.set_property(object, "Title", host::String::utf8("second"));
  EXPECT_EQ(first.references(), 1);
  EXPECT_EQ(host.counts().strings, 2u);
  object = host::Object();
  EXPECT_EQ(host.counts().strings, 1u) << "destroying the object dropped the field's string";
}

TEST_F(HostTest, SetPropValueStringSetsStringPropertiesOnly) {
  auto set = entry<REALSetPropValueStringProc>("REALSetPropValueString");
  host::Object object = host.make("FakeExceptionQVX");
  host::String text = host::String::utf8("A Cocoa NSRangeException was not handled: out");
  EXPECT_EQ(set(object.get(), "Message", text.get()), 1);
  EXPECT_EQ(host.string_property(object, "Message"), text.text());
  // Nil is a valid value: it empties the field and drops the reference taken above, which brings
  // `text` back to 1.
  EXPECT_EQ(set(object.get(), "message", nullptr), 1);
  EXPECT_FALSE(host.property_as<host::String>(object, "Message"));
  EXPECT_EQ(text.references(), 1);

  host::Object image = host.make("FakeImageQVX");
  EXPECT_EQ(set(image.get(), "Handle", text.get()), 0) << "not a String property";
  EXPECT_EQ(set(image.get(), "Label", text.get()), 0) << "read-only";
  EXPECT_EQ(set(image.get(), "NoSuchProperty", text.get()), 0);
  // None of the three refused calls may keep a reference.
  EXPECT_EQ(text.references(), 1);
}

TEST_F(HostTest, PropertyEntriesOnAnAddressThatIsNoObjectWarnAndFail) {
  // The address is readable but was never handed out by the host, so the entries have to reject it
  // and leave `out` at 5.
  int32_t word = 0, out = 5;
  auto *made_up = reinterpret_cast<REALobject>(&word);
  testing::internal::CaptureStderr();
  EXPECT_EQ(entry<REALGetPropValueIntProc>("REALGetPropValueInt")(made_up, "Handle", &out), 0);
  EXPECT_EQ(
      entry<REALSetPropValueStringProc>("REALSetPropValueString")(made_up, "Message", nullptr), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("REALGetPropValueInt on"), std::string::npos) << err;
  EXPECT_NE(err.find("REALSetPropValueString on"), std::string::npos) << err;
  EXPECT_EQ(out, 5);
}

TEST_F(HostTest, FunctionPropertiesCallTheBundleWithTheirParam) {
  host::Object object = host.make("FakeImageQVX");
  host.set_property(object, "Computed", int32_t{30});
  EXPECT_EQ(host.property_as<int32_t>(object, "Computed"), 37);
  EXPECT_EQ(host.string_property(object, "Label"), "label");
  EXPECT_THROW(host.set_property(object, "Label", host::String::utf8("x")), std::logic_error);
}

TEST_F(HostTest, PropertyMistakesAreReported) {
  host::Object object = host.make("FakeImageQVX");
  EXPECT_THROW(host.property(object, "NoSuchProperty"), std::logic_error);
  // Values are not converted between types: a double is refused for an Integer property, and below
  // an Integer is refused when read as a double.
  EXPECT_THROW(host.set_property(object, "Handle", 1.5), std::logic_error);
  EXPECT_THROW(host.set_property(object, "Ratio", host::Value()), std::logic_error);
  EXPECT_THROW(host.property_as<double>(object, "Handle"), std::logic_error);
  EXPECT_THROW(host.property(host::Object(), "Handle"), std::logic_error);
}

}  // namespace
