#include "game/storyscreen.h"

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
}

void StoryScreen::proceedToNextLevel()
{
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
