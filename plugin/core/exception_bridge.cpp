#include "exception_bridge.h"

#include "CoreServices/CoreServices.h"
#include "Foundation/Foundation.h"
#include "core/conversions.h"
#include "core/guarded_call.h"
#include "family/host_entries.h"
#include "family/host_ref.h"
#include "family/instance.h"

namespace {

id FormatWithNameAndReason(CFStringRef format, id name, id reason) {
  return objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithFormat:">(),
                        static_cast<id>(const_cast<void *>(static_cast<const void *>(format))),
                        name, reason);
}

// Sets one String property of the exception object when the text converts to a host string.
void SetTextProperty(REALobject object, const char *property, id text) {
  // An exception may carry no reason; the property then keeps the value the host gave it.
  if (text == nullptr) return;
  REALstring value = StringFromCFString(text);
  if (value == nullptr) return;
  rb::REALSetPropValueString(object, property, value);
  rb::REALUnlockString(value);
}

void UncaughtHandler(id exception) { HandleUncaughtCocoaException(exception); }

}  // namespace

namespace guarded {

// The caller owns the pool and must release it, as guarded::Run does after its try block.
id NewLocalPool() {
  id pool = objc::send<id>(objc::cls<"NSAutoreleasePool">(), objc::sel<"alloc">());
  return objc::send<id>(pool, objc::sel<"init">());
}

bool IsCocoaException(id object) { return objc::is_kind_of(object, objc::cls<"NSException">()); }

}  // namespace guarded

void RaiseCocoaException(id exception) {
  REALobject object = rb::PluginNewInstance(family::kExceptionClass);
  if (object == nullptr) HandleUncaughtCocoaException(exception);
  id name = objc::send<id>(exception, objc::sel<"name">());
  id reason = objc::send<id>(exception, objc::sel<"reason">());
  id message = FormatWithNameAndReason(CFSTR("A Cocoa %@ was not handled: %@"), name, reason);
  SetTextProperty(object, "Message", message);
  SetTextProperty(object, "Name", name);
  SetTextProperty(object, "Reason", reason);
  // The one reference PluginNewInstance gave passes to the host with the call; the object is
  // the host's from here on and is not touched again.
  rb::RuntimeRaiseException(object);
}

void HandleUncaughtCocoaException(id exception) {
  if (exception == nullptr) ExitToShell();
  id name = objc::send<id>(exception, objc::sel<"name">());
  id reason = objc::send<id>(exception, objc::sel<"reason">());
  id text = FormatWithNameAndReason(
      CFSTR("A Cocoa %@ was not handled: %@. Please report to the application developer. The "
            "application will quit now. (use NSExceptionQVX class to catch this exception)"),
      name, reason);
  {
    // Made for the message box only, and given back before the application ends.
    auto shown = rb::HostString::adopt(text != nullptr ? StringFromCFString(text) : nullptr);
    rb::RuntimeMsgBox(shown.get());
  }
  ExitToShell();
}

// The process has a single such handler, so this replaces one set earlier.
void InstallCocoaExceptionHandler() { NSSetUncaughtExceptionHandler(UncaughtHandler); }
