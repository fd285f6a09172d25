/*
 * Prints the categories the Objective-C runtime reports as loaded, a heading for each and a
 * numbered line per method. Every method is looked up afresh through its class, so the line shows
 * the encoding the runtime now answers; the one recorded in the category is used only when the
 * lookup finds nothing.
 */
#include "category_listing.hpp"

#include <cstdio>

#include "objc/debug.hpp"
#include "objc/runtime.h"

namespace qvx {
namespace {

// The method as installed, asked of the runtime the way any code in the process would.
Method installed_method(const objc::LoadedCategory &category,
                        const objc::LoadedCategory::Entry &entry) {
  Class cls = objc_getClass(category.class_name.c_str());
  // Without the class there is nothing to ask; null makes print_category fall back to the recorded
  // encoding and add "(not installed)".
  if (cls == nullptr) return nullptr;
  SEL sel = sel_registerName(entry.selector.c_str());
  return entry.class_method ? class_getClassMethod(cls, sel) : class_getInstanceMethod(cls, sel);
}

void print_category(std::ostream &out, const objc::LoadedCategory &category) {
  out << "category " << category.name << " on " << category.class_name << " ("
      << (category.installed ? "installed" : "waiting for its class") << ", "
      << category.methods.size() << " methods)\n";
  std::size_t n = 0;
  for (const objc::LoadedCategory::Entry &entry : category.methods) {
    Method method = installed_method(category, entry);
    const char *types = method ? method_getTypeEncoding(method) : entry.types.c_str();
    char line[64];
    // The sign comes last so that the selector streamed next joins it, as in "1  +name".
    std::snprintf(line, sizeof line, "    %2zu  %c", ++n, entry.class_method ? '+' : '-');
    out << line << entry.selector << "  " << types << (method ? "" : "  (not installed)") << "\n";
  }
}

}  // namespace

void print_categories(std::ostream &out) {
  std::vector<objc::LoadedCategory> categories = objc::loaded_categories();
  out << "categories (" << categories.size() << ")\n";
  for (const objc::LoadedCategory &category : categories) print_category(out, category);
}

}  // namespace qvx
