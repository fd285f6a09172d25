// The destructor of NSImageRepQVX: its representation leaves the registry, then is released.
#include "classes/imagerep_rows.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"

void ImageRepDestructor(REALobject self) {
  EnsureCocoaEnvironment();
  GuardedCall([&] {
    id rep = HeldObject(self);
    if (rep == nullptr) return;
    RegistryRemove(self, rep);
    objc::send<void>(rep, objc::sel<"release">());
    HeldObject(self) = nullptr;
  });
}
