/*
 * Builds convex hulls with a Graham scan and tests them for overlap on separating axes. Points are
 * collected unordered, then the scan drops repeats, sorts around the lowest point and removes
 * corners that do not turn left, writing the result back in place. Sides, normals and collision
 * axes are derived on demand from the order of the stored points, so they mean something only
 * after a scan or for points given in outline order. Scratch lists are kept per thread and must be
 * cleared before each use. Circles enter as regular polygons.
 */
#include "p2d/convexhull.h"

#include "p2d/collisionshapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lyr::p2d
{

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

bool samePoint(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return lyr::equal(a, b, 1e-6f);
}

// Squared distance, enough for ordering. NaN becomes -1, below any real result, because a NaN
// comparison would break the strict ordering std::sort requires.
double distance2(const lyr::Point2D& a, const lyr::Point2D& b)
{
    const lyr::Point2D d = b - a;
    const double result = scalar(d, d);
    return std::isnan(result) ? -1.0 : result;
}
} // namespace

// Graham scan

void erase_equal_points(lyr::Vector<lyr::Point2D>& points)
{
    size_t i = 1;
    while (i < points.size()) {
        // After a removal i stays put, so the next point is checked against the survivor: A, A, A,
        // B becomes A, B. The last point is not compared with the first.
        if (samePoint(points[i], points[i - 1])) {
            points.removeAt(i);
        } else {
            ++i;
        }
    }
}

int find_min_point_on_y_axis(const lyr::Vector<lyr::Point2D>& points)
{
    if (points.empty()) {
        return -1;
    }
    int best = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        // The strict comparison keeps the earliest of equally low points: y values 3, 1, 1 give
        // index 1.
        if (points[i].y() < points[static_cast<size_t>(best)].y()) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

double angle(const lyr::Point2D& p, const lyr::Point2D& q)
{
    if (samePoint(p, q)) {
        return 0.0;
    }
    const double a = std::atan2(q.y() - p.y(), q.x() - p.x());
    // atan2 returns negative angles for points below p; adding a full turn makes straight down 3
    // pi / 2 instead of -pi / 2.
    return a < 0 ? a + kTwoPi : a;
}

// True for a left turn at cur, judged from the directions back to prev and on to next. On a
// counter-clockwise unit square, the corner (1, 0) has a1 = pi and a2 = pi / 2, so a1 > a2 and it
// is convex. At (0, 1), a1 = 0 and a2 = 3 pi / 2; the gap above pi shows that the angles wrapped,
// which reverses the comparison. Straight and doubled-back points give false.
bool is_convex(const lyr::Point2D& prev, const lyr::Point2D& cur, const lyr::Point2D& next)
{
    const double a1 = angle(cur, prev);
    const double a2 = angle(cur, next);
    const double d = std::fabs(a1 - a2);
    if (std::fabs(d - kPi) < 1e-6) {
        return false;
    }
    return (a1 > a2) != (d > kPi);
}

bool erase_concave_points(lyr::Vector<lyr::Point2D>& points)
{
    if (points.size() <= 1) {
        return false;
    }
    size_t i = 1;
    bool removed = false;
    // Index 0 is never tested, as the scan puts an extreme point there. A removal can make the
    // already passed point before it concave, and this pass does not step back, so callers repeat
    // until it returns false.
    while (points.size() > 2 && i < points.size()) {
        const lyr::Point2D& prev = points[i - 1];
        const lyr::Point2D& cur = points[i];
        const lyr::Point2D& next = i + 1 < points.size() ? points[i + 1] : points[0];
        if (is_convex(prev, cur, next)) {
            ++i;
        } else {
            points.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

bool compare(const lyr::Pair<lyr::Point2D, double>& a, const lyr::Pair<lyr::Point2D, double>& b)
{
    return a.second < b.second;
}

namespace
{
// Point k first, then the others by angle from it (nearest first at equal angles), into out. Uses a scratch
// list kept per thread, so a warm scan does not allocate.
void sortAroundPivot(const lyr::Vector<lyr::Point2D>& points, int k, lyr::Vector<lyr::Point2D>& out)
{
    // Clearing first means a bad k, such as the -1 for an empty list, yields an empty result. It
    // also means out must not be the same list as points.
    out.clear();
    if (k < 0 || static_cast<size_t>(k) >= points.size()) {
        return;
    }
    thread_local lyr::Vector<lyr::Pair<lyr::Point2D, double>> others;
    others.clear();
    const lyr::Point2D pivot = points[static_cast<size_t>(k)];
    for (size_t i = 0; i < points.size(); ++i) {
        if (i != static_cast<size_t>(k)) {
            const double a = angle(pivot, points[i]);
            // NaN input would break the sort's ordering; such points go first and the scan drops or keeps them.
            others.push_back({points[i], std::isnan(a) ? -1.0 : a});
        }
    }
    // Points at an equal angle come nearest first, so collinear input gives one hull in any order.
    std::sort(others.begin(), others.end(), [&pivot](const auto& a, const auto& b) {
        if (compare(a, b) || compare(b, a)) {
            return compare(a, b);
        }
        return distance2(pivot, a.first) < distance2(pivot, b.first);
    });
    // Rounding can give collinear points angles a few ulps apart; order such runs by distance too.
    size_t start = 0;
    // Going one past the end closes the last run. Neighbours are compared, so angles 0.5, 0.5 +
    // 1e-13 and 0.9 form the runs [0, 2) and [2, 3).
    for (size_t i = 1; i <= others.size(); ++i) {
        if (i == others.size() || std::fabs(others[i].second - others[i - 1].second) > 1e-12) {
            std::sort(others.begin() + static_cast<long>(start), others.begin() + static_cast<long>(i),
                      [&pivot](const auto& a, const auto& b) {
                          return distance2(pivot, a.first) < distance2(pivot, b.first);
                      });
            start = i;
        }
    }
    // A copy of the pivot has angle 0 and next to no distance, so it sorts up against the pivot
    // and is dropped below.
    out.push_back(pivot);
    for (const auto& entry : others) {
        // Repeats that were not neighbours in the input meet here; keep one of each.
        if (!samePoint(entry.first, out.back())) {
            out.push_back(entry.first);
        }
    }
}

// Collinear points the scan reduced to two. When every point lies on one horizontal line, the lowest
// point that leads may lie between the others, and the scan then drops an extreme: the hull is both
// extremes, led by the first point of the input that is one. Otherwise the lowest point is an extreme and
// the hull stands.
void keepBothExtremes(const lyr::Vector<lyr::Point2D>& input, lyr::Vector<lyr::Point2D>& hull)
{
    // The direction needs no normalising because projections are only compared with each other.
    // For input (1, 0), (0, 0), (3, 0) the scan leaves (1, 0), (0, 0); the extremes are at indices
    // 2 and 1, and the hull becomes (0, 0), (3, 0).
    const lyr::Point2D direction = hull[1] - hull[0];
    size_t low = 0;
    size_t high = 0;
    for (size_t i = 1; i < input.size(); ++i) {
        const double p = scalar(input[i], direction);
        if (p < scalar(input[low], direction)) {
            low = i;
        }
        if (p > scalar(input[high], direction)) {
            high = i;
        }
    }
    if (low == high || (samePoint(input[low], hull[0]) && samePoint(input[high], hull[1])) ||
        (samePoint(input[high], hull[0]) && samePoint(input[low], hull[1]))) {
        return;
    }
    hull[0] = input[std::min(low, high)];
    hull[1] = input[std::max(low, high)];
}

// The Graham scan in place.
void scanInPlace(lyr::Vector<lyr::Point2D>& points)
{
    erase_equal_points(points);
    if (points.size() <= 2) {
        return;
    }
    thread_local lyr::Vector<lyr::Point2D> hull;
    sortAroundPivot(points, find_min_point_on_y_axis(points), hull);
    // The input list stays untouched until the final assign, since the collinear case still needs
    // every original point.
    while (erase_concave_points(hull)) {
    }
    if (hull.size() == 2) {
        keepBothExtremes(points, hull);
    }
    points.assign(hull.begin(), hull.end());
}
} // namespace

lyr::Vector<lyr::Point2D> build_sorted_set(const lyr::Vector<lyr::Point2D>& points, int k)
{
    lyr::Vector<lyr::Point2D> result;
    sortAroundPivot(points, k, result);
    return result;
}

lyr::Vector<lyr::Point2D> graham_scan(const lyr::Vector<lyr::Point2D>& input)
{
    lyr::Vector<lyr::Point2D> points(input);
    scanInPlace(points);
    return points;
}

// ConvexHull

ConvexHull::ConvexHull(const lyr::Vector<lyr::Point2D>& points) : m_points(graham_scan(points)) {}

// Skips the scan, so the caller vouches for order and convexity.
ConvexHull ConvexHull::uncheckedCreate(const lyr::Vector<lyr::Point2D>& points)
{
    ConvexHull hull;
    hull.m_points = points;
    return hull;
}

// With equally low points, a's leads the hull because its points come first.
ConvexHull ConvexHull::getUnion(const ConvexHull& a, const ConvexHull& b)
{
    lyr::Vector<lyr::Point2D> all(a.m_points);
    all << b.m_points;
    return ConvexHull(all);
}

// Until buildHull runs, the list is no longer a hull and its sides and normals are not meaningful.
void ConvexHull::insertPointsFromShape(const CollisionShape* shape)
{
    if (shape) {
        shape->populatePoints(m_points);
    }
}

void ConvexHull::buildHull()
{
    scanInPlace(m_points);
}

// Needs 0 <= i < sides(); the index is not checked. With two points, sides 0 and 1 are the same
// segment in opposite directions.
Cutter2D ConvexHull::side(int i) const
{
    const size_t a = static_cast<size_t>(i);
    const size_t b = a + 1 < m_points.size() ? a + 1 : 0;
    return {m_points[a], m_points[b]};
}

Vector ConvexHull::normal(int i) const
{
    const Cutter2D s = side(i);
    const Vector d = s.second - s.first;
    const lyr::Point2D mid = (s.first + s.second) / 2.0;
    const Vector n = ortho(d, OVI_DEG_90);
    // The side's own ends lie on it: their products are rounding noise and must not flip the normal.
    const size_t a = static_cast<size_t>(i);
    const size_t b = a + 1 < m_points.size() ? a + 1 : 0;
    // A point on the positive side of n shows that n points inward, so the opposite turn is
    // returned. This works for either winding. A two-point hull has no other points and keeps n.
    for (size_t j = 0; j < m_points.size(); ++j) {
        if (j == a || j == b) {
            continue;
        }
        if (scalar(m_points[j] - mid, n) > 0) {
            return ortho(d, OVI_DEG_270);
        }
    }
    return n;
}

Interval ConvexHull::project(const Vector& axis) const
{
    if (m_points.empty()) {
        return {0.0, 0.0};
    }
    // Dividing by the squared length puts both hulls on the same scale: axis (2, 0) with x from 1
    // to 3 gives 0.5..1.5. The axis must not be zero.
    const double len2 = scalar(axis, axis);
    double lo = scalar(m_points[0], axis) / len2;
    double hi = lo;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const double v = scalar(m_points[i], axis) / len2;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

Vector ConvexHull::getSumOfNormalsFor(const lyr::Point2D& p) const
{
    Vector result(0, 0);
    double best = 0.0;
    // The flag lets the first side replace the starting 0, as distances are all negative for a
    // point inside.
    bool first = true;
    for (int i = 0; i < sides(); ++i) {
        const Cutter2D s = side(i);
        const Vector n = normal(i);
        const double m = std::max(scalar(p - s.second, n), scalar(p - s.first, n));
        // For the unit square and the point (2, 2), the right and top sides both give 1, so their
        // normals add up to (1, 1), the corner's diagonal.
        if (std::fabs(m - best) < 1e-6) {
            result += n;
        } else if (m > best || first) {
            result = n;
            best = m;
        }
        first = false;
    }
    // Opposite normals can cancel, as at the centre of a square; a zero sum is returned as it is
    // because it has no direction.
    if (modulo(result) >= 1e-6) {
        return unit(result);
    }
    return result;
}

lyr::Point2D ConvexHull::center() const
{
    lyr::Point2D sum(0, 0);
    for (const lyr::Point2D& p : m_points) {
        sum += p;
    }
    const double n = static_cast<double>(m_points.size());
    return lyr::Point2D(sum.x() / n, sum.y() / n);
}

void ConvexHull::tryInsertAxle(lyr::Vector<lyr::Point2D>& axes, const Vector& axis) const
{
    for (const lyr::Point2D& a : axes) {
        if (samePoint(a, axis)) {
            return;
        }
    }
    axes.push_back(axis);
}

void ConvexHull::appendAxisForSide(lyr::Vector<lyr::Point2D>& axes, int i) const
{
    const Cutter2D s = side(i);
    tryInsertAxle(axes, axle(s.first, s.second));
    // The second axis is across the side. A two-point hull needs one along it too, or separate
    // collinear segments would seem to overlap.
    tryInsertAxle(axes, ortho(s.second - s.first, OVI_DEG_90));
}

void ConvexHull::appendAxisForCollision(lyr::Vector<lyr::Point2D>& axes) const
{
    for (int i = 0; i < sides(); ++i) {
        appendAxisForSide(axes, i);
    }
}

bool ConvexHull::collides(const ConvexHull& other) const
{
    if (m_points.empty() || other.m_points.empty()) {
        return false;
    }
    // Single points have no sides and so give no axes; without this case any two would count as
    // overlapping.
    if (m_points.size() == 1 && other.m_points.size() == 1) {
        return samePoint(m_points[0], other.m_points[0]);
    }
    // Kept per thread: a warm test does not allocate.
    thread_local lyr::Vector<lyr::Point2D> axes;
    axes.clear();
    appendAxisForCollision(axes);
    other.appendAxisForCollision(axes);
    for (const lyr::Point2D& axis : axes) {
        if (!p2d::collides(project(axis), other.project(axis))) {
            return false;
        }
    }
    return true;
}

// CircleToHullTransformer

CircleToHullTransformer::~CircleToHullTransformer() = default;

// One instance serves every circle without its own transformer, so changing its point count
// affects them all. Callers must not delete it.
CircleToHullTransformer* CircleToHullTransformer::ref()
{
    static CircleToHullTransformer shared(8);
    return &shared;
}

void CircleToHullTransformer::populate(const Circle* circle, lyr::Vector<lyr::Point2D>& points) const
{
    const lyr::Point2D c = circle->center();
    const double r = circle->radius();
    for (int i = 0; i < m_points; ++i) {
        // With 4 points, radius 1 and centre (0, 0) this gives (1, 0), (0, 1), (-1, 0), (0, -1).
        // The corners lie on the circle, so the flat sides run inside it.
        const double a = (kTwoPi / m_points) * i;
        points.push_back(lyr::Point2D(c.x() + r * std::cos(a), c.y() + r * std::sin(a)));
    }
}

ConvexHull CircleToHullTransformer::toHull(const Circle* circle) const
{
    lyr::Vector<lyr::Point2D> points;
    populate(circle, points);
    // The points are already in counter-clockwise order, so no scan is needed; the list starts at
    // angle 0, not at the lowest point.
    return ConvexHull::uncheckedCreate(points);
}

} // namespace lyr::p2d
