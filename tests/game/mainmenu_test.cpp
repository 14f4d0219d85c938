// The title menu drawn on the staged content, moved and activated with the bound keys.
#include "game/mainmenu.h"

#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "input/events.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using game::MainMenu;
using screentesting::Rgb;

lyr::input::KeyPressEvent key(int code)
{
    lyr::input::KeyPressEvent event;
    event.Key = code;
    return event;
}

class MainMenuTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
        menu = game->mainMenu();
    }
    void TearDown() override
    {
        game.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    int down() const { return game->config().m_key_mapping.value(game::KMCE_Down); }
    int up() const { return game->config().m_key_mapping.value(game::KMCE_Up); }
    int shoot() const { return game->config().m_key_mapping.value(game::KMCE_Shoot); }

    /// The mean brightness of the row of an entry left of its text, where only the highlight can light it.
    double besideEntry(unsigned int item) const
    {
        lyr::Label* label = menu->entryLabel(item);
        const lyr::Rect2D area = label->area();
        const double left = std::min(area[0].x(), area[2].x());
        const lyr::Point2D centre = label->center();
        return brightness(lyr::Rect2D(left - 70, centre.y() - 4, left - 20, centre.y() + 4));
    }

    std::unique_ptr<Game> game;
    MainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, DrawsTheTitleAndTheEntriesWithAHighlightOnTheSelectedOne)
{
    menu->populate();
    ASSERT_NE(menu->backgroundScene(), nullptr);
    ASSERT_NE(menu->menuScene(), nullptr);
    ASSERT_EQ(renderer->scenes().size(), 2u);
    EXPECT_EQ(renderer->scenes()[0], menu->backgroundScene());
    EXPECT_EQ(renderer->scenes()[1], menu->menuScene());
    ASSERT_NE(menu->titleLabel(), nullptr);
    EXPECT_EQ(std::string(menu->titleLabel()->string()), "Zelt");
    const char* texts[] = {"New game", "Continue", "Quit"};
    for (unsigned int item = 0; item < MainMenu::ItemCount; ++item) {
        ASSERT_NE(menu->entryLabel(item), nullptr);
        EXPECT_EQ(std::string(menu->entryLabel(item)->string()), texts[item]);
    }
    frame();
    screenshot("title_menu");

    // The title's pink ink inside its area, none of it on the backdrop beside it.
    const auto pink = [](const Rgb& c) { return c.r > 200 && c.g > 150 && c.b > 180; };
    const lyr::Rect2D title = menu->titleLabel()->area();
    EXPECT_GT(count(title, pink), 500);
    EXPECT_EQ(count(lyr::Rect2D(10, title[0].y(), 150, title[2].y()), pink), 0);
    // The backdrop is the dark purple it was given.
    const Rgb corner = pixel(5, 5);
    EXPECT_NEAR(corner.r, 22, 3);
    EXPECT_NEAR(corner.b, 44, 3);

    // Each entry has white ink; the greyed "Continue" (no saved game) has none.
    const auto white = [](const Rgb& c) { return c.sum() > 600; };
    EXPECT_EQ(menu->currentItem(), MainMenu::NewGame);
    EXPECT_GT(count(menu->entryLabel(MainMenu::Quit)->area(), white), 30);
    EXPECT_EQ(count(menu->entryLabel(MainMenu::Continue)->area(), white), 0);
    // The highlight lights the selected row only.
    EXPECT_GT(besideEntry(MainMenu::NewGame), besideEntry(MainMenu::Quit) + 60);
    EXPECT_GT(besideEntry(MainMenu::NewGame), besideEntry(MainMenu::Continue) + 60);
}

TEST_F(MainMenuTest, UpAndDownMoveWithoutWrappingAndSkipContinueWithoutASavedGame)
{
    menu->populate();
    struct Step
    {
        const char* name;
        bool saved;
        bool pressDown;
        unsigned int expected;
    };
    const Step steps[] = {
        {"down skips Continue", false, true, MainMenu::Quit},
        {"down at the end stays", false, true, MainMenu::Quit},
        {"up skips Continue", false, false, MainMenu::NewGame},
        {"up at the top stays", false, false, MainMenu::NewGame},
        {"with a saved game down reaches Continue", true, true, MainMenu::Continue},
        {"then Quit", true, true, MainMenu::Quit},
        {"and back to Continue", true, false, MainMenu::Continue},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        game->progressStatus().m_valid = step.saved;
        menu->keyPressed(key(step.pressDown ? down() : up()));
        EXPECT_EQ(menu->currentItem(), step.expected);
    }
    EXPECT_EQ(gametesting::screenCalls().count("Game::playSound sounds/click2"), 7) << "every move clicks";
    EXPECT_EQ(gametesting::screenCalls().count("Game::enter"), 0) << "moving activates nothing";

    // The highlight follows: drawn behind Continue now.
    frame();
    EXPECT_GT(besideEntry(MainMenu::Continue), besideEntry(MainMenu::NewGame) + 60);

    // "down" wins over "up" when one key has both.
    game->config().m_key_mapping.setValue(game::KMCE_Up, static_cast<lyr::KeyboardKey>(down()));
    menu->keyPressed(key(down()));
    EXPECT_EQ(menu->currentItem(), MainMenu::Quit);
}

TEST_F(MainMenuTest, AnyOtherKeyActivatesTheSelectedEntryButNeverAContinueWithoutASavedGame)
{
    menu->populate();
    struct Case
    {
        const char* name;
        bool saved;
        unsigned int downs;
        int activation;
        const char* expected;
    };
    const Case cases[] = {
        {"New game with shoot", false, 0, shoot(), "Game::enterGameplayScreen"},
        {"New game with Escape", false, 0, lyr::Esc, "Game::enterGameplayScreen"},
        {"Continue with a saved game", true, 1, shoot(), "Game::enterContinueScreen"},
        {"Quit", false, 1, shoot(), "Game::quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->progressStatus().m_valid = c.saved;
        menu->storeCurrentItem();
        menu->start();
        for (unsigned int i = 0; i < 2; ++i) {
            menu->keyPressed(key(up()));
        }
        for (unsigned int i = 0; i < c.downs; ++i) {
            menu->keyPressed(key(down()));
        }
        gametesting::screenCalls().calls.clear();
        menu->keyPressed(key(c.activation));
        ASSERT_EQ(gametesting::screenCalls().calls.size(), 2u);
        EXPECT_EQ(gametesting::screenCalls().calls[0], "Game::playSound sounds/click");
        EXPECT_EQ(gametesting::screenCalls().calls[1], c.expected);
    }

    // Continue selected while the saved game existed, then gone: activation refused, silently.
    game->progressStatus().m_valid = true;
    menu->keyPressed(key(up()));
    ASSERT_EQ(menu->currentItem(), MainMenu::Continue);
    game->progressStatus().m_valid = false;
    gametesting::screenCalls().calls.clear();
    menu->keyPressed(key(shoot()));
    EXPECT_TRUE(gametesting::screenCalls().calls.empty());
}

TEST_F(MainMenuTest, StartReselectsTheStoredEntryAndPlaysTheTitleTheme)
{
    game->progressStatus().m_valid = true;
    menu->populate();
    menu->keyPressed(key(down()));
    menu->keyPressed(key(down()));
    menu->storeCurrentItem();
    menu->keyPressed(key(up()));
    ASSERT_EQ(menu->currentItem(), MainMenu::Continue);

    gametesting::screenCalls().calls.clear();
    menu->start();
    EXPECT_EQ(menu->currentItem(), MainMenu::Quit);
    EXPECT_EQ(gametesting::screenCalls().calls, std::vector<std::string>{"Game::playTheme sounds/themes/title"});

    // A stored Continue whose saved game went away comes back as New game.
    menu->keyPressed(key(up()));
    menu->storeCurrentItem();
    game->progressStatus().m_valid = false;
    renderer->clear();
    menu->populate();
    EXPECT_EQ(menu->currentItem(), MainMenu::NewGame);
    EXPECT_EQ(renderer->scenes().size(), 2u);
    // A second populate without a clear in between does not list the scenes twice.
    menu->populate();
    EXPECT_EQ(renderer->scenes().size(), 2u);
}

TEST_F(MainMenuTest, TheEntriesFollowTheLanguageAndMissingContentDrawsNothing)
{
    menu->populate();
    game->config().m_language = 1;
    menu->onLanguageChanged();
    ASSERT_NE(menu->entryLabel(MainMenu::NewGame), nullptr);
    EXPECT_EQ(menu->entryLabel(MainMenu::NewGame)->string(), utf8_to_cp1251("Новая игра"));
    EXPECT_EQ(menu->entryLabel(MainMenu::Quit)->string(), utf8_to_cp1251("Выход"));
    frame();
    screenshot("title_menu_russian");
    EXPECT_GT(count(menu->entryLabel(MainMenu::Quit)->area(),
                    [](const Rgb& c) { return c.sum() > 600; }),
              30)
        << "the code page 1251 letters are drawn";

    // Without the default tree: no title, no entries, no highlight, and nothing fails.
    renderer->clear();
    renderer->removeTree("");
    menu->populate();
    EXPECT_EQ(menu->titleLabel(), nullptr);
    EXPECT_EQ(menu->entryLabel(MainMenu::NewGame), nullptr);
    EXPECT_EQ(menu->highlight(), nullptr);
    EXPECT_EQ(menu->menuScene()->objectCount(), 0u);
    frame();
    menu->keyPressed(key(down()));
    EXPECT_EQ(menu->currentItem(), MainMenu::Quit);
}

TEST_F(MainMenuTest, AMenuWithoutAGameDoesNothing)
{
    MainMenu alone;
    alone.populate();
    alone.start();
    alone.keyPressed(key(lyr::Esc));
    alone.onLanguageChanged();
    EXPECT_EQ(alone.backgroundScene(), nullptr);
    EXPECT_FALSE(alone.isSelectable(MainMenu::Continue));
    EXPECT_FALSE(alone.isSelectable(MainMenu::ItemCount));
    EXPECT_TRUE(gametesting::screenCalls().calls.empty());
}

TEST_F(MainMenuTest, TheGameCanBeDestroyedWhileTheRendererStillListsTheMenusScenes)
{
    menu->populate();
    frame();
    game.reset();
    // The renderer's own references keep the scenes drawable.
    frame();
    renderer->clear();
    frame();
    SUCCEED();
}

} // namespace
