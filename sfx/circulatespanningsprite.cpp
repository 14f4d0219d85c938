#include "sfx/circulatespanningsprite.h"

namespace sfx
{

CirculateSpanningSprite::CirculateSpanningSprite() = default;

CirculateSpanningSprite::~CirculateSpanningSprite() = default;

void CirculateSpanningSprite::restart(lyr::animations::Animations*)
{
}

void CirculateSpanningSprite::clearFinished()
{
}

bool CirculateSpanningSprite::finished() const
{
    return false;
}

void CirculateSpanningSprite::process(lyr::animations::Animations*)
{
}

void CirculateSpanningSprite::pause()
{
}

void CirculateSpanningSprite::resume()
{
}

void CirculateSpanningSprite::cancel(lyr::animations::Animations*)
{
}

void CirculateSpanningSprite::addedToPipeline()
{
}

void CirculateSpanningSprite::removedFromPipeline()
{
}

bool CirculateSpanningSprite::isRelatedToMatchedObject(const ObjectPredicate&)
{
    return false;
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedObject(const ObjectPredicate&,
                                                                  lyr::animations::Animations*)
{
}

bool CirculateSpanningSprite::isRelatedToMatchedAnimation(const AnimationPredicate&)
{
    return false;
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&,
                                                                     lyr::animations::Animations*)
{
}

bool CirculateSpanningSprite::isRelatedToMatchedProcess(const ProcessPredicate&)
{
    return false;
}

void CirculateSpanningSprite::stopInstancesRelatedToMatchedProcess(const ProcessPredicate&,
                                                                   lyr::animations::Animations*)
{
}

} // namespace sfx
