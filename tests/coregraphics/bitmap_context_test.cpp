// Bitmap contexts: the parameters they accept and refuse, their memory, references, and
// context addresses the library did not hand out.
#include <cstring>
#include <vector>

#include "context_test_support.hpp"
#include "fault/fault.h"

namespace {

// One creation call that must succeed for a 10 by 3 image, with the answers the context must then
// give.
struct AcceptedCase {
  const char *what;
  // True passes null as the data pointer, so the library allocates the memory itself.
  bool own_memory;
  size_t bytes_per_row;  // as passed
  CGBitmapInfo info;
  size_t expected_row_bytes;
  imaging::PixelOrder order;
};

// Ten pixels of 4 bytes need 40 bytes a row. A row length of 0 must come out as exactly 40, not
// rounded up to a wider alignment, while 64 and 48 are longer than needed and must be kept as
// passed.
const AcceptedCase kAccepted[] = {
    {"premultiplied first", false, 64, kCGImageAlphaPremultipliedFirst, 64,
     imaging::PixelOrder::ARGB},
    {"big-endian", false, 40, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big, 40,
     imaging::PixelOrder::ARGB},
    {"little-endian", false, 40, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, 40,
     imaging::PixelOrder::Native},
    {"row bytes 0", false, 0, kCGImageAlphaPremultipliedFirst, 40, imaging::PixelOrder::ARGB},
    {"own memory", true, 0, kCGImageAlphaPremultipliedFirst, 40, imaging::PixelOrder::ARGB},
    {"own padded memory", true, 48, kCGImageAlphaPremultipliedFirst, 48, imaging::PixelOrder::ARGB},
};

TEST_F(ContextTest, AcceptedParametersAreWhatTheContextAnswers) {
  // Sized for the longest row in the table, 64 bytes, times 3 rows. The cases share it, which is
  // harmless because nothing is drawn here.
  alignas(16) static unsigned char memory[64 * 3];
  for (const AcceptedCase &c : kAccepted) {
    SCOPED_TRACE(c.what);
    void *data = c.own_memory ? nullptr : memory;
    CGContextRef context = CGBitmapContextCreate(data, 10, 3, 8, c.bytes_per_row, rgb, c.info);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(context), 10u);
    EXPECT_EQ(CGBitmapContextGetHeight(context), 3u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(context), c.expected_row_bytes);
    EXPECT_EQ(CGBitmapContextGetBitsPerComponent(context), 8u);
    EXPECT_EQ(CGBitmapContextGetBitsPerPixel(context), 32u);
    // The info must come back bit for bit, with its byte order bits still in place.
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(context), c.info);
    void *got = CGBitmapContextGetData(context);
    if (c.own_memory) {
      ASSERT_NE(got, nullptr);
      // Covers the padding too: the 48-byte case compares 144 bytes, not only the 120 that hold
      // pixels.
      std::vector<unsigned char> zeros(c.expected_row_bytes * 3, 0);
      EXPECT_EQ(std::memcmp(got, zeros.data(), zeros.size()), 0) << "own memory is zeroed";
    } else {
      EXPECT_EQ(got, memory);
    }
    // The drawing side must see the same memory and row length as the public getters, so the view
    // is compared with what they gave.
    imaging::Surface view;
    ASSERT_TRUE(cg::surface_of(context, view));
    EXPECT_EQ(view.data, got);
    EXPECT_EQ(view.row_bytes, int32_t(c.expected_row_bytes));
    EXPECT_EQ(view.order, c.order);
    // Each turn gives back its context, or the fixture's count of live contexts would fail at the
    // end.
    CGContextRelease(context);
  }
}

// One creation call that must give nil. Each row spoils one thing about a call that would
// otherwise do, so a refusal points to a single check.
struct RefusedCase {
  const char *what;
  size_t width, height, bits_per_component, bytes_per_row;
  // An offset of 2 still leaves room for the image in the buffer but breaks the alignment of
  // 4-byte pixels.
  size_t data_offset;  // bytes into the aligned buffer
  CGBitmapInfo info;
};

// For a width of 10, a row of 36 bytes is shorter than the 40 needed, while 42 is long enough but
// no multiple of 4. The 16-bit case passes 80, the full length of a row with 8-byte pixels, so
// that its row length is not what gets it refused.
const RefusedCase kRefused[] = {
    {"width 0", 0, 3, 8, 40, 0, kCGImageAlphaPremultipliedFirst},
    {"height 0", 10, 0, 8, 40, 0, kCGImageAlphaPremultipliedFirst},
    {"width beyond the limit", size_t(1) << 21, 1, 8, 0, 0, kCGImageAlphaPremultipliedFirst},
    {"16 bits per component", 10, 3, 16, 80, 0, kCGImageAlphaPremultipliedFirst},
    {"5 bits per component", 10, 3, 5, 40, 0, kCGImageAlphaPremultipliedFirst},
    {"row bytes too small", 10, 3, 8, 36, 0, kCGImageAlphaPremultipliedFirst},
    {"row bytes not in words", 10, 3, 8, 42, 0, kCGImageAlphaPremultipliedFirst},
    {"unaligned data", 10, 3, 8, 40, 2, kCGImageAlphaPremultipliedFirst},
    {"no alpha", 10, 3, 8, 40, 0, kCGImageAlphaNone},
    {"premultiplied last", 10, 3, 8, 40, 0, kCGImageAlphaPremultipliedLast},
    {"alpha not premultiplied", 10, 3, 8, 40, 0, kCGImageAlphaFirst},
    {"skip first", 10, 3, 8, 40, 0, kCGImageAlphaNoneSkipFirst},
    {"alpha only", 10, 3, 8, 40, 0, kCGImageAlphaOnly},
    {"float components", 10, 3, 8, 40, 0,
     kCGImageAlphaPremultipliedFirst | kCGBitmapFloatComponents},
    {"16-bit byte order", 10, 3, 8, 40, 0,
     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder16Little},
    {"unknown bits", 10, 3, 8, 40, 0, kCGImageAlphaPremultipliedFirst | 0x80000},
};

TEST_F(ContextTest, ErrorCasesRefusedParametersGiveNil) {
  alignas(16) static unsigned char memory[64 * 4];
  for (const RefusedCase &c : kRefused) {
    // An EXPECT rather than an ASSERT, so one wrongly accepted case does not hide those after it.
    EXPECT_EQ(CGBitmapContextCreate(memory + c.data_offset, c.width, c.height, c.bits_per_component,
                                    c.bytes_per_row, rgb, c.info),
              nullptr)
        << c.what;
  }
  // Counted after the whole table: the one space left is the fixture's, so a refusal that had
  // already retained it would still have to let it go.
  EXPECT_EQ(cg::live_contexts(), 0u);
  EXPECT_EQ(cg::live_color_spaces(), 1u) << "no refusal kept a reference to the space";
}

TEST_F(ContextTest, ErrorCasesColourSpaceMissingOrNotLiveGiveNil) {
  alignas(16) static unsigned char memory[40 * 3];
  // Its only reference is dropped at once, which leaves an address that was a colour space but is
  // none now.
  CGColorSpaceRef released = CGColorSpaceCreateDeviceRGB();
  CGColorSpaceRelease(released);
  // The address of a local int stands for a pointer that was no colour space at any time.
  int made_up = 0;
  for (CGColorSpaceRef space :
       {CGColorSpaceRef(nullptr), released, reinterpret_cast<CGColorSpaceRef>(&made_up)}) {
    EXPECT_EQ(CGBitmapContextCreate(memory, 10, 3, 8, 40, space, 2), nullptr);
  }
}

TEST_F(ContextTest, ErrorCasesFaultsGiveNilOnce) {
  // The armed fault fails the next creation, and the same call made again succeeds, so one arming
  // costs one failure.
  qvx_fault_arm("cg.context", 1, 0);
  EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, 2), nullptr);
  CGContextRef next = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, 2);
  EXPECT_NE(next, nullptr);
  CGContextRelease(next);
  // Colour spaces have a fault point of their own. The call gives nil, so there is nothing to
  // release afterwards.
  qvx_fault_arm("cg.colorspace", 1, 0);
  EXPECT_EQ(CGColorSpaceCreateDeviceRGB(), nullptr);
}

TEST_F(ContextTest, ReferencesKeepTheContextAndItsSpace) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, space, 2);
  ASSERT_NE(context, nullptr);
  // The test gives up its own reference while the context lives. The count stays at 2, the
  // fixture's space and this one, because the context still holds it.
  CGColorSpaceRelease(space);
  EXPECT_EQ(cg::live_color_spaces(), 2u) << "the context holds its space";
  // Retain answers the same pointer and makes two references, so the first release below leaves
  // the context live and the second ends it.
  EXPECT_EQ(CGContextRetain(context), context);
  CGContextRelease(context);
  EXPECT_EQ(cg::live_contexts(), 1u);
  EXPECT_EQ(CGColorSpaceRetain(rgb), rgb);
  CGColorSpaceRelease(rgb);
  // The last reference goes, and the context takes its hold on the space with it: the count of
  // spaces falls from 2 to the fixture's 1.
  CGContextRelease(context);
  EXPECT_EQ(cg::live_contexts(), 0u);
  EXPECT_EQ(cg::live_color_spaces(), 1u);
}

TEST_F(ContextTest, AViewOfOwnMemoryOutlivesTheContext) {
  CGContextRef context = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, rgb, 2);
  imaging::Surface view;
  // The view has to be taken before the release, as surface_of refuses a context that is gone.
  ASSERT_TRUE(cg::surface_of(context, view));
  CGContextRelease(context);
  view.pixel(1, 1)[0] = 7;  // still the context's memory, now the view's alone
  EXPECT_EQ(view.pixel(1, 1)[0], 7);
}

TEST_F(ContextTest, AddressesNotHandedOutAreIgnoredWithAWarning) {
  CGContextRef released = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, rgb, 2);
  CGContextRelease(released);
  // Zeroed words posing as a context, so that a write through the pointer would show up in the
  // check after the loop.
  int made_up[16] = {};
  for (CGContextRef c : {released, reinterpret_cast<CGContextRef>(made_up)}) {
    // Captured anew for each pointer, so the warnings looked for below must come from this one and
    // not from the turn before.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CGBitmapContextGetData(c), nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(c), 0u);
    EXPECT_EQ(CGBitmapContextGetHeight(c), 0u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(c), 0u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(c), 0u);
    // Retain gives null instead of handing the bad pointer back, so a caller can tell that it
    // holds no reference.
    EXPECT_EQ(CGContextRetain(c), nullptr);
    // These calls return nothing, so the warnings and the untouched words are the only signs that
    // they were ignored.
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    CGContextClearRect(c, CGRectMake(0, 0, 2, 2));
    CGContextRelease(c);
    imaging::Surface view;
    EXPECT_FALSE(cg::surface_of(c, view));
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("cg: CGContextFillRect: invalid context"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("cg: CGContextRelease: invalid context"), std::string::npos);
  }
  for (int word : made_up) EXPECT_EQ(word, 0) << "nothing written through a made-up context";
  // Null is treated apart from a bad address: the calls do nothing and print no warning.
  testing::internal::CaptureStderr();
  CGContextRelease(nullptr);
  CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
  CGColorSpaceRelease(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nil is quietly nothing";
}

}  // namespace
