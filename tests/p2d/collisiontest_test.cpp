/*
 * Checks collision answers for pairs of rectangles, circles, lines and bounds, and the dispatch
 * that picks the test for a pair. The helpers hand out each shape as a pointer to the common base,
 * so invoke has to find the concrete types at run time. A table of pairs runs in both argument
 * orders through one CollisionTest, and two pairs are compared with the static tests called
 * directly. The remaining cases cover a dispatcher without entries and the rule that a warmed-up
 * table allocates nothing more.
 */
#include "p2d/collisiontest.h"

#include "p2dtesthelpers.h"

#include "tests/support/countingallocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using lyr::Point2D;
using lyr::p2d::Bound;
using lyr::p2d::BoundType;
using lyr::p2d::Circle;
using lyr::p2d::CollisionShape;
using lyr::p2d::CollisionTest;
using lyr::p2d::Line;
using lyr::p2d::Rectangle;
using p2dtest::box;
using Shape = std::shared_ptr<CollisionShape>;

Shape rect(double x1, double y1, double x2, double y2)
{
    return std::make_shared<Rectangle>(box(x1, y1, x2, y2));
}
Shape circle(double x, double y, double r)
{
    return std::make_shared<Circle>(Point2D(x, y), r);
}
Shape line(double x1, double y1, double x2, double y2)
{
    return std::make_shared<Line>(Point2D(x1, y1), Point2D(x2, y2));
}
Shape bound(BoundType t, double p)
{
    return std::make_shared<Bound>(t, p);
}

struct PairRow
{
    const char* name;
    Shape a;
    Shape b;
    bool collides;
};

TEST(CollisionTest, EveryPairAndItsMirror)
{
    using namespace lyr::p2d;
    // The diagonal row puts the second centre at distance 2d = 2.0000002 against a radius sum of
    // 2, a gap of 2e-7 that still counts as touching. Its offset per axis is only about 1.414, so
    // the boxes around the circles overlap. In the horizontal row the boxes themselves are 1e-7
    // apart, and the answer is false despite the smaller gap.
    const double d = 1.0 + 1e-7;
    const double k = 0.7071067811865476;
    // A bound covers its line and everything beyond it: left 0 and right 1 leave a gap, while down
    // 2 and up 1 share the strip from 1 to 2. The circle at (3, 2.3) overlaps the rectangle's box,
    // yet corner (2, 2) is sqrt(1.09), about 1.044, away and the radius is 1.
    const PairRow rows[] = {
        {"R-R overlap", rect(0, 0, 2, 2), rect(1, 1, 3, 3), true},
        {"R-R touching edge", rect(0, 0, 1, 1), rect(1, 0, 2, 1), true},
        {"R-R apart", rect(0, 0, 1, 1), rect(1.001, 0, 2, 1), false},
        {"R-C corner separates (3, 2.3)", rect(0, 0, 2, 2), circle(3, 2.3, 1), false},
        {"R-C near corner (2.5, 2.5)", rect(0, 0, 2, 2), circle(2.5, 2.5, 1), true},
        {"R-C apart on x", rect(0, 0, 2, 2), circle(3.5, 1, 1), false},
        {"R-L crossing", rect(0, 0, 2, 2), line(-1, 1, 3, 1), true},
        {"R-L apart", rect(0, 0, 2, 2), line(3, 0, 3, 2), false},
        {"R-L slanted apart", rect(0, 0, 2, 2), line(1.5, 3, 3, 1.5), false},
        {"C-C touching", circle(0, 0, 1), circle(3, 0, 2), true},
        {"C-C diagonal within 1e-6", circle(0, 0, 1), circle(d * k * 2, d * k * 2, 1), true},
        {"C-C diagonal 1e-3 apart", circle(0, 0, 1), circle((2.001) * k, (2.001) * k, 1), false},
        {"C-C horizontal 1e-7 apart: pre-test", circle(0, 0, 1), circle(2 + 1e-7, 0, 1), false},
        {"C-L crossing", circle(0, 0, 1), line(-2, 0.5, 2, 0.5), true},
        {"C-L apart", circle(0, 0, 1), line(-2, 1.5, 2, 1.5), false},
        {"C-L beyond end", circle(0, 0, 1), line(1.5, 0, 3, 0), false},
        {"L-L crossing", line(0, 0, 2, 2), line(0, 2, 2, 0), true},
        {"L-L parallel", line(0, 0, 2, 0), line(0, 1, 2, 1), false},
        {"L-L degenerate on other", line(1, 0, 1, 0), line(0, 0, 2, 0), true},
        {"L-L degenerate off", line(1, 1, 1, 1), line(0, 0, 2, 0), false},
        {"B-R left reaches", bound(BT_LEFT, 0), rect(-0.5, 0, 1, 1), true},
        {"B-R left misses", bound(BT_LEFT, 0), rect(0.5, 0, 1, 1), false},
        {"B-R up on its line", bound(BT_UP, 1), rect(0, 0, 1, 1), true},
        {"B-C right", bound(BT_RIGHT, 10), circle(9.5, 0, 0.5), true},
        {"B-C right misses", bound(BT_RIGHT, 10), circle(9, 0, 0.5), false},
        {"B-C down", bound(BT_DOWN, 0), circle(0, 0.5, 0.4), false},
        {"B-C unknown type", bound(static_cast<BoundType>(7), 0), circle(0, 0, 5), false},
        {"B-L line on the up bound", bound(BT_UP, 2), line(0, 2, 5, 2), true},
        {"B-L down misses", bound(BT_DOWN, 0), line(0, 1, 5, 2), false},
        {"B-B left 0 right 0", bound(BT_LEFT, 0), bound(BT_RIGHT, 0), true},
        {"B-B left 0 right 1", bound(BT_LEFT, 0), bound(BT_RIGHT, 1), false},
        {"B-B down up", bound(BT_DOWN, 2), bound(BT_UP, 1), true},
        {"B-B crossing", bound(BT_DOWN, 0), bound(BT_LEFT, -100), true},
        {"B-B same type", bound(BT_UP, 0), bound(BT_UP, 100), true},
        {"B-B unknown type", bound(static_cast<BoundType>(9), 0), bound(BT_UP, 0), false},
    };
    CollisionTest test;
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(test.invoke(row.a.get(), row.b.get()), row.collides);
        EXPECT_EQ(test.invoke(row.b.get(), row.a.get()), row.collides) << "mirror";
    }
}

TEST(CollisionTest, DispatchReachesTheNamedTest)
{
    Circle c(Point2D(3, 2.3), 1);
    Rectangle r = box(0, 0, 2, 2);
    Line l(Point2D(0, 0), Point2D(1, 0));
    Bound b(lyr::p2d::BT_UP, 0);
    CollisionTest test;
    // The static tests take their arguments in one fixed order, so invoke gets them reversed here
    // and has to swap them back.
    EXPECT_EQ(test.invoke(&c, &r), CollisionTest::collidesRtoC(&r, &c));
    EXPECT_EQ(test.invoke(&l, &b), CollisionTest::collidesBtoL(&b, &l));
}

// Derives from the dispatcher without registering a pair test, so a lookup finds no entry.
class EmptyTable : public lyr::p2d::CollisionMultiMethod<bool>
{
};

TEST(CollisionTest, EmptyTableAnswersFalse)
{
    EmptyTable table;
    Circle a;
    Line b;
    EXPECT_FALSE(table.invoke(&a, &b));
    EXPECT_FALSE(table.invoke(&b, &b));
}

// Warmed up by a first pair test, or filled beforehand by prepare (a second prepare keeps the table).
class PairTestsDoNotAllocateAfterWarmUp : public testing::TestWithParam<bool>
{
};

TEST_P(PairTestsDoNotAllocateAfterWarmUp, OverEveryPair)
{
    // The shapes all meet one another and themselves: rectangle, circle and line each start at x =
    // 0, inside the left bound at 1. Four by four ordered pairs therefore give 16 hits. They are
    // built before any count is taken.
    const Shape shapes[] = {rect(0, 0, 2, 2), circle(1, 1, 1), line(0, 0, 3, 3), bound(lyr::p2d::BT_LEFT, 1)};
    CollisionTest test;
    if (GetParam()) {
        test.prepare();
        const long filled = lyrtest::allocationCount();
        test.prepare();
        EXPECT_EQ(lyrtest::allocationCount() - filled, 0);
    } else {
        // One pair has to fill the whole table, because the loop below also meets pairs not tested
        // before.
        test.invoke(shapes[0].get(), shapes[1].get());
    }
    const long before = lyrtest::allocationCount();
    int hits = 0;
    for (const Shape& a : shapes) {
        for (const Shape& b : shapes) {
            hits += test.invoke(a.get(), b.get()) ? 1 : 0;
        }
    }
    EXPECT_EQ(lyrtest::allocationCount() - before, 0);
    EXPECT_EQ(hits, 16);
    // The counter does see allocations.
    auto sample = std::make_unique<lyr::p2d::Circle>();
    // Without this, a counter stuck at zero would pass the checks above.
    EXPECT_GT(lyrtest::allocationCount() - before, 0);
}
INSTANTIATE_TEST_SUITE_P(CollisionTest, PairTestsDoNotAllocateAfterWarmUp, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Prepared") : std::string("FirstInvoke");
                         });

} // namespace
