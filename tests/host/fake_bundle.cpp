// A bundle for testing the host without the real plug-in: it registers a class with every
// kind of row the host must read (plain and assignable methods, constructors, an array
// result, shared methods, field and function properties, constants), an exception class with
// String properties, and one class the host must refuse. Like any bundle it includes only
// the plug-in interface and reaches the host through the resolver, looking entries up on
// every use so that tests can make the host answer nil for them.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "rb/plugin_abi.h"

namespace {

// Nil until REALPluginMain stores the host's resolver; entry calls it without a check, so nothing
// here may reach the host before then.
REALResolver resolver = nullptr;
// Written by the destructor, the drawing rows and two of the Constructor rows; the other functions
// leave it alone, so it can still describe an older call.
std::string last_call;
// Never reset, so a reader has to compare values from before and after.
std::map<std::string, int32_t> counters;

// A nil answer comes back as a null function pointer. Callers that must cope with a missing entry
// test for it.
template <class F>
F entry(const char *name) {
  return reinterpret_cast<F>(resolver(name));
}

// The field rows of fake_properties name these offsets as plain numbers: handle 0, ratio 8,
// visible 16, title 20. Moving or resizing a field means changing them too.
struct FakeData {
  int32_t handle;  // the Handle property, served by the host
  int32_t cache_mode;
  double ratio;
  RBBoolean visible;
  REALstring title;
  int32_t computed;
  int32_t spare;
};
// 4 + 4 + 8, then 1 and 3 of padding, then 4 + 4 + 4 make 32. This holds only with four-byte
// pointers, so a 64-bit build stops here.
static_assert(sizeof(FakeData) == 32);

// Declared ahead of its definition because data_of and construct need it, while its tables need
// the functions below.
extern REALclassDefinition fake_class;

// As the plug-in does: the instance data sits at the offset the host wrote into word 5.
FakeData *data_of(REALobject object) {
  // The offset is 0 in the definition below, so the result is right only once the class has been
  // registered.
  return reinterpret_cast<FakeData *>(reinterpret_cast<char *>(object) +
                                      fake_class.instanceDataOffset);
}

std::string text_of(REALstring s) {
  // The characters start one byte into the buffer. The length is used rather than a terminator, so
  // zero bytes inside the text are kept.
  return s == nullptr ? "nil" : std::string(s->buffer + 1, static_cast<std::size_t>(s->length));
}

std::string pointer_text(const void *p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return p ? text : "nil";
}

// Returns nil when the string cannot be made. Without the encoding entry the string is still
// returned, with whatever encoding the host gave it. The new reference passes to the caller.
REALstring build(const std::string &text, uint32_t encoding) {
  auto make = entry<REALBuildStringProc>("REALBuildString");
  auto stamp = entry<REALSetStringEncodingProc>("REALSetStringEncoding");
  if (make == nullptr) return nullptr;
  REALstring s = make(text.data(), static_cast<int32_t>(text.size()));
  if (s != nullptr && stamp != nullptr) stamp(s, encoding);
  return s;
}

// Counts the instance as zeroed only if each of its 32 data bytes is 0. It must not write to the
// data, since the Constructor rows and the tests rely on finding it clear.
void construct(REALobject object) {
  ++counters["constructor"];
  const auto *bytes = reinterpret_cast<const unsigned char *>(data_of(object));
  bool zeroed = true;
  for (std::size_t i = 0; i < fake_class.dataSize; ++i) zeroed = zeroed && bytes[i] == 0;
  if (zeroed) ++counters["zeroed"];
}

void destruct(REALobject object) {
  ++counters["destructor"];
  // An object destroyed between a call and the reading of last_call replaces the text of that
  // call.
  last_call = "destructor(" + pointer_text(object) + ")";
}

void plain(REALobject) { ++counters["plain"]; }
int32_t get_cache_mode(REALobject o) { return data_of(o)->cache_mode; }
void set_cache_mode(REALobject o, int32_t v) { data_of(o)->cache_mode = v; }
RBBoolean get_visible(REALobject o) { return data_of(o)->visible; }
void set_visible(REALobject o, RBBoolean v) { data_of(o)->visible = v; }
// Any value but 0 would do, to show that this row ran on zeroed data.
void constructor_plain(REALobject o) { data_of(o)->cache_mode = 1; }

void constructor_picture(REALobject, REALpicture image, REALpicture mask) {
  last_call = "Constructor(image=" + pointer_text(image) + ", mask=" + pointer_text(mask) + ")";
}

void constructor_data(REALobject, REALstring data) {
  last_call = "Constructor(data=" + text_of(data) + ")";
}

// Three elements: a new object, nil, another new object; an insert past the end is refused.
REALarray representations(REALobject) {
  auto create =
      entry<RuntimeArrayCreateSingleDimBoundedArrayProc>("RuntimeArrayCreateSingleDimBoundedArray");
  auto insert_proc = entry<RuntimeArrayDirectGetInsertProcProc>("RuntimeArrayDirectGetInsertProc");
  auto make = entry<PluginNewInstanceProc>("PluginNewInstance");
  auto unlock = entry<REALUnlockObjectProc>("REALUnlockObject");
  // The array starts empty, and its one reference goes to the caller with the result.
  REALarray array = create(REAL_ARRAY_KIND_OBJECT, -1);
  REALArrayInsertProc insert = insert_proc(array);
  REALobject first = make("FakeImageQVX"), last = make("FakeImageQVX");
  // The array takes its own reference to each object. The bundle's are given back only after the
  // inserts; unlocking earlier would destroy the objects first.
  insert(array, 0, first);
  insert(array, 1, nullptr);
  insert(array, 2, last);
  // The array has three elements by now, so 7 is past the end, and the refused insert must not add
  // a reference to first.
  insert(array, 7, first);
  unlock(first);
  unlock(last);
  return array;
}

RBBoolean draw_at_rect(REALobject, int32_t cgcontext, double x, double y, double w, double h,
                       double sx, double sy, double sw, double sh, int32_t operation,
                       double fraction) {
  char text[256];
  std::snprintf(text, sizeof text,
                "DrawIntoCGContextAtRect(%d, %g, %g, %g, %g, %g, %g, %g, %g, %d, %g)", cgcontext, x,
                y, w, h, sx, sy, sw, sh, operation, fraction);
  last_call = text;
  return cgcontext != 0;
}

void draw_picture(REALobject, REALpicture p, int32_t x, int32_t y, int32_t dw, int32_t dh,
                  int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  char text[160];
  std::snprintf(text, sizeof text, "DrawPicture(%s, %d, %d, %d, %d, %d, %d, %d, %d)",
                pointer_text(p).c_str(), x, y, dw, dh, sx, sy, sw, sh);
  last_call = text;
}

REALstring echo(REALobject, REALstring text) {
  // Without this a nil text would come back as the word nil, which is what text_of makes of it.
  if (text == nullptr) return nullptr;
  return build(text_of(text), text->encoding);
}

// Message is set before the raise, because afterwards the exception belongs to the host. For the
// same reason there is no unlock here.
void raise_fake(REALobject, REALstring message) {
  auto make = entry<PluginNewInstanceProc>("PluginNewInstance");
  auto set = entry<REALSetPropValueStringProc>("REALSetPropValueString");
  auto raise = entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException");
  REALobject exception = make("FakeExceptionQVX");
  set(exception, "Message", message);
  raise(exception);  // the reference passes to the host
}

void shout(REALobject, REALstring text) {
  if (auto box = entry<RuntimeMsgBoxProc>("RuntimeMsgBox")) box(text);
}

int32_t read_handle(REALobject o) { return data_of(o)->handle; }

double mix(REALobject, int32_t a, double b, RBBoolean c, REALstring d) {
  // Each argument changes the sum in its own way, so one that is lost or misread shows in the
  // result.
  return a + b + (c ? 100 : 0) + (d ? d->length : 0);
}

REALobject twin(REALobject self) {
  // The caller gets a reference with the result. Without this lock, its release would use up the
  // one that keeps the receiver alive.
  entry<REALLockObjectProc>("REALLockObject")(self);
  return self;
}

RBBoolean is_on(REALobject, RBBoolean flag) { return flag ? 0 : 1; }
int32_t adopt(REALobject, REALobject other) { return other != nullptr ? 1 : 0; }

REALstring shared_last_call() { return build(last_call, 0x08000100); }

// A name never counted reads as 0, since looking it up in the map creates it with that value.
int32_t shared_counter(REALstring name) { return counters[text_of(name)]; }

RBBoolean shared_has_entry(REALstring name) {
  return resolver(text_of(name).c_str()) != nullptr ? 1 : 0;
}

int32_t get_computed(REALobject o, int32_t) { return data_of(o)->computed; }
// The host passes the number from the property row before the value. That number is 7 for
// Computed, so assigning 5 stores 12, and the getter returns 12 without using its own parameter.
void set_computed(REALobject o, int32_t param, int32_t value) {
  data_of(o)->computed = value + param;
}
REALstring get_label(REALobject, int32_t) { return build("label", 0x08000100); }

#define FN(f) reinterpret_cast<void *>(&f)
// A row with a second function is assignable: the first reads the value and the second sets it.
// The array's length is repeated as a number in fake_class.
REALmethodDefinition fake_methods[] = {
    {FN(plain), nullptr, "_FakeClass", 4},
    {FN(get_cache_mode), FN(set_cache_mode), "cacheMode as integer", 4},
    {FN(get_visible), FN(set_visible), "visible as Boolean", 4},
    {FN(constructor_plain), nullptr, "Constructor", 4},
    {FN(constructor_picture), nullptr, "Constructor(image as Picture, mask as picture=nil)", 0},
    {FN(constructor_data), nullptr, "Constructor(data as string)", 4},
    {FN(representations), nullptr, "representations as FakeImageQVX()", 4},
    {FN(draw_at_rect), nullptr,
     "DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, "
     "h as double, SourceX as double, SourceY as double, SourceW as double, SourceH as double, "
     "operation as integer, fraction as double) as boolean",
     4},
    {FN(draw_picture), nullptr,
     "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
     "sx as Integer, sy as Integer, sw as Integer, sh as Integer )",
     0},
    {FN(echo), nullptr, "Echo(text as string) as String", 4},
    {FN(raise_fake), nullptr, "Raise(message as string)", 4},
    {FN(shout), nullptr, "Shout(text as string)", 4},
    {FN(read_handle), nullptr, "ReadHandle as integer", 4},
    {FN(mix), nullptr, "Mix(a as integer, b as double, c as boolean, d as string) as double", 4},
    {FN(twin), nullptr, "Twin as FakeImageQVX", 4},
    {FN(is_on), nullptr, "IsOn(flag as boolean) as boolean", 4},
    {FN(adopt), nullptr, "Adopt(other as FakeImageQVX) as integer", 4},
};

// These functions have no receiver, so their first parameter is already the first declared
// argument.
REALmethodDefinition fake_shared[] = {
    {FN(shared_last_call), nullptr, "LastCall as String", 0},
    {FN(shared_counter), nullptr, "Counter(name as string) as integer", 0},
    {FN(shared_has_entry), nullptr, "HasEntry(name as string) as boolean", 4},
};

// For REAL_FIELD_ACCESS the host reads and writes the field itself, and the number after it is the
// byte offset in FakeData. For functions the same number is passed as their parameter. Label has
// no setter.
REALpropertyDefinition fake_properties[] = {
    {nullptr, "Handle", "Integer", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {}},
    {nullptr, "Ratio", "Double", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 8, {}},
    {nullptr, "Visible", "boolean", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 16, {}},
    {nullptr, "Title", "String", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 20, {}},
    {nullptr, "Computed", "Integer", 0, FN(get_computed), FN(set_computed), 7, {}},
    {nullptr, "Label", "String", 0, FN(get_label), nullptr, 0, {}},
};

// Three of the constants declare no type, so the host has to tell it from the literal: an integer,
// a decimal number or a hexadecimal one.
REALconstantDefinition fake_constants[] = {
    {"FakeMatchesDevice = 0", {}},
    {"FakeGreeting as String = \"hi \"\"there\"\"\"", {}},
    {"FakeRatio = 1.5", {}},
    {"FakeMask = &hFFFFFFFF", {}},
};

// The counts 6, 17, 4 and 3 are the lengths of the tables beside them and must change with them; a
// count too high would make the host read past the end.
REALclassDefinition fake_class = {
    9,
    "FakeImageQVX",
    nullptr,
    sizeof(FakeData),
    0,
    construct,
    destruct,
    fake_properties,
    6,
    fake_methods,
    17,
    {},
    fake_constants,
    4,
    4,
    {},
    fake_shared,
    3,
};

// Three string pointers of four bytes each, at 0, 4 and 8, fill the 12 bytes of data that
// exception_class asks for.
REALpropertyDefinition exception_properties[] = {
    {nullptr, "Message", "String", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {}},
    {nullptr, "Name", "String", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 4, {}},
    {nullptr, "Reason", "String", 0, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 8, {}},
};

REALclassDefinition exception_class = {
    9,       "FakeExceptionQVX",
    nullptr, 12,
    0,       nullptr,
    nullptr, exception_properties,
    3,       nullptr,
    0,       {},
    nullptr, 0,
    0,       {},
    nullptr, 0,
};

// The parameter has no type after "as", so this declaration cannot be read, and the class is
// refused because of it.
REALmethodDefinition broken_methods[] = {{FN(plain), nullptr, "Broken(x as)", 0}};
REALclassDefinition broken_class = {
    9,  "BrokenFakeQVX", nullptr, 8, 0,  nullptr, nullptr, nullptr, 0, broken_methods, 1,
    {}, nullptr,         0,       0, {}, nullptr, 0,
};
#undef FN

}  // namespace

// C linkage and default visibility keep the name plain and exported, so the host can look it up in
// the loaded bundle.
extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver r) {
  // Must come first, as each lookup below goes through it.
  resolver = r;
  // A host that answers nil for this entry is simply not told the version, and registration goes
  // on.
  if (auto version = entry<RegisterPluginVersionProc>("RegisterPluginVersion")) version(9);
  auto register_class = entry<PluginRegisterClassProc>("PluginRegisterClass");
  register_class(&fake_class);
  register_class(&exception_class);
  register_class(&broken_class);
}
