/*
 * Ends the process as failed, writing buffered output first.
 */
#include "CoreServices/Processes.h"

#include <cstdio>
#include <cstdlib>

extern "C" void ExitToShell(void) {
  // Null means every open output stream.
  std::fflush(nullptr);
  std::exit(EXIT_FAILURE);
}
