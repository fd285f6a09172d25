// The bracket around every entry's Cocoa work. An NSException raised inside becomes an
// NSExceptionQVX host exception (raised in host code once the entry returns) and the entry
// returns normally with whatever its result variable holds; any other exception passes on
// unchanged after the clean-up. The pooled form makes a local autorelease pool first and
// releases it on every path.
#pragma once

#include <exception>
#include <utility>

#include "core/exception_bridge.h"
#include "objc/exception.hpp"
#include "objc/retained.hpp"
#include "objc/send.hpp"

namespace guarded {

id NewLocalPool();
bool IsCocoaException(id object);

template <class Body>
void Run(bool pooled, Body &&body) {
  // The local pool outlives the try block: it is released in the clean-up step below, after a
  // caught NSException has been raised in the host, on every path.
  objc::Retained<> pool;
  std::exception_ptr pending;
  try {
    if (pooled) pool = objc::Retained<>::adopt(NewLocalPool());
    std::forward<Body>(body)();
  } catch (const objc::Exception &caught) {
    if (IsCocoaException(caught.object())) {
      try {
        RaiseCocoaException(caught.object());
      } catch (...) {
        pending = std::current_exception();
      }
    } else {
      pending = std::current_exception();
    }
  } catch (...) {
    pending = std::current_exception();
  }
  pool.reset();
  if (pending) std::rethrow_exception(pending);
}

}  // namespace guarded

template <class Body>
void GuardedCall(Body &&body) {
  guarded::Run(false, std::forward<Body>(body));
}

template <class Body>
void PooledGuardedCall(Body &&body) {
  guarded::Run(true, std::forward<Body>(body));
}
