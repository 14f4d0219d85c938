#include "game/story/story3.h"

namespace game::story
{

Story3::Story3() = default;

Story3::~Story3() = default;

void Story3::queueSound(const lyr::String&)
{
}

void Story3::stopAllCurrentSounds()
{
}

} // namespace game::story
