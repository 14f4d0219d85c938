#pragma once

#include "game/game.h"

namespace lyr
{
class Sprite2D;
class Texture;
namespace animations
{
class OptionList;
}
} // namespace lyr

namespace game::bosses
{

/// Gives the sprite the texture, its texture coordinates and the width and height of the options' rectangle, only
/// when both the options and the texture are there; otherwise the sprite is left as it is.
void applySpriteOptions(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options* options, lyr::Texture* texture);
void applySpriteOptions(lyr::Sprite2D* sprite, const Game::SpriteOptionsAndTexture& found);
/// Applies the options named first in the list; nothing for a null or empty list.
void applyFirstOptions(const Game* game, lyr::Sprite2D* sprite, const lyr::animations::OptionList* list);

} // namespace game::bosses
