#include "sfx/movingtransparentballs.h"

namespace sfx
{

MovingTransparentBalls::MovingTransparentBalls() = default;

MovingTransparentBalls::~MovingTransparentBalls() = default;

void MovingTransparentBalls::buildCoordinateCaches(lyr::Renderer*, const lyr::String& folder)
{
    m_folder = folder;
}

void MovingTransparentBalls::initMovementProperties(lyr::Renderer*, double, double, double, double, unsigned int,
                                                    unsigned int, unsigned int)
{
}

void MovingTransparentBalls::setPivotPoints(const lyr::Point2D&, const lyr::Point2D&, const lyr::Point2D&, double)
{
}

void MovingTransparentBalls::setCenterMaxValues(double, double, double)
{
}

void MovingTransparentBalls::setGateLimit(double, double, double)
{
}

void MovingTransparentBalls::setSpawnLimits(unsigned int count, double wait)
{
    m_spawn_count = count;
    m_spawn_wait = wait;
}

void MovingTransparentBalls::reset()
{
}

void MovingTransparentBalls::start(lyr::Scene*, lyr::pipeline::Pipeline*)
{
}

} // namespace sfx
