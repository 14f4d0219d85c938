// A white ring's four bars: their set-up, their places over the ring's time on an 800 x 600 window, hiding, and
// the bars of the three rings of the pipeline task in the renderer's last scene.
#include "sfx/whitering.h"
#include "sfx/whiteringanimation.h"

#include "core/refcountable.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class WhiteRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The centre of this window, (400, 300), is where the rings start and what the spans below
        // are measured from.
        renderer.settings()->setScreenWidth(800);
        renderer.settings()->setScreenHeight(600);
    }
    /// The x span and y span of a bar's area.
    static void expectSpan(const lyr::Sprite2D* bar, double x0, double x1, double y0, double y1)
    {
        // The corners p0 and p2 lie opposite each other, so together they give both spans.
        const lyr::Rect2D area = bar->area();
        EXPECT_NEAR(area.p0().x(), x0, 1e-9);
        EXPECT_NEAR(area.p2().x(), x1, 1e-9);
        EXPECT_NEAR(area.p0().y(), y0, 1e-9);
        EXPECT_NEAR(area.p2().y(), y1, 1e-9);
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
};

TEST_F(WhiteRingTest, BarsAreWhiteSpritesOfTheDefaultTreeAndLeaveOnlyTheScenesReferences)
{
    auto scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());
    // Plain pointers, declared outside the block so that the bars can be looked at after their
    // ring is gone; by then the scene's references keep them alive.
    std::array<lyr::Sprite2D*, 4> bars{};
    {
        sfx::WhiteRing ring(&renderer);
        bars = ring.bars();
        for (const lyr::Sprite2D* bar : bars) {
            EXPECT_EQ(std::string(bar->optionsName()), "white");
            EXPECT_EQ(std::string(bar->treeName()), "");
            EXPECT_EQ(bar->color(), lyr::AColor(255, 255, 255, 0));
            // Before the ring joins a scene, it is the only holder of its bars.
            EXPECT_EQ(bar->refsCount(), 1);
        }
        ring.addToScene(scene.get());
        EXPECT_EQ(scene->objectCount(), 4u);
        EXPECT_EQ(bars[0]->scene(), scene.get());
    }
    for (const lyr::Sprite2D* bar : bars) {
        // The ring has given its reference back and the scene's is left. A count of 2 would mean a
        // leak.
        EXPECT_EQ(bar->refsCount(), 1);
    }
    renderer.removeScene(scene.get());
}

TEST_F(WhiteRingTest, BarsGrowToTheMiddleWayThenLeaveTheWindow)
{
    sfx::WhiteRing ring(&renderer);
    ring.setDuration(1000);
    ring.setWidthRatio(0.1);
    ring.setMiddleWayRatio(0.5);
    // b 40, h 20: the starting square.
    ring.setup();
    // All four bars start as the same square: 40 wide, so 20 to each side of the centre (400,
    // 300).
    for (const lyr::Sprite2D* bar : ring.bars()) {
        expectSpan(bar, 380, 420, 280, 320);
    }
    ring.animate(0);
    expectSpan(ring.bars()[0], 380, 420, 280, 320);

    // Half time: L 200, R 600, B 150, T 450.
    ring.animate(500);
    // The ring is now 0.5 x 400 = 200 and 0.5 x 300 = 150 from the centre. Each bar reaches half
    // its thickness past the corners, so the lower line runs from 200 - 20 to 600 + 20 and the
    // corners are filled.
    expectSpan(ring.bars()[0], 180, 620, 430, 470);
    expectSpan(ring.bars()[1], 180, 620, 130, 170);
    expectSpan(ring.bars()[2], 180, 220, 130, 470);
    expectSpan(ring.bars()[3], 580, 620, 130, 470);

    // Just before the end the lines are nearly out: T 650, B and L -40, R 840.
    ring.animate(999.999);
    // The tolerance of 1 covers the 0.001 ms still to go. At these places a bar, only 20 to each
    // side of its middle, is wholly outside the window.
    EXPECT_NEAR(ring.bars()[0]->middle().y(), 650, 1);
    EXPECT_NEAR(ring.bars()[1]->middle().y(), -40, 1);
    EXPECT_NEAR(ring.bars()[2]->middle().x(), -40, 1);
    EXPECT_NEAR(ring.bars()[3]->middle().x(), 840, 1);
    for (const lyr::Sprite2D* bar : ring.bars()) {
        EXPECT_TRUE(bar->visible());
    }

    // The end belongs to the finished state: at exactly 1000 ms the bars are hidden, while 999 ms
    // is not yet finished.
    ring.animate(1000);
    EXPECT_TRUE(ring.finished(1000));
    EXPECT_FALSE(ring.finished(999));
    for (const lyr::Sprite2D* bar : ring.bars()) {
        EXPECT_FALSE(bar->visible());
    }
    // An earlier time after the end does not bring the bars back.
    ring.animate(100);
    for (const lyr::Sprite2D* bar : ring.bars()) {
        EXPECT_FALSE(bar->visible());
    }

    // A duration of 0 leaves the bars where they are.
    sfx::WhiteRing still(&renderer);
    still.setWidthRatio(0.1);
    still.setup();
    still.animate(500);
    expectSpan(still.bars()[2], 380, 420, 280, 320);
    EXPECT_TRUE(still.bars()[2]->visible());
}

TEST_F(WhiteRingTest, TheTasksThreeRingsSpreadToTheirOwnSizesInTheLastScene)
{
    auto scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());
    auto* task = new sfx::WhiteRingAnimation(&renderer);
    // The duration comes first, then the middle way ratios of the three rings, then their three
    // width ratios.
    task->set(900, 0.2, 0.35, 0.5, 0.02, 0.015, 0.01);
    int ends = 0;
    task->onEnd([&ends] { ++ends; });
    task->start();
    // start puts the bars of all three rings, 3 x 4, into the renderer's scene.
    EXPECT_EQ(scene->objectCount(), 12u);
    clock.advance(450);
    renderer.pipeline()->run();
    // Half way across: 80, 140 and 200 from the centre.
    std::vector<double> halfSizes;
    for (lyr::SceneNode* node : scene->objects()) {
        auto* bar = dynamic_cast<lyr::Sprite2D*>(node);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->visible());
    }
    const auto& bars = scene->objects();
    for (std::size_t ring = 0; ring < 3; ++ring) {
        // The bars stand in the scene ring by ring, so index ring * 4 + 3 is the right-hand bar of
        // each. Its distance from x 400 is the ratio times 400, for example 0.35 x 400 = 140.
        halfSizes.push_back(dynamic_cast<lyr::Sprite2D*>(bars[ring * 4 + 3])->middle().x() - 400);
    }
    EXPECT_NEAR(halfSizes[0], 80, 1e-9);
    EXPECT_NEAR(halfSizes[1], 140, 1e-9);
    EXPECT_NEAR(halfSizes[2], 200, 1e-9);
    // The second 450 ms reach the duration of 900 exactly; this frame calls back and leaves the
    // bars hidden.
    clock.advance(450);
    renderer.pipeline()->run();
    EXPECT_EQ(ends, 1);
    for (lyr::SceneNode* node : scene->objects()) {
        EXPECT_FALSE(node->visible());
    }
    renderer.removeScene(scene.get());
}

TEST_F(WhiteRingTest, WithoutASceneNothingShowsAndTheTaskStillCallsBack)
{
    // No scene was added to the renderer, so the bars have nowhere to go, yet the task must still
    // keep time and report its end at 100 ms.
    auto* task = new sfx::WhiteRingAnimation(&renderer);
    task->set(100, 0.2, 0.35, 0.5, 0.02, 0.015, 0.01);
    int ends = 0;
    task->onEnd([&ends] { ++ends; });
    task->start();
    clock.advance(50);
    renderer.pipeline()->run();
    EXPECT_EQ(ends, 0);
    clock.advance(50);
    renderer.pipeline()->run();
    EXPECT_EQ(ends, 1);
}

} // namespace
