/*
 * Gives the story screens their shared setup and their access to the game. Everything is reached
 * through the story screen pointer, so setStoryScreen has to come before setup; without it the
 * getters fall back to null, 0 or false. setup prepares the player first, then binds the links,
 * then lets the screen lay itself out.
 */
#include "game/story/commonscreen.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/player/player.h"
#include "game/storyscreen.h"

#include <cmath>
#include <string>

namespace game::story
{

namespace
{

/// The whole part; 0 for NaN and values out of range.
long long truncated(double value)
{
    // Casting NaN or a value too large for the integer type is undefined in C++, so both are
    // caught before the cast.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        return 0;
    }
    return static_cast<long long>(value);
}

} // namespace

void CommonScreen::setup()
{
    if (hasPlayer()) {
        if (game::player::Player* p = player()) {
            // The database name also serves as the level name given to the player.
            const lyr::String name = filenameAndName().second;
            p->setIsStoryMode(true);
            p->setSpriteName(playerPawnName());
            p->setCurrentStoryLevel(name);
            p->levelStarted(name);
            p->setBodies(nullptr, nullptr);
        }
    }
    initializeLinks();
    start();
}

void CommonScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void CommonScreen::keyReleased(const lyr::input::KeyReleaseEvent&)
{
}

CommonScreen::PositionCallbacks CommonScreen::callbacks()
{
    return PositionCallbacks();
}

unsigned int CommonScreen::currentLanguage() const
{
    return m_story_screen ? m_story_screen->currentLanguage() : 0;
}

bool CommonScreen::fileExists(const lyr::String& path) const
{
    return m_story_screen && m_story_screen->fileExists(path);
}

void CommonScreen::forwardKeyEventToPlayer(const lyr::input::KeyPressEvent& event)
{
    if (game::player::Player* p = player()) {
        p->keyPressed(event);
    }
}

void CommonScreen::forwardKeyEventToPlayer(const lyr::input::KeyReleaseEvent& event)
{
    if (game::player::Player* p = player()) {
        p->keyReleased(event);
    }
}

lyr::Renderer* CommonScreen::renderer() const
{
    return m_story_screen ? m_story_screen->renderer() : nullptr;
}

game::player::Player* CommonScreen::player() const
{
    Game* game = m_story_screen ? m_story_screen->game() : nullptr;
    return game ? game->player() : nullptr;
}

lyr::String CommonScreen::resolutionFile(const lyr::String& base) const
{
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    // Truncated, never rounded: 1280.9 x 720.4 looks for the 1280 x 720 file.
    const long long width = truncated(actual.first);
    const long long height = truncated(actual.second);
    const lyr::String sized =
        lyr::String("../screens/") + base + "_" + std::to_string(width) + "_" + std::to_string(height) + ".json";
    // For base "intro" at 1920 x 1080 this looks for "../screens/intro_1920_1080.json". The plain
    // "../screens/intro.json" is returned without a check that it exists, also when there is no
    // story screen to ask.
    if (fileExists(sized)) {
        return sized;
    }
    return lyr::String("../screens/") + base + ".json";
}

} // namespace game::story
