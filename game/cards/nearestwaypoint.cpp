/*
 * Finds in a single pass which point of a way lies closest to a given one, measured in the
 * coordinates it is handed.
 */
#include "game/cards/nearestwaypoint.h"

#include "scene/way.h"

#include <cmath>

namespace game::cards
{

lyr::Point2D findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way)
{
    if (!way || way->wayPoints().empty()) {
        return point;
    }
    const lyr::Vector<lyr::Point2D>& points = way->wayPoints();
    lyr::Point2D best = points[0];
    double bestDistance = std::hypot(best.x() - point.x(), best.y() - point.y());
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x() - point.x(), points[i].y() - point.y());
        // The strict comparison keeps the earlier point on a tie.
        if (bestDistance > d) {
            bestDistance = d;
            best = points[i];
        }
    }
    return best;
}

} // namespace game::cards
