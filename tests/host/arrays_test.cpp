// Host arrays of objects and their insert procedure.
#include <optional>
#include "fault/fault.h"
#include "host_fixture.hpp"

namespace {

class ArrayTest : public HostTest {
 protected:
  // The bound is the last index, not a count, so the default of -1 makes an empty array and a
  // bound of 2 makes three nil elements.
  host::Array make_array(int32_t upper_bound = -1) {
    return host::Array::adopt(entry<RuntimeArrayCreateSingleDimBoundedArrayProc>(
        "RuntimeArrayCreateSingleDimBoundedArray")(REAL_ARRAY_KIND_OBJECT, upper_bound));
  }
  // The host gives out the insert procedure for a given array, so it is looked up the way a bundle
  // does it, from the array itself.
  REALArrayInsertProc insert_of(const host::Array &array) {
    return entry<RuntimeArrayDirectGetInsertProcProc>("RuntimeArrayDirectGetInsertProc")(
        array.get());
  }
};

TEST_F(ArrayTest, InsertPutsObjectsAtTheirIndexWithAReferenceOfTheArray) {
  host::Array array = make_array();
  ASSERT_TRUE(array);
  EXPECT_EQ(array.size(), 0u);
  REALArrayInsertProc insert = insert_of(array);
  ASSERT_NE(insert, nullptr);
  host::Object a = host.make("FakeImageQVX"), b = host.make("FakeImageQVX");
  insert(array.get(), 0, a.get());
  // Inserting at an index already in use moves the later elements up instead of overwriting: b
  // takes 0 and a goes to 1. The next insert, at 2, equals the size by then and so appends.
  insert(array.get(), 0, b.get());
  insert(array.get(), 2, nullptr);
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array.item(0), b.get());
  EXPECT_EQ(array.item(1), a.get());
  EXPECT_EQ(array.item(2), nullptr);
  // One reference is the test's own handle, the other the array's.
  EXPECT_EQ(a.references(), 2);
  array = host::Array();
  EXPECT_EQ(a.references(), 1) << "the array dropped its references when it went";
  EXPECT_EQ(b.references(), 1);
}

TEST_F(ArrayTest, InsertRefusesIndicesOutsideAndAddressesThatAreNoObjects) {
  host::Array array = make_array();
  REALArrayInsertProc insert = insert_of(array);
  host::Object a = host.make("FakeImageQVX");
  int32_t word = 0;
  testing::internal::CaptureStderr();
  // An empty array accepts index 0 alone, so 1 and -1 are both out of range. The third insert has
  // a good index but an item that is no object, and the fourth a good item but an address that is
  // no array.
  insert(array.get(), 1, a.get());
  insert(array.get(), -1, a.get());
  insert(array.get(), 0, &word);
  insert(reinterpret_cast<REALarray>(&word), 0, a.get());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(array.size(), 0u);
  EXPECT_EQ(a.references(), 1);
  EXPECT_NE(err.find("array insert at index 1 of an array of 0: refused"), std::string::npos)
      << err;
  EXPECT_NE(err.find("array insert at index -1"), std::string::npos) << err;
  EXPECT_NE(err.find("not a live host object: refused"), std::string::npos) << err;
  EXPECT_NE(err.find("not a live array"), std::string::npos) << err;
}

TEST_F(ArrayTest, BoundsAndKindsTheHostDoesNotMakeGiveNil) {
  auto create =
      entry<RuntimeArrayCreateSingleDimBoundedArrayProc>("RuntimeArrayCreateSingleDimBoundedArray");
  EXPECT_EQ(create(1, -1), nullptr) << "only arrays of objects exist";
  // -1 already stands for an empty array, so -2 is the first bound with no meaning.
  EXPECT_EQ(create(REAL_ARRAY_KIND_OBJECT, -2), nullptr);
  host::Array three = make_array(2);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three.item(2), nullptr);
  EXPECT_THROW(three.item(3), std::out_of_range);
  EXPECT_EQ(entry<RuntimeArrayDirectGetInsertProcProc>("RuntimeArrayDirectGetInsertProc")(nullptr),
            nullptr);
}

TEST_F(ArrayTest, AllocationAndInsertFailuresLeaveNothingBehind) {
  // The fault strikes the first creation only; the second one succeeds with no disarming in
  // between.
  qvx_fault_arm("host.array.alloc", 1, 0);
  EXPECT_FALSE(make_array());
  host::Array array = make_array();
  host::Object a = host.make("FakeImageQVX");
  // The insert procedure gives nothing back: as the real host does, it raises its own
  // OutOfMemoryException in the calling code, so the short array is not taken for a whole one.
  ASSERT_FALSE(host.take_exception());
  qvx_fault_arm("host.array.insert", 1, 0);
  testing::internal::CaptureStderr();
  insert_of(array)(array.get(), 0, a.get());
  // The failed insert left the array empty, so index 1 is now out of range. In other tests that
  // prints a refusal, but here nothing may be printed.
  insert_of(array)(array.get(), 1, a.get());  // the bundle going on past the end: unsaid
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(array.size(), 0u);
  EXPECT_EQ(a.references(), 1);
  // Taking the exception also clears it, which lets the last check see that the successful insert
  // raised nothing new.
  std::optional<host::Object> raised = host.take_exception();
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->class_name(), "OutOfMemoryException");
  EXPECT_EQ(host.string_property(*raised, "Message"), "out of memory");
  EXPECT_EQ(raised->references(), 1);
  qvx_fault_disarm_all();
  insert_of(array)(array.get(), 0, a.get());
  EXPECT_EQ(array.size(), 1u);
  EXPECT_FALSE(host.take_exception());
}

TEST_F(ArrayTest, ArrayResultOfABundleComesBackOwned) {
  // The bundle's counters run on from test to test, so only the difference counts.
  int32_t destroyed = counter("destructor");
  testing::internal::CaptureStderr();
  // The receiver is a temporary that dies at the end of this statement, which makes it the first
  // of the three destructions counted below. The bundle's insert at 7 causes the message.
  host::Array reps =
      host.call<host::Array>(host.make("FakeImageQVX"), "representations as FakeImageQVX()");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("index 7"), std::string::npos);
  ASSERT_EQ(reps.size(), 3u);
  EXPECT_EQ(reps.references(), 1);
  EXPECT_EQ(reps.item(1), nullptr);
  EXPECT_EQ(reps.at(0).class_name(), "FakeImageQVX");
  EXPECT_EQ(reps.at(2).references(), 2) << "the array's and this copy's";
  EXPECT_EQ(host.counts().arrays, 1u);
  reps = host::Array();
  EXPECT_EQ(counter("destructor"), destroyed + 3) << "receiver and both elements";
}

}  // namespace
