// The attribute rows of NSImageQVX through the host: the neutral answers of an object that holds
// no image, values through single precision, NSSizeQVX objects, names, the background colour and
// its wrapper, representations added and removed, and Cocoa exceptions on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Foundation.h"
#include "core/environment.h"
#include "family/instance.h"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// Every row of the attributes, in table order.
const char *const kAttributeRows[] = {
    "_NSImageClass",
    "cacheMode as integer",
    "cancelIncrementalLoad",
    "recache",
    "isTemplate as Boolean",
    "size as NSSizeQVX",
    "addRepresentation(img as NSImageRepQVX)",
    "removeRepresentation(img as NSImageRepQVX)",
    "backgroundColor as variant",
    "setCacheDepthMatchesImageDepth(value as Boolean)",
    "cacheDepthMatchesImageDepth as Boolean",
    "setUsesEPSOnResolutionMismatch(value as Boolean)",
    "usesEPSOnResolutionMismatch as Boolean",
    "setPrefersColorMatch(value as Boolean)",
    "prefersColorMatch as Boolean",
    "setMatchesOnMultipleResolution(value as Boolean)",
    "matchesOnMultipleResolution as Boolean",
    "setCachedSeparately(value as Boolean)",
    "isCachedSeparately as Boolean",
    "setDataRetained(value as Boolean)",
    "isDataRetained as Boolean",
    "setScalesWhenResized(value as Boolean)",
    "scalesWhenResized as Boolean",
    "setName(value as String) as Boolean",
    "name as String",
    "setSize(width as double, height as double)",
    "setFlipped(value as Boolean)",
    "isFlipped as Boolean",
    "isValid as Boolean",
    "height as double",
    "width as double",
};

// The Boolean rows: setter, getter and the Cocoa getter the answer must be.
struct FlagRow {
  const char *setter;  // a plain method, or nil for an assignable getter row
  const char *getter;
  // Sent straight to the held NSImage through sel_registerName, so it is a bare selector without a
  // colon. A row that remembered its value in the wrapper without passing it to Cocoa would fail
  // on this comparison.
  const char *cocoa_getter;
};
// Only the isTemplate row has a null setter and is assigned through its getter. The other rows
// pair a setter method with a getter method.
const FlagRow kFlagRows[] = {
    {nullptr, "isTemplate as Boolean", "isTemplate"},
    {"setCacheDepthMatchesImageDepth(value as Boolean)", "cacheDepthMatchesImageDepth as Boolean",
     "cacheDepthMatchesImageDepth"},
    {"setUsesEPSOnResolutionMismatch(value as Boolean)", "usesEPSOnResolutionMismatch as Boolean",
     "usesEPSOnResolutionMismatch"},
    {"setPrefersColorMatch(value as Boolean)", "prefersColorMatch as Boolean", "prefersColorMatch"},
    {"setMatchesOnMultipleResolution(value as Boolean)", "matchesOnMultipleResolution as Boolean",
     "matchesOnMultipleResolution"},
    {"setCachedSeparately(value as Boolean)", "isCachedSeparately as Boolean",
     "isCachedSeparately"},
    {"setDataRetained(value as Boolean)", "isDataRetained as Boolean", "isDataRetained"},
    {"setScalesWhenResized(value as Boolean)", "scalesWhenResized as Boolean", "scalesWhenResized"},
    {"setFlipped(value as Boolean)", "isFlipped as Boolean", "isFlipped"},
};

// The variant holds one alternative at a time, so the first match decides. Whatever is not listed,
// a live object included, falls through to false. A row that answers an object must therefore come
// back as monostate to count as neutral.
bool IsNeutral(const host::Value &value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  if (const int32_t *i = std::get_if<int32_t>(&value)) return *i == 0;
  if (const double *d = std::get_if<double>(&value)) return *d == 0.0;
  if (const bool *b = std::get_if<bool>(&value)) return !*b;
  // This is the string's own truth test, the one that also reads false for a name that was cleared
  // or never set.
  if (const host::String *text = std::get_if<host::String>(&value)) return !*text;
  return false;
}

// GoogleTest builds a new fixture for each test, so the member objects below are not shared
// between tests. Their initialisers call host(), which works because the PluginTest base is fully
// constructed before them.
class AttributeRows : public PluginTest {
 protected:
  host::Object LoadedImage() {
    host::Object image =
        host().make_with("NSImageQVX", "Constructor(data as string)", CorpusFileBytes(kPng));
    // The ASSERT macros return without a value and so cannot be used in a function that returns an
    // object. A failed load is recorded here, and the test carries on with the object it got.
    EXPECT_NE(Held(image), nullptr);
    return image;
  }
  host::Object Size(double width, double height) {
    return host().make_with("NSSizeQVX", "Constructor(width as double, height as double)", width,
                            height);
  }
  host::Object Color(double red, double green, double blue, double alpha) {
    return host().make_with(
        "NSColorQVX",
        "Constructor(red as double, green as double, blue as double, alpha as double)", red, green,
        blue, alpha);
  }
  host::Object Background(const host::Object &image) {
    return host().get<host::Object>(image, "backgroundColor as variant");
  }
  std::pair<double, double> Doubles(const host::Object &size) {
    return {host().property_as<double>(size, "Width"), host().property_as<double>(size, "Height")};
  }
  int32_t Count(const host::Object &image) {
    return host().call<int32_t>(image, "RepresentationsCount as Integer");
  }

  // A plain argument of the declared type; objects are kept alive by the test.
  host::Value ArgumentFor(const host::TypeRef &type) {
    // The scalars are all non-zero, so a setter that stored its argument would show up in the
    // neutral-value test. If setSize kept 24.0 by 24.0, the width row would answer 24.0 and
    // IsNeutral would reject it.
    switch (type.kind) {
      case host::TypeKind::Integer:
        return int32_t{3};
      case host::TypeKind::Double:
        return 24.0;
      case host::TypeKind::Boolean:
        return true;
      case host::TypeKind::String:
        return host::String::utf8("qvx attribute name");
      case host::TypeKind::Variant:
        // In kAttributeRows the only variant is the background colour, so a colour wrapper fits
        // every variant asked for here. A variant row of another meaning would need its own
        // choice.
        return color_;
      case host::TypeKind::Object:
        if (type.name == "NSSizeQVX") return size_;
        // rep_ starts out empty, so a test that wants a real representation passed must fill it
        // before asking for arguments.
        if (type.name == "NSImageRepQVX") return rep_;
        return host::Value{};
      default:
        return host::Value{};
    }
  }

  static constexpr const char *kPng = "png/basn6a08.png";  // 32 × 32, RGBA
  host::Object size_ = Size(12, 8);
  host::Object color_ = Color(1, 0, 0, 1);
  host::Object rep_;
};

TEST_F(AttributeRows, AnObjectWithoutAnImageAnswersNeutralValuesOnEveryRow) {
  host::Object source = LoadedImage();
  // The representation comes from a second, loaded image. If the empty object's add or remove row
  // reached anything real, that would be visible in the count of source at the end.
  host::Array reps = host().call<host::Array>(source, "representations as NSImageRepQVX()");
  ASSERT_EQ(reps.size(), 1u);
  rep_ = reps.at(0);
  host::Object empty = host().make("NSImageQVX");
  // Rows are looked up by their full declaration text, so the strings in kAttributeRows have to
  // match the class table exactly. A row that is not found ends the whole test at the assertion,
  // and the rows after it are not tried.
  const host::ClassInfo *info = host().find_class("NSImageQVX");
  ASSERT_NE(info, nullptr);
  // In the first pass cacheMode is read before anything has been assigned and then gets 3. In the
  // second pass it must still read 0, which shows that nothing was kept.
  for (int pass = 0; pass < 2; ++pass) {  // before and after every setter and action has run
    for (const char *declaration : kAttributeRows) {
      SCOPED_TRACE(declaration);
      const host::MethodRow *row = info->find_method(declaration);
      ASSERT_NE(row, nullptr);
      std::vector<host::Value> args;
      for (const host::Parameter &p : row->declaration.params) args.push_back(ArgumentFor(p.type));
      // Going through the row itself lets one call serve actions, setters and getters alike. An
      // action without a result must also give a value that IsNeutral accepts.
      host::Value result = host().invoke_row(empty.get(), *row, args);
      EXPECT_TRUE(IsNeutral(result)) << host::describe(result);
      // An assignable row has a second, writing half that the call above does not reach. The
      // assigned value has the type of the row's result, hence the argument made from
      // declaration.result.
      if (row->assignable()) host().assign_row(empty, *row, ArgumentFor(*row->declaration.result));
      // Taken inside the loop so that an exception from the call or the assignment is reported
      // under the row that raised it.
      EXPECT_EQ(TakeExceptionMessage(), "");
    }
  }
  // No setter or action may have created an image on demand. The handle is still 0 after both
  // passes.
  EXPECT_EQ(host().property_as<int32_t>(empty, "Handle"), 0);
  EXPECT_EQ(Count(source), 1) << "nothing was added to or taken from another image";
  // rep_ is a fixture member and would outlive source and reps, which end with this body. Emptying
  // it lets the representation's wrapper go together with them.
  rep_ = host::Object();
}

TEST_F(AttributeRows, BooleanRowsSetWhatCocoaAnswers) {
  host::Object image = LoadedImage();
  for (const FlagRow &flag : kFlagRows) {
    SCOPED_TRACE(flag.getter);
    // Three values cover a change in both directions whatever the flag starts as. From true, the
    // steps are no change, true to false, false to true; from false, the first step is already a
    // change.
    for (bool value : {true, false, true}) {
      if (flag.setter != nullptr) {
        host().call<void>(image, flag.setter, value);
      } else {
        host().set(image, flag.getter, value);
      }
      bool answer = flag.setter != nullptr ? host().call<bool>(image, flag.getter)
                                           : host().get<bool>(image, flag.getter);
      EXPECT_EQ(answer, value);
      // BOOL need not be the C++ bool type, so the answer is compared with NO first and the result
      // of that is compared with value.
      EXPECT_EQ(objc::send<BOOL>(Held(image), sel_registerName(flag.cocoa_getter)) != NO, value);
    }
  }
  EXPECT_TRUE(host().call<bool>(image, "isValid as Boolean"));
}

TEST_F(AttributeRows, CacheModeGoesToCocoaUnchanged) {
  host::Object image = LoadedImage();
  EXPECT_EQ(host().get<int32_t>(image, "cacheMode as integer"), 0);
  for (int32_t mode : {3, 77, -1}) {  // 77 and -1 are no modes of Cocoa's: no range test here
    host().set(image, "cacheMode as integer", mode);
    EXPECT_EQ(host().get<int32_t>(image, "cacheMode as integer"), mode);
    // Cocoa's mode is unsigned, so the same 32 bits are compared: -1 must arrive as 4294967295.
    EXPECT_EQ(objc::send<unsigned>(Held(image), objc::sel<"cacheMode">()), uint32_t(mode));
  }
}

TEST_F(AttributeRows, SizesGoThroughSinglePrecision) {
  host::Object image = LoadedImage();
  host().call<void>(image, "setSize(width as double, height as double)", 100.1, 50.0);
  // EXPECT_EQ on doubles is exact here. 100.1 has no exact float and comes back as the nearest
  // one, widened again, while 50.0 is exact in both types and returns unchanged. A row that kept
  // double precision throughout would answer 100.1 and fail.
  EXPECT_EQ(host().call<double>(image, "width as double"), 100.09999847412109);
  EXPECT_EQ(host().call<double>(image, "height as double"), 50.0);
  host().call<void>(image, "setSize(width as double, height as double)", 0.1, 0.1);
  EXPECT_EQ(host().call<double>(image, "width as double"), 0.100000001490116119384765625)
      << "0.1 as a float";
  EXPECT_EQ(host().call<int32_t>(image, "MaximumPixelWidth as integer"), 32)
      << "the point size changes, the pixels do not";
}

TEST_F(AttributeRows, SizeObjectsAssignedAndReadAreNewEachTime) {
  host::Object image = ImageOfSize(10, 10);
  host::Object given = Size(640, 480);
  host().set(image, "size as NSSizeQVX", given);
  host::Object first = host().get<host::Object>(image, "size as NSSizeQVX");
  host::Object second = host().get<host::Object>(image, "size as NSSizeQVX");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // given, first and second are all alive at this point, so different addresses really mean
  // different objects.
  EXPECT_NE(first.get(), given.get());
  EXPECT_NE(first.get(), second.get());
  // The single reference is the one held by first, so the plugin keeps no counted reference to a
  // size object it has handed out.
  EXPECT_EQ(first.references(), 1);
  EXPECT_EQ(Doubles(first), (std::pair<double, double>{640, 480}));
  EXPECT_EQ(Doubles(second), Doubles(first));
  EXPECT_EQ(Doubles(given), (std::pair<double, double>{640, 480})) << "the given one is only read";
  EXPECT_EQ(host().call<double>(image, "width as double"), 640.0);

  // The size object is a temporary that is gone after this statement, so the values read next can
  // only come from the image.
  host().set(image, "size as NSSizeQVX", Size(100.1, 0.1));
  EXPECT_EQ(Doubles(host().get<host::Object>(image, "size as NSSizeQVX")),
            (std::pair<double, double>{100.09999847412109, double(0.1f)}));

  // Assigning nil is not ignored: it sets the size to 0 by 0, where the image had about 100.1 by
  // 0.1 before.
  host().set(image, "size as NSSizeQVX", nullptr);
  EXPECT_EQ(Doubles(host().get<host::Object>(image, "size as NSSizeQVX")),
            (std::pair<double, double>{0, 0}));
  EXPECT_EQ(host().call<double>(image, "height as double"), 0.0);
}

TEST_F(AttributeRows, ANameIsRefusedWhileAnotherLiveImageHasIt) {
  const char *set = "setName(value as String) as Boolean";
  const char *get = "name as String";
  host::String name = host::String::utf8("qvx-attributes-café");
  host::Object first = LoadedImage();
  host::Object second = LoadedImage();
  EXPECT_TRUE(host().call<bool>(first, set, name));
  EXPECT_EQ(host().call<host::String>(first, get).text(), "qvx-attributes-café");
  EXPECT_TRUE(host().call<bool>(first, set, name)) << "its own name again";
  EXPECT_FALSE(host().call<bool>(second, set, name));
  // The refused call must leave second without any name, not merely answer false.
  EXPECT_FALSE(host().call<host::String>(second, get));

  // This drops the only reference, and the image has to be deallocated at once. If something such
  // as an autorelease pool still kept it, the name would stay taken and the next call would answer
  // false.
  first = host::Object();  // a destroyed image gives its name up
  EXPECT_TRUE(host().call<bool>(second, set, name));
  EXPECT_EQ(host().call<host::String>(second, get).text(), "qvx-attributes-café");

  // Bytes that are no UTF-8 (stamped 0x08000100) name nothing: the name stays, the answer is
  // false.
  const char invalid[] = {'\xff', '\xfe', 'x'};
  // The array has no terminating zero, so its length of 3 must be passed along.
  EXPECT_FALSE(host().call<bool>(second, set, host::String::bytes(invalid, 3, 0x08000100u)));
  EXPECT_EQ(host().call<host::String>(second, get).text(), "qvx-attributes-café");

  EXPECT_TRUE(host().call<bool>(second, set, nullptr)) << "nil clears the name";
  EXPECT_FALSE(host().call<host::String>(second, get));
}

// A name in any encoding the host marks reaches Cocoa whole: UTF-32 in both byte orders,
// UTF-16 big endian, and a name holding a zero byte (which the name row, giving UTF-8 text that
// ends at a zero character, answers cut).
TEST_F(AttributeRows, NamesInEveryEncodingReachCocoaWhole) {
  const char *set = "setName(value as String) as Boolean";
  const char *get = "name as String";
  struct Case {
    const char *what;
    // The bytes contain zeros, so each string is built with an explicit length; without it the
    // first case would be empty. The length must be changed together with the literal, and a digit
    // placed after \0 would be read as part of the octal escape.
    std::string bytes;
    uint32_t encoding;
    // In the last case Cocoa holds 7 units, the zero and the b after it included, while the row
    // answers the 5 characters before the zero.
    std::size_t cocoa_length;  // UTF-16 units of the name Cocoa holds
    const char *answered;
  };
  // Twelve bytes at four per character give 3 units, and the last, E9, is answered as the two
  // UTF-8 bytes C3 A9. The case in the machine's order has its low byte first and so presumes a
  // little-endian machine.
  const Case cases[] = {
      {"UTF-32 big endian", std::string("\0\0\0q\0\0\0v\0\0\0\xE9", 12), 0x18000100u, 3,
       "qv\xC3\xA9"},
      {"UTF-32 little endian", std::string("q\0\0\0v\0\0\0\xE9\0\0\0", 12), 0x1C000100u, 3,
       "qv\xC3\xA9"},
      {"UTF-32 in the machine's order", std::string("q\0\0\0x\0\0\0", 8), 0x0C000100u, 2, "qx"},
      {"UTF-16 big endian", std::string("\0q\0w", 4), 0x10000100u, 2, "qw"},
      {"UTF-8 holding a zero byte", std::string("qvx-a\0b", 7), 0x08000100u, 7, "qvx-a"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image per case is needed, since the first two cases spell the same name. The earlier
    // image is destroyed at the end of its turn and frees the name; otherwise the second setName
    // would be refused.
    host::Object image = LoadedImage();
    EXPECT_TRUE(host().call<bool>(image, set,
                                  host::String::bytes(c.bytes.data(), c.bytes.size(), c.encoding)));
    id name = objc::send<id>(Held(image), objc::sel<"name">());
    // NSString and CFStringRef are toll-free bridged, so the pointer can be used as it is. The
    // length is asked of Cocoa's own string because the name row would hide whatever follows a
    // zero character.
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(static_cast<const void *>(name))),
              static_cast<CFIndex>(c.cocoa_length));
    EXPECT_EQ(host().call<host::String>(image, get).text(), c.answered);
  }
}

TEST_F(AttributeRows, TheBackgroundColourComesBackAsOneWrapperWhileItLives) {
  host::Object image = LoadedImage();
  host::Object clear = Background(image);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear.class_name(), "NSColorQVX");
  EXPECT_EQ(host().call<double>(clear, "Alpha as double"), 0.0) << "Cocoa's clear colour";
  host::Object again = Background(image);
  EXPECT_EQ(again.get(), clear.get());
  // The two references are clear and again. The registry's own entry is not counted, which is why
  // the wrapper can go away once both are dropped.
  EXPECT_EQ(clear.references(), 2);

  // Once every reference is gone the entry goes too; the next read makes a new wrapper.
  id colour = Held(clear);
  // From here on colour is a bare pointer without a reference of its own. It serves only for
  // looking up and comparing and is sent no message.
  clear = host::Object();
  again = host::Object();
  EXPECT_EQ(RegisteredWrapper(colour), nullptr);
  host::Object made_anew = Background(image);
  EXPECT_EQ(Held(made_anew), colour);
  EXPECT_EQ(RegisteredWrapper(colour), made_anew.get());
  EXPECT_EQ(made_anew.references(), 1);
}

TEST_F(AttributeRows, AssigningAColourGivesThatWrapperBackAndNilTheDefault) {
  host::Object image = LoadedImage();
  host::Object red = Color(1, 0, 0, 1);
  host().set(image, "backgroundColor as variant", red);
  // Compares object identity, not colour components: the image must hold the very object that red
  // wraps.
  EXPECT_EQ(objc::send<id>(Held(image), objc::sel<"backgroundColor">()), Held(red));
  EXPECT_EQ(Background(image).get(), red.get());
  // The wrapper returned by Background in the line above was a temporary and is already released.
  // The count of 1 shows that assigning the colour took no lasting reference to the wrapper.
  EXPECT_EQ(red.references(), 1);

  host().set(image, "backgroundColor as variant", nullptr);
  host::Object clear = Background(image);
  // red is still alive, so the new wrapper cannot have reused its address and the comparison means
  // something.
  EXPECT_NE(clear.get(), red.get());
  EXPECT_EQ(host().call<double>(clear, "Alpha as double"), 0.0);
  EXPECT_EQ(TakeExceptionMessage(), "");
}

TEST_F(AttributeRows, AValueThatIsNoColourLeavesTheBackgroundAsItWas) {
  host::Object image = LoadedImage();
  host::Object green = Color(0, 1, 0, 1);
  host().set(image, "backgroundColor as variant", green);
  host::Object other_image = LoadedImage();
  host::Array reps = host().call<host::Array>(other_image, "representations as NSImageRepQVX()");
  // The cases hold references to their values for the whole loop, so no wrapper goes away between
  // the assignment and the checks.
  struct Case {
    const char *what;
    host::Object value;
  } cases[] = {
      {"an image wrapper", other_image},
      {"a representation wrapper", reps.at(0)},
      {"a size, whose first word is no object", Size(12.0, 8.0)},
      {"a colour wrapper holding no colour", host().make("NSColorQVX")},
      {"an exception object", host().make("NSExceptionQVX")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host().set(image, "backgroundColor as variant", c.value);
    EXPECT_EQ(TakeExceptionMessage(), "");
    // Being ignored differs from being taken as nil, which would bring back the clear colour. That
    // matters most for the colour wrapper that holds nothing: green has to survive it as well.
    EXPECT_EQ(Background(image).get(), green.get());
  }
}

TEST_F(AttributeRows, AHandleTheRegistryDoesNotVouchForIsIgnored) {
  host::Object image = LoadedImage();
  host::Object blue = Color(0, 0, 1, 1);
  // With blue in place first, an ignored assignment can be told from one treated as nil, which
  // would leave the clear colour.
  host().set(image, "backgroundColor as variant", blue);
  // Host code pointed red's Handle at a colour no wrapper is entered for: nothing tells such a
  // Handle from any other integer, so it is not handed to Cocoa.
  host::Object red = Color(1, 0, 0, 1);
  // Kept so that the wrapper can get its own colour back at the end; the slot is about to be
  // overwritten without releasing what it holds.
  id red_colour = Held(red);
  id stray = objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">());
  // HeldObject gives a reference to the wrapper's slot, so this replaces the held pointer
  // directly. The retain is balanced by the release below.
  HeldObject(red.get()) = objc_retain(stray);
  host().set(image, "backgroundColor as variant", red);
  EXPECT_EQ(objc::send<id>(Held(image), objc::sel<"backgroundColor">()), Held(blue));
  // The order matters: the release reads the slot while it still holds the stray colour, and only
  // then is red's own colour put back. The wrapper's destructor then finds the object it was made
  // with.
  objc_release(HeldObject(red.get()));
  HeldObject(red.get()) = red_colour;
  EXPECT_EQ(TakeExceptionMessage(), "");
}

TEST_F(AttributeRows, RepresentationsAddedAndRemovedChangeTheCount) {
  host::Object image = LoadedImage();
  host::Object other = LoadedImage();
  host::Array reps = host().call<host::Array>(other, "representations as NSImageRepQVX()");
  // rep and reps keep this wrapper alive, which the identity check on the second element below
  // relies on.
  host::Object rep = reps.at(0);
  ASSERT_EQ(Count(image), 1);
  host().call<void>(image, "addRepresentation(img as NSImageRepQVX)", rep);
  EXPECT_EQ(Count(image), 2);
  host::Array now = host().call<host::Array>(image, "representations as NSImageRepQVX()");
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now.item(1), rep.get()) << "the same wrapper, found through the registry";
  host().call<void>(image, "addRepresentation(img as NSImageRepQVX)", nullptr);
  host().call<void>(image, "removeRepresentation(img as NSImageRepQVX)", nullptr);
  EXPECT_EQ(Count(image), 2) << "nil adds and removes nothing";
  host().call<void>(image, "removeRepresentation(img as NSImageRepQVX)", rep);
  EXPECT_EQ(Count(image), 1);
  EXPECT_EQ(Count(other), 1) << "the image it came from still has it";
  host().call<void>(image, "removeRepresentation(img as NSImageRepQVX)", rep);
  EXPECT_EQ(Count(image), 1) << "one it does not hold is no error";
  EXPECT_EQ(TakeExceptionMessage(), "");
}

TEST_F(AttributeRows, ACocoaExceptionBecomesAHostExceptionAndTheNeutralResult) {
  // Host code pointed Handle at a colour: every message the image rows send raises.
  host::Object image = host().make("NSImageQVX");
  id colour = objc::send<id>(objc::cls<"NSColor">(),
                             objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(), 1.0f, 1.0f,
                             1.0f, 1.0f);
  // The colour comes from a class method that gives the caller no ownership, so the wrapper needs
  // a reference of its own.
  HeldObject(image.get()) = objc_retain(colour);  // the destructor releases it
  EXPECT_EQ(host().get<int32_t>(image, "cacheMode as integer"), 0);
  // Each check also takes the pending exception away, so the next one sees only what its own call
  // raised. The empty message at the end of the test depends on this.
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  EXPECT_FALSE(host().call<bool>(image, "setName(value as String) as Boolean",
                                 host::String::utf8("qvx-never-taken")));
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  EXPECT_EQ(host().call<double>(image, "width as double"), 0.0);
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  // The row gives no object at all when Cocoa raises, rather than a size object of 0 by 0.
  EXPECT_FALSE(host().get<host::Object>(image, "size as NSSizeQVX"));
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  // This row has no result, so the exception is the only sign that the message was sent.
  host().call<void>(image, "recache");
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
  host().call<void>(image, "_NSImageClass");
  EXPECT_EQ(TakeExceptionMessage(), "") << "a row that sends nothing raises nothing";
}

}  // namespace
}  // namespace qvxtest
