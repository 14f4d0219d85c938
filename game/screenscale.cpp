/*
 * Stretches coordinates from the default resolution to the window, each axis on its own, so a
 * different aspect ratio changes proportions.
 */
#include "game/screenscale.h"

#include "game/gamehelpers.h"

#include "render/renderer.h"
#include "render/settings.h"

#include <cmath>

namespace game
{

double screenAxisFactor(double actualSide, double defaultSide)
{
    // NaN compares false with 0, so only the finite test catches it.
    if (!std::isfinite(defaultSide) || defaultSide <= 0.0) {
        return 1.0;
    }
    return actualSide / defaultSide;
}

double scaleXToScreen(lyr::Renderer* renderer, double x)
{
    // A renderer without settings is treated like no renderer.
    const lyr::Settings* settings = renderer ? renderer->settings() : nullptr;
    if (!settings) {
        return x;
    }
    // With sides 1920 and 1280 the factor is 1.5, and x = 100 becomes 150.
    return x * screenAxisFactor(settings->width(), ScreenResolution::defaultResolution().first);
}

double scaleYToScreen(lyr::Renderer* renderer, double y)
{
    const lyr::Settings* settings = renderer ? renderer->settings() : nullptr;
    if (!settings) {
        return y;
    }
    return y * screenAxisFactor(settings->height(), ScreenResolution::defaultResolution().second);
}

lyr::Point2D scaleToScreen(lyr::Renderer* renderer, const lyr::Point2D& point)
{
    return lyr::Point2D(scaleXToScreen(renderer, point.x()), scaleYToScreen(renderer, point.y()));
}

} // namespace game
