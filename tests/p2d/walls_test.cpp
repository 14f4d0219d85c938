/*
 * Checks that Walls builds four linked bounds around a rectangle, that a wall moves a body to the
 * opposite side, and that the links keep nothing alive. Each wall and its body point at each
 * other, and each wall also knows the body opposite, which is what teleporting relies on.
 * Teleporting only schedules a position; a world step then applies it.
 */
#include "p2d/walls.h"

#include "p2d/body.h"
#include "p2d/world.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

namespace
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::Bound;
using lyr::p2d::Walls;

TEST(Walls, FourFixedWallsInOrder)
{
    lyr::Ref<Walls> walls(new Walls(800, 600, 10));
    const lyr::Vector<Body*> bodies = walls->bodies();
    ASSERT_EQ(bodies.size(), 4u);
    struct Row
    {
        lyr::p2d::BoundType type;
        double position;
    };
    // The offset of 10 pushes each bound outwards: 0 - 10 on the left and below, 800 + 10 on the
    // right, 600 + 10 above. The order is fixed, and the opposites are found as pairs 0-1 and 2-3.
    const Row rows[] = {{lyr::p2d::BT_LEFT, -10}, {lyr::p2d::BT_RIGHT, 810}, {lyr::p2d::BT_UP, 610},
                        {lyr::p2d::BT_DOWN, -10}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto* bound = static_cast<const Bound*>(bodies[i]->currentShape());
        EXPECT_EQ(bound->type(), rows[i].type);
        EXPECT_EQ(bound->position(), rows[i].position);
        EXPECT_TRUE(bodies[i]->fixed());
        EXPECT_TRUE(bodies[i]->weight().isInfinite());
        EXPECT_EQ(bodies[i]->userObject(), walls->walls()[i]);
        EXPECT_EQ(walls->walls()[i]->body(), bodies[i]);
        EXPECT_EQ(walls->walls()[i]->type(), rows[i].type);
        EXPECT_EQ(bodies[i]->userType(), "lyr::p2d::Wall");
    }
    EXPECT_EQ(walls->walls()[0]->oppositeBody(), bodies[1]);
    EXPECT_EQ(walls->walls()[1]->oppositeBody(), bodies[0]);
    EXPECT_EQ(walls->walls()[2]->oppositeBody(), bodies[3]);
    EXPECT_EQ(walls->walls()[3]->oppositeBody(), bodies[2]);

    // A wall built outside Walls reports BT_LEFT.
    lyr::Ref<lyr::p2d::Wall> lone(new lyr::p2d::Wall(3));
    EXPECT_EQ(lone->type(), lyr::p2d::BT_LEFT);
}

TEST(Walls, TeleportLandsJustBeyondTheOppositeWall)
{
    lyr::Ref<Walls> walls(new Walls(800, 600, 10));
    lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
    lyr::Ref<Body> ball(new Body());
    ball->setShape(new lyr::p2d::Circle(Point2D(0, 0), 5));
    ball->setCurrentPosition(Point2D(-12, 300));
    world->addBodyNow(ball.get());
    // The samples are built by hand because the teleport is called outside a step.
    ball->buildCaches(0.1);

    // Through the left wall: the ball's right... its smallest extent along the right wall's normal (-1, 0)
    // lands 0.0001 beyond x = 810.
    walls->walls()[0]->tryTeleport(ball.get());
    ASSERT_TRUE(ball->willPositionChange());
    // The centre lands at 804.9999, so the edge of the ball is at 809.9999, just inside the right
    // bound.
    EXPECT_NEAR(ball->nextPosition().x(), 810 - 5 - 0.0001, 1e-9);
    EXPECT_NEAR(ball->nextPosition().y(), 300, 1e-9);
    world->stepNow(0.1);
    EXPECT_NEAR(ball->position().x(), 804.9999, 1e-9);

    // A body with no samples at all is taken where it stands.
    lyr::Ref<Body> loose(new Body());
    loose->setShape(new lyr::p2d::Circle(Point2D(0, 0), 5));
    loose->setCurrentPosition(Point2D(400, 615));
    walls->walls()[2]->tryTeleport(loose.get());
    // The centre lands at -4.9999 and the lowest point at -9.9999, just above the lower bound.
    EXPECT_NEAR(loose->nextPosition().y(), -10 + 5 + 0.0001, 1e-9);

    lyr::Ref<lyr::p2d::Wall> lone(new lyr::p2d::Wall(3));
    lyr::Ref<Body> other(new Body());
    // Without an opposite body the call does nothing, even for a body that was given no shape.
    lone->tryTeleport(other.get());
    EXPECT_FALSE(other->willPositionChange());
}

TEST(Walls, DroppingTheWallsFreesEverything)
{
    // LeakSanitizer reports the bodies and walls if the links kept each other alive.
    lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
    {
        lyr::Ref<Walls> walls(new Walls(800, 600, 0));
        for (Body* b : walls->bodies()) {
            world->addBodyToGroupNow("walls", b);
        }
    }
    // The Walls object is gone, but the world holds its own references to the bodies.
    EXPECT_EQ(world->totalBodyCount(), 4u);
    world->clearGroupNow("walls");
    EXPECT_EQ(world->totalBodyCount(), 0u);

    // A wall kept longer than its bodies no longer points at them.
    lyr::Ref<lyr::p2d::Wall> kept;
    {
        lyr::Ref<Walls> walls(new Walls(100, 100, 0));
        // Only the wall is kept; its body goes away with Walls at the end of this scope, and the
        // wall's pointers must turn null, not dangle.
        kept = lyr::Ref<lyr::p2d::Wall>(walls->walls()[0]);
    }
    EXPECT_EQ(kept->body(), nullptr);
    EXPECT_EQ(kept->oppositeBody(), nullptr);
}

} // namespace
