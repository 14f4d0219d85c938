#include "p2d/body.h"
#include "p2d/collisiondetector.h"
#include "p2d/walls.h"
#include "p2d/world.h"

#include "tests/support/countingallocator.h"

#include <gtest/gtest.h>


namespace
{

using lyr::Point2D;
using namespace lyr::p2d;

lyr::Ref<Body> makeBody(CollisionShape* shape, const Point2D& at, const Point2D& v)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(shape);
    body->setCurrentPosition(at);
    body->setCurrentTangentialVelocity(v);
    return body;
}

class StepAllocations : public testing::TestWithParam<bool>
{
};

// Steps whose handlers only count (no bounce) allocate nothing once the world is warm, with either detector,
// also when fast bodies pass close to each other (swept hulls) and events are found.
TEST_P(StepAllocations, NoneInAStepWithoutABounce)
{
    lyr::Ref<World> world(new World());
    if (GetParam()) {
        world->setDetector(new BroadCollisionDetector());
    }
    lyr::Ref<Walls> walls(new Walls(800, 600, 0));
    for (Body* b : walls->bodies()) {
        world->addBodyToGroupNow("walls", b);
    }
    lyr::Vector<lyr::Ref<Body>> bodies;
    for (int i = 0; i < 20; ++i) {
        bodies.push_back(makeBody(new Circle(Point2D(0, 0), 5), Point2D(100 + 30 * i, 300),
                                  Point2D(i % 2 ? 300 : -300, 40)));
        world->addBodyToGroupNow("movers", bodies.back().get());
        bodies.push_back(makeBody(new Rectangle(lyr::Rect2D(-10, -5, 10, 5)), Point2D(100 + 30 * i, 310), {}));
        world->addBodyToGroupNow("cards", bodies.back().get());
    }
    long events = 0;
    world->addHandlerNow("movers", "cards", new UntypedCollisionHandler([&](const BasicCollisionEvent&) { ++events; }));
    world->addHandlerNow("movers", "walls", new UntypedCollisionHandler([&](const BasicCollisionEvent&) { ++events; }));
    world->addHandlerNow("movers", "movers",
                         new UntypedCollisionHandler([&](const BasicCollisionEvent&) { ++events; }));
    for (int i = 0; i < 10; ++i) {
        world->stepNow(1.0 / 60);
    }
    const long before = lyrtest::allocationCount();
    for (int i = 0; i < 60; ++i) {
        world->stepNow(1.0 / 60);
    }
    EXPECT_EQ(lyrtest::allocationCount() - before, 0);
    EXPECT_GT(events, 0);
}

// A pooled body leaving the world and coming back (a bullet dying and spawned again) allocates nothing once it has
// been through one round; its groups are right each time.
TEST(BodyReentry, LeavingAndComingBackAllocatesNothingOnceWarm)
{
    lyr::Ref<World> world(new World());
    world->addGroupNow("cards");
    world->addGroupNow("bullet");
    lyr::Ref<Body> card = makeBody(new Circle(Point2D(0, 0), 5), Point2D(100, 100), {});
    world->addBodyToGroupNow("cards", card.get());
    lyr::Vector<lyr::Ref<Body>> pool;
    for (int i = 0; i < 4; ++i) {
        pool.push_back(makeBody(new Circle(Point2D(0, 0), 3), Point2D(200 + 10 * i, 100), {}));
    }
    auto round = [&] {
        for (const lyr::Ref<Body>& body : pool) {
            world->addBodyToGroupNow("bullet", body.get());
        }
        world->stepNow(1.0 / 60);
        for (const lyr::Ref<Body>& body : pool) {
            world->removeBodyNow(body.get());
        }
    };
    round();
    const long before = lyrtest::allocationCount();
    for (int i = 0; i < 5; ++i) {
        round();
    }
    EXPECT_EQ(lyrtest::allocationCount() - before, 0);

    // Back once more: each body is in its group and the world, and the card kept its place.
    for (const lyr::Ref<Body>& body : pool) {
        world->addBodyToGroupNow("bullet", body.get());
        EXPECT_TRUE(world->isInGroup("bullet", body.get()));
        EXPECT_EQ(body->world(), world.get());
    }
    EXPECT_TRUE(world->isInGroup("cards", card.get()));
    EXPECT_FALSE(world->isInGroup("cards", pool[0].get()));
    world->removeBodyFromGroupNow("bullet", pool[1].get());
    EXPECT_EQ(pool[1]->world(), nullptr) << "out of its last group, out of the world";
    world->addBodyToGroupNow("cards", pool[1].get());
    EXPECT_TRUE(world->isInGroup("cards", pool[1].get()));
    EXPECT_FALSE(world->isInGroup("bullet", pool[1].get()));
}

INSTANTIATE_TEST_SUITE_P(Detectors, StepAllocations, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Broad" : "Simple"; });

} // namespace
