/*
 * Checks which points of two moving shapes will meet first, given each shape and its velocity.
 * FindContactPoints dispatches on the two shape types and returns pairs whose first point lies on
 * the first shape and whose second lies on the second. Three outcomes are kept apart: pairs for
 * shapes that approach, an empty list where there is no usable relative motion, and an exception
 * where contact cannot be determined. Each case also runs with shapes and velocities exchanged.
 * The last test covers the geometric helpers and the list operations on pairs.
 */
#include "p2d/findcontactpoints.h"

#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using lyr::Point2D;
using namespace lyr::p2d;
using p2dtest::box;
using Shape = std::shared_ptr<CollisionShape>;

struct Expected
{
    Point2D first;
    Point2D second;
};

// The order of the pairs is free: equal sizes plus a match for each expected pair are enough, as
// long as the expected pairs differ from one another.
void expectPairs(const ContactPairs& actual, const std::vector<Expected>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const Expected& e : expected) {
        EXPECT_TRUE(hasPair(actual, e.first.x(), e.first.y(), e.second.x(), e.second.y()))
            << "missing (" << e.first.x() << ", " << e.first.y() << ") - (" << e.second.x() << ", " << e.second.y()
            << ")";
    }
}

// Exchanges the points inside each pair, because a mirrored call reports the other shape's point
// first.
std::vector<Expected> swapped(const std::vector<Expected>& pairs)
{
    std::vector<Expected> result;
    for (const Expected& e : pairs) {
        result.push_back({e.second, e.first});
    }
    return result;
}

TEST(FindContactPoints, EveryShapePairAndItsMirror)
{
    struct Row
    {
        const char* name;
        Shape a;
        Point2D va;
        Shape b;
        Point2D vb;
        std::vector<Expected> pairs;
    };
    // Contacts are where shapes stand now, not where they will meet. In the last row the circle's
    // leftmost point (0.5, 0) needs 0.05 time units to cover 0.5 at speed 10, and rises 3 * 0.05 =
    // 0.15 meanwhile, so it is paired with (0, 0.15) on the wall. Flat faces give two pairs, one
    // for each end of the overlap; a slanted line gives only its lower end. The opposite walls are
    // matched at the smallest positive normal double and at the largest finite one.
    const Row rows[] = {
        {"box falling on a wider box: two pairs", std::make_shared<Rectangle>(box(0, 2, 2, 4)), {0, -1},
         std::make_shared<Rectangle>(box(-5, -1, 5, 1)), {0, 0}, {{{0, 2}, {0, 1}}, {{2, 2}, {2, 1}}}},
        {"box falling on a line", std::make_shared<Rectangle>(box(0, 2, 2, 4)), {0, -1},
         std::make_shared<Line>(Point2D(-1, 0), Point2D(3, 0)), {0, 0}, {{{0, 2}, {0, 0}}, {{2, 2}, {2, 0}}}},
        {"circle towards a box", std::make_shared<Rectangle>(box(0, 0, 2, 2)), {0, 0},
         std::make_shared<Circle>(Point2D(5, 1), 1), {-1, 0}, {{{2, 1}, {4, 1}}}},
        {"circle chasing a circle", std::make_shared<Circle>(Point2D(0, 0), 1), {1, 0},
         std::make_shared<Circle>(Point2D(5, 0), 1), {0, 0}, {{{1, 0}, {4, 0}}}},
        {"circle falling on a line", std::make_shared<Line>(Point2D(-1, 0), Point2D(1, 0)), {0, 0},
         std::make_shared<Circle>(Point2D(0, 3), 1), {0, -1}, {{{0, 0}, {0, 2}}}},
        {"line falling on a line", std::make_shared<Line>(Point2D(0, 2), Point2D(2, 2)), {0, -1},
         std::make_shared<Line>(Point2D(-1, 0), Point2D(3, 0)), {0, 0}, {{{0, 2}, {0, 0}}, {{2, 2}, {2, 0}}}},
        {"opposite walls parting", std::make_shared<Bound>(BT_LEFT, 0), {-1, 0},
         std::make_shared<Bound>(BT_RIGHT, 10), {1, 0},
         {{{0, 2.2250738585072014e-308}, {10, 2.2250738585072014e-308}},
          {{0, 1.7976931348623157e308}, {10, 1.7976931348623157e308}}}},
        {"box falling on the floor", std::make_shared<Bound>(BT_DOWN, 0), {0, 0},
         std::make_shared<Rectangle>(box(0, 1, 2, 3)), {0, -1}, {{{0, 0}, {0, 1}}, {{2, 0}, {2, 1}}}},
        {"slanted line falling on the floor", std::make_shared<Bound>(BT_DOWN, 0), {0, 0},
         std::make_shared<Line>(Point2D(0, 1), Point2D(2, 3)), {0, -1}, {{{0, 0}, {0, 1}}}},
        {"circle towards the left wall", std::make_shared<Bound>(BT_LEFT, 0), {0, 0},
         std::make_shared<Circle>(Point2D(1.5, 0), 1), {-10, 3}, {{{0, 0.15}, {0.5, 0}}}},
    };
    FindContactPoints find;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectPairs(find.invoke(row.a.get(), row.va, row.b.get(), row.vb), row.pairs);
        SCOPED_TRACE("mirror");
        // Each velocity has to travel with its shape, otherwise the relative motion would change
        // and not just the order.
        expectPairs(find.invoke(row.b.get(), row.vb, row.a.get(), row.va), swapped(row.pairs));
    }
}

/// Two shapes with their velocities.
struct ShapePair
{
    const char* name;
    Shape a;
    Point2D va;
    Shape b;
    Point2D vb;
};

TEST(FindContactPoints, NoPairs)
{
    // Only relative motion towards contact matters. The touching circles both move at (3, 3), so
    // their difference is zero; the floor and ceiling differ by 3 along x only, which never
    // changes the distance between them. The first two rows approach at 5e-5, below the 1e-4
    // limit.
    const ShapePair rows[] = {
        {"hull-hull below 1e-4", std::make_shared<Rectangle>(box(0, 2, 2, 4)), {0, -5e-5},
         std::make_shared<Rectangle>(box(-5, -1, 5, 1)), {0, 0}},
        {"hull-circle below 1e-4", std::make_shared<Rectangle>(box(0, 0, 2, 2)), {0, 0},
         std::make_shared<Circle>(Point2D(5, 1), 1), {-5e-5, 0}},
        {"circle moving across the centre line", std::make_shared<Rectangle>(box(0, 0, 2, 2)), {0, 0},
         std::make_shared<Circle>(Point2D(5, 1), 1), {0, 1}},
        {"touching circles without relative motion", std::make_shared<Circle>(Point2D(0, 0), 1), {3, 3},
         std::make_shared<Circle>(Point2D(2, 0), 1), {3, 3}},
        {"circle along a wall", std::make_shared<Bound>(BT_LEFT, 0), {0, 0},
         std::make_shared<Circle>(Point2D(2, 0), 1), {0, 5}},
        {"opposite walls without relative motion", std::make_shared<Bound>(BT_DOWN, 0), {3, 1},
         std::make_shared<Bound>(BT_UP, 10), {0, 1}},
    };
    FindContactPoints find;
    for (const ShapePair& row : rows) {
        SCOPED_TRACE(row.name);
        // These cases must come back as an empty list, not as an exception.
        EXPECT_TRUE(find.invoke(row.a.get(), row.va, row.b.get(), row.vb).empty());
        EXPECT_TRUE(find.invoke(row.b.get(), row.vb, row.a.get(), row.va).empty());
    }
}

TEST(FindContactPoints, Throws)
{
    // Moving away from a wall throws, whereas moving along it gives an empty list in the test
    // above. Two walls are treated differently: opposite ones yield pairs even while parting, but
    // walls of one type or crossing walls have no contact pair to offer and throw.
    const ShapePair rows[] = {
        {"circle leaving a wall", std::make_shared<Bound>(BT_LEFT, 0), {0, 0},
         std::make_shared<Circle>(Point2D(2, 0), 1), {1, 0}},
        {"box leaving the floor", std::make_shared<Bound>(BT_DOWN, 0), {0, 0},
         std::make_shared<Rectangle>(box(0, 1, 2, 3)), {0, 1}},
        {"line leaving the ceiling", std::make_shared<Bound>(BT_UP, 10), {0, 0},
         std::make_shared<Line>(Point2D(0, 1), Point2D(2, 3)), {0, -1}},
        {"two walls of one type", std::make_shared<Bound>(BT_UP, 10), {0, 0}, std::make_shared<Bound>(BT_UP, 3),
         {0, 1}},
        {"crossing walls", std::make_shared<Bound>(BT_UP, 10), {0, 0}, std::make_shared<Bound>(BT_LEFT, 3),
         {1, 1}},
    };
    FindContactPoints find;
    for (const ShapePair& row : rows) {
        SCOPED_TRACE(row.name);
        // The first order is caught by hand so that the message can be compared; the mirror checks
        // only the type.
        try {
            find.invoke(row.a.get(), row.va, row.b.get(), row.vb);
            // Reached only when invoke returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no throw";
        } catch (const CannotDetermineContactPoints& e) {
            EXPECT_STREQ(e.what(), "Cannot determine contact points for given arguments");
        }
        EXPECT_THROW(find.invoke(row.b.get(), row.vb, row.a.get(), row.va), CannotDetermineContactPoints);
    }
}

TEST(FindContactPoints, Helpers)
{
    const Circle unit(Point2D(0, 0), 1);
    // The arguments are the coefficients of ax + by + c = 0, so this is y = 0 and the next line is
    // y = 2, beyond the radius of 1.
    const lyr::Vector<Point2D> horizontal = intersection(InfiniteLine(0, 1, 0), &unit);
    ASSERT_EQ(horizontal.size(), 2u);
    p2dtest::expectPoint(horizontal[0], Point2D(1, 0));
    p2dtest::expectPoint(horizontal[1], Point2D(-1, 0));
    EXPECT_TRUE(intersection(InfiniteLine(0, 1, -2), &unit).empty());
    // With both direction coefficients zero there is no line, and the answer is empty instead of a
    // division by zero.
    EXPECT_TRUE(intersection(InfiniteLine(0, 0, 1), &unit).empty());
    const lyr::Vector<Point2D> slanted = intersection(InfiniteLine::fromCutter(cutter(-1, -1, 1, 1)), &unit);
    ASSERT_EQ(slanted.size(), 2u);
    // Checks that both points lie on the circle and on the line y = x, without fixing which comes
    // first.
    for (const Point2D& p : slanted) {
        EXPECT_NEAR(modulo(p), 1.0, 1e-12);
        EXPECT_NEAR(p.x(), p.y(), 1e-12);
    }
    // The foot of the perpendicular from (3, 5) on the x axis.
    p2dtest::expectPoint(intersectionWithNormalFrom(Point2D(3, 5), cutter(0, 0, 10, 0)), Point2D(3, 0));

    ContactPairs pairs;
    insertUnique(pairs, Point2D(0, 0), Point2D(1, 1));
    insertUnique(pairs, Point2D(0, 5e-7), Point2D(1, 1));
    merge(pairs, ContactPairs{{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}});
    // The second insert is within 5e-7 of the first and adds nothing; merge skips the pair already
    // held and appends only the new one.
    EXPECT_EQ(pairs.size(), 2u);
    ContactPairs ordered = {{{0, 0}, {0, 2}}, {{1, 0}, {1, 1}}, {{2, 0}, {2, 1 + 5e-7}}};
    filterOptimalSet(ordered, Point2D(0, 1));
    // Along (0, 1) the gaps are 2, 1 and 1 + 5e-7. The smallest is 1, and pairs within the
    // tolerance of it stay, so only the first is removed and the order of the others is kept.
    EXPECT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].first, Point2D(1, 0));
}

} // namespace
