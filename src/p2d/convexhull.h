#pragma once

#include "core/geometry2d.h"
#include "p2d/vectorgeometry.h"

namespace lyr::p2d
{

class CollisionShape;
class Circle;

/// An ordered list of points: after a Graham scan, counter-clockwise (y up) from the first lowest point.
class ConvexHull
{
public:
    ConvexHull() = default;
    /// The hull of the points.
    explicit ConvexHull(const lyr::Vector<lyr::Point2D>& points);

    /// A hull of the points as given, in that order.
    static ConvexHull uncheckedCreate(const lyr::Vector<lyr::Point2D>& points);
    /// The hull of a's points followed by b's.
    static ConvexHull getUnion(const ConvexHull& a, const ConvexHull& b);

    /// Appends the shape's points, without rebuilding.
    void insertPointsFromShape(const CollisionShape* shape);
    /// Replaces the points by their hull.
    void buildHull();
    /// Removes every point (the storage is kept for reuse).
    void clear() { m_points.clear(); }

    int points() const { return static_cast<int>(m_points.size()); }
    const lyr::Vector<lyr::Point2D>& pointList() const { return m_points; }
    /// Number of points when there are at least two, else 0.
    int sides() const { return m_points.size() >= 2 ? points() : 0; }
    /// (point i, point i + 1), wrapping to the first point.
    Cutter2D side(int i) const;
    /// Unit outward normal of side i.
    Vector normal(int i) const;
    /// (min, max) of (p . axis) / (axis . axis); (0, 0) for an empty hull.
    Interval project(const Vector& axis) const;
    /// Outward normal of the side the point lies farthest outside of; the normalised sum at a corner.
    Vector getSumOfNormalsFor(const lyr::Point2D& p) const;
    /// Mean of the points (NaN for an empty hull).
    lyr::Point2D center() const;

    void tryInsertAxle(lyr::Vector<lyr::Point2D>& axes, const Vector& axis) const;
    void appendAxisForSide(lyr::Vector<lyr::Point2D>& axes, int i) const;
    void appendAxisForCollision(lyr::Vector<lyr::Point2D>& axes) const;
    /// Separating-axis overlap test; touching counts.
    bool collides(const ConvexHull& other) const;

private:
    lyr::Vector<lyr::Point2D> m_points;
};

lyr::Vector<lyr::Point2D> graham_scan(const lyr::Vector<lyr::Point2D>& points);
/// Removes every point equal (1e-6) to the point before it in the list.
void erase_equal_points(lyr::Vector<lyr::Point2D>& points);
/// Index of the first point with the smallest y; -1 for none.
int find_min_point_on_y_axis(const lyr::Vector<lyr::Point2D>& points);
/// Direction from p to q in [0, 2 pi); 0 when they are equal.
double angle(const lyr::Point2D& p, const lyr::Point2D& q);
bool is_convex(const lyr::Point2D& prev, const lyr::Point2D& cur, const lyr::Point2D& next);
/// Removes the points that turn the outline clockwise or lie on a straight line; true when one was removed.
bool erase_concave_points(lyr::Vector<lyr::Point2D>& points);
/// Point k first, then the others by ascending angle from it; at equal angles nearest first.
lyr::Vector<lyr::Point2D> build_sorted_set(const lyr::Vector<lyr::Point2D>& points, int k);
/// Sort order of (point, angle) pairs: a's angle smaller than b's.
bool compare(const lyr::Pair<lyr::Point2D, double>& a, const lyr::Pair<lyr::Point2D, double>& b);

/// Approximates circles by regular polygons of n points.
class CircleToHullTransformer
{
public:
    explicit CircleToHullTransformer(int n = 8) : m_points(n) {}
    CircleToHullTransformer(const CircleToHullTransformer&) = default;
    CircleToHullTransformer& operator=(const CircleToHullTransformer&) = default;
    virtual ~CircleToHullTransformer();

    /// The shared default (8 points).
    static CircleToHullTransformer* ref();

    int pointCount() const { return m_points; }
    void setPointCount(int n) { m_points = n; }
    /// Appends the n points counter-clockwise from angle 0.
    void populate(const Circle* circle, lyr::Vector<lyr::Point2D>& points) const;
    virtual ConvexHull toHull(const Circle* circle) const;

private:
    int m_points;
};

} // namespace lyr::p2d
