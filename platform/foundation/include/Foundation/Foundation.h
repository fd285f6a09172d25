/* Foundation: the NS classes over Core Foundation's bridged objects and the runtime. The
 * classes exist once the library is loaded; messages are sent with objc::send (objc/send.hpp),
 * with the encodings each header lists.
 *
 * Fault site "ns.alloc": every creation of a Foundation object other than strings and
 * dictionaries (which Core Foundation makes: "cf.alloc", "cf.dictionary.create") answers nil. */
#ifndef QVX_FOUNDATION_H
#define QVX_FOUNDATION_H

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSGeometry.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

#endif
