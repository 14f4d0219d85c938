// The "redwood" and "eyes" HUD looks: their band, column, blinking gem and portrait overlay, built from their styles
// over pictures of known sizes and over the staged content.
#include "widgets/eyeshudappearance.h"
#include "widgets/eyeshudstyle.h"
#include "widgets/redwoodhudappearance.h"
#include "widgets/redwoodhudstyle.h"

#include "tests/game/screentesting.h"
#include "tests/widgets/hudtesting.h"

#include "game/gamehelpers.h"
#include "game/natives/treelookup.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "os/clock.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using hudtesting::expectRect;
using screentesting::Rgb;

/// Draws a look as the HUD does: hands it the scene and renders it every frame.
class LookNode : public lyr::SceneNode
{
public:
    // The overlay is drawn after the look and so lies on top of it.
    void render() override
    {
        if (look) {
            look->render();
        }
        if (overlay) {
            overlay->render();
        }
    }
    // Passes the scene on just to a look that is already set, so the look has to be assigned
    // before the node is added.
    void setScene(lyr::Scene* scene) override
    {
        lyr::SceneNode::setScene(scene);
        if (look) {
            look->setScene(scene);
        }
    }
    void rendererChanged() override
    {
        lyr::SceneNode::rendererChanged();
        if (look) {
            look->rendererChanged();
        }
    }
    // Neither pointer is owned: the node must be out of the scene before the look behind them is
    // destroyed.
    widgets::HUDAppearance* look = nullptr;
    lyr::Sprite2D* overlay = nullptr;
};

// Builds looks from styles on a hand-driven clock and a fixed 800 by 600 resolution, so places and
// animation steps can be checked exactly. The fixture owns the current look and shows it through
// one LookNode.
class HUDBandLooksTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // From here on time moves only through clock.advance(), which after() calls.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        // The resolution is static state shared beyond this fixture, so the old value is kept for
        // TearDown.
        previousResolution = ScreenResolution::actualResolution();
        ScreenResolution::setActualResolution(Width, Height);
        const auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
        ASSERT_NE(white, nullptr);
        // Plain pictures of known sizes; "t/untextured" names a texture that is not there.
        const struct
        {
            const char* name;
            double w, h;
            bool textured;
        } pictures[] = {{"t/left", 100, 40, true},   {"t/right", 80, 60, true},  {"t/middle", 32, 40, true},
                        {"t/column", 10, 40, true},  {"t/gem", 10, 10, true},    {"t/gem2", 12, 12, true},
                        {"t/A1", 100, 40, true},     {"t/A2", 90, 40, true},     {"t/A3", 80, 40, true},
                        {"t/B1", 80, 60, true},      {"t/B2", 70, 60, true},     {"t/eye1", 14, 14, true},
                        {"t/eye2", 12, 12, true},    {"t/untextured", 50, 50, false}};
        for (const auto& picture : pictures) {
            auto* options = new lyr::Sprite2D::Options();
            // The untextured picture has options that resolve but a texture that does not, which
            // separates the two kinds of failed look-up.
            options->Texture = picture.textured ? white->Texture : lyr::String("t/no texture");
            options->TextureRectangle = white->TextureRectangle;
            options->Rectangle = lyr::Rect2D(0, 0, picture.w, picture.h);
            ASSERT_TRUE(tree->root()->addResource(picture.name, options, true));
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        node = lyr::makeRef<LookNode>();
    }
    void TearDown() override
    {
        // SetUp may have returned early, before the scene and node were made.
        if (scene) {
            scene->remove(node.get());
        }
        node = nullptr;
        // Destroyed after the node is released, because the node holds a plain pointer to it.
        look.reset();
        renderer->animations()->clearNow();
        scene = nullptr;
        ScreenResolution::setActualResolution(previousResolution.first, previousResolution.second);
        scopedClock.reset();
        ScreenTest::TearDown();
    }

    /// Draws the look in the scene from now on.
    void show(widgets::HUDAppearance* shown)
    {
        // Assigned first, so that adding the node already hands the scene to the look.
        node->look = shown;
        scene->add(node.get());
    }
    void after(double ms)
    {
        // The clock moves before the frame is drawn, so the frame shows the state at the new time.
        clock.advance(ms);
        frame();
    }
    widgets::RedWoodHUDAppearance* redwood(const widgets::RedwoodHUDStyle& style)
    {
        // Takes ownership of the made look and destroys the one before it, so pointers returned by
        // earlier calls are then invalid. The cast gives null if the style made another kind of
        // look.
        look.reset(style.makeAppearance(renderer));
        return dynamic_cast<widgets::RedWoodHUDAppearance*>(look.get());
    }
    widgets::EyesHUDAppearance* eyes(const widgets::EyesHUDStyle& style)
    {
        look.reset(style.makeAppearance(renderer));
        return dynamic_cast<widgets::EyesHUDAppearance*>(look.get());
    }
    /// How many instances in the animations process play on the object.
    unsigned instancesOn(lyr::db::Object* object) const
    {
        unsigned n = 0;
        for (lyr::animations::Process* process : renderer->animations()->list()) {
            // Processes that are not instances give null here and are not counted.
            auto* instance = dynamic_cast<lyr::animations::Instance*>(process);
            n += instance && instance->object() == object ? 1 : 0;
        }
        return n;
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Pair<double, double> previousResolution;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<LookNode> node;
    std::unique_ptr<widgets::HUDAppearance> look;
};

TEST_F(HUDBandLooksTest, AStyleNeverSetGivesALookWithoutMetricsThatDrawsNothing)
{
    widgets::RedwoodHUDStyle redwoodStyle;
    widgets::EyesHUDStyle eyesStyle;
    // The casts give both pointers one type, without which the list's element type could not be
    // deduced.
    for (const widgets::HUDStyle* style : {static_cast<const widgets::HUDStyle*>(&redwoodStyle),
                                           static_cast<const widgets::HUDStyle*>(&eyesStyle)}) {
        look.reset(style->makeAppearance(renderer));
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->parent(), style);
        EXPECT_EQ(look->rightWidth(), 0.0);
        EXPECT_EQ(look->columnWidth(), 0.0);
        EXPECT_EQ(look->columnHeight(), 0.0);
        EXPECT_EQ(look->columnOffset(), lyr::Point2D(0, 0));
        // The look is in the scene before run(), and the animations are given two frames in which
        // they could draw something.
        show(look.get());
        look->run(renderer);
        after(16);
        after(16);
        EXPECT_EQ(count(lyr::Rect2D(0, 0, Width, Height), [](const Rgb& rgb) { return rgb.sum() > 0; }), 0);
        // The node is taken out before the next turn replaces the look it points to.
        scene->remove(node.get());
        renderer->animations()->clearNow();
    }
    // Without a renderer every look-up fails; the offsets are still kept.
    redwoodStyle.setBlinkingProperties("t/gem", lyr::Point2D(30, 20), {"t/gem"}, 100);
    redwoodStyle.setColumnProperties("t/column", lyr::Point2D(10, 5));
    look.reset(redwoodStyle.makeAppearance(nullptr));
    // The column's offset is taken over only together with its picture, which cannot be found
    // without a renderer.
    EXPECT_EQ(look->columnOffset(), lyr::Point2D(0, 0));
    EXPECT_EQ(look->columnWidth(), 0.0);
}

TEST_F(HUDBandLooksTest, TheRedwoodBandStandsAlongTheTopEdgeAndTheGemNearTheCorner)
{
    widgets::RedwoodHUDStyle style;
    style.setBackgroundProperties("t/left", "t/right", "t/middle");
    style.setColumnProperties("t/column", lyr::Point2D(10, 100));
    style.setBlinkingProperties("t/gem", lyr::Point2D(30, 20), {"t/gem", "t/gem2"}, 400);
    widgets::RedWoodHUDAppearance* made = redwood(style);
    ASSERT_NE(made, nullptr);
    // All three parts are centred 30 below the top edge, half the height of the right picture, the
    // tallest at 60. Across, the left one is centred at 100 / 2 = 50, the right one at 800 - 80 /
    // 2 = 760, and the middle one starts where the left ends: 100 + 32 / 2 = 116.
    EXPECT_EQ(made->leftSprite()->middle(), lyr::Point2D(50, 570));
    EXPECT_EQ(made->rightSprite()->middle(), lyr::Point2D(760, 570));
    EXPECT_EQ(made->middleSprite()->middle(), lyr::Point2D(116, 570));
    EXPECT_EQ(made->rightWidth(), 80.0);
    EXPECT_EQ(made->columnWidth(), 10.0);
    EXPECT_EQ(made->columnHeight(), 40.0);
    EXPECT_EQ(made->columnOffset(), lyr::Point2D(10, 100));
    // The offset counts from the top-right corner: 800 - 30 and 600 - 20.
    EXPECT_EQ(made->blinkingSprite()->middle(), lyr::Point2D(770, 580));

    // The gem is put back at every frame; the band is not moved again.
    show(made);
    // Moved away on purpose, to show that drawing a frame restores the place.
    made->blinkingSprite()->moveTo(lyr::Point2D(5, 5));
    frame();
    EXPECT_EQ(made->blinkingSprite()->middle(), lyr::Point2D(770, 580));
    // Drawn: both columns (x 10-20 and 2 / 3 of the way to the right part, 476.7-486.7) and the band.
    EXPECT_GT(pixel(15, 520).sum(), 600);
    EXPECT_GT(pixel(481, 520).sum(), 600);
    EXPECT_EQ(pixel(250, 520).sum(), 0);
    // The middle picture alone would end at 132, so light at 400 shows that it fills the gap up to
    // the right part at 720.
    EXPECT_GT(pixel(400, 575).sum(), 600);

    // A style changed afterwards leaves the made look as it is.
    style.setBackgroundProperties("t/B1", "t/B1", "t/B1");
    EXPECT_EQ(made->rightWidth(), 80.0);

    // Each run starts one more blinking instance; the gem steps through its list.
    made->run(renderer);
    made->run(renderer);
    EXPECT_EQ(instancesOn(made->blinkingSprite()), 2u);
    // The first frame starts the instances on the first picture of the list.
    after(1);
    EXPECT_EQ(made->blinkingSprite()->optionsName(), "t/gem");
    // Two pictures over 400 ms give 200 ms each, so 250 ms later the second one is shown.
    after(250);
    EXPECT_EQ(made->blinkingSprite()->optionsName(), "t/gem2");
    EXPECT_EQ(made->blinkingSprite()->middle(), lyr::Point2D(770, 580));
}

// The band is set as a whole or not at all: one name that fails leaves all three sprites without
// area and texture, even where the other two resolve.
TEST_F(HUDBandLooksTest, NamesThatDoNotResolveLeaveTheSpritesAsTheyWere)
{
    struct Case
    {
        const char* name;
        const char* left;
        const char* middle;
        bool middleKept;
    };
    // The middle options are kept when all options were found and just a texture is missing; if
    // any options are missing, they stay null.
    const Case cases[] = {
        {"left options missing", "t/none", "t/middle", false},
        {"middle options missing", "t/left", "t/none", false},
        {"a texture missing", "t/untextured", "t/middle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widgets::RedwoodHUDStyle style;
        style.setBackgroundProperties(c.left, "t/right", c.middle);
        widgets::RedWoodHUDAppearance* made = redwood(style);
        EXPECT_EQ(made->middleOptions() != nullptr, c.middleKept);
        for (lyr::Sprite2D* sprite : {made->leftSprite(), made->rightSprite(), made->middleSprite()}) {
            expectRect(sprite->area(), 0, 0, 0, 0);
            EXPECT_EQ(sprite->textureName(), "");
        }
        EXPECT_EQ(made->rightWidth(), 0.0);
        // Kept middle options but untouched sprites draw nothing visible.
        show(made);
        frame();
        EXPECT_EQ(count(lyr::Rect2D(0, 500, Width, Height), [](const Rgb& rgb) { return rgb.sum() > 0; }), 0);
        // The next turn destroys this look, so the node must not draw it any more.
        scene->remove(node.get());
    }

    // The column offset only with its picture; the blinking offset and animation in any case.
    struct ColumnCase
    {
        const char* name;
        lyr::Point2D offset;
    };
    // The picture needs both options and texture before its offset counts, so the untextured one
    // gives zero as well.
    const ColumnCase columns[] = {{"t/none", lyr::Point2D(0, 0)},
                                  {"t/untextured", lyr::Point2D(0, 0)},
                                  {"t/column", lyr::Point2D(10, 5)}};
    for (const ColumnCase& c : columns) {
        SCOPED_TRACE(c.name);
        widgets::RedwoodHUDStyle style;
        style.setColumnProperties(c.name, lyr::Point2D(10, 5));
        style.setBlinkingProperties("t/none", lyr::Point2D(30, 20), {"t/gem"}, 100);
        widgets::RedWoodHUDAppearance* made = redwood(style);
        EXPECT_EQ(made->columnOffset(), c.offset);
        ASSERT_NE(made->blinkingAnimation(), nullptr);
        // One reference, the look's own: nothing else holds on to the list after the style has
        // made it.
        EXPECT_EQ(made->blinkingAnimation()->refsCount(), 1);
        expectRect(made->blinkingSprite()->area(), 0, 0, 0, 0);
        // Drawn at its offset once in a scene, though its picture never resolved.
        show(made);
        frame();
        EXPECT_EQ(made->blinkingSprite()->middle(), lyr::Point2D(770, 580));
        scene->remove(node.get());
    }
}

// The look holds one reference to its list and the test another, so the counts show whether
// setting, repeating, replacing and clearing take and give back exactly one.
TEST_F(HUDBandLooksTest, TheBlinkingAnimationGivenAgainOrReplacedKeepsItsReferencesRight)
{
    widgets::RedWoodHUDAppearance made;
    lyr::Ref<lyr::animations::OptionList> first = lyr::makeRef<lyr::animations::OptionList>();
    lyr::Ref<lyr::animations::OptionList> second = lyr::makeRef<lyr::animations::OptionList>();
    made.setBlinkingProperties(renderer, "t/gem", lyr::Point2D(30, 20), first.get());
    made.setBlinkingProperties(renderer, "t/gem", lyr::Point2D(30, 20), first.get());
    // Giving the same list twice must leave the count at 2, not raise it to 3.
    EXPECT_EQ(first->refsCount(), 2);
    made.setBlinkingProperties(renderer, "t/gem", lyr::Point2D(30, 20), second.get());
    EXPECT_EQ(first->refsCount(), 1);
    EXPECT_EQ(second->refsCount(), 2);
    made.setBlinkingProperties(renderer, "t/gem", lyr::Point2D(30, 20), nullptr);
    EXPECT_EQ(second->refsCount(), 1);
    EXPECT_EQ(made.blinkingAnimation(), nullptr);
    made.run(renderer);
    // With no animation set, run() has nothing to start.
    EXPECT_EQ(renderer->animations()->count(), 0u);
}

TEST_F(HUDBandLooksTest, TheEyesEndsShowTheirFirstNamesAndStepThroughTheirLists)
{
    widgets::EyesHUDStyle style;
    // Each time covers a whole pass through its list: 300 ms over three pictures and 200 ms over
    // two make 100 ms a picture on both sides.
    style.setBackgroundProperties({"t/A1", "t/A2", "t/A3"}, 300, {"t/B1", "t/B2"}, 200, "t/middle");
    widgets::EyesHUDAppearance* made = eyes(style);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->leftSprite()->optionsName(), "t/A1");
    EXPECT_EQ(made->rightSprite()->optionsName(), "t/B1");
    EXPECT_EQ(made->leftSprite()->middle(), lyr::Point2D(50, 570));
    EXPECT_EQ(made->rightSprite()->middle(), lyr::Point2D(760, 570));
    EXPECT_EQ(made->middleSprite()->middle(), lyr::Point2D(116, 570));
    EXPECT_EQ(made->rightWidth(), 80.0);
    EXPECT_TRUE(made->leftAnimation()->looped());
    EXPECT_EQ(made->leftAnimation()->time(), 300.0);
    EXPECT_EQ(made->rightAnimation()->list().size(), 2u);

    show(made);
    made->run(renderer);
    // The instances start at this frame.
    frame();
    EXPECT_EQ(instancesOn(made->leftSprite()), 1u);
    EXPECT_EQ(instancesOn(made->rightSprite()), 1u);
    struct Step
    {
        double at;
        const char* left;
        const char* right;
        double leftWidth;
    };
    // Steps of 100 ms on the left, 100 ms on the right; both loop. A part keeps its middle.
    const Step steps[] = {{50, "t/A1", "t/B1", 100}, {150, "t/A2", "t/B2", 90}, {250, "t/A3", "t/B1", 80},
                          {350, "t/A1", "t/B2", 100}};
    double now = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // The table holds times since the start, so just the difference to the last step is
        // advanced.
        after(step.at - now);
        now = step.at;
        EXPECT_EQ(made->leftSprite()->optionsName(), step.left);
        EXPECT_EQ(made->rightSprite()->optionsName(), step.right);
        EXPECT_EQ(made->leftSprite()->area().width(), step.leftWidth);
        // The pictures differ in width, but each new one is centred on the old middle and not
        // aligned to the window's edge.
        EXPECT_EQ(made->leftSprite()->middle(), lyr::Point2D(50, 570));
    }
}

// Both styles get the same column; the difference lies in where each look draws it. The redwood
// look puts it at both columns, the eyes look at the second one.
TEST_F(HUDBandLooksTest, TheColumnStandsAtTheSecondColumnOnlyInTheEyesLook)
{
    widgets::RedwoodHUDStyle redwoodStyle;
    redwoodStyle.setColumnProperties("t/column", lyr::Point2D(10, 100));
    widgets::EyesHUDStyle eyesStyle;
    eyesStyle.setColumnProperties("t/column", lyr::Point2D(10, 100));
    struct Case
    {
        const widgets::HUDStyle* style;
        bool first;
    };
    // Without a right part the second column's left edge is 2 (800 - 20) / 3 + 10 = 530.
    for (const Case& c : {Case{&redwoodStyle, true}, Case{&eyesStyle, false}}) {
        SCOPED_TRACE(c.first ? "redwood" : "eyes");
        look.reset(c.style->makeAppearance(renderer));
        show(look.get());
        frame();
        EXPECT_EQ(pixel(15, 520).sum() > 600, c.first);
        EXPECT_GT(pixel(535, 520).sum(), 600);
        // One column covers 10 * 40 = 400 pixels, so 800 are expected for redwood and 400 for
        // eyes. The counted area holds the whole column, from 500 to 540.
        EXPECT_EQ(count(lyr::Rect2D(0, 480, Width, 560), [](const Rgb& rgb) { return rgb.sum() > 0; }),
                  (c.first ? 2 : 1) * 10 * 40);
        scene->remove(node.get());
    }
}

TEST_F(HUDBandLooksTest, TheEyesOverlayIsThereEvenUnsetAndPlaysItsList)
{
    {
        widgets::EyesHUDStyle unset;
        // The overlay sprite and its animation exist from the start, so callers get non-null
        // pointers even from a style that was left unset.
        widgets::EyesHUDAppearance* made = eyes(unset);
        const widgets::HUDAppearance::PortraitOverlay overlay = made->stylePortraitOverlay();
        ASSERT_NE(overlay.sprite, nullptr);
        ASSERT_NE(overlay.animation, nullptr);
        EXPECT_EQ(overlay.sprite->texture(), nullptr);
        EXPECT_EQ(overlay.sprite->textureName(), "");
        expectRect(overlay.sprite->area(), 0, 0, 0, 0);
        // Empty lists: nothing resolves, nothing is read; the band's lists stay empty and run still starts them.
        EXPECT_TRUE(made->leftAnimation()->list().empty());
        // The instances are started even for empty lists, unlike a blinking animation that is
        // null.
        made->run(renderer);
        EXPECT_EQ(instancesOn(made->leftSprite()), 1u);
        EXPECT_EQ(instancesOn(made->rightSprite()), 1u);
    }
    renderer->animations()->clearNow();

    // One empty list is enough to change nothing, though the other names resolve.
    widgets::EyesHUDStyle halfEmpty;
    // The left list is empty while the right list and the middle name would resolve; the right
    // part must still stay untouched.
    halfEmpty.setBackgroundProperties({}, 300, {"t/B1"}, 200, "t/middle");
    halfEmpty.setPortraitOverlayProperties({}, 100);
    widgets::EyesHUDAppearance* made = eyes(halfEmpty);
    expectRect(made->rightSprite()->area(), 0, 0, 0, 0);
    EXPECT_TRUE(made->rightAnimation()->list().empty());
    // The overlay hands its animation out under a more general type, so the list is reached
    // through a cast.
    EXPECT_TRUE(static_cast<lyr::animations::OptionList*>(made->stylePortraitOverlay().animation)->list().empty());

    widgets::EyesHUDStyle style;
    style.setPortraitOverlayProperties({"t/eye1", "t/eye2"}, 200);
    made = eyes(style);
    const widgets::HUDAppearance::PortraitOverlay overlay = made->stylePortraitOverlay();
    EXPECT_EQ(overlay.sprite->optionsName(), "t/eye1");
    // The look leaves the overlay at the origin with its picture's size; placing it on the
    // portrait is up to whoever draws it.
    expectRect(overlay.sprite->area(), 0, 0, 14, 14);
    auto* list = static_cast<lyr::animations::OptionList*>(overlay.animation);
    EXPECT_EQ(list->list().size(), 2u);
    EXPECT_TRUE(list->looped());
    show(made);
    made->runPortraitOverlayAnimation(renderer);
    EXPECT_EQ(instancesOn(overlay.sprite), 1u);
    // This frame starts the instance. With 200 ms for two pictures, 150 ms later falls into the
    // second.
    frame();
    after(150);
    EXPECT_EQ(overlay.sprite->optionsName(), "t/eye2");
}

// The two looks as the scripts set them, on the staged pictures: screenshots with LYR_SCREENSHOT_DIR.
TEST_F(HUDBandLooksTest, TheStagedLooksDrawTheirBandsColumnsAndAnimatedPieces)
{
    // The column hangs 48 below the top edge and the band ends at 44, so the columns show 4 units
    // below it.
    widgets::RedwoodHUDStyle redwoodStyle;
    redwoodStyle.setBackgroundProperties("hud/redwood_left", "hud/redwood_right", "hud/redwood_middle");
    redwoodStyle.setColumnProperties("hud/redwood_column", lyr::Point2D(52, 48));
    redwoodStyle.setBlinkingProperties("hud/redwood_gem_1", lyr::Point2D(24, 22),
                                       {"hud/redwood_gem_1", "hud/redwood_gem_2", "hud/redwood_gem_3",
                                        "hud/redwood_gem_4"},
                                       1200);
    widgets::RedWoodHUDAppearance* wood = redwood(redwoodStyle);
    EXPECT_EQ(wood->rightWidth(), 96.0);
    EXPECT_EQ(wood->columnWidth(), 4.0);
    show(wood);
    wood->run(renderer);
    for (int i = 0; i < 4; ++i) {
        // The first frame starts the animation, so picture 1 is still shown after it. Each further
        // 300 ms, a quarter of 1200, moves on by one picture.
        after(300);
        EXPECT_EQ(wood->blinkingSprite()->optionsName(), "hud/redwood_gem_" + std::to_string(i + 1));
        screenshot("hud_redwood_" + std::to_string(i + 1));
    }
    // The band fills the top 44 rows from edge to edge; below it only the columns hang down to 48.
    EXPECT_EQ(count(lyr::Rect2D(10, 560, 790, 596), [](const Rgb& rgb) { return rgb.sum() == 0; }), 0);
    // Between the column's lower end at 600 - 48 = 552 and the band's at 600 - 44 = 556, in the 4
    // units the column is wide.
    EXPECT_GT(brightness(lyr::Rect2D(52, 553, 56, 555)), 0.0);
    // Stops at 550, just under the ends of the columns, so any light here would be a piece drawn
    // too low.
    EXPECT_EQ(brightness(lyr::Rect2D(60, 500, 740, 550)), 0.0);
    // The look is about to be replaced, so the node and the running animations let go of it first.
    scene->remove(node.get());
    renderer->animations()->clearNow();

    widgets::EyesHUDStyle eyesStyle;
    eyesStyle.setBackgroundProperties({"hud/eyes_left_1", "hud/eyes_left_2", "hud/eyes_left_3"}, 1500,
                                      {"hud/eyes_right_1", "hud/eyes_right_2"}, 900, "hud/eyes_middle");
    eyesStyle.setColumnProperties("hud/eyes_column", lyr::Point2D(52, 48));
    eyesStyle.setPortraitOverlayProperties(
        {"hud/eyes_overlay_1", "hud/eyes_overlay_2", "hud/eyes_overlay_3", "hud/eyes_overlay_4"}, 1600);
    widgets::EyesHUDAppearance* made = eyes(eyesStyle);
    // The overlay where the portrait (at 4, 48, 44 high) puts it: over its top-left corner.
    lyr::Sprite2D* overlay = made->stylePortraitOverlay().sprite;
    // The portrait's top-left corner is at 4 and 600 - 48 + 44 = 596; the overlay's middle goes 7
    // to the right of it and 7 below, to 11 and 589.
    overlay->moveTo(lyr::Point2D(4 + 7, Height - 48 + 44 - 7));
    node->overlay = overlay;
    show(made);
    made->run(renderer);
    made->runPortraitOverlayAnimation(renderer);
    const char* lefts[] = {"hud/eyes_left_1", "hud/eyes_left_2", "hud/eyes_left_3"};
    for (int i = 0; i < 3; ++i) {
        // A short first step starts the instances; after that each 500 ms, a third of 1500, brings
        // the next left picture.
        after(i == 0 ? 100 : 500);
        EXPECT_EQ(made->leftSprite()->optionsName(), lefts[i]);
        screenshot("hud_eyes_" + std::to_string(i + 1));
    }
    EXPECT_EQ(count(lyr::Rect2D(10, 560, 790, 596), [](const Rgb& rgb) { return rgb.sum() == 0; }), 0);
    // The column only at the second column: nothing below the band at the first.
    EXPECT_EQ(brightness(lyr::Rect2D(52, 553, 56, 555)), 0.0);
    // The sprite was handed out by the look, so the node drops its pointer before TearDown
    // destroys the look.
    node->overlay = nullptr;
}

} // namespace
