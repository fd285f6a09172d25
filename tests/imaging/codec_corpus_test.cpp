// The conformance corpus as one table: every row of its MANIFEST.tsv decodes at the listed size
// or fails with a reason, as the row expects, and can_decode() agrees with decode() on each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using imaging::Decoded;
using imaging::DecodeOptions;

struct ManifestRow {
  std::string path;
  std::string format;
  std::string width;  // "-" when no tool could tell
  std::string height;
  std::string expected;  // decodes, must-fail or either
};

std::vector<std::string> split_tabs(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::vector<ManifestRow> read_manifest() {
  std::ifstream in(codec_test::corpus_dir() + "/MANIFEST.tsv");
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split_tabs(line);
    if (f.size() >= 6) rows.push_back({f[0], f[1], f[2], f[3], f[5]});
  }
  return rows;
}

void check_row(const ManifestRow &row) {
  SCOPED_TRACE(row.path);
  const std::vector<std::uint8_t> bytes = codec_test::corpus_file(row.path);
  ASSERT_FALSE(bytes.empty() && row.expected == "decodes");
  DecodeOptions stored;  // the manifest gives sizes as stored, before any orientation
  stored.apply_orientation = false;
  Decoded decoded;
  imaging::Error error;
  const bool ok = imaging::decode(bytes.data(), bytes.size(), stored, decoded, &error);
  EXPECT_EQ(imaging::can_decode(bytes.data(), bytes.size()), ok);
  if (row.expected == "decodes") {
    ASSERT_TRUE(ok) << error.message;
    EXPECT_EQ(imaging::format_name(decoded.format), row.format);
    EXPECT_EQ(std::to_string(decoded.width), row.width);
    EXPECT_EQ(std::to_string(decoded.height), row.height);
    for (const imaging::Bitmap &page : decoded.pages) codec_test::expect_well_formed(page);
  } else if (row.expected == "must-fail") {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(decoded.pages.empty());
  }
  if (!ok) {
    EXPECT_FALSE(error.message.empty());
  }
}

class CodecCorpus : public testing::TestWithParam<std::string> {};

// One test per format, so that CTest can run the formats side by side.
TEST_P(CodecCorpus, EveryManifestRowDecodesOrFailsAsExpected) {
  const std::vector<ManifestRow> rows = read_manifest();
  ASSERT_FALSE(rows.empty()) << "no manifest under " << codec_test::corpus_dir();
  for (const ManifestRow &row : rows) {
    if (row.format == GetParam()) check_row(row);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CodecCorpus,
                         testing::Values("PNG", "JPEG", "GIF", "TIFF", "BMP"));

}  // namespace
