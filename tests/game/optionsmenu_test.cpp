// The options menu with a real Game on the staged content: its database, showing and hiding, the resolution choice,
// save and return, the resolution popup, reset and language. What it asks of the game is recorded (screencalls.h).
#include "game/optionsmenu.h"

#include "optionsmenutesting.h"

#include "game/console/debugconsole.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/mainmenu.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/item.h"
#include "game/menu/selectkeyboardbutton.h"
#include "utils/cp1251.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "input/events.h"
#include "input/keys.h"
#include "layouts/grid.h"
#include "os/clock.h"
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
using optionstesting::OptionsItem;
using optionstesting::OptionsMenuTest;
using optionstesting::optionKey;

// The accessors and the database have to lead to the same objects, since scripts may find by name
// what C++ code reaches through the menu. The comparisons are therefore of pointers, not of
// contents.
TEST_F(OptionsMenuTest, ItsDatabaseHoldsTheOverlaySceneItsBackgroundAndTheGrid)
{
    lyr::db::Database* database = options->database();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->renderer(), renderer);
    // The tables have to exist even when they hold nothing yet.
    for (const char* name : {"scenes", "scenenodes", "ways", "dialogues", "animations", "animationinstances",
                             "animationgroups", "layouts"}) {
        EXPECT_NE(database->table(name), nullptr) << name;
    }
    EXPECT_EQ(database->objectByName("Overlay"), options->background());
    EXPECT_EQ(options->background()->scene(), options->overlayScene());
    // The grid belongs to the scene without being in its list of objects, which the loop below
    // confirms.
    EXPECT_EQ(options->grid()->scene(), options->overlayScene());
    ASSERT_FALSE(options->overlayScene()->objects().empty());
    EXPECT_EQ(options->overlayScene()->objects()[0], options->background()) << "the first node";
    for (lyr::SceneNode* node : options->overlayScene()->objects()) {
        EXPECT_NE(node, options->grid()) << "the grid lays nodes out, it is not drawn";
    }
    EXPECT_EQ(options->overlayScene()->renderer(), renderer);
    EXPECT_EQ(options->configChangeLocation(), game::CCL_TitleScreen);
    EXPECT_FALSE(options->isResolutionPopupShown());
}

TEST_F(OptionsMenuTest, ResolutionTextsAreCheckedParsedAndDefaultToTheWindow)
{
    EXPECT_EQ(std::string(options->currentResolution()), "800X600") << "the window's size without a choice";
    // Without a choice the text and the parsed size differ: the text falls back to the window, the
    // size stays (0, 0). Saving in that state passes 0X0 on, as the last test shows.
    EXPECT_EQ(options->parsedCurrentResolution(), lyr::Size2I(0, 0));

    struct Case
    {
        const char* text;
        bool kept;
        unsigned int width;
        unsigned int height;
        // Whether the number could not be read at all, which leaves a debug message. A number that
        // was read but is out of range is refused silently.
        bool logged;
    };
    // The separator is a capital X, and two positive numbers have to remain around it. The numbers
    // are read as std::stoi would read them: leading spaces and a plus sign pass, "640px" gives
    // 640, while "wide" and 99999999999, too large for an int, fail and are logged. Zero and -800
    // are readable but refused, and the doubled X in "1024XX768" does no harm.
    const Case cases[] = {
        {"1024X768", true, 1024, 768, false},
        {"1024x768", false, 0, 0, false},
        {"1024X", false, 0, 0, false},
        {"1024X768X32", false, 0, 0, false},
        {"0X600", false, 0, 0, false},
        {"wideX600", false, 0, 0, true},
        {"1024XX768", true, 1024, 768, false},
        {" 800X +600", true, 800, 600, false},
        {"640pxX480", true, 640, 480, false},
        {"-800X600", false, 0, 0, false},
        {"99999999999X600", false, 0, 0, true},
        {"2147483647X1", true, 2147483647, 1, false},
        {"", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gametesting::LogCapture log;
        // A fresh menu for each row, so that a choice kept by one row cannot hide a refusal in the
        // next.
        game::OptionsMenu menu;
        // A valid choice to fall back on: a refused text has to leave this one in place, both as
        // text and as size.
        menu.setCurrentResolution("1280X720");
        menu.setCurrentResolution(c.text);
        // A kept text is stored exactly as given, so "640pxX480" stays in that form although its
        // size is 640 by 480.
        EXPECT_EQ(std::string(menu.currentResolution()), c.kept ? c.text : "1280X720");
        const lyr::Size2I parsed = menu.parsedCurrentResolution();
        EXPECT_EQ(parsed, c.kept ? lyr::Size2I(c.width, c.height) : lyr::Size2I(1280, 720));
        int messages = 0;
        for (const auto& line : log.lines()) {
            // Only this message at this level is counted, so other lines logged while the menu is
            // built do not matter.
            messages += line.text == "Invalid resolution provided" && line.priority == lyr::log::DEBUG ? 1 : 0;
        }
        EXPECT_EQ(messages, c.logged ? 1 : 0);
    }

    gametesting::LogCapture log;
    options->setPossibleResolutions({"800X600", "badX600", "0X0", "1024X768", "640"});
    // Valid entries keep their order. "0X0" and "640" are dropped without a word and "badX600"
    // with a message, which makes the single message counted below.
    EXPECT_EQ(options->possibleResolutions(), (lyr::Vector<lyr::String>{"800X600", "1024X768"}));
    int messages = 0;
    for (const auto& line : log.lines()) {
        messages += line.text == "Invalid resolution provided" ? 1 : 0;
    }
    EXPECT_EQ(messages, 1);
    // "0X1" fails on its width alone. The earlier list does not survive a call in which no entry
    // is valid.
    options->setPossibleResolutions({"junk", "0X1"});
    EXPECT_TRUE(options->possibleResolutions().empty()) << "no valid entry empties the list";
    options->setPossibleResolutionsWithoutChecking({"800X600", "junk"});
    EXPECT_EQ(options->possibleResolutions().size(), 2u) << "kept as given";
}

TEST_F(OptionsMenuTest, ShowingBacksUpLaysOutAndDrawsOverTheTitlesBackground)
{
    game->mainMenu()->populate();
    // Filling the title may have listed scenes already; clearing makes the list below hold only
    // what show adds.
    renderer->clear();
    addItem("Music", lyr::Rect2D(200, 380, 600, 420));
    addItem("Sound", lyr::Rect2D(200, 320, 600, 360));
    // What the scripts give it: a dimming veil, the title's background showing through.
    options->background()->setColor(lyr::AColor(0, 0, 30, 110));

    options->setConfigChangeLocation(game::CCL_TitleScreen);
    options->show(renderer);
    EXPECT_TRUE(options->isShown());
    EXPECT_NE(game->config().backupCopy(), nullptr) << "the configuration was backed up";
    ASSERT_EQ(renderer->scenes().size(), 2u);
    // The order matters: the title's background is listed first and the overlay after it.
    EXPECT_EQ(renderer->scenes()[0], game->mainMenuBackgroundScene());
    EXPECT_EQ(renderer->scenes()[1], options->overlayScene());
    // Both are stretched to the 800 by 600 window.
    EXPECT_EQ(options->grid()->area(), lyr::Rect2D(0, 0, 800, 600));
    EXPECT_EQ(options->background()->area(), lyr::Rect2D(0, 0, 800, 600));
    EXPECT_TRUE(options->isSetUp());
    EXPECT_FALSE(game->debugConsole()->canBeDisplayed()) << "no console over the options";

    // The first item's underlay grows from nothing.
    auto* first = static_cast<OptionsItem*>(options->item(0));
    // Drawn once before the clock moves, so that the growth is seen from its beginning.
    frame();
    clock.advance(250);
    frame();
    // Corners 0 and 2 are opposite ones, so their x difference is the width. The item is 600 - 200
    // = 400 wide, and 250 ms in the underlay has to be strictly between nothing and that.
    const double half = first->underlay()->area()[2].x() - first->underlay()->area()[0].x();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 400.0);
    // Brings the time to 650 ms, after which the picture is taken and the underlay's pixels are
    // counted.
    clock.advance(400);
    frame();
    frame();
    screenshot("options_menu_items");
    // Counts the pixels inside the underlay that are strongly blue with little red, which shows
    // that it reached the picture and is not merely marked as visible.
    EXPECT_GT(count(first->underlay()->area(), [](const Rgb& p) { return p.b > 150 && p.r < 100; }), 1000)
        << "the selected underlay is drawn";
    EXPECT_FALSE(options->item(1)->underlay()->visible());

    // Shown again: listed once.
    options->show(renderer);
    EXPECT_EQ(renderer->scenes().size(), 2u);
    options->hide(renderer);
    EXPECT_FALSE(options->isShown());
    // Hiding takes away both scenes that show had added, the title's background as well as the
    // overlay.
    EXPECT_TRUE(renderer->scenes().empty());
}

// Normally hide removes the title's background together with the overlay. Here the overlay is no
// longer listed, so the background found in the renderer belongs to the title's new visit and has
// to stay.
TEST_F(OptionsMenuTest, ALateHideLeavesTheScenesOfTheTitlesNextVisit)
{
    game->mainMenu()->populate();
    renderer->clear();
    // The menu still counts as shown after the renderer is cleared, so the later hide has work to
    // do: it has to reset that flag without touching the scenes.
    options->show(renderer);
    // The transition cleared the screen and the title put its background back before the delayed hide ran.
    renderer->clear();
    renderer->add(game->mainMenuBackgroundScene());
    options->hide(renderer);
    EXPECT_TRUE(holds(game->mainMenuBackgroundScene()));
    EXPECT_FALSE(options->isShown());
}

TEST_F(OptionsMenuTest, SaveAndReturnWritesTheConfigurationAndGoesBackWhereItCameFrom)
{
    game->mainMenu()->populate();
    renderer->clear();

    // From the title: the transition at once, the scenes 1400 ms later.
    options->setConfigChangeLocation(game::CCL_TitleScreen);
    options->show(renderer);
    // The same size as the window, so nothing has to be confirmed and saving goes straight through
    // without the popup.
    options->setCurrentResolution("800X600");
    calls().clear();
    options->saveAndReturn();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::trySaveConfig 800X600", "Game::enterMainMenuScreen"}));
    // One millisecond short of the delay, and one more below, which pins the delay to 1400 ms
    // exactly.
    clock.advance(1399);
    frame();
    EXPECT_TRUE(takeCalls().empty());
    clock.advance(1);
    frame();
    // The argument tells the two ways back apart: false when the title follows, true when the
    // state before the menu is to return.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Game::hideOptionsMenu false"});
    frame();
    // A further frame shows that the delayed hide runs a single time and does not repeat.
    EXPECT_TRUE(takeCalls().empty()) << "once";

    // From the pause menu: hidden with the previous state to come; without a choice (0, 0) is saved.
    options->hide(renderer);
    options->setConfigChangeLocation(game::CCL_InGame);
    options->show(renderer);
    options->saveAndReturn();
    // No clock is advanced here: from the pause menu the hiding follows the save at once, and
    // there is no transition to the title.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::trySaveConfig 800X600", "Game::hideOptionsMenu true"}));
    EXPECT_FALSE(options->isResolutionPopupShown());
}

// A size other than the window's is not written by saveAndReturn. It opens the popup, and then
// either saveAndRestartFromOptionMenu writes it and quits for a restart, or
// resetResolutionAndHidePopup puts the window's size back.
TEST_F(OptionsMenuTest, AChangedResolutionIsConfirmedInThePopupOrReverted)
{
    addItem("Music", lyr::Rect2D(200, 380, 600, 420));
    addItem("Resolution", lyr::Rect2D(200, 320, 600, 360));
    auto* resolutionItem = static_cast<OptionsItem*>(options->item(1));
    // Tells the menu which item shows the resolution, so that the item can be refreshed when the
    // choice is taken back.
    options->setResolutionSetting(resolutionItem);
    // The popup belongs to the gameplay process; the menu only puts it into its overlay and takes
    // it out again.
    game::menu::ChangeResolutionConfirmMenu* popup = game->gameplayProcess()->resolutionConfirmMenu();

    struct Row
    {
        const char* name;
        game::ConfigChangeLocation location;
        bool keep;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"revert", game::CCL_TitleScreen, false, {}},
        {"keep from the title", game::CCL_TitleScreen, true,
         {"Game::trySaveConfig 1024X768", "Game::quit"}},
        {"keep from the pause menu", game::CCL_InGame, true,
         {"Game::save", "Game::trySaveConfig 1024X768", "Game::quit"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row that keeps the choice sets this flag, so it is cleared to make the check of the
        // next row mean something.
        game->toggleRestartRequired(false);
        options->setConfigChangeLocation(row.location);
        options->show(renderer);
        EXPECT_FALSE(options->isResolutionPopupShown()) << "shown again, the popup is closed";
        // A negative layer means that the node is not in the scene.
        EXPECT_LT(options->overlayScene()->findLayer(popup), 0) << "and removed";
        // Differs from the 800 by 600 window, which is what makes saveAndReturn ask first.
        options->setCurrentResolution("1024X768");
        calls().clear();
        options->saveAndReturn();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"GameplayProcess::forcePause"}) << "the popup opens; nothing written";
        ASSERT_TRUE(options->isResolutionPopupShown());
        EXPECT_GE(options->overlayScene()->findLayer(popup), 0) << "the popup opens in the overlay";
        const unsigned int selected = options->currentIndex();
        // Up and down would move the selection if the menu still received them, so an unchanged
        // index shows that the popup takes them.
        for (const int key : {lyr::KeyUp, lyr::KeyDown, lyr::KeyLeft, lyr::KeyRight}) {
            options->keyPressed(optionKey(key));
        }
        EXPECT_EQ(options->currentIndex(), selected) << "the popup takes the keys";

        if (row.keep) {
            game->saveAndRestartFromOptionMenu();
            // From the pause menu the running game is saved before the configuration; from the
            // title there is no game to save. Both end with quitting, with the restart flag set.
            EXPECT_EQ(takeCalls(), row.calls);
            EXPECT_TRUE(game->isRestartRequired());
        } else {
            // Taken just before the revert, so that the count below covers this one refresh and
            // not those made by show.
            const int updates = resolutionItem->updates;
            options->resetResolutionAndHidePopup();
            EXPECT_FALSE(options->isResolutionPopupShown());
            EXPECT_EQ(std::string(options->currentResolution()), "800X600");
            EXPECT_EQ(resolutionItem->updates, updates + 1) << "the item shows the window's size";
            options->keyPressed(optionKey(lyr::KeyDown));
            // The step down succeeds only if the first of the two items was selected, since it has
            // to move the index by one.
            EXPECT_EQ(options->currentIndex(), selected + 1) << "the menu has the keys again";
            EXPECT_TRUE(takeCalls().empty());
        }
        options->hide(renderer);
    }
}

TEST_F(OptionsMenuTest, ResetRestoresTheSettingsOfShowAndTheWindowsResolution)
{
    OptionsItem* item = addItem("Music", lyr::Rect2D(200, 380, 600, 420));
    // Set before show, because show backs up the configuration and reset returns to that copy.
    game->config().m_music_volume = 0.5;
    game->config().m_language = 0;
    options->show(renderer);
    options->setCurrentResolution("1024X768");
    // Changed behind the menu's back, as its items would change the live configuration while it is
    // open.
    game->config().m_music_volume = 0.1;
    game->config().m_language = 1;
    const int updates = item->updates;
    const int underlays = item->underlays;
    options->reset();
    EXPECT_DOUBLE_EQ(game->config().m_music_volume, 0.5);
    EXPECT_EQ(game->config().m_language, 0u);
    // One refresh only, although several settings were restored.
    EXPECT_EQ(item->updates, updates + 1);
    EXPECT_EQ(item->underlays, underlays + 1) << "the menu's language handler ran";
    EXPECT_EQ(std::string(options->currentResolution()), "800X600");
    // After a reset the parsed size is the window's, not the (0, 0) of a menu in which nothing was
    // chosen.
    EXPECT_EQ(options->parsedCurrentResolution(), lyr::Size2I(800, 600));
}

TEST_F(OptionsMenuTest, ALanguageChangeRetextsTheTitleAndEveryRegisteredLabel)
{
    OptionsItem* item = addItem("Music", lyr::Rect2D(200, 380, 600, 420));
    lyr::Label* title = addLabel("TitleLabel", "", lyr::Point2D(300, 560));
    options->setTitleTexts({"Options", "Настройки"});
    options->setLabelTexts("label0", {"Music volume", "Громкость музыки"});
    // No label has this name. The texts have to be passed over without disturbing the other
    // labels.
    options->setLabelTexts("nowhere", {"skipped", "пропущено"});
    // Registered before the label of that name is made below: the name is looked up when the texts
    // are applied, not when they are given.
    options->setLabelTexts("short", {"only English"});
    lyr::Label* shortLabel = addLabel("short", "", lyr::Point2D(0, 100));
    options->show(renderer);
    lyr::Label* music = options->item(0)->label();
    ASSERT_NE(music, nullptr);

    struct Row
    {
        unsigned int language;
        std::string title;
        std::string music;
    };
    // Russian comes first and English second, so the second row also proves that a label can
    // change back. The labels hold cp1251, which is why the Russian texts are converted for the
    // comparison.
    const Row rows[] = {{1, utf8_to_cp1251("Настройки"), utf8_to_cp1251("Громкость музыки")},
                        {0, "Options", "Music volume"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        game->config().m_language = row.language;
        const int underlays = item->underlays;
        options->onLanguageChanged();
        EXPECT_EQ(std::string(title->string()), row.title);
        EXPECT_EQ(std::string(music->string()), row.music);
        // With language 1 the list of one entry has no index 1, so entry 0 is used instead of
        // reading past the end.
        EXPECT_EQ(std::string(shortLabel->string()), "only English") << "a short list gives its first text";
        // The underlay depends on the label's text, so a new language has to lay it out once more,
        // and only once.
        EXPECT_EQ(item->underlays, underlays + 1);
    }
}

} // namespace

namespace
{

TEST_F(OptionsMenuTest, TheBuildersMakeNamedRowsInTheGridCells)
{
    // Four rows and four columns, so valid indices are 0 to 3. Builders that need a label and a
    // value use two neighbouring cells.
    options->setLayoutProperties(4, 4);
    options->setFontProperties("DejaVu Sans", 18, lyr::AColor(255, 255, 255));
    options->setUnderlayColor(lyr::AColor(214, 172, 84));
    lyr::db::Database* database = options->database();
    const size_t nodes = database->table("scenenodes")->objectList().size();

    // A refused key entry makes nothing.
    EXPECT_THROW(options->addKeyboardButtonSetting({"Shoot", "Огонь"}, 0, 0, 11), std::logic_error);
    EXPECT_EQ(database->table("scenenodes")->objectList().size(), nodes);
    EXPECT_EQ(options->itemCount(), 0u);

    options->addKeyboardButtonSetting({"Shoot", "Огонь"}, 0, 0, 10);
    // The names are made from the first text, "Shoot", with a suffix for each part, so scripts can
    // find the nodes whatever the language.
    for (const char* name : {"ShootLabel", "ShootValue", "ShootUnderlay"}) {
        EXPECT_NE(database->objectByName(name), nullptr) << name;
    }
    ASSERT_EQ(options->itemCount(), 1u);
    EXPECT_EQ(static_cast<game::menu::SelectKeyboardButton*>(options->item(0))->entry(), game::KMCE_Quit);

    // In the last column the value cell is missing: nodes, no item.
    options->addLifeOption({"Lives", "Жизни"}, 1, 3);
    // This builder names its label "LifeLabel" although the text is "Lives". The label is in
    // column 3 and the value would need column 4, which the grid does not have.
    EXPECT_NE(database->objectByName("LifeLabel"), nullptr);
    EXPECT_EQ(options->itemCount(), 1u);

    options->addResolutionSetting({"Resolution", "Разрешение"}, 2, 0);
    options->addButton({"Save", "Сохранить"}, 3, 0, 0);
    options->addButton({"Reset", "Сбросить"}, 3, 1, 7);
    // One key, the resolution and two buttons. The life option added nodes but no item, so the
    // buttons have the indices 2 and 3.
    ASSERT_EQ(options->itemCount(), 4u);
    game->config().m_language = 1;
    options->onLanguageChanged();
    EXPECT_EQ(std::string(database->objectByName<lyr::Label>("ResolutionLabel")->string()),
              utf8_to_cp1251("Разрешение"));
    EXPECT_EQ(options->labelTexts()["ShootLabel"][0], "Shoot") << "entry 0 never converted";

    // From the pause menu, so that saving hides the menu at once and the calls can be checked
    // without advancing the clock.
    options->setConfigChangeLocation(game::CCL_InGame);
    options->show(renderer);
    calls().clear();
    // From item 0 over the resolution to the Save button at index 2.
    options->selectNextItem();
    options->selectNextItem();
    // The key bound to shooting confirms an item. It is read from the mapping, so the test does
    // not depend on a particular key.
    options->keyPressed(optionKey(game->config().m_key_mapping.value(game::KMCE_Shoot)));
    // No resolution was chosen in this test, so the size handed over is 0X0 and no popup gets in
    // the way.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::trySaveConfig 0X0", "Game::hideOptionsMenu true"}))
        << "action 0 saves and returns";
    // show backed up language 1. Changing it to 0 now gives the Reset button, one item further on,
    // something to restore.
    game->config().m_language = 0;
    options->selectNextItem();
    options->keyPressed(optionKey(game->config().m_key_mapping.value(game::KMCE_Shoot)));
    EXPECT_EQ(game->config().m_language, 1u) << "any other action resets to the settings of show";
}

} // namespace
