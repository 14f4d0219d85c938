#pragma once

#include "core/geometry2d.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace lyr::p2d
{

/// A point or direction of the physics.
using Vector = lyr::Point2D;
/// A segment from its first point to its second.
using Cutter2D = lyr::Pair<lyr::Point2D, lyr::Point2D>;
/// Projection of a shape on an axis; the ends may come in either order.
using Interval = lyr::Pair<double, double>;

/// Which perpendicular ortho returns.
enum OrthoVectorIndex
{
    OVI_DEG_90 = 0,
    OVI_DEG_270 = 1,
};

/// Length of the vector.
double modulo(const lyr::Point2D& v);
/// The direction given to vectors too short to have one: (0.7071067811865476, 0.7071067811865476).
lyr::Point2D basis();
/// The vector divided by its length, or basis() when the length is below 1e-6.
lyr::Point2D unit(const lyr::Point2D& v);
/// Normalises v in place, or sets it to basis() when both coordinates are within 1e-6 of 0.
void mutableUnit(lyr::Point2D& v);
/// Unit perpendicular: (u.y, -u.x) for OVI_DEG_90, (-u.y, u.x) otherwise, u = unit(v).
lyr::Point2D ortho(const lyr::Point2D& v, OrthoVectorIndex i);
/// Replaces v by its perpendicular without normalising it.
void mutableNormalizedOrtho(lyr::Point2D& v, OrthoVectorIndex i);
/// Dot product.
double scalar(const lyr::Point2D& a, const lyr::Point2D& b);
/// Unit direction from a to b.
lyr::Point2D axle(const lyr::Point2D& a, const lyr::Point2D& b);
/// (s.first . axis, s.second . axis), unsorted.
Interval project(const Cutter2D& s, const lyr::Point2D& axis);
/// (a . axis, b . axis), unsorted.
Interval project(const lyr::Point2D& a, const lyr::Point2D& b, const lyr::Point2D& axis);
/// Whether the two intervals overlap; touching ends count.
bool collides(const Interval& i1, const Interval& i2);
/// The segment with its ends exchanged.
Cutter2D swap(const Cutter2D& s);
/// Exchanges the ends of every segment in place.
void swap(lyr::Vector<Cutter2D>& segments);
/// The segment (x1, y1) - (x2, y2).
Cutter2D cutter(double x1, double y1, double x2, double y2);
/// Where two segments cross; empty when they do not.
lyr::Maybe<lyr::Point2D> intersection(const Cutter2D& s1, const Cutter2D& s2);
/// Where the line through point along direction meets the segment; when the segment lies on that line,
/// its end nearer to point (the second end on a tie).
lyr::Maybe<lyr::Point2D> intersection(const lyr::Point2D& point, const lyr::Point2D& direction, const Cutter2D& s);

/// The line kx x + ky y + b = 0.
class InfiniteLine
{
public:
    InfiniteLine() = default;
    InfiniteLine(double kx, double ky, double b) : m_kx(kx), m_ky(ky), m_b(b) {}

    /// The line through the ends of the segment, with a unit normal: (0, 1) when horizontal, else kx > 0.
    static InfiniteLine fromCutter(const Cutter2D& s);
    /// The line through point along direction (not normalised).
    static InfiniteLine appliedVector(const lyr::Point2D& point, const lyr::Point2D& direction);

    /// Whether the two lines coincide.
    bool isSame(const InfiniteLine& o) const;
    /// Whether the two lines are parallel and distinct.
    bool isCollinear(const InfiniteLine& o) const;
    /// Some point of the line; (0, 0) for a degenerate line.
    lyr::Point2D randomPoint() const;
    /// Where the lines meet; a point of the line when they coincide, empty when parallel.
    lyr::Maybe<lyr::Point2D> intersection(const InfiniteLine& o) const;
    /// Where the line meets the segment; its first end when the segment lies on the line.
    lyr::Maybe<lyr::Point2D> intersection(const Cutter2D& s) const;
    /// Whether the point satisfies the equation within 1e-6.
    bool hasPoint(const lyr::Point2D& p) const;
    /// Unit direction along the line.
    lyr::Point2D direction() const;

    double kx() const { return m_kx; }
    double ky() const { return m_ky; }
    double b() const { return m_b; }

private:
    double m_kx = 0.0;
    double m_ky = 0.0;
    double m_b = 0.0;
};

} // namespace lyr::p2d
