#pragma once

#include "core/geometry2d.h"

namespace game::bullets
{

/// A bullet's velocity law: a constant part plus, per axis, a sine wobble of an amplitude, a period (ms) and an
/// initial phase (radians). Velocities in scene units per second.
struct BulletSpeed
{
    lyr::Point2D constant_part;
    lyr::Point2D amplitude;
    lyr::Point2D period_part;
    lyr::Point2D initial_phase_part;

    /// The velocity after t ms of flight; an axis whose period is 0 has no wobble.
    lyr::Point2D compute(double t) const;
};

} // namespace game::bullets
