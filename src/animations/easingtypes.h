/*
 * Names the easing curves by number and declares the function behind each number. A caller turns a
 * type into a Curve pointer with callbackByType and then calls it with time, duration and the two
 * shape parameters. One signature serves the whole set, so curves without a use for amplitude or
 * period ignore them.
 */
#pragma once

#include <cstdint>

namespace lyr::animations::easing
{

/// The easing curves; the numbers are also the script constants.
enum Types : int32_t
{
    ATTT_Linear = 0,
    // From here the values run in threes, In, Out, InOut, for each family: 17 is the second of the
    // sixth family, OutExpo.
    ATTT_InSine = 1,
    ATTT_OutSine = 2,
    ATTT_InOutSine = 3,
    ATTT_InQuad = 4,
    ATTT_OutQuad = 5,
    ATTT_InOutQuad = 6,
    ATTT_InCubic = 7,
    ATTT_OutCubic = 8,
    ATTT_InOutCubic = 9,
    ATTT_InQuart = 10,
    ATTT_OutQuart = 11,
    ATTT_InOutQuart = 12,
    ATTT_InQuint = 13,
    ATTT_OutQuint = 14,
    ATTT_InOutQuint = 15,
    ATTT_InExpo = 16,
    ATTT_OutExpo = 17,
    ATTT_InOutExpo = 18,
    ATTT_InCirc = 19,
    ATTT_OutCirc = 20,
    ATTT_InOutCirc = 21,
    ATTT_InElastic = 22,
    ATTT_OutElastic = 23,
    ATTT_InOutElastic = 24,
    ATTT_InBack = 25,
    ATTT_OutBack = 26,
    ATTT_InOutBack = 27,
    ATTT_InBounce = 28,
    ATTT_OutBounce = 29,
    // Highest value, used as the upper bound by callbackByType and by the unsigned conversions in
    // Function. A curve added after it needs a table entry and those bounds moved.
    ATTT_InOutBounce = 30
};

/// A curve: (time, duration, overshoot amplitude, period) to progress, 0 at time 0 and 1 at the
/// duration.
using Curve = double (*)(double t, double d, double amplitude, double period);

double easeLinear(double t, double d, double s, double p);
double easeInSine(double t, double d, double s, double p);
double easeOutSine(double t, double d, double s, double p);
double easeInOutSine(double t, double d, double s, double p);
double easeInQuad(double t, double d, double s, double p);
double easeOutQuad(double t, double d, double s, double p);
double easeInOutQuad(double t, double d, double s, double p);
double easeInCubic(double t, double d, double s, double p);
double easeOutCubic(double t, double d, double s, double p);
double easeInOutCubic(double t, double d, double s, double p);
double easeInQuart(double t, double d, double s, double p);
double easeOutQuart(double t, double d, double s, double p);
double easeInOutQuart(double t, double d, double s, double p);
double easeInQuint(double t, double d, double s, double p);
double easeOutQuint(double t, double d, double s, double p);
double easeInOutQuint(double t, double d, double s, double p);
double easeInExpo(double t, double d, double s, double p);
double easeOutExpo(double t, double d, double s, double p);
double easeInOutExpo(double t, double d, double s, double p);
// The circular curves take a square root, so time should stay within 0..d.
double easeInCirc(double t, double d, double s, double p);
double easeOutCirc(double t, double d, double s, double p);
double easeInOutCirc(double t, double d, double s, double p);
// For the elastic curves an amplitude below 1 acts as 1, and a period within 0.001 of 0 is
// replaced by a share of the duration.
double easeInElastic(double t, double d, double a, double p);
double easeOutElastic(double t, double d, double a, double p);
double easeInOutElastic(double t, double d, double a, double p);
// For the back curves s sets how far the value overshoots; 0 gives no overshoot.
double easeInBack(double t, double d, double s, double p);
double easeOutBack(double t, double d, double s, double p);
double easeInOutBack(double t, double d, double s, double p);
double easeInBounce(double t, double d, double s, double p);
double easeOutBounce(double t, double d, double s, double p);
double easeInOutBounce(double t, double d, double s, double p);

/// The curve of a type; any value outside 0..30 gives the linear curve.
Curve callbackByType(Types type);

} // namespace lyr::animations::easing
