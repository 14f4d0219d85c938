#include "game/bullets/bullettypesettings.h"

#include "game/findindefaulttree.h"

#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace game::bullets
{

namespace
{

/// The options of that name and their texture; false, leaving both untouched, unless both are found.
bool findLook(lyr::Renderer* renderer, const lyr::String& name, lyr::Texture*& texture,
              lyr::Sprite2D::Options*& options)
{
    lyr::Sprite2D::Options* foundOptions = findInDefaultTree<lyr::Sprite2D::Options>(renderer, name);
    if (!foundOptions) {
        return false;
    }
    lyr::Texture* foundTexture = findInDefaultTree<lyr::Texture>(renderer, foundOptions->Texture);
    if (!foundTexture) {
        return false;
    }
    texture = foundTexture;
    options = foundOptions;
    return true;
}

} // namespace

BulletTypeSettings::BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& optionsName,
                                       const lyr::AColor& colour, bool deflectable)
    : colour(colour), deflectable(deflectable)
{
    if (findLook(renderer, optionsName, main_texture, main_options)) {
        width = main_options->Rectangle.width();
        length = main_options->Rectangle.height();
    }
}

BulletTypeSettings::BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& topOptionsName,
                                       const lyr::String& middleOptionsName, const lyr::String& bottomOptionsName,
                                       const lyr::AColor& colour, double width, double length, bool deflectable)
    : three_part(true), colour(colour), width(width), length(length), deflectable(deflectable)
{
    findLook(renderer, topOptionsName, top_texture, top_options);
    findLook(renderer, middleOptionsName, main_texture, main_options);
    findLook(renderer, bottomOptionsName, bottom_texture, bottom_options);
}

} // namespace game::bullets
