// NSArray and NSMutableArray: elements retained while held, index errors as NSRangeException,
// enumeration, equality-based and identity-based searches and removals.
#include <vector>

#include "foundation_test_support.hpp"

namespace {

using ArrayTest = LeakCheckedTest;

// The classes are handed out as plain objects, so class messages go through the same objc::send as
// instance messages.
id ArrayClass() { return reinterpret_cast<id>(objc::cls<"NSArray">()); }
id MutableClass() { return reinterpret_cast<id>(objc::cls<"NSMutableArray">()); }
unsigned Count(id array) { return objc::send<unsigned>(array, objc::sel<"count">()); }
id At(id array, unsigned i) { return objc::send<id>(array, objc::sel<"objectAtIndex:">(), i); }
void Add(id array, id object) { objc::send<void>(array, objc::sel<"addObject:">(), object); }

// Reads by count and index instead of by enumerator, so the comparisons in other tests do not
// depend on enumeration working.
std::vector<std::string> Texts(id array) {
  std::vector<std::string> texts;
  for (unsigned i = 0; i < Count(array); ++i) texts.push_back(TextOf(At(array, i)));
  return texts;
}

TEST_F(ArrayTest, IndexPastTheEndRaisesRangeExceptionAsNSException) {
  // One element makes 0 the only valid index, so 1 is the first one beyond the bounds.
  id array = objc::send<id>(ArrayClass(), objc::sel<"arrayWithObject:">(), Str("only"));
  try {
    At(array, 1u);
    FAIL() << "objectAtIndex: past the end returned";
  } catch (const objc::Exception &e) {
    ASSERT_TRUE(objc::is_kind_of(e.object(), objc::cls<"NSException">()));
    id name = objc::send<id>(e.object(), objc::sel<"name">());
    EXPECT_TRUE(CFEqual(name, NSRangeException));
    EXPECT_EQ(TextOf(objc::send<id>(e.object(), objc::sel<"reason">())),
              "*** -[NSArray objectAtIndex:]: index 1 beyond bounds [0 .. 0]");
  }
  id empty = objc::send<id>(ArrayClass(), objc::sel<"array">());
  EXPECT_EQ(NameOfRaised([&] { At(empty, 0u); }), "NSRangeException");
}

TEST_F(ArrayTest, ElementsAreRetainedWhileHeld) {
  // The creator's reference is 1, and each of the two adds retains once more even though the
  // object is the same, which makes 3. Removing one entry leaves 2, and the array's end leaves 1.
  // The array comes from alloc and init so that objc_release ends it at once; an autoreleased one
  // would last until the fixture drains its pool.
  CFStringRef element = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
  id array =
      objc::send<id>(objc::send<id>(MutableClass(), objc::sel<"alloc">()), objc::sel<"init">());
  Add(array, AsId(element));
  Add(array, AsId(element));
  EXPECT_EQ(CFGetRetainCount(element), 3);
  objc::send<void>(array, objc::sel<"removeObjectAtIndex:">(), 0u);
  EXPECT_EQ(CFGetRetainCount(element), 2);
  objc_release(array);
  EXPECT_EQ(CFGetRetainCount(element), 1) << "deallocating the array releases what it holds";
  CFRelease(element);
}

TEST_F(ArrayTest, EnumeratorVisitsEveryElementInOrder) {
  // The nil ends the variable argument list. It is cast so that it is passed as an object pointer
  // like the arguments before it.
  id array = objc::send<id>(ArrayClass(), objc::sel<"arrayWithObjects:">(), Str("a"), Str("b"),
                            Str("c"), static_cast<id>(nullptr));
  id enumerator = objc::send<id>(array, objc::sel<"objectEnumerator">());
  std::vector<std::string> seen;
  while (id object = objc::send<id>(enumerator, objc::sel<"nextObject">()))
    seen.push_back(TextOf(object));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  // Asking again after the end is allowed and gives nil once more.
  EXPECT_EQ(objc::send<id>(enumerator, objc::sel<"nextObject">()), nullptr) << "stays at the end";
}

TEST_F(ArrayTest, EnumeratorKeepsItsArrayAlive) {
  id array =
      objc::send<id>(objc::send<id>(MutableClass(), objc::sel<"alloc">()), objc::sel<"init">());
  Add(array, Str("x"));
  id enumerator = objc::send<id>(array, objc::sel<"objectEnumerator">());
  // This gives up the test's only reference, so if the array is still live, the enumerator must be
  // holding it. The check comes before the next message, which would otherwise reach a dead
  // object.
  objc_release(array);
  ASSERT_TRUE(objc::is_live(array));
  EXPECT_EQ(TextOf(objc::send<id>(enumerator, objc::sel<"nextObject">())), "x");
}

TEST_F(ArrayTest, SearchesCompareWithIsEqual) {
  id array = objc::send<id>(MutableClass(), objc::sel<"array">());
  Add(array, Str("one"));
  Add(array, Str("two"));
  EXPECT_TRUE(objc::send<BOOL>(array, objc::sel<"containsObject:">(), Str("two")));
  EXPECT_EQ(objc::send<unsigned>(array, objc::sel<"indexOfObject:">(), Str("two")), 1u);
  EXPECT_FALSE(objc::send<BOOL>(array, objc::sel<"containsObject:">(), Str("three")));
  // The constant is cast to the type the index is read back as, so that both sides compare as
  // unsigned.
  EXPECT_EQ(objc::send<unsigned>(array, objc::sel<"indexOfObject:">(), Str("three")),
            static_cast<unsigned>(NSNotFound));
  EXPECT_EQ(TextOf(objc::send<id>(array, objc::sel<"lastObject">())), "two");
}

TEST_F(ArrayTest, RemoveObjectTakesEqualElementsAndIdenticalToOnlyTheSameObject) {
  id shared = Str("same");
  id array = objc::send<id>(MutableClass(), objc::sel<"array">());
  // The array is now shared, another "same", "keep", shared. Removal by identity takes both places
  // of `shared` and leaves the equal string in the middle. Removal by equality then takes that one
  // too, although the argument is yet another string.
  for (id object : {shared, Str("same"), Str("keep"), shared}) Add(array, object);

  objc::send<void>(array, objc::sel<"removeObjectIdenticalTo:">(), shared);
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"same", "keep"}));

  objc::send<void>(array, objc::sel<"removeObject:">(), Str("same"));
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"keep"}));

  objc::send<void>(array, objc::sel<"insertObject:atIndex:">(), Str("first"), 0u);
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"first", "keep"}));
  objc::send<void>(array, objc::sel<"removeAllObjects">());
  EXPECT_EQ(Count(array), 0u);
}

TEST_F(ArrayTest, MisuseRaisesNamedExceptions) {
  id array = objc::send<id>(MutableClass(), objc::sel<"array">());
  id immutable = objc::send<id>(ArrayClass(), objc::sel<"array">());
  EXPECT_EQ(NameOfRaised([&] { Add(array, nullptr); }), "NSInvalidArgumentException");
  // In an empty array index 0 is the place at the end, so 1 is the first that would leave a gap.
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<void>(array, objc::sel<"insertObject:atIndex:">(), Str("x"), 1u);
            }),
            "NSRangeException");
  EXPECT_EQ(NameOfRaised([&] { objc::send<void>(array, objc::sel<"removeObjectAtIndex:">(), 0u); }),
            "NSRangeException");
  EXPECT_EQ(NameOfRaised([&] { Add(immutable, Str("x")); }), "NSInvalidArgumentException")
      << "an immutable array does not answer addObject:";
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(ArrayClass(), objc::sel<"arrayWithObject:">(),
                             static_cast<id>(nullptr));
            }),
            "NSInvalidArgumentException");
}

TEST_F(ArrayTest, FactoriesMakeTheClassTheyAreSentTo) {
  id mutable_array = objc::send<id>(MutableClass(), objc::sel<"arrayWithObject:">(), Str("a"));
  // The exact class is compared, because a test with is_kind_of would also accept a subclass, and
  // NSMutableArray is a subclass of NSArray. The add that follows shows that the result can really
  // be changed.
  EXPECT_EQ(object_getClass(mutable_array), objc::cls<"NSMutableArray">());
  Add(mutable_array, Str("b"));
  EXPECT_EQ(Count(mutable_array), 2u);
  EXPECT_EQ(object_getClass(objc::send<id>(ArrayClass(), objc::sel<"array">())),
            objc::cls<"NSArray">());
}

TEST_F(ArrayTest, DescriptionListsTheElements) {
  id array =
      objc::send<id>(ArrayClass(), objc::sel<"arrayWithObjects:">(), Str("a"),
                     objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithInt:">(), 2),
                     static_cast<id>(nullptr));
  // Each element stands on its own line by its own description, indented by four spaces, with
  // commas between them and none after the last. An empty array has no line breaks at all.
  EXPECT_EQ(TextOf(objc::send<id>(array, objc::sel<"description">())), "(\n    a,\n    2\n)");
  EXPECT_EQ(TextOf(objc::send<id>(objc::send<id>(ArrayClass(), objc::sel<"array">()),
                                  objc::sel<"description">())),
            "()");
}

TEST_F(ArrayTest, CreationFaultsAnswerNil) {
  for (int nth : {1, 2}) {  // the array, then its first storage
    // In the second round the array object already exists when its storage fails, so it must be
    // given back; the fixture's live count would show it left over.
    qvx_fault_arm("ns.alloc", nth, 0);
    EXPECT_EQ(objc::send<id>(ArrayClass(), objc::sel<"arrayWithObject:">(), Str("a")), nullptr)
        << nth;
    // Clears a fault that was not reached, which would otherwise stay armed for whatever runs
    // next.
    qvx_fault_disarm_all();
  }
}

// An enumerator is never nil: one that cannot be made raises, so a walk of the array cannot
// take the failure for an empty array.
TEST_F(ArrayTest, AnEnumeratorThatCannotBeMadeRaises) {
  // The array is made before anything is armed, so the fault strikes the making of the enumerator
  // and not that of the array.
  id array = objc::send<id>(ArrayClass(), objc::sel<"arrayWithObject:">(), Str("a"));
  for (const char *site : {"ns.alloc", "objc.alloc"}) {
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(NameOfRaised([&] { objc::send<id>(array, objc::sel<"objectEnumerator">()); }),
              "NSMallocException")
        << site;
    qvx_fault_disarm_all();
  }
  // The failed attempts leave the array usable: a new enumerator starts at its first element.
  id enumerator = objc::send<id>(array, objc::sel<"objectEnumerator">());
  EXPECT_EQ(TextOf(objc::send<id>(enumerator, objc::sel<"nextObject">())), "a");
}

}  // namespace
