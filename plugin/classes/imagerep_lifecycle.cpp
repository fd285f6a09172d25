// The destructor of NSImageRepQVX: its representation leaves the registry, then is released.
#include "classes/imagerep_rows.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"

void ImageRepDestructor(REALobject self) {
  EnsureCocoaEnvironment();
  GuardedCall([&] {
    ReleaseHeldObject(self);
    HeldObject(self) = nullptr;  // not reached when the release raised
  });
}
