/*
 * Checks how point sets become convex hulls and what a finished hull answers about its sides,
 * normals, projections and collisions. The first tests feed graham_scan and its helpers directly,
 * including collinear, repeated and empty input. The later ones build ConvexHull objects either
 * through the constructor, which orders the points itself, or through uncheckedCreate, which keeps
 * them as given and so allows hulls of one point or in clockwise order. Collision cases run in
 * both directions, since the separating axis may belong to either hull.
 */
#include "p2d/convexhull.h"

#include "p2d/collisionshapes.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using lyr::Point2D;
using lyr::p2d::ConvexHull;
using lyr::p2d::graham_scan;
using Points = lyr::Vector<Point2D>;
using p2dtest::expectPoint;
using p2dtest::expectPoints;

// Each component of the unit vector along the diagonal, 1/sqrt(2).
constexpr double kB = 0.7071067811865476;

TEST(ConvexHull, GrahamScanCases)
{
    struct Row
    {
        const char* name;
        Points input;
        Points hull;
    };
    // Hulls are listed counter-clockwise from the first lowest input point, except where the input
    // lies on one horizontal line. Only true corners stay: with (2, 0) leading, (1, 0) lies on the
    // closing side from (0, 0) back to the start and is dropped. In the swept-line row the
    // extremes are 1 and -0.5, and (1, 0) leads because it comes earlier in the input.
    const Row rows[] = {
        {"square", {{1, 1}, {0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"first lowest point leads", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"collinear, middle last", {{0, 0}, {2, 0}, {1, 0}}, {{0, 0}, {2, 0}}},
        {"collinear, middle first", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {2, 0}}},
        {"collinear diagonal", {{2, 2}, {0, 0}, {1, 1}}, {{0, 0}, {2, 2}}},
        // On one horizontal line the first lowest point may lie between the others: both extremes stay,
        // led by the first input point that is one.
        {"horizontal, lead in the middle", {{1, 0}, {0, 0}, {2, 0}}, {{0, 0}, {2, 0}}},
        {"horizontal, lead in the middle, right first", {{1, 0}, {2, 0}, {0, 0}}, {{2, 0}, {0, 0}}},
        {"horizontal, swept line", {{0, 0}, {1, 0}, {-0.5, 0}, {0.5, 0}}, {{1, 0}, {-0.5, 0}}},
        {"horizontal within rounding", {{1, 0}, {0, 1e-300}, {2, 1e-300}}, {{0, 1e-300}, {2, 1e-300}}},
        {"horizontal pair", {{2, 0}, {0, 0}}, {{2, 0}, {0, 0}}},
        {"collinear with rounding", {{0.3, 0.9}, {0, 0}, {0.1, 0.3}, {0.2, 0.6}}, {{0, 0}, {0.3, 0.9}}},
        {"repeated pair", {{0, 0}, {0, 0}}, {{0, 0}}},
        {"empty", {}, {}},
        {"inside point dropped", {{0.5, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"point on an edge dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"edge point on the closing side", {{2, 0}, {1, 1}, {1, 0}, {0, 0}}, {{2, 0}, {1, 1}, {0, 0}}},
        {"repeat apart from its twin", {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"repeated corner", {{1, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectPoints(graham_scan(row.input), row.hull);
    }
}

TEST(ConvexHull, SameHullInAnyInputOrder)
{
    // One lowest point, points on two slanted edges, a repeated corner and an inside point: every order of
    // the input gives the same hull.
    const auto less = [](const Point2D& a, const Point2D& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    };
    Points input = {{1, 0}, {2, 1}, {3, 2}, {3, 2}, {1, 4}, {0, 2}, {0.5, 1}, {1, 2}};
    // next_permutation steps upwards and stops after the last order, so it visits every order only
    // when it starts from the sorted one, under the same comparison.
    std::sort(input.begin(), input.end(), less);
    const Points expected = {{1, 0}, {3, 2}, {1, 4}, {0, 2}};
    int permutations = 0;
    do {
        // ASSERT stops at the first wrong order instead of reporting thousands of them.
        ASSERT_EQ(graham_scan(input), expected) << "permutation " << permutations;
        ++permutations;
    } while (std::next_permutation(input.begin(), input.end(), less));
    // Eight points with one repeated pair have 8!/2! = 20160 distinct orders, which proves that
    // the loop did not end early.
    EXPECT_EQ(permutations, 20160);
}

TEST(ConvexHull, HelperFunctions)
{
    EXPECT_EQ(lyr::p2d::find_min_point_on_y_axis({}), -1);
    EXPECT_EQ(lyr::p2d::find_min_point_on_y_axis({{5, 5}}), 0);
    // (1, 0) and (0, 0) are equally low, and the earlier index wins.
    EXPECT_EQ(lyr::p2d::find_min_point_on_y_axis({{5, 5}, {1, 0}, {0, 0}}), 1);
    // Points closer than the tolerance count as equal and give angle 0, although the exact
    // direction here is straight up.
    EXPECT_EQ(lyr::p2d::angle(Point2D(1, 1), Point2D(1, 1 + 1e-7)), 0.0);
    // Angles run on past pi: straight down is 1.5 pi, not -pi/2.
    EXPECT_NEAR(lyr::p2d::angle(Point2D(0, 0), Point2D(0, -1)), 1.5 * M_PI, 1e-12);
    // Only a strict left turn is convex; going straight on does not count, which is how points on
    // an edge drop out of a hull.
    EXPECT_FALSE(lyr::p2d::is_convex(Point2D(0, 0), Point2D(1, 0), Point2D(2, 0)));
    EXPECT_TRUE(lyr::p2d::is_convex(Point2D(0, 0), Point2D(1, 0), Point2D(1, 1)));
    EXPECT_FALSE(lyr::p2d::is_convex(Point2D(0, 0), Point2D(1, 0), Point2D(1, -1)));

    Points neighbours = {{0, 0}, {0, 5e-7}, {1, 0}, {0, 0}};
    lyr::p2d::erase_equal_points(neighbours);
    // Only neighbours are compared. The first two points are 5e-7 apart and merge, while the last
    // one stays although it repeats the first, so the list is not treated as closed.
    EXPECT_EQ(neighbours, (Points{{0, 0}, {1, 0}, {0, 0}}));

    Points single = {{1, 1}};
    EXPECT_FALSE(lyr::p2d::erase_concave_points(single));
}

TEST(ConvexHull, SidesNormalsAndCenter)
{
    EXPECT_EQ(ConvexHull::uncheckedCreate({{1, 1}}).sides(), 0);
    const ConvexHull two = ConvexHull::uncheckedCreate({{0, 0}, {2, 0}});
    // Two points make two sides, there and back, with opposite normals; a single point makes none.
    EXPECT_EQ(two.sides(), 2);
    expectPoint(two.normal(0), Point2D(0, -1));
    expectPoint(two.normal(1), Point2D(0, 1));

    const ConvexHull square(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The last side wraps round to the first point.
    EXPECT_EQ(square.side(3).first, Point2D(0, 1));
    EXPECT_EQ(square.side(3).second, Point2D(0, 0));
    expectPoints({square.normal(0), square.normal(1), square.normal(2), square.normal(3)},
                 {{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    expectPoint(square.center(), Point2D(0.5, 0.5));
    const Point2D empty = ConvexHull().center();
    // An empty hull has no centre, and callers get NaN instead of an exception.
    EXPECT_TRUE(std::isnan(empty.x()));

    // Clockwise points given as they are: the normals still point out.
    const ConvexHull clockwise = ConvexHull::uncheckedCreate({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Side 0 runs up the left edge here. Turning its direction to the right, which gives the
    // outward normal in counter-clockwise order, would yield (1, 0) and point into the square.
    expectPoint(clockwise.normal(0), Point2D(-1, 0));
}

TEST(ConvexHull, NormalsPointOutOnNearDegenerateHulls)
{
    // Long thin slanted hulls: the side's own end points must not decide the normal's direction.
    const double slopes[] = {1e-9, 1e-5, 0.3, 1.7, 1e5};
    for (double slope : slopes) {
        for (double length : {1e-3, 1.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << "slope " << slope << " length " << length);
            const Point2D d = lyr::p2d::unit(Point2D(1, slope)) * length;
            const Point2D across = lyr::p2d::ortho(d, lyr::p2d::OVI_DEG_270) * (length * 1e-7);
            const ConvexHull hull(Points{{0.1, 0.2}, Point2D(0.1, 0.2) + d, Point2D(0.1, 0.2) + d + across,
                                         Point2D(0.1, 0.2) + across});
            const Point2D c = hull.center();
            // The count comes from the hull, because so thin a shape may not keep four corners.
            for (int i = 0; i < hull.sides(); ++i) {
                const lyr::p2d::Cutter2D s = hull.side(i);
                const Point2D mid = (s.first + s.second) / 2.0;
                // The vector from the centre to the middle of a side points outwards, so a normal
                // with a negative product would point in. Zero is allowed: in a two-sided hull
                // both middles coincide with the centre.
                EXPECT_GE(lyr::p2d::scalar(hull.normal(i), mid - c), 0.0) << "side " << i;
            }
        }
    }
}

TEST(ConvexHull, SumOfNormals)
{
    const ConvexHull square(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // From (2, 2) the right and top sides both face the point. Their normals add up to (1, 1),
    // which is scaled to unit length; from (2, 0.5) only the right side counts.
    expectPoint(square.getSumOfNormalsFor(Point2D(2, 2)), Point2D(kB, kB), 1e-12);
    expectPoint(square.getSumOfNormalsFor(Point2D(2, 0.5)), Point2D(1, 0));
    expectPoint(ConvexHull::uncheckedCreate({{1, 1}}).getSumOfNormalsFor(Point2D(2, 2)), Point2D(0, 0));
}

TEST(ConvexHull, ProjectionAndUnion)
{
    const ConvexHull square(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const lyr::p2d::Interval i = square.project(Point2D(2, 0));
    EXPECT_EQ(i.first, 0.0);
    // Projections are measured in lengths of the axis: the corner (1, 0) gives a product of 2,
    // divided by the squared length 4.
    EXPECT_EQ(i.second, 0.5);
    const lyr::p2d::Interval none = ConvexHull().project(Point2D(1, 0));
    EXPECT_EQ(none.first, 0.0);
    EXPECT_EQ(none.second, 0.0);

    const ConvexHull moved(Points{{2, 0}, {3, 0}, {3, 1}, {2, 1}});
    // The union is the hull around both squares, so the gap between x = 1 and x = 2 is filled.
    expectPoints(ConvexHull::getUnion(square, moved).pointList(), {{0, 0}, {3, 0}, {3, 1}, {0, 1}});

    ConvexHull fromShapes;
    const lyr::p2d::Circle c(Point2D(0, 0), 1);
    fromShapes.insertPointsFromShape(&c);
    EXPECT_EQ(fromShapes.points(), 8);
    fromShapes.buildHull();
    // After buildHull the list starts at the lowest point, so its y equals the lower end of the
    // projection on the y axis.
    EXPECT_EQ(fromShapes.pointList()[0].y(), fromShapes.project(Point2D(0, 1)).first);
}

TEST(ConvexHull, Collides)
{
    const ConvexHull a(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Row
    {
        const char* name;
        ConvexHull other;
        bool collides;
    };
    // In the diagonal row both hulls touch at 1 on the x and y axes, so only the slanted side
    // separates them: along (1, 1) the square ends at 2 and the triangle starts at 2.6. That axis
    // comes from the other hull's normals.
    const Row rows[] = {
        {"touching along an edge", ConvexHull(Points{{1, 0}, {2, 0}, {2, 1}, {1, 1}}), true},
        {"1e-3 apart", ConvexHull(Points{{1.001, 0}, {2, 0}, {2, 1}, {1.001, 1}}), false},
        {"overlapping diamond", ConvexHull(Points{{1.4, 0.5}, {0.9, 0}, {0.4, 0.5}, {0.9, 1}}), true},
        {"separated on a diagonal only", ConvexHull(Points{{1.6, 1}, {1, 1.6}, {2, 2}}), false},
        {"empty hull", ConvexHull(), false},
        {"one point inside", ConvexHull::uncheckedCreate({{0.5, 0.5}}), true},
        {"one point outside", ConvexHull::uncheckedCreate({{1.5, 0.5}}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a.collides(row.other), row.collides);
        EXPECT_EQ(row.other.collides(a), row.collides);
    }
    // Neither hull has a side to supply an axis, so the points themselves are compared within the
    // tolerance.
    const ConvexHull p = ConvexHull::uncheckedCreate({{1, 1}});
    EXPECT_TRUE(p.collides(ConvexHull::uncheckedCreate({{1, 1 + 5e-7}})));
    EXPECT_FALSE(p.collides(ConvexHull::uncheckedCreate({{1, 1.001}})));
}

TEST(ConvexHull, TryInsertAxle)
{
    const ConvexHull h;
    lyr::Vector<Point2D> axes;
    h.tryInsertAxle(axes, Point2D(1, 0));
    h.tryInsertAxle(axes, Point2D(1, 5e-7));
    h.tryInsertAxle(axes, Point2D(-1, 0));
    // The near-copy of (1, 0) is dropped, but the opposite direction is kept as an axis of its
    // own.
    EXPECT_EQ(axes, (lyr::Vector<Point2D>{{1, 0}, {-1, 0}}));
}

} // namespace
