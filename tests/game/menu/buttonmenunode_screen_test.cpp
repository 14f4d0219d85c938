// The button menu's entries and backing panel drawn on the staged content: bars growing out of their centres as the
// selection moves, a panel growing from zero height.
#include "game/menu/buttonmenunode.h"
#include "game/menu/buttonmenuunderlay.h"

#include "tests/game/screentesting.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "game/findindefaulttree.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using game::menu::ButtonMenuNode;
using game::menu::ButtonMenuUnderlay;
using screentesting::Rgb;

// The two colours are far enough apart that isBar and isPanel cannot both accept a pixel: one
// needs red above 180, the other red below 90.
const lyr::AColor BarColor(230, 180, 60);
const lyr::AColor PanelColor(60, 40, 120);

class ButtonMenuScreen : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal assertion only leaves the function it stands in, so the base's failure has to be
        // checked before the renderer is used.
        if (HasFatalFailure()) {
            return;
        }
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        white = game::findInDefaultTree<lyr::Sprite2D::Options>(renderer, "white");
        font = game::findInDefaultTree<lyr::Font>(renderer, "DejaVu Sans");
        ASSERT_NE(white, nullptr);
        ASSERT_NE(font, nullptr);
        scene = new lyr::Scene();
        // The test's own reference keeps the scene alive when the renderer lets go of it; TearDown
        // gives it back with delRef.
        scene->addRef();
        renderer->add(scene);
    }
    void TearDown() override
    {
        // The scene is null when SetUp stopped early. The base is torn down last because the
        // renderer is still needed here.
        if (scene) {
            renderer->remove(scene);
            scene->delRef();
        }
        scopedClock.reset();
        ScreenTest::TearDown();
    }
    /// Moves the clock and draws what the animations made of it (they run after the scenes are drawn).
    void after(double ms)
    {
        clock.advance(ms);
        frame();
        frame();
    }
    static bool isBar(const Rgb& rgb) { return rgb.r > 180 && rgb.g > 130 && rgb.g < 220 && rgb.b < 120; }
    static bool isPanel(const Rgb& rgb) { return rgb.r > 40 && rgb.r < 90 && rgb.b > 90 && rgb.b < 150; }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Sprite2D::Options* white = nullptr;
    lyr::Font* font = nullptr;
    lyr::Scene* scene = nullptr;
};

TEST_F(ButtonMenuScreen, SelectionMovesDownAColumnOfEntries)
{
    const char* texts[] = {"New game", "Options", "Credits", "Quit"};
    lyr::Ref<ButtonMenuNode> entries[4];
    for (int i = 0; i < 4; ++i) {
        entries[i] = lyr::makeRef<ButtonMenuNode>();
        ButtonMenuNode* entry = entries[i].get();
        entry->setLabelProperties(font, 24, texts[i], lyr::AColor(255, 255, 255));
        entry->setUnderlayProperties(white->Texture, white->TextureRectangle, BarColor);
        entry->setAnimationTime(200);
        // Y grows upwards and the entries are 60 apart and 40 high: the first bar spans 380 to
        // 420, the second 320 to 360.
        const double top = 420 - i * 60;
        entry->setUnderlayArea(lyr::Rect2D(300, top - 40, 500, top));
        entry->setLabelPoint(330, top - 6);
        entry->hideUnderlay();
        scene->add(entry);
    }
    frame();
    // The label has a size once it has been laid out in a scene.
    EXPECT_GT(entries[0]->labelArea().width(), 40);

    entries[0]->playOpeningAnimation();
    // Draws at the unchanged time first, so that the animation is stepped at its starting size
    // before the clock moves.
    after(0);
    after(100);
    screenshot("buttonmenu_first_half_open");
    // Half open: the middle of the bar is coloured, its ends not yet.
    EXPECT_TRUE(isBar(pixel(400, 382)));
    // After 100 of 200 ms the bar is about 100 of its 200 wide, from 350 to 450 around the centre
    // 400. So 352 is just inside, while 310 and 490 are outside. Row 382 is near the lower edge,
    // which shows that the height is full from the start.
    EXPECT_TRUE(isBar(pixel(352, 382)));
    EXPECT_FALSE(isBar(pixel(310, 382)));
    EXPECT_FALSE(isBar(pixel(490, 382)));
    after(150);
    screenshot("buttonmenu_first_open");
    EXPECT_TRUE(isBar(pixel(305, 382)));
    EXPECT_TRUE(isBar(pixel(495, 382)));
    // Text is drawn over the bar: white pixels inside it.
    EXPECT_GT(count(lyr::Rect2D(320, 382, 480, 418), [](const Rgb& rgb) { return rgb.sum() > 700; }), 20);

    // The selection moves to the second entry.
    entries[0]->playClosingAnimation();
    // Both animations run side by side, so at 100 ms the closing and the opening bar are equally
    // wide and are probed at the same columns.
    entries[1]->playOpeningAnimation();
    after(0);
    after(100);
    screenshot("buttonmenu_moving");
    EXPECT_FALSE(isBar(pixel(310, 382)));
    EXPECT_TRUE(isBar(pixel(400, 382)));
    EXPECT_TRUE(isBar(pixel(400, 322)));
    EXPECT_FALSE(isBar(pixel(310, 322)));
    after(150);
    screenshot("buttonmenu_second_open");
    // The whole area of the first entry is counted, so not even a narrow remainder of the closed
    // bar may stay.
    EXPECT_EQ(count(lyr::Rect2D(300, 380, 500, 420), isBar), 0);
    EXPECT_TRUE(isBar(pixel(305, 322)));
    EXPECT_TRUE(isBar(pixel(495, 322)));
    for (auto& entry : entries) {
        scene->remove(entry.get());
    }
}

TEST_F(ButtonMenuScreen, PanelGrowsFromZeroHeight)
{
    auto panel = lyr::makeRef<ButtonMenuUnderlay>();
    panel->setUnderlayProperties(white->Texture, white->TextureRectangle, PanelColor);
    panel->setTime(300);
    panel->setArea(lyr::Rect2D(250, 200, 550, 400));
    scene->add(panel.get());
    // The panel's opening runs once its instance is among the renderer's animations; adding the
    // panel to the scene only makes it drawable.
    renderer->animations()->add(panel->openingInstance());
    after(0);
    screenshot("buttonmenu_panel_closed");
    EXPECT_EQ(count(lyr::Rect2D(250, 200, 550, 400), isPanel), 0);
    after(150);
    screenshot("buttonmenu_panel_half_open");
    // After 150 of 300 ms the height is about 100 of 200, from 250 to 350 around the centre 300.
    // Row 345 is inside, 360 and 240 are outside, and column 255 shows the full width already.
    EXPECT_TRUE(isPanel(pixel(400, 300)));
    EXPECT_TRUE(isPanel(pixel(255, 345)));
    EXPECT_FALSE(isPanel(pixel(400, 360)));
    EXPECT_FALSE(isPanel(pixel(400, 240)));
    // 310 ms in all, just past the 300 ms of the opening.
    after(160);
    screenshot("buttonmenu_panel_open");
    EXPECT_TRUE(isPanel(pixel(400, 395)));
    EXPECT_TRUE(isPanel(pixel(400, 205)));
    EXPECT_TRUE(isPanel(pixel(545, 300)));
    scene->remove(panel.get());
}

} // namespace
