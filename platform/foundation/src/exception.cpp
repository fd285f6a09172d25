// NSException, the exception names, the runtime's exception maker and the uncaught-exception
// handler slot (which is the runtime's).
#include <cstdarg>
#include <cstring>
#include <utility>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/NSException.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "string_format.hpp"

namespace {

// AsObject is a plain cast with no retain, so each constant below is the very string that CFSTR
// gave.
NSString *Constant(CFStringRef string) { return ns::AsObject(string); }

}  // namespace

extern "C" {
NSString *const NSGenericException = Constant(CFSTR("NSGenericException"));
NSString *const NSRangeException = Constant(CFSTR("NSRangeException"));
NSString *const NSInvalidArgumentException = Constant(CFSTR("NSInvalidArgumentException"));
NSString *const NSInternalInconsistencyException =
    Constant(CFSTR("NSInternalInconsistencyException"));
NSString *const NSMallocException = Constant(CFSTR("NSMallocException"));
}

namespace {

// Each field may be nil; the object in it carries one retain, taken by the initialiser and dropped
// in dealloc.
struct ExceptionIvars {
  id name;
  id reason;
  id user_info;
};

cf::IvarSlot<ExceptionIvars> exception_slot;
// Null until RegisterExceptionClass runs, so no exception can be made before that.
Class exception_class = nullptr;

// Each new value is retained before the old one is released, so passing an object the exception
// already holds leaves it alive: its count goes from 1 to 2 and back to 1. On a fresh instance the
// old values are nil, and releasing nil does nothing.
id InitWithNameReasonUserInfo(id self, SEL, id name, id reason, id user_info) {
  ExceptionIvars &e = exception_slot.Of(self);
  objc_release(std::exchange(e.name, objc_retain(name)));
  objc_release(std::exchange(e.reason, objc_retain(reason)));
  objc_release(std::exchange(e.user_info, objc_retain(user_info)));
  return self;
}

// A new exception (+1), or nil when it cannot be made.
id NewException(id name, id reason, id user_info) {
  // The initialiser is called as a plain function, not by message; its selector parameter is
  // unused, so null will do.
  id made = ns::NewInstance(exception_class);
  return made != nullptr ? InitWithNameReasonUserInfo(made, nullptr, name, reason, user_info)
                         : nullptr;
}

id ExceptionWithNameReasonUserInfo(id, SEL, id name, id reason, id user_info) {
  // The pool takes over the +1 from NewException, so the caller owns nothing; nil passes through.
  return objc_autorelease(NewException(name, reason, user_info));
}

void ExceptionDealloc(id self, SEL) {
  ExceptionIvars &e = exception_slot.Of(self);
  objc_release(e.name);
  objc_release(e.reason);
  objc_release(e.user_info);
  // The superclass's dealloc goes last because it frees the memory that e refers to.
  objc::send_super<void>(self, exception_class, objc::sel<"dealloc">());
}

// The three getters answer borrowed references: they last as long as the exception does, unless it
// is initialised again.
id ExceptionName(id self, SEL) { return exception_slot.Of(self).name; }
id ExceptionReason(id self, SEL) { return exception_slot.Of(self).reason; }
id ExceptionUserInfo(id self, SEL) { return exception_slot.Of(self).user_info; }
void ExceptionRaise(id self, SEL) { objc_exception_throw(self); }

// +raise:format:, the reason formatted as stringWithFormat: does.
void RaiseWithFormat(id, SEL, id name, id format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef reason = format != nullptr
                           ? ns::CreateFormattedString(static_cast<CFStringRef>(format), arguments)
                           : nullptr;
  va_end(arguments);
  // NewException retains the reason for itself, so the reference from CreateFormattedString is
  // dropped right after. A nil format leads to an exception with a nil reason.
  id exception = NewException(name, ns::AsObject(reason), nullptr);
  CFRelease(reason);
  // With no object to throw, the error is raised by name through the runtime instead.
  if (exception == nullptr) objc::raise("NSMallocException", "cannot make the exception object");
  objc::Exception thrown(exception);  // the thrown exception's own reference...
  objc_release(exception);            // ...replaces ours
  throw thrown;
}

// The name as one of the constants when it is one, so that the runtime's errors carry them.
id NameObject(const char *name) {
  for (NSString *constant : {NSInvalidArgumentException, NSRangeException, NSGenericException,
                             NSInternalInconsistencyException, NSMallocException}) {
    if (std::strcmp(
            CFStringGetCStringPtr(static_cast<CFStringRef>(constant), kCFStringEncodingUTF8),
            name) == 0) {
      // Retained so that both ways out answer +1, as the Create call below does; MakeException
      // releases the result without asking which it was.
      return objc_retain(constant);
    }
  }
  return ns::AsObject(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
}

// The exception raised when the one asked for cannot be made for lack of memory: made once with
// the maker, as allocating in the middle of a shortage is what fails.
id out_of_memory = nullptr;

// The runtime's maker: an owned exception; the shared NSMallocException when the one asked
// for cannot be made.
id MakeException(const char *name, const char *reason) {
  id name_object = NameObject(name != nullptr ? name : "NSGenericException");
  CFStringRef reason_string =
      CFStringCreateWithCString(nullptr, reason != nullptr ? reason : "", kCFStringEncodingUTF8);
  id made = name_object != nullptr && reason_string != nullptr
                ? NewException(name_object, ns::AsObject(reason_string), nullptr)
                : nullptr;
  objc_release(name_object);
  if (reason_string != nullptr) CFRelease(reason_string);
  return made != nullptr ? made : objc_retain(out_of_memory);
}

}  // namespace

namespace ns {

// Sets exception_class, which NewException and ExceptionDealloc rely on. description and name-like
// getters share one shape, and description is the reason's own getter. In "@20@0:4@8@12@16" the
// first @ is the result, 20 the size of the arguments, and each later pair a type and its offset,
// with 4-byte pointers. The trailing true is given for the variadic method.
void RegisterExceptionClass() {
  Class root = objc_getClass("NSObject");
  exception_class = cf::DefineClass(
      {"NSException",
       root,
       exception_slot.Reserve(root),
       {
           {"initWithName:reason:userInfo:", cf::Imp(InitWithNameReasonUserInfo),
            "@20@0:4@8@12@16"},
           {"dealloc", cf::Imp(ExceptionDealloc), "v8@0:4"},
           {"name", cf::Imp(ExceptionName), "@8@0:4"},
           {"reason", cf::Imp(ExceptionReason), "@8@0:4"},
           {"userInfo", cf::Imp(ExceptionUserInfo), "@8@0:4"},
           {"description", cf::Imp(ExceptionReason), "@8@0:4"},
           {"raise", cf::Imp(ExceptionRaise), "v8@0:4"},
       },
       {
           {"exceptionWithName:reason:userInfo:", cf::Imp(ExceptionWithNameReasonUserInfo),
            "@20@0:4@8@12@16"},
           {"raise:format:", cf::Imp(RaiseWithFormat), "v16@0:4@8@12", true},
       }});
}

void InstallExceptionMaker() {
  out_of_memory =
      NewException(NSMallocException,
                   ns::AsObject(CFSTR("*** out of memory for the exception itself")), nullptr);
  objc::set_exception_maker(MakeException);
}

}  // namespace ns

extern "C" NSUncaughtExceptionHandler *NSGetUncaughtExceptionHandler(void) {
  return objc_getUncaughtExceptionHandler();
}

extern "C" void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler *handler) {
  objc_setUncaughtExceptionHandler(handler);
}
