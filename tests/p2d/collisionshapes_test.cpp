/*
 * Pins down the geometry of the rectangle, circle, line and bound shapes: moving, turning,
 * resizing, projecting, listing points, normals, text, cloning and assignment. Most tests run a
 * table of shapes through the CollisionShape interface and compare with values worked out by hand.
 * Bounds are the exception to many rules, since they reach across the whole plane and ignore
 * moves, turns and resizing. Bound types outside the enum are tested too, which fixes the fallback
 * behaviour.
 */
#include "p2d/collisionshapes.h"

#include "p2d/convexhull.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using lyr::Point2D;
using lyr::p2d::Bound;
using lyr::p2d::BoundType;
using lyr::p2d::Circle;
using lyr::p2d::CollisionShape;
using lyr::p2d::Line;
using lyr::p2d::Rectangle;
using p2dtest::box;
using p2dtest::expectPoint;
using p2dtest::expectPoints;

// Half the square root of two: each component of a unit vector along the diagonal.
constexpr double kB = 0.7071067811865476;
constexpr double kMax = std::numeric_limits<double>::max();

// populatePoints appends, so a fresh vector is needed to get the points of this shape alone.
lyr::Vector<Point2D> pointsOf(const CollisionShape& s)
{
    lyr::Vector<Point2D> v;
    s.populatePoints(v);
    return v;
}

TEST(CollisionShapes, TypeIndicesAndDefaults)
{
    Rectangle r;
    Circle c;
    Line l;
    Bound b;
    // The indices are distinct and fixed per kind, and the static globalMetaIndex gives the same
    // number without an object.
    EXPECT_EQ(r.metaIndex(), 0);
    EXPECT_EQ(c.metaIndex(), 1);
    EXPECT_EQ(l.metaIndex(), 2);
    EXPECT_EQ(b.metaIndex(), 3);
    EXPECT_EQ(Rectangle::globalMetaIndex(), 0);
    EXPECT_EQ(Bound::globalMetaIndex(), 3);
    EXPECT_EQ(b.type(), lyr::p2d::BT_DOWN);
    EXPECT_EQ(b.position(), 0.0);
    EXPECT_EQ(l.p1(), Point2D(0, 0));
    EXPECT_EQ(l.p2(), Point2D(0, 0));
    EXPECT_EQ(r.sizeOfType(), static_cast<int>(sizeof(Rectangle)));
    EXPECT_EQ(c.sizeOfType(), static_cast<int>(sizeof(Circle)));
}

TEST(CollisionShapes, MoveAndCenter)
{
    Rectangle r = box(0, 0, 2, 1);
    Circle c(Point2D(1, 1), 2);
    Line l(Point2D(0, 0), Point2D(2, 2));
    Bound b(lyr::p2d::BT_LEFT, 5);
    for (CollisionShape* s : std::initializer_list<CollisionShape*>{&r, &c, &l, &b}) {
        s->move(Point2D(3, -1));
    }
    expectPoint(r.center(), Point2D(4, -0.5));
    expectPoints(r.points(), {{3, -1}, {5, -1}, {5, 0}, {3, 0}});
    expectPoint(c.center(), Point2D(4, 0));
    expectPoint(l.center(), Point2D(4, 0));
    expectPoints(l.points(), {{3, -1}, {5, 1}});
    EXPECT_EQ(b.position(), 5.0);
    // A bound has no real centre and reports the origin wherever it stands.
    expectPoint(b.center(), Point2D(0, 0));
}

TEST(CollisionShapes, Rotate)
{
    Rectangle tiny = box(0, 0, 2, 1);
    tiny.rotate(1e-7);
    // An angle this small leaves the corners exactly as they were, hence the comparison without a
    // tolerance.
    EXPECT_EQ(tiny.rect(), box(0, 0, 2, 1).rect());

    // Single-precision angle: compare with a tolerance.
    Rectangle r = box(0, 0, 2, 1);
    r.rotate(M_PI / 2);
    // The turn is counterclockwise about the centre (1, 0.5): corner (0, 0) lies at (-1, -0.5)
    // from it, which turns into (0.5, -1) and lands on (1.5, -0.5).
    expectPoints(r.points(), {{1.5, -0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, -0.5}}, 1e-6);

    Line l(Point2D(0, 0), Point2D(2, 0));
    l.rotate(M_PI / 2);
    expectPoints(l.points(), {{1, -1}, {1, 1}}, 1e-12);

    Circle c(Point2D(1, 2), 3);
    c.rotate(1.0);
    expectPoint(c.center(), Point2D(1, 2));
    Bound b(lyr::p2d::BT_UP, 4);
    b.rotate(1.0);
    EXPECT_EQ(b.position(), 4.0);
}

TEST(CollisionShapes, Resize)
{
    Rectangle r = box(0, 0, 2, 2);
    r.resizeBy(Point2D(1, 2));
    // The amount is added on each side, so the width grows by 2 and the height by 4.
    expectPoints(r.points(), {{-1, -2}, {3, -2}, {3, 4}, {-1, 4}});

    struct Row
    {
        const char* name;
        Point2D d;
        double radius;
    };
    // The radius changes by the length of the vector, and it shrinks only when neither component
    // is positive: (-3, -4) has length 5, so 1 becomes -4.
    const Row rows[] = {
        {"one positive component grows", {-1, 5}, 1 + std::sqrt(26.0)},
        {"both negative shrinks, unclamped", {-3, -4}, -4},
        {"zero shrinks by nothing", {0, 0}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Circle c(Point2D(0, 0), 1);
        c.resizeBy(row.d);
        EXPECT_NEAR(c.radius(), row.radius, 1e-12);
    }

    Line l(Point2D(0, 0), Point2D(2, 0));
    l.resizeBy(Point2D(1, 7));
    // Each end moves outwards by the part of the vector that lies along the line, here 1 of (1,
    // 7); a perpendicular vector therefore changes nothing.
    expectPoints(l.points(), {{-1, 0}, {3, 0}});
    Line perpendicular(Point2D(0, 0), Point2D(2, 0));
    perpendicular.resizeBy(Point2D(0, 7));
    expectPoints(perpendicular.points(), {{0, 0}, {2, 0}});
    Line degenerate(Point2D(1, 1), Point2D(1, 1));
    degenerate.resizeBy(Point2D(1, 1));
    // A line of zero length has no direction, so the diagonal stands in for it. The vector (1, 1)
    // measures 2 * kB along it, and the ends move to (0, 0) and (2, 2).
    const double k = 2 * kB;
    expectPoints(degenerate.points(), {{1 - k * kB, 1 - k * kB}, {1 + k * kB, 1 + k * kB}});

    Bound b(lyr::p2d::BT_RIGHT, 3);
    b.resizeBy(Point2D(5, 5));
    EXPECT_EQ(b.position(), 3.0);
}

TEST(CollisionShapes, Projection)
{
    struct Row
    {
        const char* name;
        std::shared_ptr<CollisionShape> shape;
        Point2D axis;
        double lo;
        double hi;
    };
    // Dot products are divided by the squared axis length: on (2, 0) the x range 1 to 4 becomes 2
    // / 4 = 0.5 and 8 / 4 = 2. The circle on (1, 1) has its centre at 2 / 2 = 1 and then adds the
    // full radius of 1 on both sides.
    const Row rows[] = {
        {"rectangle on x", std::make_shared<Rectangle>(box(1, 2, 4, 3)), {1, 0}, 1, 4},
        {"rectangle on non-unit axis", std::make_shared<Rectangle>(box(1, 2, 4, 3)), {2, 0}, 0.5, 2},
        {"rectangle on diagonal", std::make_shared<Rectangle>(box(0, 0, 1, 1)), {kB, kB}, 0, 2 * kB},
        {"circle on y", std::make_shared<Circle>(Point2D(1, 2), 0.5), {0, 1}, 1.5, 2.5},
        // The radius is not divided by the axis length.
        {"circle on (1, 1)", std::make_shared<Circle>(Point2D(1, 1), 1), {1, 1}, 0, 2},
        {"line reversed ends", std::make_shared<Line>(Point2D(5, 0), Point2D(-1, 3)), {1, 0}, -1, 5},
        {"bound covers everything", std::make_shared<Bound>(lyr::p2d::BT_LEFT, 0), {1, 0}, -kMax, kMax},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const lyr::p2d::Interval i = row.shape->project(row.axis);
        EXPECT_NEAR(i.first, row.lo, 1e-12);
        EXPECT_NEAR(i.second, row.hi, 1e-12);
    }
}

TEST(CollisionShapes, PointsAppendWithoutClearing)
{
    Line l(Point2D(0, 0), Point2D(1, 0));
    lyr::Vector<Point2D> v;
    l.populatePoints(v);
    l.populatePoints(v);
    EXPECT_EQ(v.size(), 4u);

    expectPoints(pointsOf(box(0, 0, 1, 2)), {{0, 0}, {1, 0}, {1, 2}, {0, 2}});

    // The lower end is slightly smaller in size than the upper one, and the points are compared
    // exactly, so both constants matter.
    const double low = -0.99999 * kMax;
    EXPECT_EQ(pointsOf(Bound(lyr::p2d::BT_LEFT, 3)), (lyr::Vector<Point2D>{{3, low}, {3, kMax}}));
    EXPECT_EQ(pointsOf(Bound(lyr::p2d::BT_UP, 3)), (lyr::Vector<Point2D>{{low, 3}, {kMax, 3}}));
    // An unknown type is laid out as a horizontal bound.
    EXPECT_EQ(pointsOf(Bound(static_cast<BoundType>(7), 3)), (lyr::Vector<Point2D>{{low, 3}, {kMax, 3}}));

    const lyr::Vector<Point2D> circle = pointsOf(Circle(Point2D(0, 0), 1));
    ASSERT_EQ(circle.size(), 8u);
    // The points start at angle 0 and run counterclockwise in steps of 45 degrees.
    expectPoint(circle[0], Point2D(1, 0));
    expectPoint(circle[1], Point2D(kB, kB), 1e-12);
    expectPoint(circle[2], Point2D(0, 1), 1e-12);
    for (const Point2D& p : circle) {
        EXPECT_NEAR(lyr::p2d::modulo(p), 1.0, 1e-12);
    }
    // The circle keeps a plain pointer to the transformer, so this is declared first and outlives
    // it.
    lyr::p2d::CircleToHullTransformer four(4);
    Circle withOwn(Point2D(0, 0), 1);
    withOwn.setTransformer(&four);
    EXPECT_EQ(pointsOf(withOwn).size(), 4u);
}

TEST(CollisionShapes, Normals)
{
    struct Row
    {
        const char* name;
        std::shared_ptr<CollisionShape> shape;
        Point2D point;
        Point2D normal;
    };
    // At a corner the normals of both adjoining sides are combined into the diagonal. The circle's
    // centre offers no direction, so a fixed diagonal is returned there, while the line takes its
    // normal from the order of its ends alone.
    const Row rows[] = {
        {"rectangle right side", std::make_shared<Rectangle>(box(0, 0, 1, 1)), {2, 0.5}, {1, 0}},
        {"rectangle bottom side", std::make_shared<Rectangle>(box(0, 0, 1, 1)), {0.5, -3}, {0, -1}},
        {"rectangle corner", std::make_shared<Rectangle>(box(0, 0, 1, 1)), {2, 2}, {kB, kB}},
        // Corners given clockwise still give outward normals.
        {"clockwise rectangle", std::make_shared<Rectangle>(lyr::Rect2D({0, 0}, {0, 1}, {1, 1}, {1, 0})),
         {0.5, 5},
         {0, 1}},
        {"circle", std::make_shared<Circle>(Point2D(1, 1), 2), {1, 5}, {0, 1}},
        {"circle at its centre", std::make_shared<Circle>(Point2D(1, 1), 2), {1, 1}, {kB, kB}},
        {"line ignores the point", std::make_shared<Line>(Point2D(0, 0), Point2D(2, 0)), {7, 7}, {0, -1}},
        {"left bound", std::make_shared<Bound>(lyr::p2d::BT_LEFT, 0), {}, {1, 0}},
        {"right bound", std::make_shared<Bound>(lyr::p2d::BT_RIGHT, 0), {}, {-1, 0}},
        {"down bound", std::make_shared<Bound>(lyr::p2d::BT_DOWN, 0), {}, {0, 1}},
        {"up bound", std::make_shared<Bound>(lyr::p2d::BT_UP, 0), {}, {0, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Point2D n;
        row.shape->normalToPointOnSurface(row.point, n);
        expectPoint(n, row.normal, 1e-12);
    }

    Bound odd(static_cast<BoundType>(7), 0);
    Point2D n;
    odd.normalToPointOnSurface(Point2D(), n);
    // An unknown bound type has the normal (0, 0), and the surface query gives NaN for it rather
    // than a usable direction, so callers must not pass such a bound on.
    EXPECT_TRUE(std::isnan(n.x()) && std::isnan(n.y()));
    EXPECT_EQ(odd.normal(), Point2D(0, 0));
}

TEST(CollisionShapes, BoundingLines)
{
    // The line satisfies kx * x + ky * y + b = 0, so a bound at y = 4 has b = -4.
    const lyr::p2d::InfiniteLine down = Bound(lyr::p2d::BT_DOWN, 4).boundingLine();
    EXPECT_EQ(down.kx(), 0.0);
    EXPECT_EQ(down.ky(), 1.0);
    EXPECT_EQ(down.b(), -4.0);
    const lyr::p2d::InfiniteLine right = Bound(lyr::p2d::BT_RIGHT, 4).boundingLine();
    EXPECT_EQ(right.kx(), 1.0);
    EXPECT_EQ(right.ky(), 0.0);
    EXPECT_EQ(right.b(), -4.0);
}

TEST(CollisionShapes, DumpTexts)
{
    struct Row
    {
        std::shared_ptr<CollisionShape> shape;
        const char* text;
    };
    // Numbers are printed in short form, with an exponent for large ones. Only the rectangle's
    // text ends in a line break, and an unknown bound type has an empty name, which leaves the
    // leading space.
    const Row rows[] = {
        {std::make_shared<Rectangle>(box(0, 0.5, 2, 1e20)), "Rectangle:\n[0, 0.5 - 2, 0.5]\n[2, 1e+20 - 0, 1e+20]\n"},
        {std::make_shared<Circle>(Point2D(1.25, -3), 2), "Circle with center (1.25,-3) and radius 2"},
        {std::make_shared<Line>(Point2D(0, 1), Point2D(0.1, 3)), "Line at (0, 1) - (0.1, 3)"},
        {std::make_shared<Bound>(lyr::p2d::BT_LEFT, -10), "Left bound at -10"},
        {std::make_shared<Bound>(lyr::p2d::BT_RIGHT, 810), "Right bound at 810"},
        {std::make_shared<Bound>(lyr::p2d::BT_DOWN, 0.25), "Bottom bound at 0.25"},
        {std::make_shared<Bound>(lyr::p2d::BT_UP, 610), "Top bound at 610"},
        {std::make_shared<Bound>(static_cast<BoundType>(7), 0), " bound at 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.shape->dump(), row.text);
    }
}

TEST(CollisionShapes, MakeConvexReordersCorners)
{
    // In this order the sides cross each other; makeConvex puts the corners counterclockwise,
    // starting at (0, 0).
    Rectangle r(lyr::Rect2D({1, 1}, {0, 0}, {1, 0}, {0, 1}));
    r.makeConvex();
    expectPoints(r.points(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

TEST(CollisionShapes, CloneAndDeleteBlock)
{
    lyr::p2d::CircleToHullTransformer six(6);
    Circle c(Point2D(2, 3), 4);
    c.setTransformer(&six);
    CollisionShape* block = c.clone(3);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* copy = static_cast<Circle*>(CollisionShape::blockElement(block, i));
        // The copies lie side by side, one Circle apart, so stepping through the block has to use
        // the concrete type's size and not that of the base class.
        EXPECT_EQ(copy, static_cast<Circle*>(block) + i);
        EXPECT_EQ(copy->center(), Point2D(2, 3));
        EXPECT_EQ(copy->radius(), 4.0);
        // The transformer pointer is shared by the copies, not cloned, so it has to outlive them
        // all.
        EXPECT_EQ(copy->transformer(), &six);
    }
    // Releases the whole block through its first element; no copy may be used afterwards.
    block->deleteBlock(block);

    // A count of zero gives a null block, and deleteBlock accepts null, so the pair needs no
    // special case.
    EXPECT_EQ(c.clone(0), nullptr);
    c.deleteBlock(nullptr);
}

TEST(CollisionShapes, AssignFromCopiesOnlyTheSameKind)
{
    Line from(Point2D(1, 2), Point2D(3, 4));
    Line to;
    // Assigning through the base class makes the kind check happen at run time.
    CollisionShape& base = to;
    EXPECT_TRUE(base.assignFrom(from));
    EXPECT_EQ(to.cutter(), from.cutter());

    Circle other(Point2D(9, 9), 1);
    EXPECT_FALSE(base.assignFrom(other));
    // A refused assignment leaves the target as it was, here still holding the line copied before.
    EXPECT_EQ(to.cutter(), from.cutter());
}

} // namespace
