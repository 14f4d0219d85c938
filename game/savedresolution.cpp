/*
 * Carries positions saved at one window size to the current one, each axis by its own ratio. All
 * the functions rest on the same usability test, so the rescaling, the fallback size and the
 * warning agree.
 */
#include "game/savedresolution.h"

#include "game/gamehelpers.h"

#include "log/log.h"

#include <fmt/format.h>

#include <cmath>

namespace game
{

bool isUsableSavedResolution(const lyr::Size2D& saved)
{
    // Infinity would pass the comparisons with 0, hence the finite tests.
    return std::isfinite(saved.width) && std::isfinite(saved.height) && saved.width > 0 && saved.height > 0;
}

lyr::Size2D rescalingResolution(const lyr::Size2D& saved)
{
    if (isUsableSavedResolution(saved)) {
        return saved;
    }
    // Dividing the actual size by itself gives a factor of 1.
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    return lyr::Size2D(actual.first, actual.second);
}

lyr::Point2D rescaleSavedPosition(const lyr::Point2D& point, const lyr::Size2D& saved)
{
    if (!isUsableSavedResolution(saved)) {
        return point;
    }
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    // An x of 400 saved at width 800 becomes 800 at width 1600.
    return lyr::Point2D(point.x() * actual.first / saved.width, point.y() * actual.second / saved.height);
}

void warnIfUnusableSavedResolution(const lyr::Size2D& saved)
{
    if (!isUsableSavedResolution(saved)) {
        lyr::log::Log::ref()->warning(
            fmt::format("The saved game's save_resolution {0} x {1} cannot rescale positions: they are taken as saved",
                        saved.width, saved.height));
    }
}

} // namespace game
