// Arming from the environment, for programs that tests run as processes: QVX_FAULT names the
// site, its nth call and whether it sticks, or is "count" to count the calls of every site
// without failing any; QVX_FAULT_REPORT gets "site calls" lines at exit, added to what is
// there, so that a program whose worker processes (forked, so armed alike) end too leaves the
// lines of each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fault/fault.h"

namespace {

std::vector<std::string> armed_sites;

void report_calls() {
  const char *path = std::getenv("QVX_FAULT_REPORT");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE *file = std::fopen(path, "a")) {
    for (const std::string &site : armed_sites) {
      std::fprintf(file, "%s %d\n", site.c_str(), qvx_fault_calls(site.c_str()));
    }
    std::fclose(file);
  }
}

// Every site armed so far beyond any call a run makes.
void arm_to_count() {
  int count = 0;
  const qvx_fault_site *sites = qvx_fault_sites(&count);
  for (int i = 0; i < count; ++i) {
    armed_sites.emplace_back(sites[i].name);
    qvx_fault_arm(sites[i].name, 1 << 30, 0);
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
  armed_sites.push_back(text.substr(0, first));
  qvx_fault_arm(armed_sites.back().c_str(), int(nth), sticky ? 1 : 0);
  return true;
}

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char *text = std::getenv("QVX_FAULT");
    if (text == nullptr || *text == '\0') return;
    if (std::string(text) == "count") {
      arm_to_count();
    } else if (!arm_from(text)) {
      std::fprintf(stderr,
                   "qvx fault: QVX_FAULT=\"%s\" is not count, site:nth or site:nth:sticky\n", text);
      std::abort();
    }
    std::atexit(report_calls);
  }
} arm_from_environment;

}  // namespace
