// Registration of class records: every word read, word 5 written, rows parsed, and records
// the host cannot serve refused with a message naming what is wrong.
#include <cctype>
#include <cstring>
#include <deque>
#include <functional>

#include "host_fixture.hpp"

namespace {

// Builds class records in memory, hands them to the host and checks both the returned message,
// empty on success, and what find_class then gives. TestRecord supplies a valid record that a test
// can spoil in one place. Accepted records must outlive the test and come from lasting_record,
// while refused ones can be locals because the host does not keep them. The small functions here
// serve as non-nil addresses for the rows and are not called by these tests.
void noop(REALobject) {}
int32_t get_int(REALobject) { return 0; }
void set_int(REALobject, int32_t) {}
void *const kFn = reinterpret_cast<void *>(&noop);
void *const kGetter = reinterpret_cast<void *>(&get_int);
void *const kSetter = reinterpret_cast<void *>(&set_int);

// The cast to unsigned char matters because tolower is undefined for negative values other than
// EOF.
std::string lowercase(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A record with one of every kind of row; tests change one thing in a copy of it.
struct TestRecord {
  // The rows differ on purpose: one without a setter, one with getter and setter, which makes it
  // assignable, and one that returns an array.
  REALmethodDefinition methods[3] = {
      {kFn, nullptr, "Constructor(data as string)", 4},
      {kGetter, kSetter, "cacheMode as integer", 0},
      {kFn, nullptr, "representations as NSImageRepQVX()", 4},
  };
  REALmethodDefinition shared[1] = {
      {kFn, nullptr, "canInitWithData(data as string) as Boolean", 4}};
  REALpropertyDefinition properties[1] = {
      {nullptr, "Handle", "Integer", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {}}};
  REALconstantDefinition constants[1] = {{"NSImageRepMatchesDevice = 0", {}}};
  // The values are positional, one per 32-bit word. Words 12 to 18 hold 11 to 17 and words 22 and
  // 23 hold their own numbers, so a word read from the wrong place shows up as a wrong value.
  REALclassDefinition record = {
      9,         nullptr,    nullptr, 8,        0,      noop,
      noop,      properties, 1,       methods,  3,      {11, 12, 13, 14, 15, 16, 17},
      constants, 1,          4,       {22, 23}, shared, 1};

  // Only the pointer is stored, so the caller's name must live as long as the record is used.
  explicit TestRecord(const char *name) { record.name = name; }
  // `record` points at the arrays inside this same object; a copy would still point at the arrays
  // of the original.
  TestRecord(const TestRecord &) = delete;
};

// A record that stays registered for the process, as a bundle's static records do, under a
// name no earlier run of the test has used.
TestRecord &lasting_record(const std::string &base) {
  // A deque keeps its elements in place when it grows at the end, so the name pointers and record
  // addresses the host holds stay valid. A vector could move them. The number comes from the count
  // before the push: the first name asked for as "Words" would be "Words0QVX".
  static std::deque<std::string> names;
  static std::deque<TestRecord> records;
  names.push_back(base + std::to_string(names.size()) + "QVX");
  return records.emplace_back(names.back().c_str());
}

TEST_F(HostTest, RegistrationReadsEveryWordAndWritesTheDataOffset) {
  TestRecord &r = lasting_record("Words");
  // Taken before registering, because registration writes word 5 of the record.
  uint32_t before[25];
  std::memcpy(before, &r.record, sizeof before);
  ASSERT_EQ(host.register_class(&r.record), "");
  EXPECT_EQ(r.record.instanceDataOffset, 24u);
  const host::ClassInfo *cls = host.find_class(lowercase(r.record.name));
  ASSERT_NE(cls, nullptr);
  for (std::size_t n = 1; n <= 25; ++n) {
    // Words count from 1 and the array from 0, so word 12 is compared with before[11]. Word 5
    // alone differs: it was 0 and must now read 24.
    EXPECT_EQ(cls->word(n), n == 5 ? 24u : before[n - 1]) << "word " << n;
  }
  EXPECT_EQ(cls->word(12), 11u);
  EXPECT_EQ(cls->word(23), 23u);
  EXPECT_EQ(cls->name, r.record.name);
  EXPECT_EQ(cls->bundle, "");
}

TEST_F(HostTest, RegistrationKeepsEveryRowParsedWithItsFlags) {
  TestRecord &r = lasting_record("Rows");
  ASSERT_EQ(host.register_class(&r.record), "");
  const host::ClassInfo &cls = *host.find_class(r.record.name);
  ASSERT_EQ(cls.methods.size(), 3u);
  EXPECT_EQ(cls.methods[0].declaration.params[0].type.kind, host::TypeKind::String);
  EXPECT_EQ(cls.methods[0].flags, 4u);
  // Being assignable follows from the setter and not from the flags: this row has flags 4 and no
  // setter, the next has flags 0 and a setter.
  EXPECT_FALSE(cls.methods[0].assignable());
  EXPECT_TRUE(cls.methods[1].assignable());
  EXPECT_EQ(cls.methods[1].setter, kSetter);
  // Rows count from 1, as in the refusal messages, so index 1 is row 2.
  EXPECT_EQ(cls.methods[1].row, 2u);
  EXPECT_TRUE(cls.methods[2].declaration.result->array);
  ASSERT_EQ(cls.shared_methods.size(), 1u);
  EXPECT_TRUE(cls.shared_methods[0].shared);
  ASSERT_EQ(cls.properties.size(), 1u);
  EXPECT_TRUE(cls.properties[0].field_read() && cls.properties[0].field_write());
  EXPECT_EQ(cls.properties[0].flags, 6u);
  ASSERT_EQ(cls.constants.size(), 1u);
  EXPECT_EQ(cls.constants[0].name(), "NSImageRepMatchesDevice");
  // Constants are found in any case, and "= 0" without a declared type gives a 32-bit integer.
  EXPECT_EQ(std::get<int32_t>(host.constant_value(r.record.name, "nsimagerepmatchesdevice")), 0);
}

TEST_F(HostTest, RegisteringAClassNameTwiceRefusesTheSecond) {
  TestRecord &first = lasting_record("Twice");
  // Differs from the first name in case alone, which must still count as the same class. The
  // string is a local that outlives `second`, whose record points into it.
  std::string other_case = lowercase(first.record.name);
  TestRecord second(other_case.c_str());
  ASSERT_EQ(host.register_class(&first.record), "");
  // The list may already hold refusals, so the test looks for one more instead of a fixed number.
  std::size_t refusals = host.registration_errors().size();
  EXPECT_EQ(host.register_class(&second.record),
            "class \"" + other_case + "\" refused: already registered");
  // A refused record is not written to, and the first registration stays in force.
  EXPECT_EQ(second.record.instanceDataOffset, 0u);
  EXPECT_EQ(host.find_class(first.record.name)->record, &first.record);
  EXPECT_EQ(host.registration_errors().size(), refusals + 1);
}

// `change` spoils one thing in a fresh TestRecord, `message` is a fragment the refusal must
// contain, and `what` labels a failing case.
struct RefusalCase {
  const char *what;
  std::function<void(TestRecord &)> change;
  const char *message;
};

// Every case must be refused for the reason named, so the rest of the record has to stay valid.
// For example, a 4-byte Integer field at offset 6 would end at 10, beyond the 8 bytes of data, and
// "CACHEMODE" collides with "cacheMode" because case is ignored.
const RefusalCase kRefusals[] = {
    {"format", [](TestRecord &r) { r.record.format = 8; }, "record format 8 (word 1)"},
    {"superclass", [](TestRecord &r) { r.record.superName = "Base"; }, "superclass \"Base\""},
    {"data size", [](TestRecord &r) { r.record.dataSize = 0x80000000u; }, "instance data of"},
    {"nil methods", [](TestRecord &r) { r.record.methods = nullptr; }, "method table is nil"},
    {"no function", [](TestRecord &r) { r.methods[0].function = nullptr; },
     "method row 1 \"Constructor(data as string)\": no function"},
    {"no declaration", [](TestRecord &r) { r.methods[2].declaration = nullptr; },
     "method row 3: no declaration"},
    {"malformed", [](TestRecord &r) { r.methods[2].declaration = "representations as"; },
     "method row 3: declaration \"representations as\": expected a type"},
    {"setter with parameters", [](TestRecord &r) { r.methods[0].setter = kSetter; },
     "a row with a setter is declared \"name as type\""},
    {"twice", [](TestRecord &r) { r.methods[2].declaration = "CACHEMODE as Integer"; },
     "method row 3 \"CACHEMODE as Integer\": declared twice"},
    {"shared setter", [](TestRecord &r) { r.shared[0].setter = kSetter; },
     "shared method row 1 \"canInitWithData(data as string) as Boolean\": a shared row has no "
     "setter"},
    {"shared malformed", [](TestRecord &r) { r.shared[0].declaration = "canInit(("; },
     "shared method row 1: declaration \"canInit((\""},
    {"picture field", [](TestRecord &r) { r.properties[0].type = "Picture"; },
     "property row 1 \"Handle\": the host serves no Picture field"},
    {"field outside", [](TestRecord &r) { r.properties[0].param = 6; },
     "field at offset 6 is outside the 8 bytes of instance data"},
    {"negative field", [](TestRecord &r) { r.properties[0].param = -4; }, "field at offset -4"},
    {"no accessors",
     [](TestRecord &r) { r.properties[0].getter = r.properties[0].setter = nullptr; },
     "no getter and no setter"},
    {"no name", [](TestRecord &r) { r.properties[0].name = "two words"; },
     "property row 1: no valid name"},
    {"bad type", [](TestRecord &r) { r.properties[0].type = "Int64"; },
     "type 'Int64' is not served"},
    {"bad constant", [](TestRecord &r) { r.constants[0].declaration = "Device ="; },
     "constant row 1: declaration \"Device =\": expected a value"},
    {"no class name", [](TestRecord &r) { r.record.name = nullptr; },
     "no valid class name (word 2)"},
};

TEST_F(HostTest, RecordsTheHostCannotServeAreRefusedNamingTheRow) {
  for (const RefusalCase &c : kRefusals) {
    // A new record for each case keeps one change from leaking into the next. Reusing the name
    // works only because no refusal leaves it registered.
    TestRecord r("RefusedQVX");
    c.change(r);
    std::string message = host.register_class(&r.record);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    // The case without a class name cannot have it in its message, so the prefix is checked for
    // the others only.
    if (r.record.name != nullptr) {
      EXPECT_EQ(message.rfind("class \"RefusedQVX\" refused: ", 0), 0u) << message;
    }
    EXPECT_EQ(r.record.instanceDataOffset, 0u) << c.what;
    EXPECT_EQ(host.find_class("RefusedQVX"), nullptr) << c.what;
  }
}

TEST_F(HostTest, PluginRegisterClassReportsARefusalOnStandardError) {
  TestRecord r("LoudQVX");
  r.methods[1].declaration = "cacheMode as";
  testing::internal::CaptureStderr();
  // The entry hands no message back to the bundle, so the refusal is looked for on standard error
  // and at the end of the host's list of errors.
  entry<PluginRegisterClassProc>("PluginRegisterClass")(&r.record);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("host: class \"LoudQVX\" refused: method row 2"), std::string::npos) << err;
  EXPECT_EQ(host.find_class("LoudQVX"), nullptr);
  EXPECT_EQ(host.registration_errors().back().rfind("class \"LoudQVX\"", 0), 0u);
}

TEST_F(HostTest, PluginRegisterClassSurvivesANilRecord) {
  testing::internal::CaptureStderr();
  // There is no record to read a name from, so the host has to notice the nil before touching any
  // word.
  entry<PluginRegisterClassProc>("PluginRegisterClass")(nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nil class record"), std::string::npos);
}

}  // namespace
