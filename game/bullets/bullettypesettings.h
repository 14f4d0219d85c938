#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Renderer;
class Texture;
} // namespace lyr

namespace game::bullets
{

/// The look of one bullet type: one sprite on a circular body (simple) or a top, a stretched middle and a bottom
/// part on a rectangular body (three-part), a colour, a size and whether the ball and strikes destroy its bullets.
/// Textures and options belong to the renderer's trees; a look that was not found stays null.
class BulletTypeSettings
{
public:
    /// A simple type with no look, colour 0, size 0, deflectable.
    BulletTypeSettings() = default;
    /// A simple type: the options of that name and their texture from the renderer's default tree; width and
    /// length are the options' rectangle, both 0 when either is missing.
    BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& optionsName, const lyr::AColor& colour,
                       bool deflectable);
    /// A three-part type: each part's options and texture looked up on its own; a part whose options or texture
    /// is missing stays null.
    BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& topOptionsName,
                       const lyr::String& middleOptionsName, const lyr::String& bottomOptionsName,
                       const lyr::AColor& colour, double width, double length, bool deflectable);

    bool three_part = false;
    /// The simple type's picture, or the three-part type's middle part.
    lyr::Texture* main_texture = nullptr;
    lyr::Sprite2D::Options* main_options = nullptr;
    lyr::Texture* top_texture = nullptr;
    lyr::Sprite2D::Options* top_options = nullptr;
    lyr::Texture* bottom_texture = nullptr;
    lyr::Sprite2D::Options* bottom_options = nullptr;
    lyr::AColor colour = lyr::AColor(0, 0, 0, 0);
    double width = 0.0;
    double length = 0.0;
    bool deflectable = true;
};

} // namespace game::bullets
