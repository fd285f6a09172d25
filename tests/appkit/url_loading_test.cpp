// -[NSImage initWithContentsOfURL:]: file URLs from disk, and http URLs from a server the test
// runs on 127.0.0.1: a 2xx answer with an image, other statuses, redirects, a body over the
// byte limit and an answer that comes after the time-out.
#include <gtest/gtest.h>

#include "AppKit/ResourceLoading.hpp"
#include "CoreFoundation/CFURL.h"
#include "appkit_test_support.hpp"
#include "fault/fault.h"
#include "test_http_server.hpp"

namespace {

using appkit_test::HttpAnswer;

// Short limits so that the refusals come quickly; the defaults are restored afterwards.
class UrlLoadingTest : public LeakCheckedTest {
 protected:
  // The limits are shared by the process, so the old ones are saved before they are replaced. The
  // base SetUp comes last and the base TearDown first: the live-object counts are taken, the pool
  // drained and the result compared while the short limits are in force, and only then are the
  // saved ones put back.
  void SetUp() override {
    saved_ = appkit::CurrentLoadLimits();
    appkit::LoadLimits limits;
    limits.timeout_ms = 500;
    limits.connect_timeout_ms = 500;
    limits.max_bytes = 64 * 1024;
    limits.max_redirects = 3;
    appkit::SetLoadLimits(limits);
    LeakCheckedTest::SetUp();
  }
  void TearDown() override {
    LeakCheckedTest::TearDown();
    appkit::SetLoadLimits(saved_);
  }
  appkit::LoadLimits saved_;
};

// The URL comes back autoreleased, so a test passes it on without releasing it and the fixture's
// pool frees it. Text that Core Foundation cannot parse gives null, which WidthAt passes on as a
// nil URL.
id UrlOf(const std::string &text) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithString(nullptr, string, nullptr);
  CFRelease(string);
  return url != nullptr ? objc_autorelease(static_cast<id>(const_cast<qvx_CFURL *>(url))) : nullptr;
}

id FileUrlOf(const std::string &path) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8 *>(path.data()), CFIndex(path.size()), false);
  return objc_autorelease(static_cast<id>(const_cast<qvx_CFURL *>(url)));
}

// The pixel width of the image at the URL, or 0 when none is made.
int WidthAt(id url) {
  // The image is owned here and must be released on the way out, or the leak check fails. A
  // missing image ends with 0 before the representations are asked for.
  id image = appkit_test::NewImageWith(objc::sel<"initWithContentsOfURL:">(), url);
  if (image == nullptr) return 0;
  int width = appkit_test::PixelsWide(appkit_test::RepresentationsOf(image).at(0));
  objc_release(image);
  return width;
}

TEST_F(UrlLoadingTest, FileUrlsAreReadFromDisk) {
  const std::string dir = appkit_test::CorpusDir();
  EXPECT_EQ(WidthAt(FileUrlOf(dir + "/png/basn0g08.png")), 32);
  // The path follows the host name directly, so the folder must begin with a slash for this to be
  // a well-formed URL.
  EXPECT_EQ(WidthAt(UrlOf("file://localhost" + dir + "/png/basn0g08.png")), 32);
  EXPECT_EQ(WidthAt(FileUrlOf(dir + "/png/no-such.png")), 0);
  // This file exists but is a text table, so the 0 comes from its content, not from a failed read
  // as in the line above.
  EXPECT_EQ(WidthAt(FileUrlOf(dir + "/MANIFEST.tsv")), 0);
}

TEST_F(UrlLoadingTest, HttpAnswersGiveAnImageOnlyFor2xx) {
  const std::vector<std::uint8_t> png = appkit_test::PngBytes(9, 4);
  // The 404 and 500 answers carry the same good PNG as the 200 one, so a width of 0 for them can
  // come only from the status.
  appkit_test::TestHttpServer server({
      {"/image.png", {200, png}},
      {"/made.png", {201, png}},
      {"/gone.png", {404, png}},
      {"/broken.png", {500, png}},
      {"/text", {200, {'h', 'i'}}},
      {"/moved", {302, {}, "Location: /image.png\r\n"}},
      {"/loop", {302, {}, "Location: /loop\r\n"}},
  });
  ASSERT_TRUE(server.running());
  struct Case {
    const char *path;
    int width;
  } cases[] = {{"/image.png", 9}, {"/made.png", 9}, {"/gone.png", 0}, {"/broken.png", 0},
               {"/text", 0},      {"/moved", 9},    {"/loop", 0},     {"/unknown", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WidthAt(UrlOf(server.Url(c.path))), c.width);
  }
  // Eight cases make at least one request each, /moved makes one more for its target, and /loop
  // makes three more under max_redirects of 3: 8 + 1 + 3 = 12.
  EXPECT_GE(server.requests(), int(std::size(cases)) + 1 + 3) << "redirects were followed";
}

TEST_F(UrlLoadingTest, BodiesOverTheByteLimitAreRefused) {
  const std::vector<std::uint8_t> png = appkit_test::PngBytes(40, 30);
  appkit_test::TestHttpServer server({{"/image.png", {200, png}}});
  appkit::LoadLimits limits = appkit::CurrentLoadLimits();
  // One byte less than the body, so the first load must fail; the second, with the limit equal to
  // the size, must pass.
  limits.max_bytes = png.size() - 1;
  appkit::SetLoadLimits(limits);
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/image.png"))), 0);
  limits.max_bytes = png.size();
  appkit::SetLoadLimits(limits);
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/image.png"))), 40) << "exactly at the limit";
}

TEST_F(UrlLoadingTest, AnAnswerAfterTheTimeOutIsRefused) {
  const std::vector<std::uint8_t> png = appkit_test::PngBytes(3, 3);
  // The last field of each answer is its wait: 100 falls below the 500 ms limit from SetUp and
  // 3000 well above it.
  appkit_test::TestHttpServer server(
      {{"/slow.png", {200, png, "", 3000}}, {"/quick.png", {200, png, "", 100}}});
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/quick.png"))), 3) << "a short wait is fine";
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/slow.png"))), 0);
}

TEST_F(UrlLoadingTest, OtherUrlsAndFailuresGiveNil) {
  std::string closed_port;
  {
    // The server is destroyed at the end of this block and only its URL is kept, so the address is
    // well formed but its port has no listener.
    appkit_test::TestHttpServer server({});
    closed_port = server.Url("/image.png");
  }
  EXPECT_EQ(WidthAt(UrlOf(closed_port)), 0) << "nobody listening";
  EXPECT_EQ(WidthAt(UrlOf("ftp://127.0.0.1/image.png")), 0);
  EXPECT_EQ(WidthAt(UrlOf("data:image/png;base64,AAAA")), 0);
  EXPECT_EQ(WidthAt(nullptr), 0);
  EXPECT_EQ(WidthAt(appkit_test::DataOf({1})), 0) << "not a URL";
  appkit_test::TestHttpServer server({{"/image.png", {200, appkit_test::PngBytes(2, 2)}}});
  // The same URL is loaded with the fault armed and again after disarming, which shows that the
  // first 0 came from the fault and not from the server.
  qvx_fault_arm("appkit.url.fetch", 1, 0);
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/image.png"))), 0);
  qvx_fault_disarm_all();
  EXPECT_EQ(WidthAt(UrlOf(server.Url("/image.png"))), 2);
}

}  // namespace
