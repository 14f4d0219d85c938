/*
 * Checks how a way turns its waypoints and total time into an arrival time for each waypoint, and
 * how a look-up interpolates a position between them. Arrival times are shared out by distance, so
 * the expected values follow from segment lengths. Outside a batch, an edit through the point,
 * closing and total time calls refreshes the times at once. In a batch, or after the waypoints
 * property is set, they stay stale until the next look-up.
 */
#include "scene/way.h"

#include "db/schema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using lyr::Point2D;
using lyr::Way;

namespace
{

// The total time and closing are set before the points, and no batch is started, so the times are
// already current when the way is returned. With the default total of 100, times read as
// percentages of the route.
lyr::Ref<Way> way(std::initializer_list<Point2D> points, bool closed = false, double total = 100.0)
{
    lyr::Ref<Way> w(new Way());
    w->setTotalTime(total);
    w->setClosed(closed);
    for (const Point2D& p : points) {
        w->addPoint(p);
    }
    return w;
}

void expectPoint(const Point2D& actual, const Point2D& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

struct Lookup
{
    double time;
    Point2D expected;
};

} // namespace

TEST(Way, OpenWayPositions)
{
    lyr::Ref<Way> w = way({{0, 0}, {10, 0}, {10, 10}});
    // Two segments of length 10 share 100 equally; the first entry is the start, at time 0.
    EXPECT_EQ(w->segmentTimes(), (lyr::Vector<double>{0, 50, 100}));
    // Time 25 is half way along the first segment, hence (5, 0). Time 150 is past the end, and an
    // open way stays at its last waypoint.
    for (const Lookup& row : {Lookup{25, {5, 0}}, Lookup{50, {10, 0}}, Lookup{75, {10, 5}}, Lookup{100, {10, 10}},
                              Lookup{150, {10, 10}}, Lookup{0, {0, 0}}}) {
        SCOPED_TRACE(row.time);
        expectPoint(w->getPointInTime(row.time, 0.0), row.expected);
    }
    // The callers' form: a time less 0.1 plus a delta of 0.1.
    expectPoint(w->getPointInTime(74.9, 0.1), Point2D(10, 5));
}

TEST(Way, ClosedWayWrapsAround)
{
    lyr::Ref<Way> w = way({{0, 0}, {10, 0}, {10, 10}}, true);
    // The closing segment from (10, 10) back to (0, 0) adds 10 x sqrt(2), so the length is about
    // 34.14 and the waypoints fall at about 29.29 and 58.58. The fourth time is the return to the
    // start.
    const double length = 20 + 10 * std::sqrt(2.0);
    ASSERT_EQ(w->segmentTimes().size(), 4u);
    EXPECT_NEAR(w->segmentTimes()[1], 100 * 10 / length, 1e-9);
    EXPECT_NEAR(w->segmentTimes()[2], 100 * 20 / length, 1e-9);
    EXPECT_EQ(w->segmentTimes()[3], 100.0);
    expectPoint(w->getPointInTime(100), Point2D(0, 0));
    for (double x : {1.0, 12.5, 40.0, 77.0, 99.0}) {
        SCOPED_TRACE(x);
        const Point2D once = w->getPointInTime(x);
        // One lap and three laps later the position must be the same as within the first lap.
        expectPoint(w->getPointInTime(100 + x), once);
        expectPoint(w->getPointInTime(300 + x), once);
    }
    // Half way along the closing segment.
    const double back = (100 * 20 / length + 100) / 2;
    expectPoint(w->getPointInTime(back), Point2D(5, 5));
    // A huge time wraps without walking through every lap.
    const Point2D far = w->getPointInTime(1e300);
    // Only finiteness is checked: near 1e300 neighbouring doubles lie much further apart than a
    // lap, so no particular position is meaningful.
    EXPECT_TRUE(std::isfinite(far.x()) && std::isfinite(far.y()));
}

TEST(Way, DegenerateWaysNeverDivideByZeroOrLoop)
{
    struct Row
    {
        const char* what;
        lyr::Ref<Way> way;
        double time;
        Point2D expected;
    };
    // Without a positive total time a closed way stands at its first waypoint, while an open one
    // counts as finished and gives its last. A negative time is held at the start and not wrapped:
    // wrapping -5 to 95 would give (1, 0) on the closed way. The not-a-number row starts at (1, 0)
    // so that its result differs from the (0, 0) of an empty way.
    const Row rows[] = {
        {"no waypoints", way({}), 10, {0, 0}},
        {"one waypoint", way({{3, 4}}), 1e9, {3, 4}},
        {"all waypoints coincide", way({{2, 2}, {2, 2}, {2, 2}}), 30, {2, 2}},
        {"all coincide, closed", way({{2, 2}, {2, 2}}, true), 130, {2, 2}},
        {"closed, total time 0", way({{0, 0}, {10, 0}}, true, 0.0), 5, {0, 0}},
        {"closed, negative total time", way({{0, 0}, {10, 0}}, true, -50.0), 5, {0, 0}},
        {"open, total time 0", way({{0, 0}, {10, 0}}, false, 0.0), 5, {10, 0}},
        {"negative time", way({{0, 0}, {10, 0}}), -5, {0, 0}},
        {"negative time, closed", way({{0, 0}, {10, 0}}, true), -5, {0, 0}},
        {"not a number", way({{1, 0}, {10, 0}}), std::numeric_limits<double>::quiet_NaN(), {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectPoint(row.way->getPointInTime(row.time), row.expected);
    }
}

TEST(Way, EditingInABatchRebuildsOnceAtTheFirstLookup)
{
    lyr::Ref<Way> batch(new Way());
    batch->startConstruction();
    batch->addPoint({0, 0});
    batch->addPoint({10, 0});
    batch->addPoint({10, 10});
    // Three points are in, but the open batch holds back the rebuild, so there are no times yet.
    EXPECT_TRUE(batch->segmentTimes().empty());
    lyr::Ref<Way> direct = way({{0, 0}, {10, 0}, {10, 10}});
    // The look-up at 0 already has to rebuild; the later ones use the times it made.
    for (double t : {0.0, 30.0, 60.0, 100.0}) {
        expectPoint(batch->getPointInTime(t), direct->getPointInTime(t));
    }
    EXPECT_EQ(batch->segmentTimes(), direct->segmentTimes());
}

TEST(Way, EditsAndTotalTime)
{
    lyr::Ref<Way> w = way({{0, 0}, {10, 0}, {10, 10}});
    w->setTotalTime(200);
    // A new total rescales the existing times: 50 becomes 100 and 100 becomes 200.
    EXPECT_EQ(w->segmentTimes(), (lyr::Vector<double>{0, 100, 200}));
    expectPoint(w->getPointInTime(150), Point2D(10, 5));

    w->insertPoint(99, {20, 10});  // past the end: appended
    EXPECT_EQ(w->wayPoints().back(), Point2D(20, 10));
    w->insertPoint(0, {-10, 0});
    EXPECT_EQ(w->wayPoints().front(), Point2D(-10, 0));
    EXPECT_EQ(w->segmentTimes().size(), 5u);
    w->removePoint(0);
    w->removePoint(10);  // nothing
    // Five points less the first; index 10 does not exist, so removing it changes nothing.
    EXPECT_EQ(w->wayPoints().size(), 4u);
    w->setPoint(3, {10, 20});
    EXPECT_EQ(w->wayPoints()[3], Point2D(10, 20));
    // Out of range: refused.
    const lyr::Vector<Point2D> before = w->wayPoints();
    // Index 4 equals the number of points. insertPoint would append there, but setPoint replaces
    // existing points only.
    w->setPoint(4, {1, 1});
    w->setPoint(-1, {1, 1});
    EXPECT_EQ(w->wayPoints(), before);
    w->makeClosed();
    // Closing adds a fifth time for the way back to the first waypoint, and opening drops it
    // again.
    EXPECT_EQ(w->segmentTimes().size(), 5u);
    w->makeOpen();
    EXPECT_EQ(w->segmentTimes().size(), 4u);
}

TEST(Way, SchemaStoresTheWaypointsAndLoadRebuildsOnce)
{
    lyr::Ref<Way> w = way({{0, 0}, {10, 0}, {10, 10}});
    picojson::value saved;
    w->save(saved);
    EXPECT_EQ(saved.get("type").get<std::string>(), "lyr::Way");
    EXPECT_EQ(saved.get("totaltime").get<double>(), 100.0);
    EXPECT_FALSE(saved.get("closed").get<bool>());
    ASSERT_TRUE(saved.get("waypoints").is<picojson::array>());

    lyr::Ref<Way> loaded(new Way());
    ASSERT_TRUE(loaded->load(saved));
    EXPECT_EQ(loaded->wayPoints(), w->wayPoints());
    EXPECT_EQ(loaded->segmentTimes(), w->segmentTimes());

    // The property stores a new list without rebuilding; the next look-up rebuilds first.
    lyr::Vector<Point2D> longer{{0, 0}, {0, 10}, {0, 20}, {0, 30}};
    ASSERT_TRUE(loaded->setProperty("waypoints", longer));
    // Still the three old times, although four waypoints are stored.
    EXPECT_EQ(loaded->segmentTimes().size(), 3u);
    // The new route is 30 long, so half of the total time 100 is 15 along it.
    expectPoint(loaded->getPointInTime(50), Point2D(0, 15));
    EXPECT_EQ(loaded->segmentTimes().size(), 4u);

    for (const char* key : {"totaltime", "closed", "waypoints"}) {
        SCOPED_TRACE(key);
        picojson::value missing = saved;
        missing.get<picojson::object>().erase(key);
        EXPECT_FALSE(lyr::Ref<Way>(new Way())->load(missing));
    }
}
