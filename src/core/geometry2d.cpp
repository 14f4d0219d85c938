/*
 * Compares, tests, moves and rotates points and four-corner rectangles within tolerances, and
 * builds elliptic arcs. The rotate functions turn corners about a centre; getBaseRect undoes that
 * by measuring half sides from the corner average, building an unrotated base and passing sine and
 * cosine to findAngle. Corner order carries meaning there: p0 to p1 is the width side, p1 to p2
 * the height side. No state is kept between calls.
 */
#include "core/geometry2d.h"

#include "p2d/vectorgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace lyr
{

namespace
{
constexpr double kEps = 1e-6;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Absolute, in coordinate units, so it does not scale with the size of the rectangle.
constexpr double kValidityPrecision = 0.01;
constexpr float kSpaceCheckPrecision = 0.001f;

bool near(double a, double b, float precision)
{
    // The comparison is strict, so a precision of 0 matches nothing, not even identical values,
    // and NaN is equal to nothing.
    return std::fabs(a - b) < static_cast<double>(precision);
}

template <typename P>
P average(const Rect<P>& r)
{
    return (r.p0() + r.p1() + r.p2() + r.p3()) / 4.0;
}

template <typename P>
P midpoint(const P& a, const P& b)
{
    return (a + b) / 2.0;
}

// Corners equally far from their average, which holds for every rectangle, rotated or not.
template <typename P>
bool equidistantCorners(const Rect<P>& r)
{
    const P c = average(r);
    const double d0 = c.distance(r.p0());
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(c.distance(r[i]) - d0) >= kValidityPrecision) {
            return false;
        }
    }
    return true;
}

template <typename P>
bool allCornersEqual(const Rect<P>& r)
{
    return equal(r.p0(), r.p1(), 1e-6f) && equal(r.p1(), r.p2(), 1e-6f) && equal(r.p2(), r.p3(), 1e-6f) &&
           equal(r.p3(), r.p0(), 1e-6f);
}

void setError(bool* error, bool value)
{
    if (error) {
        *error = value;
    }
}

Point2D turned(const Point2D& q, double c, double s)
{
    return {c * q.x() - s * q.y(), s * q.x() + c * q.y()};
}

// Rz(alpha) Rx(theta) applied to v.
Point3D turned(const Point3D& v, double alpha, double theta)
{
    // Rx acts first and Rz leaves z alone, so the resulting z depends on theta only. The 3D
    // getBaseRect relies on this to find theta before alpha.
    const double ca = std::cos(alpha);
    const double sa = std::sin(alpha);
    const double ct = std::cos(theta);
    const double st = std::sin(theta);
    return {ca * v.x() - sa * ct * v.y() + sa * st * v.z(), sa * v.x() + ca * ct * v.y() - ca * st * v.z(),
            st * v.y() + ct * v.z()};
}
} // namespace

bool equal(const Point2D& a, const Point2D& b, float precision)
{
    return near(a.x(), b.x(), precision) && near(a.y(), b.y(), precision);
}

bool equal(const Point3D& a, const Point3D& b, float precision)
{
    return near(a.x(), b.x(), precision) && near(a.y(), b.y(), precision) && near(a.z(), b.z(), precision);
}

bool equal(const Rect2D& a, const Rect2D& b, float precision)
{
    for (int i = 0; i < 4; ++i) {
        if (!equal(a[i], b[i], precision)) {
            return false;
        }
    }
    return true;
}

bool equal(const Rect3D& a, const Rect3D& b, float precision)
{
    for (int i = 0; i < 4; ++i) {
        if (!equal(a[i], b[i], precision)) {
            return false;
        }
    }
    return true;
}

bool projectionIsWithin(const Point2D& p, const Point2D& a, const Point2D& b)
{
    const Point2D axis = p2d::axle(a, b);
    // The point is passed as both ends of a segment, so its projection is a range of zero length.
    return p2d::collides(p2d::project(p, p, axis), p2d::project(a, b, axis));
}

bool isWithin(const Point2D& p, const Rect2D& rect)
{
    // Two adjacent sides are enough because the opposite sides of a rectangle are parallel to
    // them; other quadrilaterals do not fit this test.
    return projectionIsWithin(p, rect.p0(), rect.p1()) && projectionIsWithin(p, rect.p1(), rect.p2());
}

bool isWithin(const Point2D& p, const lyr::Vector<Rect2D>& rects)
{
    for (const Rect2D& r : rects) {
        if (isWithin(p, r)) {
            return true;
        }
    }
    return false;
}

void moveBy(const Point2D& offset, Rect2D& rect)
{
    for (int i = 0; i < 4; ++i) {
        rect[i] += offset;
    }
}

void rotate(Rect2D& rect, float angle)
{
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // Taken before the loop, since the loop overwrites p0 and p2.
    const Point2D m = midpoint(rect.p0(), rect.p2());
    for (int i = 0; i < 4; ++i) {
        rect[i] = m + turned(rect[i] - m, c, s);
    }
}

void rotate(Point2D& point, float angle)
{
    point = turned(point, std::cos(static_cast<double>(angle)), std::sin(static_cast<double>(angle)));
}

void moveAndRotateNormalized(float angle, const Point2D& offset, Rect2D& rect)
{
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    for (int i = 0; i < 4; ++i) {
        // The offset is added after turning, so it is not rotated itself: corner (1, 0) with a
        // quarter turn and offset (5, 5) lands on (5, 6).
        rect[i] = turned(rect[i], c, s) + offset;
    }
}

double angleOf(double x, double y)
{
    if (std::fabs(x) < kEps && std::fabs(y) < kEps) {
        return 0.0;
    }
    // Comparing the unit vector makes the axis tolerance depend on direction, not on the vector's
    // length.
    const Point2D u = p2d::unit(Point2D(x, y));
    // The four axis directions come out exact.
    if (equal(u, Point2D(1, 0))) {
        return 0.0;
    }
    if (equal(u, Point2D(0, 1))) {
        return kPi / 2;
    }
    if (equal(u, Point2D(-1, 0))) {
        return kPi;
    }
    if (equal(u, Point2D(0, -1))) {
        return 3 * kPi / 2;
    }
    // atan only covers (-pi/2, pi/2), so the quadrant is restored from the signs: (-3, -3) gives
    // pi/4 here and 5 pi/4 after adding pi.
    const double a = std::atan(y / x);
    if (x > 0 && y > 0) {
        return a;
    }
    if (x > 0) {
        return a + kTwoPi;
    }
    return a + kPi;
}

double acos(double x)
{
    if (std::fabs(x) < kEps) {
        return kPi / 2;
    }
    // There is no margin here, so callers whose cosine may exceed 1 by rounding have to clamp it
    // first, as computeEllipticProperties does.
    if (std::fabs(x) > 1.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // For negative x the arc tangent is negative and pi moves it into the upper half: x = -0.5
    // gives -pi/3, then 2 pi/3.
    const double t = std::atan(std::sqrt(1.0 - x * x) / x);
    return x < 0 ? t + kPi : t;
}

double asin(double x)
{
    // Tested before the range check, so a value just past 1 through rounding still gives pi/2; it
    // also avoids dividing by zero below.
    if (std::fabs(x - 1.0) < kEps) {
        return kPi / 2;
    }
    if (std::fabs(x + 1.0) < kEps) {
        return -kPi / 2;
    }
    if (std::fabs(x) > 1.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double normalizeAngle(double angle)
{
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Keeps a tiny negative angle near 0 instead of turning it into almost a full turn.
    if (std::fabs(angle) < kEps) {
        return angle;
    }
    // The turn counts are 32-bit; beyond that range fall back to a remainder instead of overflowing.
    constexpr double kMaxTurns = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (std::fabs(angle / kTwoPi) >= kMaxTurns) {
        const double r = std::fmod(angle, kTwoPi);
        // fmod keeps the sign of its first argument, so a negative remainder needs one more turn.
        return r < 0 ? r + kTwoPi : r;
    }
    if (angle < 0) {
        // Adds one turn more than the whole turns contained: -5 pi has k = 2 and becomes pi. An
        // exact multiple such as -2 pi lands on 2 pi, which the next step reduces to 0, so the
        // order of the two steps matters.
        const int32_t k = static_cast<int32_t>(std::trunc(angle / -kTwoPi));
        angle += (2.0 * k + 2.0) * kPi;
    }
    if (angle > 0) {
        const int32_t k = static_cast<int32_t>(std::trunc(angle / kTwoPi));
        angle -= 2.0 * k * kPi;
    }
    return angle;
}

lyr::Maybe<double> findAngle(double sine, double cosine)
{
    // Written as a negated "less than" so that NaN input is rejected too.
    if (!(std::fabs(sine * sine + cosine * cosine - 1.0) < kEps)) {
        return {};
    }
    // acos yields only [0, pi], and the sine picks the half: sine -1 with cosine 0 gives pi/2
    // first, whose sine is 1, so it is negated and normalized to 3 pi/2.
    double a = lyr::acos(cosine);
    if (std::fabs(std::sin(a) - sine) >= kEps) {
        a = -a;
    }
    return lyr::Maybe<double>(normalizeAngle(a));
}

bool isValid(const Rect2D& rect)
{
    return equidistantCorners(rect);
}

bool isAABB(const Rect2D& rect)
{
    // Corner order counts: p0 to p1 must be horizontal and p1 to p2 vertical. A rectangle given a
    // half turn passes, one given a quarter turn does not.
    return is_fuzzy_equal(rect.p0().x(), rect.p3().x()) && is_fuzzy_equal(rect.p1().x(), rect.p2().x()) &&
           is_fuzzy_equal(rect.p0().y(), rect.p1().y()) && is_fuzzy_equal(rect.p2().y(), rect.p3().y());
}

void getBaseRect(const Rect2D& rect, Rect2D& base, double& angle, bool* error)
{
    // Early returns rely on these defaults. base must be a different object from rect, because
    // rect is read again after base is rebuilt.
    base = rect;
    angle = 0.0;
    setError(error, false);
    if (!isValid(rect)) {
        setError(error, true);
        return;
    }
    if (allCornersEqual(rect)) {
        return;
    }
    const Point2D c = average(rect);
    // Distances from the centre to the side midpoints, so w and h are half the width and half the
    // height.
    const double w = c.distance(midpoint(rect.p0(), rect.p3()));
    const double h = c.distance(midpoint(rect.p0(), rect.p1()));
    base = Rect2D(Point2D(c.x() - w, c.y() - h), Point2D(c.x() + w, c.y() - h), Point2D(c.x() + w, c.y() + h),
                  Point2D(c.x() - w, c.y() + h));

    const Point2D d = rect.p0() - c;
    double cosine;
    double sine;
    if (non_fuzzy_zero(h)) {
        const double n = w * w + h * h;
        // Solves d = (-w, -h) turned by the angle for its cosine and sine. With w = 2, h = 1 and d
        // = (1, -2), cosine is 0 and sine is 5 / 5 = 1, a quarter turn.
        cosine = (-w * d.x() - h * d.y()) / n;
        sine = (h * d.x() - w * d.y()) / n;
    } else if (non_fuzzy_zero(w)) {
        // With no height, d is just (-w cos, -w sin).
        cosine = -d.x() / w;
        sine = -d.y() / w;
    } else {
        setError(error, true);
        return;
    }
    const lyr::Maybe<double> found = findAngle(sine, cosine);
    if (!found.exists()) {
        setError(error, true);
        return;
    }
    angle = found.value();
}

double scalar(const Point3D& u, const Point3D& v)
{
    return u.x() * v.x() + u.y() * v.y() + u.z() * v.z();
}

bool isOnSamePlane(const Rect3D& rect)
{
    const Point3D a = rect.p1() - rect.p0();
    const Point3D b = rect.p2() - rect.p0();
    const Point3D n(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
    // This is the volume spanned by the three edges from p0, so the tolerance applies to a volume,
    // not to a distance. Corners on one line give n = 0 and pass.
    return std::fabs(scalar(n, rect.p3() - rect.p0())) < kEps;
}

bool isValid(const Rect3D& rect)
{
    return isOnSamePlane(rect) && equidistantCorners(rect);
}

void rotate(const Rect3D& rect, Rect3D& out, double alpha, double theta)
{
    const Point3D c = average(rect);
    // Corners are collected separately, so out may be the same object as rect.
    Rect3D result;
    for (int i = 0; i < 4; ++i) {
        result[i] = c + turned(rect[i] - c, alpha, theta);
    }
    out = result;
}

void getBaseRect(const Rect3D& rect, Rect3D& base, double& alpha, double& theta, bool* error)
{
    base = rect;
    alpha = 0.0;
    theta = 0.0;
    setError(error, false);
    if (!isOnSamePlane(rect) || !isValid(rect)) {
        setError(error, true);
        return;
    }
    if (allCornersEqual(rect)) {
        return;
    }
    const Point3D c = average(rect);
    const double w = c.distance(midpoint(rect.p0(), rect.p3()));
    const double h = c.distance(midpoint(rect.p0(), rect.p1()));
    base = Rect3D(Point3D(c.x() - w, c.y() - h, c.z()), Point3D(c.x() + w, c.y() - h, c.z()),
                  Point3D(c.x() + w, c.y() + h, c.z()), Point3D(c.x() - w, c.y() + h, c.z()));

    const Point3D d = rect.p0() - c;
    if (is_fuzzy_zero(h)) {
        if (is_fuzzy_zero(w)) {
            setError(error, true);
            return;
        }
        // Without height the rectangle is a segment along its width, which Rx does not move; theta
        // therefore stays 0 and only alpha is solved.
        const lyr::Maybe<double> a = findAngle(-d.y() / w, -d.x() / w);
        if (!a.exists()) {
            setError(error, true);
            return;
        }
        alpha = a.value();
        return;
    }

    // The base corner (-w, -h, 0) gets z = -h sin(theta), which gives the sine directly.
    theta = normalizeAngle(lyr::asin(-d.z() / h));

    if (is_fuzzy_zero(w)) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const double hc = h * std::cos(theta);
            // Edge-on along z: the segment looks the same for every alpha.
            if (is_fuzzy_zero(hc)) {
                alpha = 0.0;
                return;
            }
            // With w = 0, d is (hc sin(alpha), -hc cos(alpha)) in x and y.
            const lyr::Maybe<double> a = findAngle(d.x() / hc, -d.y() / hc);
            if (a.exists()) {
                alpha = a.value();
                return;
            }
            // pi - theta has the same sine, so z still matches, but the opposite cosine.
            theta = normalizeAngle(kPi - theta);
        }
        theta = 0.0;
        setError(error, true);
        return;
    }

    // With k = -H cos(theta), (dx, dy) is (-W, k) turned by alpha.
    auto solve = [&](double t) -> lyr::Maybe<double> {
        const double k = -h * std::cos(t);
        const double r = std::sqrt(w * w + k * k);
        const lyr::Maybe<double> phi1 = findAngle(d.y() / r, d.x() / r);
        const lyr::Maybe<double> phi2 = findAngle(k / r, -w / r);
        if (!phi1.exists() || !phi2.exists()) {
            return {};
        }
        // Both vectors have length r, so alpha is the direction of the turned one minus that of
        // the unturned one.
        return lyr::Maybe<double>(normalizeAngle(phi1.value() - phi2.value()));
    };

    // asin leaves the sign of cos(theta) open: check the guess against p1, else take the other one.
    const lyr::Maybe<double> first = solve(theta);
    if (first.exists()) {
        // p0 alone fits both signs of cos(theta), so the guess is tested by turning the base's p1
        // and comparing it with the real one.
        const Point3D predicted = turned(Point3D(w, -h, 0.0), first.value(), theta);
        if (equal(predicted, rect.p1() - c, kSpaceCheckPrecision)) {
            alpha = first.value();
            return;
        }
    }
    theta = normalizeAngle(kPi - theta);
    const lyr::Maybe<double> second = solve(theta);
    if (!second.exists()) {
        theta = 0.0;
        setError(error, true);
        return;
    }
    alpha = second.value();
}

Point2D EllipticMovementProperties::compute(double a) const
{
    return centre + std::cos(a) * firstAxis + std::sin(a) * secondAxis;
}

EllipticMovementProperties computeEllipticProperties(const Point2D& centre, const Point2D& start, const Point2D& end,
                                                     bool check)
{
    const Point2D u = start - centre;
    const Point2D v = end - centre;
    const double lu = p2d::modulo(u);
    const double lv = p2d::modulo(v);
    if (is_fuzzy_zero(lu) || is_fuzzy_zero(lv)) {
        // A zero radius has no direction, so both vectors serve as axes: compute(0) is start and
        // compute(pi / 2) is end.
        return {centre, u, v, kPi / 2};
    }
    // Rounding can push the cosine of (anti)parallel vectors just past +-1.
    const double cosA = std::clamp(p2d::scalar(u, v) / (lu * lv), -1.0, 1.0);
    const double a = lyr::acos(cosA);
    const double sinA = std::sin(a);
    if (non_fuzzy_zero(sinA)) {
        // The second axis is chosen so that cosA * u + sinA * secondAxis equals v, which makes
        // compute(a) hit end even when the two radii differ.
        return {centre, u, (v - cosA * u) / sinA, a};
    }
    if (equal(u, v)) {
        return {centre, u, Point2D(0, 0), 0.0};
    }
    if (equal(u, -v)) {
        // Opposite points fix no plane direction for a second axis, so the movement runs straight
        // through the centre, from u to -u.
        return {centre, u, Point2D(0, 0), kPi};
    }
    if (check && non_fuzzy_zero(lu - lv)) {
        throw std::logic_error("Unable to compute properties for elliptic");
    }
    // With start as the centre, u is zero and the call returns at the zero-radius case, so it
    // recurses once. For centre (0, 0), start (1, 0) and end (3, 0) the result is (1, 0) + sin(a)
    // * (2, 0).
    return computeEllipticProperties(start, start, end, check);
}

} // namespace lyr
