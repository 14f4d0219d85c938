#include "sfx/movingtransparentballs.h"

#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"

namespace sfx
{

MovingTransparentBalls::MovingTransparentBalls() = default;

MovingTransparentBalls::~MovingTransparentBalls() = default;

void MovingTransparentBalls::buildCoordinateCaches(lyr::Renderer*, const lyr::String& folder)
{
    m_folder = folder;
}

void MovingTransparentBalls::initMovementProperties(lyr::Renderer*, double value1, double value2, double value3,
                                                    double value4, unsigned int count1, unsigned int count2,
                                                    unsigned int count3)
{
    m_movement_values = lyr::Vector<double>{value1, value2, value3, value4};
    m_movement_counts = lyr::Vector<unsigned int>{count1, count2, count3};
}

void MovingTransparentBalls::setPivotPoints(const lyr::Point2D& point1, const lyr::Point2D& point2,
                                            const lyr::Point2D& point3, double value)
{
    m_pivot_points = lyr::Vector<lyr::Point2D>{point1, point2, point3};
    m_pivot_value = value;
}

void MovingTransparentBalls::setCenterMaxValues(double value1, double value2, double value3)
{
    m_center_max_values = lyr::Vector<double>{value1, value2, value3};
}

void MovingTransparentBalls::setGateLimit(double value1, double value2, double value3)
{
    m_gate_limit = lyr::Vector<double>{value1, value2, value3};
}

void MovingTransparentBalls::setSpawnLimits(unsigned int count, double wait)
{
    m_spawn_count = count;
    m_spawn_wait = wait;
}

void MovingTransparentBalls::reset()
{
}

void MovingTransparentBalls::start(lyr::Scene*, lyr::pipeline::Pipeline* pipeline)
{
    // The pipeline owns the step; the step does not hold the balls.
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeMethodCall(this, &MovingTransparentBalls::process));
    step->setSource(lyr::pipeline::SS_User);
    pipeline->insertStep(lyr::pipeline::PIT_End, step);
}

void MovingTransparentBalls::process()
{
}

} // namespace sfx
