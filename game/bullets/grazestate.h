#pragma once

#include "core/geometry2d.h"
#include "threads/timer.h"

class GameplayProcess;

namespace game::bullets
{

/// One bullet's graze bookkeeping: whether and how often it has grazed the player since it was placed, and the
/// time since its last graze.
class GrazeState
{
public:
    GrazeState() = default;

    /// Not grazed, count 0; the timer is left alone.
    void reset();
    /// Pause and resume the timer, only once the bullet has grazed.
    void pause();
    void resume();
    /// The graze check of one frame: within the settings' radius of the player, under the most grazes and the
    /// interval after the last one, the bullet scores, plays the graze sound and shows an effect where it is.
    void process(GameplayProcess* process, const lyr::Point2D& bulletPosition, const lyr::Point2D& playerPosition);

    bool hasGrazed() const { return m_grazed; }
    unsigned int count() const { return m_count; }
    const lyr::PausableTimer& timer() const { return m_timer; }

private:
    lyr::PausableTimer m_timer;
    bool m_grazed = false;
    unsigned int m_count = 0;
};

} // namespace game::bullets
