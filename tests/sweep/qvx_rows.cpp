// qvx's commands run as a process, as the tool tests run them, armed through the environment
// (QVX_FAULT, QVX_FAULT_REPORT). A failing command must end with status 1 and only lines
// beginning "qvx: " on standard error, and leave no output file; a sanitizer report or a
// crash is never an answer.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "corpus_files.hpp"
#include "describe.hpp"
#include "qvx_process.hpp"
#include "rows.hpp"
#include "scratch_folder.hpp"

namespace sweep {
namespace {

struct Command {
  std::string name;
  std::vector<std::string> args;  // "IN" for the image, "OUT/" before an output file's name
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

// The environment of the armed process; the report's lines into the window.
void Arm(const Window &w, const std::string &report) {
  ::unsetenv("QVX_FAULT");
  ::setenv("QVX_FAULT_REPORT", report.c_str(), 1);
  if (w.mode == Mode::Count) ::setenv("QVX_FAULT", "count", 1);
  if (w.mode == Mode::Fail) {
    std::string text = w.site + ":" + std::to_string(w.nth) + (w.sticky ? ":sticky" : "");
    ::setenv("QVX_FAULT", text.c_str(), 1);
  }
}

void ReadReport(Window &w, const std::string &report) {
  std::ifstream in(report);
  std::string site;
  int calls = 0;
  while (in >> site >> calls) w.calls[site] = calls;
  ::unsetenv("QVX_FAULT");
  ::unsetenv("QVX_FAULT_REPORT");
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
      args.push_back(qvxtest::CorpusPath(image));
    } else if (arg.rfind("OUT/", 0) == 0) {
      args.push_back(folder / arg.substr(4));
    } else {
      args.push_back(arg);
    }
  }
  const std::string report = folder / ".fault-report";
  Arm(w, report);
  tooltest::QvxRun run = tooltest::RunQvx(args);
  ReadReport(w, report);
  std::ostringstream answer;
  answer << "status " << run.status << ", output " << Hash(Replaced(run.out, folder.path(), "OUT"));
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

std::vector<Row> QvxRows(const std::vector<std::string> &images) {
  std::vector<Row> rows;
  rows.push_back({"qvx classes",
                  [](Window &w) {
                    return DriveCommand(w, {"classes", {"classes"}}, "");
                  },
                  false});
  for (const Command &command : kCommands) {
    for (const std::string &image : images) {
      rows.push_back({"qvx " + command.name + " [" + image + "]",
                      [&command, image](Window &w) { return DriveCommand(w, command, image); },
                      false});
    }
  }
  return rows;
}

}  // namespace sweep
