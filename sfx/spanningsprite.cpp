#include "sfx/spanningsprite.h"

namespace sfx
{

SpanningSprite::SpanningSprite()
{
}

SpanningSprite::~SpanningSprite() = default;

void SpanningSprite::render()
{
}

void SpanningSprite::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void SpanningSprite::init(lyr::Renderer*, const lyr::String& options, const lyr::Rect2D& area)
{
    m_options = options;
    m_area = area;
}

} // namespace sfx
