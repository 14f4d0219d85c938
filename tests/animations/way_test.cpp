/*
 * Moves a node along a way of timed points and checks where its centre ends up. The way is driven
 * either by an instance that holds it directly or by an animation that finds it through a link.
 * Each test builds its own world, with a straight way from x 0 to x 100 in 1000 ms and a node
 * centred on the origin. Time passes only when a frame advances the manual clock and then
 * processes the animations, so each position belongs to a known moment.
 */
#include "animations/animationsanimations.h"
#include "animations/animationsway.h"
#include "os/clock.h"
#include "scene/way.h"
#include "testobjects.h"

#include <gtest/gtest.h>

namespace
{

using namespace lyr::animations;

struct WayWorld
{
    WayWorld()
    {
        way->addPoint(lyr::Point2D(0, 0));
        way->addPoint(lyr::Point2D(100, 0));
        way->setTotalTime(1000);
        node->area = lyr::Rect2D(lyr::Point2D(-1, -1), lyr::Point2D(1, 1));
    }
    void frame(double ms)
    {
        clock.advance(ms);
        animations.process();
    }
    lyr::os::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed before that clock.
    lyr::os::ScopedClock scoped{&clock};
    lyr::Ref<lyr::Way> way = lyr::makeRef<lyr::Way>();
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
    Animations animations;
};

TEST(WayInstance, OpenWaysFinishAndClosedWaysWrap)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        WayWorld w;
        w.way->setClosed(closed);
        auto instance = lyr::makeRef<WayInstance>();
        instance->setWay(w.way.get());
        instance->setObject(w.node.get());
        w.animations.add(instance.get());
        w.frame(0);
        EXPECT_TRUE(instance->started());
        w.frame(250);
        const double at250 = w.node->center().x();
        EXPECT_GT(at250, 0);
        // With the 250 ms before it this makes 2500 ms, two full turns of 1000 ms and a half, so
        // the closed way stands at 500 ms.
        w.frame(2250);  // 2500 ms
        if (closed) {
            EXPECT_FALSE(instance->finished());
            w.frame(0);
            EXPECT_NEAR(w.way->getPointInTime(500).x(), w.node->center().x(), 1e-9);
        } else {
            EXPECT_TRUE(instance->finished());
            EXPECT_EQ(0.0, w.node->center().x());  // restored
        }
    }
}

TEST(WayInstance, NoWayOrAZeroTimeWayEndsAtTheStart)
{
    WayWorld w;
    int ended = 0;
    auto none = lyr::makeRef<WayInstance>();
    none->setObject(w.node.get());
    none->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    auto zero = lyr::makeRef<WayInstance>();
    auto flat = lyr::makeRef<lyr::Way>();
    flat->addPoint(lyr::Point2D(5, 5));
    flat->setTotalTime(0);
    zero->setWay(flat.get());
    zero->setObject(w.node.get());
    zero->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    w.animations.add(none.get());
    w.animations.add(zero.get());
    w.frame(0);
    EXPECT_EQ(2, ended);
    EXPECT_EQ(0u, w.animations.count());
    EXPECT_EQ(0.0, w.node->center().x());
}

TEST(WayMoving, TakesTheWaysTimeAndEndsWhenTheWayGoesAway)
{
    WayWorld w;
    auto moving = lyr::makeRef<WayMoving>();
    // This time is replaced: after setWay the animation reports the way's 1000 ms instead of 5.
    moving->setTime(5);
    moving->setWay(w.way.get());
    EXPECT_TRUE(moving->applicableTo(w.node.get()));
    EXPECT_EQ(1000, moving->time());
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(moving.get());
    instance->setObject(w.node.get());
    int ended = 0;
    instance->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    w.animations.add(instance.get());
    w.frame(0);
    w.frame(500);
    EXPECT_NEAR(50, w.node->center().x(), 1e-6);
    // The link now names nothing: the instance ends (restoring) instead of reading a missing way.
    moving->setWayObjectId(12345);
    w.frame(10);
    EXPECT_TRUE(instance->finished());
    EXPECT_EQ(1, ended);
    EXPECT_EQ(0.0, w.node->center().x());
}

} // namespace
