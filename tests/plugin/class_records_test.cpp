// The two class records, word by word, as the host will read them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "bundle/class_records.h"

namespace {

// Reads the two class records both as plain 32-bit words and through their struct fields, and
// compares them with kShapes and the rows of expected_rows.inc. The first test checks the counts,
// the table pointers and the fixed words of a record. ExpectRows then walks a method table in
// order against its expected rows. The remaining tests follow the shared method, property and
// constant pointers, whose counts the first test pins down.
struct ExpectedRow {
  const char *declaration;
  bool assignable;
  uint32_t flags;
};
#include "expected_rows.inc"

const uint32_t *Words(const void *record) { return static_cast<const uint32_t *>(record); }
// The word is taken as an address, which works where a pointer is 32 bits wide.
const char *Text(uint32_t word) { return reinterpret_cast<const char *>(word); }

struct RecordShape {
  const char *name;
  REALclassDefinition *(*record)();
  uint32_t property_count;
  uint32_t method_count;
  uint32_t constant_count;
  uint32_t shared_count;
};
const RecordShape kShapes[] = {
    {"NSImageQVX", ImageClassRecord, 1, 68, 0, 2},
    {"NSImageRepQVX", ImageRepClassRecord, 0, 10, 1, 1},
};

TEST(ClassRecords, EveryWordOfBothRecords) {
  for (const RecordShape &shape : kShapes) {
    SCOPED_TRACE(shape.name);
    // The shift makes w[1] the record's first word; w[0] lies before the record and is not read.
    const uint32_t *w = Words(shape.record()) - 1;  // w[1] .. w[25], numbered as documented
    EXPECT_EQ(w[1], 9u);
    EXPECT_STREQ(Text(w[2]), shape.name);
    EXPECT_EQ(w[3], 0u);
    EXPECT_EQ(w[4], 8u);
    EXPECT_NE(w[6], 0u);
    EXPECT_NE(w[7], 0u);
    EXPECT_EQ(w[9], shape.property_count);
    // A table pointer is set exactly when its count is not zero: NSImageRepQVX has no properties,
    // so its word 8 must be null.
    EXPECT_EQ(w[8] != 0, shape.property_count != 0);
    EXPECT_EQ(w[11], shape.method_count);
    EXPECT_NE(w[10], 0u);
    for (int i = 12; i <= 18; ++i) EXPECT_EQ(w[i], 0u) << "word " << i;
    EXPECT_EQ(w[20], shape.constant_count);
    EXPECT_EQ(w[19] != 0, shape.constant_count != 0);
    EXPECT_EQ(w[21], 4u);
    EXPECT_EQ(w[22], 0u);
    EXPECT_EQ(w[23], 0u);
    EXPECT_NE(w[24], 0u);
    EXPECT_EQ(w[25], shape.shared_count);
  }
  // Both classes share the constructor that only makes the environment ready; each has its
  // own destructor.
  EXPECT_EQ(ImageClassRecord()->constructor, ImageRepClassRecord()->constructor);
  EXPECT_NE(ImageClassRecord()->destructor, ImageRepClassRecord()->destructor);
}

// Reads n entries from both arrays with no bound of its own, so the caller must know that both are
// that long.
void ExpectRows(const REALmethodDefinition *rows, const ExpectedRow *expected, std::size_t n) {
  std::set<void *> functions;
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_STREQ(rows[i].declaration, expected[i].declaration);
    EXPECT_EQ(rows[i].flags, expected[i].flags);
    EXPECT_NE(rows[i].function, nullptr);
    EXPECT_EQ(rows[i].setter != nullptr, expected[i].assignable);
    // Every row has a function of its own: a repeated pointer is a row wired to the wrong code.
    EXPECT_TRUE(functions.insert(rows[i].function).second);
    // Null setters stay out of the set, because the second one would count as a repeated pointer.
    if (rows[i].setter != nullptr) {
      EXPECT_TRUE(functions.insert(rows[i].setter).second);
    }
  }
}

TEST(ClassRecords, ImageMethodTableInOrder) {
  // A wrong count ends the test here, since ExpectRows would otherwise read past the shorter
  // table.
  ASSERT_EQ(ImageClassRecord()->methodCount, std::size(kImageRows));
  ExpectRows(ImageClassRecord()->methods, kImageRows, std::size(kImageRows));
}

TEST(ClassRecords, ImageRepMethodTableInOrder) {
  ASSERT_EQ(ImageRepClassRecord()->methodCount, std::size(kImageRepRows));
  ExpectRows(ImageRepClassRecord()->methods, kImageRepRows, std::size(kImageRepRows));
}

TEST(ClassRecords, SharedMethods) {
  const ExpectedRow image_shared[] = {
      {"imageNamed(name as string) as NSImageQVX", false, 0},
      {"canInitWithPasteboard as boolean", false, 0},
  };
  const ExpectedRow rep_shared[] = {
      {"canInitWithData(data as string) as Boolean", false, 4},
  };
  // The lengths 2 and 1 match the shared_count column of kShapes.
  ExpectRows(ImageClassRecord()->sharedMethods, image_shared, 2);
  ExpectRows(ImageRepClassRecord()->sharedMethods, rep_shared, 1);
}

TEST(ClassRecords, HandlePropertyRecord) {
  // Not shifted as in the first test: w[0] is the first word of the property record.
  const uint32_t *w = Words(ImageClassRecord()->properties);
  EXPECT_EQ(w[0], 0u);
  EXPECT_STREQ(Text(w[1]), "Handle");
  EXPECT_STREQ(Text(w[2]), "Integer");
  EXPECT_EQ(w[3], 6u);
  EXPECT_EQ(w[4], 0xFFFFFFFFu);
  EXPECT_EQ(w[5], 0xFFFFFFFFu);
  for (std::size_t i = 6; i < sizeof(REALpropertyDefinition) / 4; ++i) {
    EXPECT_EQ(w[i], 0u) << "word " << i;
  }
}

TEST(ClassRecords, ConstantRecord) {
  const uint32_t *w = Words(ImageRepClassRecord()->constants);
  EXPECT_STREQ(Text(w[0]), "NSImageRepMatchesDevice = 0");
  EXPECT_EQ(w[1], 0u);
  EXPECT_EQ(w[2], 0u);
}

}  // namespace
