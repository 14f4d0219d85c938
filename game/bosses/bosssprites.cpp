/*
 * Copies a named look onto an existing sprite: the texture, the part of it to show and the size.
 * The overloads unpack their argument and end in the first one, which checks all three pointers
 * before it changes anything.
 */
#include "game/bosses/bosssprites.h"

#include "animations/animationstexture.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>

namespace game::bosses
{

void applySpriteOptions(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options* options, lyr::Texture* texture)
{
    if (sprite == nullptr || options == nullptr || texture == nullptr) {
        return;
    }
    // The size is the extent of the four corners, so their order does not matter: x values 10, 40,
    // 40, 10 give a width of 30.
    lyr::Rect2D rect = options->Rectangle;
    double minX = rect[0].x();
    double maxX = minX;
    double minY = rect[0].y();
    double maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, rect[i].x());
        maxX = std::max(maxX, rect[i].x());
        minY = std::min(minY, rect[i].y());
        maxY = std::max(maxY, rect[i].y());
    }
    sprite->setTexture(texture);
    sprite->setTextureCoordinates(options->TextureRectangle);
    sprite->setSize(lyr::Size2D(maxX - minX, maxY - minY), true);
}

void applySpriteOptions(lyr::Sprite2D* sprite, const Game::SpriteOptionsAndTexture& found)
{
    applySpriteOptions(sprite, found.first, found.second);
}

void applyFirstOptions(const Game* game, lyr::Sprite2D* sprite, const lyr::animations::OptionList* list)
{
    if (game == nullptr || list == nullptr || list->list().empty()) {
        return;
    }
    applySpriteOptions(sprite, game->fetchSpriteOptionsByName(list->list().front()));
}

} // namespace game::bosses
