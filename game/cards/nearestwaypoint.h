#pragma once

#include "core/geometry2d.h"

namespace lyr
{
class Way;
}

namespace game::cards
{

/// The way point nearest to the point (the earliest of equally near ones); the point itself for a null way or one
/// without points. Nothing is scaled.
lyr::Point2D findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way);

} // namespace game::cards
