#include "p2d/body.h"
#include "p2d/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using lyr::Point2D;
using lyr::p2d::BasicCollisionEvent;
using lyr::p2d::Body;
using lyr::p2d::World;

lyr::Ref<Body> circleBody(double x, double y)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 1));
    body->setCurrentPosition(Point2D(x, y));
    return body;
}

TEST(World, ChangeFromAnotherThreadDuringAStepIsQueued)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    auto b = circleBody(1, 0);
    auto late = circleBody(5, 0);
    world->addBodyToGroupNow("g", a.get());
    world->addBodyToGroupNow("g", b.get());
    std::atomic<bool> queued{false};
    world->addHandler("g", "g", [&](const BasicCollisionEvent&) {
        // The step holds the world lock: another thread asking for a change must not wait for it.
        std::thread other([&] {
            world->addBodyToGroup("g", late.get());
            EXPECT_TRUE(world->isLockedForChanges());
            queued = true;
        });
        other.join();
        EXPECT_FALSE(world->isBodyInWorld(late.get()));
    });
    world->stepNow(0.1);
    EXPECT_TRUE(queued);
    EXPECT_TRUE(world->isBodyInWorld(late.get()));
}

struct DuringHandlersRow
{
    const char* name;
    std::function<void(World*, Body* late)> other;  // on another thread, while the step runs its handlers
    bool lateInWorldAfterTheStep;
    int handlerCalls;  // after the step, with the queued work done
};

// Handlers run script code, whose lock another thread may hold while it reaches the world: the step lets the world
// lock go while they run. The other thread is answered at once, and its changes wait for the step's end.
TEST(World, AnotherThreadIsServedWhileTheHandlersRun)
{
    const DuringHandlersRow rows[] = {
        {"queries", [](World* w, Body*) { EXPECT_EQ(w->totalBodyCount(), 2u); }, false, 1},
        {"changes at once",
         [](World* w, Body* late) {
             w->addBodyToGroupNow("g", late);
             EXPECT_FALSE(w->isBodyInWorld(late)) << "applied while the handlers run";
         },
         true, 1},
        {"steps", [](World* w, Body*) { w->stepNow(0.1); }, false, 2},
    };
    for (const DuringHandlersRow& row : rows) {
        SCOPED_TRACE(row.name);
        lyr::Ref<World> world(new World());
        auto a = circleBody(0, 0);
        auto b = circleBody(1, 0);
        auto late = circleBody(5, 0);
        world->addBodyToGroupNow("g", a.get());
        world->addBodyToGroupNow("g", b.get());
        std::atomic<int> calls{0};
        std::future<void> other;
        bool answered = false;
        world->addHandlerNow("g", "g", new lyr::p2d::UntypedCollisionHandler([&](const BasicCollisionEvent&) {
            if (calls++ > 0) {
                return;
            }
            // A bounded wait: a world lock held here fails the row, then lets the thread go at the step's end.
            other = std::async(std::launch::async, [&] { row.other(world.get(), late.get()); });
            answered = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        }));
        world->stepNow(0.1);
        other.get();
        EXPECT_TRUE(answered);
        EXPECT_EQ(world->isBodyInWorld(late.get()), row.lateInWorldAfterTheStep);
        EXPECT_EQ(calls.load(), row.handlerCalls);
        EXPECT_FALSE(world->isLockedForChanges());
    }
}

/// Steps the world at once when it is destroyed.
struct StepsWhenGone
{
    World* world;
    ~StepsWhenGone() { world->stepNow(0.1); }
};

// Code the world runs under its lock (here a removed handler's destructor) may ask for a step at once: that step
// waits for the next one, so that its handlers never run with the world lock held, however deep.
TEST(World, AStepAskedForUnderTheWorldLockWaitsForTheNextStep)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    auto b = circleBody(1, 0);
    world->addBodyToGroupNow("g", a.get());
    world->addBodyToGroupNow("g", b.get());
    std::atomic<int> calls{0};
    bool answered = true;
    std::vector<std::future<unsigned int>> others;
    world->addHandlerNow("g", "g", new lyr::p2d::UntypedCollisionHandler([&](const BasicCollisionEvent&) {
        ++calls;
        // A bounded wait: a world lock held here fails the test; the thread is waited for once it is let go.
        others.push_back(std::async(std::launch::async, [&] { return world->totalBodyCount(); }));
        answered = answered && others.back().wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    }));
    std::shared_ptr<StepsWhenGone> stepper(new StepsWhenGone{world.get()});
    auto* handler = world->addHandler("x", "x", [stepper](const BasicCollisionEvent&) {});
    stepper.reset();
    world->removeHandlerNow(handler);  // the world lets its last reference go under its lock
    EXPECT_EQ(calls.load(), 0);
    world->stepNow(0.1);
    for (std::future<unsigned int>& other : others) {
        EXPECT_EQ(other.get(), 2u);
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(calls.load(), 2);  // the step asked for, then this one
    EXPECT_FALSE(world->isLockedForChanges());
}

TEST(World, StepsOnOneThreadWhileAnotherQueuesChanges)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    auto b = circleBody(1, 0);
    world->addBodyToGroupNow("g", a.get());
    world->addBodyToGroupNow("g", b.get());
    world->addHandlerNow("g", "g", new lyr::p2d::UntypedCollisionHandler([](const BasicCollisionEvent&) {}));
    // Groups only: bodies are counted without atomics and belong to the stepping thread.
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) {
            world->addGroup("extra" + std::to_string(i % 5));
            world->removeGroup("extra" + std::to_string((i + 2) % 5));
            (void)world->totalGroupCount();
        }
    });
    for (int i = 0; i < 200; ++i) {
        world->step(0.01);
    }
    other.join();
    world->stepNow(0.01);
    EXPECT_FALSE(world->isLockedForChanges());
    EXPECT_EQ(world->amountOfBodiesInGroup("g"), 2u);
}

} // namespace
