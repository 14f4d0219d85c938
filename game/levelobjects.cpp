/*
 * Places a level object in the actual window by scaling its nearest pivot point but not its offset
 * from that point.
 */
#include "game/levelobjects.h"

#include "game/cards/nearestwaypoint.h"
#include "game/gamehelpers.h"
#include "game/screenscale.h"

namespace game
{

lyr::Point2D anchorToNearestWayPoint(const lyr::Point2D& middle, lyr::Way* way)
{
    const lyr::Point2D w = game::cards::findNearestWayPoint(middle, way);
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const lyr::Pair<double, double>& base = ScreenResolution::defaultResolution();
    const double sx = screenAxisFactor(actual.first, base.first);
    const double sy = screenAxisFactor(actual.second, base.second);
    // With sx 2, w.x 100 and middle.x 130, x becomes 200 + 30 = 230.
    return lyr::Point2D(w.x() * sx + (middle.x() - w.x()), w.y() * sy + (middle.y() - w.y()));
}

} // namespace game
