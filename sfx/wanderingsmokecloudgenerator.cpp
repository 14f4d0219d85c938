#include "sfx/wanderingsmokecloudgenerator.h"

namespace sfx
{

WanderingSmokeCloudGenerator::WanderingSmokeCloudGenerator(
    lyr::Scene*, lyr::Renderer*, unsigned int count,
    const lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>& options, const lyr::AColor& color,
    lyr::animations::Animation*, const lyr::Pair<double, double>& limits,
    const lyr::Pair<double, double>& movementTimes, const lyr::Pair<double, double>& delayTimes)
    : m_count(count),
      m_options(options),
      m_color(color),
      m_limits(limits),
      m_movement_times(movementTimes),
      m_delay_times(delayTimes)
{
}

WanderingSmokeCloudGenerator::~WanderingSmokeCloudGenerator() = default;

void WanderingSmokeCloudGenerator::render()
{
}

void WanderingSmokeCloudGenerator::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void WanderingSmokeCloudGenerator::run()
{
}

} // namespace sfx
