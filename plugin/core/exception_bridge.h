// NSExceptions as host exceptions, and the process-wide handler for those no guarded call
// caught.
#pragma once

#include "objc/runtime.h"

// Turns a caught NSException into an NSExceptionQVX host exception with its message, name and
// reason; ends the application when the host cannot make the object.
void RaiseCocoaException(id exception);
// Shows the long message and ends the application. Never returns.
[[noreturn]] void HandleUncaughtCocoaException(id exception);
// Installs HandleUncaughtCocoaException as the process's uncaught-exception handler.
void InstallCocoaExceptionHandler();
