/*
 * Pins down the numeric conventions of the vector, interval, cutter and line functions, above all
 * at their edges: vectors too short to have a direction, touching ends, parallel and degenerate
 * lines. Most tests walk a table whose rows run under a trace with their name, so a failure tells
 * which row broke. Expected meeting points are written as MaybePoint and compared through
 * expectMaybe, which hands the coordinates to expectPoint. The tests share no state and can run in
 * any order.
 */
#include "p2d/vectorgeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using lyr::Point2D;
using lyr::p2d::Cutter2D;
using lyr::p2d::cutter;
using lyr::p2d::InfiniteLine;
using lyr::p2d::OVI_DEG_270;
using lyr::p2d::OVI_DEG_90;

// Both coordinates of the basis vector, 1 / sqrt(2). It is the expected direction wherever the
// input is too short to have its own.
constexpr double kB = 0.7071067811865476;

void expectPoint(const Point2D& actual, const Point2D& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
}

// The point is read only when exists is true, so rows without a meeting leave it as {}.
struct MaybePoint
{
    bool exists;
    Point2D point;
};

void expectMaybe(const lyr::Maybe<Point2D>& actual, const MaybePoint& expected)
{
    // A mismatch returns here, before value() could be called on an empty result.
    ASSERT_EQ(actual.exists(), expected.exists);
    if (expected.exists) {
        expectPoint(actual.value(), expected.point);
    }
}

TEST(VectorGeometry, UnitAndOrtho)
{
    struct Case
    {
        const char* name;
        Point2D v;
        Point2D unit, deg90, deg270;
    };
    // The 90 degree turn maps (x, y) to (y, -x) and the 270 degree turn to (-y, x), both after
    // scaling to length 1: (-3, 4) gives (-0.6, 0.8), then (0.8, 0.6) and (-0.8, -0.6). Inputs
    // below the length limit are replaced by the basis first, so their turns are turns of the
    // basis, not zero vectors.
    const Case cases[] = {
        {"zero takes the basis", {0, 0}, {kB, kB}, {kB, -kB}, {-kB, kB}},
        {"too short takes the basis", {1e-7, 0}, {kB, kB}, {kB, -kB}, {-kB, kB}},
        {"just under the length", {9e-7, 0}, {kB, kB}, {kB, -kB}, {-kB, kB}},
        {"along x", {2, 0}, {1, 0}, {0, -1}, {0, 1}},
        {"3-4-5", {-3, 4}, {-0.6, 0.8}, {0.8, 0.6}, {-0.8, -0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(lyr::p2d::unit(c.v), c.unit);
        expectPoint(lyr::p2d::ortho(c.v, OVI_DEG_90), c.deg90);
        expectPoint(lyr::p2d::ortho(c.v, OVI_DEG_270), c.deg270);
    }
    EXPECT_EQ(lyr::p2d::unit(Point2D(0, 0)), lyr::p2d::basis());
    EXPECT_EQ(lyr::p2d::basis(), Point2D(0.7071067811865476, 0.7071067811865476));
    EXPECT_DOUBLE_EQ(lyr::p2d::modulo(Point2D(-3, 4)), 5.0);
    // 1 * 3 + 2 * (-4) = -5.
    EXPECT_DOUBLE_EQ(lyr::p2d::scalar(Point2D(1, 2), Point2D(3, -4)), -5.0);
    // The direction runs from the first point to the second with its length removed: (0, 4)
    // becomes (0, 1).
    expectPoint(lyr::p2d::axle(Point2D(1, 1), Point2D(1, 5)), Point2D(0, 1));
}

TEST(VectorGeometry, MutableVariants)
{
    struct Case
    {
        const char* name;
        Point2D v, expected;
    };
    // Each coordinate is tested on its own, so 2e-6 still has a direction.
    const Case units[] = {
        {"component above tolerance", {2e-6, 0}, {1, 0}},
        {"both tiny", {5e-7, -5e-7}, {kB, kB}},
        {"3-4-5", {3, 4}, {0.6, 0.8}},
    };
    for (const Case& c : units) {
        SCOPED_TRACE(c.name);
        // The row is const and the function changes its argument in place, so it works on a copy.
        Point2D v = c.v;
        lyr::p2d::mutableUnit(v);
        expectPoint(v, c.expected);
    }

    Point2D v(3, 4);
    // The turn leaves the length alone: (3, 4) becomes (4, -3), still 5 long. The 270 degree turn
    // then undoes it.
    lyr::p2d::mutableNormalizedOrtho(v, OVI_DEG_90);
    EXPECT_EQ(v, Point2D(4, -3));
    lyr::p2d::mutableNormalizedOrtho(v, OVI_DEG_270);
    EXPECT_EQ(v, Point2D(3, 4));
}

TEST(VectorGeometry, ProjectionsAndIntervals)
{
    // Projecting on the x axis keeps the x of each end, 1 and 3; the y values play no part.
    const auto i = lyr::p2d::project(cutter(1, 2, 3, -1), Point2D(1, 0));
    EXPECT_EQ(i.first, 1.0);
    EXPECT_EQ(i.second, 3.0);
    // Here the two points are (3, 5) and (1, 0) and the axis is (0, 1). The result follows the
    // order of the points, so a caller can't take first as the minimum.
    const auto j = lyr::p2d::project(Point2D(3, 5), Point2D(1, 0), Point2D(0, 1));
    EXPECT_EQ(j.first, 5.0); // unsorted
    EXPECT_EQ(j.second, 0.0);

    struct Case
    {
        const char* name;
        lyr::p2d::Interval a, b;
        bool expected;
    };
    // Intervals are closed, so {3, 1} and {1, 0} collide at 1, while a gap of 1e-7 already
    // separates two of them.
    const Case cases[] = {
        {"ends in either order, touching", {3, 1}, {1, 0}, true},
        {"overlap", {0, 2}, {1, 3}, true},
        {"contained", {0, 10}, {4, 3}, true},
        {"gap", {0, 1}, {1.0000001, 2}, false},
        {"gap the other way", {5, 4}, {0, 3.9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyr::p2d::collides(c.a, c.b), c.expected);
        // The answer must not depend on which interval comes first.
        EXPECT_EQ(lyr::p2d::collides(c.b, c.a), c.expected);
    }
}

TEST(VectorGeometry, SwapAndCutter)
{
    const Cutter2D s = cutter(1, 2, 3, 4);
    EXPECT_EQ(s.first, Point2D(1, 2));
    EXPECT_EQ(s.second, Point2D(3, 4));
    // This overload returns the reversed cutter and leaves s as it was; s is used again below.
    EXPECT_EQ(lyr::p2d::swap(s), cutter(3, 4, 1, 2));

    lyr::Vector<Cutter2D> none;
    lyr::p2d::swap(none);
    EXPECT_TRUE(none.empty());
    lyr::Vector<Cutter2D> list;
    list.push_back(s);
    list.push_back(cutter(0, 0, 5, 5));
    // The list overload reverses each cutter in place, while the order of the list stays.
    lyr::p2d::swap(list);
    EXPECT_EQ(list[0], cutter(3, 4, 1, 2));
    EXPECT_EQ(list[1], cutter(5, 5, 0, 0));
}

TEST(VectorGeometry, LineConstruction)
{
    struct Case
    {
        const char* name;
        InfiniteLine line;
        double kx, ky, b;
    };
    const double r = 1 / std::sqrt(2.0);
    // A line holds the points where kx * x + ky * y + b = 0. The first row rises by only 5e-7 and
    // is taken as horizontal, y = 5. The scale of the coefficients differs by constructor: the
    // diagonal segment gives a normal of length 1, the diagonal direction (1, 1) through (1, 0)
    // gives (sqrt(2), -sqrt(2)), of length 2. Code that compares coefficients must allow for that.
    const Case cases[] = {
        {"nearly horizontal segment", InfiniteLine::fromCutter(cutter(0, 5, 10, 5 + 5e-7)), 0, 1, -5},
        {"vertical segment", InfiniteLine::fromCutter(cutter(1, 0, 1, 4)), 1, 0, -1},
        {"diagonal segment", InfiniteLine::fromCutter(cutter(0, 0, 2, 2)), r, -r, 0},
        {"falling segment", InfiniteLine::fromCutter(cutter(0, 2, 2, 0)), r, r, -2 * r},
        {"vertical direction", InfiniteLine::appliedVector(Point2D(3, 7), Point2D(0, -2)), 1, 0, -3},
        {"horizontal direction", InfiniteLine::appliedVector(Point2D(3, 7), Point2D(5, 0)), 0, 1, -7},
        {"diagonal direction", InfiniteLine::appliedVector(Point2D(1, 0), Point2D(1, 1)), 1 / r, -1 / r, -1 / r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.line.kx(), c.kx, 1e-9);
        EXPECT_NEAR(c.line.ky(), c.ky, 1e-9);
        EXPECT_NEAR(c.line.b(), c.b, 1e-9);
        EXPECT_TRUE(c.line.hasPoint(c.line.randomPoint()));
        // The direction runs along the line.
        const Point2D p = c.line.randomPoint() + 3.0 * c.line.direction();
        EXPECT_TRUE(c.line.hasPoint(p));
        // The direction has length 1 whatever the scale of the coefficients.
        EXPECT_NEAR(lyr::p2d::modulo(c.line.direction()), 1.0, 1e-12);
    }
    // With kx and ky both zero no point solves the equation, and the origin is returned instead of
    // a division by zero.
    EXPECT_EQ(InfiniteLine(0, 0, 4).randomPoint(), Point2D(0, 0));
    EXPECT_EQ(InfiniteLine(1, 0, -3).randomPoint(), Point2D(3, 0));
    EXPECT_FALSE(InfiniteLine(0, 1, -2).hasPoint(Point2D(0, 2.001)));
}

TEST(VectorGeometry, LineRelations)
{
    struct Case
    {
        const char* name;
        InfiniteLine a, b;
        bool same, collinear;
        MaybePoint meet;
    };
    // isCollinear means parallel but not the same line, so it is false for identical lines. Lines
    // that are the same still report a meeting, the random point of the line: (0, 2) for x + 2y -
    // 4 = 0. A line with a zero normal counts as parallel when b is not zero and as the same line
    // when b is zero too.
    const Case cases[] = {
        {"identical lines meet at their random point", {1, 0, -3}, {1, 0, -3}, true, false, {true, {3, 0}}},
        {"scaled copy", {1, 2, -4}, {2, 4, -8}, true, false, {true, {0, 2}}},
        {"parallel distinct", {0, 1, -1}, {0, 1, -2}, false, true, {false, {}}},
        {"crossing axes", {1, 0, -3}, {0, 1, -2}, false, false, {true, {3, 2}}},
        {"crossing, this vertical", {1, 0, -1}, {1, -1, 0}, false, false, {true, {1, 1}}},
        {"crossing diagonals", {1, -1, 0}, {1, 1, -4}, false, false, {true, {2, 2}}},
        {"degenerate, holds nowhere", {0, 0, 1}, {1, 0, 0}, false, true, {false, {}}},
        {"degenerate, holds everywhere", {0, 0, 0}, {1, 0, -5}, true, false, {true, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.isSame(c.b), c.same);
        EXPECT_EQ(c.a.isCollinear(c.b), c.collinear);
        expectMaybe(c.a.intersection(c.b), c.meet);
    }
}

TEST(VectorGeometry, SegmentIntersections)
{
    const InfiniteLine xAxis(0, 1, 0);
    struct LineCase
    {
        const char* name;
        Cutter2D s;
        MaybePoint meet;
    };
    // Both ends belong to the segment. When the whole segment lies on the line, its first end is
    // the answer, here (4, 0) and not the smaller x.
    const LineCase lineCases[] = {
        {"crosses", cutter(1, -1, 1, 1), {true, {1, 0}}},
        {"misses", cutter(1, 1, 1, 2), {false, {}}},
        {"touches with an end", cutter(1, 0, 1, 2), {true, {1, 0}}},
        {"lies on the line: first end", cutter(4, 0, 2, 0), {true, {4, 0}}},
        {"parallel", cutter(0, 1, 5, 1), {false, {}}},
    };
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        expectMaybe(xAxis.intersection(c.s), c.meet);
    }

    struct SegCase
    {
        const char* name;
        Cutter2D a, b;
        MaybePoint meet;
    };
    // The meeting of the two lines must lie on both segments: y = x and x + y = 4 meet at (2, 2),
    // past the end (1, 1) of the first. In the last two rows both segments lie on x + y = 5, whose
    // own point is (0, 5); it is reported when both segments hold it.
    const SegCase segCases[] = {
        {"cross", cutter(0, 0, 2, 2), cutter(0, 2, 2, 0), {true, {1, 1}}},
        {"lines cross outside the first", cutter(0, 0, 1, 1), cutter(0, 4, 4, 0), {false, {}}},
        {"lines cross outside the second", cutter(0, 0, 4, 4), cutter(0, 1, 0.4, 0.6), {false, {}}},
        {"T junction", cutter(0, 0, 4, 0), cutter(2, 0, 2, 3), {true, {2, 0}}},
        {"parallel", cutter(0, 0, 4, 0), cutter(0, 1, 4, 1), {false, {}}},
        {"on one line, overlapping the line's point", cutter(0, 5, 4, 1), cutter(-1, 6, 2, 3), {true, {0, 5}}},
        {"on one line, apart from the line's point", cutter(1, 4, 2, 3), cutter(3, 2, 4, 1), {false, {}}},
    };
    for (const SegCase& c : segCases) {
        SCOPED_TRACE(c.name);
        expectMaybe(lyr::p2d::intersection(c.a, c.b), c.meet);
    }
}

TEST(VectorGeometry, RayIntersections)
{
    struct Case
    {
        const char* name;
        Point2D p, d;
        Cutter2D s;
        MaybePoint meet;
    };
    // The direction works both ways: from (5, 1) along (1, 0) the segment at x = 3 lies two units
    // behind and is still met. When the segment lies along the direction, the end nearer to the
    // point wins; from (3, 0) the ends at 1 and 5 are equally far and the second is taken.
    const Case cases[] = {
        {"across the segment", {0, 1}, {1, 0}, cutter(3, 0, 3, 2), {true, {3, 1}}},
        {"beside the segment", {0, 5}, {1, 0}, cutter(3, 0, 3, 2), {false, {}}},
        {"behind the point still counts", {5, 1}, {1, 0}, cutter(3, 0, 3, 2), {true, {3, 1}}},
        {"along the segment: nearer first end", {0, 0}, {1, 0}, cutter(1, 0, 5, 0), {true, {1, 0}}},
        {"along the segment: nearer second end", {0, 0}, {-1, 0}, cutter(5, 0, 1, 0), {true, {1, 0}}},
        {"along the segment: tie gives second end", {3, 0}, {1, 0}, cutter(1, 0, 5, 0), {true, {5, 0}}},
        {"diagonal", {0, 0}, {1, 1}, cutter(0, 4, 4, 0), {true, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectMaybe(lyr::p2d::intersection(c.p, c.d, c.s), c.meet);
    }
}

} // namespace
