// Arming from the environment, for programs that tests run as processes: QVX_FAULT names the
// site, its nth call and whether it sticks; QVX_FAULT_REPORT gets the site's calls at exit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fault/fault.h"

namespace {

std::string armed_site;

void report_calls() {
  const char *path = std::getenv("QVX_FAULT_REPORT");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE *file = std::fopen(path, "w")) {
    std::fprintf(file, "calls %d\n", qvx_fault_calls(armed_site.c_str()));
    std::fclose(file);
  }
}

// "site:nth" or "site:nth:sticky".
bool arm_from(const std::string &text) {
  std::size_t first = text.find(':');
  if (first == std::string::npos || first == 0) return false;
  std::size_t second = text.find(':', first + 1);
  std::string count =
      text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
  char *end = nullptr;
  long nth = std::strtol(count.c_str(), &end, 10);
  if (count.empty() || *end != '\0' || nth < 1 || nth > 1000000) return false;
  bool sticky = second != std::string::npos && text.substr(second + 1) == "sticky";
  if (second != std::string::npos && !sticky) return false;
  armed_site = text.substr(0, first);
  qvx_fault_arm(armed_site.c_str(), int(nth), sticky ? 1 : 0);
  return true;
}

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char *text = std::getenv("QVX_FAULT");
    if (text == nullptr || *text == '\0') return;
    if (!arm_from(text)) {
      std::fprintf(stderr, "qvx fault: QVX_FAULT=\"%s\" is not site:nth or site:nth:sticky\n",
                   text);
      std::abort();
    }
    std::atexit(report_calls);
  }
} arm_from_environment;

}  // namespace
