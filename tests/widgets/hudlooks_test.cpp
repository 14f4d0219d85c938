// The HUD's looks (the shared band drawing, the empty look) and its life and bomb rows, on the staged content.
#include "widgets/hudappearance.h"
#include "widgets/hudbombwidget.h"
#include "widgets/hudlayoutsettings.h"
#include "widgets/hudlifewidget.h"
#include "widgets/hudstyle.h"
#include "widgets/zerohudappearance.h"

#include "sfx/spanningsprite.h"

#include "tests/game/screentesting.h"
#include "tests/widgets/hudtesting.h"

#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationsinstance.h"
#include "font/font.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using screentesting::Rgb;

using hudtesting::expectRect;
using hudtesting::RecordingSprite;
using hudtesting::TestLook;
using hudtesting::TestStyle;

// Runs the shared band drawing on sprites that record their draws. The left part ends at 100 and
// the right one starts at 720, so the middle has 620 to fill with tiles 64 wide, each showing a
// texture rectangle 128 wide.
class HUDLooksTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        // Raw pointers with a reference taken by hand: addRef here is paired with delRef in
        // TearDown, which also clears the scene before letting the sprite go.
        for (RecordingSprite** sprite : {&left, &right, &middle, &column}) {
            *sprite = new RecordingSprite();
            (*sprite)->addRef();
            (*sprite)->setScene(scene.get());
        }
        left->setArea(lyr::Rect2D(0, 560, 100, 600));
        right->setArea(lyr::Rect2D(720, 560, 800, 600));
        middle->setArea(lyr::Rect2D(0, 570, 64, 600));
        column->setArea(lyr::Rect2D(0, 0, 40, 30));
        options.Rectangle = lyr::Rect2D(0, 0, 64, 30);
        options.TextureRectangle = lyr::Rect2D(10, 20, 138, 50);
        look.column_width = 40;
        look.offset = lyr::Point2D(10, 50);
        look.right_width = 120;
    }
    void TearDown() override
    {
        for (RecordingSprite* sprite : {left, right, middle, column}) {
            // The pointers are still null when SetUp returned early, as TearDown runs all the
            // same.
            if (sprite) {
                sprite->setScene(nullptr);
                sprite->delRef();
            }
        }
        scene = nullptr;
        ScreenTest::TearDown();
    }

    lyr::Ref<lyr::Scene> scene;
    RecordingSprite* left = nullptr;
    RecordingSprite* right = nullptr;
    RecordingSprite* middle = nullptr;
    RecordingSprite* column = nullptr;
    lyr::Sprite2D::Options options;
    TestLook look;
};

// 620 / 64 is 9.69: nine whole tiles reach 676 and the tenth is cut to the 44 left before 720. Its
// texture is cut by the same share, 44 / 64 = 0.6875 of 128, so the picture is not squeezed. One
// sprite is moved and drawn for every tile, which is why its area ends up as that of the last.
TEST_F(HUDLooksTest, TheBandTilesTheMiddleUpToTheRightPartAndCutsTheLastTile)
{
    look.renderThreeParts(left, right, middle, &options, column, look.offset, true);
    ASSERT_EQ(left->draws.size(), 1u);
    ASSERT_EQ(right->draws.size(), 1u);
    ASSERT_EQ(middle->draws.size(), 10u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        expectRect(middle->draws[i].area, 100 + 64.0 * i, 570, 164 + 64.0 * i, 600);
        EXPECT_EQ(middle->draws[i].texture, options.TextureRectangle);
    }
    expectRect(middle->draws[9].area, 676, 570, 720, 600);
    expectRect(middle->draws[9].texture, 10, 20, 10 + 0.6875 * 128, 50);
    expectRect(middle->area(), 676, 570, 720, 600);

    // The columns: the first at COx, the second two thirds across, both hanging COy below the top.
    ASSERT_EQ(column->draws.size(), 2u);
    expectRect(column->draws[0].area, 10, 550, 50, 580);
    expectRect(column->draws[1].area, 430, 550, 470, 580);
    expectRect(column->area(), 430, 550, 470, 580);

    // Without the first column only the second is drawn.
    column->draws.clear();
    look.renderThreeParts(left, right, middle, &options, column, look.offset, false);
    ASSERT_EQ(column->draws.size(), 1u);
    expectRect(column->draws[0].area, 430, 550, 470, 580);
}

// Ten tiles of 62 fill 620 exactly: the last keeps its full texture, and no eleventh tile of zero
// width follows.
TEST_F(HUDLooksTest, AMiddleThatFitsExactlyEndsOnAWholeTile)
{
    options.Rectangle = lyr::Rect2D(0, 0, 62, 30);
    look.renderThreeParts(left, right, middle, &options, column, look.offset, true);
    ASSERT_EQ(middle->draws.size(), 10u);
    expectRect(middle->draws[9].area, 658, 570, 720, 600);
    EXPECT_EQ(middle->draws[9].texture, options.TextureRectangle);
}

TEST_F(HUDLooksTest, AMiddleTooNarrowForOneFrameDrawsTheFirstTilesAsASpanningSpriteDoes)
{
    struct Case
    {
        const char* name;
        double width;
    };
    // 620 / 0.0062 needs 100,000 tiles; a millionth wide, 620 million.
    const Case cases[] = {{"a few more than the cap", 0.0062}, {"a millionth wide", 1e-6}};
    const size_t most = sfx::SpanningSprite::MaxTilesPerFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        middle->draws.clear();
        options.Rectangle = lyr::Rect2D(0, 0, c.width, 30);
        look.renderThreeParts(left, right, middle, &options, column, look.offset, true);
        // Stops before the next row when the count is not capped.
        ASSERT_EQ(middle->draws.size(), most);
        // The first and last tile show that a position is the index times the width. The tolerance
        // of 1e-7 absorbs rounding but is a tenth of the narrowest tile, so being one place off
        // would still fail.
        for (size_t i : {size_t{0}, most - 1}) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(middle->draws[i].area[0].x(), 100 + c.width * static_cast<double>(i), 1e-7);
            EXPECT_NEAR(middle->draws[i].area[2].x(), 100 + c.width * static_cast<double>(i + 1), 1e-7);
            EXPECT_EQ(middle->draws[i].texture, options.TextureRectangle) << "whole tiles only";
        }
    }
    // Of the four recorders just the middle one was cleared between the cases, so these hold both
    // calls: one right part and two columns each. Reaching the cap ends the tiling, not the rest
    // of the band.
    EXPECT_EQ(right->draws.size(), 2u);
    EXPECT_EQ(column->draws.size(), 4u);
}

TEST_F(HUDLooksTest, NoMiddleOptionsOrAZeroWidthDrawNoTileButTheRest)
{
    // Left at its defaults, its rectangle has no width to divide the 620 by. That case is handled
    // like null options: the tiles are skipped and the other parts still drawn.
    lyr::Sprite2D::Options flat;
    for (const lyr::Sprite2D::Options* middleOptions : {static_cast<const lyr::Sprite2D::Options*>(nullptr),
                                                         static_cast<const lyr::Sprite2D::Options*>(&flat)}) {
        SCOPED_TRACE(middleOptions ? "zero width" : "null");
        for (RecordingSprite* sprite : {left, right, middle, column}) {
            sprite->draws.clear();
        }
        look.renderThreeParts(left, right, middle, middleOptions, column, look.offset, true);
        EXPECT_EQ(left->draws.size(), 1u);
        EXPECT_EQ(right->draws.size(), 1u);
        EXPECT_TRUE(middle->draws.empty());
        EXPECT_EQ(column->draws.size(), 2u);
    }
}

TEST_F(HUDLooksTest, ALeftPartOutsideADrawnSceneDrawsNothing)
{
    auto alone = lyr::makeRef<lyr::Scene>();
    // The left part's scene decides for the whole band: the other three sprites stay in the drawn
    // scene and still record nothing. The second scene exists but was not added to the renderer.
    for (lyr::Scene* where : {static_cast<lyr::Scene*>(nullptr), alone.get()}) {
        SCOPED_TRACE(where ? "a scene without a renderer" : "no scene");
        left->setScene(where);
        look.renderThreeParts(left, right, middle, &options, column, look.offset, true);
        EXPECT_TRUE(left->draws.empty());
        EXPECT_TRUE(middle->draws.empty());
        EXPECT_TRUE(right->draws.empty());
        EXPECT_TRUE(column->draws.empty());
    }
}

TEST_F(HUDLooksTest, TheEmptyLookHasNoMetricsAndHidesThePortrait)
{
    widgets::ZeroHUDAppearance zero;
    widgets::ZeroHUDAppearance other;
    EXPECT_EQ(zero.rightWidth(), 0.0);
    EXPECT_EQ(zero.columnWidth(), 0.0);
    EXPECT_EQ(zero.columnHeight(), 0.0);
    EXPECT_EQ(zero.columnOffset(), lyr::Point2D(0, 0));
    EXPECT_EQ(&zero.columnOffset(), &other.columnOffset()) << "one shared point";
    ASSERT_EQ(zero.portraitColors().size(), 3u);
    for (const lyr::AColor& color : zero.portraitColors()) {
        EXPECT_EQ(color, lyr::AColor(255, 255, 255, 255));
    }
    // Compared before and after, so animations that are already in the list do not matter.
    const unsigned int before = renderer->animations()->count();
    zero.render();
    zero.run(renderer);
    zero.runPortraitOverlayAnimation(renderer);
    EXPECT_EQ(renderer->animations()->count(), before);
    EXPECT_EQ(zero.stylePortraitOverlay().sprite, nullptr);
    EXPECT_EQ(zero.stylePortraitOverlay().animation, nullptr);
}

// The first case has all three and adds one instance; each further case takes one of them away and
// must add nothing, with the null passed through the call.
TEST_F(HUDLooksTest, TheOverlayAnimationStartsOnlyWithSpriteAnimationAndRenderer)
{
    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    auto blink = lyr::makeRef<lyr::animations::Blinking>();
    struct Case
    {
        const char* name;
        lyr::Sprite2D* sprite;
        lyr::animations::Animation* animation;
        lyr::Renderer* renderer;
        unsigned int added;
    };
    const Case cases[] = {
        {"all three", sprite.get(), blink.get(), renderer, 1},
        {"no sprite", nullptr, blink.get(), renderer, 0},
        {"no animation", sprite.get(), nullptr, renderer, 0},
        {"no renderer", sprite.get(), blink.get(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list so that the count belongs to this case and list()[0] is the instance
        // just added.
        renderer->animations()->clearNow();
        look.overlay = widgets::HUDAppearance::PortraitOverlay{c.sprite, c.animation};
        look.runPortraitOverlayAnimation(c.renderer);
        ASSERT_EQ(renderer->animations()->count(), c.added);
        if (c.added) {
            auto* instance = dynamic_cast<lyr::animations::Instance*>(renderer->animations()->list()[0]);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->object(), sprite.get());
            EXPECT_EQ(instance->animation(), blink.get());
            EXPECT_FALSE(instance->restoresStateOnFinish());
        }
    }
    renderer->animations()->clearNow();
}

// The colours are set after the look is made and still appear in it, so the look asks its style
// instead of keeping a copy. made is declared after style and is therefore destroyed before it.
TEST_F(HUDLooksTest, ALookReadsItsStylesPortraitColoursWhenAsked)
{
    TestStyle style;
    std::unique_ptr<widgets::HUDAppearance> made(style.makeAppearance(renderer));
    EXPECT_TRUE(made->portraitColors().empty());
    style.setPortraitColors({lyr::AColor(1, 2, 3), lyr::AColor(4, 5, 6)});
    ASSERT_EQ(made->portraitColors().size(), 2u);
    EXPECT_EQ(made->portraitColors()[1], lyr::AColor(4, 5, 6));
    EXPECT_TRUE(look.portraitColors().empty()) << "no parent";
}

/// Rows at caption x 2, value x 60, top 580, gap 4, drop 2 over "hud/life" (24 x 24).
class HUDRowsTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        settings.font = game::natives::findResource<lyr::Font>(renderer, "DejaVu Sans");
        ASSERT_NE(settings.font, nullptr);
        settings.font_size = 16;
        settings.text_color = lyr::AColor(255, 255, 255);
        settings.count_prefix = "x";
        settings.caption_x = 2;
        settings.value_x = 60;
        settings.gap = 4;
        settings.drop = 2;
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        life = lyr::makeRef<widgets::HUDLifeWidget>(&settings);
        life->setProperties({"Lives"}, "hud/life", nullptr);
        // Has no properties yet; the tests that use the bomb row set them before run.
        bombs = lyr::makeRef<widgets::HUDBombWidget>(&settings);
    }
    void TearDown() override
    {
        life = nullptr;
        bombs = nullptr;
        scene = nullptr;
        ScreenTest::TearDown();
    }
    std::string countText() const { return life->countLabel()->string(); }

    widgets::HUDLayoutSettings settings;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<widgets::HUDLifeWidget> life;
    lyr::Ref<widgets::HUDBombWidget> bombs;
};

TEST_F(HUDRowsTest, RunLaysTheIconsOutAndSwitchesToACountWhenTheyDoNotFit)
{
    // The width of 531 is counted from caption_x: 60 - 2 = 58 goes to the caption column and the
    // gap of 4 comes off too, which leaves 469 for icons at a pitch of 24 + 4 = 28.
    life->run(renderer, 5, 580, 531, 0);
    EXPECT_EQ(life->iconLimit(), 16u) << "floor(469 / 28)";
    EXPECT_DOUBLE_EQ(life->iconBase(), 556);
    // The base is 580 less the icon's height of 24, and the icon sits drop = 2 below it, from 554.
    expectRect(life->icon()->area(), 60, 554, 84, 578);
    EXPECT_EQ(life->captionLabel()->point(), lyr::Point2D(2, 580));
    EXPECT_EQ(life->captionLabel()->string(), "Lives");
    EXPECT_FALSE(life->countLabel()->active());

    // 16 equals the limit and still fits; 17 is the first to switch to the count. Its label stands
    // one pitch after value_x, at 60 + 24 + 4 = 88.
    life->onUpdated(16);
    EXPECT_FALSE(life->countLabel()->active());
    life->onUpdated(17);
    EXPECT_TRUE(life->countLabel()->active());
    EXPECT_EQ(countText(), "x17");
    EXPECT_EQ(life->countLabel()->point(), lyr::Point2D(88, 580));

    // Above the largest int the count stays the unsigned number it is.
    life->onUpdated(3000000000u);
    EXPECT_EQ(countText(), "x3000000000");
}

TEST_F(HUDRowsTest, TheLimitAfterALanguageChangeLeavesTheGapOutOfTheWidth)
{
    // At 142 the two calls disagree: run has 80 to share out, 2.86 pitches, and onLanguageChanged
    // 84, exactly 3. A change of language can thus raise the limit with all else equal.
    life->run(renderer, 2, 580, 142, 0);
    EXPECT_EQ(life->iconLimit(), 2u) << "floor((142 - 58 - 4) / 28)";
    life->onLanguageChanged(renderer, 580, 142, 0);
    EXPECT_EQ(life->iconLimit(), 3u) << "floor((142 - 58) / 28)";
}

TEST_F(HUDRowsTest, ARowNarrowerThanAnIconOrWithoutIconShowsOneIconAndTheCount)
{
    struct Case
    {
        const char* name;
        double width;
        const char* options;
        double gap;
    };
    // Width 60 leaves 60 - 58 - 4 = -2, which must become 0 and not wrap round in the unsigned
    // limit. Without options the icon has no width, so a gap of 0 makes the pitch 0: the second
    // case divides 473 by it, the third 0 by it, and the limit must be 0 for both.
    const Case cases[] = {
        {"narrower than one icon", 60, "hud/life", 4},
        {"missing options, gap 0", 531, "no/such/icon", 0},
        {"missing options, narrow, gap 0", 58, "no/such/icon", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.gap = c.gap;
        life->setProperties({"Lives"}, c.options, nullptr);
        life->run(renderer, 3, 580, c.width, 0);
        EXPECT_EQ(life->iconLimit(), 0u);
        EXPECT_TRUE(life->countLabel()->active());
        EXPECT_EQ(countText(), "x3");
        // The formula without the gap has to reach 0 as well: 2 / 28 in the first case, the same
        // divisions by 0 in the others.
        life->onLanguageChanged(renderer, 580, c.width, 0);
        EXPECT_EQ(life->iconLimit(), 0u);
    }
}

TEST_F(HUDRowsTest, CaptionsConvertTheirSecondEntryAndFallBackToTheFirst)
{
    life->setProperties({"Lives"}, "hud/life", nullptr);
    EXPECT_EQ(life->captions(), lyr::Vector<lyr::String>({"Lives"}));
    life->setProperties({"Lives", "Жизни"}, "hud/life", nullptr);
    ASSERT_EQ(life->captions().size(), 2u);
    EXPECT_EQ(life->captions()[1], utf8_to_cp1251("Жизни"));
    // One byte for each of the five letters; the UTF-8 literal takes ten.
    EXPECT_EQ(life->captions()[1].size(), 5u);
    life->run(renderer, 1, 580, 531, 1);
    EXPECT_EQ(life->captionLabel()->string(), utf8_to_cp1251("Жизни"));
    // Language 7 lies past the two captions and shows the first. The empty list given to bombs
    // below has no first entry either and leaves the caption empty.
    life->onLanguageChanged(renderer, 580, 531, 7);
    EXPECT_EQ(life->captionLabel()->string(), "Lives");
    bombs->setProperties({}, "hud/bomb", "white", nullptr, {});
    bombs->run(renderer, 1, 580, 531, 0);
    EXPECT_EQ(bombs->captionLabel()->string(), "");
}

TEST_F(HUDRowsTest, EveryRunPlaysTheAnimationOnTheIconAndUpdatesDoNot)
{
    auto blink = lyr::makeRef<lyr::animations::Blinking>();
    renderer->animations()->clearNow();
    life->setProperties({"Lives"}, "hud/life", blink.get());
    // The same animation again keeps it alive.
    life->setProperties({"Lives"}, "hud/life", blink.get());
    // Each run adds an instance of its own on the same icon, so two runs give two; the earlier one
    // is neither reused nor removed.
    life->run(renderer, 3, 580, 531, 0);
    life->run(renderer, 3, 580, 531, 0);
    ASSERT_EQ(renderer->animations()->count(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        auto* instance = dynamic_cast<lyr::animations::Instance*>(renderer->animations()->list()[i]);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->object(), life->icon());
        EXPECT_EQ(instance->startTime(), 0.0);
        EXPECT_FALSE(instance->restoresStateOnFinish());
    }
    life->onUpdated(4);
    life->onLanguageChanged(renderer, 580, 531, 0);
    EXPECT_EQ(renderer->animations()->count(), 2u);

    bombs->setProperties({"Bombs"}, "hud/bomb", "white", blink.get(), {});
    bombs->run(renderer, 2, 580, 531, 0);
    ASSERT_EQ(renderer->animations()->count(), 3u);
    auto* instance = dynamic_cast<lyr::animations::Instance*>(renderer->animations()->list()[2]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->object(), bombs->bombIcon());
    renderer->animations()->clearNow();
}

TEST_F(HUDRowsTest, TheRowsDrawTheirIconsAtTheirPitchInTheirTints)
{
    const lyr::AColor red(255, 0, 0);
    const lyr::AColor blue(0, 0, 255);
    const lyr::AColor green(0, 255, 0);
    // A life row of 3 at the top, a bomb row of 4 in two colours below it.
    life->run(renderer, 3, 580, 531, 0);
    // Four bombs share two colours, so the tints repeat: bomb i takes colour i % 2.
    bombs->setProperties({"Bombs"}, "hud/bomb", "white", nullptr, {red, blue});
    bombs->run(renderer, 4, 540, 531, 0);
    auto plain = lyr::makeRef<widgets::HUDBombWidget>(&settings);
    plain->setProperties({"Plain"}, "hud/bomb", "white", nullptr, {});
    plain->run(renderer, 4, 500, 531, 0);
    // A row of 40 that does not fit, its count drawn over its icon in green.
    widgets::HUDLayoutSettings over = settings;
    over.gap = -20;
    over.text_color = green;
    auto many = lyr::makeRef<widgets::HUDLifeWidget>(&over);
    many->setProperties({"Many"}, "hud/life", nullptr);
    many->run(renderer, 40, 460, 100, 0);
    ASSERT_TRUE(many->countLabel()->active());
    EXPECT_EQ(many->countLabel()->string(), "x40");
    for (lyr::SceneNode* row : {static_cast<lyr::SceneNode*>(life.get()), static_cast<lyr::SceneNode*>(bombs.get()),
                                static_cast<lyr::SceneNode*>(plain.get()), static_cast<lyr::SceneNode*>(many.get())}) {
        scene->add(row);
    }
    frame();
    screenshot("hud_rows");

    // Three hearts 28 apart, nothing in the fourth place; the icon is back at the first place afterwards.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The first icon spans 60 to 84 and 554 to 578, so (72, 566) is its middle. The rows at
        // 540 and 500 are probed in the same way, 14 below their tops.
        const Rgb heart = pixel(72 + 28 * i, 566);
        if (i < 3) {
            EXPECT_GT(heart.r, 150);
            EXPECT_LT(heart.g, 120);
        } else {
            EXPECT_LT(heart.sum(), 60);
        }
    }
    expectRect(life->icon()->area(), 60, 554, 84, 578);
    // Bombs tinted red, blue, red, blue; without colours opaque white.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Rgb bomb = pixel(72 + 28 * i, 526);
        EXPECT_GT(i % 2 == 0 ? bomb.r : bomb.b, 200);
        EXPECT_LT(i % 2 == 0 ? bomb.b : bomb.r, 60);
        EXPECT_LT(bomb.g, 60);
        EXPECT_GT(pixel(72 + 28 * i, 486).sum(), 700);
    }
    // The count stands after the single icon and is drawn over it: green ink inside the heart.
    const lyr::Rect2D heart = many->icon()->area();
    // The heart's own red is above 150 at its middle, so pixels with green over 180 and red under
    // 120 come from the count's ink, which shows that the label is drawn after the icon.
    EXPECT_GT(count(heart, [](const Rgb& c) { return c.g > 180 && c.r < 120; }), 5);
    // The strip starts at 84 + 30 = 114. Icons repeated up to the limit at a pitch of 4 would run
    // into it: fifteen end at 60 + 14 * 4 + 24 = 140.
    EXPECT_LT(count(lyr::Rect2D(heart[2].x() + 30, 430, 200, 460), [](const Rgb& c) { return c.sum() > 150; }),
              1)
        << "a single icon";
    // The rows' captions in the text colour.
    EXPECT_GT(count(life->captionLabel()->area(), [](const Rgb& c) { return c.sum() > 600; }), 10);
}

} // namespace
