// A command that could not have every fact it needed fails: status 1, one line saying why, no
// output file, whether memory ran out in the host on the way or the host lacks an entry the
// plug-in needs (the plug-in then answers nil, an empty string or array, or raises).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

struct LostFact {
  const char *variable;  // QVX_FAULT or QVX_HOST_MISSING
  const char *value;
  std::vector<std::string> args;  // "IN" for the image, "OUT" for the output file
  const char *image;
  const char *reason;  // the end of the one line
};

const LostFact kLostFacts[] = {
    {"QVX_FAULT",
     "host.array.alloc:1:sticky",
     {"info", "IN"},
     "png/basn6a08.png",
     "the host ran out of memory for a host array"},
    {"QVX_FAULT",
     "host.array.insert:1",
     {"info", "--json", "IN"},
     "png/basn6a08.png",
     "the host ran out of memory"},
    {"QVX_HOST_MISSING",
     "REALBuildString",
     {"info", "IN"},
     "png/basn6a08.png",
     "the plug-in gave no colour space name"},
    {"QVX_HOST_MISSING",
     "PluginNewInstance",
     {"load", "IN"},
     "tiff/multipage.tiff",
     "the plug-in gave a nil representation"},
    {"QVX_HOST_MISSING",
     "RuntimeArrayCreateSingleDimBoundedArray",
     {"info", "--json", "IN"},
     "tiff/multipage.tiff",
     "the plug-in counted 3 representations but gave 0"},
    {"QVX_HOST_MISSING",
     "RuntimeArrayDirectGetInsertProc",
     {"convert", "IN", "OUT", "--fade", "0.5", "--flip"},
     "jpeg/hopper.jpg",
     "the plug-in counted 1 representations but gave 0"},
    {"QVX_HOST_MISSING",
     "PluginRegisterClass",
     {"classes"},
     "",
     "QVXFamily.so registered no class"},
};

TEST(ToolLostFacts, ACommandMissingAFactFailsInOneLine) {
  for (const LostFact &c : kLostFacts) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value + " qvx " + c.args.front());
    qvxtest::ScratchFolder folder;
    std::vector<std::string> args;
    for (const std::string &arg : c.args) {
      if (arg == "IN") {
        args.push_back(qvxtest::CorpusPath(c.image));
      } else if (arg == "OUT") {
        args.push_back(folder / "out.tif");
      } else {
        args.push_back(arg);
      }
    }
    ::setenv(c.variable, c.value, 1);
    QvxRun run = RunQvx(args);
    ::unsetenv(c.variable);
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("qvx: ") && lines[0].ends_with(c.reason)) << lines[0];
    EXPECT_EQ(run.out.find("pixels"), std::string::npos) << run.out;
    EXPECT_TRUE(folder.Entries().empty());
  }
}

// Each call of the site failed in turn (as many as an unarmed run makes): the command answers
// as unarmed or fails in one line, and a string or object the plug-in could not have from the
// host fails it by name rather than going missing from the report.
TEST(ToolLostFacts, EveryHostStringOrObjectLostFailsTheCommand) {
  const struct {
    const char *site;
    std::vector<std::string> args;
    const char *reason;
  } kSites[] = {
      {"host.string.alloc",
       {"info", qvxtest::CorpusPath("png/basn6a08.png")},
       "the host ran out of memory for a host string"},
      {"host.object.alloc",
       {"load", qvxtest::CorpusPath("png/basn6a08.png")},
       "the host ran out of memory for a host object"},
  };
  for (const auto &c : kSites) {
    SCOPED_TRACE(c.site);
    const QvxRun unarmed = RunQvx(c.args);
    qvxtest::ScratchFolder folder;
    ::setenv("QVX_FAULT", "count", 1);
    ::setenv("QVX_FAULT_REPORT", (folder / "calls").c_str(), 1);
    RunQvx(c.args);
    ::unsetenv("QVX_FAULT_REPORT");
    std::string site;
    int calls = 0;
    std::istringstream report(qvxtest::ReadFile(folder / "calls"));
    while (report >> site >> calls && site != c.site) {
    }
    ASSERT_EQ(site, c.site);
    ASSERT_GT(calls, 0);
    bool named = false;
    for (int nth = 1; nth <= calls; ++nth) {
      ::setenv("QVX_FAULT", (std::string(c.site) + ":" + std::to_string(nth)).c_str(), 1);
      const QvxRun run = RunQvx(c.args);
      if (run.status == 0) {
        EXPECT_EQ(run.out, unarmed.out) << "call " << nth;
        continue;
      }
      EXPECT_EQ(run.status, 1) << "call " << nth;
      const std::vector<std::string> lines = Lines(run.err);
      ASSERT_EQ(lines.size(), 1u) << "call " << nth << ": " << run.err;
      EXPECT_TRUE(lines[0].starts_with("qvx: ")) << lines[0];
      EXPECT_EQ(run.out, "") << "call " << nth;
      named = named || lines[0].ends_with(c.reason);
    }
    ::unsetenv("QVX_FAULT");
    EXPECT_TRUE(named) << "no call failed with \"" << c.reason << "\"";
  }
}

// A name the host does not serve tests nothing: the program stops before anything runs.
TEST(ToolLostFacts, AnEntryTheHostDoesNotServeStopsTheProgram) {
  ::setenv("QVX_HOST_MISSING", "REALNoSuchEntry", 1);
  QvxRun run = RunQvx({"classes"});
  ::unsetenv("QVX_HOST_MISSING");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("\"REALNoSuchEntry\", which the host does not serve"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tooltest
