/*
 * Compares three ways of finding a collision within one step: looking at the end only, looking at
 * evenly spaced samples, and sweeping a hull from start to end. Each table row describes two
 * circles on the x axis, and check() builds them with the detector's own sample count before
 * asking for the time of the hit. The reported time also shows which rule answered, for example dt
 * for an end-of-step test and dt / 2 for a sweep.
 */
#include "p2d/collisiondetector.h"

#include "p2d/body.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

namespace
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::BroadCollisionDetector;
using lyr::p2d::Circle;
using lyr::p2d::CollisionDetector;
using lyr::p2d::MultisamplingCollisionDetector;
using lyr::p2d::SimpleCollisionDetector;

/// A circle body at x moving along x, with the detector's samples built for a step of dt.
lyr::Ref<Body> mover(double x, double vx, double r, int samples, double dt)
{
    // The sampling count has to be set before buildCaches, which prepares the positions the
    // detector reads.
    lyr::Ref<Body> body(new Body());
    body->setShape(new Circle(Point2D(0, 0), r));
    body->setCurrentPosition(Point2D(x, 0));
    body->setCurrentTangentialVelocity(Point2D(vx, 0));
    body->setSamplingCount(samples);
    body->buildCaches(dt);
    return body;
}

lyr::Ref<Body> wall(lyr::p2d::BoundType type, double position, double dt)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new lyr::p2d::Bound(type, position));
    body->setSamplingCount(1);
    body->buildCaches(dt);
    return body;
}

// The time is compared only for rows that expect a hit.
struct Row
{
    const char* name;
    double x1, v1, x2, v2;
    bool hit;
    double time;
};

void check(CollisionDetector& detector, const Row& row, double dt, double r = 1)
{
    SCOPED_TRACE(row.name);
    auto a = mover(row.x1, row.v1, r, detector.sampleCount(), dt);
    auto b = mover(row.x2, row.v2, r, detector.sampleCount(), dt);
    const lyr::Maybe<double> t = detector.collides(a.get(), b.get(), dt);
    // Stops this row before value() is read from an empty result; the caller's loop still goes on
    // to the next row.
    ASSERT_EQ(t.exists(), row.hit);
    if (row.hit) {
        EXPECT_NEAR(t.value(), row.time, 1e-12);
    }
}

TEST(CollisionDetector, Simple)
{
    lyr::Ref<SimpleCollisionDetector> d(new SimpleCollisionDetector());
    const double dt = 0.1;
    // In the first row the mover ends at x = 1, exactly 2 from the other centre, so touching
    // counts. In the second it ends at -10, and the overlap at the start is not seen.
    const Row rows[] = {
        {"overlap at the end", 0, 10, 3, 0, true, dt},
        {"overlap at the start only", 0, -100, 1.5, 0, false, 0},
        {"never", 0, 0, 5, 0, false, 0},
    };
    for (const Row& row : rows) {
        check(*d, row, dt);
    }
    EXPECT_EQ(d->sampleCount(), 1);
    EXPECT_EQ(d->metaData()->name(), "lyr::p2d::SimpleCollisionDetector");
}

TEST(CollisionDetector, Multisampling)
{
    lyr::Ref<MultisamplingCollisionDetector> d(new MultisamplingCollisionDetector(4));
    const double dt = 0.02;
    // Radius 1, gap 2 at the start; moving 100 per unit of time: 0.5 per sample.
    const Row rows[] = {
        {"first overlap at the third sample", 0, 100, 3.4, 0, true, 0.015},
        {"overlap at the start", 0, 0, 1.5, 0, true, 0},
        {"passes between two samples", 0, 1000, 7.5, 0, false, 0},
        {"never", 0, 0, 5, 0, false, 0},
    };
    for (const Row& row : rows) {
        // The fast row uses radius 0.1 and moves 5 per sample, so the samples at x = 5 and x = 10
        // both lie 2.5 from the body at 7.5. In the first row the third sample is at x = 1.5,
        // which is 1.9 from 3.4 and the first distance below 2.
        check(*d, row, dt, row.v1 == 1000 ? 0.1 : 1);
    }
    EXPECT_EQ(d->sampleCount(), 4);

    // Zero samples behaves as one: the start and the end.
    lyr::Ref<MultisamplingCollisionDetector> one(new MultisamplingCollisionDetector(0));
    EXPECT_EQ(one->sampleCount(), 1);
    check(*one, {"end", 0, 100, 3.4, 0, true, dt}, dt);
}

TEST(CollisionDetector, Broad)
{
    lyr::Ref<BroadCollisionDetector> d(new BroadCollisionDetector());
    const double dt = 0.1;
    // The first slow row ends 1.95 apart. The first fast row sweeps from x = 0 to 10 across the
    // body at 6, though its end position is 4 away from it.
    const Row rows[] = {
        // Slow: the simple detector's end-of-step answer.
        {"slow, overlapping at the end", 0, 1, 2.05, 0, true, dt},
        {"slow, apart", 0, 1, 3, 0, false, 0},
        // Fast: the swept hull from start to end touches the other body.
        {"fast, swept through", 0, 100, 6, 0, true, dt / 2},
        {"fast, apart", 0, 100, 30, 0, false, 0},
    };
    for (const Row& row : rows) {
        check(*d, row, dt);
    }
    // With dt >= 1 even slow bodies are swept.
    check(*d, {"dt 1: swept", 0, 0.5, 2.2, 0, true, 0.5}, 1.0);

    // The ball ends at x = 105, past the right bound. Against a bound the answer is dt even for a
    // fast body, not dt / 2.
    auto ball = mover(5, 1000, 1, 1, dt);
    auto left = wall(lyr::p2d::BT_LEFT, 0, dt);
    auto right = wall(lyr::p2d::BT_RIGHT, 10, dt);
    EXPECT_FALSE(d->collides(left.get(), ball.get(), dt).exists());
    EXPECT_EQ(d->collides(ball.get(), right.get(), dt).value(), dt);
    EXPECT_TRUE(d->collides(left.get(), right.get(), dt).exists() == false);
    // Two bounds collide only when the sides they leave free do not meet: left at 0 and right at
    // 10 leave a gap, right at -1 does not.
    auto farRight = wall(lyr::p2d::BT_RIGHT, -1, dt);
    EXPECT_EQ(d->collides(left.get(), farRight.get(), dt).value(), dt);

    // A horizontal line swept along itself covers both its start and its end.
    for (const double vx : {-100.0, 100.0}) {
        SCOPED_TRACE(vx);
        lyr::Ref<Body> line(new Body());
        line->setShape(new lyr::p2d::Line(Point2D(0, 0), Point2D(10, 0)));
        line->setCurrentTangentialVelocity(Point2D(vx, 0));
        line->setSamplingCount(1);
        line->buildCaches(dt);
        const double aheadOfStart = vx < 0 ? -5 : 15;
        const double behindEnd = vx < 0 ? 8 : 2;  // in the start position only
        for (const double x : {aheadOfStart, behindEnd}) {
            auto still = mover(x, 0, 0.5, 1, dt);
            // Both argument orders are tried, as the swept body may be either one.
            EXPECT_TRUE(d->collides(line.get(), still.get(), dt).exists()) << x;
            EXPECT_TRUE(d->collides(still.get(), line.get(), dt).exists()) << x;
        }
    }
}

} // namespace
