// Stand-in until subsystem 14: the four parts of a bullet's speed; it leaves out nothing of the real record.
#pragma once

#include "core/geometry2d.h"

namespace game::bullets
{

/// A bullet's speed: a constant part plus a wave of an amplitude, a period and an initial phase.
struct BulletSpeed
{
    lyr::Point2D constant_part;
    lyr::Point2D amplitude;
    lyr::Point2D period_part;
    lyr::Point2D initial_phase_part;
};

} // namespace game::bullets
