#pragma once

#include "core/geometry2d.h"

namespace lyr
{
class Renderer;
}

namespace game
{

/// The factor actual / default on one axis; 1 when the default side is 0 or below or not finite, so that the axis
/// maps unchanged.
double screenAxisFactor(double actualSide, double defaultSide);

/// A length or coordinate laid out at the default resolution, carried to the renderer's window size on that axis;
/// unchanged without a renderer.
double scaleXToScreen(lyr::Renderer* renderer, double x);
double scaleYToScreen(lyr::Renderer* renderer, double y);
lyr::Point2D scaleToScreen(lyr::Renderer* renderer, const lyr::Point2D& point);

} // namespace game
