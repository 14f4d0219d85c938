/*
 * Keeps two clocks, one for drift and one for rotation, which a node reads as fractions when it
 * draws. Being added to the pipeline starts both, and pausing, resuming and removal act on the two
 * together so that they stay in step. The process call itself does nothing and no end is ever
 * reported, so the clocks go on until the process is removed.
 */
#include "sfx/movinghieroglyphsprocess.h"

#include "animations/animationsanimations.h"
#include "scene/scenenode.h"

#include <cmath>

namespace sfx
{

MovingHieroglyphsProcess::MovingHieroglyphsProcess() = default;

MovingHieroglyphsProcess::~MovingHieroglyphsProcess() = default;

void MovingHieroglyphsProcess::start()
{
    m_move_timer.start();
    m_rotation_timer.start();
}

double MovingHieroglyphsProcess::relativeTime(double elapsed, double period)
{
    // Zero and negative periods end here, before the division.
    if (period < 1e-6) {
        return 0.0;
    }
    // With a period of 1000, 2500 is cut to 500 and gives 0.5, while 2000 is cut to 1000 and gives
    // 1, not 0.
    if (elapsed > period) {
        // The timers are never restarted: the same as subtracting the period repeatedly, in constant time.
        elapsed -= period * (std::ceil(elapsed / period) - 1.0);
    }
    return elapsed / period;
}

double MovingHieroglyphsProcess::elapsedMoveRelativeTime() const
{
    return relativeTime(m_move_timer.elapsed(), m_move_period);
}

double MovingHieroglyphsProcess::elapsedRotatingRelativeTime() const
{
    return relativeTime(m_rotation_timer.elapsed(), m_rotation_period);
}

void MovingHieroglyphsProcess::restart(lyr::animations::Animations*)
{
    m_move_timer.stop();
    m_rotation_timer.stop();
    start();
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
    m_move_timer.pause();
    m_rotation_timer.pause();
}

void MovingHieroglyphsProcess::resume()
{
    m_move_timer.resume();
    m_rotation_timer.resume();
}

// The timers run on after a cancel; removedFromPipeline is what stops them.
void MovingHieroglyphsProcess::cancel(lyr::animations::Animations*)
{
}

void MovingHieroglyphsProcess::addedToPipeline()
{
    // A drift already begun by a direct call to start begins again from 0 here.
    start();
}

void MovingHieroglyphsProcess::removedFromPipeline()
{
    m_move_timer.stop();
    m_rotation_timer.stop();
}

bool MovingHieroglyphsProcess::isRelatedToMatchedObject(const ObjectPredicate& predicate)
{
    // m_node is only passed on, not read through, and the predicate gets null while no node is
    // set.
    return predicate(m_node);
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate,
                                                                   lyr::animations::Animations* animations)
{
    if (isRelatedToMatchedObject(predicate) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

bool MovingHieroglyphsProcess::isRelatedToMatchedAnimation(const AnimationPredicate&)
{
    return false;
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&,
                                                                      lyr::animations::Animations*)
{
}

bool MovingHieroglyphsProcess::isRelatedToMatchedProcess(const ProcessPredicate& predicate)
{
    return predicate(this);
}

void MovingHieroglyphsProcess::stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate,
                                                                    lyr::animations::Animations* animations)
{
    if (isRelatedToMatchedProcess(predicate) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

} // namespace sfx
