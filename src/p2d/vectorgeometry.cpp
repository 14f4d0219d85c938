/*
 * Does the plane geometry of the physics: vectors are normalised, turned and projected on axes,
 * and segments and lines are intersected. A segment is first turned into an InfiniteLine, two
 * lines are solved as a pair of linear equations, and the point found is then checked against the
 * ends of the segment. The tests for zero and for parallel lines share the tolerance kEps. A
 * vector too short to have a direction gets basis(), so callers receive a unit vector and not the
 * result of a division by zero.
 */
#include "p2d/vectorgeometry.h"

#include <cmath>

namespace lyr::p2d
{

namespace
{
constexpr double kEps = 1e-6;

bool finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}
} // namespace

double modulo(const lyr::Point2D& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

lyr::Point2D basis()
{
    return {0.7071067811865476, 0.7071067811865476};
}

lyr::Point2D unit(const lyr::Point2D& v)
{
    const double len = modulo(v);
    if (lyr::non_fuzzy_zero(len, kEps)) {
        return {v.x() / len, v.y() / len};
    }
    return basis();
}

void mutableUnit(lyr::Point2D& v)
{
    // Unlike unit, each coordinate is tested on its own.
    if (std::fabs(v.x()) > kEps || std::fabs(v.y()) > kEps) {
        v /= modulo(v);
    } else {
        // A vector such as (8e-7, 8e-7) ends up here although its length, about 1.13e-6, is above
        // kEps.
        v = basis();
    }
}

lyr::Point2D ortho(const lyr::Point2D& v, OrthoVectorIndex i)
{
    const lyr::Point2D u = unit(v);
    if (i == OVI_DEG_90) {
        return {u.y(), -u.x()};
    }
    return {-u.y(), u.x()};
}

// The length is kept: (3, 4) becomes (4, -3) for OVI_DEG_90 and (-4, 3) otherwise. The new pair is
// built before it is assigned, so the old x is still there when the new y is computed.
void mutableNormalizedOrtho(lyr::Point2D& v, OrthoVectorIndex i)
{
    if (i == OVI_DEG_90) {
        v = lyr::Point2D(v.y(), -v.x());
    } else {
        v = lyr::Point2D(-v.y(), v.x());
    }
}

double scalar(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

lyr::Point2D axle(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return unit(b - a);
}

Interval project(const Cutter2D& s, const lyr::Point2D& axis)
{
    return project(s.first, s.second, axis);
}

Interval project(const lyr::Point2D& a, const lyr::Point2D& b, const lyr::Point2D& axis)
{
    return Interval{scalar(a, axis), scalar(b, axis)};
}

bool collides(const Interval& i1, const Interval& i2)
{
    // The ends are sorted first because project leaves them in the order of its arguments: (5, 2)
    // and (5, 9) become 2..5 and 5..9, which touch at 5 and so collide.
    const double min1 = std::fmin(i1.first, i1.second);
    const double max1 = std::fmax(i1.first, i1.second);
    const double min2 = std::fmin(i2.first, i2.second);
    const double max2 = std::fmax(i2.first, i2.second);
    return max1 >= min2 && max2 >= min1;
}

Cutter2D swap(const Cutter2D& s)
{
    return Cutter2D{s.second, s.first};
}

void swap(lyr::Vector<Cutter2D>& segments)
{
    for (Cutter2D& s : segments) {
        s = swap(s);
    }
}

Cutter2D cutter(double x1, double y1, double x2, double y2)
{
    return Cutter2D{lyr::Point2D(x1, y1), lyr::Point2D(x2, y2)};
}

lyr::Maybe<lyr::Point2D> intersection(const Cutter2D& s1, const Cutter2D& s2)
{
    const InfiniteLine l1 = InfiniteLine::fromCutter(s1);
    const InfiniteLine l2 = InfiniteLine::fromCutter(s2);
    const lyr::Maybe<lyr::Point2D> q = l1.intersection(l2);
    if (q.exists() && lyr::projectionIsWithin(q.value(), s1.first, s1.second) &&
        lyr::projectionIsWithin(q.value(), s2.first, s2.second)) {
        return q;
    }
    return {};
}

lyr::Maybe<lyr::Point2D> intersection(const lyr::Point2D& point, const lyr::Point2D& direction, const Cutter2D& s)
{
    const InfiniteLine l = InfiniteLine::appliedVector(point, direction);
    if (!l.isSame(InfiniteLine::fromCutter(s))) {
        return l.intersection(s);
    }
    const double d1 = point.distance(s.first);
    const double d2 = point.distance(s.second);
    return lyr::Maybe<lyr::Point2D>(d2 > d1 ? s.first : s.second);
}

InfiniteLine InfiniteLine::fromCutter(const Cutter2D& s)
{
    const lyr::Point2D& p1 = s.first;
    const lyr::Point2D& p2 = s.second;
    const double dy = p2.y() - p1.y();
    if (std::fabs(dy) < kEps) {
        return InfiniteLine(0.0, 1.0, -p1.y());
    }
    // The normal is (1, -e) scaled to unit length. For (0, 0) - (3, 4), e = 0.75, kx = 1 / 1.25 =
    // 0.8, ky = -0.6 and b = 0. The test above keeps dy away from zero here.
    const double e = (p2.x() - p1.x()) / dy;
    const double kx = 1.0 / std::sqrt(e * e + 1.0);
    const double ky = -e * kx;
    return InfiniteLine(kx, ky, -kx * p1.x() - ky * p1.y());
}

InfiniteLine InfiniteLine::appliedVector(const lyr::Point2D& point, const lyr::Point2D& direction)
{
    const lyr::Point2D u = unit(direction);
    if (std::fabs(u.x()) < kEps) {
        return InfiniteLine(1.0, 0.0, -point.x());
    }
    if (std::fabs(u.y()) < kEps) {
        return InfiniteLine(0.0, 1.0, -point.y());
    }
    // This is (x - px) / ux = (y - py) / uy moved to one side, which is why directions along an
    // axis were handled above. Point (1, 2) and direction (3, 4) give u = (0.6, 0.8), kx = 1.667,
    // ky = -1.25 and b = 0.833.
    return InfiniteLine(1.0 / u.x(), -1.0 / u.y(), point.y() / u.y() - point.x() / u.x());
}

bool InfiniteLine::isSame(const InfiniteLine& o) const
{
    const bool parallel = lyr::is_fuzzy_zero(m_kx * o.m_ky - m_ky * o.m_kx, kEps);
    if (!parallel) {
        return false;
    }
    // Parallel lines coincide when b is in the same proportion as the normals: for (1, 0, -2) and
    // (2, 0, -4), -4 * 1 + 2 * 2 = 0.
    const bool b1 = lyr::is_fuzzy_zero(o.m_b * m_kx - m_b * o.m_kx, kEps);
    return b1 && lyr::is_fuzzy_zero(o.m_b * m_ky - m_b * o.m_ky, kEps);
}

bool InfiniteLine::isCollinear(const InfiniteLine& o) const
{
    const bool parallel = lyr::is_fuzzy_zero(m_kx * o.m_ky - m_ky * o.m_kx, kEps);
    if (!parallel) {
        return false;
    }
    const bool b1 = lyr::is_fuzzy_zero(o.m_b * m_kx - m_b * o.m_kx, kEps);
    return !(b1 && lyr::is_fuzzy_zero(o.m_b * m_ky - m_b * o.m_ky, kEps));
}

lyr::Point2D InfiniteLine::randomPoint() const
{
    if (std::fabs(m_kx) < kEps && std::fabs(m_ky) < kEps) {
        return {0.0, 0.0};
    }
    if (std::fabs(m_ky) < kEps) {
        return {-m_b / m_kx, 0.0};
    }
    return {0.0, -m_b / m_ky};
}

lyr::Maybe<lyr::Point2D> InfiniteLine::intersection(const InfiniteLine& o) const
{
    const bool same = isSame(o);
    const bool distinct = isCollinear(o);
    if (std::fabs(m_kx) < kEps && std::fabs(m_ky) < kEps) {
        if (same) {
            return lyr::Maybe<lyr::Point2D>(randomPoint());
        }
        if (distinct) {
            return {};
        }
        // A degenerate equation with b = 0 holds everywhere.
        if (std::fabs(m_b) < kEps) {
            return lyr::Maybe<lyr::Point2D>(randomPoint());
        }
        return {};
    }
    if (same) {
        return lyr::Maybe<lyr::Point2D>(randomPoint());
    }
    if (distinct) {
        return {};
    }
    double x;
    double y;
    if (std::fabs(m_ky) < kEps) {
        x = -m_b / m_kx;
        y = (-o.m_b - o.m_kx * x) / o.m_ky;
    } else {
        // y is eliminated by subtracting r times this equation from the other one. For x + y - 4 =
        // 0 and x - y = 0, r = -1, x = (4 - 0) / (1 + 1) = 2 and y = 2.
        const double r = o.m_ky / m_ky;
        x = (r * m_b - o.m_b) / (o.m_kx - r * m_kx);
        y = (-m_b - m_kx * x) / m_ky;
    }
    // Nearly parallel lines that passed the tolerance can still divide by zero: no point then.
    if (!finite(x, y)) {
        return {};
    }
    return lyr::Maybe<lyr::Point2D>(lyr::Point2D(x, y));
}

lyr::Maybe<lyr::Point2D> InfiniteLine::intersection(const Cutter2D& s) const
{
    const InfiniteLine l = fromCutter(s);
    if (isSame(l)) {
        return lyr::Maybe<lyr::Point2D>(s.first);
    }
    const lyr::Maybe<lyr::Point2D> q = intersection(l);
    if (q.exists() && lyr::projectionIsWithin(q.value(), s.first, s.second)) {
        return q;
    }
    return {};
}

bool InfiniteLine::hasPoint(const lyr::Point2D& p) const
{
    return std::fabs(m_kx * p.x() + m_ky * p.y() + m_b) < kEps;
}

lyr::Point2D InfiniteLine::direction() const
{
    if (std::fabs(m_kx) < kEps) {
        return {1.0, 0.0};
    }
    if (std::fabs(m_ky) < kEps) {
        return {0.0, 1.0};
    }
    // (1 / kx, -1 / ky) is (ky, -kx) divided by kx * ky, so it runs along the line.
    return unit(lyr::Point2D(1.0 / m_kx, -1.0 / m_ky));
}

} // namespace lyr::p2d
