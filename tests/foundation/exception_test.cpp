// NSException: its parts, raising and catching it through objc::Exception, the runtime's
// errors and Core Foundation's argument errors arriving as named NSExceptions, and the
// uncaught-exception handler slot.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "foundation_test_support.hpp"

namespace {

using ExceptionTest = LeakCheckedTest;

id ExceptionClass() { return reinterpret_cast<id>(objc::cls<"NSException">()); }

// Makes the exception without raising it; a nil user_info is accepted.
id MakeException(id name, id reason, id user_info) {
  return objc::send<id>(ExceptionClass(), objc::sel<"exceptionWithName:reason:userInfo:">(), name,
                        reason, user_info);
}

TEST_F(ExceptionTest, KeepsItsNameReasonAndUserInfo) {
  id info = objc::send<id>(objc::cls<"NSDictionary">(), objc::sel<"dictionaryWithObject:forKey:">(),
                           Str("v"), Str("k"));
  id e = MakeException(NSGenericException, Str("it broke"), info);
  ASSERT_NE(e, nullptr);
  // Name and user info are compared by pointer, since the exception must hand back the objects it
  // was given. The reason is compared as text.
  EXPECT_EQ(objc::send<id>(e, objc::sel<"name">()), NSGenericException);
  EXPECT_EQ(TextOf(objc::send<id>(e, objc::sel<"reason">())), "it broke");
  EXPECT_EQ(objc::send<id>(e, objc::sel<"userInfo">()), info);
  EXPECT_EQ(TextOf(objc::send<id>(e, objc::sel<"description">())), "it broke");
}

TEST_F(ExceptionTest, RaiseThrowsTheExceptionItself) {
  id e = MakeException(Str("MyError"), Str("why"), nullptr);
  try {
    objc::send<void>(e, objc::sel<"raise">());
    // FAIL returns from the test, so a raise that comes back cannot pass unnoticed.
    FAIL() << "raise returned";
  } catch (const objc::Exception &caught) {
    // The C++ exception is only a carrier: the object inside must be e itself, not a copy with
    // equal parts.
    EXPECT_EQ(caught.object(), e);
  }
}

TEST_F(ExceptionTest, RaiseFormatFormatsTheReason) {
  try {
    // Sent to the class, which builds the exception and raises it in one step. The arguments after
    // the format fill it in order: 7 for %d and the string for %@, giving "index 7 of list".
    objc::send<void>(ExceptionClass(), objc::sel<"raise:format:">(), NSRangeException,
                     Str("index %d of %@"), 7, Str("list"));
    FAIL() << "raise:format: returned";
  } catch (const objc::Exception &caught) {
    EXPECT_EQ(objc::send<id>(caught.object(), objc::sel<"name">()), NSRangeException);
    EXPECT_EQ(TextOf(objc::send<id>(caught.object(), objc::sel<"reason">())), "index 7 of list");
  }
}

TEST_F(ExceptionTest, NamesAreConstantStrings) {
  struct Name {
    NSString *constant;
    const char *text;
  };
  const Name names[] = {{NSGenericException, "NSGenericException"},
                        {NSRangeException, "NSRangeException"},
                        {NSInvalidArgumentException, "NSInvalidArgumentException"},
                        {NSInternalInconsistencyException, "NSInternalInconsistencyException"},
                        {NSMallocException, "NSMallocException"}};
  for (const Name &n : names) {
    EXPECT_EQ(TextOf(n.constant), n.text);
    // Equal text alone is not enough: callers send these constants string messages, so each must
    // be a real NSString.
    EXPECT_TRUE(objc::is_kind_of(n.constant, objc::cls<"NSString">()));
  }
}

TEST_F(ExceptionTest, RuntimeErrorsArriveAsInvalidArgumentExceptions) {
  struct RuntimeError {
    const char *name;
    id receiver;
  };
  // The same unknown selector goes to an address that holds no object and to a live string, and
  // both must end in a catchable exception rather than a crash.
  const RuntimeError errors[] = {
      {"message to an address that is no object", reinterpret_cast<id>(0x1234)},
      {"selector the receiver does not answer", Str("text")},
  };
  for (const RuntimeError &error : errors) {
    SCOPED_TRACE(error.name);
    try {
      objc::send<id>(error.receiver, objc::sel<"noSuchMessageQVX">());
      // ADD_FAILURE records the failure and goes on, so the other row still runs.
      ADD_FAILURE() << "the send returned";
    } catch (const objc::Exception &caught) {
      // An assertion rather than an expectation, because the name and reason messages below make
      // sense only for an NSException.
      ASSERT_TRUE(objc::is_kind_of(caught.object(), objc::cls<"NSException">()));
      EXPECT_EQ(objc::send<id>(caught.object(), objc::sel<"name">()), NSInvalidArgumentException);
      // Only the selector's name is looked for, so the rest of the wording is free to differ
      // between the two errors.
      EXPECT_NE(
          TextOf(objc::send<id>(caught.object(), objc::sel<"reason">())).find("noSuchMessageQVX"),
          std::string::npos);
    }
  }
}

TEST_F(ExceptionTest, CoreFoundationArgumentErrorsAreNamed) {
  // Serves only as an object of the wrong type for the string call, so it needs no callbacks or
  // entries. It comes from a Create function and has to be released at the end.
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  CFStringRef text = CFSTR("ab");
  EXPECT_EQ(NameOfRaised([&] { CFStringGetLength(reinterpret_cast<CFStringRef>(dictionary)); }),
            "NSInvalidArgumentException");
  // "ab" has the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(NameOfRaised([&] { CFStringGetCharacterAtIndex(text, 2); }), "NSRangeException");
  EXPECT_EQ(NameOfRaised([&] {
              UniChar out[4];
              // The range starts inside the string, but 1 + 2 = 3 passes its length of 2. The
              // buffer has room for 4, so the range is the only thing wrong.
              CFStringGetCharacters(text, CFRangeMake(1, 2), out);
            }),
            "NSRangeException");
  EXPECT_EQ(NameOfRaised([&] { CFDictionaryAddValue(nullptr, text, text); }),
            "NSInvalidArgumentException");
  CFRelease(dictionary);
}

// An exception that cannot be made for lack of memory becomes the NSMallocException made once
// beforehand, whatever was being raised: a caller still catches an NSException, never a C++ one.
TEST_F(ExceptionTest, ExceptionsThatCannotBeMadeBecomeTheSharedNSMallocException) {
  // Every row fails a different allocation on the way to an exception. Two of them raise under the
  // name NSImageCacheException, which must not be the name that arrives.
  const struct {
    const char *site;
    std::function<void()> raise;
  } cases[] = {
      {"ns.alloc", [] { objc::send<id>(Str("text"), objc::sel<"noSuchMessageQVX">()); }},
      {"objc.alloc", [] { objc::raise("NSImageCacheException", "a reason"); }},
      {"cf.alloc", [] { objc::raise("NSImageCacheException", "a reason"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.site);
    qvx_fault_arm(c.site, 1, 1);
    try {
      c.raise();
      ADD_FAILURE() << "nothing raised";
    } catch (const objc::Exception &e) {
      // Disarmed before the exception is read, so that the messages and strings used for reading
      // are not hit by the fault.
      qvx_fault_disarm_all();
      EXPECT_EQ(TextOf(objc::send<id>(e.object(), objc::sel<"name">())), "NSMallocException");
      EXPECT_EQ(TextOf(objc::send<id>(e.object(), objc::sel<"reason">())),
                "*** out of memory for the exception itself");
    }
    // Covers the path on which nothing was raised; after a catch it merely repeats the disarming.
    qvx_fault_disarm_all();
  }
}

// The two handlers are never called. They exist to have addresses that can be told apart in the
// slot.
void FirstHandler(NSException *) {}
void SecondHandler(NSException *) {}

TEST_F(ExceptionTest, UncaughtHandlerIsTheRuntimesSlot) {
  // The slot belongs to the whole process, so its old value is put back at the end for the tests
  // that follow.
  NSUncaughtExceptionHandler *before = NSGetUncaughtExceptionHandler();
  NSSetUncaughtExceptionHandler(FirstHandler);
  EXPECT_EQ(NSGetUncaughtExceptionHandler(), &FirstHandler);
  // Set through one interface and read through the other, in both directions, which two separate
  // slots could not satisfy.
  EXPECT_EQ(objc_getUncaughtExceptionHandler(), &FirstHandler);
  objc_setUncaughtExceptionHandler(SecondHandler);
  EXPECT_EQ(NSGetUncaughtExceptionHandler(), &SecondHandler);
  NSSetUncaughtExceptionHandler(before);
}

void ReportAndExit(NSException *exception) {
  // Written to stderr because that is the stream a death test matches its pattern against.
  std::fprintf(stderr, "uncaught %s: %s\n",
               TextOf(objc::send<id>(exception, objc::sel<"name">())).c_str(),
               TextOf(objc::send<id>(exception, objc::sel<"reason">())).c_str());
  // Exiting here gives the process a code of its own choosing. If the handler returned,
  // std::terminate would go on to end the process by abort, and the expected code 3 would never be
  // seen.
  std::exit(3);
}

TEST(UncaughtExceptionTest, ReachesTheHandlerBeforeTheProcessEnds) {
  // In this style the child process starts the test binary afresh instead of going on from a fork,
  // which matters when other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // noexcept: the exception ends the process through std::terminate, as one that escapes
  // every handler does.
  auto raise_uncaught = []() noexcept {
    // Runs in the child process alone, so the slot of the parent is untouched and nothing needs
    // restoring.
    NSSetUncaughtExceptionHandler(ReportAndExit);
    // The format string is autoreleased and needs a pool. The matching pop is never reached,
    // because the raise ends the process.
    void *pool = objc_autoreleasePoolPush();
    objc::send<void>(objc::cls<"NSException">(), objc::sel<"raise:format:">(), NSGenericException,
                     Str("nobody catches %s"), "this");
    objc_autoreleasePoolPop(pool);
  };
  EXPECT_EXIT(raise_uncaught(), testing::ExitedWithCode(3),
              "uncaught NSGenericException: nobody catches this");
}

}  // namespace
