// The listing of the categories the loaded bundles added to Cocoa classes, as the
// Objective-C runtime holds them: each method's selector and the type encoding it answers.
#pragma once

#include <ostream>

namespace qvx {

void print_categories(std::ostream &out);

}  // namespace qvx
