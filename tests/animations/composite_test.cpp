/*
 * Checks how composite animations pass time to their children and drop the commands they keep for
 * an object. Some tests play a run frame by frame through Played, which ties an instance, a node
 * and an Animations list to a manual clock; others call start, setState or process directly.
 * Results are read from the local times the moves record, from the node's position and from
 * commandListCount, which must return to zero after each way a run can end.
 */
#include "animations/animationsanimations.h"
#include "animations/animationscomposite.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{

using namespace lyr::animations;

// Goes from x = 0 to x = 100, so the expected x is simply the percentage of the time played.
lyr::Ref<animtest::Move> move(double time)
{
    return lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), time);
}

// Member order matters: scoped takes the address of clock, so clock must be built before it and
// destroyed after it. The constructor body runs once every member exists, and animations, declared
// last, is destroyed first.
struct Played
{
    explicit Played(Animation* composite)
    {
        instance->setAnimation(composite);
        instance->setObject(node.get());
        animations.add(instance.get());
    }
    void frame(double ms)
    {
        // The clock moves before processing, so process sees the new time within the same frame.
        clock.advance(ms);
        animations.process();
    }
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
    lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
    Animations animations;
};

TEST(Composite, ParallelStretchesItsChildrenToItsTime)
{
    auto parallel = lyr::makeRef<Parallel>();
    auto shortOne = move(500);
    auto longOne = move(1000);
    parallel->add(shortOne.get());
    parallel->add(longOne.get());
    // Both children take on 800 whatever their own length: 500 grows and 1000 shrinks. At 400 ms
    // each is therefore halfway, which puts x at 50.
    parallel->setTime(800);
    Played played(parallel.get());
    // A frame with no time passed starts the run, so the later steps add up to 400 and then 801
    // ms, just past the end at 800.
    played.frame(0);
    played.frame(400);
    EXPECT_EQ(800, shortOne->time());
    EXPECT_EQ(800, longOne->time());
    EXPECT_EQ(400, shortOne->times.back());
    EXPECT_EQ(400, longOne->times.back());
    EXPECT_DOUBLE_EQ(50, played.node->center().x());
    EXPECT_EQ(1u, parallel->commandListCount());
    played.frame(401);
    EXPECT_TRUE(played.instance->finished());
    EXPECT_DOUBLE_EQ(5, played.node->center().x());  // both saved the same position: restored once
    EXPECT_EQ(0u, parallel->commandListCount());   // the object's commands went with the last instance
}

TEST(Composite, SequentialPicksItsChildByTime)
{
    auto sequential = lyr::makeRef<Sequential>();
    auto a = move(300);
    auto b = move(200);
    auto c = move(500);
    for (Animation* child : {static_cast<Animation*>(a.get()), static_cast<Animation*>(b.get()),
                             static_cast<Animation*>(c.get())}) {
        sequential->add(child);
    }
    EXPECT_EQ(1000, sequential->time());
    // The length is the sum 300 + 200 + 500, so unlike Parallel, a time set from outside leaves it
    // unchanged.
    sequential->setTime(5000);
    EXPECT_EQ(1000, sequential->time());
    auto node = lyr::makeRef<animtest::Node>();
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(sequential.get());
    instance->setObject(node.get());
    sequential->start(instance.get());
    // The children start at 0, 300 and 500. A boundary belongs to the child that begins there, so
    // 300 gives b local time 0, and 999 gives c 999 - 500 = 499.
    const struct
    {
        double t;
        animtest::Move* child;
        double local;
    } rows[] = {{250, a.get(), 250}, {300, b.get(), 0}, {999, c.get(), 499}};
    for (const auto& row : rows) {
        sequential->setState(instance.get(), row.t);
        EXPECT_EQ(row.local, row.child->times.back()) << row.t;
    }
    // The end itself, 1000, is in no child's range. Comparing the total number of recorded times
    // shows that none of the three received a state.
    const size_t before = a->times.size() + b->times.size() + c->times.size();
    sequential->setState(instance.get(), 1000);
    EXPECT_EQ(before, a->times.size() + b->times.size() + c->times.size());
    instance->setStateCommand(nullptr, false);
}

TEST(Composite, RefusesToContainItselfOrAnAncestor)
{
    auto outer = lyr::makeRef<Parallel>();
    auto inner = lyr::makeRef<Sequential>();
    outer->add(inner.get());
    // outer already holds inner, so adding outer closes a loop across two levels, while adding
    // inner to itself closes one directly. Both must throw without changing either child list, as
    // the sizes below confirm.
    for (Animation* loop : {static_cast<Animation*>(outer.get()), static_cast<Animation*>(inner.get())}) {
        try {
            inner->add(loop);
            FAIL();
        } catch (const std::logic_error& error) {
            EXPECT_STREQ("Detected loop in lyr::animations::Composite::insert", error.what());
        }
    }
    EXPECT_EQ(0u, inner->size());
    EXPECT_EQ(1u, outer->size());
    // The same animation in two composites that share a parent is fine.
    auto shared = move(100);
    auto other = lyr::makeRef<Sequential>();
    outer->add(other.get());
    inner->add(shared.get());
    other->add(shared.get());
    // Each composite counts as one parent, so clearing inner removes its own link and leaves the
    // one from other.
    EXPECT_EQ(2u, shared->parentCount(inner.get()) + shared->parentCount(other.get()));
    inner->clear();
    EXPECT_EQ(0u, shared->parentCount(inner.get()));
}

// Every composite that kept commands for an object drops them when the run ends: also a composite inside
// another, a run restarted from an end callback, a cancelled run and an instance let go while it runs.
TEST(Composite, CommandsForAnObjectGoWithEveryRun)
{
    enum class End
    {
        Finish,
        RestartFromEndCallback,
        Cancel
    };
    const struct
    {
        const char* name;
        bool nested;
        End end;
    } rows[] = {
        {"finished", false, End::Finish},
        {"nested, finished", true, End::Finish},
        {"restarted from its end callback", false, End::RestartFromEndCallback},
        {"nested, restarted from its end callback", true, End::RestartFromEndCallback},
        {"nested, cancelled", true, End::Cancel},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto inner = lyr::makeRef<Sequential>();
        inner->add(move(100).get());
        inner->add(move(100).get());
        auto outer = lyr::makeRef<Parallel>();
        // The temporary Ref from move(200) ends with this statement, so the child lives on only
        // through the reference the composite takes.
        outer->add(row.nested ? static_cast<Animation*>(inner.get()) : move(200).get());
        outer->setTime(200);
        auto played = std::make_unique<Played>(outer.get());
        int restarts = row.end == End::RestartFromEndCallback ? 1 : 0;
        Instance* instance = played->instance.get();
        Animations* animations = &played->animations;
        instance->addCallbackOnEnd(makeFunctionCall([&restarts, instance, animations] {
            if (restarts-- > 0) {
                instance->restart(animations);
            }
        }));
        // Only the restart rows go round twice. Their first end takes restarts from 1 to 0 and
        // restarts the instance; the second end finds 0 and lets the run finish.
        for (int run = 0; run < 2; ++run) {
            played->frame(0);
            played->frame(150);
            EXPECT_EQ(1u, outer->commandListCount());
            EXPECT_EQ(row.nested ? 1u : 0u, inner->commandListCount());
            if (row.end == End::Cancel) {
                played->animations.remove(instance);
            } else {
                // 150 + 51 = 201 passes the length of 200, so this frame ends the run and fires
                // the end callback.
                played->frame(51);
            }
            if (row.end != End::RestartFromEndCallback || run == 1) {
                break;
            }
        }
        EXPECT_EQ(0u, outer->commandListCount());
        EXPECT_EQ(0u, inner->commandListCount());
        EXPECT_TRUE(played->instance->finished());
    }

    // An instance let go while it runs (a group's removeAsLink does not cancel it).
    auto inner = lyr::makeRef<Sequential>();
    inner->add(move(100).get());
    auto outer = lyr::makeRef<Parallel>();
    outer->add(inner.get());
    outer->setTime(100);
    auto node = lyr::makeRef<animtest::Node>();
    auto running = lyr::makeRef<Instance>();
    running->setAnimation(outer.get());
    running->setObject(node.get());
    Animations animations;
    running->process(&animations);
    EXPECT_TRUE(running->started());
    EXPECT_EQ(1u, inner->commandListCount());
    // Gives up the test's only handle while the run is still going. Neither remove nor a last
    // frame happens, so letting go of the instance has to clear the commands of both composites.
    running = lyr::Ref<Instance>();
    EXPECT_EQ(0u, outer->commandListCount());
    EXPECT_EQ(0u, inner->commandListCount());
}

TEST(Composite, EdgeCases)
{
    auto empty = lyr::makeRef<Sequential>();
    auto node = lyr::makeRef<animtest::Node>();
    EXPECT_TRUE(empty->applicableTo(node.get()));
    EXPECT_FALSE(empty->applicableTo(nullptr));
    EXPECT_FALSE(empty->valid());
    // Loaded with time 0 and children added later: valid once it is about to play.
    auto sequential = lyr::makeRef<Sequential>();
    sequential->add(move(300).get());
    // The qualified call skips the Sequential version, which would keep the sum of the children,
    // and so forces the time to 0.
    sequential->Animation::setTime(0);
    EXPECT_FALSE(sequential->valid());
    sequential->updateBeforePlaying();
    EXPECT_TRUE(sequential->valid());
    EXPECT_EQ(300, sequential->time());
    // With a single child, -1 and 1 are out of range: both swaps and the remove below do nothing,
    // and the size stays 1.
    sequential->swap(-1, 0);
    sequential->swap(0, 1);
    sequential->remove(1);
    EXPECT_EQ(1u, sequential->size());
    EXPECT_EQ(nullptr, sequential->animation(5));
    // A child named in no tree: not applicable, invalid, still listed.
    sequential->setAnimationsNames({"nowhere"});
    EXPECT_FALSE(sequential->applicableTo(node.get()));
    EXPECT_FALSE(sequential->valid());
    EXPECT_EQ((lyr::Vector<lyr::String>{"nowhere"}), sequential->animationNames());
    // An unresolved name still yields an entry, with major id 0, so the lists of names and ids
    // stay equally long.
    EXPECT_EQ((lyr::Vector<unsigned long long>{0}), sequential->animationMajorIds());
}

} // namespace
