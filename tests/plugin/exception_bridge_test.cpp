// The bracket around every entry's Cocoa work: NSExceptions become NSExceptionQVX host
// exceptions, anything else passes on, and the pooled form releases its pool on every path.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "CoreFoundation/CoreFoundation.h"
#include "core/exception_bridge.h"
#include "core/guarded_call.h"
#include "family/host_entries.h"
#include "objc/debug.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "replaced_method.hpp"

namespace qvxtest {
namespace {

// Runs GuardedCall and PooledGuardedCall on bodies that raise, then reads the outcome from the
// host's exception, the pool depth and the number of live NSObjects. The helpers build
// NSExceptions out of CFStrings, which toll-free bridging lets Cocoa take as NSStrings, and throw
// them through the Objective-C runtime. Cases that end the application run inside EXPECT_EXIT, so
// the exit and any changed host setup stay in a child process.
id Text(CFStringRef s) { return static_cast<id>(const_cast<void *>(static_cast<const void *>(s))); }

// The factory method returns an autoreleased exception, so callers throw it without releasing it.
id NewException(CFStringRef name, CFStringRef reason) {
  return objc::send<id>(objc::cls<"NSException">(),
                        objc::sel<"exceptionWithName:reason:userInfo:">(), Text(name),
                        reason != nullptr ? Text(reason) : nullptr, static_cast<id>(nullptr));
}

[[noreturn]] void Throw(id object) { objc_exception_throw(object); }

// An object made inside the body that dies with the pool it was autoreleased into.
id AutoreleasedObject() {
  // new hands over one reference and autorelease passes it to the innermost pool; nobody else
  // releases the object, so it lives exactly as long as that pool.
  id object = objc::send<id>(objc::cls<"NSObject">(), objc::sel<"new">());
  return objc::send<id>(object, objc::sel<"autorelease">());
}

class ExceptionBridge : public PluginTest {
 protected:
  std::size_t LiveObjects() { return objc::live_count(objc::cls<"NSObject">()); }
  std::size_t LiveHostExceptions() {
    host::Counts counts = host().counts();
    auto found = counts.objects.find("NSExceptionQVX");
    return found == counts.objects.end() ? 0 : found->second;
  }
};

// The plug-in hands the host its one reference on the exception object and never touches it
// again: the object stays alive, alone, while the host holds it, and goes once the host has
// raised it. A second raise before then replaces the first, which goes at once.
TEST_F(ExceptionBridge, TheRaisedObjectIsTheHostsAloneUntilRaised) {
  host::Object image = ImageOfSize(4, 3);
  {
    RaisingMethod raising(objc::cls<"NSImage">(), objc::sel<"recache">());
    host().call<void>(image, "recache");
    EXPECT_EQ(LiveHostExceptions(), 1u);
    host().call<void>(image, "recache");
  }
  EXPECT_EQ(LiveHostExceptions(), 1u);
  EXPECT_EQ(host().counts().pending_exceptions, 1u);
  {
    std::optional<host::Object> raised = host().take_exception();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->references(), 1) << "only the reference the host took over";
    EXPECT_EQ(host().string_property(*raised, "Message"),
              "A Cocoa NSGenericException was not handled: recache");
    EXPECT_EQ(LiveHostExceptions(), 1u);
  }
  EXPECT_EQ(LiveHostExceptions(), 0u);
}

TEST_F(ExceptionBridge, NSExceptionBecomesAHostExceptionAndTheCallReturns) {
  int result = 0;
  GuardedCall([&] {
    result = 1;
    Throw(NewException(CFSTR("NSRangeException"), CFSTR("index 7 beyond bounds")));
  });
  EXPECT_EQ(result, 1);  // what the body had assigned when it raised
  std::optional<host::Object> raised = host().take_exception();
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->class_name(), "NSExceptionQVX");
  EXPECT_EQ(host().string_property(*raised, "Message"),
            "A Cocoa NSRangeException was not handled: index 7 beyond bounds");
  EXPECT_EQ(host().string_property(*raised, "Name"), "NSRangeException");
  EXPECT_EQ(host().string_property(*raised, "Reason"), "index 7 beyond bounds");
  EXPECT_EQ(raised->references(), 1) << "the plug-in handed its one reference over";
}

TEST_F(ExceptionBridge, EmptyReasonLeavesReasonUnsetButStillFormatsTheMessage) {
  // An empty reason and a nil one must lead to the same result.
  for (CFStringRef reason : {CFSTR(""), static_cast<CFStringRef>(nullptr)}) {
    GuardedCall([&] { Throw(NewException(CFSTR("NSGenericException"), reason)); });
    std::optional<host::Object> raised = host().take_exception();
    ASSERT_TRUE(raised.has_value());
    std::string message = host().string_property(*raised, "Message");
    // Finding the prefix at position 0 makes this a starts-with test; the text after the colon is
    // left open.
    EXPECT_EQ(message.rfind("A Cocoa NSGenericException was not handled: ", 0), 0u) << message;
    EXPECT_EQ(host().string_property(*raised, "Name"), "NSGenericException");
    // Not set: a new object's String property stays nil.
    host::Value unset = host().property(*raised, "Reason");
    const host::String *text = std::get_if<host::String>(&unset);
    EXPECT_TRUE(text == nullptr || !*text);
  }
}

TEST_F(ExceptionBridge, PooledFormReleasesItsPoolOnEveryPath) {
  // Both baselines are taken before any pool is opened, and each path below must come back to
  // them.
  std::size_t depth = objc::pool_depth();
  std::size_t live = LiveObjects();
  // Normal end.
  PooledGuardedCall([&] {
    AutoreleasedObject();
    EXPECT_EQ(objc::pool_depth(), depth + 1);
  });
  EXPECT_EQ(objc::pool_depth(), depth);
  // Only draining the pool can release the body's object, so an unchanged count shows that the
  // pool really was drained.
  EXPECT_EQ(LiveObjects(), live);
  // Caught NSException.
  PooledGuardedCall([&] {
    AutoreleasedObject();
    Throw(NewException(CFSTR("NSGenericException"), CFSTR("caught")));
  });
  EXPECT_EQ(objc::pool_depth(), depth);
  EXPECT_EQ(LiveObjects(), live);
  EXPECT_TRUE(host().take_exception().has_value());
  // An exception that is not an NSException passes on after the pool is released.
  EXPECT_THROW(PooledGuardedCall([&] {
                 AutoreleasedObject();
                 throw std::runtime_error("not Cocoa's");
               }),
               std::runtime_error);
  EXPECT_EQ(objc::pool_depth(), depth);
  EXPECT_EQ(LiveObjects(), live);
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(ExceptionBridge, ThrownObjectsThatAreNotNSExceptionsPassOnUnchanged) {
  // This reference is the test's own and in no pool, so the object outlives the unwinding and can
  // be compared and released afterwards.
  id thrown = objc::send<id>(objc::cls<"NSObject">(), objc::sel<"new">());
  try {
    PooledGuardedCall([&] { Throw(thrown); });
    ADD_FAILURE() << "the object did not pass on";
  } catch (const objc::Exception &passed) {
    EXPECT_EQ(passed.object(), thrown);
  }
  EXPECT_FALSE(host().take_exception().has_value());
  objc_release(thrown);
}

TEST_F(ExceptionBridge, WithoutNSExceptionQVXTheUserIsToldAndTheApplicationEnds) {
  EXPECT_EXIT(
      {
        host().answer_nil_for({"PluginNewInstance"});
        rb::SetResolver(host().resolver());
        GuardedCall([&] { Throw(NewException(CFSTR("NSGenericException"), CFSTR("no class"))); });
      },
      testing::ExitedWithCode(1),
      "A Cocoa NSGenericException was not handled: no class\\. Please report to the application "
      "developer\\. The application will quit now\\. \\(use NSExceptionQVX class to catch this "
      "exception\\)");
}

TEST_F(ExceptionBridge, AnExceptionNoGuardedCallCatchesReachesTheHandler) {
  // Thrown on a thread of its own, where nothing catches it.
  EXPECT_EXIT(std::thread([] {
                Throw(NewException(CFSTR("NSInternalInconsistencyException"), CFSTR("escaped")));
              }).join(),
              testing::ExitedWithCode(1),
              "A Cocoa NSInternalInconsistencyException was not handled: escaped\\. Please report");
}

TEST_F(ExceptionBridge, NilExceptionEndsTheApplicationAtOnce) {
  EXPECT_EXIT(HandleUncaughtCocoaException(nullptr), testing::ExitedWithCode(1), "^$");
}

}  // namespace
}  // namespace qvxtest
