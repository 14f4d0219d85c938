/*
 * Replaces three screens inside an already built Game with subclasses that report to the spy. The
 * base fixture creates the game first; SetUp then reaches the private pointers, deletes the
 * original screens and wires the new ones. The remaining helpers request a level and filter the
 * spy's recording.
 */
#include "gamestatestesting.h"

#include "gametesting.h"
#include "levelrequest.h"

#include "game/game.h"

namespace
{

struct MainMenuMember
{
    using type = game::MainMenu* Game::*;
};
struct OptionsMenuMember
{
    using type = game::OptionsMenu* Game::*;
};
struct StoryScreenMember
{
    using type = game::StoryScreen* Game::*;
};
} // namespace

// Access checks do not apply to the names in an explicit instantiation, which is why a private
// member of Game may be named here.
template struct gametesting::Expose<MainMenuMember, &Game::m_main_menu>;
template struct gametesting::Expose<OptionsMenuMember, &Game::m_options_menu>;
template struct gametesting::Expose<StoryScreenMember, &Game::m_story_screen>;

namespace gametesting
{

void GameStatesTest::SetUp()
{
    GameWindowTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    Game* g = game.get();
    // As the Game's constructor sets them up.
    game::MainMenu*& mainMenu = g->*Exposed<MainMenuMember>::member;
    delete mainMenu;
    mainMenu = new RecordingMainMenu();
    mainMenu->setGame(g);
    mainMenu->setDatabaseName("titlescreen");

    game::OptionsMenu*& optionsMenu = g->*Exposed<OptionsMenuMember>::member;
    delete optionsMenu;
    optionsMenu = new RecordingOptionsMenu();
    optionsMenu->setGame(g);
    optionsMenu->setDatabaseName("options");
    optionsMenu->setRenderer(renderer);

    game::StoryScreen*& storyScreen = g->*Exposed<StoryScreenMember>::member;
    delete storyScreen;
    storyScreen = new RecordingStoryScreen();
    storyScreen->setGame(g);
}

void GameStatesTest::requestLevel(unsigned int chapter, unsigned int level)
{
    gametesting::requestLevel(*game, chapter, level);
}

std::vector<std::string> GameStatesTest::recorded(const std::vector<std::string>& operations)
{
    std::vector<std::string> names;
    for (const GameCall& call : GameCallSpy::instance().callsOf(operations)) {
        names.push_back(call.operation);
    }
    return names;
}

} // namespace gametesting
