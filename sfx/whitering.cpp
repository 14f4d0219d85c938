#include "sfx/whitering.h"

namespace sfx
{

WhiteRing::WhiteRing(lyr::Renderer* renderer) : m_renderer(renderer)
{
}

WhiteRing::~WhiteRing() = default;

void WhiteRing::addToScene(lyr::Scene*) const
{
}

void WhiteRing::setup() const
{
}

void WhiteRing::animate(double) const
{
}

void WhiteRing::hide() const
{
}

} // namespace sfx
