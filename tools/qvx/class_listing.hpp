// The listing of one registered class for "qvx classes": its record word by word, then its
// method rows, shared methods, properties and constants as the host parsed them.
#pragma once

#include <ostream>

#include "host/class_info.hpp"

namespace qvx {

void print_class(std::ostream &out, const host::ClassInfo &cls);

}  // namespace qvx
