// NSImageRepQVX through the host: an object made by host code on every row, canInitWithData over
// the whole corpus, the destructor, and Cocoa exceptions turned into host exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/environment.h"
#include "corpus_files.hpp"
#include "family/instance.h"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// Drives the representation class's rows through the host and checks the answers against Cocoa
// itself, against neutral values, or against reference counts. The corpus tests go through
// CanInit, with Decodes as the independent answer for files not listed as decoding. The later
// tests reach beneath the host object to the Cocoa object it holds and to the registry that maps
// one to the other. Pending host exceptions are shared state, so the tests take them after the
// calls they belong to.
constexpr const char *kCanInit = "canInitWithData(data as string) as Boolean";

class ImageRepRows : public PluginTest {
 protected:
  bool CanInit(const host::String &data) {
    return host().call_shared<bool>("NSImageRepQVX", kCanInit, data);
  }
  // Whether a representation class of Cocoa's decodes the bytes.
  static bool Decodes(const host::String &data) {
    std::string_view bytes = data.bytes();
    // dataWithBytes:length: copies the bytes and returns an autoreleased object, so nothing is
    // released here.
    id ns_data = objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                                static_cast<const void *>(bytes.data()), unsigned(bytes.size()));
    // Asked of the base class, which tries the registered representation classes. A nil answer
    // counts as 0, because a message to nil returns zero.
    id reps = objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"imageRepsWithData:">(), ns_data);
    return objc::send<unsigned>(reps, objc::sel<"count">()) > 0;
  }
};

TEST_F(ImageRepRows, CanInitWithDataAcceptsEveryCorpusFileThatDecodes) {
  std::vector<ManifestRow> rows = ReadManifest();
  // Guards against a missing or cut manifest, with which the loop would pass after checking little
  // or nothing.
  ASSERT_GT(rows.size(), 400u);
  std::size_t decodes = 0;
  for (const ManifestRow &row : rows) {
    SCOPED_TRACE(row.path + " (" + row.expected + ")");
    host::String data = CorpusFileBytes(row.path);  // nil for an empty file
    if (row.expected == "decodes") {
      ++decodes;
      EXPECT_TRUE(CanInit(data));
    } else {
      // A file not marked "decodes" may still be accepted by some decoder, so the row has to agree
      // with Cocoa instead of always answering false.
      EXPECT_EQ(CanInit(data), Decodes(data)) << "true exactly when a decoder takes the bytes";
    }
  }
  EXPECT_GT(decodes, 400u);
  EXPECT_EQ(TakeExceptionMessage(), "");
}

TEST_F(ImageRepRows, CanInitWithDataRefusesNilEmptyAndForeignBytes) {
  EXPECT_FALSE(host().call_shared<bool>("NSImageRepQVX", kCanInit, nullptr));
  EXPECT_FALSE(CanInit(host::String::bytes("", 0)));
  // Begins like a GIF, but the signature needs "7a" or "9a" after "GIF8", so a check of the first
  // four bytes alone would wrongly accept it.
  EXPECT_FALSE(CanInit(host::String::utf8("GIF8 is only the start")));
  host::String png = CorpusFileBytes("png/basn2c08.png");
  // A view into png, which has to outlive its use in the next call.
  std::string_view bytes = png.bytes();
  EXPECT_FALSE(CanInit(host::String::bytes(bytes.data(), 8))) << "a PNG signature alone";
  EXPECT_EQ(TakeExceptionMessage(), "");
}

TEST_F(ImageRepRows, AnObjectMadeByHostCodeAnswersNeutralValuesOnEveryRow) {
  const std::size_t reps = objc::live_count(objc::cls<"NSImageRep">());
  host::Object rep = host().make("NSImageRepQVX");
  const host::ClassInfo *info = host().find_class("NSImageRepQVX");
  ASSERT_NE(info, nullptr);
  host::Object size =
      host().make_with("NSSizeQVX", "Constructor(width as double, height as double)", 64.0, 32.0);
  // Each value is nonzero or non-empty, so a row that stored what it was given would show it on
  // the second pass. The default case serves object parameters with the size.
  auto value_for = [&](const host::TypeRef &type) -> host::Value {
    switch (type.kind) {
      case host::TypeKind::Integer:
        return int32_t{7};
      case host::TypeKind::Double:
        return 9.5;
      case host::TypeKind::Boolean:
        return true;
      case host::TypeKind::String:
        return host::String::utf8("NSDeviceRGBColorSpace");
      default:
        return size;
    }
  };
  for (int pass = 0; pass < 2; ++pass) {  // before and after every row has been assigned
    for (const host::MethodRow &row : info->methods) {
      SCOPED_TRACE(row.declaration.text);
      std::vector<host::Value> args;
      for (const host::Parameter &p : row.declaration.params) args.push_back(value_for(p.type));
      host::Value result = host().invoke_row(rep.get(), row, args);
      // The variant's type selects the check: a size must be 0 by 0, numbers 0, booleans false and
      // strings empty. A row without a result has to give monostate.
      if (const host::Object *object = std::get_if<host::Object>(&result)) {
        EXPECT_EQ(host().property_as<double>(*object, "Width"), 0.0);
        EXPECT_EQ(host().property_as<double>(*object, "Height"), 0.0);
      } else if (const int32_t *i = std::get_if<int32_t>(&result)) {
        EXPECT_EQ(*i, 0);
      } else if (const double *d = std::get_if<double>(&result)) {
        EXPECT_EQ(*d, 0.0);
      } else if (const bool *b = std::get_if<bool>(&result)) {
        EXPECT_FALSE(*b);
      } else if (const host::String *text = std::get_if<host::String>(&result)) {
        EXPECT_FALSE(*text) << "the empty host string";
      } else {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << host::describe(result);
      }
      // Assigned only after the read, so the first pass sees each row before its own assignment.
      // Only an assignable row has its declared result dereferenced here.
      if (row.assignable()) host().assign_row(rep, row, value_for(*row.declaration.result));
      EXPECT_EQ(TakeExceptionMessage(), "");
    }
  }
  EXPECT_EQ(HeldObject(rep.get()), nullptr);
  // The host object goes before the count is taken, so anything its destructor failed to release
  // would show.
  rep = host::Object();
  EXPECT_EQ(objc::live_count(objc::cls<"NSImageRep">()), reps) << "made and released nothing";
}

TEST_F(ImageRepRows, TheDestructorTakesTheEntryOutAndGivesItsReferenceBack) {
  // alloc and init leave the test with one reference. The wrapper adds a second, and dropping it
  // must bring the count back to 1 while the representation stays alive.
  id rep = objc::send<id>(objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"alloc">()),
                          objc::sel<"init">());
  host::Object wrapper = host::Object::adopt(WrapperForImageRep(rep));
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(objc_retainCount(rep), 2u);
  EXPECT_EQ(RegisteredWrapper(rep), wrapper.get());
  wrapper = host::Object();
  EXPECT_EQ(RegisteredWrapper(rep), nullptr);
  EXPECT_EQ(objc_retainCount(rep), 1u);
  // Wrapping the same representation again must register a new object, since an entry left by the
  // first wrapper would point at a destroyed one.
  host::Object anew = host::Object::adopt(WrapperForImageRep(rep));
  EXPECT_EQ(RegisteredWrapper(rep), anew.get());
  EXPECT_EQ(anew.references(), 1);
  EXPECT_EQ(objc_retainCount(rep), 2u);
  anew = host::Object();
  // Gives back the test's own reference, after the second wrapper has returned its one.
  objc_release(rep);
}

TEST_F(ImageRepRows, ACocoaExceptionBecomesAHostExceptionAndTheStartValue) {
  // A representation object whose word 0 holds a colour: the representation messages raise.
  host::Object rep = host().make("NSImageRepQVX");
  // HeldObject yields the slot itself, so this puts the colour in place directly. It is retained
  // because the wrapper's destructor gives one reference back.
  HeldObject(rep.get()) =
      objc_retain(objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">()));
  // Each call is followed by taking its exception, so that every row is shown to raise its own and
  // none is left pending for the next check.
  EXPECT_EQ(host().get<int32_t>(rep, "pixelsWide as integer"), 0);
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  EXPECT_FALSE(host().get<bool>(rep, "hasAlpha as Boolean"));
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  EXPECT_EQ(host().call<double>(rep, "height as double"), 0.0);
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  EXPECT_FALSE(host().get<host::Object>(rep, "size as NSSizeQVX")) << "no size object is made";
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  // An assignment has no result to inspect, so the exception alone shows that the failure was
  // caught.
  host().set(rep, "bitsPerSample as integer", int32_t{8});
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
}

}  // namespace
}  // namespace qvxtest
