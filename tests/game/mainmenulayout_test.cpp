// The title screen's layout on a Game without a window: fixture graphics of known sizes and a font whose texts
// measure size / 2 per character by size per line, so that every point of the layout can be worked out by hand.
#include "game/mainmenu.h"
#include "game/mainmenudraws.h"

#include "tests/game/screencalls.h"
#include "tests/scene/stubfont.h"

#include "game/game.h"
#include "game/menu/buttonmenunode.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "input/keys.h"
#include "layouts/cell.h"
#include "layouts/grid.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::MainMenu;

// Takes the smallest y of the four corners, so the result doesn't depend on which corner a
// rectangle lists first or on the sprite being flipped. y grows upwards here, so this is the
// bottom edge: 380 for the logo, which spans 380 to 580.
double lowY(const lyr::Rect2D& r)
{
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double highY(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double lowX(const lyr::Rect2D& r)
{
    return std::min({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
double highX(const lyr::Rect2D& r)
{
    return std::max({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}

// Builds a Game on a windowless renderer for each test and drives the title through its script
// interface. SetUp gives the menu a texture, a font and a script context but no looks, so a test
// calls giveTheTitleItsLook() or sets just the options it needs before populate().
class MainMenuLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The call list is shared beyond this fixture, so entries left by an earlier test are
        // dropped before the Game is built.
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(&renderer);
        menu = game->mainMenu();
        root()->addResource("fixture/texture", new lyr::Texture(), true);
        font = new lyr::test::StubFont();
        root()->addResource("stub", font, true);
        // The scripts reach the menu as game.MainMenu, so the game object has to exist in the
        // context before tryInitContext runs.
        run("game = {};");
        std::string error;
        ASSERT_TRUE(menu->tryInitContext(*game->context(), error)) << error;
    }
    void TearDown() override
    {
        // The Game goes first, so that anything recorded during its destruction is cleared along
        // with the rest of the list.
        game.reset();
        gametesting::screenCalls().clear();
    }

    lyr::resource::Folder* root() { return renderer.tree("")->root(); }
    /// Sprite options of that size over the fixture texture.
    void graphic(const std::string& name, double width, double height)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "fixture/texture";
        options->TextureRectangle = lyr::Rect2D(0, 0, width, height);
        options->Rectangle = lyr::Rect2D(0, 0, width, height);
        root()->addResource(name, options, true);
    }
    // A failing ASSERT_TRUE leaves only this function, not the test that called it. Callers that
    // can't go on without the script wrap the call in ASSERT_NO_FATAL_FAILURE.
    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    /// Every graphic and font the title uses, with the sizes and distances the layout test checks.
    void giveTheTitleItsLook()
    {
        graphic("logo", 400, 200);
        graphic("logo_text", 300, 40);
        graphic("gate_top", 440, 40);
        graphic("gate_middle", 24, 32);
        graphic("star", 10, 10);
        graphic("dpad", 64, 64);
        graphic("white", 8, 8);
        graphic("icon", 32, 32);
        graphic("icon_ru", 28, 20);
        // In the lists of texts and icons, index 0 serves m_language 0 and index 1 serves
        // m_language 1. The font sizes fix the text widths: a menu character at size 30 is 15
        // wide, a left control character at size 10 is 5 wide. The first menu text is the one
        // shown only with a saved game.
        run("var c = new lyr.AColor(255, 255, 255, 0);"
            "var m = game.MainMenu;"
            "m.setLogoOptions('logo'); m.setLogoTextOptions('logo_text'); m.setGateTopOptions('gate_top');"
            "m.setGateMiddleOptions('gate_middle'); m.setStarOptions('star'); m.setDPadOptions('dpad');"
            "m.setWhiteOptions('white');"
            "m.addShootEntryOptions(['icon', 'icon_ru']); m.addMeleeEntryOptions(['icon', 'icon_ru']);"
            "m.addBombEntryOptions(['icon', 'icon_ru']); m.addSelectEntryOptions(['icon', 'icon_ru']);"
            "m.addUseEntryOptions(['icon', 'icon_ru']);"
            "m.setFontForMenu('stub', 30, c); m.setFontForControls('stub', 14, c);"
            "m.setFontForLeftControls('stub', 10, c); m.setFontForTitle('stub', 20, c);"
            "m.setFontForSubtitle('stub', 12, c);"
            "m.setTitleTexts(['Zelt', 'Зельт']); m.setSubtitleTexts(['Book', 'Книга']);"
            "m.setMenuTexts([['Continue', 'Продолжить'], ['New game', 'Новая'], ['Story', 'История'],"
            "  ['Highscores', 'Рекорды'], ['Options', 'Настройки'], ['Credits', 'Авторы'], ['Quit', 'Выход']]);"
            "m.setTopOffset(20); m.setLogoSpacing(4); m.setBottomOffset(50); m.setMenuPadding(10);"
            "m.setMenuTopPadding(7); m.setTopMenuItemPadding(2); m.setColumnOffsets(8, 32);"
            "m.setUnderlayPadding(16); m.setControlTableOffsetsAndPadding(20, 8, 96, 8, 6);"
            "m.setLeftControlTableOffset(20, 48, 4, 0); m.setMaxControlString('Backspace');"
            "m.setStarAnimationTime(2000);");
    }
    // Names the renderer's scenes in their list order. A scene that is neither of the menu's two
    // turns up as "other", so a stray or repeated scene breaks the comparison too.
    std::vector<std::string> sceneOrder() const
    {
        std::vector<std::string> order;
        for (lyr::SceneBase* scene : renderer.scenes()) {
            order.push_back(scene == menu->backgroundScene() ? "background"
                            : scene == menu->menuScene()     ? "menu"
                                                             : "other");
        }
        return order;
    }
    // Needs a populated menu with more than that many entries, as the index isn't checked. The
    // copy into std::string lets EXPECT_EQ compare characters with a plain literal.
    std::string text(unsigned int entry) const { return std::string(menu->entries()[entry]->label()->string()); }

    // Declared before the Game, which is built with its address, so the renderer is also destroyed
    // after it.
    lyr::Renderer renderer;
    std::unique_ptr<Game> game;
    MainMenu* menu = nullptr;
    lyr::test::StubFont* font = nullptr;
};

TEST_F(MainMenuLayout, TheLogoEntriesGateAndTablesStandWhereTheirSizesPutThem)
{
    struct Case
    {
        const char* name;
        bool saved;
        const char* firstText;
        // Top edge of the last shown label. Seven labels of 30 with six gaps of 10 take 270, which
        // on the bottom offset of 50 puts the first top at 320 and the last at 320 - 240 = 80.
        // With six labels the first stays at 320 and the last lands at 320 - 200 = 120.
        double lastTop;
    };
    const Case cases[] = {
        {"with a saved game the last label spans 80 down to 50", true, "Continue", 80},
        {"without one the Continue text's space stays free at the bottom", false, "New game", 120},
    };
    ASSERT_NO_FATAL_FAILURE(giveTheTitleItsLook());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->progressStatus().m_valid = c.saved;
        // The first case builds the title. The second finds stars already there and goes through
        // onLanguageChanged(), which has to lay out the entries anew for the changed save state.
        if (menu->isFirstStart() && menu->stars().empty()) {
            menu->populate();
        } else {
            menu->onLanguageChanged();
        }
        // The logo of 400 by 200 is centred in the 800 wide window, so x runs from 200 to 600. Its
        // top is 20 below the window's 600, giving 580 and a bottom of 380.
        EXPECT_TRUE(lyr::equal(menu->logoSprite()->area(), lyr::Rect2D(200, 380, 600, 580)));
        const unsigned int shown = c.saved ? 7 : 6;
        for (unsigned int k = 0; k < shown; ++k) {
            EXPECT_DOUBLE_EQ(menu->entries()[k]->label()->point().y(), 320 - 40.0 * k) << k;
        }
        const lyr::Rect2D last = menu->entries()[shown - 1]->label()->area();
        EXPECT_DOUBLE_EQ(highY(last), c.lastTop);
        EXPECT_DOUBLE_EQ(lowY(last), c.lastTop - 30);
        // Without a saved game the texts move up by one, so entry 0 shows the second text instead
        // of leaving a hole at the top.
        EXPECT_EQ(text(0), c.firstText);
        EXPECT_EQ(menu->entries()[6]->active(), false) << "entries wake with the gate's fade";
        // The gate's top rests above the first label: its top at 320, plus the menu padding of 10,
        // plus the menu top padding of 7. The pillars fill the height from there down to the
        // window's bottom.
        EXPECT_DOUBLE_EQ(lowY(menu->gateTopSprite()->area()), 330 + 7);
        EXPECT_DOUBLE_EQ(highY(menu->leftPillar()->area()), 337);
        EXPECT_DOUBLE_EQ(lowY(menu->rightPillar()->area()), 0);

        // One underlay width (widest text "Highscores", 10 x 15, plus 2 x 16), centred on the logo's middle.
        for (unsigned int k = 0; k < shown; ++k) {
            const lyr::Rect2D bar = menu->entries()[k]->underlay()->area();
            EXPECT_DOUBLE_EQ(bar.width(), 150 + 32) << k;
            EXPECT_DOUBLE_EQ(lowX(bar), 400 - 75 - 16) << k;
        }
    }
    // After the second case only six entries are in use, but the seventh object still exists and
    // must stay inactive.
    EXPECT_FALSE(menu->entries()[6]->active());

    // The key table right of the gate, the pad left of it.
    const lyr::Rect2D table = menu->actionTable()->area();
    // The gate's top is 440 wide around x 400, so it spans 180 to 620. The table starts its offset
    // of 20 right of that, and the pad's right label has to end before 180.
    EXPECT_DOUBLE_EQ(lowX(table), 620 + 20);
    EXPECT_FALSE(menu->actionTable()->visible());
    EXPECT_LT(highX(menu->rightLabel()->area()), 180);
    EXPECT_GT(lowX(menu->leftLabel()->area()), 0);
}

TEST_F(MainMenuLayout, KeyNamesAreShownLargeWhenTheyFit)
{
    struct Case
    {
        const char* name;
        lyr::KeyboardKey key;
        unsigned int language;
        unsigned int size;
        // The padding above the name in its cell: the configured 6 at normal size, half of it when
        // the name is twice as large.
        double topPadding;
    };
    // Controls size 30: "Z" is 30 wide at twice the size; "PrtScr" 180, past the right edge from x 680.
    const Case cases[] = {
        {"a one-letter name fits at twice the size", lyr::Z, 0, 60, 3},
        {"a long name is shown at the configured size", lyr::PrintScreen, 0, 30, 6},
    };
    ASSERT_NO_FATAL_FAILURE(giveTheTitleItsLook());
    run("game.MainMenu.setFontForControls('stub', 30, new lyr.AColor(255, 255, 255, 0));");
    menu->populate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bomb is the third binding, hence row 2 of the table, with the key's name in column 1.
        // The new key shows only once onLanguageChanged() reads the mapping again. The second case
        // also proves that a label enlarged before goes back to size 30.
        game->config().m_key_mapping.setValue(game::KMCE_Bomb, c.key);
        menu->onLanguageChanged();
        EXPECT_EQ(menu->actionLabel(2)->size(), c.size);
        EXPECT_DOUBLE_EQ(menu->actionTable()->cell(2, 1)->paddingTop(), c.topPadding);
        EXPECT_EQ(menu->actionLabel(2)->string(), keyToString(c.key, 0));
    }
}

TEST_F(MainMenuLayout, LanguageSwitchesEveryTextKeyNameAndIconAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(giveTheTitleItsLook());
    // With a saved game all seven texts are shown, so entry 6 is the quit entry that this test
    // reads.
    game->progressStatus().m_valid = true;
    game->config().m_key_mapping.setValue(game::KMCE_Up, lyr::KeyUp);
    menu->populate();
    EXPECT_EQ(menu->titleLabel()->string(), lyr::String("Zelt"));
    EXPECT_EQ(menu->upLabel()->string(), lyr::String("AUp"));
    EXPECT_DOUBLE_EQ(menu->actionIcon(0)->area().width(), 32);

    game->config().m_language = 1;
    menu->onLanguageChanged();
    EXPECT_EQ(menu->titleLabel()->string(), utf8_to_cp1251("Зельт"));
    EXPECT_EQ(menu->subtitleLabel()->string(), utf8_to_cp1251("Книга"));
    EXPECT_EQ(text(6), std::string(utf8_to_cp1251("Выход")));
    EXPECT_EQ(menu->upLabel()->string(), utf8_to_cp1251("Стрелка\nвверх")) << "two words on two lines";
    const lyr::Rect2D leftName = menu->leftLabel()->area();
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(leftName[i].x(), 0) << "the left key's name stays in the window";
    }
    // Two lines at the left controls' size of 10: the first counts with its full height, the
    // second adds one line spacing.
    EXPECT_DOUBLE_EQ(menu->upLabel()->area().height(), 10 + 10 * font->lineSpacingRatio());
    EXPECT_DOUBLE_EQ(menu->actionIcon(4)->area().width(), 28);
    EXPECT_DOUBLE_EQ(menu->actionIcon(4)->area().height(), 20);

    // Switching back must restore the first texts and the icon's old size, so nothing of the
    // second language may stick.
    game->config().m_language = 0;
    menu->onLanguageChanged();
    EXPECT_EQ(text(6), "Quit");
    EXPECT_EQ(menu->upLabel()->string(), lyr::String("AUp"));
    EXPECT_DOUBLE_EQ(menu->actionIcon(4)->area().width(), 32);
}

// The stars fill the space around the logo's texts but never cross the logo text, the title or the subtitle.
TEST_F(MainMenuLayout, NoStarCrossesTheLogosTexts)
{
    ASSERT_NO_FATAL_FAILURE(giveTheTitleItsLook());
    menu->populate();
    ASSERT_FALSE(menu->stars().empty());
    const std::pair<const char*, lyr::Rect2D> texts[] = {{"logo text", menu->logoTextSprite()->area()},
                                                         {"title", menu->titleLabel()->area()},
                                                         {"subtitle", menu->subtitleLabel()->area()}};
    size_t belowTheTexts = 0;
    for (const lyr::Sprite2D* star : menu->stars()) {
        const lyr::Rect2D area = star->area();
        for (const auto& [name, text] : texts) {
            // Two upright rectangles are apart when one ends before the other begins on at least
            // one axis. Shared edges count as apart.
            const bool apart = highX(area) <= lowX(text) || lowX(area) >= highX(text) ||
                               highY(area) <= lowY(text) || lowY(area) >= highY(text);
            EXPECT_TRUE(apart) << "a star at (" << lowX(area) << ", " << lowY(area) << ") crosses the " << name;
        }
        // Counts stars wholly below the subtitle and starting left of x 600, the logo's right
        // edge. Without this count, a menu that simply left that region empty would pass the
        // overlap check.
        belowTheTexts += highY(area) <= lowY(menu->subtitleLabel()->area()) && lowX(area) < 600 ? 1 : 0;
    }
    EXPECT_GT(belowTheTexts, 0u) << "stars still fill the logo's lower right";
}

TEST_F(MainMenuLayout, LaterVisitsMakeNothingRestartTheStarsAndReaddTheScenes)
{
    ASSERT_NO_FATAL_FAILURE(giveTheTitleItsLook());
    menu->populate();
    EXPECT_EQ(sceneOrder(), (std::vector<std::string>{"background", "menu"}));
    const unsigned int nodes = menu->menuScene()->objectCount() + menu->backgroundScene()->objectCount();
    const size_t stars = menu->stars().size();
    ASSERT_GT(stars, 0u) << "the fixture's areas hold many cells";
    EXPECT_EQ(renderer.animations()->count(), stars);

    for (int visit = 0; visit < 3; ++visit) {
        // Stands in for leaving the title: scenes and running animations are gone from the
        // renderer, while the menu keeps its own nodes and stars. The next populate() must add
        // them again without creating new ones.
        renderer.clear();
        renderer.animations()->clear();
        for (lyr::animations::Instance* instance : menu->starInstances()) {
            // -1 lies outside the range checked below, so an instance that populate() doesn't
            // restart is noticed.
            instance->setStartTime(-1);
        }
        menu->populate();
        EXPECT_EQ(menu->menuScene()->objectCount() + menu->backgroundScene()->objectCount(), nodes);
        EXPECT_EQ(menu->stars().size(), stars);
        EXPECT_EQ(renderer.animations()->count(), stars);
        EXPECT_EQ(sceneOrder(), (std::vector<std::string>{"background", "menu"}));
        for (lyr::animations::Instance* instance : menu->starInstances()) {
            EXPECT_GE(instance->startTime(), 0);
            // 1000 is half of the star animation time of 2000 set by the fixture.
            EXPECT_LT(instance->startTime(), 1000);
        }
    }
}

TEST_F(MainMenuLayout, StarsFallInTheirCells)
{
    graphic("star", 10, 10);
    run("game.MainMenu.setStarOptions('star');");
    // The area is 100 by 30 and holds one row of eight cells, each 12.5 wide and 30 high. A star
    // of 10 that stays inside its cell has its middle 5 to 7.5 from the cell's left and 5 to 25
    // from its bottom.
    const lyr::Rect2D area(20, 40, 120, 70);
    double placed = 0;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        menu->generator().seed(seed);
        // tryFillStars() appends to the stars of earlier rounds, so only those from this index on
        // belong to the current seed.
        const size_t before = menu->stars().size();
        menu->tryFillStars(area);
        placed += static_cast<double>(menu->stars().size() - before);
        for (size_t i = before; i < menu->stars().size(); ++i) {
            const lyr::Point2D middle = menu->stars()[i]->middle();
            // Rounds down to the left edge of the cell around the middle: for x 40, floor(20 /
            // 12.5) is 1, so the cell starts at 32.5 and the distance is 7.5.
            const double cellLeft = 20 + std::floor((middle.x() - 20) / 12.5) * 12.5;
            ASSERT_GE(middle.x() - cellLeft, 5);
            ASSERT_LE(middle.x() - cellLeft, 7.5);
            ASSERT_GE(middle.y() - 40, 5);
            ASSERT_LE(middle.y() - 40, 25);
            ASSERT_DOUBLE_EQ(menu->stars()[i]->area().width(), 10);
        }
    }
    // The expected count is 8 x 3 / 5 = 4.8. One round deviates by about 1.39, the mean of 1000
    // rounds by about 0.04, so 0.2 leaves ample room. The seeds are fixed, so the result repeats.
    EXPECT_NEAR(placed / 1000, 4.8, 0.2) << "three cells in five of eight get a star";
    EXPECT_EQ(menu->starInstances().size(), menu->stars().size());
}

TEST_F(MainMenuLayout, NoStarsWhereNoneFit)
{
    struct Case
    {
        const char* name;
        double starSize;
        lyr::Rect2D area;
    };
    // Each area must be refused before cells are counted or walked. The huge one would need far
    // more cells than any loop could visit, and NaN makes ordinary comparisons false.
    const Case cases[] = {
        {"an area narrower than a star", 10, lyr::Rect2D(0, 0, 9, 100)},
        {"an area lower than a star", 10, lyr::Rect2D(0, 0, 100, 9.5)},
        {"a star of size 0", 0, lyr::Rect2D(0, 0, 100, 100)},
        {"an area of NaN", 10, lyr::Rect2D(0, 0, std::nan(""), 100)},
        {"a huge area", 10, lyr::Rect2D(0, 0, 1e12, 1e12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index makes a fresh resource name for each star size. This works because c is
        // a reference into the array; a copy would have no position in it.
        const std::string name = "star" + std::to_string(&c - cases);
        graphic(name, c.starSize, c.starSize);
        run("game.MainMenu.setStarOptions('" + name + "');");
        menu->tryFillStars(c.area);
        EXPECT_TRUE(menu->stars().empty());
    }
}

TEST(MainMenuDraws, FollowTheTwoRulesOverAScriptedStream)
{
    // Hands out the listed values in order and counts them in next. Asking for more than listed
    // throws from at(), so a rule that draws too often fails instead of reading past the end.
    struct Scripted
    {
        std::vector<std::uint32_t> values;
        size_t next = 0;
        std::uint32_t operator()() { return values.at(next++); }
    };
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> draws;
        unsigned int result;
        size_t used;
    };
    // 2^32 is 5 x 858993459 + 1, so dropping the single value 4294967295 leaves five equally large
    // shares. The result is the draw divided by 858993459: 1717986918 is exactly twice that and
    // gives 2, one less gives 1. Results from 2 up place a star, three in five.
    const Case cases[] = {
        {"4294967295 is drawn again", {4294967295u, 0}, 0, 2},
        {"1717986918 places a star", {1717986918u}, 2, 1},
        {"1717986917 does not", {1717986917u}, 1, 1},
        {"the largest other draw", {4294967294u}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted stream{c.draws};
        EXPECT_EQ(game::drawFifth(stream), c.result);
        EXPECT_EQ(stream.next, c.used);
    }

    // Two generators with one seed deliver the same numbers, so b foretells what drawUnit() takes
    // from a. Had drawUnit() used more or fewer than two draws, the streams would drift apart in
    // the next round.
    std::mt19937 a(7);
    std::mt19937 b(7);
    for (int i = 0; i < 100; ++i) {
        // The first draw is the low half and the second the high half of a 64-bit number. Separate
        // statements fix that order, which operands within one expression wouldn't.
        const double d1 = b();
        const double d2 = b();
        EXPECT_EQ(game::drawUnit(a), (d1 + d2 * 4294967296.0) / 18446744073709551616.0);
    }
    // Both halves at their maximum make 2^64 - 1, which a double rounds to 2^64, so the plain
    // quotient would be exactly 1.
    Scripted top{{4294967295u, 4294967295u}};
    EXPECT_LT(game::drawUnit(top), 1.0) << "rounding up to 1 is kept below it";
}

TEST_F(MainMenuLayout, MissingLooksLayOutWithoutACrash)
{
    // No graphics, fonts or texts are set here. Sprites must end up with zero width, and without
    // menu texts there are no entries at all, so nothing may index into them.
    game->progressStatus().m_valid = false;
    menu->populate();
    EXPECT_TRUE(lyr::equal(menu->backgroundSprite()->area(), lyr::Rect2D(0, 0, 800, 600)))
        << "the background colour still fills the window";
    EXPECT_DOUBLE_EQ(menu->logoSprite()->area().width(), 0);
    EXPECT_DOUBLE_EQ(menu->gateTopSprite()->area().width(), 0);
    EXPECT_DOUBLE_EQ(menu->directionPadSprite()->area().width(), 0);
    EXPECT_TRUE(menu->stars().empty());
    EXPECT_TRUE(menu->entries().empty());
    EXPECT_EQ(menu->titleLabel()->string(), lyr::String());
    EXPECT_EQ(sceneOrder(), (std::vector<std::string>{"background", "menu"}));
    // Has no expectation of its own: laying out again with nothing set just has to return.
    menu->onLanguageChanged();
}

TEST_F(MainMenuLayout, TextsWithoutFontsAndLanguagesWithoutTheirStrings)
{
    // Texts but no font, a title only in English, icons for one binding in one language.
    graphic("icon", 32, 32);
    run("game.MainMenu.setMenuTexts([['A'], ['B']]); game.MainMenu.setTitleTexts(['Zelt']);"
        "game.MainMenu.addShootEntryOptions(['icon']);");
    // Language 1 has no string or icon in these lists. Texts fall back to index 0, whereas an icon
    // is left unchanged and so keeps its width of 0 until language 0 is chosen.
    game->config().m_language = 1;
    // Without a saved game the first text would be skipped, and entry 1 wouldn't be "B".
    game->progressStatus().m_valid = true;
    menu->populate();
    ASSERT_EQ(menu->entries().size(), 2u);
    EXPECT_EQ(menu->titleLabel()->string(), lyr::String("Zelt")) << "the first string stands in";
    EXPECT_EQ(text(1), "B");
    EXPECT_DOUBLE_EQ(menu->actionIcon(0)->area().width(), 0) << "no Russian icon: left as it was";
    EXPECT_DOUBLE_EQ(menu->entries()[0]->label()->area().height(), 0) << "no font, nothing measured";
    game->config().m_language = 0;
    menu->onLanguageChanged();
    EXPECT_DOUBLE_EQ(menu->actionIcon(0)->area().width(), 32);
}

} // namespace
