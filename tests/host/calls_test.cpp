// Typed calls of rows by their declarations: arguments in order and in their ABI types,
// owned results, checks of the C++ types, exceptions raised by the bundle, the message box,
// and entries the host is told to answer nil for.
#include "host_fixture.hpp"

namespace {

// The declaration text both finds the row and tells the host which argument and result types to
// check the C++ types against.
constexpr const char *kMix = "Mix(a as integer, b as double, c as boolean, d as string) as double";
// Integers stand at both ends of a long run of doubles, so a wrong size or position for one
// argument shifts the values after it.
constexpr const char *kDrawAtRect =
    "DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, "
    "h as double, SourceX as double, SourceY as double, SourceW as double, SourceH as double, "
    "operation as integer, fraction as double) as boolean";
constexpr const char *kDrawPicture =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
    "sx as Integer, sy as Integer, sw as Integer, sh as Integer )";

TEST_F(HostTest, ArgumentsArriveInOrderAndInTheirTypes) {
  host::Object object = host.make("FakeImageQVX");
  // The row adds up its arguments, with 100 for true and the length of the string: 2 + 0.5 + 100 +
  // 3 = 105.5.
  EXPECT_EQ(host.call<double>(object, kMix, int32_t{2}, 0.5, true, host::String::utf8("abc")),
            105.5);
  // False and a nil string add nothing: -2 + 0.25 = -1.75.
  EXPECT_EQ(host.call<double>(object, kMix, int32_t{-2}, 0.25, false, nullptr), -1.75);
  EXPECT_TRUE(host.call<bool>(object, kDrawAtRect, int32_t{7}, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0,
                              8.0, int32_t{2}, 0.5));
  // The bundle prints doubles with %g, so 1.0 appears as 1. The result is true because the first
  // argument is not 0.
  EXPECT_EQ(last_call(), "DrawIntoCGContextAtRect(7, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0.5)");
  host.call(object, kDrawPicture, nullptr, int32_t{1}, int32_t{2}, int32_t{3}, int32_t{4},
            int32_t{5}, int32_t{6}, int32_t{7}, int32_t{8});
  EXPECT_EQ(last_call(), "DrawPicture(nil, 1, 2, 3, 4, 5, 6, 7, 8)");
}

TEST_F(HostTest, BooleansTravelAsOneByteEachWay) {
  host::Object object = host.make("FakeImageQVX");
  // The row returns the opposite of its argument, so neither a constant result nor an argument
  // handed straight back could pass both checks.
  EXPECT_FALSE(host.call<bool>(object, "IsOn(flag as boolean) as boolean", true));
  EXPECT_TRUE(host.call<bool>(object, "IsOn(flag as boolean) as boolean", false));
}

TEST_F(HostTest, DeclarationsMatchCaseInsensitively) {
  host::Object object = host.make("FakeImageQVX");
  EXPECT_EQ(host.call<double>(object,
                              "MIX(A AS INTEGER, B AS DOUBLE, C AS BOOLEAN, D AS STRING) AS DOUBLE",
                              int32_t{1}, 1.0, false, nullptr),
            2.0);
}

TEST_F(HostTest, ResultsComeBackWithTheReferenceTheBundleHandedOver) {
  host::Object object = host.make("FakeImageQVX");
  // The single byte E9 is not valid UTF-8, so a conversion on the way in or out would change it.
  host::String text = host::String::bytes("\xE9", 1, 0);
  host::String echoed = host.call<host::String>(object, "Echo(text as string) as String", text);
  // Echo builds a new string, so the result has another address and one reference of its own.
  EXPECT_NE(echoed.get(), text.get());
  EXPECT_EQ(echoed.references(), 1);
  EXPECT_EQ(echoed.bytes(), "\xE9");
  EXPECT_EQ(echoed.encoding(), 0u);
  host::Object twin = host.call<host::Object>(object, "Twin as FakeImageQVX");
  // Twin locks its receiver and returns it: one object, now with two handles that each own a
  // reference.
  EXPECT_EQ(twin.get(), object.get());
  EXPECT_EQ(object.references(), 2);
  // Asking for the raw REALstring leaves its reference with the caller. Adopting it into a
  // temporary gives that reference up at once; without this the string would leak.
  REALstring raw = host.call<REALstring>(object, "Echo(text as string) as String", text);
  host::String::adopt(raw);
}

TEST_F(HostTest, AssignableRowsCallTheGetterAndTheSetter) {
  host::Object object = host.make("FakeImageQVX");
  host.set(object, "cacheMode as integer", int32_t{3});
  EXPECT_EQ(host.get<int32_t>(object, "cacheMode as integer"), 3);
  // The handle fills bytes 0 to 3, so the cache mode starts at byte 4. On a little-endian machine
  // that byte holds the whole of a small value such as 3.
  EXPECT_EQ(object.data()[4], 3) << "the fake keeps it in its second word";
  host.set(object, "visible as Boolean", true);
  EXPECT_TRUE(host.get<bool>(object, "visible as Boolean"));
}

TEST_F(HostTest, ConstructorRowsRunAfterTheClassConstructor) {
  int32_t constructed = counter("constructor");
  host::Object plain = host.make_with("FakeImageQVX", "Constructor");
  // The class constructor writes nothing to the instance, so the 1 can only come from the
  // Constructor row.
  EXPECT_EQ(host.get<int32_t>(plain, "cacheMode as integer"), 1);
  host::Object with_data =
      host.make_with("FakeImageQVX", "Constructor(data as string)", host::String::utf8("abc"));
  EXPECT_EQ(last_call(), "Constructor(data=abc)");
  // The class constructor runs once for each object made, whichever Constructor row follows it.
  EXPECT_EQ(counter("constructor"), constructed + 2);
  // This runs a second Constructor row on an object that already exists.
  host.construct(with_data, "Constructor(image as Picture, mask as picture=nil)", nullptr, nullptr);
  EXPECT_EQ(last_call(), "Constructor(image=nil, mask=nil)");
  // The row exists, but it is a method and not a constructor, so it is turned down here.
  EXPECT_THROW(host.construct(with_data, "Twin as FakeImageQVX"), std::logic_error);
}

TEST_F(HostTest, SharedMethodsTakeNoReceiver) {
  EXPECT_TRUE(host.call_shared<bool>("FakeImageQVX", "HasEntry(name as string) as boolean",
                                     host::String::utf8("REALBuildString")));
  // The class name is found in any case. The entry name is a plain argument, which the bundle
  // passes to the resolver as it is.
  EXPECT_FALSE(host.call_shared<bool>("fakeimageqvx", "HasEntry(name as string) as boolean",
                                      host::String::utf8("NoSuchEntry")));
}

// A call the checks must stop before the bundle runs, and what the message must say.
struct MistakeCase {
  // Names the case in failure messages.
  const char *what;
  // Makes the call with one mistake in it; the object passed is a live FakeImageQVX.
  std::function<void(host::Host &, const host::Object &)> call;
  // A part of the expected error text, searched for within the whole message.
  const char *message;
};

// A case has to be right in all but one respect, or an earlier check would answer with another
// message. The literal 2 is an int and passes for Integer, so where it stands first the error is
// about a later argument, the argument count or the result.
const MistakeCase kMistakes[] = {
    {"double for Integer",
     [](host::Host &h, const host::Object &o) { h.call<double>(o, kMix, 2.0, 0.5, true, nullptr); },
     "argument 1 (a as Integer) given as double"},
    {"int for Double",
     [](host::Host &h, const host::Object &o) { h.call<double>(o, kMix, 2, 1, true, nullptr); },
     "argument 2 (b as Double) given as int32_t"},
    {"nil for Boolean",
     [](host::Host &h, const host::Object &o) {
       // The nil for the string is allowed, so only the third argument is wrong.
       h.call<double>(o, kMix, 2, 1.0, nullptr, nullptr);
     },
     "argument 3 (c as Boolean) given as nullptr"},
    {"result type",
     [](host::Host &h, const host::Object &o) { h.call<int32_t>(o, kMix, 2, 1.0, true, nullptr); },
     "the result is double, the call expects int32_t"},
    {"result discarded",
     [](host::Host &h, const host::Object &o) { h.call(o, "Twin as FakeImageQVX"); },
     "the result is an object, the call expects void"},
    {"argument count",
     [](host::Host &h, const host::Object &o) { h.call<double>(o, kMix, 2, 1.0); },
     "declared with 4 arguments, called with 2"},
    {"object of another class",
     [](host::Host &h, const host::Object &o) {
       // The argument is a live object, so its class alone is at fault. FakeExceptionQVX has no
       // destructor, so the end of this temporary does not write to the bundle's last call.
       h.call<int32_t>(o, "Adopt(other as FakeImageQVX) as integer", h.make("FakeExceptionQVX"));
     },
     "argument 1 (other as FakeImageQVX) is a FakeExceptionQVX, not a FakeImageQVX"},
    {"address that is no object",
     [](host::Host &h, const host::Object &o) {
       // Static storage is zeroed and stays valid, so the address can be read even though no
       // object lives there.
       static int32_t word;
       h.call<int32_t>(o, "Adopt(other as FakeImageQVX) as integer",
                       reinterpret_cast<REALobject>(&word));
     },
     "is not a live host object"},
    {"unknown row", [](host::Host &h, const host::Object &o) { h.call(o, "Mix"); },
     "call of \"Mix\": class FakeImageQVX has no such row"},
    {"nil receiver",
     [](host::Host &h, const host::Object &) { h.call(host::Object(), "_FakeClass"); },
     "which is not a live host object"},
    {"shared row called as method",
     [](host::Host &h, const host::Object &o) { h.call<host::String>(o, "LastCall as String"); },
     "has no such row"},
    {"unknown class",
     [](host::Host &h, const host::Object &) { h.call_shared<bool>("NoSuchQVX", "X as boolean"); },
     "no class \"NoSuchQVX\""},
    {"get of a method",
     [](host::Host &h, const host::Object &o) { h.get<int32_t>(o, "ReadHandle as integer"); },
     "is a method, not an assignable row"},
    {"set of the wrong type",
     [](host::Host &h, const host::Object &o) { h.set(o, "cacheMode as integer", true); },
     "the assigned value (Integer) given as bool"},
};

TEST_F(HostTest, CallsThatDisagreeWithTheDeclarationAreStoppedBeforeTheBundleRuns) {
  host::Object object = host.make("FakeImageQVX");
  for (const MistakeCase &c : kMistakes) {
    // Read afresh for each case, to be compared once the case is over.
    std::string before = last_call();
    try {
      c.call(host, object);
      // Reached only when nothing was thrown. The failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::logic_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_EQ(last_call(), before) << c.what;
  }
}

TEST_F(HostTest, RaisedExceptionWaitsForTheCallerAfterTheCallReturns) {
  host::Object object = host.make("FakeImageQVX");
  // The call returns normally; the host keeps the exception pending and does not throw it through
  // the bundle's code.
  host.call(object, "Raise(message as string)", host::String::utf8("A Cocoa boom was not handled"));
  EXPECT_EQ(host.counts().pending_exceptions, 1u);
  std::optional<host::Object> exception = host.take_exception();
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->class_name(), "FakeExceptionQVX");
  EXPECT_EQ(exception->references(), 1) << "the host took over the bundle's one reference";
  EXPECT_EQ(host.string_property(*exception, "Message"), "A Cocoa boom was not handled");
  // Nobody set Reason, and an unset string property reads as empty text.
  EXPECT_EQ(host.string_property(*exception, "Reason"), "");
  EXPECT_FALSE(host.take_exception());
}

TEST_F(HostTest, ALaterRaiseReplacesTheEarlierOne) {
  host::Object object = host.make("FakeImageQVX");
  host.call(object, "Raise(message as string)", host::String::utf8("first"));
  host.call(object, "Raise(message as string)", host::String::utf8("second"));
  // The host held the only reference to the first exception, so replacing it must destroy it. A
  // count of 2 would mean a leak.
  EXPECT_EQ(host.counts().objects.at("FakeExceptionQVX"), 1u);
  EXPECT_EQ(host.string_property(*host.take_exception(), "Message"), "second");
}

TEST_F(HostTest, RaiseOfAnAddressThatIsNoObjectIsIgnored) {
  int32_t word = 0;
  testing::internal::CaptureStderr();
  // Neither a stray address nor nil may leave an exception pending.
  entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(reinterpret_cast<REALobject>(&word));
  entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("RuntimeRaiseException of"),
            std::string::npos);
  EXPECT_FALSE(host.take_exception());
}

TEST_F(HostTest, MsgBoxWritesToStandardErrorOrToTheCapture) {
  host::Object object = host.make("FakeImageQVX");
  testing::internal::CaptureStderr();
  host.call(object, "Shout(text as string)", host::String::utf8("The application will quit now."));
  // The host adds the line end; the bundle's text has none.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The application will quit now.\n");
  std::vector<std::string> shown;
  host.capture_msgbox([&](const std::string &text) { shown.push_back(text); });
  // The length is given because the text contains a zero byte. E9 00 is read as one little-endian
  // 16-bit character, U+00E9, and reaches the capture as the UTF-8 bytes C3 A9. A nil text arrives
  // as an empty string.
  host.call(object, "Shout(text as string)", host::String::bytes("\xE9\0", 2, 0x0100));
  host.call(object, "Shout(text as string)", nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"\xC3\xA9", ""}));
}

TEST_F(HostTest, EntriesToldToAnswerNilAreNilUntilReset) {
  // The names stay unanswered until answer_all_entries is called; other entries are not affected.
  host.answer_nil_for({"RegisterPluginVersion", "PluginNewInstance"});
  EXPECT_EQ(host::resolve_entry("RegisterPluginVersion"), nullptr);
  EXPECT_EQ(host::resolve_entry("PluginNewInstance"), nullptr);
  EXPECT_NE(host::resolve_entry("REALLockObject"), nullptr);
  // Asks from inside the bundle, which looks the name up at each call and so sees the change at
  // once.
  auto has_entry = [&](const char *name) {
    return host.call_shared<bool>("FakeImageQVX", "HasEntry(name as string) as boolean",
                                  host::String::utf8(name));
  };
  EXPECT_FALSE(has_entry("PluginNewInstance")) << "the bundle's resolver answers nil as well";
  host.answer_all_entries();
  EXPECT_TRUE(has_entry("PluginNewInstance"));
  EXPECT_TRUE(has_entry("RegisterPluginVersion"));
}

TEST_F(HostTest, ResolverAnswersEveryServedEntryAndNilForTheRest) {
  for (const std::string &name : host::served_entries()) {
    EXPECT_NE(host::resolve_entry(name.c_str()), nullptr) << name;
  }
  // The resolver handed to bundles and the direct lookup must give the same address.
  EXPECT_EQ(host.resolver()("PluginNewInstance"), host::resolve_entry("PluginNewInstance"));
  // Entry names are matched exactly, unlike declarations: REALBuildString is served,
  // realbuildstring is not.
  for (const char *name : {"realfsreffromfolderitem", "realbuildstring", "", "NoSuchEntry"}) {
    EXPECT_EQ(host::resolve_entry(name), nullptr) << name;
  }
  EXPECT_EQ(host::resolve_entry(nullptr), nullptr);
}

TEST_F(HostTest, LoadObjectMethodFindsARowByItsSignature) {
  auto load = entry<REALLoadObjectMethodProc>("REALLoadObjectMethod");
  host::Object object = host.make("FakeImageQVX");
  // The function stored in the row is what the lookup has to return.
  void *draw = host.method_row(object.get(), kDrawPicture).function;
  EXPECT_EQ(load(object.get(), kDrawPicture), draw);
  // Only the name and the parameter types have to agree: a Picture followed by eight Integers.
  EXPECT_EQ(load(object.get(),
                 "drawpicture(pic as picture, a as integer, b as integer, "
                 "c as integer, d as integer, e as integer, f as integer, "
                 "g as integer, h as integer)"),
            draw)
      << "parameter names and spacing do not matter";
  // The name is right but eight parameters are missing. This, the unfinished declaration and the
  // nil arguments all give nil, with no exception.
  EXPECT_EQ(load(object.get(), "DrawPicture(p as Picture)"), nullptr);
  EXPECT_EQ(load(object.get(), "DrawPicture("), nullptr);
  EXPECT_EQ(load(object.get(), nullptr), nullptr);
  EXPECT_EQ(load(nullptr, kDrawPicture), nullptr);
}

TEST_F(HostTest, ConstantsReadAsTheirValues) {
  // std::get throws when the value has another type, so these lines check the type as well as the
  // value. FakeMask is written &hFFFFFFFF, which as a signed 32-bit integer is -1, and a doubled
  // quote inside a string constant stands for one quote.
  EXPECT_EQ(std::get<int32_t>(host.constant_value("FakeImageQVX", "FakeMatchesDevice")), 0);
  EXPECT_EQ(std::get<double>(host.constant_value("FakeImageQVX", "fakeratio")), 1.5);
  EXPECT_EQ(std::get<int32_t>(host.constant_value("FakeImageQVX", "FakeMask")), -1);
  EXPECT_EQ(std::get<host::String>(host.constant_value("FakeImageQVX", "FakeGreeting")).text(),
            "hi \"there\"");
  EXPECT_EQ(host.constant("FakeImageQVX", "FakeGreeting").declaration.type.kind,
            host::TypeKind::String);
  EXPECT_THROW(host.constant("FakeImageQVX", "NoSuchConstant"), std::logic_error);
}

}  // namespace
