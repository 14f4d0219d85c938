#include "game/story/story2.h"

#include "game/game.h"
#include "game/storyscreen.h"

namespace game::story
{

namespace
{

int64_t positionKey2(int width, int height)
{
    return (static_cast<int64_t>(width) << 32) | static_cast<uint32_t>(height);
}

} // namespace

lyr::Pair<lyr::String, lyr::String> Story2::filenameAndName()
{
    return {resolutionFile("story2"), "story2"};
}

void Story2::start()
{
    m_left = false;
    // The story counts as played once this screen has been reached.
    if (Game* game = storyScreen() ? storyScreen()->game() : nullptr) {
        game->progressStatus().m_has_played_story = true;
    }
}

void Story2::keyPressed(const lyr::input::KeyPressEvent&)
{
    if (m_left || !storyScreen()) {
        return;
    }
    m_left = true;
    storyScreen()->proceedToNextLevel();
}

void Story2::setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    m_positions.insert(positionKey2(width, height), positions);
}

const lyr::Vector<double>* Story2::positionsForResolution(int width, int height) const
{
    const int64_t k = positionKey2(width, height);
    return m_positions.contains(k) ? &m_positions[k] : nullptr;
}

} // namespace game::story
