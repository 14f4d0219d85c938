/*
 * Decides whether two shapes overlap, with one handler for each pairing of the four kinds. The
 * handlers are registered with the dispatch base in init, and from there a pair of shapes reaches
 * its own test. Pairings of rectangles, circles and lines, apart from circle with circle, share
 * one separating-axis loop: the handler supplies a table of axis makers and the shapes project
 * themselves. Two circles are settled by distance, and a bound by comparing its position with an
 * edge of the other shape. Handlers keep no results between calls and need non-null pointers.
 */
#include "p2d/collisiontest.h"

#include <cmath>

namespace lyr::p2d
{

namespace
{
// Each pair's separating axes, made one at a time so that the test stops at the first that separates.
template <typename S1, typename S2, size_t N>
bool overlapOnAxes(const S1* a, const S2* b, Vector (*const (&makers)[N])(const S1*, const S2*))
{
    // One axis with disjoint projections proves the shapes apart. Reaching the end means overlap
    // only if the table holds enough axes for the pair, so dropping a maker can turn a miss into a
    // hit.
    for (auto* make : makers) {
        const Vector axis = make(a, b);
        if (!p2d::collides(a->project(axis), b->project(axis))) {
            return false;
        }
    }
    return true;
}

Vector perp(const Vector& v)
{
    return ortho(v, OVI_DEG_90);
}
} // namespace

void CollisionTest::init()
{
    CollisionMultiMethod<bool>::init();
    // Ten handlers cover the ten unordered pairings of four kinds, each in one argument order.
    // collidesBtoS is not registered; the bound handlers for rectangles and lines forward to it.
    add(&CollisionTest::collidesRtoR);
    add(&CollisionTest::collidesRtoC);
    add(&CollisionTest::collidesRtoL);
    add(&CollisionTest::collidesCtoC);
    add(&CollisionTest::collidesCtoL);
    add(&CollisionTest::collidesLtoL);
    add(&CollisionTest::collidesBtoR);
    add(&CollisionTest::collidesBtoC);
    add(&CollisionTest::collidesBtoL);
    add(&CollisionTest::collidesBtoB);
}

bool CollisionTest::collidesRtoR(Rectangle* a, Rectangle* b)
{
    using R = const Rectangle*;
    // Two neighbouring sides are enough because opposite sides of a rectangle are parallel and
    // would only repeat the same axes.
    static Vector (*const makers[])(R, R) = {
        [](R x, R) { return axle(x->point(0), x->point(1)); },
        [](R x, R) { return axle(x->point(1), x->point(2)); },
        [](R, R y) { return axle(y->point(0), y->point(1)); },
        [](R, R y) { return axle(y->point(1), y->point(2)); },
    };
    return overlapOnAxes<Rectangle, Rectangle>(a, b, makers);
}

bool CollisionTest::collidesRtoL(Rectangle* a, Line* b)
{
    using R = const Rectangle*;
    using L = const Line*;
    static Vector (*const makers[])(R, L) = {
        [](R x, L) { return axle(x->point(0), x->point(1)); },
        [](R x, L) { return axle(x->point(1), x->point(2)); },
        [](R, L y) { return axle(y->p1(), y->p2()); },
        [](R, L y) { return perp(axle(y->p1(), y->p2())); },
    };
    return overlapOnAxes<Rectangle, Line>(a, b, makers);
}

bool CollisionTest::collidesRtoC(Rectangle* a, Circle* b)
{
    using R = const Rectangle*;
    using C = const Circle*;
    // The corner-to-centre axes catch a circle lying diagonally off a corner. For the box (0,
    // 0)-(2, 2) and radius 1 at (2.9, 2.9), both side axes show 0..2 against 1.9..3.9, yet the
    // corner (2, 2) is about 1.27 from the centre.
    static Vector (*const makers[])(R, C) = {
        [](R x, C) { return axle(x->point(0), x->point(1)); },
        [](R x, C) { return axle(x->point(1), x->point(2)); },
        [](R x, C y) { return axle(x->point(0), y->center()); },
        [](R x, C y) { return axle(x->point(1), y->center()); },
        [](R x, C y) { return axle(x->point(2), y->center()); },
        [](R x, C y) { return axle(x->point(3), y->center()); },
    };
    return overlapOnAxes<Rectangle, Circle>(a, b, makers);
}

bool CollisionTest::collidesCtoL(Circle* a, Line* b)
{
    using C = const Circle*;
    using L = const Line*;
    static Vector (*const makers[])(C, L) = {
        [](C, L y) { return axle(y->p1(), y->p2()); },
        [](C, L y) { return perp(axle(y->p1(), y->p2())); },
        [](C x, L y) { return axle(x->center(), y->p1()); },
        [](C x, L y) { return axle(x->center(), y->p2()); },
        [](C x, L y) { return perp(axle(x->center(), y->p1())); },
        [](C x, L y) { return perp(axle(x->center(), y->p2())); },
    };
    return overlapOnAxes<Circle, Line>(a, b, makers);
}

bool CollisionTest::collidesLtoL(Line* a, Line* b)
{
    using L = const Line*;
    // Each segment gives two axes at right angles. Collinear segments such as (0, 0)-(1, 0) and
    // (2, 0)-(3, 0) project alike across their line, so only an axis with a part along it can
    // separate them.
    static Vector (*const makers[])(L, L) = {
        [](L, L y) { return axle(y->p1(), y->p2()); },
        [](L, L y) { return perp(axle(y->p1(), y->p2())); },
        [](L x, L) { return axle(x->p1(), x->p2()); },
        [](L x, L) { return perp(axle(x->p1(), x->p2())); },
    };
    return overlapOnAxes<Line, Line>(a, b, makers);
}

bool CollisionTest::collidesCtoC(Circle* a, Circle* b)
{
    const double r = a->radius() + b->radius();
    const lyr::Point2D c1 = a->center();
    const lyr::Point2D c2 = b->center();
    // The strict per-coordinate pre-test rejects before the tolerant distance test.
    if (std::fabs(c1.x() - c2.x()) > r || std::fabs(c1.y() - c2.y()) > r) {
        return false;
    }
    // The tolerance keeps rounding from undoing a touch: centres (0, 0) and (3, 4) with radii 2
    // and 3 give d = 5 and r = 5.
    const double d = modulo(c1 - c2);
    return d < r || std::fabs(d - r) < 1e-6;
}

bool CollisionTest::collidesBtoC(Bound* a, Circle* b)
{
    const double p = a->position();
    const lyr::Point2D c = b->center();
    const double r = b->radius();
    switch (a->type()) {
    case BT_LEFT: return p >= c.x() - r;
    case BT_RIGHT: return c.x() + r >= p;
    case BT_DOWN: return p >= c.y() - r;
    case BT_UP: return c.y() + r >= p;
    }
    return false;
}

bool CollisionTest::collidesBtoS(Bound* a, CollisionShape* b)
{
    const double p = a->position();
    const BoundType type = a->type();
    const bool vertical = type == BT_LEFT || type == BT_RIGHT;
    // The unit axis makes the projection's division by axis . axis a division by 1, so the
    // interval is in plain coordinates and can be compared with the position.
    const Interval i = b->project(vertical ? Vector(1, 0) : Vector(0, 1));
    const double lo = std::min(i.first, i.second);
    const double hi = std::max(i.first, i.second);
    switch (type) {
    case BT_LEFT:
    case BT_DOWN: return p >= lo;
    case BT_RIGHT:
    case BT_UP: return hi >= p;
    }
    return false;
}

bool CollisionTest::collidesBtoR(Bound* a, Rectangle* b)
{
    return collidesBtoS(a, b);
}

bool CollisionTest::collidesBtoL(Bound* a, Line* b)
{
    return collidesBtoS(a, b);
}

bool CollisionTest::collidesBtoB(Bound* a, Bound* b)
{
    const int t1 = a->type();
    const int t2 = b->type();
    // Half-planes of one kind extend without end the same way, so they meet whatever their
    // positions.
    if (t1 == t2) {
        return true;
    }
    const auto known = [](int t) { return t >= 0 && t <= 3; };
    if (!known(t1) || !known(t2)) {
        return false;
    }
    // Relies on the enum order: left and right come before BT_DOWN.
    const bool horizontal1 = t1 >= BT_DOWN;
    const bool horizontal2 = t2 >= BT_DOWN;
    if (horizontal1 != horizontal2) {
        return true;
    }
    const double p1 = a->position();
    const double p2 = b->position();
    // Left/Down first: the two half-planes meet when the first reaches past the second.
    if (t1 == BT_LEFT || t1 == BT_DOWN) {
        // Left at 5 and right at 3 share the strip 3..5, since 5 >= 3.
        return p1 >= p2;
    }
    return p1 <= p2;
}

} // namespace lyr::p2d
