// NSData: a copy of the caller's bytes, empty data, equality and the allocation faults.
#include <cstring>

#include "foundation_test_support.hpp"

namespace {

using DataTest = LeakCheckedTest;

id DataClass() { return reinterpret_cast<id>(objc::cls<"NSData">()); }

id DataOf(const void *bytes, unsigned length) {
  return objc::send<id>(DataClass(), objc::sel<"dataWithBytes:length:">(), bytes, length);
}

TEST_F(DataTest, HoldsACopyOfTheBytesZerosIncluded) {
  unsigned char bytes[] = {1, 0, 2, 0, 0xFF};
  id data = DataOf(bytes, sizeof bytes);
  bytes[0] = 9;  // the data keeps what it was given
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 5u);
  const void *held = objc::send<const void *>(data, objc::sel<"bytes">());
  ASSERT_NE(held, nullptr);
  const unsigned char expected[] = {1, 0, 2, 0, 0xFF};
  EXPECT_EQ(std::memcmp(held, expected, 5), 0);
  EXPECT_EQ(TextOf(objc::send<id>(data, objc::sel<"description">())), "<01000200 ff>");
}

TEST_F(DataTest, EmptyDataHasNoBytes) {
  for (id data :
       {objc::send<id>(DataClass(), objc::sel<"data">()), DataOf(nullptr, 0u), DataOf("x", 0u)}) {
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 0u);
    EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), nullptr);
    EXPECT_EQ(TextOf(objc::send<id>(data, objc::sel<"description">())), "<>");
  }
}

TEST_F(DataTest, InitWithBytesGivesAnOwnedCopy) {
  id data =
      objc::send<id>(objc::send<id>(DataClass(), objc::sel<"alloc">()),
                     objc::sel<"initWithBytes:length:">(), static_cast<const void *>("abc"), 3u);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(objc_retainCount(data), 1u);
  EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 3u);
  objc_release(data);
}

TEST_F(DataTest, EqualBytesAreEqualData) {
  id a = DataOf("abcd", 4u);
  id b = DataOf("abcd", 4u);
  EXPECT_TRUE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), b));
  EXPECT_EQ(objc::send<unsigned>(a, objc::sel<"hash">()),
            objc::send<unsigned>(b, objc::sel<"hash">()));
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), DataOf("abce", 4u)));
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), DataOf("abc", 3u)));
  EXPECT_EQ(objc::send<id>(a, objc::sel<"copy">()), a);
  objc_release(a);  // the copy's reference
}

TEST_F(DataTest, NilBytesWithALengthRaiseInvalidArgument) {
  EXPECT_EQ(NameOfRaised([] { DataOf(nullptr, 3u); }), "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([] {
              objc::send<id>(objc::send<id>(DataClass(), objc::sel<"alloc">()),
                             objc::sel<"initWithBytes:length:">(),
                             static_cast<const void *>(nullptr), 3u);
            }),
            "NSInvalidArgumentException");
}

TEST_F(DataTest, FaultOnTheObjectOrItsBufferAnswersNil) {
  for (int nth : {1, 2}) {  // the object, then its byte buffer
    SCOPED_TRACE(nth);
    qvx_fault_arm("ns.alloc", nth, 0);
    EXPECT_EQ(DataOf("abc", 3u), nullptr);
    qvx_fault_disarm_all();
  }
}

}  // namespace
