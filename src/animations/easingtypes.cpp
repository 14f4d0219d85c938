/*
 * Computes the easing curves as pure functions of time and duration, and picks one by its type
 * number. In curves start slowly, Out curves end slowly, and InOut curves join two half-size
 * pieces at progress 0.5. The curves divide by the duration without checking it, so callers must
 * keep it away from zero. Time is not clamped either. Bounce and elastic curves share helpers, and
 * the table in callbackByType ties the functions to the enum order.
 */
#include "animations/easingtypes.h"

#include <cmath>
#include <numbers>

namespace lyr::animations::easing
{

namespace
{

constexpr double pi = std::numbers::pi;

// The constants below were single-precision values; they keep their float rounding.
constexpr double f(float value)
{
    return static_cast<double>(value);
}

// Four parabolas of equal steepness that meet at height 1, with their low points rising through 0,
// 0.75, 0.9375 and 0.984375. For x = 0.5 the second applies: u is about -0.0455, so the result is
// about 0.0156 + 0.75 = 0.7656.
double bounce(double x)
{
    if (x < f(1.0f / 2.75f)) {
        return 7.5625 * x * x;
    }
    if (x < f(2.0f / 2.75f)) {
        const double u = x - f(1.5f / 2.75f);
        return 7.5625 * u * u + f(0.75f);
    }
    if (x < f(2.5f / 2.75f)) {
        const double u = x - f(2.25f / 2.75f);
        return 7.5625 * u * u + f(0.9375f);
    }
    const double u = x - f(2.625f / 2.75f);
    return 7.5625 * u * u + f(0.984375f);
}

// Wave parameters after the defaults are filled in; period and shift are in the same unit as the
// duration.
struct Elastic
{
    double amplitude;
    double period;
    double shift;
};

// Chooses the shift so that amplitude times the sine of the shift's phase is 1, which makes the
// wave meet the curve's fixed end. With d = 2, a = 0, p = 0 and factor 0.3, the period is 0.6, the
// amplitude 1 and the shift 0.15.
Elastic elastic(double d, double a, double p, float factor)
{
    Elastic e{a, p, 0.0};
    if (std::fabs(e.period) < 0.001) {
        e.period = f(factor) * d;
    }
    // Amplitudes below 1 are raised to 1, which also keeps 1 / a within the domain of asin below.
    if (a < 1.0) {
        e.amplitude = 1.0;
        e.shift = static_cast<float>(e.period / 4.0);
    } else {
        e.shift = static_cast<float>(e.period / (2.0 * pi) * std::asin(1.0 / a));
    }
    return e;
}

} // namespace

double easeLinear(double t, double d, double, double)
{
    return t / d;
}

double easeInSine(double t, double d, double, double)
{
    return 1.0 - std::cos(t / d * (pi / 2.0));
}

double easeOutSine(double t, double d, double, double)
{
    return std::sin(t / d * (pi / 2.0));
}

double easeInOutSine(double t, double d, double, double)
{
    return -0.5 * (std::cos(pi * t / d) - 1.0);
}

double easeInQuad(double t, double d, double, double)
{
    const double p = t / d;
    return p * p;
}

double easeOutQuad(double t, double d, double, double)
{
    const double p = t / d;
    // Halfway through, p = 0.5 gives -0.5 * -1.5 = 0.75.
    return -p * (p - 2.0);
}

double easeInOutQuad(double t, double d, double, double)
{
    // q runs from 0 to 2 over the duration, so q = 1 is the midpoint where the two formulas meet
    // at 0.5. The other InOut curves built on q split the same way.
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * q * q;
    }
    return -0.5 * ((q - 1.0) * (q - 3.0) - 1.0);
}

double easeInCubic(double t, double d, double, double)
{
    const double p = t / d;
    return p * p * p;
}

double easeOutCubic(double t, double d, double, double)
{
    // u runs from -1 to 0, so the odd power climbs from -1 to 0 and adding 1 gives progress.
    // Halfway, -0.125 + 1 = 0.875.
    const double u = t / d - 1.0;
    return u * u * u + 1.0;
}

double easeInOutCubic(double t, double d, double, double)
{
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * q * q * q;
    }
    const double u = q - 2.0;
    return 0.5 * (u * u * u + 2.0);
}

double easeInQuart(double t, double d, double, double)
{
    const double p = t / d;
    return p * p * p * p;
}

double easeOutQuart(double t, double d, double, double)
{
    const double u = t / d - 1.0;
    // The even power is positive for negative u, hence the negation that the cubic and quintic
    // versions do not have. Halfway, -(0.0625 - 1) = 0.9375.
    return -(u * u * u * u - 1.0);
}

double easeInOutQuart(double t, double d, double, double)
{
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * q * q * q * q;
    }
    const double u = q - 2.0;
    return -0.5 * (u * u * u * u - 2.0);
}

double easeInQuint(double t, double d, double, double)
{
    const double p = t / d;
    return p * p * p * p * p;
}

double easeOutQuint(double t, double d, double, double)
{
    const double u = t / d - 1.0;
    return u * u * u * u * u + 1.0;
}

double easeInOutQuint(double t, double d, double, double)
{
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * q * q * q * q * q;
    }
    const double u = q - 2.0;
    return 0.5 * (u * u * u * u * u + 2.0);
}

double easeInExpo(double t, double d, double, double)
{
    // The power alone would give 2^-10, about 0.001, at time 0, so the exact start is returned
    // here. The tolerance is in time units, not a fraction of the duration.
    if (std::fabs(t) < 0.001) {
        return 0.0;
    }
    return std::pow(2.0, 10.0 * (t / d - 1.0));
}

double easeOutExpo(double t, double d, double, double)
{
    // Mirrors the start case of easeInExpo: the formula would stop at about 0.999.
    if (std::fabs(t - d) < 0.001) {
        return 1.0;
    }
    return 1.0 - std::pow(2.0, -10.0 * t / d);
}

double easeInOutExpo(double t, double d, double, double)
{
    if (std::fabs(t) < 0.001) {
        return 0.0;
    }
    if (std::fabs(t - d) < 0.001) {
        return 1.0;
    }
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * std::pow(2.0, 10.0 * (q - 1.0));
    }
    return 0.5 * (2.0 - std::pow(2.0, -10.0 * (q - 1.0)));
}

double easeInCirc(double t, double d, double, double)
{
    // The root needs |t| <= d; past that its argument is negative and the result is NaN.
    const double p = t / d;
    return -(std::sqrt(1.0 - p * p) - 1.0);
}

double easeOutCirc(double t, double d, double, double)
{
    const double u = t / d - 1.0;
    return std::sqrt(1.0 - u * u);
}

double easeInOutCirc(double t, double d, double, double)
{
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return -0.5 * (std::sqrt(1.0 - q * q) - 1.0);
    }
    const double u = q - 2.0;
    return 0.5 * (std::sqrt(1.0 - u * u) + 1.0);
}

double easeInElastic(double t, double d, double a, double p)
{
    if (std::fabs(t) < 0.001) {
        return 0.0;
    }
    const double u = t / d - 1.0;
    // This end tolerance is a fraction of the duration, whereas the start check above compares
    // plain time.
    if (std::fabs(u) < 0.001) {
        return 1.0;
    }
    const Elastic e = elastic(d, a, p, 0.3f);
    // The power grows the swing from about 0.001 of the amplitude to its full size, and d * u is
    // the time left, negated.
    return -(e.amplitude * std::pow(2.0, 10.0 * u) * std::sin((d * u - e.shift) * (2.0 * pi) / e.period));
}

double easeOutElastic(double t, double d, double a, double p)
{
    if (std::fabs(t) < 0.001) {
        return 0.0;
    }
    const double v = t / d;
    if (std::fabs(v - 1.0) < 0.001) {
        return 1.0;
    }
    const Elastic e = elastic(d, a, p, 0.3f);
    return e.amplitude * std::pow(2.0, -10.0 * v) * std::sin((d * v - e.shift) * (2.0 * pi) / e.period) + 1.0;
}

double easeInOutElastic(double t, double d, double a, double p)
{
    if (std::fabs(t) < 0.001) {
        return 0.0;
    }
    const double q = t / (d / 2.0);
    if (std::fabs(q - 2.0) < 0.001) {
        return 1.0;
    }
    // The default period is 0.45 of the duration here, against 0.3 in the one-sided curves.
    const Elastic e = elastic(d, a, p, 0.45f);
    const double u = q - 1.0;
    const double wave = std::sin((d * u - e.shift) * (2.0 * pi) / e.period);
    // At q = 1 the wave equals -1 / amplitude, so both branches give 0.5 and the halves join.
    if (q < 1.0) {
        return -0.5 * e.amplitude * std::pow(2.0, 10.0 * u) * wave;
    }
    return 0.5 * e.amplitude * std::pow(2.0, -10.0 * u) * wave + 1.0;
}

double easeInBack(double t, double d, double s, double)
{
    const double p = t / d;
    // Dips below 0 while p < s / (s + 1): s = 1.7 at p = 0.5 gives 0.25 * (1.35 - 1.7) = -0.0875.
    // With s = 0 it is the plain cubic.
    return p * p * ((s + 1.0) * p - s);
}

double easeOutBack(double t, double d, double s, double)
{
    const double u = t / d - 1.0;
    return u * u * ((s + 1.0) * u + s) + 1.0;
}

double easeInOutBack(double t, double d, double s, double)
{
    const double s2 = s * f(1.525f);
    const double q = t / (d / 2.0);
    if (q < 1.0) {
        return 0.5 * q * q * ((s2 + 1.0) * q - s2);
    }
    const double u = q - 2.0;
    return 0.5 * (u * u * ((s2 + 1.0) * u + s2) + 2.0);
}

double easeInBounce(double t, double d, double, double)
{
    // Plays the bounce backwards and upside down, so the small hops come first.
    return 1.0 - bounce((d - t) / d);
}

double easeOutBounce(double t, double d, double, double)
{
    return bounce(t / d);
}

double easeInOutBounce(double t, double d, double, double)
{
    // Each half runs a whole bounce at double speed and half height. A quarter of the way in,
    // bounce(0.5) = 0.7656 gives 0.5 * 0.2344, about 0.117.
    if (t < d / 2.0) {
        return 0.5 * (1.0 - bounce((d - 2.0 * t) / d));
    }
    return 0.5 * bounce((2.0 * t - d) / d) + 0.5;
}

Curve callbackByType(Types type)
{
    // Indexed by the enum value, so the order must match Types entry for entry.
    static constexpr Curve curves[] = {
        easeLinear,     easeInSine,      easeOutSine,      easeInOutSine,  easeInQuad,      easeOutQuad,
        easeInOutQuad,  easeInCubic,     easeOutCubic,     easeInOutCubic, easeInQuart,     easeOutQuart,
        easeInOutQuart, easeInQuint,     easeOutQuint,     easeInOutQuint, easeInExpo,      easeOutExpo,
        easeInOutExpo,  easeInCirc,      easeOutCirc,      easeInOutCirc,  easeInElastic,   easeOutElastic,
        easeInOutElastic, easeInBack,    easeOutBack,      easeInOutBack,  easeInBounce,    easeOutBounce,
        easeInOutBounce};
    const int32_t index = static_cast<int32_t>(type);
    // The signed index lets one test catch negative values as well as those past the table's end.
    if (index < 0 || index > ATTT_InOutBounce) {
        return easeLinear;
    }
    return curves[index];
}

} // namespace lyr::animations::easing
