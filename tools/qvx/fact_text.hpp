// The words qvx prints for counts and sizes in its one-line reports: "1 representation",
// "3 representations", "32x32 pixels", "66.5x50 points".
#pragma once

#include <string>

namespace qvx {

std::string counted(long long n, const char *one, const char *many);
// Each number in its shortest exact form (number_text).
std::string size_text(double width, double height, const char *unit);

}  // namespace qvx
