/*
 * Helpers that find a look's pictures by name, put them on sprites and place the band and the
 * column. A picture counts as found only when both its sprite options and the texture they name
 * resolve. placeHUDBand works in the actual screen resolution and sets each part's starting area.
 */
#include "widgets/hudlookparts.h"

#include "game/gamehelpers.h"
#include "game/natives/treelookup.h"

#include "core/refcountable.h"
#include "render/renderer.h"
#include "texture/texture.h"

#include <algorithm>

namespace widgets
{

const lyr::Sprite2D::Options* findHUDLookOptions(lyr::Renderer* renderer, const lyr::String& name)
{
    return game::natives::findResource<lyr::Sprite2D::Options>(renderer, name);
}

bool hasHUDLookTexture(lyr::Renderer* renderer, const lyr::Sprite2D::Options& options)
{
    return game::natives::findResource<lyr::Texture>(renderer, options.Texture) != nullptr;
}

const lyr::Sprite2D::Options* findHUDLookPicture(lyr::Renderer* renderer, const lyr::String& name)
{
    const lyr::Sprite2D::Options* options = findHUDLookOptions(renderer, name);
    return options && hasHUDLookTexture(renderer, *options) ? options : nullptr;
}

// Returns a reference, so the empty name is a static that outlives the call; names must outlive
// the result as well.
const lyr::String& firstHUDLookName(const lyr::Vector<lyr::String>& names)
{
    static const lyr::String none;
    return names.empty() ? none : names[0];
}

void applyHUDLookOptions(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options& options)
{
    sprite->setTexureName(options.Texture);
    sprite->setTextureCoordinates(options.TextureRectangle);
    // This sets the position as well as the size, so a caller that wants the sprite elsewhere has
    // to move it afterwards, as placeHUDBand does.
    sprite->setArea(options.Rectangle);
}

lyr::Sprite2D* makeHUDLookSprite()
{
    auto* sprite = new lyr::Sprite2D();
    // This reference belongs to the caller, who has to give it back when done with the sprite.
    sprite->addRef();
    return sprite;
}

// The options of all three parts are read without a check, so none may be null; only the link is
// optional.
void placeHUDBand(lyr::Renderer* renderer, const HUDBandPart& left, const HUDBandPart& right,
                  const HUDBandPart& middle)
{
    const lyr::Pair<double, double>& resolution = ScreenResolution::actualResolution();
    const double W = resolution.first;
    const double H = resolution.second;
    const double wL = left.options->Rectangle.width();
    const double wR = right.options->Rectangle.width();
    const double wM = middle.options->Rectangle.width();
    const double h = std::max({left.options->Rectangle.height(), right.options->Rectangle.height(),
                               middle.options->Rectangle.height()});
    // All parts share the middle line of the tallest one, whose top touches the top of the screen.
    // With H 1080 and heights of 100, 120 and 80, y is 1020.
    const double y = H - h / 2.0;
    const auto place = [renderer](const HUDBandPart& part, const lyr::Point2D& centre) {
        applyHUDLookOptions(part.sprite, *part.options);
        part.sprite->moveTo(centre);
        if (part.link) {
            // The default tree at once, so that the link resolves now.
            part.sprite->setTreeName(renderer, "");
            part.sprite->set(*part.link);
        }
    };
    place(left, lyr::Point2D(wL / 2.0, y));
    place(right, lyr::Point2D(W - wR / 2.0, y));
    // Only the first middle tile is placed, directly after left: with wL 300 and wM 100 its middle
    // is at 350.
    place(middle, lyr::Point2D(wL + wM / 2.0, y));
}

bool setHUDLookColumn(lyr::Renderer* renderer, lyr::Sprite2D* column, const lyr::String& name,
                      const lyr::Point2D& offset, lyr::Point2D& storedOffset)
{
    const lyr::Sprite2D::Options* options = findHUDLookPicture(renderer, name);
    // A missing picture leaves both the column and storedOffset as they were, so the two keep
    // matching each other.
    if (!options) {
        return false;
    }
    applyHUDLookOptions(column, *options);
    storedOffset = offset;
    return true;
}

} // namespace widgets
