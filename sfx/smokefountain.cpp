#include "sfx/smokefountain.h"

namespace sfx
{

SmokeFountain::SmokeFountain(lyr::Scene*, lyr::Renderer*, unsigned int count, const lyr::String& options,
                             const lyr::AColor& color, lyr::animations::Animation*, const lyr::Point2D& point,
                             double height, double period, double smallestScale)
    : m_count(count),
      m_options(options),
      m_color(color),
      m_point(point),
      m_height(height),
      m_period(period),
      m_smallest_scale(smallestScale)
{
}

SmokeFountain::~SmokeFountain() = default;

void SmokeFountain::render()
{
}

void SmokeFountain::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void SmokeFountain::run()
{
}

} // namespace sfx
