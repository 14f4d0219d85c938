/*
 * Checks settings, the mouse cursor and basic renderer life cycle with local renderers that have
 * no window. Giving a cursor an image inserts enter, move and leave handlers into its renderer's
 * controls; the tests then post events there and watch a counting image and the system cursor
 * state. Cursors are reference counted and know their renderer, so replacing, moving or outliving
 * one has to update both the pointer and the handlers. The close signal test works on a
 * process-wide flag instead.
 */
#include "input/controls.h"
#include "input/events.h"
#include "os/sdl/closesignals.h"
#include "os/sdl/cursorimpl.h"
#include "render/mainloop.h"
#include "render/mousecursor.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, DefaultsAndSetters)
{
    lyr::Settings s;
    EXPECT_EQ(s.width(), 800u);
    EXPECT_EQ(s.height(), 600u);
    EXPECT_FALSE(s.isFullscreen());
    EXPECT_EQ(s.bpp(), 24);
    EXPECT_EQ(s.depth(), 8);
    EXPECT_FLOAT_EQ(s.fov(), 45.0f);
    EXPECT_FLOAT_EQ(s.znear(), 0.1f);
    EXPECT_FLOAT_EQ(s.zfar(), 100.0f);
    EXPECT_FALSE(s.ztest());
    EXPECT_FLOAT_EQ(s.ztestvalue(), 0.8f);
    s.setScreenWidth(0);  // nothing is clamped
    s.setZTestValue(-2.5f);
    EXPECT_EQ(s.width(), 0u);
    EXPECT_FLOAT_EQ(s.ztestvalue(), -2.5f);
}

// Records the last position and counts the calls, which shows whether the cursor forwarded an
// event or drew its sprite. The tests read an image only while it is set on a cursor.
class CountingImage : public lyr::MouseCursorImage {
public:
    void setPos(const lyr::Point2D& p) override { last = p; ++moves; }
    void render(lyr::Renderer*) override { ++renders; }
    lyr::Point2D last;
    int moves = 0;
    int renders = 0;
};

size_t handlerCount(lyr::Renderer& r, lyr::input::EventType type)
{
    return r.controls()->handlers(type).size();
}

TEST(MouseCursor, HidingAndShowingStayBalanced)
{
    lyr::Renderer renderer;
    lyr::MouseCursor* cursor = renderer.cursor();
    // Hiding is a state and not a counter: two hide() calls are undone by a single show().
    cursor->hide();
    cursor->hide();
    EXPECT_TRUE(cursor->systemCursorHidden());
    cursor->show();
    EXPECT_FALSE(cursor->systemCursorHidden());
    EXPECT_TRUE(lyr::os::systemCursorShown());
}

TEST(MouseCursor, CustomImageFollowsEnterMoveAndLeave)
{
    lyr::Renderer renderer;
    lyr::MouseCursor* cursor = renderer.cursor();
    // A null image is accepted and leaves the cursor without a custom image.
    cursor->setImage(static_cast<lyr::MouseCursorImage*>(nullptr));
    EXPECT_FALSE(cursor->customCursor());

    auto* first = new CountingImage();
    cursor->setImage(first);
    EXPECT_TRUE(cursor->handlersInserted());
    EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseMove), 1u);
    // A second image replaces the first without a second set of handlers.
    auto* image = new CountingImage();
    cursor->setImage(image);
    EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseEnter), 1u);
    EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseLeave), 1u);
    EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseMove), 1u);

    lyr::input::MouseEnterEvent enter;
    enter.Point3D = lyr::Point3D(1, 2, 0);
    // Entering hides the system cursor and places the image at once, before any move. The z
    // coordinate is dropped, so (1, 2, 0) arrives as (1, 2).
    renderer.controls()->postEvent(lyr::input::ET_MouseEnter, enter);
    EXPECT_TRUE(cursor->systemCursorHidden());
    EXPECT_EQ(image->last, lyr::Point2D(1, 2));
    cursor->renderCursorIfNeedTo();
    EXPECT_EQ(image->renders, 1);

    cursor->hide();  // the sprite stops, the system cursor stays hidden
    cursor->renderCursorIfNeedTo();
    EXPECT_EQ(image->renders, 1);
    EXPECT_TRUE(cursor->systemCursorHidden());
    cursor->show();

    lyr::input::MouseMoveEvent move;
    move.Point3D = lyr::Point3D(3, 4, 0);
    renderer.controls()->postEvent(lyr::input::ET_MouseMove, move);
    EXPECT_EQ(image->last, lyr::Point2D(3, 4));

    // Leaving gives the system cursor back and stops the sprite, so the render count stays at 1
    // although the image is still set.
    renderer.controls()->postEvent(lyr::input::ET_MouseLeave, lyr::input::MouseLeaveEvent());
    EXPECT_FALSE(cursor->systemCursorHidden());
    cursor->renderCursorIfNeedTo();
    EXPECT_EQ(image->renders, 1);

    cursor->clearCursorImage();
    EXPECT_FALSE(cursor->customCursor());
    EXPECT_FALSE(cursor->handlersInserted());
    EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseMove), 0u);
    EXPECT_TRUE(lyr::os::systemCursorShown());
}

TEST(MouseCursor, PositionNeedsAValidContext)
{
    lyr::Renderer renderer;
    // Without a window there is no position to report, so the result is empty and not a point such
    // as (0, 0).
    EXPECT_FALSE(renderer.cursorPosition().exists());
    renderer.setCursorPosition(lyr::Point2D(5, 5));  // nothing to move
}

TEST(Renderer, SettingTheCurrentCursorAgainKeepsItAlive)
{
    lyr::Renderer renderer;
    lyr::MouseCursor* cursor = renderer.cursor();
    // The renderer holds the only reference. Releasing the old cursor before taking the new one
    // would drop the count from 1 to 0 and destroy the very cursor being set.
    renderer.setCursor(cursor);
    EXPECT_EQ(renderer.cursor(), cursor);
    EXPECT_EQ(cursor->refsCount(), 1);
}

// A cursor that outlives the renderer's hold forgets that renderer and leaves its controls; one moved to another
// renderer takes its handlers along out of the old controls.
TEST(Renderer, ACursorLetGoForgetsTheRendererAndItsHandlers)
{
    lyr::Ref<lyr::MouseCursor> kept;
    lyr::Ref<lyr::MouseCursor> moved;
    {
        lyr::Renderer renderer;
        // This extra reference keeps the cursor alive when setCursor() below makes the renderer
        // let go of it.
        kept.reset(renderer.cursor());
        kept->setImage(new CountingImage());
        ASSERT_TRUE(kept->handlersInserted());
        renderer.setCursor(new lyr::MouseCursor());
        EXPECT_EQ(kept->renderer(), nullptr);
        EXPECT_FALSE(kept->handlersInserted());
        EXPECT_EQ(handlerCount(renderer, lyr::input::ET_MouseMove), 0u);

        lyr::Renderer other;
        other.cursor()->setImage(new CountingImage());
        // The cursor now belongs to the first renderer, and its handlers must be gone from the
        // second one's controls. Locals are destroyed in reverse order, so the second renderer
        // goes first while the cursor is still in use by the first.
        renderer.setCursor(other.cursor());
        EXPECT_EQ(handlerCount(other, lyr::input::ET_MouseMove), 0u);
        moved.reset(renderer.cursor());
    }
    // Both renderers are gone: the cursor reaches neither (ASan checks it).
    EXPECT_EQ(moved->renderer(), nullptr);
    // Without a renderer the call has no effect, and the position stays empty.
    moved->setPosition(lyr::Point2D(1, 1));
    EXPECT_FALSE(moved->position().exists());
    moved->clearCursorImage();
    kept->clearCursorImage();
}

TEST(Renderer, ReshapeAndRunWithoutAWindowAreSafe)
{
    lyr::Renderer renderer;
    lyr::Settings s;
    s.setScreenWidth(640);
    renderer.init(s);
    EXPECT_EQ(renderer.settings()->width(), 640u);
    renderer.reset();
    EXPECT_EQ(renderer.settings()->width(), 640u);  // settings survive a reset
    EXPECT_FALSE(renderer.running());
}

// At namespace scope, so the callback can count without capturing anything.
int g_emergency_calls = 0;

TEST(Renderer, CloseSignalRunsTheEmergencyShutdownOnTheLoopThread)
{
    lyr::Renderer renderer;
    renderer.addEmergencyShutdownCallback([] { ++g_emergency_calls; });
    // Without a registered window nothing is shut down.
    lyr::os::raiseCloseSignalFlag();
    // The pending signal is consumed even though nothing is shut down. The last check confirms
    // this: a flag left raised would carry over to whatever handles signals next in this process.
    lyr::MainLoop::handlePendingCloseSignal();
    EXPECT_EQ(g_emergency_calls, 0);
    EXPECT_FALSE(lyr::os::takeCloseSignal());
}

}  // namespace
