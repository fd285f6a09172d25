// NSData: a copy of the caller's bytes, bytes taken over without a copy (who frees them, and
// when), empty data, equality and the allocation faults.
#include <cstdlib>
#include <cstring>

#include "Foundation/DataOverBytes.hpp"
#include "foundation_test_support.hpp"

namespace {

using DataTest = LeakCheckedTest;

// Factory methods are messages to the class object, and the cast lets the class stand as a
// receiver of type id.
id DataClass() { return reinterpret_cast<id>(objc::cls<"NSData">()); }

// The typed parameters fix what is sent: a literal nullptr or string becomes const void *, and the
// length is unsigned. The answer is autoreleased, so callers don't release it.
id DataOf(const void *bytes, unsigned length) {
  return objc::send<id>(DataClass(), objc::sel<"dataWithBytes:length:">(), bytes, length);
}

TEST_F(DataTest, HoldsACopyOfTheBytesZerosIncluded) {
  // The zeros at indexes 1 and 3 would cut short a copy that treated the bytes as a C string; all
  // 5 must arrive.
  unsigned char bytes[] = {1, 0, 2, 0, 0xFF};
  id data = DataOf(bytes, sizeof bytes);
  bytes[0] = 9;  // the data keeps what it was given
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 5u);
  const void *held = objc::send<const void *>(data, objc::sel<"bytes">());
  ASSERT_NE(held, nullptr);
  const unsigned char expected[] = {1, 0, 2, 0, 0xFF};
  EXPECT_EQ(std::memcmp(held, expected, 5), 0);
  // Bytes print as two hex digits each, with a space after every four: 01 00 02 00 make the first
  // group and ff stands alone in the second.
  EXPECT_EQ(TextOf(objc::send<id>(data, objc::sel<"description">())), "<01000200 ff>");
}

TEST_F(DataTest, EmptyDataHasNoBytes) {
  // Three ways to get no bytes. The last passes a valid pointer with length 0, and bytes must
  // still answer nil rather than that pointer.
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
  // Unlike the factory's answer, this one belongs to the caller: its single reference is dropped
  // by the release below, not by a pool.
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
  // The unequal cases differ in the last byte only, then in length only, so neither a partial
  // comparison nor a comparison of the shared prefix would pass.
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), DataOf("abce", 4u)));
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), DataOf("abc", 3u)));
  // Data that owns its bytes cannot change, so copy may answer the same object with one more
  // reference. Data over a caller's bytes behaves differently, as the no-copy test shows.
  EXPECT_EQ(objc::send<id>(a, objc::sel<"copy">()), a);
  objc_release(a);  // the copy's reference
}

TEST_F(DataTest, NilBytesWithALengthRaiseInvalidArgument) {
  // Nil is refused only together with a non-zero length; nil with length 0 is valid empty data.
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
    // Object and buffer are both allocated through ns.alloc, so nth 1 stops before there is an
    // object, while nth 2 leaves a made object that has to be given up again.
    qvx_fault_arm("ns.alloc", nth, 0);
    EXPECT_EQ(DataOf("abc", 3u), nullptr);
    qvx_fault_disarm_all();
  }
}

// A malloc'd copy of text, for the no-copy initialisers that may free it.
void *MallocCopy(const char *text, std::size_t length) {
  // The block comes from malloc because the data will hand it to free. Exactly length bytes are
  // copied, so "abcd" with 4 carries no terminator.
  void *bytes = std::malloc(length);
  std::memcpy(bytes, text, length);
  return bytes;
}

// The no-copy messages by selector: class or instance side, with or without freeWhenDone.
struct NoCopyCase {
  const char *name;
  // Each maker answers autoreleased data, whatever message it sends, so one test body can run over
  // all the cases and end the data by popping a pool.
  id (*make)(void *bytes, unsigned length, BOOL free_when_done);
  bool takes_flag;  // without it the data always frees the bytes
};

// An init answer is owned by the caller; autoreleasing it gives it the same ownership as the
// answers of the class factories.
id AllocInit(void *bytes, unsigned length, BOOL free_when_done) {
  id made = objc::send<id>(DataClass(), objc::sel<"alloc">());
  return objc_autorelease(objc::send<id>(made,
                                         objc::sel<"initWithBytesNoCopy:length:freeWhenDone:">(),
                                         bytes, length, free_when_done));
}
// The flag is left unnamed because this message has no place for it. The parameter is there only
// to fit the function pointer in NoCopyCase.
id AllocInitFreeing(void *bytes, unsigned length, BOOL) {
  id made = objc::send<id>(DataClass(), objc::sel<"alloc">());
  return objc_autorelease(
      objc::send<id>(made, objc::sel<"initWithBytesNoCopy:length:">(), bytes, length));
}
id ClassMade(void *bytes, unsigned length, BOOL free_when_done) {
  return objc::send<id>(DataClass(), objc::sel<"dataWithBytesNoCopy:length:freeWhenDone:">(), bytes,
                        length, free_when_done);
}
id ClassMadeFreeing(void *bytes, unsigned length, BOOL) {
  return objc::send<id>(DataClass(), objc::sel<"dataWithBytesNoCopy:length:">(), bytes, length);
}

const NoCopyCase kNoCopyCases[] = {
    {"initWithBytesNoCopy:length:freeWhenDone:", AllocInit, true},
    {"initWithBytesNoCopy:length:", AllocInitFreeing, false},
    {"dataWithBytesNoCopy:length:freeWhenDone:", ClassMade, true},
    {"dataWithBytesNoCopy:length:", ClassMadeFreeing, false},
};

// Freeing twice, freeing bytes not given away, or keeping given bytes is caught by the
// sanitizer build; here the data must answer the caller's own pointer.
TEST_F(DataTest, NoCopyDataHoldsTheCallersBytes) {
  for (const NoCopyCase &c : kNoCopyCases) {
    SCOPED_TRACE(c.name);
    // A pool for each case ends the data, and with it the given block, inside the loop rather than
    // at the end of the test.
    void *pool = objc_autoreleasePoolPush();
    void *given = MallocCopy("abcd", 4);
    id data = c.make(given, 4u, YES);  // the data frees them with itself
    ASSERT_NE(data, nullptr);
    // The pointers are compared, not the contents, because a copy would have equal contents too.
    EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), given);
    EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 4u);
    EXPECT_TRUE(objc::send<BOOL>(data, objc::sel<"isEqual:">(), DataOf("abcd", 4u)));
    objc_autoreleasePoolPop(pool);

    // The messages without a flag would free the bytes, and the next part uses an array on the
    // stack, which must never reach free.
    if (!c.takes_flag) continue;
    char kept[] = "wxyz";
    pool = objc_autoreleasePoolPush();
    data = c.make(kept, 4u, NO);  // the bytes stay the caller's
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), kept);
    // A copy may outlive the caller's bytes, so it holds its own.
    id copy = objc::send<id>(data, objc::sel<"copy">());
    ASSERT_NE(copy, nullptr);
    // Had copy answered the same object, as it does for data with its own bytes, the pointer would
    // still be kept.
    EXPECT_NE(objc::send<const void *>(copy, objc::sel<"bytes">()), kept);
    objc_autoreleasePoolPop(pool);
    // The original data is gone by now. Writing 'v' over the caller's array must not show in the
    // copy, which still reads "wxyz".
    kept[0] = 'v';
    EXPECT_TRUE(objc::send<BOOL>(copy, objc::sel<"isEqual:">(), DataOf("wxyz", 4u)));
    objc_release(copy);
    EXPECT_STREQ(kept, "vxyz");
  }
}

TEST_F(DataTest, NoCopyOfNoBytesFreesThemAtOnceAndNilBytesRaise) {
  for (const NoCopyCase &c : kNoCopyCases) {
    SCOPED_TRACE(c.name);
    // One byte is asked for because malloc(0) may answer null, and then there would be no block to
    // free.
    id data = c.make(std::malloc(1), 0u, YES);  // held nowhere: freed now
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 0u);
    EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), nullptr);
    EXPECT_EQ(NameOfRaised([&] { c.make(nullptr, 2u, YES); }), "NSInvalidArgumentException");
  }
}

TEST_F(DataTest, NoCopyFaultFreesTheBytesItWasGiven) {
  // The fault hits the data object itself. Having accepted YES, the message owns the block even
  // when it answers nil, so the caller must not free it as well.
  qvx_fault_arm("ns.alloc", 1, 0);
  EXPECT_EQ(ClassMade(MallocCopy("ab", 2), 2u, YES), nullptr);
  qvx_fault_disarm_all();
}

// Stands in for the owner of some bytes: its address travels as the last argument of DataOverBytes
// and comes back to Count. The callback is static so that it fits a plain function pointer.
struct Releases {
  int count = 0;
  static void Count(void *owner) { ++static_cast<Releases *>(owner)->count; }
};

TEST_F(DataTest, DataOverBytesReleasesTheOwnerOnceWhenTheDataEnds) {
  const char bytes[] = "pixels";
  // Declared ahead of the data because the callback writes to it when the data ends; it must live
  // longer.
  Releases releases;
  void *pool = objc_autoreleasePoolPush();
  id data = ns::DataOverBytes(bytes, 6u, Releases::Count, &releases);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), bytes);
  id copy = objc::send<id>(data, objc::sel<"copy">());  // the same object, one more reference
  // The pop drops the pool's reference and leaves the copy's, so the count is still 0. The release
  // of the copy is the last one and takes it to 1.
  objc_autoreleasePoolPop(pool);
  EXPECT_EQ(releases.count, 0);
  objc_release(copy);
  EXPECT_EQ(releases.count, 1);
}

TEST_F(DataTest, DataOverBytesThatHoldsNothingReleasesAtOnce) {
  const char bytes[] = "x";
  struct Case {
    const char *name;
    const void *bytes;
    unsigned length;
    // fault makes the allocation of the object fail, and made tells whether data is expected. The
    // release count has no column because it is 1 for every row, whether data came back or not.
    bool fault;
    bool made;
  } cases[] = {
      {"no length", bytes, 0u, false, true},
      {"nil bytes with a length", nullptr, 3u, false, false},
      {"object not made", bytes, 1u, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Releases releases;
    if (c.fault) qvx_fault_arm("ns.alloc", 1, 0);
    id data = ns::DataOverBytes(c.bytes, c.length, Releases::Count, &releases);
    // Runs for each row, armed or not, so that the messages sent below meet no leftover fault.
    qvx_fault_disarm_all();
    EXPECT_EQ(data != nullptr, c.made);
    EXPECT_EQ(releases.count, 1);
    // Only the row without a length gets here. Its owner has already been released, so the data
    // must not go on pointing at the bytes.
    if (data != nullptr) {
      EXPECT_EQ(objc::send<const void *>(data, objc::sel<"bytes">()), nullptr);
    }
  }
}

}  // namespace
