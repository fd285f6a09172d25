// NSDictionary's messages over CF dictionaries of objects.
#include <functional>

#include "foundation_test_support.hpp"

namespace {

using DictionaryTest = LeakCheckedTest;

id DictionaryClass() { return reinterpret_cast<id>(objc::cls<"NSDictionary">()); }
// The same factory selectors are sent to both classes; the receiver decides whether the answer can
// be changed.
id MutableClass() { return reinterpret_cast<id>(objc::cls<"NSMutableDictionary">()); }
// The object comes back borrowed: it is neither retained nor copied, so callers compare it by
// pointer and don't release it. A missing key gives nil.
id Get(id dictionary, id key) {
  return objc::send<id>(dictionary, objc::sel<"objectForKey:">(), key);
}
unsigned Count(id dictionary) { return objc::send<unsigned>(dictionary, objc::sel<"count">()); }

TEST_F(DictionaryTest, OnePairFindsItsObjectByAnEqualKey) {
  id object = Str("value");
  // The object comes first and the key second, here and in the list form below.
  id d = objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObject:forKey:">(), object,
                        Str("key"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Count(d), 1u);
  // The constant string is a different object from the key that was stored, so finding the value
  // proves that keys are compared by content. The answer must be the very object put in.
  EXPECT_EQ(Get(d, AsId(CFSTR("key"))), object);
  EXPECT_EQ(Get(d, Str("other")), nullptr);
  // One of the two references is the pool's, from Str, and the other is the dictionary's.
  EXPECT_EQ(objc_retainCount(object), 2u) << "the dictionary holds a reference";
}

TEST_F(DictionaryTest, ObjectsAndKeysComeInPairsUpToNil) {
  id one = objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithInt:">(), 1);
  // Read in pairs, this is 1 under "NSImageCompressionFactor" and "yes" under "dither". The
  // closing nil is cast because a bare nullptr would be passed as std::nullptr_t and not as an id.
  id d = objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObjectsAndKeys:">(), one,
                        Str("NSImageCompressionFactor"), Str("yes"), Str("dither"),
                        static_cast<id>(nullptr));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Count(d), 2u);
  EXPECT_EQ(Get(d, Str("NSImageCompressionFactor")), one);
  EXPECT_EQ(TextOf(Get(d, Str("dither"))), "yes");

  // Nil in the first object position ends the list at once and gives an empty dictionary, not nil.
  id empty = objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObjectsAndKeys:">(),
                            static_cast<id>(nullptr));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Count(empty), 0u);
}

TEST_F(DictionaryTest, NilObjectsAndKeysRaiseInvalidArgument) {
  // A typed variable for nil, so that the send is made with an argument of type id.
  id nil_id = nullptr;
  // Nil ends the list only where an object is due. Here it stands where the key of the first
  // object should be, which is an error.
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObjectsAndKeys:">(),
                             Str("object without key"), nil_id);
            }),
            "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObject:forKey:">(),
                             Str("object"), nil_id);
            }),
            "NSInvalidArgumentException");
  // An empty mutable dictionary is enough: the nil object has to be refused before anything is
  // stored.
  id d = objc::send<id>(MutableClass(), objc::sel<"dictionary">());
  EXPECT_EQ(NameOfRaised(
                [&] { objc::send<void>(d, objc::sel<"setObject:forKey:">(), nil_id, Str("key")); }),
            "NSInvalidArgumentException");
}

TEST_F(DictionaryTest, MutableDictionarySetsReplacesAndRemoves) {
  id d = objc::send<id>(objc::send<id>(MutableClass(), objc::sel<"alloc">()), objc::sel<"init">());
  objc::send<void>(d, objc::sel<"setObject:forKey:">(), Str("first"), Str("key"));
  // Each Str call makes its own string, so the second set must find the first entry by equality
  // and replace its value, leaving the count at 1.
  objc::send<void>(d, objc::sel<"setObject:forKey:">(), Str("second"), Str("key"));
  EXPECT_EQ(Count(d), 1u);
  EXPECT_EQ(TextOf(Get(d, Str("key"))), "second");
  objc::send<void>(d, objc::sel<"removeObjectForKey:">(), Str("key"));
  EXPECT_EQ(Count(d), 0u);
  objc_release(d);
}

TEST_F(DictionaryTest, ImmutableDictionaryRefusesChangeThroughCF) {
  id d = objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObject:forKey:">(), Str("v"),
                        Str("k"));
  // The class is compared exactly. NSMutableDictionary is a kind of NSDictionary, so a kind test
  // would let a mutable answer through.
  EXPECT_EQ(object_getClass(d), objc::cls<"NSDictionary">());
  // The cast only satisfies the compiler. The refusal comes from the object at run time, and the
  // count below shows that nothing was added before it.
  EXPECT_EQ(NameOfRaised([&] {
              CFDictionaryAddValue(static_cast<CFMutableDictionaryRef>(d), CFSTR("x"), CFSTR("y"));
            }),
            "NSInternalInconsistencyException");
  EXPECT_EQ(Count(d), 1u);
  id mutable_made = objc::send<id>(MutableClass(), objc::sel<"dictionaryWithObject:forKey:">(),
                                   Str("v"), Str("k"));
  EXPECT_EQ(object_getClass(mutable_made), objc::cls<"NSMutableDictionary">());
  // The same CF call is accepted here, which ties the refusal above to the class and not to the
  // function.
  CFDictionaryAddValue(static_cast<CFMutableDictionaryRef>(mutable_made), CFSTR("x"), CFSTR("y"));
  EXPECT_EQ(Count(mutable_made), 2u);
}

TEST_F(DictionaryTest, CFFunctionsRefuseObjectsThatAreNotDictionaries) {
  // The cast below compiles for any id, so only a check of the object itself can tell a string
  // from a dictionary.
  id text = Str("not a dictionary");
  EXPECT_EQ(NameOfRaised([&] { CFDictionaryGetCount(static_cast<CFDictionaryRef>(text)); }),
            "NSInvalidArgumentException");
}

// As Cocoa's factories do, a dictionary whose memory cannot be had raises rather than answering
// nil, so that a caller that does not test the answer never goes on without it.
TEST_F(DictionaryTest, CreationFaultsRaiseNSMallocException) {
  const struct {
    const char *factory;
    // Each entry makes its dictionary only when called, after the fault is armed. Keys and values
    // are constant strings, so no Str call can use up the failure meant for the dictionary.
    std::function<id()> make;
  } factories[] = {
      {"dictionaryWithObject:forKey:",
       [] {
         return objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObject:forKey:">(),
                               AsId(CFSTR("v")), AsId(CFSTR("k")));
       }},
      {"dictionaryWithObjectsAndKeys:",
       [] {
         return objc::send<id>(DictionaryClass(), objc::sel<"dictionaryWithObjectsAndKeys:">(),
                               AsId(CFSTR("v")), AsId(CFSTR("k")), static_cast<id>(nullptr));
       }},
      {"mutable dictionary",
       [] { return objc::send<id>(MutableClass(), objc::sel<"dictionary">()); }},
  };
  for (const auto &f : factories) {
    // Either site may fail first, and the caller must see the same exception for both.
    for (const char *site : {"cf.dictionary.create", "cf.alloc"}) {
      SCOPED_TRACE(testing::Message() << f.factory << " without " << site);
      qvx_fault_arm(site, 1, 0);
      EXPECT_EQ(NameOfRaised([&] { f.make(); }), "NSMallocException");
      qvx_fault_disarm_all();
      // Once the fault is gone the same factory works again, so a failed creation leaves nothing
      // broken behind.
      EXPECT_NE(f.make(), nullptr);
    }
  }
}

}  // namespace
