// The HUD node: its layout from the look's column metrics, its look, its rows and its portrait, with a real Game.
#include "widgets/hud.h"

#include "widgets/hudartifactwidget.h"
#include "widgets/hudbombwidget.h"
#include "widgets/hudlifewidget.h"
#include "widgets/hudportraitwidget.h"
#include "widgets/hudscorewidget.h"
#include "widgets/hudtimewidget.h"
#include "widgets/zerohudappearance.h"

#include "tests/game/screentesting.h"
#include "tests/widgets/hudtesting.h"

#include "game/game.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "font/font.h"
#include "resource/folder.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The look Game::getHUDAppearance gives while set (the game's registry otherwise).
bool useTestLook = false;
// Not owned. It points at a fixture member or a test's local look, so TearDown clears it before
// the fixture goes away.
widgets::HUDAppearance* testLook = nullptr;
int lookRequests = 0;

} // namespace

extern "C" {

// The linker's symbol wrapping (--wrap) sends calls of the const member function
// Game::getHUDAppearance to the __wrap_ function and leaves the original reachable as __real_. The
// names hold the mangled symbol, so a changed signature in Game has to be followed here. The
// object arrives as an ordinary first parameter.
widgets::HUDAppearance* __real__ZNK4Game16getHUDAppearanceEv(const Game*);
widgets::HUDAppearance* __wrap__ZNK4Game16getHUDAppearanceEv(const Game* self)
{
    ++lookRequests;
    // The style name plays no part in this choice: while useTestLook is set, whatever testLook
    // points at is returned, null included.
    return useTestLook ? testLook : __real__ZNK4Game16getHUDAppearanceEv(self);
}

} // extern "C"

namespace
{

using hudtesting::expectRect;
using hudtesting::TestLook;
using screentesting::Rgb;

// Runs a HUD on a real Game whose look is replaced through testLook. Tests switch testLook first
// and then call setGame(), setStyle() or runWith(), so that the HUD meets the new look.
class HUDTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp leaves just that function, so it has to be checked
        // here before the renderer and tree are used.
        if (HasFatalFailure()) {
            return;
        }
        const auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
        ASSERT_NE(white, nullptr);
        // Pictures of known sizes over the plain texture.
        const struct
        {
            const char* name;
            double w, h;
        } pictures[] = {{"test/p100", 60, 100}, {"test/p99", 60, 99}, {"test/p3", 3, 3}, {"test/a", 40, 40},
                        {"test/b", 40, 44}, {"test/c", 40, 48}, {"test/dot", 1, 1}, {"test/overlay", 10, 6}};
        for (const auto& picture : pictures) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = white->Texture;
            options->TextureRectangle = white->TextureRectangle;
            // Texture and source rectangle are shared with "white"; the pictures differ in this
            // rectangle alone, which is what the layout checks measure.
            options->Rectangle = lyr::Rect2D(0, 0, picture.w, picture.h);
            ASSERT_TRUE(tree->root()->addResource(picture.name, options, true));
        }
        game = std::make_unique<Game>(renderer);
        useTestLook = true;
        // The wrapped function is switched over before the HUD gets its game, so the registry's
        // look does not come into play.
        testLook = &zero;
        hud = lyr::makeRef<widgets::HUD>();
        hud->setGame(game.get());
        hud->setFontProperties(renderer, "DejaVu Sans", 16, 3, 1);
        // The first rows stand at 600 - 20 = 580 because of this 20, whatever the portrait's
        // height.
        hud->setMetricsProperties(20, {}, {});
        hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1000}, {"test/p100"});
        // Icons one unit wide without gaps: a row's icon limit is the width it was given.
        hud->setLifeProperties({"Lives"}, "test/dot", nullptr);
        hud->setEnemyLifeProperties({"Cards"}, "test/dot", nullptr);
        hud->setBombProperties({"Bombs"}, "test/dot", "white", nullptr, {});
        hud->setScoreProperties({"Score"});
        hud->setTimeProperties(0.25, {"Time"});
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
    }
    void TearDown() override
    {
        // The HUD was given raw pointers to the game and the look, so it is released before both
        // of them.
        hud = nullptr;
        scene = nullptr;
        useTestLook = false;
        testLook = nullptr;
        game.reset();
        ScreenTest::TearDown();
    }
    void runWith(widgets::HUDAppearance* look, const widgets::HUD::PlayerInfo& info = {5, 3, 0, 12, 180000})
    {
        testLook = look;
        // The game is set again after the look was switched and before run(), so that the layout
        // is worked out with the new look.
        hud->setGame(game.get());
        hud->run(renderer, info);
    }
    double captionTop(lyr::Label* label) const { return label->point().y(); }

    std::unique_ptr<Game> game;
    lyr::Ref<widgets::HUD> hud;
    lyr::Ref<lyr::Scene> scene;
    widgets::ZeroHUDAppearance zero;
    TestLook look;
};

// Checks the whole column for several looks and portrait heights, once after run() and once more
// after a language change, which lays the rows out with slightly different rounding.
TEST_F(HUDTest, TheColumnFollowsTheLooksMetricsAndThePortrait)
{
    struct Case
    {
        const char* name;
        double CW, COx, RW;
        const char* portrait;
        double anchor, captionX, step, width, widthAfterLanguage, anchorAfterLanguage;
    };
    // The step is a quarter of the portrait's height cut to a whole number: 100 gives 25, 99 gives
    // 24, 3 gives 0, which puts all four rows on one line. The caption starts 2 after the column:
    // 10 + 40 + 2 = 52. The anchor 666.5 lies halfway between 533 and 800; after a language change
    // it is halfway from the uncut 533.33. The second row agrees with 2 * (800 - 120 - 10 - 40) /
    // 3 = 420, a whole number, so its anchor stays at 555.
    const Case cases[] = {
        {"empty look", 0, 0, 0, "test/p100", 666.5, 2, 25, 531, 533, 666.5 + 1.0 / 6},
        {"a look's column", 40, 10, 120, "test/p100", 555, 52, 25, 418, 420, 555},
        {"a portrait 99 high", 0, 0, 0, "test/p99", 666.5, 2, 24, 531, 533, 666.5 + 1.0 / 6},
        {"a portrait 3 high", 0, 0, 0, "test/p3", 666.5, 2, 0, 531, 533, 666.5 + 1.0 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look.column_width = c.CW;
        look.offset = lyr::Point2D(c.COx, 0);
        look.right_width = c.RW;
        // Set before runWith(), as the distance between the rows follows the portrait's height.
        hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1000}, {c.portrait});
        runWith(c.CW > 0 ? static_cast<widgets::HUDAppearance*>(&look) : &zero);
        EXPECT_DOUBLE_EQ(hud->timeWidget()->anchorX(), c.anchor);
        EXPECT_DOUBLE_EQ(captionTop(hud->timeWidget()->captionLabel()), 580);
        EXPECT_DOUBLE_EQ(hud->layoutSettings().caption_x, c.captionX);
        EXPECT_DOUBLE_EQ(hud->layoutSettings().value_x, c.captionX) << "an empty metrics text is 0 wide";
        EXPECT_DOUBLE_EQ(captionTop(hud->lifeWidget()->captionLabel()), 580);
        EXPECT_DOUBLE_EQ(captionTop(hud->bombWidget()->captionLabel()), 580 - c.step);
        EXPECT_DOUBLE_EQ(captionTop(hud->scoreWidget()->captionLabel()), 580 - 2 * c.step);
        EXPECT_DOUBLE_EQ(captionTop(hud->enemyLifeWidget()->captionLabel()), 580 - 3 * c.step);
        for (widgets::HUDLifeWidget* row : {hud->lifeWidget(), hud->enemyLifeWidget()}) {
            EXPECT_EQ(row->iconLimit(), c.width);
        }
        EXPECT_EQ(hud->bombWidget()->iconLimit(), c.width);

        hud->onLanguageChanged();
        // Compared with a tolerance, since the expected sixth has no exact binary form.
        EXPECT_NEAR(hud->timeWidget()->anchorX(), c.anchorAfterLanguage, 1e-9);
        EXPECT_EQ(hud->lifeWidget()->iconLimit(), c.widthAfterLanguage);
        EXPECT_DOUBLE_EQ(captionTop(hud->enemyLifeWidget()->captionLabel()), 580 - 3 * c.step);
    }
}

// The value column begins at the caption's 2 plus the widest metrics text, chosen by the game's
// language index with entry 0 as the fallback.
TEST_F(HUDTest, TheValuesStartAfterTheWidestCaptionOfTheLanguage)
{
    lyr::Font* font = game::natives::findResource<lyr::Font>(renderer, "DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // The expected widths are measured at 16, the size the HUD was given in SetUp.
    font->setSize(16);
    const double bombs = font->size("Bombs ", 0).width;
    hud->setMetricsProperties(20, {"A"}, {"Bombs "});
    // Language 1 has no entry in these one-element lists, so "A" and "Bombs " are measured.
    game->config().m_language = 1;
    runWith(&zero);
    EXPECT_DOUBLE_EQ(hud->layoutSettings().value_x, 2 + bombs) << "entry 0 where the language has none";
    hud->setMetricsProperties(20, {"A", "Б", "В"}, {"Bombs ", "Бомбы "});
    // In a list of several entries the one at index 1 is converted to cp1251, while index 2 stays
    // as it was passed.
    EXPECT_EQ(hud->firstMetricsLabels()[1], utf8_to_cp1251("Б"));
    EXPECT_EQ(hud->firstMetricsLabels()[2], "В");
    hud->onLanguageChanged();
    EXPECT_DOUBLE_EQ(hud->layoutSettings().value_x, 2 + font->size(utf8_to_cp1251("Бомбы "), 0).width);
    hud->setMetricsProperties(20, {"Ж"}, {});
    EXPECT_EQ(hud->firstMetricsLabels()[0], "Ж") << "one entry is not converted";

    // Without a font nothing is measured.
    auto bare = lyr::makeRef<widgets::HUD>();
    bare->setMetricsProperties(20, {}, {"Bombs "});
    bare->run(renderer, widgets::HUD::PlayerInfo{});
    EXPECT_DOUBLE_EQ(bare->layoutSettings().value_x, bare->layoutSettings().caption_x);
}

TEST_F(HUDTest, SetFontPropertiesNeedsAFontThatResolves)
{
    // A copy, not a reference, so that it still holds the old values after the call.
    const widgets::HUDLayoutSettings before = hud->layoutSettings();
    // An unknown font name rejects the whole call: size 40 and the two nines are dropped along
    // with the name.
    hud->setFontProperties(renderer, "No Such Font", 40, 9, 9);
    EXPECT_EQ(hud->layoutSettings().font, before.font);
    EXPECT_EQ(hud->layoutSettings().font_size, 16u);
    EXPECT_EQ(hud->layoutSettings().line_spacing, 3);
    EXPECT_EQ(hud->layoutSettings().drop, 1);
    hud->setFirstColumnProperties("x", 3);
    hud->setTextColorProperties(lyr::AColor(1, 2, 3), lyr::AColor(4, 5, 6));
    EXPECT_EQ(hud->layoutSettings().count_prefix, "x");
    EXPECT_EQ(hud->layoutSettings().gap, 3);
    EXPECT_EQ(hud->layoutSettings().warning_color, lyr::AColor(4, 5, 6));
}

TEST_F(HUDTest, AStyleInASceneIsGivenTheSceneAndRunOutOfOneOnlyTaken)
{
    // The look and the portrait widget refer to this local sprite by pointer; resetStyle() below
    // makes the HUD drop it before it goes out of scope.
    lyr::Sprite2D overlay;
    overlay.setArea(lyr::Rect2D(0, 0, 10, 6));
    look.overlay.sprite = &overlay;
    testLook = &look;
    hud->setStyle("test");
    EXPECT_EQ(hud->appearance(), &look);
    EXPECT_EQ(look.runs, 0) << "out of a scene only the pointer changes";
    EXPECT_EQ(hud->portraitWidget()->overlay(), &overlay);

    hud->run(renderer, widgets::HUD::PlayerInfo{5, 3, 0, 12, 180000});
    EXPECT_EQ(look.runs, 1);
    scene->add(hud.get());
    frame();
    EXPECT_EQ(look.last_scene, scene.get());
    EXPECT_GE(look.renders, 1);
    hud->setStyle("test");
    EXPECT_EQ(look.runs, 2) << "the same name runs the cached look again";
    EXPECT_GE(look.renderer_changes, 2);

    // Without a look the rows still draw; the layout takes metrics 0.
    hud->resetStyle();
    EXPECT_EQ(hud->appearance(), nullptr);
    EXPECT_EQ(hud->portraitWidget()->overlay(), nullptr);
    EXPECT_TRUE(hud->portraitColors().empty());
    EXPECT_EQ(hud->stylePortraitOverlay().sprite, nullptr);
    // Kept to show that the frame after resetStyle() does not render the old look, which itself
    // still exists.
    const int renders = look.renders;
    hud->run(renderer, widgets::HUD::PlayerInfo{5, 3, 0, 12, 180000});
    frame();
    EXPECT_EQ(look.renders, renders);
    // The same anchor as with the empty look, so a missing look and one with zero metrics lay out
    // alike.
    EXPECT_DOUBLE_EQ(hud->timeWidget()->anchorX(), 666.5);
    scene->remove(hud.get());
    frame();
}

TEST_F(HUDTest, EveryUpdateReachesItsRow)
{
    hud->setFirstColumnProperties("x", 0);
    runWith(&zero, widgets::HUD::PlayerInfo{5, 3, 0, 12, 60000});
    // The HUD is in a scene before the updates, because the portrait ignores life updates outside
    // one.
    scene->add(hud.get());
    hud->onLifeUpdated(2);
    hud->onBombsUpdated(1);
    // Larger than 2147483647, so a score passed through a signed 32-bit value would show up as a
    // wrong text.
    hud->onScoreUpdated(3000000000u);
    hud->onEnemyLifeUpdated(11);
    // 12000 of 60000 is a share of 0.2, below the 0.25 set in SetUp, so the seconds read 12 in the
    // warning colour.
    hud->onRemainingTimeUpdated(12000, 60000);
    EXPECT_EQ(hud->lifeWidget()->count(), 2u);
    EXPECT_EQ(hud->bombWidget()->count(), 1u);
    EXPECT_EQ(std::string(hud->scoreWidget()->valueLabel()->string()), "3000000000");
    EXPECT_EQ(hud->enemyLifeWidget()->count(), 11u);
    EXPECT_EQ(std::string(hud->timeWidget()->secondsLabel()->string()), "12");
    EXPECT_EQ(hud->timeWidget()->secondsLabel()->color(), hud->layoutSettings().warning_color);

    // The artifact slots go beside the time, level with its top, halfway from its right edge to the look's right
    // part (none here: the window's edge), then with a look's right part.
    widgets::ArtifactInfo info;
    info.default_icons = {"test/a"};
    info.default_icon_size = lyr::Size2D(40, 40);
    hud->updateArtifactHUD(renderer, 0, info);
    // The pointer is kept across the second update below, so the existing sprite has to be moved,
    // not replaced.
    lyr::Sprite2D* slot = hud->artifactWidget()->icons()[0];
    ASSERT_TRUE(slot->active());
    const lyr::Rect2D time = hud->timeWidget()->area();
    // Corner 2 of an area gives both its right edge and its top.
    EXPECT_DOUBLE_EQ(slot->middle().x(), (time[2].x() + Width) / 2);
    EXPECT_DOUBLE_EQ(slot->area()[2].y(), time[2].y());
    look.right_width = 100;
    runWith(&look, widgets::HUD::PlayerInfo{5, 3, 0, 12, 60000});
    hud->updateArtifactHUD(renderer, 0, info);
    EXPECT_DOUBLE_EQ(slot->middle().x(), (hud->timeWidget()->area()[2].x() + Width - 100) / 2);
    EXPECT_DOUBLE_EQ(slot->area()[2].y(), hud->timeWidget()->area()[2].y());
    runWith(&zero, widgets::HUD::PlayerInfo{5, 3, 0, 12, 60000});
    // The veil appears when an artifact is applied and goes away with the update that follows.
    hud->notifyArtifactApplied(0, 1);
    EXPECT_TRUE(hud->artifactWidget()->veils()[0]->active());
    hud->notifyArtifactUpdated(0, true, 0);
    EXPECT_FALSE(hud->artifactWidget()->veils()[0]->active());
    scene->remove(hud.get());
    frame();
}

TEST_F(HUDTest, AHiddenHUDDrawsNothingButKeepsUpdating)
{
    // White text reaches a channel sum of 765, well above the 600 counted below.
    hud->setTextColorProperties(lyr::AColor(255, 255, 255), lyr::AColor(255, 0, 0));
    runWith(&zero, widgets::HUD::PlayerInfo{5, 3, 0, 12, 60000});
    scene->add(hud.get());
    frame();
    const lyr::Rect2D band(0, 480, 800, 600);
    EXPECT_GT(count(band, [](const Rgb& c) { return c.sum() > 600; }), 50);
    hud->setVisible(false);
    hud->onScoreUpdated(77);
    frame();
    // The limit is much lower than above, so that faint glyph edges would be noticed too.
    EXPECT_EQ(count(band, [](const Rgb& c) { return c.sum() > 60; }), 0);
    EXPECT_EQ(std::string(hud->scoreWidget()->valueLabel()->string()), "77");
    scene->remove(hud.get());
    frame();
}

/// Portraits a (40 x 40), b (40 x 44) and c (40 x 48) at (4, 120).
class HUDPortraitTest : public HUDTest
{
protected:
    widgets::HUDPortraitWidget* portrait() const { return hud->portraitWidget(); }
    double shownHeight() const { return portrait()->height(); }
};

TEST_F(HUDPortraitTest, TheLivesPickThePictureAndItsColour)
{
    look.colors = {lyr::AColor(10, 0, 0), lyr::AColor(20, 0, 0)};
    testLook = &look;
    hud->setGame(game.get());
    // Given out of order on purpose: sorted, the pairs are 1 with a, 3 with b and 5 with c.
    hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {5, 1, 3}, {"test/c", "test/a", "test/b"});
    ASSERT_EQ(portrait()->portraits().size(), 3u);
    EXPECT_EQ(portrait()->portraits()[0].first, 1) << "sorted with their pictures";
    struct Case
    {
        unsigned int lives;
        double height;
        int slot;
        lyr::AColor color;
    };
    // The first entry not below the lives is shown: 2 lives take entry 3, the 44 high picture.
    // With 7, above all entries, the last picture stays. With 4 the slot is 2, past the two
    // colours, and the last colour is expected; with 7 the slot itself is 1.
    const Case cases[] = {
        {0, 40, 0, lyr::AColor(10, 0, 0)},
        {2, 44, 1, lyr::AColor(20, 0, 0)},
        {4, 48, 2, lyr::AColor(20, 0, 0)},
        {7, 48, 1, lyr::AColor(20, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        // Called directly, since onLifeUpdated() has no effect outside a scene.
        portrait()->run(renderer, c.lives);
        EXPECT_EQ(shownHeight(), c.height);
        EXPECT_EQ(portrait()->colorSlot(), c.slot);
        EXPECT_EQ(portrait()->background()->color(), c.color);
        // Its bottom-left corner 120 below the top, the background under it.
        expectRect(portrait()->picture()->area(), 4, 480, 44, 480 + c.height);
        EXPECT_EQ(portrait()->background()->area(), portrait()->picture()->area());
    }
}

TEST_F(HUDPortraitTest, UpdatesOutOfASceneChangeNothing)
{
    hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1, 3, 5}, {"test/a", "test/b", "test/c"});
    portrait()->onLifeUpdated(0);
    // No picture was chosen yet, so the height is still 0; run() is what picks the first one.
    EXPECT_EQ(shownHeight(), 0);
    portrait()->run(renderer, 0);
    EXPECT_EQ(shownHeight(), 40);
    scene->add(hud.get());
    hud->onLifeUpdated(4);
    EXPECT_EQ(shownHeight(), 48);
    EXPECT_EQ(hud->lifeWidget()->count(), 4u);
    scene->remove(hud.get());
    frame();
}

// Two kinds of bad input behave differently: lists of unequal length are refused as a whole, while
// an unknown picture name keeps the old pictures but still moves the portrait.
TEST_F(HUDPortraitTest, AFailedSetKeepsThePreviousPicturesButTheNewPosition)
{
    hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1, 3}, {"test/a", "test/b"});
    hud->setPortraitProperties(renderer, lyr::Point2D(9, 9), {1, 3}, {"test/a"});
    EXPECT_EQ(portrait()->position(), lyr::Point2D(4, 120)) << "unequal lengths change nothing";
    hud->setPortraitProperties(renderer, lyr::Point2D(9, 9), {1, 3}, {"test/a", "no/such/face"});
    EXPECT_EQ(portrait()->position(), lyr::Point2D(9, 9));
    ASSERT_EQ(portrait()->portraits().size(), 2u);
    EXPECT_EQ(portrait()->portraits()[1].first, 3);

    // Without "white" the background keeps its texture.
    const lyr::String before = portrait()->background()->textureName();
    tree->root()->removeResource("white", true);
    hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1}, {"test/a"});
    EXPECT_EQ(portrait()->background()->textureName(), before);
    // Without this check two empty names would also compare as equal.
    EXPECT_FALSE(before.empty());
}

TEST_F(HUDPortraitTest, TheLooksOverlayStandsAtThePortraitsTopLeftCorner)
{
    lyr::Sprite2D overlay;
    overlay.setArea(lyr::Rect2D(0, 0, 10, 6));
    look.overlay.sprite = &overlay;
    testLook = &look;
    hud->setGame(game.get());
    hud->setPortraitProperties(renderer, lyr::Point2D(4, 120), {1, 3, 5}, {"test/a", "test/b", "test/c"});
    scene->add(hud.get());
    hud->setStyle("test");
    portrait()->run(renderer, 0);
    // The portrait for 0 lives is 40 high on a base of 480, so its top is 520. The 10 by 6 overlay
    // hangs from there: 4 to 14 across, 514 to 520 up.
    expectRect(overlay.area(), 4, 514, 14, 520);
    // A look without an overlay has to clear the one before it. It is local to the test, so
    // resetStyle() must follow before the end.
    TestLook plain;
    testLook = &plain;
    hud->setStyle("plain");
    EXPECT_EQ(portrait()->overlay(), nullptr);
    hud->resetStyle();
    EXPECT_EQ(portrait()->overlay(), nullptr);
    scene->remove(hud.get());
    frame();
}

} // namespace
