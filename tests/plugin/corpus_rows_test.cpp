// The image corpus through the data initialisers, as a host program calls them: every file that
// must decode answers true with the listed pixel size on its first representation (files whose
// orientation turns them by a quarter swap width and height unless orientation is ignored),
// every file that must fail answers false, and no file raises.
#include <gtest/gtest.h>

#include <optional>

#include "corpus_files.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

struct Answer {
  bool loaded = false;
  std::string width, height;  // of the first representation, in pixels
};

class CorpusRows : public PluginTest, public testing::WithParamInterface<std::string> {
 protected:
  Answer Load(const char *initialiser, const host::String &data) {
    host::Object image = host().make("NSImageQVX");
    Answer answer;
    answer.loaded = host().call<bool>(image, initialiser, data);
    if (std::optional<host::Object> raised = host().take_exception()) {
      ADD_FAILURE() << initialiser << " raised " << host().string_property(*raised, "Message");
    }
    if (answer.loaded) {
      host::Array reps = host().call<host::Array>(image, "representations as NSImageRepQVX()");
      if (reps.size() == 0) {
        ADD_FAILURE() << initialiser << " answered true with no representation";
        return answer;
      }
      answer.width = std::to_string(host().call<int32_t>(reps.at(0), "pixelsWide as integer"));
      answer.height = std::to_string(host().call<int32_t>(reps.at(0), "pixelsHigh as integer"));
    }
    return answer;
  }

  void CheckRow(const ManifestRow &row) {
    SCOPED_TRACE(row.path);
    const std::vector<std::uint8_t> bytes = FileBytes(CorpusPath(row.path));
    const host::String data = host::String::bytes(bytes.data(), bytes.size());
    const Answer oriented = Load("initWithData(data as string) as boolean", data);
    const Answer stored = Load("initWithDataIgnoringOrientation(data as string) as boolean", data);
    EXPECT_EQ(oriented.loaded, stored.loaded);
    if (row.expected == "decodes") {
      ASSERT_TRUE(oriented.loaded);
      ExpectManifestSizes(row, {oriented.width, oriented.height, stored.width, stored.height});
    } else if (row.expected == "must-fail") {
      EXPECT_FALSE(oriented.loaded);
    }
  }
};

// One test per format, so that CTest runs the formats side by side.
TEST_P(CorpusRows, EveryManifestRowAnswersAsExpected) {
  const std::vector<ManifestRow> rows = ReadManifest();
  ASSERT_FALSE(rows.empty()) << "no manifest under " << CorpusDir();
  for (const ManifestRow &row : rows) {
    if (row.format == GetParam()) CheckRow(row);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CorpusRows, testing::Values("PNG", "JPEG", "GIF", "TIFF", "BMP"));

}  // namespace
}  // namespace qvxtest
