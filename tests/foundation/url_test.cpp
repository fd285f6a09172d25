// NSURL's messages over CFURL: making URLs from text and paths (a directory on disk gets its
// trailing slash), reading them back, and the errors a nil argument raises.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation_test_support.hpp"
#include "scratch_folder.hpp"

namespace {

// Makes NSURLs from text, from a base and from file paths, and reads their parts back as UTF-8
// through Read. The fixture creates a scratch folder with one file in it before each test, because
// fileURLWithPath: gives different text for a directory that exists on disk. Text that is no URL
// answers nil, while a nil argument or one of the wrong class raises. Results of alloc with init
// are owned and released by the test; those of the class factories are not.
id UrlWithString(const char *text) {
  return objc::send<id>(objc::cls<"NSURL">(), objc::sel<"URLWithString:">(), Str(text));
}

// Fits only selectors that answer a string object; BOOL answers such as isFileURL need a send of
// their own type.
std::string Read(id url, SEL selector) { return TextOf(objc::send<id>(url, selector)); }

class NSURLTest : public LeakCheckedTest {
 protected:
  // The file's name contains a space so that escaping shows in its URL. An empty file is enough,
  // since only the paths are used. If the ASSERT fails, GoogleTest skips the test body.
  void SetUp() override {
    LeakCheckedTest::SetUp();
    folder_ = scratch_.path();
    file_ = scratch_ / "a b.png";
    std::FILE *f = std::fopen(file_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  qvxtest::ScratchFolder scratch_;
  std::string folder_, file_;  // its path, and a file in it
};

TEST_F(NSURLTest, TextMakesAUrlOrNil) {
  id url = UrlWithString("http://example.com:8080/dir/x%20y.png?q#f");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(Read(url, objc::sel<"absoluteString">()), "http://example.com:8080/dir/x%20y.png?q#f");
  EXPECT_EQ(Read(url, objc::sel<"scheme">()), "http");
  EXPECT_EQ(Read(url, objc::sel<"host">()), "example.com");
  // The path is unescaped, %20 becoming a space, and leaves out the query and fragment;
  // absoluteString keeps the text as it was given.
  EXPECT_EQ(Read(url, objc::sel<"path">()), "/dir/x y.png");
  EXPECT_EQ(Read(url, objc::sel<"description">()), "http://example.com:8080/dir/x%20y.png?q#f");
  EXPECT_FALSE(objc::send<BOOL>(url, objc::sel<"isFileURL">()));
  // An unescaped space is not allowed in a URL, and text that does not parse gives nil, not an
  // exception.
  EXPECT_EQ(UrlWithString("not a url"), nullptr);
  EXPECT_EQ(UrlWithString(""), nullptr);
}

TEST_F(NSURLTest, RelativeUrlsKeepTheirBase) {
  // The trailing slash matters: with it ".." steps out of dir and the result is /tmp/x.png.
  // Without it dir would count as a file name and the result would be /x.png.
  id base = UrlWithString("FILE://localhost/tmp/dir/");
  id url = objc::send<id>(objc::cls<"NSURL">(), objc::sel<"URLWithString:relativeToURL:">(),
                          Str("../x.png"), base);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(objc::send<id>(url, objc::sel<"baseURL">()), base);
  EXPECT_EQ(Read(url, objc::sel<"relativeString">()), "../x.png");
  EXPECT_EQ(Read(url, objc::sel<"absoluteString">()), "FILE://localhost/tmp/x.png");
  EXPECT_EQ(Read(url, objc::sel<"path">()), "/tmp/x.png");
  EXPECT_EQ(Read(url, objc::sel<"description">()), "../x.png -- FILE://localhost/tmp/dir/");
  EXPECT_TRUE(objc::send<BOOL>(url, objc::sel<"isFileURL">())) << "the scheme's case aside";
  // The absolute form has no base left. It is therefore not equal to the relative URL below,
  // although both lead to the same address.
  id absolute = objc::send<id>(url, objc::sel<"absoluteURL">());
  EXPECT_EQ(objc::send<id>(absolute, objc::sel<"baseURL">()), nullptr);
  EXPECT_TRUE(objc::send<BOOL>(Str("x"), objc::sel<"isEqual:">(), Str("x")));
  EXPECT_FALSE(objc::send<BOOL>(absolute, objc::sel<"isEqual:">(), url));
}

TEST_F(NSURLTest, FileUrlsOfPathsOnDisk) {
  id file =
      objc::send<id>(objc::cls<"NSURL">(), objc::sel<"fileURLWithPath:">(), Str(file_.c_str()));
  id folder =
      objc::send<id>(objc::cls<"NSURL">(), objc::sel<"fileURLWithPath:">(), Str(folder_.c_str()));
  ASSERT_TRUE(file && folder);
  EXPECT_EQ(Read(file, objc::sel<"absoluteString">()), "file://localhost" + folder_ + "/a%20b.png");
  EXPECT_EQ(Read(folder, objc::sel<"absoluteString">()), "file://localhost" + folder_ + "/")
      << "an existing directory gets its trailing slash";
  EXPECT_EQ(Read(file, objc::sel<"path">()), file_);
  // The slash belongs to the URL's text only, and path gives the folder back without it.
  EXPECT_EQ(Read(folder, objc::sel<"path">()), folder_);
  EXPECT_TRUE(objc::send<BOOL>(file, objc::sel<"isFileURL">()));
  EXPECT_EQ(Read(file, objc::sel<"host">()), "localhost");

  // Nothing exists at this path, so the slash comes from the caller's flag and not from a look at
  // the disk.
  id stated = objc::send<id>(objc::cls<"NSURL">(), objc::sel<"fileURLWithPath:isDirectory:">(),
                             Str("/not/there"), static_cast<BOOL>(YES));
  EXPECT_EQ(Read(stated, objc::sel<"absoluteString">()), "file://localhost/not/there/");
  // é is the two UTF-8 bytes C3 A9, each escaped in the URL as %C3%A9 and turned back into the
  // character by path.
  id appended =
      objc::send<id>(folder, objc::sel<"URLByAppendingPathComponent:">(), Str("caf\xC3\xA9.png"));
  EXPECT_EQ(Read(appended, objc::sel<"path">()), folder_ + "/caf\xC3\xA9.png");
  EXPECT_EQ(Read(appended, objc::sel<"absoluteString">()),
            "file://localhost" + folder_ + "/caf%C3%A9.png");
}

TEST_F(NSURLTest, InitialisersAnswerTheUrlAndReleaseTheReceiver) {
  id url = objc::send<id>(objc::send<id>(objc::cls<"NSURL">(), objc::sel<"alloc">()),
                          objc::sel<"initWithString:">(), Str("http://h/"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(Read(url, objc::sel<"absoluteString">()), "http://h/");
  objc_release(url);
  // The refused text leaves the test with no pointer to the allocated receiver, so the initialiser
  // itself has to release it.
  id refused = objc::send<id>(objc::send<id>(objc::cls<"NSURL">(), objc::sel<"alloc">()),
                              objc::sel<"initWithString:">(), Str("a b"));
  EXPECT_EQ(refused, nullptr);
  // With NO for the directory flag the path is taken as it stands and gets no slash.
  id path = objc::send<id>(objc::send<id>(objc::cls<"NSURL">(), objc::sel<"alloc">()),
                           objc::sel<"initFileURLWithPath:isDirectory:">(), Str("/tmp/x"),
                           static_cast<BOOL>(NO));
  EXPECT_EQ(Read(path, objc::sel<"absoluteString">()), "file://localhost/tmp/x");
  objc_release(path);
}

TEST_F(NSURLTest, NilOrWrongArgumentsRaise) {
  // Sent directly and not through UrlWithString, whose Str would raise on a null C string before
  // NSURL saw anything.
  id nil_string = nullptr;
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(objc::cls<"NSURL">(), objc::sel<"URLWithString:">(), nil_string);
            }),
            "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(objc::cls<"NSURL">(), objc::sel<"fileURLWithPath:">(), nil_string);
            }),
            "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([&] {
              id receiver = objc::send<id>(objc::cls<"NSURL">(), objc::sel<"alloc">());
              objc::send<id>(receiver, objc::sel<"initWithString:">(), nil_string);
            }),
            "NSInvalidArgumentException")
      << "and the receiver is released (the leak check sees to it)";
  // A string that reads like a URL is still no NSURL, so a base of the wrong class raises just as
  // nil text does.
  id not_a_url = Str("http://h/");
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(objc::cls<"NSURL">(), objc::sel<"URLWithString:relativeToURL:">(),
                             Str("x"), not_a_url);
            }),
            "NSInvalidArgumentException");
}

}  // namespace
