// HEIC and WebP photos through qvx: info and convert read them (sniffed by content, whatever
// the name), and a damaged one fails with status 1 leaving no output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "made_photos.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

// `name` is the file name the bytes are saved under and `format` the word that info must print for
// them, so the two may disagree on purpose.
struct Photo {
  const char *name;
  qvxtest::Bytes bytes;
  const char *format;
};

// Each image is 30 by 20 because the tests look for "30x20 pixels" in the report; a new size here
// means changing them too. The last entry puts WebP bytes under a .jpg name, so going by the
// extension would fail it.
std::vector<Photo> Photos() {
  qvxtest::HeifStill heic;
  heic.width = 30;
  heic.height = 20;
  heic.alpha = true;
  return {
      {"photo.heic", qvxtest::MakeHeif(heic), "HEIF"},
      {"photo.webp", qvxtest::MakeWebp({30, 20, false, false}), "WebP"},
      {"photo.jpg", qvxtest::MakeWebp({30, 20, true, true}), "WebP"},  // misnamed
  };
}

// Copies by range, so zero bytes within the image do not end the string early.
std::string Text(const qvxtest::Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

bool Exists(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST(ToolPhotos, InfoAndConvertReadThem) {
  for (const Photo &photo : Photos()) {
    SCOPED_TRACE(photo.name);
    qvxtest::ScratchFolder folder;
    qvxtest::WriteFile(folder / photo.name, Text(photo.bytes));
    QvxRun info = RunQvx({"info", folder / photo.name});
    EXPECT_EQ(info.status, 0) << info.err;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(info.out.rfind(folder / photo.name + ": " + photo.format + ", 30x20 pixels", 0), 0u)
        << info.out;
    QvxRun convert = RunQvx({"convert", folder / photo.name, folder / "out.png"});
    EXPECT_EQ(convert.status, 0) << convert.err;
    // The converted file is read back by qvx itself, which shows that the size survived.
    QvxRun out = RunQvx({"info", folder / "out.png"});
    EXPECT_NE(out.out.find("PNG, 30x20 pixels"), std::string::npos) << out.out;
  }
}

TEST(ToolPhotos, DamagedOnesFailLeavingNoFile) {
  for (const Photo &photo : Photos()) {
    SCOPED_TRACE(photo.name);
    qvxtest::ScratchFolder folder;
    // Keeps the first half, rounded down: 301 bytes become 150.
    const qvxtest::Bytes cut(photo.bytes.begin(), photo.bytes.begin() + photo.bytes.size() / 2);
    qvxtest::WriteFile(folder / photo.name, Text(cut));
    QvxRun convert = RunQvx({"convert", folder / photo.name, folder / "out.png"});
    EXPECT_EQ(convert.status, 1) << convert.err;
    EXPECT_EQ(Lines(convert.err).size(), 1u) << convert.err;
    EXPECT_FALSE(Exists(folder / "out.png"));
  }
}

}  // namespace
}  // namespace tooltest
