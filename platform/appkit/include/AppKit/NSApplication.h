/* The application object. A process that is not a Cocoa application (a host loading the
 * plug-in) calls NSApplicationLoad before using AppKit; +sharedApplication then gives the one
 * NSApplication of the process, made on first use and kept for the life of the process (also
 * in NSApp), so leak checks take it as given once it exists.
 *
 *   +sharedApplication  "@8@0:4" */
#ifndef QVX_APPKIT_NSAPPLICATION_H
#define QVX_APPKIT_NSAPPLICATION_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSApplication;

/* The shared application, nil until +sharedApplication has made it. */
extern NSApplication *NSApp;

/* Prepares AppKit for use from a non-Cocoa program; always YES. */
BOOL NSApplicationLoad(void);

#ifdef __cplusplus
}

namespace appkit {

// True once NSApplicationLoad has run in this process.
bool ApplicationLoaded();

}  // namespace appkit
#endif

#endif
