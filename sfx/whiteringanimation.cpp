#include "sfx/whiteringanimation.h"

namespace sfx
{

WhiteRingAnimation::WhiteRingAnimation(lyr::Renderer* renderer)
    : m_ring1(renderer), m_ring2(renderer), m_ring3(renderer), m_renderer(renderer)
{
}

WhiteRingAnimation::~WhiteRingAnimation() = default;

void WhiteRingAnimation::set(double duration, double middleWay1, double middleWay2, double middleWay3,
                             double width1, double width2, double width3)
{
    m_duration = duration;
    m_ring1.setDuration(duration);
    m_ring2.setDuration(duration);
    m_ring3.setDuration(duration);
    m_ring1.setMiddleWayRatio(middleWay1);
    m_ring2.setMiddleWayRatio(middleWay2);
    m_ring3.setMiddleWayRatio(middleWay3);
    m_ring1.setWidthRatio(width1);
    m_ring2.setWidthRatio(width2);
    m_ring3.setWidthRatio(width3);
}

void WhiteRingAnimation::start()
{
}

void WhiteRingAnimation::hideRings()
{
    m_ring1.hide();
    m_ring2.hide();
    m_ring3.hide();
}

bool WhiteRingAnimation::shouldBeDestroyedAfterProcessing()
{
    return true;
}

void WhiteRingAnimation::_process()
{
}

} // namespace sfx
