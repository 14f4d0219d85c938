#pragma once

// Frame helpers shared by the second boss's beam and star nodes.

#include "game/bosses/oculmorthoptions.h"

#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <cmath>
#include <cstddef>

namespace game::bosses::frames
{

/// The frame's texture and texture coordinates, and its rectangle as the area when asked; nothing for an empty frame.
/// What the sprite has already is not set again: a texture set anew is linked anew (an allocation) and the sprite's
/// quad refilled, in every frame of a beam.
inline void apply(lyr::Sprite2D* sprite, const TextureOptions& frame, bool withArea)
{
    if (frame.options == nullptr) {
        return;
    }
    if (sprite->texture() != frame.texture) {
        sprite->setTexture(frame.texture);
    }
    if (!(sprite->textureCoordinates() == frame.options->TextureRectangle)) {
        sprite->setTextureCoordinates(frame.options->TextureRectangle);
    }
    if (withArea) {
        sprite->setArea(frame.options->Rectangle);
    }
}

/// The index into count frames at the fraction f of a cycle (the fractional part is taken), kept inside the list.
inline size_t indexAt(size_t count, double f)
{
    if (count == 0 || !std::isfinite(f)) {
        return 0;
    }
    f -= std::floor(f);
    const size_t index = static_cast<size_t>(static_cast<double>(count) * f);
    return index < count ? index : count - 1;
}

} // namespace game::bosses::frames
