/*
 * Runs a small game for 10000 steps and checks that no position or velocity turns into NaN or
 * infinity. Walls, a ball, a fixed pad, cards and bullets go into named groups, and a handler for
 * each pair of groups bounces, removes, teleports or counts during the step. The whole scene runs
 * once with the world's own detector and once with BroadCollisionDetector. Afterwards the counters
 * show that the handlers really fired.
 */
#include "p2d/body.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisiondetector.h"
#include "p2d/walls.h"
#include "p2d/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using lyr::Point2D;
using lyr::p2d::BasicCollisionEvent;
using lyr::p2d::Body;
using lyr::p2d::World;

bool finite(const Point2D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

lyr::Ref<Body> box(double x, double y, double w, double h)
{
    lyr::Ref<Body> body(new Body());
    // The shape is centred on the origin, so the body's position is the middle of the box.
    body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-w / 2, -h / 2, w / 2, h / 2)));
    body->setCurrentPosition(Point2D(x, y));
    return body;
}

lyr::Ref<Body> circle(double x, double y, double r, const Point2D& v)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), r));
    body->setCurrentPosition(Point2D(x, y));
    body->setCurrentTangentialVelocity(v);
    return body;
}

class GameLike : public testing::TestWithParam<bool>
{
};

TEST_P(GameLike, TenThousandStepsWithoutNaN)
{
    lyr::Ref<World> world(new World());
    if (GetParam()) {
        world->setDetector(new lyr::p2d::BroadCollisionDetector());
    }
    lyr::Ref<lyr::p2d::Walls> walls(new lyr::p2d::Walls(800, 600, 0));
    for (Body* b : walls->bodies()) {
        world->addBodyToGroup("walls", b);
    }
    auto ball = circle(400, 300, 10, Point2D(240, 300));
    world->addBodyToGroup("ball", ball.get());
    auto pad = box(400, 40, 100, 20);
    pad->setFixed(true);
    pad->setWeight(lyr::p2d::Weight::infinite());
    world->addBodyToGroup("pads", pad.get());
    // The fixed seed repeats the scene for one build. The order in which the arguments below draw
    // their numbers is up to the compiler, so the checks at the end use limits, not exact counts.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        // Ten columns 60 apart and four rows 40 apart: card 39 lands at (640, 520). Cards of 40 by
        // 20 leave gaps of 20 both ways.
        auto card = box(100 + (i % 10) * 60, 400 + (i / 10) * 40, 40, 20);
        world->addBodyToGroup("cards", card.get());
    }
    for (int i = 0; i < 50; ++i) {
        auto bullet = circle(800 * unit(random), 600 * unit(random), 4,
                             Point2D(60 + 120 * unit(random), 0) * (unit(random) < 0.5 ? -1.0 : 1.0));
        world->addBodyToGroup("bullets", bullet.get());
    }

    int cardsHit = 0;
    int bulletHits = 0;
    // The game's way: one solver, restitution and friction written before each bounce, contact-point failures
    // caught by the handler.
    lyr::p2d::BounceSolver solver;
    int bounces = 0;
    int refused = 0;
    const auto bounce = [&](const BasicCollisionEvent& e) {
        solver.pushRestitutionCoefficient(1.0);
        solver.pushRotationFriction(0.1, 1);
        try {
            (solver.bounce(e.m_object_1, e.m_object_2) ? bounces : refused) += 1;
        } catch (const lyr::p2d::CannotDetermineContactPoints&) {
            // Counts a failed contact search like a refused bounce; uncaught, it would leave the
            // step and end the test.
            ++refused;
        }
    };
    world->addHandler("ball", "walls", bounce);
    world->addHandler("ball", "pads", bounce);
    world->addHandler("ball", "cards", [&](const BasicCollisionEvent& e) {
        ++cardsHit;
        // Removes the card from inside its own collision handler, while the world is still in its
        // step.
        e.m_object_2->world()->removeBody(e.m_object_2);
    });
    world->addHandler("bullets", "walls", [](const BasicCollisionEvent& e) {
        // The handler's second object comes from the second group named, and the unchecked cast
        // relies on each body in "walls" carrying a Wall as its user object.
        static_cast<lyr::p2d::Wall*>(e.m_object_2->userObject())->tryTeleport(e.m_object_1);
    });
    world->addHandler("bullets", "pads", [&](const BasicCollisionEvent&) { ++bulletHits; });

    for (int step = 0; step < 10000; ++step) {
        world->step(1.0 / 60);
        // Sampling is enough, since a NaN in a body's state tends to persist through later steps.
        // The last sample is at step 9500, so positions are checked once more after the loop.
        if (step % 500 == 0) {
            for (Body* b : world->allBodies()) {
                ASSERT_TRUE(finite(b->position())) << "step " << step;
                ASSERT_TRUE(finite(b->tangentialVelocity())) << "step " << step;
                ASSERT_TRUE(std::isfinite(b->angularVelocity())) << "step " << step;
            }
        }
    }
    for (Body* b : world->allBodies()) {
        ASSERT_TRUE(finite(b->position()));
    }
    EXPECT_GT(cardsHit, 0);
    EXPECT_GT(bounces, 10);
    EXPECT_GT(bulletHits, 0);
    EXPECT_LT(world->amountOfBodiesInGroup("cards"), 40u);
    // The ball stayed inside the walls.
    EXPECT_GT(ball->position().x(), -20);
    EXPECT_LT(ball->position().x(), 820);
    EXPECT_GT(ball->position().y(), -20);
    EXPECT_LT(ball->position().y(), 620);
}

INSTANTIATE_TEST_SUITE_P(Detectors, GameLike, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Broad" : "Simple"; });

} // namespace
