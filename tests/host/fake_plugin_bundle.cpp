// A stand-in for the plug-in bundle, for testing the host program: one class and, like the
// plug-in, a category carried as load-time data that the Objective-C runtime installs when
// the bundle is loaded (here on NSObject, which the runtime always has).
#include "objc/module.h"
#include "rb/plugin_abi.h"

namespace {

id fake_name(id self, SEL) { return self; }
id fake_scale(id self, SEL, float) { return self; }

objc::static_method_list<2> fake_methods;
objc_category fake_category;
objc_symtab fake_symtab;
objc_module fake_module;

// Filled here rather than by static initialisers, which may run after load-time constructors.
__attribute__((constructor)) void load_category() {
  fake_methods.method_count = 2;
  fake_methods.method_list[0] = {"fakeNameQVX", "@8@0:4", reinterpret_cast<IMP>(&fake_name)};
  fake_methods.method_list[1] = {"fakeScaleQVX:", "@12@0:4f8", reinterpret_cast<IMP>(&fake_scale)};
  fake_category = {"FakeAdditionsQVX", "NSObject", fake_methods.get(), nullptr, nullptr};
  fake_symtab = {0, nullptr, 0, 1, {&fake_category}};
  fake_module = {OBJC_MODULE_VERSION, sizeof(objc_module), "fake_plugin_bundle.cpp", &fake_symtab};
  __objc_exec_class(&fake_module);
}

int32_t get_mode(REALobject) { return 0; }
void set_mode(REALobject, int32_t) {}
RBBoolean can_load(REALstring) { return 1; }

#define FN(f) reinterpret_cast<void *>(&f)
REALmethodDefinition methods[] = {{FN(get_mode), FN(set_mode), "mode as integer", 4}};
REALmethodDefinition shared[] = {{FN(can_load), nullptr, "canLoad(data as string) as boolean", 0}};
REALpropertyDefinition properties[] = {
    {nullptr, "Handle", "Integer", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {}}};
REALclassDefinition plugin_class = {
    9,  "FakePluginQVX", nullptr, 8, 0,  nullptr, nullptr, properties, 1, methods, 1,
    {}, nullptr,         0,       4, {}, shared,  1,
};
#undef FN

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  if (auto version =
          reinterpret_cast<RegisterPluginVersionProc>(resolver("RegisterPluginVersion"))) {
    version(9);
  }
  reinterpret_cast<PluginRegisterClassProc>(resolver("PluginRegisterClass"))(&plugin_class);
}
