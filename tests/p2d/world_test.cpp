/*
 * Tests how a world keeps groups, bodies and handlers, and what happens to changes asked for while
 * a step is running. Reference counts are compared exactly, so a reference leaked or dropped twice
 * by a group, handler list or command queue shows up at once. Recorder writes each event to a log,
 * and its m_then hook lets a test change the world from inside a handler. During a step such
 * changes wait until the step has delivered its events and moved the bodies.
 */
#include "p2d/world.h"

#include "p2d/body.h"
#include "p2d/collisiondetector.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using lyr::Point2D;
using lyr::p2d::BasicCollisionEvent;
using lyr::p2d::BasicCollisionHandler;
using lyr::p2d::Body;
using lyr::p2d::Circle;
using lyr::p2d::World;

// The shape is centred on the origin, so the body's position is the centre of the circle. With the
// default radius, bodies up to 2 apart touch.
lyr::Ref<Body> circleBody(double x, double y, double r = 1)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new Circle(Point2D(0, 0), r));
    body->setCurrentPosition(Point2D(x, y));
    return body;
}

/// Records the events it receives as "<name>:<x of first body>-<x of second body>".
class Recorder : public BasicCollisionHandler
{
public:
    // The log is borrowed and must outlive each call of invoke. Tests that never step pass null.
    Recorder(lyr::Vector<lyr::String>* log, const char* name) : m_log(log), m_name(name) {}
    void invoke(const BasicCollisionEvent& e) override
    {
        // Coordinates are cut to whole numbers. Handlers run before the bodies move, so the log
        // shows positions from the start of the step.
        m_log->push_back(m_name + ":" + lyr::String(std::to_string(int(e.m_object_1->position().x()))) + "-" +
                         lyr::String(std::to_string(int(e.m_object_2->position().x()))));
        if (m_then) {
            m_then(e);
        }
    }
    // Optional; runs after the event is logged, so the entry stays even if this throws.
    std::function<void(const BasicCollisionEvent&)> m_then;

private:
    lyr::Vector<lyr::String>* m_log;
    lyr::String m_name;
};

// Exists for its class name, which becomes the name of a group when it is set as a user object.
class Thing : public lyr::Object
{
public:
    LYR_CLASS_METADATA("test::Thing", lyr::Object)
};

TEST(World, NewWorld)
{
    lyr::Ref<World> world(new World());
    EXPECT_EQ(world->timeStep(), 1.0);
    EXPECT_EQ(world->totalGroupCount(), 0u);
    EXPECT_EQ(world->detector()->metaData()->name(), "lyr::p2d::SimpleCollisionDetector");
    // The world has a transformer of its own, so changing it doesn't touch the shared one.
    EXPECT_NE(world->transformer(), lyr::p2d::CircleToHullTransformer::ref());
    EXPECT_EQ(world->transformer()->pointCount(), 8);
    EXPECT_FALSE(world->isLockedForChanges());
}

TEST(World, GroupsAndBodiesWithExactReferenceCounts)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    lyr::Ref<Thing> thing(new Thing());
    // Must come before addBodyNow, which picks the groups from the class of the body and of its
    // user object at that moment.
    a->setUserObject(thing.get());

    world->addBodyNow(a.get());
    EXPECT_EQ(world->totalGroupCount(), 2u);
    EXPECT_TRUE(world->isInGroup("p2d::Body", a.get()));
    EXPECT_TRUE(world->isInGroup("test::Thing", a.get()));
    // The test, the world and two groups.
    EXPECT_EQ(a->refsCount(), 4);

    // Adding a body to a group it is already in takes no further reference.
    world->addBodyToGroupNow("p2d::Body", a.get());
    EXPECT_EQ(a->refsCount(), 4);
    EXPECT_EQ(world->amountOfBodiesInGroup("p2d::Body"), 1u);

    world->removeBodyFromGroupNow("test::Thing", a.get());
    EXPECT_EQ(a->refsCount(), 3);
    EXPECT_TRUE(world->isBodyInWorld(a.get()));
    // Leaving the last group also takes the body out of the world, so two references go at once,
    // from 3 to 1. The emptied groups themselves remain.
    world->removeBodyFromGroupNow("p2d::Body", a.get());
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_FALSE(world->isBodyInWorld(a.get()));
    EXPECT_EQ(world->totalBodyCount(), 0u);
    EXPECT_EQ(world->totalGroupCount(), 2u);

    // A null body, a body no longer in the world and an unknown group are all ignored.
    world->addBodyNow(nullptr);
    world->removeBodyNow(a.get());
    world->removeBodyFromGroupNow("nothing", a.get());
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(world->amountOfBodiesInGroup("nothing"), 0u);
    EXPECT_TRUE(world->allBodiesInGroup("nothing").empty());
}

TEST(World, SlotsAreReused)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    auto b = circleBody(1, 0);
    auto c = circleBody(2, 0);
    world->addBodyToGroupNow("g", a.get());
    world->addBodyToGroupNow("g", b.get());
    world->removeBodyNow(a.get());
    // c takes the slot a left free, so the lists read c, b. Their order is slot order, not order
    // of joining.
    world->addBodyToGroupNow("g", c.get());
    EXPECT_EQ(world->allBodies(), (lyr::Vector<Body*>{c.get(), b.get()}));
    EXPECT_EQ(world->allBodiesInGroup("g"), (lyr::Vector<Body*>{c.get(), b.get()}));

    world->addGroupNow("x");
    world->addHandlerNow("x", "g", new Recorder(nullptr, "r"));
    // Removing a group also drops the handlers registered for a pair it belongs to. Were one left
    // behind, a new group taking the freed slot would inherit it.
    world->removeGroupNow("x");
    EXPECT_EQ(world->amountOfHandlers(), 0u);
    world->addGroupNow("y");
    EXPECT_EQ(world->amountOfHandlersForGroups("y", "g"), 0u);
    // Sorted so that the check doesn't depend on slot order.
    lyr::Vector<lyr::String> names = world->existingGroups();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (lyr::Vector<lyr::String>{"g", "y"}));
}

TEST(World, HandlerListsByOrderedPair)
{
    lyr::Ref<World> world(new World());
    lyr::Ref<BasicCollisionHandler> h(new Recorder(nullptr, "h"));
    // (a, b) and (b, a) are separate lists, and the third call repeats the first and is ignored.
    // That makes two occurrences, but allHandlers names the handler once. The count of 3 is the
    // test plus the two lists.
    world->addHandlerNow("a", "b", h.get());
    world->addHandlerNow("b", "a", h.get());
    world->addHandlerNow("a", "b", h.get());
    EXPECT_EQ(world->totalGroupCount(), 2u);
    EXPECT_EQ(world->totalHandlerOccurrences(h.get()), 2u);
    EXPECT_EQ(world->amountOfHandlers(), 2u);
    EXPECT_EQ(world->allHandlers(), (lyr::Vector<BasicCollisionHandler*>{h.get()}));
    EXPECT_EQ(h->refsCount(), 3);
    EXPECT_TRUE(world->isHandlerInGroups("b", "a", h.get()));

    world->removeHandlerFromGroupsNow("a", "b", h.get());
    EXPECT_EQ(world->amountOfHandlersForGroups("a", "b"), 0u);
    EXPECT_TRUE(world->allHandlersForGroups("a", "b").empty());
    EXPECT_EQ(h->refsCount(), 2);
    // Takes the handler out of whatever pairs still hold it, here (b, a).
    world->removeHandlerNow(h.get());
    EXPECT_FALSE(world->isHandlerInWorld(h.get()));
    EXPECT_EQ(h->refsCount(), 1);

    world->addHandlerNow("a", "b", h.get());
    world->clearHandlersForGroupsNow("a", "b");
    EXPECT_EQ(h->refsCount(), 1);
    world->addHandlerNow("a", "b", h.get());
    // Clearing the bodies keeps the handlers; clearing the groups takes them along, since their
    // lists belong to pairs of groups.
    world->clearBodiesNow();
    EXPECT_EQ(world->amountOfHandlers(), 1u);
    world->clearGroupsNow();
    EXPECT_EQ(world->totalGroupCount(), 0u);
    EXPECT_EQ(h->refsCount(), 1);
}

TEST(World, UntypedHandlerSkipsEventsWithANullBody)
{
    int calls = 0;
    lyr::Ref<BasicCollisionHandler> h(
        new lyr::p2d::UntypedCollisionHandler([&calls](const BasicCollisionEvent&) { ++calls; }));
    auto a = circleBody(0, 0);
    h->invoke(BasicCollisionEvent(a.get(), nullptr, 0.5));
    EXPECT_EQ(calls, 0);
    // Only null is filtered: the same body twice still reaches the function.
    h->invoke(BasicCollisionEvent(a.get(), a.get(), 0.5));
    EXPECT_EQ(calls, 1);
}

// Three circles of radius 1 at x 0, 1 and 2 are at most 2 apart, so each of the three pairs in g
// collides. The body far, at 50, is out of reach.
struct EventFixture : testing::Test
{
    EventFixture()
    {
        for (Body* b : {a.get(), b2.get(), c.get()}) {
            world->addBodyToGroupNow("g", b);
        }
        world->addBodyToGroupNow("h", far.get());
    }
    lyr::Ref<World> world{new World()};
    lyr::Ref<Body> a = circleBody(0, 0);
    lyr::Ref<Body> b2 = circleBody(1, 0);
    lyr::Ref<Body> c = circleBody(2, 0);
    lyr::Ref<Body> far = circleBody(50, 0);
    lyr::Vector<lyr::String> log;
};

TEST_F(EventFixture, SameGroupPairsOnceInSlotOrderAndHandlersInRegistrationOrder)
{
    world->addHandlerNow("g", "g", new Recorder(&log, "first"));
    world->addHandlerNow("g", "g", new Recorder(&log, "second"));
    world->stepNow(0.1);
    // Equal times keep the order of discovery, every step.
    const lyr::Vector<lyr::String> expected = {"first:0-1", "second:0-1", "first:0-2", "second:0-2",
                                               "first:1-2", "second:1-2"};
    EXPECT_EQ(log, expected);
    log.clear();
    world->stepNow(0.1);
    EXPECT_EQ(log, expected);
}

TEST_F(EventFixture, GhostsAndSelfPairsAreSkipped)
{
    // Now a is in both groups, so the pair g-h also offers a with itself.
    world->addBodyToGroupNow("h", a.get());
    world->addHandlerNow("g", "h", new Recorder(&log, "r"));
    b2->setIsGhost(true);
    b2->setCurrentTangentialVelocity(Point2D(10, 0));
    world->stepNow(0.1);
    // Only c (x 2) touches a (x 0); the ghost b2 overlaps a but is skipped, and a never meets itself.
    EXPECT_EQ(log, (lyr::Vector<lyr::String>{"r:2-0"}));
    // The ghost still moves.
    EXPECT_NEAR(b2->position().x(), 2, 1e-12);
}

TEST_F(EventFixture, RemovalDuringAStepWaitsForItsEnd)
{
    auto* r = new Recorder(&log, "r");
    // Runs for 0-1 and again for 0-2, so the removals are queued twice; the second round finds
    // nothing left to remove and does no harm.
    r->m_then = [this](const BasicCollisionEvent& e) {
        if (e.m_object_1 == a.get()) {
            world->removeBody(a.get());
            // Inside a step the Now forms are queued just like the plain ones.
            world->removeBodyNow(c.get());
            world->clearHandlersNow();
        }
    };
    world->addHandlerNow("g", "g", r);
    a->setCurrentTangentialVelocity(Point2D(10, 0));
    world->stepNow(0.1);
    // All three events arrive although a, c and the handler are already due for removal, and a
    // still moves by 10 * 0.1 = 1 before it leaves.
    EXPECT_EQ(log, (lyr::Vector<lyr::String>{"r:0-1", "r:0-2", "r:1-2"}));
    EXPECT_NEAR(a->position().x(), 1, 1e-12);
    EXPECT_FALSE(world->isBodyInWorld(a.get()));
    EXPECT_FALSE(world->isBodyInWorld(c.get()));
    EXPECT_EQ(world->amountOfHandlers(), 0u);
    EXPECT_FALSE(world->isLockedForChanges());
    EXPECT_EQ(a->refsCount(), 1);
}

TEST_F(EventFixture, HandlerAddedDuringAStepStartsWithTheNextStep)
{
    auto* r = new Recorder(&log, "r");
    r->m_then = [this](const BasicCollisionEvent& e) {
        if (e.m_object_1 == a.get() && e.m_object_2 == b2.get()) {
            world->addHandler("g", "g", [this](const BasicCollisionEvent&) { log.push_back("late"); });
        }
    };
    world->addHandlerNow("g", "g", r);
    world->stepNow(0.1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 0);
    EXPECT_EQ(world->amountOfHandlers(), 2u);
    log.clear();
    world->stepNow(0.1);
    // Three pairs give three calls. In this step r adds another such handler, which again has to
    // wait; were it active at once, the count would be higher.
    EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 3);
}

TEST_F(EventFixture, NestedStepRunsAfterTheCommandsQueuedBeforeIt)
{
    auto* r = new Recorder(&log, "r");
    // Without this guard each queued step would queue further steps and the outer call would not
    // end.
    bool once = true;
    r->m_then = [&, this](const BasicCollisionEvent&) {
        if (!once) {
            return;
        }
        once = false;
        world->addGroup("before");
        world->step(0.25);
        world->stepNow(0.5);
        world->addGroup("after");
    };
    world->addHandlerNow("g", "g", r);
    world->addHandlerNow("h", "h", new lyr::p2d::UntypedCollisionHandler([](const BasicCollisionEvent&) {}));
    world->stepNow(0.1);
    // The steps queued by the handler ran (0.25 then 0.5); the group added after them exists.
    EXPECT_EQ(world->timeStep(), 0.5);
    EXPECT_TRUE(world->doesGroupExists("before"));
    EXPECT_TRUE(world->doesGroupExists("after"));
    // Once each for the steps of 0.1, 0.25 and 0.5.
    EXPECT_EQ(std::count(log.begin(), log.end(), "r:0-1"), 3);
}

TEST_F(EventFixture, ExceptionFromAHandlerLeavesTheWorldUsable)
{
    auto* r = new Recorder(&log, "r");
    r->m_then = [](const BasicCollisionEvent&) { throw std::runtime_error("handler failed"); };
    world->addHandlerNow("g", "g", r);
    EXPECT_THROW(world->stepNow(0.1), std::runtime_error);
    // The lock must be released while the exception passes through, or later changes would be
    // queued with no step to run them. The plain clearHandlers below therefore acts at once.
    EXPECT_FALSE(world->isLockedForChanges());
    world->clearHandlers();
    EXPECT_EQ(world->amountOfHandlers(), 0u);
    world->stepNow(0.1);
}

TEST(World, DetectorSetsSampleCounts)
{
    lyr::Ref<World> world(new World());
    auto a = circleBody(0, 0);
    world->addBodyNow(a.get());
    EXPECT_EQ(a->lastSampleIndex(), 0);
    // A new detector reaches bodies already in the world: 4 samples make 3 the last index, where
    // the default detector had a single sample.
    world->setDetector(new lyr::p2d::MultisamplingCollisionDetector(4));
    EXPECT_EQ(a->lastSampleIndex(), 3);
    // Null is ignored and the current detector stays.
    world->setDetector(nullptr);
    EXPECT_EQ(world->detector()->sampleCount(), 4);

    auto* six = new lyr::p2d::CircleToHullTransformer(6);
    world->setTransformer(six);
    EXPECT_EQ(static_cast<Circle*>(a->currentShape())->transformer(), six);
    // The samples drop the old transformer with the shape (it is deleted), before any step rebuilds them.
    for (int i = 0; i <= a->lastSampleIndex(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(a->sample(i), nullptr);
        EXPECT_EQ(static_cast<Circle*>(a->sample(i))->transformer(), six);
        EXPECT_EQ(a->sample(i)->toHull().points(), 6);
    }
}

} // namespace
