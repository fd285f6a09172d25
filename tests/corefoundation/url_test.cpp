// CFURL: which texts are URLs, resolution against a base, the components, file URLs to and
// from paths (percent-encoding, directories), and appending path components.
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"

namespace {

using namespace std::string_literals;

// Only borrows the string, so nothing is released here. Null gives "<nil>", and a string that
// offers no UTF-8 pointer gives "<no utf-8>", so a wrong result shows up as readable text in the
// failure message.
std::string Utf8Of(CFStringRef string) {
  if (string == nullptr) return "<nil>";
  const char *text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text != nullptr ? text : "<no utf-8>";
}

// The text of a copied string (released here), "<nil>" for nil.
std::string Taken(CFStringRef string) {
  // The text is copied before the release because the pointer Utf8Of reads belongs to the CFString
  // and may die with it.
  std::string text = Utf8Of(string);
  if (string != nullptr) CFRelease(string);
  return text;
}

// Gives a URL the caller must release, or null when the text is refused. The CFString is released
// before returning, so the URL has to hold on to its text by itself.
CFURLRef UrlOf(const char *text, CFURLRef base = nullptr) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithString(nullptr, string, base);
  CFRelease(string);
  return url;
}

// Shows the URL's own text, not the resolved one: "g" made against a base still reads "g". The
// string follows the Get rule and is not released, unlike the ones that go through Taken.
std::string TextOf(CFURLRef url) { return url != nullptr ? Utf8Of(CFURLGetString(url)) : "<nil>"; }

using UrlTest = LeakCheckedTest;

TEST_F(UrlTest, OnlyUrlTextMakesAUrl) {
  struct Case {
    const char *text;
    bool valid;
  };
  // The colon cases turn on the scheme's grammar. "ab:c" has the scheme "ab"; "-ab:c" has none, as
  // a scheme starts with a letter, and a relative path may not have a colon in its first segment
  // either. In "a/b:c" the colon comes after a slash, so the text is a plain relative path.
  const Case cases[] = {
      {"http://example.com/a/b?q=1#frag", true},
      {"file:///tmp/a%20b.png", true},
      {"mailto:someone@example.com", true},
      {"http://[::1]:8080/", true},
      {"http://user:pw@host:80/p", true},
      {"relative/path.png", true},
      {"../up?x", true},
      {"?only-query", true},
      {"#only-fragment", true},
      {"//host/path", true},
      {"a+b-c.d:rest", true},
      {"http://host/!$&'()*+,;=:@-._~", true},
      {"", false},
      {"http://exa mple.com/", false},
      {"has space", false},
      {"caf\xC3\xA9", false},
      {"100%", false},
      {"%4", false},
      {"%zz", false},
      {"http://host/a#b#c", false},
      {"http://host/[x]", false},
      {"http://host:80a/", false},
      {"http://[::1/", false},
      {"1http://host/", false},
      {"no:scheme/because:colon", true},
      {"a/b:c", true},
      {"ab:c", true},
      {"-ab:c", false},
      {"http://host/<tag>", false},
      {"http://host/a\"b", false},
      {"http://host/a\\b", false},
      {"http://host/a{b}", false},
      {"http://host/a|b", false},
      {"http://host/a^b", false},
      {"http://host/a`b", false},
      {"tab\there", false},
  };
  for (const Case &c : cases) {
    CFURLRef url = UrlOf(c.text);
    EXPECT_EQ(url != nullptr, c.valid) << c.text;
    // A URL that was made must give back its text unchanged, escapes such as %20 included: nothing
    // is normalised on the way in.
    if (url != nullptr) {
      EXPECT_EQ(TextOf(url), c.text);
      CFRelease(url);
    }
  }
  // A zero character is a control like any other, also where the text before it is a URL.
  const char with_zero[] = "http://host/a\0.gif";
  CFStringRef string = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(with_zero),
                                               sizeof with_zero - 1, kCFStringEncodingUTF8, false);
  ASSERT_EQ(CFStringGetLength(string), 18);
  EXPECT_EQ(CFURLCreateWithString(nullptr, string, nullptr), nullptr);
  CFRelease(string);
}

// RFC 3986 section 5.4's examples, against its base.
TEST_F(UrlTest, RelativeReferencesResolveAgainstTheBase) {
  CFURLRef base = UrlOf("http://a/b/c/d;p?q");
  ASSERT_NE(base, nullptr);
  struct Case {
    const char *reference;
    const char *absolute;
  };
  // A relative path replaces what follows the last slash of the base's path: "../g" on /b/c/d;p
  // gives /b/c/../g, which shrinks to /b/g. Surplus ".." segments stop at the root, so
  // "../../../../g" is /g. "?y" keeps the path and replaces the query, while "#s" keeps both.
  const Case cases[] = {
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g/../h", "http://a/b/c/h"},
      {"https://other/x", "https://other/x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reference);
    CFURLRef url = UrlOf(c.reference, base);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(TextOf(url), c.reference) << "the URL keeps its own text";
    // The reference and its base stay apart until this call joins them in a new URL, which
    // therefore has no base of its own. It follows the Copy rule, so both URLs are released in
    // every round.
    CFURLRef absolute = CFURLCopyAbsoluteURL(url);
    EXPECT_EQ(TextOf(absolute), c.absolute);
    EXPECT_EQ(CFURLGetBaseURL(absolute), nullptr);
    CFRelease(absolute);
    CFRelease(url);
  }
  CFURLRef absolute = UrlOf("ftp://x/y", base);
  EXPECT_EQ(CFURLGetBaseURL(absolute), nullptr) << "a reference with a scheme keeps no base";
  CFRelease(absolute);
  CFRelease(base);
}

TEST_F(UrlTest, ComponentsAreReadFromTheResolvedUrl) {
  // One URL with every part filled in. The scheme keeps its capitals, the host loses the brackets
  // of its IPv6 address, and the path is decoded. The path keeps its closing slash, while the file
  // system path drops it.
  CFURLRef url = UrlOf("HTTP://user@[fe80::1]:8080/a%20b/c%C3%A9/?x=1#f");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(Taken(CFURLCopyScheme(url)), "HTTP");
  EXPECT_EQ(Taken(CFURLCopyHostName(url)), "fe80::1");
  EXPECT_EQ(Taken(CFURLCopyPath(url)), "/a b/c\xC3\xA9/");
  EXPECT_EQ(Taken(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)), "/a b/c\xC3\xA9");
  EXPECT_EQ(CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle), nullptr);
  EXPECT_TRUE(CFURLHasDirectoryPath(url));

  // The escape %2F decodes to a slash, so a single segment of the URL reads as "d/e.png".
  // CFURLCopyPath looks at the relative text alone; the file system path is joined to the base's
  // directory first.
  CFURLRef relative = UrlOf("d%2Fe.png", url);
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(Taken(CFURLCopyScheme(relative)), "HTTP") << "the base's scheme";
  EXPECT_EQ(Taken(CFURLCopyPath(relative)), "d/e.png") << "its own path, decoded";
  EXPECT_EQ(Taken(CFURLCopyFileSystemPath(relative, kCFURLPOSIXPathStyle)),
            "/a b/c\xC3\xA9/d/e.png");
  EXPECT_FALSE(CFURLHasDirectoryPath(relative));
  CFRelease(relative);
  CFRelease(url);

  // A mailto URL has no "//" part, so there is no host to copy.
  CFURLRef plain = UrlOf("mailto:x@y");
  EXPECT_EQ(CFURLCopyHostName(plain), nullptr);
  CFRelease(plain);
  // The text itself is plain ASCII and makes a URL. Only the decoding fails, since the byte E9
  // alone is an unfinished UTF-8 sequence.
  CFURLRef latin = UrlOf("caf%E9");
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(CFURLCopyPath(latin), nullptr) << "decoded bytes that are not UTF-8 make no string";
  CFRelease(latin);
  CFURLRef no_scheme = UrlOf("x/y");
  EXPECT_EQ(CFURLCopyScheme(no_scheme), nullptr);
  CFRelease(no_scheme);
}

// Gives the path as raw bytes, so paths that are not UTF-8 can be compared too. With `resolve`
// false a relative URL gives its own path without the base's. The buffer must also hold the
// terminating zero, which the conversion to std::string relies on.
std::string FileSystemBytes(CFURLRef url, bool resolve = true) {
  UInt8 buffer[512];
  if (!CFURLGetFileSystemRepresentation(url, resolve, buffer, sizeof buffer)) return "<failed>";
  return reinterpret_cast<const char *>(buffer);
}

TEST_F(UrlTest, FileUrlsPercentEncodeTheirPaths) {
  struct Case {
    std::string path;
    bool directory;
    const char *url;
  };
  // Bytes are escaped one at a time without regard to encoding, so a lone \xE9 becomes %E9 and is
  // not refused. Letters, digits, slashes and "-_.~" stay as they are. The percent sign becomes
  // %25, or the text after it could be read as an escape. The directory flag adds a closing slash
  // where the path has none, and no second one where it has.
  const Case cases[] = {
      {"/tmp/a b.png", false, "file://localhost/tmp/a%20b.png"},
      {"/tmp/caf\xC3\xA9", false, "file://localhost/tmp/caf%C3%A9"},
      {"/tmp/100%#1?.png", false, "file://localhost/tmp/100%25%231%3F.png"},
      {"/tmp/a+b=c&d;e@f:g", false, "file://localhost/tmp/a%2Bb%3Dc%26d%3Be%40f%3Ag"},
      {"/tmp/x-y_z.~", false, "file://localhost/tmp/x-y_z.~"},
      {"/tmp/dir", true, "file://localhost/tmp/dir/"},
      {"/tmp/dir/", true, "file://localhost/tmp/dir/"},
      {"/", true, "file://localhost/"},
      {"/tmp/\xE9t\xE9", false, "file://localhost/tmp/%E9t%E9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8 *>(c.path.data()), c.path.size(), c.directory);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(TextOf(url), c.url);
    EXPECT_EQ(CFURLHasDirectoryPath(url), c.directory);
    // The closing slash of a directory does not come back, so it is taken off the expected path:
    // "/tmp/dir/" is compared as "/tmp/dir". The size test spares "/", which would otherwise
    // become empty.
    std::string back =
        c.path.size() > 1 && c.path.back() == '/' ? c.path.substr(0, c.path.size() - 1) : c.path;
    EXPECT_EQ(FileSystemBytes(url), back) << "any bytes come back unchanged";
    CFRelease(url);
  }
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, nullptr, 0, false), nullptr);
}

TEST_F(UrlTest, FileSystemPathsAsStrings) {
  CFStringRef path =
      CFStringCreateWithCString(nullptr, "/tmp/caf\xC3\xA9 1", kCFStringEncodingUTF8);
  // The directory flag puts a slash at the end of the URL though the path has none, and the path
  // read back is again without it.
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(TextOf(url), "file://localhost/tmp/caf%C3%A9%201/");
  EXPECT_EQ(Taken(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)), "/tmp/caf\xC3\xA9 1");
  EXPECT_EQ(Taken(CFURLCopyScheme(url)), "file");
  EXPECT_EQ(Taken(CFURLCopyHostName(url)), "localhost");
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, path, kCFURLWindowsPathStyle, false), nullptr);
  CFRelease(url);
  CFRelease(path);

  char directory[4096];
  // The expected path is built at run time, as the directory the tests are started from is not
  // fixed.
  ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
  CFURLRef relative =
      CFURLCreateWithFileSystemPath(nullptr, CFSTR("x.png"), kCFURLPOSIXPathStyle, false);
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(FileSystemBytes(relative), std::string(directory) + "/x.png")
      << "a relative path is taken from the current directory";
  CFRelease(relative);
}

TEST_F(UrlTest, FileSystemRepresentationNeedsAFileUrlAndRoom) {
  CFURLRef web = UrlOf("http://host/a.png");
  EXPECT_EQ(FileSystemBytes(web), "<failed>");
  // An empty host is accepted for a file URL just as "localhost" is.
  CFURLRef three_slashes = UrlOf("file:///tmp/a%20b");
  EXPECT_EQ(FileSystemBytes(three_slashes), "/tmp/a b");
  CFURLRef relative = UrlOf("c%20d.png", three_slashes);
  EXPECT_EQ(FileSystemBytes(relative), "/tmp/c d.png");
  EXPECT_EQ(FileSystemBytes(relative, false), "c d.png");
  // %00 is a well-formed escape, so the refusal is looked for where the path is decoded, not in
  // the URL's text.
  CFURLRef zero = UrlOf("file:///tmp/a%00b");
  EXPECT_EQ(FileSystemBytes(zero), "<failed>") << "a zero byte cannot be in a path";
  // "/tmp/a b" is 8 bytes, and its terminating zero makes 9: a stated size of 8 is one too few and
  // 9 fits exactly.
  UInt8 small[9];
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(three_slashes, true, small, 8));
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(three_slashes, true, small, 9));
  for (CFURLRef url : {web, three_slashes, relative, zero}) CFRelease(url);
}

TEST_F(UrlTest, AppendingAComponentEncodesIt) {
  CFURLRef folder = UrlOf("file://localhost/tmp/dir/");
  CFURLRef no_slash = UrlOf("http://host/a?q=1#f");
  CFURLRef bare = UrlOf("http://host");
  ASSERT_TRUE(folder && no_slash && bare);
  struct Case {
    CFURLRef url;
    const char *component;
    bool directory;
    const char *appended;
  };
  // The component goes into the path, ahead of any query or fragment: "b" on "/a?q=1#f" gives
  // "/a/b?q=1#f". A slash is put in between only where the path does not already end in one. "%",
  // "#" and "?" are escaped so that they stay part of the name, while a slash still separates. The
  // decomposed "e\xCC\x81" is escaped byte by byte, not composed to U+00E9 first.
  const Case cases[] = {
      {folder, "a b.png", false, "file://localhost/tmp/dir/a%20b.png"},
      {folder, "e\xCC\x81", false, "file://localhost/tmp/dir/e%CC%81"},
      {folder, "sub", true, "file://localhost/tmp/dir/sub/"},
      {folder, "x/y", false, "file://localhost/tmp/dir/x/y"},
      {folder, "50%#?", false, "file://localhost/tmp/dir/50%25%23%3F"},
      {no_slash, "b", false, "http://host/a/b?q=1#f"},
      {bare, "b", false, "http://host/b"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.appended);
    CFStringRef component = CFStringCreateWithCString(nullptr, c.component, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, c.url, component, c.directory);
    EXPECT_EQ(TextOf(url), c.appended);
    if (url != nullptr) CFRelease(url);
    CFRelease(component);
  }
  // With no component to add the answer is null, not a copy of the folder's URL.
  EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR(""), false), nullptr);
  EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, nullptr, false), nullptr);

  // Appending changes the relative text alone, "sub/" to "sub/f", without resolving it. The base
  // is compared by pointer, so an equal copy would not do; it is borrowed and gets no release of
  // its own.
  CFURLRef relative = UrlOf("sub/", folder);
  CFURLRef deeper = CFURLCreateCopyAppendingPathComponent(nullptr, relative, CFSTR("f"), false);
  EXPECT_EQ(TextOf(deeper), "sub/f");
  EXPECT_EQ(CFURLGetBaseURL(deeper), folder) << "the base stays the base";
  for (CFURLRef url : {folder, no_slash, bare, relative, deeper}) CFRelease(url);
}

// A zero character is in no path or component: the text is refused whole, not cut before it.
TEST_F(UrlTest, PathsAndComponentsWithAZeroCharacterAreRefused) {
  CFURLRef folder = UrlOf("file://localhost/tmp/dir/");
  ASSERT_NE(folder, nullptr);
  // The `s` suffix keeps the zeros, where a plain literal would end at the first one. Cut there,
  // "a" and "a.png" would be ordinary names and give a URL for the wrong file.
  const std::string texts[] = {"a\0.png"s, "\0"s, "a.png\0"s, "/tmp/a\0/b"s};
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.size());
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(text.data()),
                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
    ASSERT_EQ(CFStringGetLength(string), static_cast<CFIndex>(text.size()));
    EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, string, false), nullptr);
    // Both flags are tried, since a directory's URL is built with an extra closing slash.
    for (Boolean directory : {false, true}) {
      EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, directory),
                nullptr);
    }
    CFRelease(string);
  }
  CFRelease(folder);
}

TEST_F(UrlTest, EqualTextAndBaseMakeEqualUrls) {
  CFURLRef a = UrlOf("http://host/x");
  CFURLRef b = UrlOf("http://host/x");
  CFURLRef c = UrlOf("http://host/y");
  CFURLRef relative_a = UrlOf("x", a);
  CFURLRef relative_c = UrlOf("x", c);
  EXPECT_TRUE(CFEqual(a, b));
  // Equal URLs must hash alike for sets and dictionaries to find them. Nothing is asked of the
  // hashes of unequal ones, which may collide.
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_FALSE(CFEqual(a, c));
  EXPECT_FALSE(CFEqual(relative_a, relative_c)) << "the same text against other bases";
  EXPECT_FALSE(CFEqual(a, CFSTR("http://host/x"))) << "a URL is not its string";
  EXPECT_EQ(Taken(CFCopyDescription(a)), "http://host/x");
  EXPECT_EQ(Taken(CFCopyDescription(relative_a)), "x -- http://host/x");
  for (CFURLRef url : {a, b, c, relative_a, relative_c}) CFRelease(url);
}

TEST_F(UrlTest, WrongArgumentsAndFaults) {
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
  // The cast gets past the compiler, so the wrong type has to be noticed at run time, where it
  // surfaces as a C++ exception.
  EXPECT_THROW(CFURLGetString(reinterpret_cast<CFURLRef>(CFSTR("x"))), std::exception);
  // 0xD800 is half of a surrogate pair and has no UTF-8 form when alone.
  UniChar lone = 0xD800;
  CFStringRef unpaired = CFStringCreateWithCharacters(nullptr, &lone, 1);
  EXPECT_EQ(CFURLCreateWithString(nullptr, unpaired, nullptr), nullptr);
  CFRelease(unpaired);

  // A fault armed like this fails the next call at the site and is then spent, so it is armed anew
  // for each check. LeakCheckedTest does not disarm, so the call under test has to use it up.
  qvx_fault_arm("cf.alloc", 1, false);
  EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("http://host/"), nullptr), nullptr);
  qvx_fault_arm("cf.alloc", 1, false);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true),
            nullptr);
  // A URL relative to a base, failing at each allocation its making asks for in turn.
  CFURLRef base = UrlOf("http://host/dir/");
  ASSERT_NE(base, nullptr);
  // Counting starts afresh at each arming, so 1 and then 2 fail the first and the second
  // allocation. In the second round something has already been allocated, and the fixture's live
  // count shows whether it was given back.
  qvx_fault_arm("objc.alloc", 1, false);
  EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("x"), base), nullptr);
  qvx_fault_arm("objc.alloc", 2, false);
  EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("x"), base), nullptr);
  CFRelease(base);
}

}  // namespace
