// Foundation's classes and methods exist as soon as the library is loaded; from then on the
// runtime's own errors are NSExceptions.
#include "foundation_internal.hpp"

namespace {

__attribute__((constructor)) void RegisterFoundation() {
  ns::RegisterExceptionClass();
  ns::RegisterAutoreleasePoolClass();
  ns::RegisterStringMethods();
  ns::RegisterNumberClass();
  ns::RegisterDataClass();
  ns::RegisterArrayClasses();
  ns::RegisterEnumeratorClass();
  ns::RegisterDictionaryMethods();
  ns::RegisterUrlMethods();
  ns::InstallExceptionMaker();
}

}  // namespace
