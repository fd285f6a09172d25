// NSAutoreleasePool objects over the runtime's pool stack. Each thread keeps its pool objects
// in push order beside the runtime's stack, so that releasing a pool can also deallocate the
// pool objects that the runtime drained above it (as Cocoa does), instead of leaving them
// behind as live objects whose pools are gone.
#include <algorithm>
#include <new>
#include <vector>

#include "CoreFoundation/ClassDefinition.hpp"
#include "foundation_internal.hpp"
#include "objc/send.hpp"

namespace {

struct PoolIvars {
  void *token;  // the runtime's pool; nil until -init
};

cf::IvarSlot<PoolIvars> pool_slot;
Class pool_class = nullptr;

std::vector<id> &ThreadPoolObjects() {
  thread_local std::vector<id> pools;
  return pools;
}

// The root class's -release: the pool object's one reference goes and it is deallocated.
void Dispose(id pool) { objc::send_super<void>(pool, pool_class, objc::sel<"release">()); }

// Nil (the object gone) when no pool can be pushed or the thread's list cannot hold it.
id PoolInit(id self, SEL) {
  PoolIvars &p = pool_slot.Of(self);
  if (p.token != nullptr) return self;  // a second -init changes nothing
  std::vector<id> &pools = ThreadPoolObjects();
  try {
    pools.reserve(pools.size() + 1);
  } catch (const std::bad_alloc &) {
    Dispose(self);
    return nullptr;
  }
  p.token = objc_autoreleasePoolPush();
  if (p.token == nullptr) {
    Dispose(self);
    return nullptr;
  }
  pools.push_back(self);
  return self;
}

void PoolRelease(id self, SEL) {
  PoolIvars &p = pool_slot.Of(self);
  if (p.token != nullptr) objc_autoreleasePoolPop(p.token);
  std::vector<id> &pools = ThreadPoolObjects();
  auto mine = std::find(pools.begin(), pools.end(), self);
  if (mine == pools.end()) return Dispose(self);  // never pushed: only the object goes
  std::vector<id> gone(mine, pools.end());
  pools.erase(mine, pools.end());
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) Dispose(*it);
}

void PoolDrain(id self, SEL) { PoolRelease(self, nullptr); }

id PoolRetain(id, SEL) {
  ns::Raise("NSInvalidArgumentException",
            "*** -[NSAutoreleasePool retain]: Cannot retain an autorelease pool");
}

id PoolAutorelease(id, SEL) {
  ns::Raise("NSInvalidArgumentException",
            "*** -[NSAutoreleasePool autorelease]: Cannot autorelease an autorelease pool");
}

}  // namespace

namespace ns {

void RegisterAutoreleasePoolClass() {
  Class root = objc_getClass("NSObject");
  pool_class = cf::DefineClass({"NSAutoreleasePool",
                                root,
                                pool_slot.Reserve(root),
                                {
                                    {"init", cf::Imp(PoolInit), "@8@0:4"},
                                    {"release", cf::Imp(PoolRelease), "Vv8@0:4"},
                                    {"drain", cf::Imp(PoolDrain), "v8@0:4"},
                                    {"retain", cf::Imp(PoolRetain), "@8@0:4"},
                                    {"autorelease", cf::Imp(PoolAutorelease), "@8@0:4"},
                                },
                                {}});
}

}  // namespace ns
