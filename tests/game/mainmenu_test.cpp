// The title menu on the staged content with the look menus.js gives it: the gate fade, the Continue rule, moving
// and activating with the bound keys, and its script object.
#include "game/mainmenu.h"

#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "game/gameplaynatives/gameplaynatives.h"
#include "game/gameplayprocess.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/optionsmenu.h"
#include "game/menu/buttonmenunode.h"
#include "game/menu/item.h"
#include "game/natives/screennatives.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsgeometry.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "input/events.h"
#include "input/keys.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using game::MainMenu;
using screentesting::Rgb;

// Only the key code is filled in; the other members of the event keep their defaults.
lyr::input::KeyPressEvent key(int code)
{
    lyr::input::KeyPressEvent event;
    event.Key = code;
    return event;
}

// Reads the file in binary mode, so line ends arrive unchanged. A path that cannot be opened gives
// an empty string rather than an error, which is why SetUp() checks the result.
std::string readScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh Game on the real content, with menus.js run on it and a clock that moves
// only when the test moves it. The game's sounds and screen changes are read back from the shared
// record screenCalls().
class MainMenuTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The record outlives a single test, so it is emptied before the Game is made and again in
        // TearDown().
        gametesting::screenCalls().clear();
        // The manual clock is put in place before the Game exists, so no part of the game starts
        // out on real time.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        game = std::make_unique<Game>(renderer);
        menu = game->mainMenu();
        // The script snippets hang their members on the global object "game", so it has to exist
        // before the first tryInitContext(). SnippetFailsWithoutTheGameObject shows what happens
        // otherwise.
        run("game = {};");
        std::string error;
        ASSERT_TRUE(menu->tryInitContext(*game->context(), error)) << error;
        // "menus.js" also dresses the popups and their styles.
        GameplayProcess* process = game->gameplayProcess();
        // menus.js calls into more than the title menu, so all the natives and script objects it
        // uses are set up before it is run further down. One left out would make the script, and
        // with it SetUp(), fail.
        game::gameplaynatives::registerNatives(process, game->context(), 1, 140);
        ASSERT_TRUE(process->pauseMenu()->tryInitContext(*game->context(), error)) << error;
        ASSERT_TRUE(process->resolutionConfirmMenu()->tryInitContext(*game->context(), error)) << error;
        ASSERT_TRUE(process->continueMenu()->tryInitContext(*game->context(), error)) << error;
        ASSERT_TRUE(game->optionsMenu()->tryInitContext(*game->context(), error)) << error;
        // And the debug console's font and history.
        game->context()->registerCallable("_game_console_debugconsole_set_font",
                                          game::natives::consoleSetFont(game.get()), true);
        game->context()->registerCallable("_game_console_debugconsole_set_history_max_commands",
                                          game::natives::consoleSetHistoryMaxCommands(game.get()), true);
        game->context()->registerCallable("_game_console_debugconsole_try_load",
                                          game::natives::consoleTryLoad(game.get()), true);
        // The path is relative, so the tests have to be started from a directory that has
        // "scripts" beside it.
        const std::string look = readScript("../scripts/menus.js");
        ASSERT_FALSE(look.empty());
        run(look);
    }
    void TearDown() override
    {
        // The game goes before the clock it was built under, and both go before the base class
        // takes down the renderer.
        game.reset();
        scopedClock.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    // The code and the script's error are both put into the failure message. The ASSERT leaves
    // only this helper, so a test goes on after a script that failed.
    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    /// The first line of the error the code raises ("<no error>" when it runs).
    std::string error(const std::string& code)
    {
        lyr::String message;
        if (game->context()->eval(code, true, &message)) {
            return "<no error>";
        }
        const std::string all(message);
        // If there is no line break, find() gives npos and substr() returns the whole message.
        return all.substr(0, all.find('\n'));
    }
    // An expression that fails to evaluate counts as false, so a typing error in it fails an
    // EXPECT_TRUE instead of passing unseen.
    bool truth(const std::string& expression) { return game->evalAndGet<bool>(expression).valueOr(false); }

    void after(double ms)
    {
        // The clock moves once and two frames follow at that same time, so what the first frame
        // finishes or sets off is already in effect in the second.
        clock.advance(ms);
        frame();
        frame();
    }
    /// The first visit up to the end of the gate's fade.
    void firstVisit(bool saved)
    {
        // Whether there is a saved game has to be settled before populate(), because the entries
        // and their texts depend on it.
        game->progressStatus().m_valid = saved;
        menu->populate();
        menu->start();
        // The frames at time 0 give the animations their starting point. 1300 ms then cover the
        // gate's fade and another 300 ms the opening of the first entry.
        after(0);
        after(1300);
        ASSERT_TRUE(menu->isReady());
        after(300);
        // The theme and other early calls are dropped, so a test sees only what its own keys
        // cause.
        gametesting::screenCalls().calls.clear();
    }
    /// Leaves the title as an activity does and comes back through a cleared screen.
    void revisit()
    {
        // The selection is stored while the old entries still exist; populate() then builds them
        // anew and start() selects again. A later visit has no gate fade to wait for, so 300 ms
        // are enough.
        menu->storeCurrentItem();
        renderer->clear();
        renderer->animations()->clear();
        frame();
        menu->populate();
        menu->start();
        after(0);
        after(300);
        gametesting::screenCalls().calls.clear();
    }
    void press(int code) { menu->keyPressed(key(code)); }
    // The keys come from the game's configuration, so the tests do not depend on which keys are
    // bound by default.
    int binding(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    // "sounds/click2" is the sound of moving through the entries. Activating one plays
    // "sounds/click", which the tests look for in the full list of calls.
    int clicks() const { return gametesting::screenCalls().count("Game::playSound sounds/click2"); }
    std::vector<std::string> calls() const { return gametesting::screenCalls().calls; }
    std::string text(unsigned int entry) const { return std::string(menu->entries()[entry]->label()->string()); }

    // The clock is declared ahead of the ScopedClock and the Game, so it is destroyed after both
    // of them.
    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    MainMenu* menu = nullptr;
};

// Follows the first visit in steps: entries exist but are inactive, keys are ignored while the
// gate fades, then the first entry opens and the keys work. There is no saved game here, so
// Continue is left out.
TEST_F(MainMenuTest, KeysWaitForTheGateThenTheFirstEntryOpens)
{
    game->progressStatus().m_valid = false;
    menu->populate();
    // Seven entries are built with or without a saved game; only the number that become active
    // differs.
    ASSERT_EQ(menu->entries().size(), 7u);
    for (game::menu::ButtonMenuNode* entry : menu->entries()) {
        EXPECT_FALSE(entry->active());
    }
    menu->start();
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::playTheme Title Theme"});
    after(0);
    after(600);
    screenshot("title_gate_fading");
    press(binding(game::KMCE_Down));
    press(binding(game::KMCE_Shoot));
    // The one call in the record is the theme, played by start().
    EXPECT_EQ(calls().size(), 1u) << "keys during the fade play nothing and do nothing";
    EXPECT_FALSE(menu->isReady());

    // 600 and 700 ms add up to the 1300 ms after which the gate has faded in.
    after(700);
    EXPECT_TRUE(menu->isReady());
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_TRUE(menu->entries()[i]->active()) << i;
    }
    EXPECT_FALSE(menu->entries()[6]->active()) << "Continue left out: the seventh entry stays inactive";
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_TRUE(menu->entries()[0]->isOpening());
    after(300);
    screenshot("title_menu");
    // The gate stays opaque after its fade, however late the last frame of the fade came.
    const lyr::Rect2D pillar = menu->leftPillar()->area();
    EXPECT_EQ(menu->leftPillar()->color(), lyr::AColor(255, 255, 255, 0));
    // The predicate takes a pixel as wood when red is above 90 and exceeds blue by more than 30.
    // More than half of the pillar's area has to pass, which leaves room for dark grain and edges.
    EXPECT_GT(count(pillar, [](const Rgb& c) { return c.r > 90 && c.r > c.b + 30; }),
              static_cast<int>(pillar.width() * pillar.height() / 2))
        << "the pillar's wood is drawn";
    EXPECT_EQ(text(0), "New game");
    EXPECT_EQ(text(5), "Quit");

    // The first entry's bar is grown: the underlay colour across it; the second's is not.
    const lyr::Rect2D bar = menu->entries()[0]->underlay()->area();
    const auto gold = [](const Rgb& c) { return c.r > 170 && c.g > 120 && c.b < 120; };
    // A third of the bar is asked for, not all of it, because the entry's text covers part of the
    // underlay. The second entry must show no such pixel at all.
    EXPECT_GT(count(bar, gold), static_cast<int>(bar.width() * bar.height() / 3));
    EXPECT_EQ(count(menu->entries()[1]->underlay()->area(), gold), 0);
    // The background colour over the window.
    const Rgb corner = pixel(5, 5);
    EXPECT_NEAR(corner.r, 38, 4);
    EXPECT_NEAR(corner.b, 66, 4);

    press(binding(game::KMCE_Down));
    EXPECT_EQ(menu->currentIndex(), 1u);
    // A single click also proves that the presses during the fade were not kept and played later.
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MainMenuTest, NavigationStopsAtTheEndsUnderTheContinueRule)
{
    struct Case
    {
        const char* name;
        bool saved;
        unsigned int downs;
        unsigned int expected;
        const char* lastText;
    };
    // Each row presses "down" once more than there are steps. With a saved game the last index is
    // 6 and seven presses are made; without one it is 5 and six are made.
    const Case cases[] = {
        {"with a saved game six downs reach Quit", true, 7, 6, "Quit"},
        {"without one five downs reach Quit", false, 6, 5, "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first row passes through the gate's fade. The second reuses the same menu,
        // whose first start is over, and comes back by revisit().
        if (menu->isFirstStart()) {
            ASSERT_NO_FATAL_FAILURE(firstVisit(c.saved));
        } else {
            game->progressStatus().m_valid = c.saved;
            revisit();
        }
        // A later visit selects the stored entry again, so the walk first goes back to the top.
        // The clicks of that climb are then cleared, so that only the presses down are counted.
        while (menu->currentIndex() > 0) {
            press(binding(game::KMCE_Up));
        }
        gametesting::screenCalls().calls.clear();
        for (unsigned int i = 0; i < c.downs; ++i) {
            press(binding(game::KMCE_Down));
        }
        EXPECT_EQ(menu->currentIndex(), c.expected);
        EXPECT_EQ(clicks(), static_cast<int>(c.downs)) << "the press past the end only clicks";
        EXPECT_EQ(text(c.expected), c.lastText);
        // The seventh entry is in use exactly when there is a saved game, since Continue takes the
        // first place and pushes the others down by one.
        EXPECT_EQ(menu->entries()[6]->active(), c.saved);
    }
    // Quit runs Game::quit without a saved game too.
    gametesting::screenCalls().calls.clear();
    // The loop ended with its second row, so the selection is on Quit at index 5 and there is no
    // saved game.
    press(binding(game::KMCE_Shoot));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Game::playSound sounds/click", "Game::quit"}));

    // "up" at the top only clicks.
    while (menu->currentIndex() > 0) {
        press(binding(game::KMCE_Up));
    }
    gametesting::screenCalls().calls.clear();
    press(binding(game::KMCE_Up));
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::playSound sounds/click2"});
}

// The same entry has a different index with and without a saved game: Highscores is 2 here without
// one and would be 3 with one. The rows mix both cases to check that the action follows the entry
// and not its number.
TEST_F(MainMenuTest, OtherKeysRunTheActionOfTheSelectedEntry)
{
    struct Case
    {
        const char* name;
        bool saved;
        unsigned int entry;
        int key;
        const char* action;
    };
    // A key of 0 in a row means the bound shoot key; the Options row uses Escape to show that a
    // key other than the bound one activates too.
    const int escape = lyr::Esc;
    const Case cases[] = {
        {"Continue", true, 0, 0, "Game::enterContinueScreen"},
        {"New game without a saved game", false, 0, 0, "Game::enterGameplayScreen"},
        {"New game", true, 1, 0, "Game::enterGameplayScreen"},
        {"Story", true, 2, 0, "Game::enterStoryScreen"},
        {"Highscores", false, 2, 0, "Game::enterHighscoreScreen"},
        {"Options with Escape", true, 4, escape, "Game::enterOptionsScreen"},
        {"Credits", false, 4, 0, "Game::enterCreditsScreen"},
        {"Quit", true, 6, 0, "Game::quit"},
    };
    // This uses up the one visit with the gate's fade, so every row can start with the shorter
    // revisit().
    ASSERT_NO_FATAL_FAILURE(firstVisit(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->progressStatus().m_valid = c.saved;
        revisit();
        while (menu->currentIndex() > 0) {
            press(binding(game::KMCE_Up));
        }
        for (unsigned int i = 0; i < c.entry; ++i) {
            press(binding(game::KMCE_Down));
        }
        gametesting::screenCalls().calls.clear();
        press(c.key ? c.key : binding(game::KMCE_Shoot));
        // The comparison takes the whole record, so exactly one sound and one screen change are
        // allowed, in this order.
        EXPECT_EQ(calls(), (std::vector<std::string>{"Game::playSound sounds/click", c.action}));
    }
}

TEST_F(MainMenuTest, LaterVisitsReselectTheStoredEntryUnderTheRuleOfNow)
{
    ASSERT_NO_FATAL_FAILURE(firstVisit(true));
    // With a saved game the entries run Continue, New game, Story, Highscores, Options, so four
    // steps down lead to Options at index 4.
    for (int i = 0; i < 4; ++i) {
        press(binding(game::KMCE_Down));
    }
    revisit();
    EXPECT_EQ(menu->currentIndex(), 4u);
    EXPECT_EQ(text(4), "Options");
    EXPECT_TRUE(menu->entries()[4]->underlay()->visible());

    // Left from Continue, the saved game went meanwhile.
    while (menu->currentIndex() > 0) {
        press(binding(game::KMCE_Up));
    }
    // The saved game disappears while Continue is the stored entry. The next visit has no such
    // entry to select and starts on the first one, which is now New game.
    game->progressStatus().m_valid = false;
    revisit();
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_EQ(text(0), "New game");
    EXPECT_FALSE(menu->entries()[6]->active());
    // Seven presses are more than enough for the six entries left, and the selection has to stop
    // at Quit, index 5.
    for (int i = 0; i < 7; ++i) {
        press(binding(game::KMCE_Down));
    }
    EXPECT_EQ(menu->currentIndex(), 5u);
    frame();
    screenshot("title_menu_later_visit");
}

TEST_F(MainMenuTest, RussianTexts)
{
    // The language is set before the visit, because populate() picks the texts by it.
    game->config().m_language = 1;
    ASSERT_NO_FATAL_FAILURE(firstVisit(false));
    // The game keeps its texts in code page 1251 while this source is in UTF-8, so the expected
    // strings are converted before they are compared.
    EXPECT_EQ(text(0), std::string(utf8_to_cp1251("Новая игра")));
    EXPECT_EQ(text(5), std::string(utf8_to_cp1251("Выход")));
    screenshot("title_menu_russian");
    EXPECT_EQ(menu->titleLabel()->string(), utf8_to_cp1251("Зельт"));
    EXPECT_EQ(menu->actionLabel(0)->string(), lyr::String("Z"));
    const lyr::Rect2D label = menu->entries()[1]->label()->area();
    // A string can be right and still draw nothing if the font has no such letters. So bright
    // pixels are counted in the label's area: the sum of the three channels is at most 765, and
    // more than 600 is close to white.
    EXPECT_GT(count(label, [](const Rgb& c) { return c.sum() > 600; }), 20) << "Cyrillic letters are drawn";
}

/// Every sprite and label of the title lies inside a window of that size after the first visit.
void expectEverythingInside(MainMenu* menu, double width, double height)
{
    std::vector<std::pair<std::string, lyr::Rect2D>> pieces = {
        {"logo", menu->logoSprite()->area()},
        {"logo text", menu->logoTextSprite()->area()},
        {"title", menu->titleLabel()->area()},
        {"subtitle", menu->subtitleLabel()->area()},
        {"gate top", menu->gateTopSprite()->area()},
        {"left pillar", menu->leftPillar()->area()},
        {"right pillar", menu->rightPillar()->area()},
        {"direction pad", menu->directionPadSprite()->area()},
        {"up", menu->upLabel()->area()},
        {"down", menu->downLabel()->area()},
        {"left", menu->leftLabel()->area()},
        {"right", menu->rightLabel()->area()},
    };
    // The key table has five rows, each with an icon and the name of its key.
    for (unsigned int r = 0; r < 5; ++r) {
        pieces.push_back({"icon " + std::to_string(r), menu->actionIcon(r)->area()});
        pieces.push_back({"key " + std::to_string(r), menu->actionLabel(r)->area()});
    }
    // All seven entries are measured, the last one too, so both callers run with a saved game.
    for (size_t i = 0; i < menu->entries().size(); ++i) {
        pieces.push_back({"entry " + std::to_string(i), menu->entries()[i]->labelArea()});
        pieces.push_back({"bar " + std::to_string(i), menu->entries()[i]->underlay()->area()});
    }
    for (size_t i = 0; i < menu->stars().size(); ++i) {
        pieces.push_back({"star " + std::to_string(i), menu->stars()[i]->area()});
    }
    for (const auto& [name, area] : pieces) {
        // An area without width would lie inside any window, so a piece that was never laid out
        // has to fail here.
        EXPECT_GT(area.width(), 0) << name;
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_GE(area[corner].x(), 0) << name;
            EXPECT_LE(area[corner].x(), width) << name;
            EXPECT_GE(area[corner].y(), 0) << name;
            EXPECT_LE(area[corner].y(), height) << name;
        }
    }
    // With no stars the loop above would have checked none of them and passed, so there must be at
    // least one.
    EXPECT_FALSE(menu->stars().empty());
}

TEST_F(MainMenuTest, ThePictureLiesInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(firstVisit(true));
    expectEverythingInside(menu, 800, 600);
    // The gate spans x 180 to 620 with its top at 326; the key table starts right of it, the pad left of it.
    const lyr::Rect2D gate = menu->gateTopSprite()->area();
    // The gate is 440 wide and its middle is at (180 + 620) / 2 = 400, the middle of the window.
    EXPECT_DOUBLE_EQ(gate[0].x(), 180);
    EXPECT_DOUBLE_EQ(gate[2].x(), 620);
    EXPECT_GT(menu->actionIcon(0)->area()[0].x(), 620);
    EXPECT_LT(menu->directionPadSprite()->area()[1].x(), 180);
    screenshot("title_picture");
    after(900);
    screenshot("title_picture_stars_later");
}

TEST_F(MainMenuTest, ThePictureLiesInsideALargerWindow)
{
    // The new size is set before populate(), which lays the pieces out by the settings. The menu
    // is not started and no pixel is read, so only the computed areas are checked.
    renderer->settings()->setScreenWidth(1024);
    renderer->settings()->setScreenHeight(768);
    game->progressStatus().m_valid = true;
    menu->populate();
    expectEverythingInside(menu, 1024, 768);
    // The settings go back to 800 x 600, the size the other tests here count on.
    renderer->settings()->setScreenWidth(800);
    renderer->settings()->setScreenHeight(600);
}

using MainMenuScript = MainMenuTest;

// MainMenuScript is another name for the same fixture, so these tests run with the same setup but
// are listed as a suite of their own.
TEST_F(MainMenuScript, MembersAreTheirNatives)
{
    const char* members[][2] = {
        {"addShootEntryOptions", "_main_menu_add_shoot_entry_options"},
        {"addUseEntryOptions", "_main_menu_add_use_entry_options"},
        {"setLogoOptions", "_main_menu_set_logo_options"},
        {"setDPadOptions", "_main_menu_set_dpad_options"},
        {"setWhiteOptions", "_main_menu_set_white_options"},
        {"setFontForSubtitle", "_main_menu_set_font_for_subtitle"},
        {"setMenuTexts", "_main_menu_set_menu_texts"},
        {"setColumnOffsets", "_main_menu_set_column_offsets"},
        {"setMaxControlString", "_main_menu_set_max_control_string"},
        {"setControlTableOffsetsAndPadding", "_main_menu_set_control_table_offsets_and_padding"},
        {"setLeftControlTableOffset", "_main_menu_set_left_control_table_offset"},
        {"setStarAnimationTime", "_main_menu_set_star_animation_time"},
    };
    for (const auto& member : members) {
        // The strict comparison asks for the very same function object, so a wrapper around the
        // native would fail.
        EXPECT_TRUE(truth(std::string("game.MainMenu.") + member[0] + " === " + member[1])) << member[0];
    }
    // Twelve members are compared by name above; the total covers the rest. A member added to or
    // taken from the script object changes this number.
    EXPECT_TRUE(truth("Object.keys(game.MainMenu).length === 36"));
    EXPECT_TRUE(truth("Object.keys(game.MainMenu).every(function(k) { return typeof game.MainMenu[k] === "
                      "'function'; })"));
}

// Values set by the script are read back from the menu. No populate() comes between, so the
// setters must store at once.
TEST_F(MainMenuScript, ValuesAreStoredAsGiven)
{
    run("game.MainMenu.setStarAnimationTime(2000);"
        "game.MainMenu.setControlTableOffsetsAndPadding(10, 8, 20, 4, 2);"
        "game.MainMenu.setLeftControlTableOffset(1, 2, 3, 4);"
        "game.MainMenu.setColumnOffsets(8, 32);"
        "game.MainMenu.setColorAnimationTime(900);"
        "game.MainMenu.setMaxControlString('Backspace');"
        "game.MainMenu.setTitleTexts(['Zelt']);"
        "game.MainMenu.setSubtitleTexts(['The Book', 'Книга']);");
    // The script gives the time of a whole twinkle, 2000, and the menu splits it evenly: 1000 to
    // shrink and 1000 to grow.
    EXPECT_DOUBLE_EQ(menu->starShrink()->time(), 1000);
    EXPECT_DOUBLE_EQ(menu->starGrow()->time(), 1000);
    EXPECT_DOUBLE_EQ(menu->starTwinkle()->time(), 2000);
    EXPECT_DOUBLE_EQ(menu->gateFade()->time(), 900);
    const MainMenu::Distances d = menu->distances();
    // The fields are listed in the order of the script's arguments, so two values swapped on the
    // way would show up.
    EXPECT_EQ((std::vector<double>{d.tableGap, d.cellRightPadding, d.tableBottom, d.rowGap, d.labelTopPadding}),
              (std::vector<double>{10, 8, 20, 4, 2}));
    EXPECT_EQ((std::vector<double>{d.padGap, d.padBottom, d.padLabelSpacing, d.sideLabelOffset}),
              (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(d.leftColumnOffset, 8);
    EXPECT_EQ(d.rightColumnOffset, 32);
    EXPECT_EQ(menu->maxControlString(), lyr::String("Backspace"));
    EXPECT_EQ(menu->titleTexts(), lyr::Vector<lyr::String>{"Zelt"});
    // Strings from the script arrive as UTF-8 and are stored in code page 1251. A single title
    // text, as in the line above, is taken as well as one per language.
    EXPECT_EQ(menu->subtitleTexts(), (lyr::Vector<lyr::String>{"The Book", utf8_to_cp1251("Книга")}));
    // The menu texts and the menu font were not set in this test; they come from menus.js. The
    // first index is the entry and the second the language.
    ASSERT_EQ(menu->menuTexts().size(), 7u);
    EXPECT_EQ(menu->menuTexts()[6][1], utf8_to_cp1251("Выход"));
    ASSERT_NE(menu->menuFont().font, nullptr);
    EXPECT_EQ(menu->menuFont().size, 24u);

    // A wrong argument count fails in the script and stores nothing.
    EXPECT_NE(error("game.MainMenu.setStarAnimationTime(1, 2);"), "<no error>");
    // Four arguments are given where five are needed. The stored distances must stay as they were,
    // and the check of tableGap below would show a 1 if the first one had got through.
    EXPECT_NE(error("game.MainMenu.setControlTableOffsetsAndPadding(1, 2, 3, 4);"), "<no error>");
    EXPECT_DOUBLE_EQ(menu->starTwinkle()->time(), 2000);
    EXPECT_EQ(menu->distances().tableGap, 10);
}

TEST_F(MainMenuScript, GraphicsAndIconsChangeOnlyWhenEveryNameResolves)
{
    lyr::resource::Folder* root = renderer->tree("")->root();
    // These options can be found by name but point to a texture that does not exist. They stand
    // for the second way a name can fail to resolve.
    auto* orphan = new lyr::Sprite2D::Options();
    orphan->Texture = "no such texture";
    root->addResource("test/orphan", orphan, true);

    run("game.MainMenu.setLogoOptions('white');");
    // A copy of the record after a change that worked, to compare with after the two that must
    // not.
    const MainMenu::TextureAndOptions before = menu->logo();
    ASSERT_NE(before.options, nullptr);
    ASSERT_NE(before.texture, nullptr);
    // The first name has options without a texture, the second has no options at all. Neither
    // raises a script error, since run() would report one; the call just leaves the logo alone.
    run("game.MainMenu.setLogoOptions('test/orphan');"
        "game.MainMenu.setLogoOptions('no such options');");
    EXPECT_EQ(menu->logo().options, before.options);
    EXPECT_EQ(menu->logo().texture, before.texture);

    const lyr::Vector<MainMenu::TextureAndOptions> scripted = menu->entryIcons(game::KMCE_Shoot);
    ASSERT_EQ(scripted.size(), 2u) << "menus.js gives one icon per language";
    run("game.MainMenu.addShootEntryOptions(['white', 'no such options']);");
    ASSERT_EQ(menu->entryIcons(game::KMCE_Shoot).size(), 2u);
    // The first name of the refused list is good, so comparing icon 0 shows that the list is not
    // taken over up to its first bad name.
    EXPECT_EQ(menu->entryIcons(game::KMCE_Shoot)[0].options, scripted[0].options) << "a missing name changes nothing";
    run("game.MainMenu.addShootEntryOptions(['white', 'interface/panel']);");
    const lyr::Vector<MainMenu::TextureAndOptions> icons = menu->entryIcons(game::KMCE_Shoot);
    ASSERT_EQ(icons.size(), 2u);
    // The logo was set from 'white' as well, so its options are the ones the first icon has to
    // have now.
    EXPECT_EQ(icons[0].options, before.options);
    EXPECT_NE(icons[1].options, before.options);
    run("game.MainMenu.addShootEntryOptions(['white', 'test/orphan']);");
    EXPECT_EQ(menu->entryIcons(game::KMCE_Shoot).size(), 2u);
    run("game.MainMenu.addMeleeEntryOptions([]);");
    // An empty list holds no name that could fail, so it is accepted and removes the icons.
    EXPECT_TRUE(menu->entryIcons(game::KMCE_Melee).empty());

    // An unknown font leaves the record.
    run("game.MainMenu.setFontForMenu('no such font', 40, new lyr.AColor(1, 2, 3, 0));");
    // 24 is the size menus.js set. The 40 given with the unknown font must not be stored without
    // the font.
    EXPECT_EQ(menu->menuFont().size, 24u);
}

TEST_F(MainMenuScript, SnippetFailsWithoutTheGameObject)
{
    // The snippet cannot attach its members to an undefined value. tryInitContext() has to report
    // this by its result and a message.
    run("game = undefined;");
    std::string message;
    EXPECT_FALSE(menu->tryInitContext(*game->context(), message));
    EXPECT_FALSE(message.empty());
}

} // namespace

namespace
{

using ScriptedOptionsScreen = MainMenuTest;

// The options screen menus.js builds: twenty rows in order, every node in the window, walking, leaving, and the
// resolution row after a refused change.
TEST_F(ScriptedOptionsScreen, TwentyRowsInsideTheWindowWalkedAndLeft)
{
    game::OptionsMenu* options = game->optionsMenu();
    // The expected object names in row order. Eighteen rows are named by a label and the last two
    // by a button, and the checks further down rely on "Save and return" being row 18.
    const char* const labels[] = {"MusicVolumeLabel", "SoundVolumeLabel", "FullscreenLabel", "ResolutionLabel",
                                  "LangLabel", "LifeLabel", "BombLabel", "ShootLabel", "MeleeLabel",
                                  "Use bombLabel", "Use artifactLabel", "Select artifactLabel", "UpLabel",
                                  "DownLabel", "LeftLabel", "RightLabel", "PauseLabel", "QuitLabel",
                                  "Save and returnButton", "ResetButton"};
    ASSERT_EQ(options->itemCount(), 20u);
    lyr::db::Database* database = options->database();
    // A sample of the nodes the script creates for titles, subtitles, bars and values. Each has to
    // be found by name in the screen's database.
    for (const char* name : {"TitleLabel", "SoundSubtitle", "ScreenSubtitle", "KeysSubtitle", "MusicVolumeUnderlay",
                             "MusicVolumeSpeakerStatus", "MusicVolumeBackground", "MusicVolumePosition",
                             "MusicVolumeStatusLabel", "SoundVolumeStatusLabel", "FullscreenValue", "ResolutionValue",
                             "LangValue", "LifeValue", "BombValue", "ShootValue", "QuitUnderlay", "ResetUnderlay"}) {
        EXPECT_NE(database->objectByName(name), nullptr) << name;
    }

    menu->populate();
    renderer->clear();
    // The place the options were opened from decides where leaving leads: with CCL_TitleScreen it
    // is the main menu, as the last part of the test checks.
    options->setConfigChangeLocation(game::CCL_TitleScreen);
    options->show(renderer);
    after(0);
    after(1000);
    screenshot("options_scripted_screen");
    for (unsigned int i = 0; i < 20; ++i) {
        ASSERT_NE(options->item(i)->label(), nullptr) << i;
        EXPECT_EQ(std::string(options->item(i)->label()->objectName()), labels[i]) << i;
    }
    size_t checked = 0;
    for (lyr::db::Object* object : database->table("scenenodes")->objectList()) {
        // A cast that fails gives null, and the casts below then give null too, so an object that
        // is neither a label nor a sprite reaches the continue.
        auto* node = dynamic_cast<lyr::SceneNode*>(object);
        lyr::Rect2D area;
        if (auto* label = dynamic_cast<lyr::Label*>(node)) {
            area = label->area();
        } else if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(node)) {
            area = sprite->area();
        } else {
            continue;
        }
        ++checked;
        for (int corner = 0; corner < 4; ++corner) {
            // Half a pixel is allowed on each side for positions that are not whole numbers.
            EXPECT_GE(area[corner].x(), -0.5) << std::string(node->objectName());
            EXPECT_LE(area[corner].x(), 800.5) << std::string(node->objectName());
            EXPECT_GE(area[corner].y(), -0.5) << std::string(node->objectName());
            EXPECT_LE(area[corner].y(), 600.5) << std::string(node->objectName());
        }
    }
    // Without a lower limit the loop could pass by finding hardly any nodes to check.
    EXPECT_GE(checked, 60u);

    const int down = game->config().m_key_mapping.value(game::KMCE_Down);
    ASSERT_EQ(options->currentIndex(), 0u);
    for (unsigned int step = 1; step <= 20; ++step) {
        options->keyPressed(key(down));
        // Unlike the title menu this list wraps around: the twentieth step gives 20 % 20 = 0, the
        // first row again.
        EXPECT_EQ(options->currentIndex(), step % 20);
    }

    // A refused resolution change: the row shows the window's size again.
    options->setCurrentResolution("1024X768");
    // The size differs from the window's, so saving opens the confirmation popup instead of
    // leaving the screen.
    options->saveAndReturn();
    ASSERT_TRUE(options->isResolutionPopupShown());
    options->resetResolutionAndHidePopup();
    EXPECT_EQ(std::string(database->objectByName<lyr::Label>("ResolutionValue")->string()), "800X600");

    // Save and return leaves for the title.
    while (options->currentIndex() != 18) {
        // Because the selection wraps around, row 18 is reached from any starting row.
        options->keyPressed(key(down));
    }
    gametesting::screenCalls().calls.clear();
    options->keyPressed(key(game->config().m_key_mapping.value(game::KMCE_Shoot)));
    std::vector<std::string> leaving;
    for (const std::string& call : gametesting::screenCalls().calls) {
        // rfind() with position 0 tests whether the call starts with that text. Sounds are left
        // out, so the comparison is about saving and leaving only.
        if (call.rfind("Game::playSound", 0) != 0) {
            leaving.push_back(call);
        }
    }
    // The configuration is saved before the screen changes, and with 800X600, so the refused size
    // has not been kept.
    EXPECT_EQ(leaving, (std::vector<std::string>{"Game::trySaveConfig 800X600", "Game::enterMainMenuScreen"}));
    options->hide(renderer);
}

} // namespace
