// Category loading from a bundle's legacy module records. Each category is copied out of the
// records when the module is handed over (so a pending one does not depend on the bundle's data
// staying mapped) and installed on its class then, or when the class is registered later.
// Category methods replace methods of the same name on the class itself.
#include <cstdio>
#include <cstring>

#include "internal/runtime_state.hpp"
#include "objc/debug.hpp"
#include "objc/module.h"

namespace objc::internal {
namespace {

struct CategoryRecord {
  LoadedCategory info;
  std::vector<IMP> imps;  // parallel to info.methods
};

// Every category handed to __objc_exec_class, in load order; guarded by the runtime lock.
std::vector<CategoryRecord> &categories() {
  static auto *records = new std::vector<CategoryRecord>;
  return *records;
}

void copy_method_list(const objc_method_list *list, bool class_methods, CategoryRecord &out) {
  if (list == nullptr) return;
  const objc_method_description_entry *entries = list->method_list;
  for (int i = 0; i < list->method_count; ++i) {
    const objc_method_description_entry &entry = entries[i];
    if (entry.method_name == nullptr || entry.method_imp == nullptr) {
      std::fprintf(stderr, "objc: category %s: method %d has no name or implementation; skipped\n",
                   out.info.name.c_str(), i);
      continue;
    }
    const char *types = entry.method_types != nullptr ? entry.method_types : "";
    out.info.methods.push_back({entry.method_name, types, class_methods});
    out.imps.push_back(entry.method_imp);
  }
}

CategoryRecord copy_category(const objc_category &category) {
  CategoryRecord record;
  record.info.name = category.category_name != nullptr ? category.category_name : "";
  record.info.class_name = category.class_name != nullptr ? category.class_name : "";
  record.info.installed = false;
  copy_method_list(category.instance_methods, false, record);
  copy_method_list(category.class_methods, true, record);
  return record;
}

void install_locked(CategoryRecord &record, Class cls) {
  for (std::size_t i = 0; i < record.imps.size(); ++i) {
    const LoadedCategory::Entry &entry = record.info.methods[i];
    Class target = entry.class_method ? cls->isa : cls;
    SEL selector = sel_registerName(entry.selector.c_str());
    install_method_locked(target, selector, record.imps[i], entry.types.c_str(), true);
  }
  record.info.installed = true;
}

void load_category(const objc_category &category) {
  CategoryRecord record = copy_category(category);
  std::lock_guard<std::mutex> hold(state().lock);
  auto found = state().registered.find(record.info.class_name);
  if (found != state().registered.end()) install_locked(record, found->second);
  categories().push_back(std::move(record));
}

bool module_is_usable(const objc_module *module) {
  if (module == nullptr) {
    std::fprintf(stderr, "objc: nil module record; nothing installed\n");
    return false;
  }
  const char *name = module->name != nullptr ? module->name : "?";
  if (module->version != OBJC_MODULE_VERSION) {
    std::fprintf(stderr, "objc: module %s has version %u, not %d; nothing installed\n", name,
                 static_cast<unsigned>(module->version), OBJC_MODULE_VERSION);
    return false;
  }
  if (module->symtab == nullptr) {
    std::fprintf(stderr, "objc: module %s has no symbol table; nothing installed\n", name);
    return false;
  }
  return true;
}

}  // namespace

void install_pending_categories_locked(Class cls) {
  for (CategoryRecord &record : categories()) {
    if (!record.info.installed && record.info.class_name == cls->name) install_locked(record, cls);
  }
}

}  // namespace objc::internal

// Classes defined in module records are not read (this runtime makes classes only through
// objc_allocateClassPair); the categories after them are.
extern "C" void __objc_exec_class(struct objc_module *module) {
  if (!objc::internal::module_is_usable(module)) return;
  const objc_symtab *symtab = module->symtab;
  if (symtab->cls_def_cnt != 0) {
    std::fprintf(stderr, "objc: module %s: %u class definitions ignored\n",
                 module->name != nullptr ? module->name : "?",
                 static_cast<unsigned>(symtab->cls_def_cnt));
  }
  void *const *defs = symtab->defs;
  for (unsigned i = 0; i < symtab->cat_def_cnt; ++i) {
    const auto *category = static_cast<const objc_category *>(defs[symtab->cls_def_cnt + i]);
    if (category == nullptr) {
      std::fprintf(stderr, "objc: module %s: category %u is nil; skipped\n",
                   module->name != nullptr ? module->name : "?", i);
      continue;
    }
    objc::internal::load_category(*category);
  }
}

namespace objc {

std::vector<LoadedCategory> loaded_categories() {
  std::lock_guard<std::mutex> hold(internal::state().lock);
  std::vector<LoadedCategory> out;
  for (const internal::CategoryRecord &record : internal::categories()) out.push_back(record.info);
  return out;
}

}  // namespace objc
