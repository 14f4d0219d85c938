#include "game/bullets/bulletspeed.h"

#include <cmath>

namespace game::bullets
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

double wobbleAxis(double constant, double amplitude, double period, double phase, double t)
{
    // A period of 0 (a saved record without one) would divide by zero: that axis flies straight.
    if (period == 0.0) {
        return constant;
    }
    return constant + amplitude * std::sin(kTwoPi * t / period + phase);
}

} // namespace

lyr::Point2D BulletSpeed::compute(double t) const
{
    return lyr::Point2D(wobbleAxis(constant_part.x(), amplitude.x(), period_part.x(), initial_phase_part.x(), t),
                        wobbleAxis(constant_part.y(), amplitude.y(), period_part.y(), initial_phase_part.y(), t));
}

} // namespace game::bullets
