// A command that could not have every fact it needed fails: status 1, one line saying why, no
// output file, whether memory ran out in the host on the way or the host lacks an entry the
// plug-in needs (the plug-in then answers nil, an empty string or array, or raises).
#include <gtest/gtest.h>
#include <stdlib.h>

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
    {"QVX_FAULT",
     "host.string.alloc:2",
     {"info", "IN"},
     "png/basn6a08.png",
     "the host ran out of memory for a host string"},
    {"QVX_FAULT",
     "host.object.alloc:2",
     {"load", "IN"},
     "png/basn6a08.png",
     "the host ran out of memory for a host object"},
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
