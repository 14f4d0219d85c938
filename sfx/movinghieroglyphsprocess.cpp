#include "sfx/movinghieroglyphsprocess.h"

namespace sfx
{

MovingHieroglyphsProcess::MovingHieroglyphsProcess() = default;

MovingHieroglyphsProcess::~MovingHieroglyphsProcess() = default;

void MovingHieroglyphsProcess::start()
{
}

double MovingHieroglyphsProcess::elapsedMoveRelativeTime() const
{
    return 0.0;
}

double MovingHieroglyphsProcess::elapsedRotatingRelativeTime() const
{
    return 0.0;
}

void MovingHieroglyphsProcess::restart(lyr::animations::Animations*)
{
}

void MovingHieroglyphsProcess::clearFinished()
{
}

bool MovingHieroglyphsProcess::finished() const
{
    return false;
}

void MovingHieroglyphsProcess::process(lyr::animations::Animations*)
{
}

void MovingHieroglyphsProcess::pause()
{
}

void MovingHieroglyphsProcess::resume()
{
}

void MovingHieroglyphsProcess::cancel(lyr::animations::Animations*)
{
}

void MovingHieroglyphsProcess::addedToPipeline()
{
}

void MovingHieroglyphsProcess::removedFromPipeline()
{
}

bool MovingHieroglyphsProcess::isRelatedToMatchedObject(const ObjectPredicate&)
{
    return false;
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedObject(const ObjectPredicate&,
                                                                   lyr::animations::Animations*)
{
}

bool MovingHieroglyphsProcess::isRelatedToMatchedAnimation(const AnimationPredicate&)
{
    return false;
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&,
                                                                      lyr::animations::Animations*)
{
}

bool MovingHieroglyphsProcess::isRelatedToMatchedProcess(const ProcessPredicate&)
{
    return false;
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedProcess(const ProcessPredicate&,
                                                                    lyr::animations::Animations*)
{
}

} // namespace sfx
