/* The Objective-C runtime of this platform: classes and metaclasses, interned selectors,
 * methods with type encodings, reference counting, autorelease pools, exceptions and the
 * loading of categories from a bundle's legacy module records.
 *
 * The C entries carry the platform's names and 32-bit types so that any code in the process
 * can call them. Messages are sent from C++ through objc/send.hpp (there is no objc_msgSend
 * trampoline: a send is a typed call through the method's implementation).
 *
 * Fault sites (fault/fault.h): "objc.alloc" makes class_createInstance, and so +alloc and
 * +new, answer nil. */
#ifndef QVX_OBJC_RUNTIME_H
#define QVX_OBJC_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_class *Class;
typedef struct objc_object {
  Class isa;
} * id;
typedef const struct objc_selector *SEL;
typedef struct objc_method *Method;
typedef void (*IMP)(void);
typedef signed char BOOL;

#define YES ((BOOL)1)
#define NO ((BOOL)0)
/* C code spells the null object nil and the null class Nil; C++ code uses nullptr (macros
 * of those names would collide with C++ identifiers). */
#ifndef __cplusplus
#ifndef nil
#define nil 0
#endif
#ifndef Nil
#define Nil 0
#endif
#endif

/* Classes. objc_getClass answers nil for a name that no class has (no fault hooks).
 * Class methods are the metaclass's instance methods. The metaclass chain ends at the root
 * metaclass (whose superclass is nil): class objects answer class methods only, so NSObject
 * gives them +class, +retain, +respondsToSelector: and the like of their own. */
Class objc_getClass(const char *name);
Class objc_lookUpClass(const char *name);
Class objc_getMetaClass(const char *name);
const char *class_getName(Class cls);
Class class_getSuperclass(Class cls);
BOOL class_isMetaClass(Class cls);
size_t class_getInstanceSize(Class cls);
/* A new class and its metaclass; extra_bytes is the instance size beyond the superclass's.
 * Methods are added with class_addMethod before or after objc_registerClassPair. */
Class objc_allocateClassPair(Class superclass, const char *name, size_t extra_bytes);
void objc_registerClassPair(Class cls);

/* Selectors: one SEL per name for the life of the process. */
SEL sel_registerName(const char *name);
SEL sel_getUid(const char *name);
const char *sel_getName(SEL sel);
BOOL sel_isEqual(SEL a, SEL b);

/* Methods. types is the method's full encoding with offsets ("@12@0:4f8"). */
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char *types);
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char *types);
Method class_getInstanceMethod(Class cls, SEL name);
Method class_getClassMethod(Class cls, SEL name);
/* The implementation a message would run; for a selector the class does not answer, the
 * runtime's forwarding implementation (which raises NSInvalidArgumentException). */
IMP class_getMethodImplementation(Class cls, SEL name);
BOOL class_respondsToSelector(Class cls, SEL name);
SEL method_getName(Method m);
IMP method_getImplementation(Method m);
const char *method_getTypeEncoding(Method m);
unsigned method_getNumberOfArguments(Method m);
/* Not a platform entry: marks m as taking variadic arguments after those its encoding lists
 * (stringWithFormat:, dictionaryWithObjectsAndKeys:), so that a send's signature check only
 * requires the call's types to begin with the method's. */
void qvx_method_setVariadic(Method m);

/* Objects. Every object begins with isa; class objects are objects too. object_getClass
 * answers nil for an address that is not a live object. */
Class object_getClass(id obj);
const char *object_getClassName(id obj);
/* A new object of cls with reference count 1 and zeroed instance variables; nil when the
 * allocation fails (fault site "objc.alloc"). */
id class_createInstance(Class cls, size_t extra_bytes);
/* Frees the object's memory (dealloc of the root class calls this). */
id object_dispose(id obj);
/* The extra bytes asked of class_createInstance, just past the class's instance size. */
void *object_getIndexedIvars(id obj);

/* Reference counting. Each of these sends the message (-retain, -release, -autorelease,
 * -retainCount), so a class that overrides one is honoured; NSObject's -release sends -dealloc
 * at zero. Like any message, they raise NSInvalidArgumentException for an address that is not
 * a live object. */
id objc_retain(id obj);
void objc_release(id obj);
id objc_autorelease(id obj);
unsigned objc_retainCount(id obj);

/* Autorelease pools: a per-thread stack. Popping a pool drains it and every pool above it,
 * newest object first; objects autoreleased meanwhile are drained with it. Popping a pool that
 * is not on the thread's stack warns and does nothing. An object autoreleased with no pool in
 * place is leaked with a warning (objc::leaked_without_pool counts them). A thread's pools are
 * drained when it ends. */
void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

/* Exceptions. Throwing retains the object and throws a C++ objc::Exception carrying it.
 * The first objc_setUncaughtExceptionHandler call also installs a std::terminate handler:
 * when an objc::Exception is left uncaught and a handler is set, the handler is called with
 * its object (it normally ends the process itself); then the process aborts as before. */
void objc_exception_throw(id exception) __attribute__((noreturn));
typedef void (*objc_uncaught_exception_handler)(id exception);
objc_uncaught_exception_handler objc_setUncaughtExceptionHandler(objc_uncaught_exception_handler h);
objc_uncaught_exception_handler objc_getUncaughtExceptionHandler(void);

/* Categories from a bundle's load-time records (legacy 32-bit layout, objc/module.h). The
 * bundle's load-time constructor hands each module record here; categories whose class is not
 * there yet are kept and installed when the class is registered. */
struct objc_module;
void __objc_exec_class(struct objc_module *module);

#ifdef __cplusplus
}
#endif
#endif
