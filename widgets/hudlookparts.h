#pragma once

// What the four HUD looks share: the picture look-up, applying options to a sprite, the band along the top edge and
// the column setter.

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Renderer;
}

namespace widgets
{

/// The sprite options of that name in the renderer's default tree, null when missing (no renderer included).
const lyr::Sprite2D::Options* findHUDLookOptions(lyr::Renderer* renderer, const lyr::String& name);
/// Whether the texture the options name is in the renderer's default tree.
bool hasHUDLookTexture(lyr::Renderer* renderer, const lyr::Sprite2D::Options& options);
/// The options when they and their texture are both found, else null.
const lyr::Sprite2D::Options* findHUDLookPicture(lyr::Renderer* renderer, const lyr::String& name);
/// The first name of a list; the empty name (which resolves to nothing) for an empty list.
const lyr::String& firstHUDLookName(const lyr::Vector<lyr::String>& names);

/// The texture by name, the texture rectangle, then the rectangle (the sprite's middle moves to the rectangle's).
void applyHUDLookOptions(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options& options);

/// A sprite of a look, with one reference for the look.
lyr::Sprite2D* makeHUDLookSprite();

/// The three parts of a band along the top edge of the actual resolution: each gets its options and is centred
/// on the line half the tallest part below the top, left at the left edge, right at the right edge, middle right
/// of left. A part given a link name is linked by name to it right after its move.
struct HUDBandPart
{
    lyr::Sprite2D* sprite = nullptr;
    const lyr::Sprite2D::Options* options = nullptr;
    const lyr::String* link = nullptr;
};
void placeHUDBand(lyr::Renderer* renderer, const HUDBandPart& left, const HUDBandPart& right,
                  const HUDBandPart& middle);

/// The column setter: options and texture found, the options applied to the column (not moved) and the offset
/// stored; otherwise nothing changes. True when stored.
bool setHUDLookColumn(lyr::Renderer* renderer, lyr::Sprite2D* column, const lyr::String& name,
                      const lyr::Point2D& offset, lyr::Point2D& storedOffset);

} // namespace widgets
