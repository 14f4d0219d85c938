#include "game/storyscreen.h"

#include "game/game.h"

namespace game
{

StoryScreen::StoryScreen() = default;

StoryScreen::~StoryScreen() = default;

void StoryScreen::setGame(Game* game)
{
    m_game = game;
    m_story3.setGame(game);
}

void StoryScreen::setup()
{
}

void StoryScreen::startPlaying()
{
    if (!m_game) {
        return;
    }
    // As the second story screen does when it starts.
    m_game->progressStatus().m_has_played_story = true;
    proceedToNextLevel();
}

void StoryScreen::proceedToNextLevel()
{
    if (!m_game) {
        return;
    }
    if (m_enter_game_on_finish) {
        m_game->startNewGame();
    } else {
        m_game->enterMainMenuScreen();
    }
}

void StoryScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void StoryScreen::keyReleased(const lyr::input::KeyReleaseEvent&)
{
}

void StoryScreen::setStory1PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    m_story1_positions.insert(resolutionKey(width, height), positions);
}

void StoryScreen::setStory2PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    m_story2_positions.insert(resolutionKey(width, height), positions);
}

void StoryScreen::startLoadingStory3Cutscene()
{
}

int64_t StoryScreen::resolutionKey(int width, int height)
{
    return (static_cast<int64_t>(width) << 32) | static_cast<uint32_t>(height);
}

} // namespace game
