// qvx's commands run as a process, as the tool tests run them, armed through the environment
// (QVX_FAULT, QVX_FAULT_REPORT; QVX_HOST_MISSING for a host without entries). A failing
// command must end with status 1 and only lines beginning "qvx: " on standard error, and leave
// no output file; a sanitizer report or a crash is never an answer. A command without an entry
// that gives references back may leave what it took, as the host made it: the leak check is off
// for those runs alone.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "corpus_files.hpp"
#include "describe.hpp"
#include "images.hpp"
#include "qvx_process.hpp"
#include "rows.hpp"
#include "scratch_folder.hpp"

namespace sweep {
namespace {

struct Command {
  std::string name;
  // "IN" for the image, "OUT" for the output folder, "OUT/" before an output file's name
  std::vector<std::string> args;
};

const Command kCommands[] = {
    {"info", {"info", "IN"}},
    {"info --json", {"info", "--json", "IN"}},
    {"load", {"load", "IN"}},
    {"convert to PNG", {"convert", "IN", "OUT/out.png"}},
    {"convert to JPEG at a size", {"convert", "IN", "OUT/out.jpg", "--size", "16x16"}},
    {"convert to TIFF faded and flipped",
     {"convert", "IN", "OUT/out.tif", "--fade", "0.5", "--flip"}},
    {"convert to GIF at exactly a size",
     {"convert", "IN", "OUT/out.gif", "--size", "9x7", "--exact"}},
    {"convert to BMP at a point size", {"convert", "IN", "OUT/out.bmp", "--size-points", "20x10"}},
    {"convert to JPEG at a quality", {"convert", "IN", "OUT/out.jpg", "--quality", "0.4"}},
    {"convert to TIFF with LZW", {"convert", "IN", "OUT/out.tif", "--tiff-compression", "lzw"}},
    {"convert to PNG by the longer side, not enlarged",
     {"convert", "IN", "OUT/out.png", "--size", "8x40", "--longer-side", "--no-enlarge"}},
    {"convert a batch to GIF", {"convert", "IN", "--out-dir", "OUT", "--format", "gif", "-j", "1"}},
};

std::string Hash(const std::string &bytes) {
  return DescribeHostValue(host::String::bytes(bytes.data(), bytes.size())).answer;
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The output without the scratch folder's name and without addresses ("0xf7f17560", which
// differ from process to process), so that two runs can be compared.
std::string Comparable(const std::string &out, const std::string &folder) {
  return std::regex_replace(Replaced(out, folder, "OUT"), std::regex("0x[0-9a-f]+"), "0x");
}

// The environment of the armed process; the report's lines into the window.
void Arm(const Window &w, const std::string &report) {
  ::unsetenv("QVX_FAULT");
  ::unsetenv("QVX_HOST_MISSING");
  ::setenv("QVX_FAULT_REPORT", report.c_str(), 1);
  if (w.mode == Mode::MissingEntries) {
    std::string names;
    for (const std::string &entry : w.entries) names += (names.empty() ? "" : ",") + entry;
    ::setenv("QVX_HOST_MISSING", names.c_str(), 1);
  }
  if (w.mode == Mode::Count) ::setenv("QVX_FAULT", "count", 1);
  if (w.mode == Mode::Fail) {
    std::string text = w.site + ":" + std::to_string(w.nth) + (w.sticky ? ":sticky" : "");
    ::setenv("QVX_FAULT", text.c_str(), 1);
  }
}

// Each process that ended added its lines; a forked worker counts on from its parent's calls,
// so the most calls said of a site are the run's.
void ReadReport(Window &w, const std::string &report) {
  std::ifstream in(report);
  std::string site;
  int calls = 0;
  while (in >> site >> calls) w.calls[site] = std::max(w.calls[site], calls);
  ::unsetenv("QVX_FAULT");
  ::unsetenv("QVX_FAULT_REPORT");
  ::unsetenv("QVX_HOST_MISSING");
}

// The sanitizer options of the process: those of this one, with the leak check off when the
// host lacks an entry that gives references back.
std::string SanitizerOptions(const Window &w) {
  const char *own = std::getenv("ASAN_OPTIONS");
  std::string options = own != nullptr ? own : "";
  if (w.mode == Mode::MissingEntries && w.whole_run) {
    options += std::string(options.empty() ? "" : ":") + "detect_leaks=0";
  }
  return options;
}

bool OnlyQvxLines(const std::string &err) {
  for (const std::string &line : tooltest::Lines(err)) {
    if (line.rfind("qvx: ", 0) != 0) return false;
  }
  return !err.empty();
}

Outcome DriveCommand(Window &w, const Command &command, const std::string &image) {
  qvxtest::ScratchFolder folder;
  std::vector<std::string> args;
  for (const std::string &arg : command.args) {
    if (arg == "IN") {
      args.push_back(ImagePath(image));
    } else if (arg == "OUT") {
      args.push_back(folder.path());
    } else if (arg.rfind("OUT/", 0) == 0) {
      args.push_back(folder / arg.substr(4));
    } else {
      args.push_back(arg);
    }
  }
  const std::string report = folder / ".fault-report";
  Arm(w, report);
  const char *own_options = std::getenv("ASAN_OPTIONS");
  const std::string kept_options = own_options != nullptr ? own_options : "";
  ::setenv("ASAN_OPTIONS", SanitizerOptions(w).c_str(), 1);
  tooltest::QvxRun run = tooltest::RunQvx(args);
  if (own_options != nullptr) {
    ::setenv("ASAN_OPTIONS", kept_options.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
  ReadReport(w, report);
  std::ostringstream answer;
  answer << "status " << run.status << ", output " << Hash(Comparable(run.out, folder.path()));
  std::vector<std::string> files = folder.Entries();
  std::erase(files, ".fault-report");
  for (const std::string &file : files)
    answer << ", " << file << " " << Hash(qvxtest::ReadFile(folder / file));
  Outcome outcome(answer.str(), false);
  if (run.err.find("Sanitizer") != std::string::npos ||
      run.err.find("runtime error") != std::string::npos || run.status < 0) {
    outcome.answer += ", sanitizer report or crash: " + run.err.substr(0, 400);
    return outcome;
  }
  outcome.neutral = run.status == 1 && OnlyQvxLines(run.err) && files.empty();
  if (run.status == 1 && !outcome.neutral)
    outcome.answer += ", standard error: " + run.err.substr(0, 200);
  return outcome;
}

}  // namespace

std::vector<KnownFault> QvxKnownFaults() { return {}; }

std::vector<Row> QvxRows(const std::vector<std::string> &images) {
  std::vector<Row> rows;
  rows.push_back({"qvx classes", [](Window &w) {
                    return DriveCommand(w, {"classes", {"classes"}}, "");
                  }});
  for (const Command &command : kCommands) {
    for (const std::string &image : images) {
      rows.push_back({"qvx " + command.name + " [" + image + "]",
                      [&command, image](Window &w) { return DriveCommand(w, command, image); }});
    }
  }
  return rows;
}

}  // namespace sweep
