/* Gestalt: the process-wide table of facts about the system, keyed by four-char selectors.
 * Programs ask it (Gestalt) and publish their own values in it (NewGestaltValue,
 * SetGestaltValue), which is how separately loaded bundles find shared state; the table is one
 * per process because this library is. The system's own selectors ('sysv', 'sys1', 'sys2',
 * 'sys3') answer Mac OS X 10.6.8. All entries are thread-safe.
 *
 * Fault site: "cs.gestalt.set" (asked whenever a selector is entered for the first time; the
 * call then answers memFullErr and the table is unchanged). */
#ifndef QVX_CORESERVICES_GESTALT_H
#define QVX_CORESERVICES_GESTALT_H

#include "MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  gestaltUndefSelectorErr = -5551, /* no value under this selector */
  gestaltDupSelectorErr = -5552    /* NewGestaltValue: the selector has a value already */
};

/* The value under selector into *response; gestaltUndefSelectorErr when there is none,
 * paramErr when response is nil. *response is untouched on failure. */
OSErr Gestalt(OSType selector, SInt32 *response);
/* Enters a value for a selector that has none; gestaltDupSelectorErr otherwise. */
OSErr NewGestaltValue(OSType selector, SInt32 newValue);
/* Changes the value of a selector that has one; gestaltUndefSelectorErr otherwise. */
OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);
/* Enters or changes the value of a selector. */
OSErr SetGestaltValue(OSType selector, SInt32 newValue);
/* Forgets the value of a selector; gestaltUndefSelectorErr when it has none. */
OSErr DeleteGestaltValue(OSType selector);

#ifdef __cplusplus
}
#endif
#endif
