// qvx classes: every class the bundles registered, then the categories they added.
#include <iostream>

#include "bundle_loading.hpp"
#include "category_listing.hpp"
#include "class_listing.hpp"
#include "commands.hpp"
#include "host/host.hpp"

namespace qvx {

Status run_classes(const std::vector<std::string> &args) {
  if (!args.empty()) return usage_error("classes takes no arguments");
  if (std::string problem = load_family_bundles(); !problem.empty()) return fail(problem);
  for (const host::ClassInfo *cls : host::Host::instance().classes()) {
    print_class(std::cout, *cls);
    std::cout << "\n";
  }
  print_categories(std::cout);
  return std::cout.flush() ? kSuccess : fail("cannot write the listing");
}

}  // namespace qvx
