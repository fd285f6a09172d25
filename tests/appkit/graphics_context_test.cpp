// NSGraphicsContext: the thread's current context, saving and restoring graphics states, the
// interpolation setting, and contexts over Core Graphics bitmap contexts (where pixels land,
// flipped or not, and ports that are not contexts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "AppKit/AppKit.h"
#include "AppKit/NSGraphicsContext.h"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"

#if QVX_APPKIT_COREGRAPHICS
#include "CoreGraphics/ContextSurface.hpp"
#endif

namespace {

using GraphicsContextTest = LeakCheckedTest;
using drawing_test::Rgba;

Class ContextClass() { return objc::cls<"NSGraphicsContext">(); }
using drawing_test::CurrentContext;
// Passing nil leaves the thread without a current context.
void SetCurrent(id context) {
  objc::send<void>(ContextClass(), objc::sel<"setCurrentContext:">(), context);
}
// Kept outside the Core Graphics condition because the test of an unmatched restore needs it in
// builds without Core Graphics too.
void RestoreState() { objc::send<void>(ContextClass(), objc::sel<"restoreGraphicsState">()); }

using appkit_test::RaisedName;

TEST_F(GraphicsContextTest, NoContextIsCurrentAtFirst) { EXPECT_EQ(CurrentContext(), nullptr); }

TEST_F(GraphicsContextTest, SetCurrentContextRefusesOtherObjects) {
  // A data object stands for any object of the wrong class. After the exception the current
  // context must still be what it was, here none.
  EXPECT_EQ(RaisedName([] { SetCurrent(appkit_test::DataOf({1})); }), "NSInvalidArgumentException");
  EXPECT_EQ(CurrentContext(), nullptr);
}

TEST_F(GraphicsContextTest, RestoringMoreThanWasSavedRaises) {
  EXPECT_EQ(RaisedName([] { RestoreState(); }), "NSInternalInconsistencyException");
}

#if QVX_APPKIT_COREGRAPHICS

void SaveState() { objc::send<void>(ContextClass(), objc::sel<"saveGraphicsState">()); }
unsigned InterpolationOf(id context) {
  return objc::send<unsigned>(context, objc::sel<"imageInterpolation">());
}
void SetInterpolation(id context, unsigned value) {
  objc::send<void>(context, objc::sel<"setImageInterpolation:">(), value);
}

// The result is not owned by the caller: the autorelease pool holds it, so tests that need it for
// longer retain it.
id ContextOver(void *port, BOOL flipped) {
  return objc::send<id>(ContextClass(), objc::sel<"graphicsContextWithGraphicsPort:flipped:">(),
                        port, flipped);
}

// A context over a bitmap context of the test's own, current (the state saved first) while
// the object lives.
struct CurrentPortContext {
  // The initializer reads canvas, so canvas has to stay declared before context. The state is
  // saved before SetCurrent, which makes the matching restore return to whatever was current
  // earlier; in the other order this context would remain current.
  CurrentPortContext() : context(ContextOver(canvas.context(), NO)) {
    SaveState();
    SetCurrent(context);
  }
  // Runs before the members are destroyed, so the context stops being current while its canvas
  // still exists.
  ~CurrentPortContext() { RestoreState(); }
  drawing_test::Canvas canvas{4, 4};
  id context;
};

TEST_F(GraphicsContextTest, SetCurrentContextRetainsTheContextWhileCurrent) {
  CurrentPortContext current;
  // An extra reference keeps the context alive whatever the calls below release.
  id context = objc_retain(current.context);
  SaveState();
  SetCurrent(nullptr);
  EXPECT_EQ(CurrentContext(), nullptr);
  // Counted while the context is not current. The saved state may hold references too, but they
  // are in both counts, so the difference of one comes from being current.
  unsigned before = objc_retainCount(context);
  SetCurrent(context);
  EXPECT_EQ(CurrentContext(), context);
  EXPECT_EQ(objc_retainCount(context), before + 1);
  SetCurrent(nullptr);
  EXPECT_EQ(objc_retainCount(context), before);
  // Undoes the save made in this test, so the context that was current then returns although nil
  // was set in between.
  RestoreState();
  EXPECT_EQ(CurrentContext(), context);
  objc_release(context);
}

TEST_F(GraphicsContextTest, RestoreBringsBackTheContextAndItsState) {
  CurrentPortContext outer;
  // The level goes 3, save, 1, then a nested context comes and goes, then restore, back to 3. The
  // change to 1 is made on the same object, so the save must cover the context's settings and not
  // just which context is current.
  SetInterpolation(outer.context, 3);
  SaveState();
  SetInterpolation(outer.context, 1);
  {
    CurrentPortContext inner;  // saves and makes its own context current, restores when it goes
    EXPECT_NE(CurrentContext(), outer.context);
    // A new context starts at level 0 and takes nothing from the one that was current before.
    EXPECT_EQ(InterpolationOf(inner.context), 0u);
  }
  EXPECT_EQ(CurrentContext(), outer.context);
  // The inner restore undoes just the inner save, so the outer context still has the level set
  // after its own save.
  EXPECT_EQ(InterpolationOf(outer.context), 1u);
  RestoreState();
  EXPECT_EQ(CurrentContext(), outer.context);
  EXPECT_EQ(InterpolationOf(outer.context), 3u);
}

TEST_F(GraphicsContextTest, InstanceSaveAndRestoreKeepTheReceiversState) {
  CurrentPortContext current;
  id context = current.context;
  SetInterpolation(context, 2);
  // The instance methods save and restore this context's own state: 2 is saved, 4 is set, and the
  // restore brings 2 back.
  objc::send<void>(context, objc::sel<"saveGraphicsState">());
  SetInterpolation(context, 4);
  objc::send<void>(context, objc::sel<"restoreGraphicsState">());
  EXPECT_EQ(InterpolationOf(context), 2u);
}

TEST_F(GraphicsContextTest, RestoringMoreThanTheContextSavedRaises) {
  CurrentPortContext current;
  // The fixture object saved before making this context current, so that save does not count for
  // the context, and its first instance restore finds nothing to undo.
  EXPECT_EQ(
      RaisedName([&] { objc::send<void>(current.context, objc::sel<"restoreGraphicsState">()); }),
      "NSInternalInconsistencyException");
}

TEST_F(GraphicsContextTest, InterpolationKeepsCocoasLevelsOnly) {
  CurrentPortContext current;
  // Level 0 comes last because it is also the starting value: tried first, it would pass even if
  // the setter did nothing.
  for (unsigned level : {1u, 2u, 3u, 4u, 0u}) {
    SetInterpolation(current.context, level);
    EXPECT_EQ(InterpolationOf(current.context), level);
  }
  SetInterpolation(current.context, 3);
  // A level above 4 is ignored without raising, and the 3 set just before remains.
  SetInterpolation(current.context, 5);
  EXPECT_EQ(InterpolationOf(current.context), 3u);
}

TEST_F(GraphicsContextTest, EachThreadHasItsOwnCurrentContext) {
  CurrentPortContext current;
  // Starts as a real context, so a nil afterwards must have been written by the other thread. The
  // join comes before the read, which orders the two accesses.
  id seen = current.context;
  std::thread other([&] { seen = CurrentContext(); });
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(CurrentContext(), current.context);
}

// Adds a count of live Core Graphics contexts to the base class's check. Canvases local to a test
// are already gone by then, so a context still counted would be one whose reference was never
// given back.
class PortContextTest : public LeakCheckedTest {
 protected:
  void TearDown() override {
    LeakCheckedTest::TearDown();  // drains the pool, which holds the contexts
    EXPECT_EQ(cg::live_contexts(), 0u);
  }
};

TEST_F(PortContextTest, ContextOverABitmapContextDrawsIntoItsMemory) {
  for (BOOL flipped : {NO, YES}) {
    SCOPED_TRACE(int(flipped));
    drawing_test::Canvas canvas(3, 4);
    id context = ContextOver(canvas.context(), flipped);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(objc::send<void *>(context, objc::sel<"graphicsPort">()),
              static_cast<void *>(canvas.context()));
    EXPECT_EQ(objc::send<BOOL>(context, objc::sel<"isFlipped">()), flipped);
    SaveState();
    SetCurrent(context);
    drawing_test::SetFillColor(1, 0.2f, 0, 0.6f);
    NSRectFill(NSMakeRect(0, 0, 3, 1));  // the bottom row unflipped, the top row flipped
    RestoreState();
    objc::send<void>(context, objc::sel<"flushGraphics">());
    // The restore went back to the state saved before SetCurrent, when no context was current.
    EXPECT_EQ(CurrentContext(), nullptr);
    // Canvas rows count from the top. Height 4 puts the unflipped bottom row at index 3, while
    // flipped coordinates put y = 0 at index 0.
    int filled = flipped ? 0 : 3, untouched = flipped ? 3 : 0;
    // Alpha is 0.6 * 255 = 153. Red is full, so it is also 153, and green is 0.2 * 0.6 * 255 =
    // 30.6, rounded to 31.
    EXPECT_EQ(canvas.ArgbAt(1, filled), (Rgba{153, 31, 0, 153}));  // premultiplied
    EXPECT_EQ(canvas.ArgbAt(1, untouched), (Rgba{0, 0, 0, 0}));
  }
}

TEST_F(PortContextTest, ThePortIsRetainedForTheContextsLife) {
  // A pool of the test's own decides when the graphics context dies; in the fixture's pool it
  // would live until TearDown, too late to watch the count fall from 1 to 0.
  void *pool = objc_autoreleasePoolPush();
  drawing_test::Canvas *canvas = new drawing_test::Canvas(2, 2);
  ASSERT_NE(ContextOver(canvas->context(), NO), nullptr);
  delete canvas;  // the caller's reference goes; the graphics context keeps its own
  EXPECT_EQ(cg::live_contexts(), 1u);
  objc_autoreleasePoolPop(pool);
  EXPECT_EQ(cg::live_contexts(), 0u);
}

TEST_F(PortContextTest, PortsThatAreNotLiveBitmapContextsGiveNil) {
  int local = 0;
  drawing_test::Canvas *released = new drawing_test::Canvas(2, 2);
  // The address is taken while the context lives. After the delete it serves purely as a value
  // that no longer names a live context.
  void *dead = released->context();
  delete released;
  // Null, two made-up addresses, memory that holds no context, and a context already released:
  // each has to be turned down with nil, not with a crash or an exception.
  void *const ports[] = {nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0x12345678),
                         &local, dead};
  for (void *port : ports) {
    SCOPED_TRACE(port);
    EXPECT_EQ(ContextOver(port, NO), nullptr);
  }
  EXPECT_EQ(CurrentContext(), nullptr);
}

TEST_F(PortContextTest, ContextStateThatCannotBeMadeGivesNil) {
  drawing_test::Canvas canvas(2, 2);
  // Armed after the canvas is made, so the failure falls on the graphics context over it. TearDown
  // then also checks that the failed attempt kept no reference to the port.
  qvx_fault_arm("appkit.context.alloc", 1, 0);
  EXPECT_EQ(ContextOver(canvas.context(), NO), nullptr);
  qvx_fault_disarm_all();
}

#endif

}  // namespace
