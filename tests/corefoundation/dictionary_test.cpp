// CFDictionary: the callbacks it is given are called as pairs go in and out and as keys are
// looked up; add-if-absent; identity when no callbacks are given; CF-type dictionaries.
#include <map>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"

namespace {

// Keys and values are plain ints; keys compare and hash by the int they point at, so that a
// lookup with another pointer to an equal int proves the equal and hash callbacks are used.
struct CallbackLog {
  // Counted by address, not by the int behind it, so key1 and key1_again have separate counts
  // although they compare equal. Reading a count with [] adds a zero entry for an address not yet
  // seen.
  std::map<const void *, int> retains, releases;
  int equals = 0, hashes = 0, descriptions = 0;
};
// Global because the callbacks get no context argument through which a test could pass its own
// log.
CallbackLog log_;

// The dictionary stores the pointer that the retain callback returns, so this must hand back the
// item itself for the address checks in the tests to hold.
const void *CountRetain(CFAllocatorRef, const void *item) {
  ++log_.retains[item];
  return item;
}
void CountRelease(CFAllocatorRef, const void *item) { ++log_.releases[item]; }
CFStringRef DescribeInt(const void *item) {
  ++log_.descriptions;
  return CFStringCreateWithCString(nullptr, std::to_string(*static_cast<const int *>(item)).c_str(),
                                   kCFStringEncodingUTF8);
}
Boolean SameInt(const void *a, const void *b) {
  ++log_.equals;
  return *static_cast<const int *>(a) == *static_cast<const int *>(b);
}
// Ints that are equal hash alike, as SameInt requires: with differing hashes, a lookup by an equal
// key could miss the stored one.
CFHashCode HashInt(const void *item) {
  ++log_.hashes;
  return static_cast<CFHashCode>(*static_cast<const int *>(item));
}

// The leading 0 is the version of the structure. Keys need a hash callback as the last member; the
// value callbacks below have none, since values are only compared.
const CFDictionaryKeyCallBacks kIntKeys = {0,           CountRetain, CountRelease,
                                           DescribeInt, SameInt,     HashInt};
const CFDictionaryValueCallBacks kIntValues = {0, CountRetain, CountRelease, DescribeInt, SameInt};

struct DictionaryTest : LeakCheckedTest {
  void SetUp() override {
    LeakCheckedTest::SetUp();
    // Without this reset, counts from an earlier test would add to those of the next.
    log_ = CallbackLog{};
  }
  // key1 and key1_again hold the same int at two addresses, which lets a test tell equality by
  // callback from pointer identity.
  int key1 = 1, key1_again = 1, key2 = 2;
  int value_a = 100, value_b = 200, value_c = 300;
};

TEST_F(DictionaryTest, RetainsWhatGoesInAndReleasesWhatComesOut) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues);
  ASSERT_NE(d, nullptr);
  CFDictionaryAddValue(d, &key1, &value_a);
  CFDictionaryAddValue(d, &key2, &value_b);
  EXPECT_EQ(log_.retains[&key1], 1);
  EXPECT_EQ(log_.retains[&value_a], 1);

  CFDictionarySetValue(d, &key1_again, &value_c);  // an equal key: the stored key stays
  EXPECT_EQ(log_.retains[&value_c], 1);
  EXPECT_EQ(log_.releases[&value_a], 1);
  // The dictionary still holds the address of key1, so that is the key whose release is expected
  // when the dictionary goes.
  EXPECT_EQ(log_.retains[&key1_again], 0);

  CFDictionaryRemoveValue(d, &key2);
  EXPECT_EQ(log_.releases[&key2], 1);
  EXPECT_EQ(log_.releases[&value_b], 1);
  CFDictionaryRemoveValue(d, &key2);  // absent: nothing more happens
  EXPECT_EQ(log_.releases[&key2], 1);

  CFRelease(d);  // the remaining pair goes with the dictionary
  EXPECT_EQ(log_.releases[&key1], 1);
  EXPECT_EQ(log_.releases[&value_c], 1);
}

TEST_F(DictionaryTest, AddKeepsTheValueOfAPresentKey) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues);
  CFDictionaryAddValue(d, &key1, &value_a);
  CFDictionaryAddValue(d, &key1_again, &value_b);
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  EXPECT_EQ(CFDictionaryGetValue(d, &key1), &value_a);
  EXPECT_EQ(log_.retains[&value_b], 0) << "a refused pair is not retained";
  EXPECT_EQ(log_.retains[&key1_again], 0);

  CFDictionaryReplaceValue(d, &key2, &value_c);  // absent: replace adds nothing
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  CFDictionaryReplaceValue(d, &key1, &value_c);
  EXPECT_EQ(CFDictionaryGetValue(d, &key1), &value_c);
  CFRelease(d);
}

TEST_F(DictionaryTest, LookupUsesTheKeyEqualAndHashCallbacks) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues);
  CFDictionaryAddValue(d, &key1, &value_a);
  // Adding the pair may already have called both callbacks, so the counts start again from zero to
  // cover the lookup alone.
  log_.equals = log_.hashes = 0;
  EXPECT_EQ(CFDictionaryGetValue(d, &key1_again), &value_a);
  EXPECT_GE(log_.hashes, 1);
  EXPECT_GE(log_.equals, 1);
  EXPECT_TRUE(CFDictionaryContainsKey(d, &key1_again));
  EXPECT_FALSE(CFDictionaryContainsKey(d, &key2));

  // Holds the same int as value_a at another address, so comparing pointers would not find it.
  int equal_to_a = 100;
  EXPECT_TRUE(CFDictionaryContainsValue(d, &equal_to_a)) << "values compare by their callback";
  EXPECT_FALSE(CFDictionaryContainsValue(d, &value_b));
  CFRelease(d);
}

TEST_F(DictionaryTest, DescriptionUsesTheDescriptionCallbacks) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues);
  CFDictionaryAddValue(d, &key2, &value_b);
  CFStringRef text = CFCopyDescription(d);
  char buffer[64];
  ASSERT_TRUE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "{\n    2 = 200;\n}");
  // One pair makes two calls, one for the key and one for the value.
  EXPECT_EQ(log_.descriptions, 2);
  CFRelease(text);
  CFRelease(d);
}

TEST_F(DictionaryTest, NoCallbacksMeansPointerIdentity) {
  // A structure with every function null must behave like no structure at all, so both kinds run
  // through the same checks.
  CFDictionaryKeyCallBacks no_functions = {};
  CFDictionaryKeyCallBacks *key_kinds[] = {nullptr, &no_functions};
  for (CFDictionaryKeyCallBacks *keys : key_kinds) {
    SCOPED_TRACE(keys == nullptr ? "nil callbacks" : "callbacks without functions");
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, keys, nullptr);
    // Created separately so that equal text sits in two objects; a lookup that compared content
    // would merge them into one key.
    CFStringRef text = CFStringCreateWithCString(nullptr, "key", kCFStringEncodingUTF8);
    CFStringRef same_text = CFStringCreateWithCString(nullptr, "key", kCFStringEncodingUTF8);
    CFDictionaryAddValue(d, text, &value_a);
    CFDictionaryAddValue(d, same_text, &value_b);
    EXPECT_EQ(CFDictionaryGetCount(d), 2) << "equal text at two addresses is two keys";
    EXPECT_EQ(CFDictionaryGetValue(d, same_text), &value_b);
    EXPECT_EQ(CFGetRetainCount(text), 1) << "no reference is taken";
    CFRelease(d);
    // The count is unchanged after the dictionary is gone, so it did not release a key it never
    // retained. The test still owns both strings and frees them itself.
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRelease(text);
    CFRelease(same_text);
  }
}

TEST_F(DictionaryTest, PresentNilValueIsTellableFromAbsence) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  CFDictionarySetValue(d, &key1, nullptr);
  // Starts as a non-null pointer so that the null read back proves the call wrote it; it is set
  // again before the absent key, where it must stay as it was.
  const void *value = &value_a;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, &key1, &value));
  EXPECT_EQ(value, nullptr);
  value = &value_a;
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, &key2, &value));
  EXPECT_EQ(value, &value_a) << "an absent key leaves the value alone";
  // The out-pointer may be null when only the presence of the key matters.
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, &key1, nullptr));
  CFRelease(d);
}

TEST_F(DictionaryTest, CFTypeCallbacksRetainAndCompareObjects) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 4, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = CFStringCreateWithCString(nullptr, "name", kCFStringEncodingUTF8);
  CFStringRef value = CFStringCreateWithCString(nullptr, "value", kCFStringEncodingUTF8);
  CFDictionarySetValue(d, key, value);
  // One reference from the creation and one held by the dictionary make 2; removing the pairs must
  // bring both counts back to 1.
  EXPECT_EQ(CFGetRetainCount(key), 2);
  EXPECT_EQ(CFGetRetainCount(value), 2);
  // CFSTR gives an object other than key, so finding the value shows that the lookup goes by
  // content.
  EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("name")), value) << "keys compare with CFEqual";

  CFStringRef text = CFCopyDescription(d);
  char buffer[64];
  ASSERT_TRUE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "{\n    name = value;\n}");
  CFRelease(text);

  CFDictionaryRemoveAllValues(d);
  EXPECT_EQ(CFDictionaryGetCount(d), 0);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(value), 1);
  CFRelease(key);
  CFRelease(value);
  CFRelease(d);
}

TEST_F(DictionaryTest, ImmutableDictionaryHoldsItsPairsLastValueWinning) {
  // The third key equals the first, so three pairs make two entries: value_c replaces value_a,
  // which is released at once, while key1 stays as the stored key.
  const void *keys[] = {&key1, &key2, &key1_again};
  const void *values[] = {&value_a, &value_b, &value_c};
  CFDictionaryRef d = CFDictionaryCreate(nullptr, keys, values, 3, &kIntKeys, &kIntValues);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(d), 2);
  EXPECT_EQ(CFDictionaryGetValue(d, &key1), &value_c);
  EXPECT_EQ(log_.releases[&value_a], 1);
  CFRelease(d);
  EXPECT_EQ(log_.releases[&value_c], 1);
  EXPECT_EQ(log_.releases[&key1], 1);
}

TEST_F(DictionaryTest, ApplyVisitsEveryPair) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues);
  CFDictionaryAddValue(d, &key1, &value_a);
  CFDictionaryAddValue(d, &key2, &value_b);
  std::map<int, int> seen;
  // A lambda without captures converts to the plain function pointer that the call takes, so the
  // map has to travel through the context argument.
  CFDictionaryApplyFunction(
      d,
      [](const void *key, const void *value, void *context) {
        (*static_cast<std::map<int, int> *>(context))[*static_cast<const int *>(key)] =
            *static_cast<const int *>(value);
      },
      &seen);
  EXPECT_EQ(seen, (std::map<int, int>{{1, 100}, {2, 200}}));
  CFRelease(d);
}

TEST_F(DictionaryTest, NilDictionaryReadsAsEmpty) {
  // None of these calls may read through the null dictionary: the count is 0, the value null and
  // the key absent.
  EXPECT_EQ(CFDictionaryGetCount(nullptr), 0);
  EXPECT_EQ(CFDictionaryGetValue(nullptr, &key1), nullptr);
  EXPECT_FALSE(CFDictionaryContainsKey(nullptr, &key1));
}

TEST_F(DictionaryTest, CreationFaultsAnswerNil) {
  // Each site is a separate point at which creation can fail, and both the mutable and the
  // immutable constructor must answer null at each of them.
  for (const char *site : {"cf.dictionary.create", "cf.alloc", "objc.alloc"}) {
    SCOPED_TRACE(site);
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(CFDictionaryCreateMutable(nullptr, 0, &kIntKeys, &kIntValues), nullptr);
    const void *keys[] = {&key1};
    const void *values[] = {&value_a};
    // Armed anew so that the second constructor meets a fault of its own, whatever the first one
    // used up.
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(CFDictionaryCreate(nullptr, keys, values, 1, &kIntKeys, &kIntValues), nullptr);
    // This works only while nothing here reads the map with [], which would insert an entry and
    // make it non-empty.
    EXPECT_TRUE(log_.retains.empty()) << "nothing was retained for a dictionary never made";
    qvx_fault_disarm_all();
  }
  // With the faults disarmed, creation must succeed again, so the failures above left nothing
  // broken behind.
  CFMutableDictionaryRef made = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  EXPECT_NE(made, nullptr);
  CFRelease(made);
}

}  // namespace
