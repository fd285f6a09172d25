// REALPluginMain against hosts that lack entries, and the category that loading installs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "family/host_entries.h"
#include "objc/runtime.h"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

extern "C" void REALPluginMain(REALResolver resolver);

namespace qvxtest {
namespace {

// A host that records what the plug-in registers and lacks the entries it is told to lack.
struct RecordingHost {
  // Static because the plug-in calls plain function pointers, which carry no object. RunMain sets
  // both lists afresh, so nothing recorded in one run leaks into the next.
  static inline std::vector<std::string> missing;
  static inline std::vector<std::string> calls;
  static inline uint32_t instance_offset = 0;  // written into word 5 when not 0
  static void RegisterVersion(int32_t version) {
    calls.push_back("RegisterPluginVersion " + std::to_string(version));
  }
  static void RegisterClass(REALclassDefinition *record) {
    calls.push_back(std::string("PluginRegisterClass ") + record->name);
    // Offset 0 means the record is left as it was, so runs that do not care about offsets do not
    // disturb the value an earlier registration wrote.
    if (instance_offset != 0) record->instanceDataOffset = instance_offset;
  }
  static void *Resolve(const char *name) {
    // The missing list is consulted before the known names, so a test can withhold even an entry
    // that this host implements.
    for (const std::string &m : missing) {
      if (m == name) return nullptr;
    }
    if (std::strcmp(name, "RegisterPluginVersion") == 0) {
      return reinterpret_cast<void *>(RegisterVersion);
    }
    if (std::strcmp(name, "PluginRegisterClass") == 0) {
      return reinterpret_cast<void *>(RegisterClass);
    }
    // Any other entry is answered with null, so REALPluginMain has to finish with no more than the
    // two functions above.
    return nullptr;
  }
};

class Registration : public PluginTest {
 protected:
  // REALPluginMain was last given RecordingHost::Resolve, so the real resolver must return before
  // later tests make objects through the plug-in. The offset is cleared too, or the next run would
  // write it into the records.
  void TearDown() override {
    RecordingHost::instance_offset = 0;
    rb::SetResolver(host().resolver());  // back to the real host for the checks that follow
    PluginTest::TearDown();
  }
  std::vector<std::string> RunMain(std::vector<std::string> missing) {
    RecordingHost::missing = std::move(missing);
    RecordingHost::calls.clear();
    REALPluginMain(RecordingHost::Resolve);
    return RecordingHost::calls;
  }
};

// Instance data begins where the host says it does in each record, not at a fixed offset.
TEST_F(Registration, InstanceDataBeginsAtTheOffsetTheHostWroteIntoTheRecord) {
  // A plain buffer is enough, since InstanceData is only expected to add the offset to the
  // address. Offset 32 lies within the 64 bytes and differs from the 24 that the real host writes.
  alignas(8) char object[64] = {};
  auto *wrapper = reinterpret_cast<REALobject>(object);
  RecordingHost::instance_offset = 32;
  RunMain({});
  EXPECT_EQ(rb::InstanceData(wrapper), object + 32);
  RecordingHost::instance_offset = REAL_INSTANCE_DATA_OFFSET;  // as the real host wrote it
  // This run also undoes the 32 written by the first one, which would otherwise misplace the
  // instance data in later tests.
  RunMain({});
  EXPECT_EQ(rb::InstanceData(wrapper), object + REAL_INSTANCE_DATA_OFFSET);
}

TEST_F(Registration, AnnouncesNineThenRegistersBothClassesInOrder) {
  std::vector<std::string> expected = {"RegisterPluginVersion 9", "PluginRegisterClass NSImageQVX",
                                       "PluginRegisterClass NSImageRepQVX"};
  // Comparing whole vectors checks the order and the absence of further calls as well as the
  // names.
  EXPECT_EQ(RunMain({}), expected);
}

TEST_F(Registration, WithoutRegisterPluginVersionBothClassesStillRegister) {
  std::vector<std::string> expected = {"PluginRegisterClass NSImageQVX",
                                       "PluginRegisterClass NSImageRepQVX"};
  EXPECT_EQ(RunMain({"RegisterPluginVersion"}), expected);
}

TEST_F(Registration, HostWritesTheInstanceDataOffsetIntoWordFive) {
  for (const char *name : {"NSImageQVX", "NSImageRepQVX"}) {
    const host::ClassInfo *info = host().find_class(name);
    ASSERT_NE(info, nullptr) << name;
    // The same value is read by position and then by field name, which ties the word number the
    // host uses to the field in the plug-in's declaration.
    EXPECT_EQ(info->word(5), 24u);
    EXPECT_EQ(info->record->instanceDataOffset, 24u);
  }
}

TEST_F(Registration, HostSeesEveryRowAsDeclared) {
  const host::ClassInfo *image = host().find_class("NSImageQVX");
  const host::ClassInfo *rep = host().find_class("NSImageRepQVX");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(image->methods.size(), 68u);
  EXPECT_EQ(image->shared_methods.size(), 2u);
  EXPECT_EQ(rep->methods.size(), 10u);
  EXPECT_EQ(rep->shared_methods.size(), 1u);
  std::vector<std::size_t> assignable;
  for (const host::MethodRow &row : image->methods) {
    if (row.assignable()) assignable.push_back(row.row);
  }
  // These are the rows' own numbers, not indexes into methods: the representation class below has
  // ten methods, yet its last assignable row is number 10.
  EXPECT_EQ(assignable, (std::vector<std::size_t>{2, 5, 6, 9}));
  assignable.clear();
  for (const host::MethodRow &row : rep->methods) {
    if (row.assignable()) assignable.push_back(row.row);
  }
  EXPECT_EQ(assignable, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 10}));
  // std::get throws when the constant is held as another type, so this checks the declared integer
  // type along with the value.
  EXPECT_EQ(std::get<int32_t>(host().constant_value("NSImageRepQVX", "NSImageRepMatchesDevice")),
            0);
  ASSERT_NE(image->find_property("Handle"), nullptr);
}

struct CategoryMethod {
  const char *selector;
  const char *types;
};
// Each encoding gives the return type, the size of the arguments, then each argument with its byte
// offset. In the first, self is at 0, the selector at 4, a size of two floats at 8, a float at 16
// and two chars at 20 and 24, which makes 28 bytes.
const CategoryMethod kCategory[] = {
    {"imageByScalingToSizeQVX:fraction:flipImage:proportionally:", "@28@0:4{_NSSize=ff}8f16c20c24"},
    {"imageByScalingToSizeQVX:fraction:", "@20@0:4{_NSSize=ff}8f16"},
    {"imageByFadingToFraction:", "@12@0:4f8"},
    {"imageByScalingToSizeQVX:", "@16@0:4{_NSSize=ff}8"},
    {"GIFRepresentationQVX", "@8@0:4"},
    {"BMPRepresentationQVX", "@8@0:4"},
    {"PNGRepresentationQVX", "@8@0:4"},
    {"JPEGRepresentationWithCompressionFactorQVX:", "@12@0:4f8"},
    {"JPEGRepresentationQVX", "@8@0:4"},
    {"opaqueBitmapImageRepQVX", "@8@0:4"},
};

TEST_F(Registration, CategoryMethodsAreOnNSImageWithTheirEncodings) {
  Class image_class = objc_getClass("NSImage");
  ASSERT_NE(image_class, nullptr);
  for (const CategoryMethod &m : kCategory) {
    Method method = class_getInstanceMethod(image_class, sel_registerName(m.selector));
    ASSERT_NE(method, nullptr) << m.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), m.types) << m.selector;
    // The lookup on the class side must fail, which shows that the category added instance methods
    // only.
    EXPECT_EQ(class_getClassMethod(image_class, sel_registerName(m.selector)), nullptr);
  }
}

}  // namespace
}  // namespace qvxtest
