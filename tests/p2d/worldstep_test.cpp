/*
 * Steps a world holding one body and checks the motion in numbers: constant forces, impulses,
 * scheduled changes and the length of the step itself. Forces act within a step, while scheduled
 * positions, velocities and forces take hold at its end. The later tests cover the tie between
 * body and world: leaving, joining a second world, and a world that dies first. The number tests
 * start from the fixture's body at rest at the origin, so expected values can be worked out by
 * hand.
 */
#include "log/log.h"
#include "log/target.h"
#include "p2d/body.h"
#include "p2d/convexhull.h"
#include "p2d/world.h"

#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::Circle;
using lyr::p2d::Force;
using lyr::p2d::ImpulseForce;
using lyr::p2d::Vector;
using lyr::p2d::World;
using p2dtest::expectPoint;

// The body is a circle of radius 1 that has joined the world through addBodyNow, so it is in the
// group p2d::Body, which later tests name.
struct StepFixture : testing::Test
{
    StepFixture()
    {
        body->setShape(new Circle(Point2D(0, 0), 1));
        world->addBodyNow(body.get());
    }
    lyr::Ref<World> world{new World()};
    lyr::Ref<Body> body{new Body()};
};

TEST_F(StepFixture, ConstantForceActsTwiceThroughTheCachedAcceleration)
{
    const double dt = 0.1;
    body->setCurrentTangentialVelocity(Point2D(1, 0));
    body->addForce(new Force<Vector>(Point2D(0, 3)));
    world->stepNow(dt);
    // 2F dt for the velocity, v dt + F dt^2 for the position.
    expectPoint(body->tangentialVelocity(), Point2D(1, 2 * 3 * dt));
    expectPoint(body->position(), Point2D(dt, 3 * dt * dt));
    expectPoint(body->currentShape()->center(), body->position());
}

TEST_F(StepFixture, NoForcesMovesByVelocityEvenWithACachedAcceleration)
{
    body->setCurrentTangentialVelocity(Point2D(2, 0));
    // A large value that would show at once if it were used: without forces the delta is 2 * 0.5 =
    // 1 in x and nothing in y.
    body->tangentialMovement().m_cached_acceleration.setValue(Point2D(100, 100));
    // Drops a delta computed earlier, so that the call below works it out afresh.
    body->tangentialMovement().invalidateDelta();
    EXPECT_EQ(body->tangentialMovement().positionDelta(0.5, 0.5), Point2D(1, 0));
}

TEST_F(StepFixture, InfiniteWeightIgnoresForces)
{
    body->setWeight(lyr::p2d::Weight::infinite());
    body->addForce(new Force<Vector>(Point2D(0, 3)));
    world->stepNow(0.1);
    expectPoint(body->tangentialVelocity(), Point2D(0, 0));
    expectPoint(body->position(), Point2D(0, 0));
}

TEST_F(StepFixture, ImpulsesActOnce)
{
    // The type of the value decides what is pushed: a vector changes the linear velocity, a double
    // the angular one.
    body->addForce(new ImpulseForce<Vector>(Point2D(1, 0)));
    body->addForce(new ImpulseForce<double>(1.0));
    world->stepNow(0.5);
    // The impulse adds its full value once, neither scaled by the step of 0.5 nor doubled like a
    // constant force.
    expectPoint(body->tangentialVelocity(), Point2D(1, 0));
    EXPECT_DOUBLE_EQ(body->angularVelocity(), 1.0);
    EXPECT_TRUE(body->tangentialForcesList().empty());
    // The angular impulse ends like the linear one.
    EXPECT_TRUE(body->angularForcesList().empty());
    world->stepNow(0.5);
    expectPoint(body->tangentialVelocity(), Point2D(1, 0));
    EXPECT_DOUBLE_EQ(body->angularVelocity(), 1.0);
}

TEST_F(StepFixture, AngularForceThatDiesLeavesItsList)
{
    lyr::Ref<Force<double>> spin(new Force<double>(1.0));
    body->addForce(spin.get());
    // The force dies while it is still listed; the next step takes it out and releases the list's
    // reference.
    spin->die();
    world->stepNow(0.1);
    EXPECT_TRUE(body->angularForcesList().empty());
    EXPECT_EQ(spin->refsCount(), 1);
}

TEST_F(StepFixture, ScheduledAdditions)
{
    lyr::Ref<Force<Vector>> soon(new Force<Vector>(Point2D(1, 0)));
    lyr::Ref<Force<Vector>> later(new Force<Vector>(Point2D(0, 1)));
    // Delays count from now: 0.05 falls within the first step of 0.1, while 0.5 is still ahead
    // after both steps.
    body->sheduleAddForce(soon.get(), 0.05);
    body->sheduleAddForce(later.get(), 0.5);
    world->stepNow(0.1);
    // Added at the end of the step: no effect yet.
    expectPoint(body->tangentialVelocity(), Point2D(0, 0));
    ASSERT_EQ(body->tangentialForcesList().size(), 1u);
    EXPECT_EQ(body->tangentialForcesList()[0], soon.get());
    world->stepNow(0.1);
    // 2 * 1 * 0.1, the first step in which the force acts.
    expectPoint(body->tangentialVelocity(), Point2D(0.2, 0));
    EXPECT_EQ(body->tangentialForcesList().size(), 1u);
    // The test and the schedule hold it. Clearing the forces empties the schedule too, not only
    // the active list.
    EXPECT_EQ(later->refsCount(), 2);
    body->clearForces();
    EXPECT_EQ(later->refsCount(), 1);
    EXPECT_EQ(soon->refsCount(), 1);
}

TEST_F(StepFixture, ScheduledPositionJumpsAtTheEndAndListenersGetTheJump)
{
    lyr::Vector<Point2D> deltas;
    body->addMoveListener(
        new lyr::p2d::LambdaMovementDeltaListener<Vector>([&deltas](const Vector& d) { deltas.push_back(d); }));
    body->setCurrentTangentialVelocity(Point2D(10, 0));
    body->shedulePosition(Point2D(3, 4));
    // A scheduled position replaces motion by velocity for the whole step; otherwise the delta
    // here would be 10 * 0.05 = 0.5.
    EXPECT_EQ(body->tangentialMovement().positionDelta(0.05, 0.1), Point2D(0, 0));
    world->stepNow(0.1);
    EXPECT_EQ(body->position(), Point2D(3, 4));
    ASSERT_EQ(deltas.size(), 1u);
    // Listeners get one delta from the old position to the new one, with no share for the
    // velocity.
    EXPECT_EQ(deltas[0], Point2D(3, 4));
    expectPoint(body->currentShape()->center(), Point2D(3, 4));
    EXPECT_FALSE(body->willPositionChange());
    // The velocity is unchanged by the jump.
    EXPECT_EQ(body->tangentialVelocity(), Point2D(10, 0));
}

TEST_F(StepFixture, ScheduledVelocityTakesEffectAtTheEnd)
{
    body->setCurrentTangentialVelocity(Point2D(1, 0));
    body->sheduleTangentialVelocity(Point2D(0, 5));
    // The old velocity holds through the whole step, hence the position 0.1 below; the new one
    // first moves the body in the next step.
    EXPECT_EQ(body->tangentialVelocityAt(0.05), Point2D(1, 0));
    world->stepNow(0.1);
    expectPoint(body->position(), Point2D(0.1, 0));
    EXPECT_EQ(body->tangentialVelocity(), Point2D(0, 5));
    EXPECT_FALSE(body->willTangentialVelocityChange());
}

TEST_F(StepFixture, BodyLeavingTheWorldForgetsIt)
{
    EXPECT_EQ(body->world(), world.get());
    world->removeBodyNow(body.get());
    EXPECT_EQ(body->world(), nullptr);
    expectPoint(body->positionAt(1.0), body->position());

    world->addBodyNow(body.get());
    auto* circle = static_cast<Circle*>(body->currentShape());
    // Joining a world gives the circle that world's transformer.
    EXPECT_EQ(circle->transformer(), world->transformer());
    // The body outlives its world, so both its world pointer and the circle's transformer must be
    // reset, or they would point at freed objects. The circle falls back to the shared
    // transformer.
    world = nullptr;
    EXPECT_EQ(body->world(), nullptr);
    EXPECT_EQ(circle->transformer(), lyr::p2d::CircleToHullTransformer::ref());
    EXPECT_EQ(body->refsCount(), 1);
}

// A level change fills the next world before dropping the old one: a body in both belongs to the world it
// joined last, whatever the other does, and keeps that world's transformer.
TEST_F(StepFixture, ABodySharedByTwoWorldsKeepsTheOneItJoinedLast)
{
    const struct
    {
        const char* name;
        // The old world is passed by reference so that the last row can release it.
        void (*leave)(lyr::Ref<World>& old, Body* body);
    } rows[] = {
        {"remove the body", [](lyr::Ref<World>& old, Body* b) { old->removeBodyNow(b); }},
        {"remove it from its group", [](lyr::Ref<World>& old, Body* b) { old->removeBodyFromGroupNow("p2d::Body", b); }},
        {"clear the bodies", [](lyr::Ref<World>& old, Body*) { old->clearBodiesNow(); }},
        {"clear the world", [](lyr::Ref<World>& old, Body*) { old->clearNow(); }},
        {"drop the world", [](lyr::Ref<World>& old, Body*) { old = lyr::Ref<World>(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lyr::Ref<World> old(new World());
        lyr::Ref<World> next(new World());
        // The order matters: next is joined last and must win whatever happens to old.
        old->addBodyNow(body.get());
        next->addBodyNow(body.get());
        row.leave(old, body.get());
        EXPECT_EQ(body->world(), next.get());
        EXPECT_EQ(static_cast<Circle*>(body->currentShape())->transformer(), next->transformer());
        // A handler of the next world removes the body through the world it names.
        lyr::Ref<Body> other(new Body());
        other->setShape(new Circle(Point2D(0, 0), 1));
        // Placed on top of the body so that the two collide in the very next step.
        other->setCurrentPosition(body->position());
        next->addBodyToGroupNow("other", other.get());
        next->addHandlerNow("p2d::Body", "other",
                            new lyr::p2d::UntypedCollisionHandler([](const lyr::p2d::BasicCollisionEvent& e) {
                                // Called from inside a step, so the removal waits for its end. If
                                // world() still named the old world, the body would stay in next.
                                e.m_object_1->world()->removeBody(e.m_object_1);
                            }));
        next->stepNow(0.1);
        EXPECT_FALSE(next->isBodyInWorld(body.get()));
        // Leaving the world joined last leaves the body with none; it does not go back to one it
        // joined earlier.
        EXPECT_EQ(body->world(), nullptr);
    }
}

// A step whose length is not a finite number is refused with one warning and changes nothing.
TEST_F(StepFixture, NonFiniteStepsAreRefused)
{
    // Counts only warnings that mention the world class, so that other log output can't disturb
    // the count.
    struct Warnings : lyr::log::Target
    {
        void receive(const lyr::log::Message& message) override
        {
            if (message.priority() == lyr::log::WARNING &&
                std::string(message.message()).find("lyr::p2d::World") != std::string::npos) {
                ++count;
            }
        }
        int count = 0;
    };
    lyr::Ref<Warnings> warnings(new Warnings());
    // The log is shared by the whole process, so the target is taken off again at the end of the
    // test.
    lyr::log::Log::ref()->addTarget(warnings.get());
    body->setCurrentTangentialVelocity(Point2D(1, 0));
    // A valid step first gives values to compare with: position 0.5 and time step 0.5.
    world->stepNow(0.5);
    const struct
    {
        const char* name;
        double dt;
        bool queued;
    } rows[] = {
        {"NaN", std::nan(""), false},
        {"infinity", std::numeric_limits<double>::infinity(), false},
        {"minus infinity", -std::numeric_limits<double>::infinity(), false},
        {"NaN, queued form", std::nan(""), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        warnings->count = 0;
        if (row.queued) {
            // Outside a step the queued form runs at once, so its warning is there when the count
            // is checked.
            world->step(row.dt);
        } else {
            world->stepNow(row.dt);
        }
        EXPECT_EQ(warnings->count, 1);
        expectPoint(body->position(), Point2D(0.5, 0));
        expectPoint(body->tangentialVelocity(), Point2D(1, 0));
        // The refused length isn't stored either.
        EXPECT_EQ(world->timeStep(), 0.5);
    }
    // The world still works after the refusals: 0.5 + 0.5 = 1.
    world->stepNow(0.5);
    expectPoint(body->position(), Point2D(1, 0));
    lyr::log::Log::ref()->removeTarget(warnings.get());
}

} // namespace
