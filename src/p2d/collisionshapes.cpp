/*
 * Implements the geometry of rectangles, circles, lines and bounds that collision tests and
 * contact searches draw on. Each shape can be moved, projected on an axis for overlap tests,
 * turned into points or a hull, and asked for a surface normal. Bounds are the exception
 * throughout: they stay where they are, cover every axis and have an empty hull. Arrays of shapes
 * live in blocks that carry their own element count, so a block pointer must come from
 * allocateBlock before it is counted or freed.
 */
#include "p2d/collisionshapes.h"

#include "p2d/convexhull.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>

namespace lyr::p2d
{

namespace
{
// The dot product, inlined: projections run in every pair test.
inline double dot(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Smaller and larger of the points' projections on the axis, each divided by axis . axis.
template <typename Points>
Interval projectPoints(const Points& points, int count, const Vector& axis)
{
    // Results are in multiples of the axis, not in length: the point (3, 1) on the axis (2, 0)
    // gives 6 / 4 = 1.5. Intervals therefore compare only when taken on the same axis, which must
    // not be zero, and count must be at least 1.
    const double len2 = dot(axis, axis);
    double lo = dot(points[0], axis) / len2;
    double hi = lo;
    for (int i = 1; i < count; ++i) {
        const double v = dot(points[i], axis) / len2;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

// The text is a run-time value, so fmt checks it against the arguments only when called and throws
// on a mismatch.
lyr::String format(const char* text, auto&&... args)
{
    return lyr::String(fmt::format(fmt::runtime(text), args...));
}
} // namespace

CollisionShape::~CollisionShape() = default;

namespace
{
// Room for the element count in front of the objects, keeping their alignment.
constexpr size_t kHeader = alignof(std::max_align_t);
} // namespace

// Returns raw memory just past the header and constructs nothing; the objects have to be created
// in it afterwards.
void* CollisionShape::allocateBlock(size_t size, int count)
{
    char* raw = static_cast<char*>(::operator new(kHeader + size * static_cast<size_t>(count)));
    *reinterpret_cast<int*>(raw) = count;
    return raw + kHeader;
}

// Steps back over the header to the address operator new returned. Null is ignored, and no
// destructors are run.
void CollisionShape::freeBlock(void* p)
{
    if (p) {
        ::operator delete(static_cast<char*>(p) - kHeader);
    }
}

// Reads the header without a check, so null is not allowed here, unlike in freeBlock.
int CollisionShape::blockCount(const void* p)
{
    return *reinterpret_cast<const int*>(static_cast<const char*>(p) - kHeader);
}

// A shape that does not override this keeps its size.
void CollisionShape::resizeBy(const Vector&) {}

// Rectangle

lyr::Vector<lyr::Point2D> Rectangle::points() const
{
    return {m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
}

void Rectangle::makeConvex()
{
    const ConvexHull hull(points());
    // Capped at the four corners there are; with a smaller hull, the corners from n on keep their
    // old values.
    const int n = std::min(hull.points(), 4);
    for (int i = 0; i < n; ++i) {
        m_rect[i] = hull.pointList()[static_cast<size_t>(i)];
    }
}

void Rectangle::rotate(double angle)
{
    // Turns of up to 1e-6 either way leave the corners untouched.
    if (std::fabs(angle) > 1e-6) {
        lyr::rotate(m_rect, static_cast<float>(angle));
    }
}

void Rectangle::move(const Vector& d)
{
    lyr::moveBy(d, m_rect);
}

lyr::Point2D Rectangle::center() const
{
    // Corners 0 and 2 must be opposite ones, as the centre is the middle of that diagonal.
    return (m_rect[0] + m_rect[2]) / 2.0;
}

ConvexHull Rectangle::toHull() const
{
    return ConvexHull(points());
}

Interval Rectangle::project(const Vector& axis) const
{
    return projectPoints(m_rect, 4, axis);
}

// Appends without clearing, so the points of several shapes can be gathered in one list.
void Rectangle::populatePoints(lyr::Vector<lyr::Point2D>& points) const
{
    for (int i = 0; i < 4; ++i) {
        points.push_back(m_rect[i]);
    }
}

void Rectangle::normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const
{
    ConvexHull hull;
    hull.insertPointsFromShape(this);
    hull.buildHull();
    normal = hull.getSumOfNormalsFor(point);
}

// Shifts corners along the world axes by their index, taking corner 0 as the one with the lowest x
// and y and corner 2 as its opposite. A 10 by 10 square at the origin with d = (1, 2) runs from
// (-1, -2) to (11, 12), so it is 12 by 14 about the same centre.
void Rectangle::resizeBy(const Vector& d)
{
    m_rect[0] -= Vector(d.x(), d.y());
    m_rect[1] += Vector(d.x(), -d.y());
    m_rect[2] += Vector(d.x(), d.y());
    m_rect[3] += Vector(-d.x(), d.y());
}

lyr::String Rectangle::dump() const
{
    return format("Rectangle:\n[{0}, {1} - {2}, {3}]\n[{4}, {5} - {6}, {7}]\n", m_rect[0].x(), m_rect[0].y(),
                  m_rect[1].x(), m_rect[1].y(), m_rect[2].x(), m_rect[2].y(), m_rect[3].x(), m_rect[3].y());
}

// Circle

const CircleToHullTransformer* Circle::transformer() const
{
    // A transformer set on the circle goes before the shared one.
    return m_transformer ? m_transformer : CircleToHullTransformer::ref();
}

void Circle::rotate(double) {}

void Circle::move(const Vector& d)
{
    m_center += d;
}

ConvexHull Circle::toHull() const
{
    return transformer()->toHull(this);
}

Interval Circle::project(const Vector& axis) const
{
    // The radius is not divided: for a non-unit axis this is not a true projection, which callers accept.
    const double c = dot(m_center, axis) / dot(axis, axis);
    return {c - m_radius, c + m_radius};
}

void Circle::populatePoints(lyr::Vector<lyr::Point2D>& points) const
{
    transformer()->populate(this, points);
}

void Circle::normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const
{
    normal = point - m_center;
    mutableUnit(normal);
}

void Circle::resizeBy(const Vector& d)
{
    // One positive component is enough to grow: (3, -4) adds 5 to the radius, while (-3, -4) takes
    // 5 away.
    if (d.x() > 0 || d.y() > 0) {
        m_radius += modulo(d);
    } else {
        m_radius -= modulo(d);
    }
}

lyr::String Circle::dump() const
{
    return format("Circle with center ({0},{1}) and radius {2}", m_center.x(), m_center.y(), m_radius);
}

// Line

lyr::Vector<lyr::Point2D> Line::points() const
{
    return {m_c.first, m_c.second};
}

void Line::rotate(double angle)
{
    // Taken before the loop, because moving the first end would shift the midpoint both ends turn
    // about. A quarter turn of (0, 0) - (2, 0) gives (1, -1) - (1, 1).
    const lyr::Point2D c = center();
    const double co = std::cos(angle);
    const double si = std::sin(angle);
    for (lyr::Point2D* q : {&m_c.first, &m_c.second}) {
        const double dx = q->x() - c.x();
        const double dy = q->y() - c.y();
        *q = lyr::Point2D(c.x() + dx * co - dy * si, c.y() + dx * si + dy * co);
    }
}

void Line::move(const Vector& d)
{
    m_c.first += d;
    m_c.second += d;
}

lyr::Point2D Line::center() const
{
    return (m_c.first + m_c.second) / 2.0;
}

ConvexHull Line::toHull() const
{
    return ConvexHull(points());
}

Interval Line::project(const Vector& axis) const
{
    const lyr::Point2D ends[2] = {m_c.first, m_c.second};
    return projectPoints(ends, 2, axis);
}

void Line::populatePoints(lyr::Vector<lyr::Point2D>& points) const
{
    points.push_back(m_c.first);
    points.push_back(m_c.second);
}

// The point plays no part: the normal is the same along the whole line and follows from its
// direction, first end to second.
void Line::normalToPointOnSurface(const lyr::Point2D&, Vector& normal) const
{
    normal = m_c.second - m_c.first;
    mutableUnit(normal);
    mutableNormalizedOrtho(normal, OVI_DEG_90);
}

void Line::resizeBy(const Vector& d)
{
    Vector u = m_c.second - m_c.first;
    mutableUnit(u);
    // Only the part of d along the line counts: (0, 0) - (10, 0) with d = (2, 5) has k = 2 and
    // becomes (-2, 0) - (12, 0). A d against the line's direction makes k negative and shortens
    // it.
    const double k = scalar(u, d);
    m_c.second += u * k;
    m_c.first -= u * k;
}

lyr::String Line::dump() const
{
    return format("Line at ({0}, {1}) - ({2}, {3})", m_c.first.x(), m_c.first.y(), m_c.second.x(),
                  m_c.second.y());
}

// Bound

Vector Bound::normal() const
{
    switch (m_type) {
    case BT_LEFT: return {1, 0};
    case BT_RIGHT: return {-1, 0};
    case BT_DOWN: return {0, 1};
    case BT_UP: return {0, -1};
    }
    return {0, 0};
}

InfiniteLine Bound::boundingLine() const
{
    // Depends on the numeric order of the types: 0 and 1 give a vertical line at x = m_position,
    // higher values a horizontal one at y = m_position.
    if (static_cast<int>(m_type) > 1) {
        return InfiniteLine::appliedVector(lyr::Point2D(0, m_position), lyr::Point2D(1, 0));
    }
    return InfiniteLine::appliedVector(lyr::Point2D(m_position, 0), lyr::Point2D(0, 1));
}

void Bound::rotate(double) {}

void Bound::move(const Vector&) {}

// A half-plane has no finite polygon, so hull tests cannot stand for a bound;
// BroadCollisionDetector branches off to the bound tests before it builds hulls.
ConvexHull Bound::toHull() const
{
    return ConvexHull();
}

// Overlaps every finite interval, so a projection can never separate a bound from another shape.
Interval Bound::project(const Vector&) const
{
    const double big = std::numeric_limits<double>::max();
    return {-big, big};
}

void Bound::populatePoints(lyr::Vector<lyr::Point2D>& points) const
{
    const double big = std::numeric_limits<double>::max();
    // The two points span almost the whole range of double, and even their difference overflows to
    // infinity.
    const double low = -0.99999 * big;
    if (m_type == BT_LEFT || m_type == BT_RIGHT) {
        points.push_back(lyr::Point2D(m_position, low));
        points.push_back(lyr::Point2D(m_position, big));
    } else {
        points.push_back(lyr::Point2D(low, m_position));
        points.push_back(lyr::Point2D(big, m_position));
    }
}

void Bound::normalToPointOnSurface(const lyr::Point2D&, Vector& normal) const
{
    const int type = static_cast<int>(m_type);
    // An unknown type gives NaN here but a zero vector from normal().
    if (type < 0 || type > 3) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        normal = Vector(nan, nan);
        return;
    }
    normal = this->normal();
}

lyr::String Bound::dump() const
{
    static const char* const names[] = {"Left", "Right", "Bottom", "Top"};
    const int type = static_cast<int>(m_type);
    // The range check comes before the lookup, and the order of names must match the values of the
    // bound types.
    const char* name = type >= 0 && type <= 3 ? names[type] : "";
    return format("{0} bound at {1}", name, m_position);
}

} // namespace lyr::p2d
