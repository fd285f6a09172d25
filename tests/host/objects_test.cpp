// Host objects: made zeroed with one reference, constructed and destroyed once, and safe
// against addresses that are not objects.
#include <algorithm>
#include <cstring>

#include "fault/fault.h"
#include "host_fixture.hpp"

namespace {

TEST_F(HostTest, NewInstanceIsZeroedWithOneReferenceAndConstructedOnce) {
  // The bundle is loaded once per process and its counters run on from test to test, so tests
  // compare differences and not absolute values.
  int32_t constructed = counter("constructor"), zeroed = counter("zeroed");
  REALobject raw = entry<PluginNewInstanceProc>("PluginNewInstance")("FakeImageQVX");
  ASSERT_NE(raw, nullptr);
  // The entry returns the object with one reference that belongs to the caller. Adopting takes it
  // over without adding another, which is why the count below is 1.
  host::Object object = host::Object::adopt(raw);
  EXPECT_EQ(counter("constructor"), constructed + 1);
  EXPECT_EQ(counter("zeroed"), zeroed + 1);
  EXPECT_EQ(object.references(), 1);
  EXPECT_EQ(object.class_name(), "FakeImageQVX");
  // The instance data starts 24 bytes after the object's address, behind the header; a change in
  // the header's size breaks this check.
  EXPECT_EQ(object.data(), reinterpret_cast<unsigned char *>(raw) + 24);
  const unsigned char zeros[32] = {};
  EXPECT_EQ(std::memcmp(object.data(), zeros, sizeof zeros), 0);
  EXPECT_EQ(host.counts().objects.at("FakeImageQVX"), 1u);
}

TEST_F(HostTest, NewInstanceOfAnUnknownClassIsNil) {
  auto make = entry<PluginNewInstanceProc>("PluginNewInstance");
  EXPECT_EQ(make("NoSuchClassQVX"), nullptr);
  EXPECT_EQ(make(nullptr), nullptr);
  host::Object made = host::Object::adopt(make("fakeimageqvx"));
  ASSERT_TRUE(made) << "class names compare case-insensitively";
  EXPECT_EQ(made.class_name(), "FakeImageQVX");
  // Only the third call made an object; the two refused ones left nothing behind.
  EXPECT_EQ(host.counts().total_objects(), 1u);
}

TEST_F(HostTest, DestructorRunsOnceAtTheLastUnlock) {
  auto lock = entry<REALLockObjectProc>("REALLockObject");
  auto unlock = entry<REALUnlockObjectProc>("REALUnlockObject");
  int32_t destroyed = counter("destructor");
  REALobject raw = entry<PluginNewInstanceProc>("PluginNewInstance")("FakeImageQVX");
  // The references go 1, 2, 3 with the locks and back to 1 with the first two unlocks, so the
  // object is still alive at the checks. The third unlock takes the count to 0 and runs the
  // destructor.
  lock(raw);
  lock(raw);
  unlock(raw);
  unlock(raw);
  EXPECT_EQ(counter("destructor"), destroyed);
  EXPECT_EQ(host.counts().objects.at("FakeImageQVX"), 1u);
  unlock(raw);
  EXPECT_EQ(counter("destructor"), destroyed + 1);
  EXPECT_NE(last_call().find("destructor("), std::string::npos);
  // The class has no entry once its last object is gone, so this uses count(); at() would throw.
  EXPECT_EQ(host.counts().objects.count("FakeImageQVX"), 0u);
}

TEST_F(HostTest, LockAndUnlockOfAnAddressThatIsNoObjectWarnAndDoNothing) {
  auto lock = entry<REALLockObjectProc>("REALLockObject");
  auto unlock = entry<REALUnlockObjectProc>("REALUnlockObject");
  host::Object object = host.make("FakeImageQVX");
  int32_t word = 0;
  REALobject made_up = reinterpret_cast<REALobject>(&word);
  // An address within a live object but not its start, so the lookup must match the exact address.
  REALobject inside = reinterpret_cast<REALobject>(object.data());
  testing::internal::CaptureStderr();
  lock(made_up);
  unlock(made_up);
  unlock(inside);
  lock(nullptr);
  unlock(nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("REALLockObject of "), std::string::npos) << err;
  EXPECT_NE(err.find("REALUnlockObject of "), std::string::npos) << err;
  EXPECT_NE(err.find("which is not a live host object: ignored"), std::string::npos);
  // Three lines for five calls: the lock and unlock of the made-up address and the unlock inside
  // the object.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << "nil is no mistake: " << err;
  EXPECT_EQ(object.references(), 1);
}

TEST_F(HostTest, UnlockAfterTheObjectIsGoneWarnsInsteadOfFreeingTwice) {
  // release() gives up the handle without dropping its reference, so the first unlock destroys the
  // object and the second meets a dead address.
  REALobject raw = host.make("FakeImageQVX").release();
  entry<REALUnlockObjectProc>("REALUnlockObject")(raw);
  testing::internal::CaptureStderr();
  entry<REALUnlockObjectProc>("REALUnlockObject")(raw);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a live host object"),
            std::string::npos);
}

TEST_F(HostTest, AllocationFailureGivesNilWithoutRunningTheConstructor) {
  int32_t constructed = counter("constructor");
  qvx_fault_arm("host.object.alloc", 1, 0);
  EXPECT_EQ(entry<PluginNewInstanceProc>("PluginNewInstance")("FakeImageQVX"), nullptr);
  EXPECT_EQ(counter("constructor"), constructed);
  EXPECT_EQ(host.counts().total_objects(), 0u);
  host::Object next = host.make("FakeImageQVX");
  EXPECT_TRUE(next) << "the fault was for one call only";
}

TEST_F(HostTest, ObjectHandlesCopyAndMoveTheirReference) {
  host::Object a = host.make("FakeImageQVX");
  {
    // The copy adds a reference. The move hands it from b to c and leaves b empty, so the count
    // stays at 2 until c goes at the end of the block.
    host::Object b = a;
    EXPECT_EQ(a.references(), 2);
    host::Object c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.get(), a.get());
    EXPECT_EQ(a.references(), 2);
  }
  EXPECT_EQ(a.references(), 1);
}

TEST_F(HostTest, MakeOfAnUnknownClassIsATestMistake) {
  // Here an unknown class throws, where the PluginNewInstance entry answers nil.
  EXPECT_THROW(host.make("NoSuchClassQVX"), std::logic_error);
}

}  // namespace
