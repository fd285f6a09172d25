// What Foundation's class files share: making instances under the ns.alloc fault site,
// raising Foundation's errors, moving between CF references and objects, and the registration
// entry of each file, which the load-time constructor calls in order.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "objc/runtime.h"

namespace ns {

// A new instance of cls with reference count 1; nil when ns.alloc fails or memory runs out.
id NewInstance(Class cls);
// Raises the named exception with a printf-formatted reason.
[[noreturn]] void Raise(const char *name, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

inline id AsObject(CFTypeRef cf) { return static_cast<id>(const_cast<void *>(cf)); }
inline id Autoreleased(CFTypeRef cf) { return objc_autorelease(AsObject(cf)); }

// A new NSEnumerator (+1) over a collection that answers count and objectAtIndex:, which it
// retains; nil when it cannot be made.
id NewIndexEnumerator(id collection);

// Registration, in the order the constructor runs them.
void RegisterExceptionClass();
void RegisterAutoreleasePoolClass();
void RegisterStringMethods();
void RegisterNumberClass();
void RegisterDataClass();
void RegisterArrayClasses();
void RegisterEnumeratorClass();
void RegisterDictionaryMethods();
void RegisterUrlMethods();
// Makes the runtime's own errors NSExceptions; after RegisterExceptionClass.
void InstallExceptionMaker();

}  // namespace ns
