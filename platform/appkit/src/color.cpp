// NSColor: immutable colours of four components in a colour space, the three shared colours
// made at load (or when first asked for, if memory ran out then), and -set, which makes a colour
// the current context's fill colour.
#include <cmath>
#include <cstring>
#include <mutex>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "graphics_context_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// NewColor fills these fields once and the code here never writes them again, so one colour can be
// shared and copied by retain. The name is kept without a retain, and the class adds no dealloc to
// release it, so it must be a string that lives as long as the process.
struct ColorIvars {
  float components[4];   // red, green, blue, alpha; 0..1
  NSString *space_name;  // one of AppKit's constant names
};

cf::IvarSlot<ColorIvars> color_slot;
Class color_class = nullptr;
id white_color = nullptr;
id black_color = nullptr;
id clear_color = nullptr;

// A negative zero also fails the first test and comes back as plain zero. With NaN gone too, equal
// components have equal bytes, which the memcmp in IsEqual relies on. For example, 1.5 gives 1 and
// -0.2 gives 0.
float Pinned(float value) { return value > 0 ? (value < 1 ? value : 1) : 0; }  // NaN gives 0

// A new colour (+1), or nil when it cannot be allocated.
id NewColor(float red, float green, float blue, float alpha, NSString *space_name) {
  // No init message follows: the fields are set directly below, so the colour is complete when it
  // is returned.
  id color = objc::send<id>(color_class, objc::sel<"alloc">());
  if (color == nullptr) return nullptr;
  ColorIvars &c = color_slot.Of(color);
  c.components[0] = Pinned(red);
  c.components[1] = Pinned(green);
  c.components[2] = Pinned(blue);
  c.components[3] = Pinned(alpha);
  c.space_name = space_name;
  return color;
}

id CalibratedColor(id, SEL, float red, float green, float blue, float alpha) {
  return objc_autorelease(NewColor(red, green, blue, alpha, NSCalibratedRGBColorSpace));
}
id DeviceColor(id, SEL, float red, float green, float blue, float alpha) {
  return objc_autorelease(NewColor(red, green, blue, alpha, NSDeviceRGBColorSpace));
}
// A shared colour, made now if it could not be made at load; NSMallocException when it still
// cannot be, as the shared colours are never nil.
std::mutex shared_colors;
id Shared(id &color, float white, float alpha, const char *reason) {
  std::lock_guard<std::mutex> hold(shared_colors);
  if (color == nullptr) color = NewColor(white, white, white, alpha, NSCalibratedWhiteColorSpace);
  if (color == nullptr) objc::raise("NSMallocException", reason);
  return color;
}

id WhiteColor(id, SEL) { return Shared(white_color, 1, 1, "+[NSColor whiteColor]: out of memory"); }
id BlackColor(id, SEL) { return Shared(black_color, 0, 1, "+[NSColor blackColor]: out of memory"); }
id ClearColor(id, SEL) { return Shared(clear_color, 0, 0, "+[NSColor clearColor]: out of memory"); }

float RedComponent(id self, SEL) { return color_slot.Of(self).components[0]; }
float GreenComponent(id self, SEL) { return color_slot.Of(self).components[1]; }
float BlueComponent(id self, SEL) { return color_slot.Of(self).components[2]; }
float AlphaComponent(id self, SEL) { return color_slot.Of(self).components[3]; }
id ColorSpaceName(id self, SEL) { return color_slot.Of(self).space_name; }

// Registered for both -set and -setFill. Without a current context it does nothing. The components
// are copied into the state, so the context needs no reference to the colour, and the colour space
// plays no part.
void SetColor(id self, SEL) {
  appkit::GraphicsState *state = appkit::CurrentState();
  if (state == nullptr) return;
  const float *c = color_slot.Of(self).components;
  state->fill = imaging::Color{c[0], c[1], c[2], c[3]};
}

// The space name counts as well as the components: whiteColor differs from a calibrated RGB colour
// of 1, 1, 1, 1, because its space is calibrated white.
BOOL IsEqual(id self, SEL, id other) {
  if (other == self) return YES;
  if (other == nullptr || !objc::is_kind_of(other, color_class)) return NO;
  const ColorIvars &a = color_slot.Of(self), &b = color_slot.Of(other);
  bool same_space =
      objc::send<BOOL>(a.space_name, objc::sel<"isEqualToString:">(), b.space_name) != NO;
  return same_space && std::memcmp(a.components, b.components, sizeof a.components) == 0 ? YES : NO;
}

// Equal colours must hash alike, so this uses just what IsEqual compares. Rounding to 255 steps
// may merge close colours, which is allowed: 0.5 and 0.501 both give 128.
unsigned Hash(id self, SEL) {
  unsigned hash = objc::send<unsigned>(color_slot.Of(self).space_name, objc::sel<"hash">());
  for (float component : color_slot.Of(self).components) {
    hash = hash * 31u + unsigned(std::lround(component * 255.0f));
  }
  return hash;
}

// Immutable: a copy is the colour itself.
id CopyWithZone(id self, SEL, void *) { return objc_retain(self); }

}  // namespace

namespace appkit {

void RegisterColorClass() {
  Class root = objc_getClass("NSObject");
  color_class = cf::DefineClass(
      {"NSColor",
       root,
       color_slot.Reserve(root),
       {
           {"redComponent", cf::Imp(RedComponent), "f8@0:4"},
           {"greenComponent", cf::Imp(GreenComponent), "f8@0:4"},
           {"blueComponent", cf::Imp(BlueComponent), "f8@0:4"},
           {"alphaComponent", cf::Imp(AlphaComponent), "f8@0:4"},
           {"colorSpaceName", cf::Imp(ColorSpaceName), "@8@0:4"},
           {"set", cf::Imp(SetColor), "v8@0:4"},
           {"setFill", cf::Imp(SetColor), "v8@0:4"},
           {"isEqual:", cf::Imp(IsEqual), "c12@0:4@8"},
           {"hash", cf::Imp(Hash), "I8@0:4"},
           {"copyWithZone:", cf::Imp(CopyWithZone), "@12@0:4^v8"},
       },
       {
           {"whiteColor", cf::Imp(WhiteColor), "@8@0:4"},
           {"blackColor", cf::Imp(BlackColor), "@8@0:4"},
           {"clearColor", cf::Imp(ClearColor), "@8@0:4"},
           {"colorWithCalibratedRed:green:blue:alpha:", cf::Imp(CalibratedColor),
            "@24@0:4f8f12f16f20"},
           {"colorWithDeviceRed:green:blue:alpha:", cf::Imp(DeviceColor), "@24@0:4f8f12f16f20"},
       }});
  // These come after DefineClass because NewColor allocates from color_class. NewColor copies the
  // name pointer as it is now, so the constants must already be initialised.
  white_color = NewColor(1, 1, 1, 1, NSCalibratedWhiteColorSpace);
  black_color = NewColor(0, 0, 0, 1, NSCalibratedWhiteColorSpace);
  clear_color = NewColor(0, 0, 0, 0, NSCalibratedWhiteColorSpace);
}

}  // namespace appkit
