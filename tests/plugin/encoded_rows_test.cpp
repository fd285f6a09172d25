// Encoded data through the host: every format of a real image, and what reaches the category.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "imaging/codecs.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

host::String CorpusBytes(const std::string &name) {
  const char *corpus = std::getenv("QVX_CORPUS");
  std::ifstream in(std::string(corpus != nullptr ? corpus : "../shared/corpus") + "/" + name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  return host::String::bytes(data.data(), data.size());
}

imaging::Format FormatOf(const host::String &data) {
  std::string_view bytes = data.bytes();
  imaging::Format format =
      imaging::sniff(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  EXPECT_NE(format, imaging::Format::None);
  return format;
}

using EncodedRows = PluginTest;

TEST_F(EncodedRows, EveryRowGivesDataOfItsFormat) {
  host::Object image = host().make_with("NSImageQVX", "Constructor(data as string)",
                                        CorpusBytes("png/basn6a08.png"));
  struct Case {
    const char *row;
    imaging::Format format;
  };
  const Case cases[] = {
      {"PNGRepresentation as String", imaging::Format::PNG},
      {"GIFRepresentation as String", imaging::Format::GIF},
      {"BMPRepresentation as String", imaging::Format::BMP},
      {"JPEGRepresentation as String", imaging::Format::JPEG},
      {"TIFFRepresentation as String", imaging::Format::TIFF},
  };
  for (const Case &c : cases) {
    host::String data = host().call<host::String>(image, c.row);
    ASSERT_TRUE(data) << c.row;
    EXPECT_EQ(data.encoding(), REAL_ENCODING_NONE);
    EXPECT_EQ(FormatOf(data), c.format) << c.row;
  }
  host::String jpeg = host().call<host::String>(
      image, "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0.3);
  EXPECT_EQ(FormatOf(jpeg), imaging::Format::JPEG);
  for (int32_t comp : {1, 5, 32773, 6, 4, 12345}) {
    host::String tiff = host().call<host::String>(
        image, "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String",
        comp, 0.5);
    ASSERT_TRUE(tiff) << comp;
    EXPECT_EQ(FormatOf(tiff), imaging::Format::TIFF) << comp;
  }
}

float received_factor = -1;
id RecordFactor(id, SEL, float factor) {
  received_factor = factor;
  return nullptr;
}

TEST_F(EncodedRows, TheCompressionFactorArrivesInSinglePrecision) {
  host::Object image = host().make_with("NSImageQVX", "Constructor(width as double, height as double)",
                                        4.0, 4.0);
  Class image_class = objc::cls<"NSImage">();
  SEL selector = objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">();
  Method method = class_getInstanceMethod(image_class, selector);
  IMP original = method_getImplementation(method);
  class_replaceMethod(image_class, selector, reinterpret_cast<IMP>(RecordFactor),
                      method_getTypeEncoding(method));
  host::String none = host().call<host::String>(
      image, "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0.3);
  class_replaceMethod(image_class, selector, original, method_getTypeEncoding(method));
  EXPECT_EQ(received_factor, 0.3f);
  EXPECT_FALSE(none) << "nil data is the empty string";
}

}  // namespace
}  // namespace qvxtest
