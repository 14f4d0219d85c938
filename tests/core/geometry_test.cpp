/*
 * Checks colours, points, rectangles and the plane and space geometry built on them. Small value
 * checks come first, then angle functions, containment and rotation, and last the functions that
 * recover a base rectangle or an elliptic path. The recovery tests work as round trips: a known
 * shape is rotated, its base and angles are recovered, and rotating the result must give the input
 * back. Comparisons with rounding use a tolerance, while exact ones mark results that must come
 * out without any. Angles are in radians and grow counter-clockwise.
 */
#include "core/color.h"
#include "core/geometry2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace
{

constexpr double kPi = std::numbers::pi;
// Default tolerance for compared coordinates and angles; inputs such as 5e-7 are chosen to fall
// just under it.
constexpr double kTol = 1e-6;

using lyr::Point2D;
using lyr::Point3D;
using lyr::Rect2D;
using lyr::Rect3D;

// Values are copied byte for byte into GPU buffers: nothing but the coordinates may be stored.
static_assert(sizeof(lyr::Point2D) == 16);
static_assert(sizeof(lyr::Point3D) == 24);
// Four corners of 16 bytes make 64, and four of 24 make 96 below. A virtual function or a cached
// width in any of these types would break the sums.
static_assert(sizeof(lyr::Rect2D) == 64);
static_assert(sizeof(lyr::Rect3D) == 96);
static_assert(sizeof(lyr::Color) == 3);
static_assert(sizeof(lyr::AColor) == 4);

void expectPoint(const Point2D& actual, const Point2D& expected, double tol = kTol)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
}

void expectRect(const Rect2D& actual, const Rect2D& expected, double tol = kTol)
{
    for (int i = 0; i < 4; ++i) {
        // Names the corner in the failure message, since the loop would otherwise report the same
        // source line for all four.
        SCOPED_TRACE("corner " + std::to_string(i));
        expectPoint(actual[i], expected[i], tol);
    }
}

void expectRect(const Rect3D& actual, const Rect3D& expected, double tol = kTol)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(actual[i].x(), expected[i].x(), tol);
        EXPECT_NEAR(actual[i].y(), expected[i].y(), tol);
        EXPECT_NEAR(actual[i].z(), expected[i].z(), tol);
    }
}

TEST(Geometry, ValueTypes)
{
    const lyr::Point3I p3(1, 2, 3);
    EXPECT_EQ(p3.x(), 1);
    EXPECT_EQ(p3.z(), 3);
    EXPECT_DOUBLE_EQ(Point2D(0, 0).distance(Point2D(3, 4)), 5.0);
    // The differences are 2, 3 and 6, and 4 + 9 + 36 = 49, whose root is 7.
    EXPECT_DOUBLE_EQ(Point3D(1, 2, 3).distance(Point3D(3, 5, 9)), 7.0);
    // Integer points still give a floating-point distance.
    EXPECT_DOUBLE_EQ(lyr::Point2I(0, 0).distance(lyr::Point2I(-3, 4)), 5.0);

    Point3D q;
    q.setX(1);
    q.setY(2);
    q.setZ(3);
    q *= 2.0;
    EXPECT_EQ(q, Point3D(2, 4, 6));
    EXPECT_EQ(q - Point3D(1, 1, 1), Point3D(1, 3, 5));

    EXPECT_EQ(lyr::Size2I().width, 0u);
    EXPECT_EQ(lyr::Size2D(2.5, 3).height, 3.0);

    lyr::AColor c(1, 2, 3);
    EXPECT_EQ(c.a(), 0);
    c.setA(255);
    c.setR(9);
    EXPECT_EQ(c, lyr::AColor(9, 2, 3, 255));
    // The a channel is not the opacity: at its highest value, 255, the opacity is 0.
    EXPECT_DOUBLE_EQ(c.opacity(), 0.0);
    EXPECT_EQ(lyr::Color(), lyr::Color(0, 0, 0));
}

TEST(Geometry, RectConstructorsAndExtent)
{
    // Corner order is fixed: from (1, 2) along x to (5, 2), then (5, 7) and (1, 7). The
    // constructors that take two opposite corners must fill p1 and p3 in this same order.
    const Rect2D expected(Point2D(1, 2), Point2D(5, 2), Point2D(5, 7), Point2D(1, 7));
    EXPECT_EQ(Rect2D(Point2D(1, 2), Point2D(5, 7)), expected);
    EXPECT_EQ(Rect2D(1, 2, 5, 7), expected);
    EXPECT_EQ(Rect2D(Point2D(1, 2), Point2D(5, 7)).p3(), Point2D(1, 7));
    EXPECT_DOUBLE_EQ(expected.width(), 4.0);
    EXPECT_DOUBLE_EQ(expected.height(), 5.0);
    EXPECT_EQ(lyr::Rect2I(0, 0, 4, 2).p2(), lyr::Point2I(4, 2));
    // Four plain numbers place a space rectangle at z = 0.
    EXPECT_EQ(Rect3D(0, 0, 4, 2).p1(), Point3D(4, 0, 0));

    // Extent of a rotated rectangle is that of its corners, not of its sides.
    Rect2D diamond(Point2D(0, -1), Point2D(1, 0), Point2D(0, 1), Point2D(-1, 0));
    // Each side is only about 1.41 long, but the corners span x from -1 to 1.
    EXPECT_DOUBLE_EQ(diamond.width(), 2.0);
    EXPECT_DOUBLE_EQ(diamond.height(), 2.0);
}

TEST(Geometry, FuzzyComparisons)
{
    EXPECT_TRUE(lyr::is_fuzzy_equal(1.0, 1.0 + 5e-7, 1e-6));
    EXPECT_FALSE(lyr::is_fuzzy_equal(0.0, 0.5, 0.5)); // strict
    EXPECT_TRUE(lyr::is_fuzzy_zero(-9e-7, 1e-6));
    EXPECT_FALSE(lyr::is_fuzzy_zero(1e-6, 1e-6));
    // The exact complement of is_fuzzy_zero: a value equal to the tolerance counts as non-zero.
    EXPECT_TRUE(lyr::non_fuzzy_zero(1e-6, 1e-6));
    EXPECT_TRUE(lyr::equal(Point2D(1, 2), Point2D(1 + 5e-7, 2 - 5e-7)));
    EXPECT_FALSE(lyr::equal(Point2D(1, 2), Point2D(1, 2.01)));
    // The last argument replaces the default tolerance: a gap of 0.0005 passes under 0.001, and
    // 0.01 does not.
    EXPECT_TRUE(lyr::equal(Point3D(1, 2, 3), Point3D(1, 2, 3.0005), 0.001f));
    EXPECT_FALSE(lyr::equal(Point3D(1, 2, 3), Point3D(1, 2, 3.01), 0.001f));
    EXPECT_FALSE(lyr::equal(Rect2D(0, 0, 1, 1), Rect2D(0, 0, 1, 1.1)));
}

TEST(Geometry, AngleOf)
{
    struct Case
    {
        const char* name;
        double x, y, expected;
    };
    // Results run from 0 up to a full turn, so the third quadrant gives 5/4 of pi where std::atan2
    // would give -3/4 of pi. When both coordinates are tiny the answer is 0, not the 7/4 of pi
    // that their signs suggest.
    const Case cases[] = {
        {"zero", 0, 0, 0},
        {"tiny", 5e-7, -5e-7, 0},
        {"up exact", 0, 2, kPi / 2},
        {"left exact", -3, 0, kPi},
        {"down exact", 0, -1, 3 * kPi / 2},
        {"right exact", 7, 0, 0},
        {"first quadrant", 1, 1, kPi / 4},
        {"second quadrant", -1, 1, 3 * kPi / 4},
        {"third quadrant", -1, -1, 5 * kPi / 4},
        {"fourth quadrant", 1, -1, 7 * kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(lyr::angleOf(c.x, c.y), c.expected, 1e-12);
    }
    // Compared exactly: a direction along an axis must give the constant itself, without rounding.
    EXPECT_EQ(lyr::angleOf(0, 2), kPi / 2);
}

TEST(Geometry, ArcFunctions)
{
    EXPECT_EQ(lyr::acos(0), kPi / 2);
    // Arguments this close to zero snap to exactly half of pi.
    EXPECT_EQ(lyr::acos(5e-7), kPi / 2);
    EXPECT_DOUBLE_EQ(lyr::acos(-1), kPi);
    EXPECT_DOUBLE_EQ(lyr::acos(1), 0);
    EXPECT_NEAR(lyr::acos(0.5), kPi / 3, 1e-12);
    EXPECT_NEAR(lyr::acos(-0.5), 2 * kPi / 3, 1e-12);
    // Arguments outside -1 to 1 give NaN rather than an exception, so callers have to keep
    // rounding errors within the domain.
    EXPECT_TRUE(std::isnan(lyr::acos(1.5)));
    EXPECT_TRUE(std::isnan(lyr::acos(-1.5)));

    EXPECT_EQ(lyr::asin(1), kPi / 2);
    // Near the ends the arcsine is steep: unsnapped, an offset of 5e-7 would move the result by
    // about 0.001.
    EXPECT_EQ(lyr::asin(-1 + 5e-7), -kPi / 2);
    EXPECT_NEAR(lyr::asin(0.5), kPi / 6, 1e-12);
    EXPECT_NEAR(lyr::asin(-0.5), -kPi / 6, 1e-12);
    EXPECT_TRUE(std::isnan(lyr::asin(2)));
}

TEST(Geometry, NormalizeAngle)
{
    struct Case
    {
        const char* name;
        double in, expected;
    };
    // Angles are brought into the range from 0 to below a full turn. For -5 pi - 1, adding three
    // turns, or 6 pi, gives pi - 1. An angle of 1e12 holds about 1.6e11 turns, too many for a
    // 32-bit counter.
    const Case cases[] = {
        {"minus full turn", -2 * kPi, 0},
        {"above a turn", 7, 7 - 2 * kPi},
        {"tiny positive unchanged", 5e-7, 5e-7},
        {"tiny negative unchanged", -5e-7, -5e-7},
        {"negative", -kPi / 2, 3 * kPi / 2},
        {"several negative turns", -5 * kPi - 1, kPi - 1},
        {"several turns", 6 * kPi + 1, 1},
        {"inside", 3, 3},
        {"beyond 32-bit turn counts", 1e12, std::fmod(1e12, 2 * kPi)},
        {"beyond 32-bit turn counts, negative", -1e12, 2 * kPi + std::fmod(-1e12, 2 * kPi)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double r = lyr::normalizeAngle(c.in);
        EXPECT_NEAR(r, c.expected, 1e-9);
        // Tiny angles come back unchanged, even negative ones, so the range check cannot apply to
        // them.
        if (std::fabs(c.in) >= kTol) {
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, 2 * kPi);
        }
    }
    EXPECT_TRUE(std::isnan(lyr::normalizeAngle(INFINITY)));
    EXPECT_TRUE(std::isnan(lyr::normalizeAngle(NAN)));
}

TEST(Geometry, FindAngle)
{
    // 0.6 and 0.8 are an exact sine and cosine pair, as 0.36 + 0.64 = 1.
    const double a = std::atan2(0.6, 0.8);
    struct Case
    {
        const char* name;
        double s, c;
        bool exists;
        double expected;
    };
    // Both values are needed, because a sine of 0.6 alone fits two angles. A pair whose squares do
    // not add up to 1, such as (1, 1) with a sum of 2, has no angle.
    const Case cases[] = {
        {"first quadrant", 0.6, 0.8, true, a},
        {"fourth quadrant", -0.6, 0.8, true, 2 * kPi - a},
        {"third quadrant", -0.6, -0.8, true, kPi + a},
        {"half turn", 0, -1, true, kPi},
        {"zero", 0, 1, true, 0},
        {"quarter", 1, 0, true, kPi / 2},
        {"not on the circle", 1, 1, false, 0},
        {"NaN", NAN, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lyr::Maybe<double> r = lyr::findAngle(c.s, c.c);
        // An assertion rather than an expectation, because value() means nothing for comparison
        // when the flag is wrong.
        ASSERT_EQ(r.exists(), c.exists);
        if (c.exists) {
            EXPECT_NEAR(r.value(), c.expected, 1e-9);
        }
    }
}

TEST(Geometry, IsWithin)
{
    const Rect2D box(0, 0, 4, 2);
    Rect2D turned = box;
    // Turns the rectangle about its own centre (2, 1), so the centre stays inside.
    lyr::rotate(turned, static_cast<float>(kPi / 4));
    struct Case
    {
        const char* name;
        Rect2D rect;
        Point2D p;
        bool expected;
    };
    // Edges and corners count as inside. The point (0, 3) lies 2.83 from the turned centre,
    // straight across the long side, where the half height is only 1. The bounding box reaches
    // from about -0.12 to 4.12 in x and up to 3.12 in y, so it does contain the point.
    const Case cases[] = {
        {"inside", box, {1, 1}, true},
        {"on an edge", box, {4, 1}, true},
        {"on a corner", box, {0, 0}, true},
        {"outside right", box, {4.01, 1}, false},
        {"outside below", box, {2, -0.01}, false},
        {"rotated centre", turned, {2, 1}, true},
        {"outside the rotated one but inside its box", turned, {0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyr::isWithin(c.p, c.rect), c.expected);
    }
    // Only the position along the segment matters: x = 2 lies between 0 and 4, however far away
    // the point is.
    EXPECT_TRUE(lyr::projectionIsWithin(Point2D(2, 100), Point2D(0, 0), Point2D(4, 0)));
    EXPECT_FALSE(lyr::projectionIsWithin(Point2D(-1, 0), Point2D(0, 0), Point2D(4, 0)));

    lyr::Vector<Rect2D> rects;
    // With no rectangles the answer is false; with several, one match is enough.
    EXPECT_FALSE(lyr::isWithin(Point2D(1, 1), rects));
    rects.push_back(Rect2D(10, 10, 11, 11));
    EXPECT_FALSE(lyr::isWithin(Point2D(1, 1), rects));
    rects.push_back(box);
    EXPECT_TRUE(lyr::isWithin(Point2D(1, 1), rects));
}

TEST(Geometry, MoveAndRotate)
{
    Rect2D r(0, 0, 4, 2);
    lyr::moveBy(Point2D(1, -1), r);
    expectRect(r, Rect2D(1, -1, 5, 1));

    // Quarter turn counter-clockwise around the centre (3, 0).
    lyr::rotate(r, static_cast<float>(kPi / 2));
    // Corners keep their indices while turning. Corner 0 was at (1, -1), offset (-2, -1) from the
    // centre; a quarter turn makes that (1, -2), which lands on (4, -2).
    expectRect(r, Rect2D(Point2D(4, -2), Point2D(4, 2), Point2D(2, 2), Point2D(2, -2)));

    // A single point turns about the origin, whereas a rectangle turns about its centre.
    Point2D p(1, 0);
    lyr::rotate(p, static_cast<float>(kPi / 2));
    expectPoint(p, Point2D(0, 1));

    Rect2D n(-1, -1, 1, 1);
    lyr::moveAndRotateNormalized(static_cast<float>(kPi), Point2D(10, 20), n);
    // Half a turn sends corner (-1, -1) to (1, 1), and the shift by (10, 20) puts it at (11, 21).
    expectRect(n, Rect2D(Point2D(11, 21), Point2D(9, 21), Point2D(9, 19), Point2D(11, 19)));
}

TEST(Geometry, RectangleShapeChecks)
{
    struct Case
    {
        const char* name;
        Rect2D rect;
        bool valid, aabb;
    };
    Rect2D turned(0, 0, 4, 2);
    lyr::rotate(turned, 0.3f);
    // The parallelogram has equal opposite sides, so only its angles give it away: (4, 0) and (1,
    // 2) have a scalar product of 4, not 0. Four equal corners count as both valid and axis
    // aligned.
    const Case cases[] = {
        {"axis aligned", Rect2D(0, 0, 4, 2), true, true},
        {"rotated", turned, true, false},
        {"parallelogram", Rect2D(Point2D(0, 0), Point2D(4, 0), Point2D(5, 2), Point2D(1, 2)), false, false},
        {"point", Rect2D(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyr::isValid(c.rect), c.valid);
        EXPECT_EQ(lyr::isAABB(c.rect), c.aabb);
    }
}

TEST(Geometry, BaseRectRecoversRotationInThePlane)
{
    struct Case
    {
        const char* name;
        Rect2D base;
        float angle;
    };
    // When one side has no length, the direction has to come from the other. The angle 3.5 is
    // beyond half a turn, so it checks that a segment keeps its direction and is not read as its
    // reverse.
    const Case cases[] = {
        {"unrotated", Rect2D(0, 0, 4, 2), 0.0f},
        {"quarter turn", Rect2D(0, 0, 4, 2), static_cast<float>(kPi / 2)},
        {"small angle", Rect2D(-3, 1, 5, 2), 0.1f},
        {"second quadrant", Rect2D(0, 0, 4, 2), 2.0f},
        {"third quadrant", Rect2D(0, 0, 1, 3), 4.0f},
        {"fourth quadrant", Rect2D(0, 0, 2, 2), 5.5f},
        {"zero height", Rect2D(0, 5, 6, 5), 0.7f},
        {"zero height, half turn", Rect2D(0, 5, 6, 5), 3.5f},
        {"zero width", Rect2D(3, 0, 3, 4), 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect2D input = c.base;
        lyr::rotate(input, c.angle);

        Rect2D base;
        // The outputs start with wrong values, so a function that forgets to write one of them
        // fails the test.
        double angle = -1;
        bool error = true;
        lyr::getBaseRect(input, base, angle, &error);
        EXPECT_FALSE(error);
        expectRect(base, c.base);
        // The input was turned by the float angle, so the comparison uses that float widened to
        // double, not the decimal literal.
        EXPECT_NEAR(angle, static_cast<double>(c.angle), kTol);
        EXPECT_TRUE(lyr::isAABB(base));

        Rect2D back = base;
        lyr::rotate(back, static_cast<float>(angle));
        expectRect(back, input);
    }
}

TEST(Geometry, BaseRectRejectsNonRectangles)
{
    struct Case
    {
        const char* name;
        Rect2D rect;
        bool error;
    };
    // The kite has sides of about 1.41, 2.24, 2.24 and 1.41, so its opposite sides differ. A
    // single point is degenerate but not an error.
    const Case cases[] = {
        {"parallelogram", Rect2D(Point2D(0, 0), Point2D(4, 0), Point2D(5, 2), Point2D(1, 2)), true},
        {"kite", Rect2D(Point2D(0, 0), Point2D(1, 1), Point2D(0, 3), Point2D(-1, 1)), true},
        {"single point", Rect2D(Point2D(2, 2), Point2D(2, 2), Point2D(2, 2), Point2D(2, 2)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect2D base(9, 9, 10, 10);
        double angle = 1;
        bool error = !c.error;
        lyr::getBaseRect(c.rect, base, angle, &error);
        EXPECT_EQ(error, c.error);
        // On rejection the base is the input itself and the angle is 0, replacing the values set
        // above, so callers get defined outputs even after an error.
        EXPECT_EQ(base, c.rect);
        EXPECT_EQ(angle, 0.0);
    }
    // The error flag is optional.
    Rect2D base;
    double angle;
    lyr::getBaseRect(cases[0].rect, base, angle);
    EXPECT_EQ(base, cases[0].rect);
}

TEST(Geometry, SpaceRectangles)
{
    // 4 - 10 + 18 = 12.
    EXPECT_DOUBLE_EQ(lyr::scalar(Point3D(1, 2, 3), Point3D(4, -5, 6)), 12.0);
    const Rect3D flat(0, 0, 4, 2);
    Rect3D tilted;
    // The space version writes to a separate output and leaves its source as it was. The first
    // angle turns within the plane and the second tilts about x.
    lyr::rotate(flat, tilted, 0.5, 0.8);
    EXPECT_TRUE(lyr::isOnSamePlane(tilted));
    EXPECT_TRUE(lyr::isValid(tilted));

    Rect3D bent = flat;
    // Lifting one corner takes it off the plane through the other three.
    bent[2].setZ(0.5);
    EXPECT_FALSE(lyr::isOnSamePlane(bent));
    EXPECT_FALSE(lyr::isValid(bent));

    // A quarter turn around x lifts the +y side up along z.
    Rect3D lifted;
    lyr::rotate(Rect3D(-1, -1, 1, 1), lifted, 0.0, kPi / 2);
    expectRect(lifted, Rect3D(Point3D(-1, 0, -1), Point3D(1, 0, -1), Point3D(1, 0, 1), Point3D(-1, 0, 1)));
}

TEST(Geometry, BaseRectRecoversRotationInSpace)
{
    struct Case
    {
        const char* name;
        double w, h, alpha, theta;
        bool anglesUnique;
    };
    // A rectangle without width is just a segment, and different pairs of angles can put it in the
    // same place. For those rows only the round trip is checked, not the angles.
    const Case cases[] = {
        {"flat", 4, 2, 0, 0, true},
        {"turned only", 4, 2, 1.0, 0, true},
        {"tilted only", 4, 2, 0, 0.6, true},
        {"both", 4, 2, 0.5, 0.8, true},
        {"tilted past a quarter", 3, 1, 2.5, 2.0, true},
        {"tilted back", 3, 1, 4.0, 5.5, true},
        {"zero height", 6, 0, 0.9, 0, true},
        {"zero width", 0, 4, 0.9, 0.4, false},
        {"zero width, edge-on", 0, 4, 0.9, kPi / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Centred on (1, 2, 3), away from the origin, so turning about the wrong point would show.
        // With w = 4 and h = 2, x runs from -1 to 3 and y from 1 to 3.
        const Rect3D flat(Point3D(1 - c.w / 2, 2 - c.h / 2, 3), Point3D(1 + c.w / 2, 2 - c.h / 2, 3),
                          Point3D(1 + c.w / 2, 2 + c.h / 2, 3), Point3D(1 - c.w / 2, 2 + c.h / 2, 3));
        Rect3D input;
        lyr::rotate(flat, input, c.alpha, c.theta);

        Rect3D base;
        double alpha = -1;
        double theta = -1;
        bool error = true;
        lyr::getBaseRect(input, base, alpha, theta, &error);
        EXPECT_FALSE(error);
        expectRect(base, flat);
        if (c.anglesUnique) {
            EXPECT_NEAR(alpha, c.alpha, kTol);
            EXPECT_NEAR(theta, c.theta, kTol);
        }
        Rect3D back;
        lyr::rotate(base, back, alpha, theta);
        expectRect(back, input);
    }

    Rect3D bent(0, 0, 4, 2);
    bent[2].setZ(0.5);
    Rect3D base;
    double alpha = 1;
    double theta = 1;
    // Starts as false here because an error is expected, so the function has to set it.
    bool error = false;
    lyr::getBaseRect(bent, base, alpha, theta, &error);
    EXPECT_TRUE(error);
    EXPECT_EQ(base, bent);
    EXPECT_EQ(alpha, 0.0);
    EXPECT_EQ(theta, 0.0);
}

TEST(Geometry, EllipticProperties)
{
    struct Case
    {
        const char* name;
        Point2D centre, start, end;
        Point2D expCentre, expFirst, expSecond;
        double expAngle;
    };
    // The rows fit a position of centre + first axis * cos(t) + second axis * sin(t). For opposite
    // points t ends at pi, which turns (0, 2) into (0, -2) with no second axis. On one line the
    // centre moves to the start and the second axis carries the movement, so t ends at half of pi.
    const Case cases[] = {
        {"quarter arc", {0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}, kPi / 2},
        {"start at the centre", {1, 1}, {1, 1}, {3, 1}, {1, 1}, {0, 0}, {2, 0}, kPi / 2},
        {"same point", {0, 0}, {2, 1}, {2, 1}, {0, 0}, {2, 1}, {0, 0}, 0},
        {"opposite points", {0, 0}, {0, 2}, {0, -2}, {0, 0}, {0, 2}, {0, 0}, kPi},
        {"one line, straight movement", {0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lyr::EllipticMovementProperties e = lyr::computeEllipticProperties(c.centre, c.start, c.end, false);
        expectPoint(e.centre, c.expCentre);
        expectPoint(e.firstAxis, c.expFirst);
        expectPoint(e.secondAxis, c.expSecond);
        EXPECT_NEAR(e.angle, c.expAngle, kTol);
        expectPoint(e.compute(0), c.start);
        expectPoint(e.compute(e.angle), c.end);
    }

    // A wide arc: both ends are reached.
    const auto wide = lyr::computeEllipticProperties(Point2D(1, 1), Point2D(4, 1), Point2D(0, -1), true);
    // Seen from the centre, the ends are (3, 0) and (-1, -2): different lengths and more than a
    // quarter turn apart, so neither a circle nor a quarter arc between perpendicular axes would
    // fit.
    expectPoint(wide.compute(0), Point2D(4, 1));
    expectPoint(wide.compute(wide.angle), Point2D(0, -1));

    // The last argument decides what happens to points on one line: true makes them an error,
    // while false gives the straight movement of the last table row.
    EXPECT_THROW(lyr::computeEllipticProperties(Point2D(0, 0), Point2D(1, 0), Point2D(2, 0), true), std::logic_error);
    // Rounding must not push nearly parallel vectors off the arc-cosine's domain.
    const auto near =
        lyr::computeEllipticProperties(Point2D(0, 0), Point2D(1.0 / 3, 1.0 / 7), Point2D(2.0 / 3, 2.0 / 7), false);
    // The end is twice the start as seen from the origin, so the cosine between them should be 1,
    // and rounding may lift it slightly above; the arc-cosine would then give NaN.
    EXPECT_FALSE(std::isnan(near.angle));
    expectPoint(near.compute(near.angle), Point2D(2.0 / 3, 2.0 / 7));
}

} // namespace
