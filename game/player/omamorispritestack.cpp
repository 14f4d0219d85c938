#include "game/player/omamorispritestack.h"

namespace game::player
{

OmamoriSpriteStack::OmamoriSpriteStack() = default;

OmamoriSpriteStack::~OmamoriSpriteStack() = default;

OmamoriSpriteStack::Entry OmamoriSpriteStack::take()
{
    return Entry();
}

lyr::Sprite2D* OmamoriSpriteStack::hitSpriteFor(lyr::Sprite2D*) const
{
    return nullptr;
}

void OmamoriSpriteStack::placeIntoStack(lyr::Sprite2D*)
{
}

} // namespace game::player
