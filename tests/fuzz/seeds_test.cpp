// The seed generator's files: each format's seeds carry its signature, have names of their
// own, and decode (or are refused) as each seed says, so that a seed meant to reach a header
// form or a chunk reaches it rather than stopping at an early error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "imaging/codecs.hpp"
#include "seeds.hpp"

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

TEST(FuzzSeeds, EverySeedIsItsFormatAndDecodesAsItSays) {
  for (std::size_t i = 0; i < seeds::kSeedFormatCount; ++i) {
    const seeds::SeedFormat &format = seeds::kSeedFormats[i];
    SCOPED_TRACE(format.folder);
    seeds::Seeds made;
    format.make(made);
    EXPECT_FALSE(made.empty());
    std::set<std::string> names;
    for (const seeds::Seed &seed : made) {
      SCOPED_TRACE(seed.name);
      EXPECT_TRUE(names.insert(seed.name).second) << "two seeds of one name";
      const imaging::Format sniffed = imaging::sniff(seed.bytes.data(), seed.bytes.size());
      EXPECT_EQ(lower(imaging::format_name(sniffed)), format.folder);
      imaging::Result<imaging::Decoded> decoded =
          imaging::decode(seed.bytes.data(), seed.bytes.size(), {});
      EXPECT_EQ(decoded.ok(), seed.decodes) << (decoded ? "decodes" : decoded.error().message);
    }
  }
}

}  // namespace
