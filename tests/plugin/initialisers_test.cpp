// How an NSImageQVX object comes to hold an image, and lets go of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/Foundation.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "corpus_files.hpp"
#include "family/instance.h"
#include "host/folder_items.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// A file that cannot be read adds a failure naming it, but the test goes on with the empty string,
// so the loading checks that follow fail as well.
host::String CorpusBytes(const std::string &name) {
  host::String bytes = CorpusFileBytes(name);
  EXPECT_TRUE(bytes) << name;
  return bytes;
}

// The general pasteboard is one shared object for the process, so whatever a test puts on it stays
// there until TearDown clears it.
id Pasteboard() {
  return objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">());
}

class Initialisers : public PluginTest {
 protected:
  // This static hides the one of PluginTest, so the base has to be called by name, and first.
  // Clearing the pasteboard here also creates it before the first test rather than in the middle
  // of one that counts Cocoa objects.
  static void SetUpTestSuite() {
    PluginTest::SetUpTestSuite();
    objc::send<int>(Pasteboard(), objc::sel<"clearContents">());  // made for the process
  }
  // The pasteboard is emptied before the base's own teardown, so that data a test put there is
  // already gone when left-over objects are checked. The next test can then count on an empty
  // pasteboard.
  void TearDown() override {
    objc::send<int>(Pasteboard(), objc::sel<"clearContents">());
    PluginTest::TearDown();
  }
  // The number covers the whole process, so tests compare two readings and expect no fixed value.
  std::size_t Images() { return objc::live_count(objc::cls<"NSImage">()); }
  // WrapperForImage hands over a reference, which is adopted and dropped again on return. For an
  // image the registry does not know it gives some other object, so comparing the pointers tells
  // whether this very object is entered.
  bool Registered(id image, const host::Object &object) {
    host::Object found = host::Object::adopt(WrapperForImage(image));
    return found.get() == object.get();
  }
};

TEST_F(Initialisers, DataOfEveryFormatLoadsAndIsRegistered) {
  const char *files[] = {"png/basn6a08.png", "jpeg/testorig.jpg", "gif/fire.gif",
                         "tiff/rgb-3c-8b.tiff", "bmp/rgb24.bmp"};
  for (const char *file : files) {
    SCOPED_TRACE(file);
    host::Object object = host().make("NSImageQVX");
    EXPECT_TRUE(
        host().call<bool>(object, "initWithData(data as string) as boolean", CorpusBytes(file)));
    // The checks below send messages to the image, so the test stops here if there is none.
    ASSERT_NE(Held(object), nullptr);
    EXPECT_TRUE(Registered(Held(object), object));
    // The count of one is the object's own hold on the image: being registered adds no retain.
    EXPECT_EQ(objc_retainCount(Held(object)), 1u);
  }
}

TEST_F(Initialisers, OrientationIsAppliedOnlyByInitWithData) {
  // 88 × 590 pixels stored, Orientation 6 (a quarter turn).
  host::String rotated = CorpusBytes("tiff/g4_orientation_6.tif");
  host::Object applied = host().make("NSImageQVX");
  host::Object ignored = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(applied, "initWithData(data as string) as boolean", rotated));
  ASSERT_TRUE(host().call<bool>(
      ignored, "initWithDataIgnoringOrientation(data as string) as boolean", rotated));
  // The two sizes are compared with each other, width against height, and not with 88 and 590. The
  // test therefore does not depend on how pixels are turned into the image's size.
  NSSize a = HeldSize(applied);
  NSSize i = HeldSize(ignored);
  EXPECT_EQ(a.width, i.height);
  EXPECT_EQ(a.height, i.width);
}

TEST_F(Initialisers, DataThatIsNoImageEmptiesTheObjectAndReleasesTheOldImage) {
  // This reading comes before the object gets its first image, so finding the same number after
  // the failed call means that image is gone and no half-made one stayed.
  std::size_t images = Images();
  host::Object object = host().make_with("NSImageQVX", "Constructor(data as string)",
                                         CorpusBytes("png/basn2c08.png"));
  // The pointer serves for the null check only. The failing call below releases the image, so no
  // message may be sent to it afterwards.
  id old = Held(object);
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(host().call<bool>(object, "initWithData(data as string) as boolean",
                                 host::String::bytes("no image", 8)));
  EXPECT_EQ(Held(object), nullptr);
  EXPECT_EQ(Images(), images) << "the old image was released";
  // Bad data is reported by the false result alone, with no host exception pending.
  EXPECT_FALSE(host().take_exception().has_value());

  // A nil host string allocates no image at all.
  EXPECT_FALSE(host().call<bool>(object, "initWithData(data as string) as boolean", nullptr));
  EXPECT_EQ(Images(), images);

  // The constructor row with bytes that are no image: a valid, empty object, no exception.
  host::Object constructed =
      host().make_with("NSImageQVX", "Constructor(data as string)", host::String::bytes("x", 1));
  // An empty object reads as Handle 0, which is how host code can tell that the constructor found
  // no image.
  EXPECT_EQ(host().property_as<int32_t>(constructed, "Handle"), 0);
}

TEST_F(Initialisers, SizesGoThroughSinglePrecisionUnchecked) {
  struct Case {
    double width, height;
  };
  // Each pair is accepted, including zero, negative and infinite sizes. The value 100.1 has no
  // exact float, so it comes back as about 100.0999985 and would not equal the double that was
  // passed in.
  const Case cases[] = {{100.1, 50}, {0, 0}, {-4, 3}, {INFINITY, 1}, {NAN, NAN}};
  for (const Case &c : cases) {
    host::Object object = host().make("NSImageQVX");
    EXPECT_TRUE(host().call<bool>(
        object, "initWithSize(width as double, height as double) as boolean", c.width, c.height));
    NSSize size = HeldSize(object);
    // NaN is not equal even to itself, so an equality check would fail here whatever the image
    // held.
    if (std::isnan(c.width)) {
      EXPECT_TRUE(std::isnan(size.width));
    } else {
      // The expected value takes the same conversion to float as the size on its way into the
      // image, which makes exact comparison possible.
      EXPECT_EQ(size.width, static_cast<float>(c.width));
      EXPECT_EQ(size.height, static_cast<float>(c.height));
    }
  }
}

TEST_F(Initialisers, ASecondInitialiserReleasesTheFirstImageBeforeMakingTheNext) {
  host::Object object = host().make("NSImageQVX");
  const char *init = "initWithSize(width as double, height as double) as boolean";
  ASSERT_TRUE(host().call<bool>(object, init, 2.0, 2.0));
  // The reading includes the first image. An equal count after the second call means one image
  // went and one came; a first image left behind would make it one higher.
  std::size_t images = Images();
  ASSERT_TRUE(host().call<bool>(object, init, 3.0, 3.0));
  EXPECT_EQ(Images(), images);
  EXPECT_EQ(HeldSize(object).width, 3.0f);
  // The registry must follow the change: the new image has to lead back to the same object.
  EXPECT_TRUE(Registered(Held(object), object));
}

TEST_F(Initialisers, TheEmptyConstructorHoldsAnUnregisteredImage) {
  host::Object object = host().make_with("NSImageQVX", "Constructor");
  id image = Held(object);
  ASSERT_NE(image, nullptr);
  // Asking for the image's object yields a different one, because the constructor left no entry to
  // find. Adopting it drops that second object at the end of the test.
  host::Object other = host::Object::adopt(WrapperForImage(image));
  EXPECT_NE(other.get(), object.get()) << "the constructor enters nothing in the registry";
}

TEST_F(Initialisers, TheEmptyConstructorOnAnObjectHoldingAnImageLetsItGo) {
  host::Object object = host().make_with("NSImageQVX", "Constructor(data as string)",
                                         CorpusBytes("png/basn2c08.png"));
  std::size_t images = Images();
  // The constructor is run again on an object that already exists and holds a decoded PNG.
  host().construct(object, "Constructor");
  EXPECT_EQ(Images(), images) << "the old image went, a new empty one came";
  EXPECT_NE(Held(object), nullptr);
}

TEST_F(Initialisers, NamedImagesAreFoundAgainThroughTheRegistry) {
  const char *named = "imageNamed(name as string) as NSImageQVX";
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(
      object, "initWithSize(width as double, height as double) as boolean", 4.0, 4.0));
  // The CFString is passed to setName: as an object, since CFString and NSString are toll-free
  // bridged. The chain of casts is needed because a CFStringRef points to const and an id does
  // not.
  CFStringRef name = CFStringCreateWithCString(nullptr, "qvx-test-name", kCFStringEncodingUTF8);
  ASSERT_TRUE(
      objc::send<BOOL>(Held(object), objc::sel<"setName:">(),
                       static_cast<id>(const_cast<void *>(static_cast<const void *>(name)))));
  CFRelease(name);
  // The lookup goes from the name to the image and from the image through the registry to its
  // object, so the caller gets the existing object and not a second one.
  host::Object found =
      host().call_shared<host::Object>("NSImageQVX", named, host::String::utf8("qvx-test-name"));
  EXPECT_EQ(found.get(), object.get());
  // One reference is the test's and the other belongs to the result. Emptying the result gives its
  // reference back before the next lookups.
  EXPECT_EQ(object.references(), 2);
  found = host::Object();

  // An unknown name and a nil name both give a nil object.
  EXPECT_FALSE(host().call_shared<host::Object>("NSImageQVX", named,
                                                host::String::utf8("no image has this name")));
  EXPECT_FALSE(host().call_shared<host::Object>("NSImageQVX", named, nullptr));
}

TEST_F(Initialisers, ThePasteboardGivesAnImageWhenItHoldsOne) {
  const char *can = "canInitWithPasteboard as boolean";
  const char *init = "initWithPasteboard as boolean";
  // These two checks need the pasteboard empty, which the suite's setup and each TearDown see to.
  EXPECT_FALSE(host().call_shared<bool>("NSImageQVX", can));
  host::Object object = host().make("NSImageQVX");
  EXPECT_FALSE(host().call<bool>(object, init));

  host::String png = CorpusBytes("png/basn2c08.png");
  // The data object gets its own copy of the bytes and is autoreleased, so the test does not
  // release it.
  id data = objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                           static_cast<const void *>(png.bytes().data()),
                           static_cast<unsigned>(png.bytes().size()));
  CFStringRef type = CFStringCreateWithCString(nullptr, "public.png", kCFStringEncodingUTF8);
  objc::send<BOOL>(Pasteboard(), objc::sel<"setData:forType:">(), data,
                   static_cast<id>(const_cast<void *>(static_cast<const void *>(type))));
  CFRelease(type);
  EXPECT_TRUE(host().call_shared<bool>("NSImageQVX", can));
  EXPECT_TRUE(host().call<bool>(object, init));
  // The PNG is 32 pixels wide, so this shows that the image came from the pasteboard's data.
  EXPECT_EQ(HeldSize(object).width, 32.0f);
}

TEST_F(Initialisers, UrlsAndIconReferencesThatGiveNoImage) {
  // One object takes all the failing calls in turn: a nil string, text that is no URL, a file that
  // does not exist and a number that is no icon. It has to be empty after the last.
  host::Object object = host().make("NSImageQVX");
  const char *url = "initWithContentsOfURL(url as string) as boolean";
  EXPECT_FALSE(host().call<bool>(object, url, nullptr));
  EXPECT_FALSE(host().call<bool>(object, url, host::String::utf8("not a url")));
  EXPECT_FALSE(host().call<bool>(object, url, host::String::utf8("file:///no/such/file.png")));
  EXPECT_FALSE(host().call<bool>(object, "initWithIconRef(IconHandle as integer) as boolean",
                                 int32_t{0x1234}));
  EXPECT_EQ(Held(object), nullptr);
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(Initialisers, FileUrlsLoad) {
  host::Object object = host().make("NSImageQVX");
  // The path must start with a slash, giving three in a row, or its first folder would be read as
  // the URL's host.
  std::string url = "file://" + CorpusPath("png/basn2c08.png");
  EXPECT_TRUE(host().call<bool>(object, "initWithContentsOfURL(url as string) as boolean",
                                host::String::utf8(url)));
  EXPECT_NE(Held(object), nullptr);
}

// URL text in any encoding the host marks is read whole; a zero byte is part of the text (no
// URL holds one), so it no longer cuts the URL to the file named before it.
TEST_F(Initialisers, UrlTextIsReadForItsWholeLength) {
  const char *init = "initWithContentsOfURL(url as string) as boolean";
  std::string url = "file://" + CorpusPath("png/basn2c08.png");
  // Each character becomes a four-byte unit with the character last or first. The letter f, 0x66,
  // gives 00 00 00 66 in big endian and 66 00 00 00 in little endian. This is right only for
  // ASCII, where one byte is one character.
  auto widened = [&](bool big_endian) {
    std::string bytes;
    for (char ch : url) {
      std::string unit = {'\0', '\0', '\0', ch};
      if (!big_endian) unit = {ch, '\0', '\0', '\0'};
      bytes += unit;
    }
    return bytes;
  };
  std::string utf16be;
  // The two-byte form works the same way: f becomes 00 66.
  for (char ch : url) utf16be += std::string{'\0', ch};
  struct Case {
    const char *what;
    std::string bytes;
    uint32_t encoding;
    bool loads;
  };
  // The last case appends five bytes, a zero and ".gif". The length is given because a plain C
  // string would end at the zero and append nothing. The part before the zero names a file that
  // exists, so a reader stopping there would load it and return true.
  const Case cases[] = {
      {"UTF-32 big endian", widened(true), 0x18000100u, true},
      {"UTF-32 little endian", widened(false), 0x1C000100u, true},
      {"UTF-16 big endian", utf16be, 0x10000100u, true},
      {"UTF-8 holding a zero byte", url + std::string("\0.gif", 5), 0x08000100u, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host::Object object = host().make("NSImageQVX");
    // The size is passed along with the bytes, since in the wide encodings the text is full of
    // zero bytes.
    EXPECT_EQ(host().call<bool>(object, init,
                                host::String::bytes(c.bytes.data(), c.bytes.size(), c.encoding)),
              c.loads);
    EXPECT_EQ(Held(object) != nullptr, c.loads);
  }
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(Initialisers, FolderItemsLoadThroughTheirFileUrls) {
  const char *init = "initWithContentsOfURL(file as folderitem) as boolean";
  host::FolderItem file = host::FolderItem::from_path(CorpusPath("gif/fire.gif"));
  host::Object object = host().make("NSImageQVX");
  EXPECT_TRUE(host().call<bool>(object, init, file.get()));
  EXPECT_NE(Held(object), nullptr);
  host::Object constructed =
      host().make_with("NSImageQVX", "Constructor(file as folderitem)", file.get());
  EXPECT_NE(Held(constructed), nullptr);
  // The cast gives the null its folder item type, as call takes each argument's type from what it
  // is passed. The failed call also costs the object the image it loaded above.
  EXPECT_FALSE(host().call<bool>(object, init, static_cast<REALfolderItem>(nullptr)));
  EXPECT_EQ(Held(object), nullptr);
}

// The text is copied into a std::string because the buffer of UTF8String lives no longer than the
// autoreleased objects behind it.
std::string UrlText(id url) {
  id text = objc::send<id>(url, objc::sel<"absoluteString">());
  return objc::send<const char *>(text, objc::sel<"UTF8String">());
}

TEST_F(Initialisers, ItemsThatDoNotExistYetGetTheirNameDecomposed) {
  std::string folder = testing::TempDir();
  // The bytes C3 A9 are the single character U+00E9. The URL must hold it as two characters
  // instead, the plain letter and a combining accent.
  host::FolderItem missing = host::FolderItem::from_path(folder + "/caf\xC3\xA9 new.png");
  ASSERT_TRUE(missing);
  id url = NSURLFromFolderItem(missing.get());
  ASSERT_NE(url, nullptr);
  // Only the file's name is searched for, since the temporary folder before it differs between
  // machines.
  std::string text = UrlText(url);
  // e followed by U+0301, percent-encoded in UTF-8.
  EXPECT_NE(text.find("cafe%CC%81%20new.png"), std::string::npos) << text;
  EXPECT_EQ(NSURLFromFolderItem(nullptr), nullptr);
}

}  // namespace
}  // namespace qvxtest
