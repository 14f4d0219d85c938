#include "sfx/panningsprite.h"

namespace sfx
{

PanningSprite::PanningSprite()
{
}

PanningSprite::~PanningSprite() = default;

void PanningSprite::render()
{
}

void PanningSprite::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void PanningSprite::init(lyr::Renderer*, const lyr::String& options, const lyr::Rect2D& area,
                         const lyr::Point2D& direction, double period)
{
    m_options = options;
    m_area = area;
    m_direction = direction;
    m_period = period;
}

} // namespace sfx
