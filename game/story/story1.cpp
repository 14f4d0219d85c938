#include "game/story/story1.h"

#include "game/game.h"
#include "game/storyscreen.h"

namespace game::story
{

namespace
{

int64_t positionKey1(int width, int height)
{
    return (static_cast<int64_t>(width) << 32) | static_cast<uint32_t>(height);
}

} // namespace

lyr::Pair<lyr::String, lyr::String> Story1::filenameAndName()
{
    return {resolutionFile("story1"), "story1"};
}

void Story1::start()
{
    m_left = false;
}

void Story1::keyPressed(const lyr::input::KeyPressEvent&)
{
    if (m_left || !storyScreen()) {
        return;
    }
    m_left = true;
    storyScreen()->proceedToNextLevel();
}

void Story1::setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    m_positions.insert(positionKey1(width, height), positions);
}

const lyr::Vector<double>* Story1::positionsForResolution(int width, int height) const
{
    const int64_t k = positionKey1(width, height);
    return m_positions.contains(k) ? &m_positions[k] : nullptr;
}

} // namespace game::story
