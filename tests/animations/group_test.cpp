#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "probe.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace lyr::animations;
using Log = std::vector<std::string>;

struct GroupWorld
{
    lyr::Ref<Instance> instance(lyr::db::Object* object, Animation* animation, const char* name)
    {
        auto made = lyr::makeRef<Instance>();
        made->setObject(object);
        made->setAnimation(animation);
        made->setObjectName(name);
        made->addCallbackOnStart(makeFunctionCall([this, name] { log.push_back(std::string(name) + " start"); }));
        made->addCallbackOnEnd(makeFunctionCall([this, name] { log.push_back(std::string(name) + " end"); }));
        return made;
    }
    void frame(double ms)
    {
        clock.advance(ms);
        animations.process();
    }
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    Log log;
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
    lyr::Ref<animtest::Node> other = lyr::makeRef<animtest::Node>();
    Animations animations;
};

TEST(Group, SequentialStepsStartInTheNextFrameAndRestoreAtTheEndInFinishOrder)
{
    GroupWorld w;
    auto right = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 100);
    auto tint = lyr::makeRef<animtest::Tint>(100);
    auto group = lyr::makeRef<Group>();
    group->toggleIsSequential(true);
    auto first = w.instance(w.node.get(), right.get(), "move");
    auto second = w.instance(w.node.get(), tint.get(), "tint");
    group->add(first.get());
    group->add(second.get());
    int ended = 0;
    group->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    w.animations.add(group.get());
    w.frame(0);
    EXPECT_EQ((Log{"move start"}), w.log);
    w.frame(100);
    w.frame(1);  // the first ends; the second is only prepared
    EXPECT_EQ((Log{"move start", "move end"}), w.log);
    EXPECT_DOUBLE_EQ(100, w.node->center().x());  // kept until the whole sequence ends
    w.frame(0);
    EXPECT_EQ("tint start", w.log.back());
    w.frame(50);
    EXPECT_EQ(125, w.node->color.r());
    w.frame(51);
    EXPECT_EQ(1, ended);
    EXPECT_DOUBLE_EQ(5, w.node->center().x());  // every step restored
    EXPECT_EQ(0, w.node->color.r());
    EXPECT_EQ(0u, w.animations.count());
}

TEST(Group, ParallelEndsOnceAndEmptyGroupsRunOnlyTheirStartCallbacks)
{
    GroupWorld w;
    auto fast = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(10, 0), 100);
    auto slow = lyr::makeRef<animtest::Tint>(300);
    auto group = lyr::makeRef<Group>();
    auto a = w.instance(w.node.get(), fast.get(), "a");
    auto b = w.instance(w.other.get(), slow.get(), "b");
    group->add(a.get());
    group->add(b.get());
    int ended = 0;
    int started = 0;
    group->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    group->addCallbackOnStart(makeFunctionCall([&] { ++started; }));
    w.animations.add(group.get());
    w.frame(0);
    EXPECT_EQ(0, started);  // a group added with instances starts them without its start callbacks
    w.frame(150);
    EXPECT_EQ(1u, group->running().size());
    EXPECT_EQ(0, ended);
    w.frame(200);
    EXPECT_EQ(1, ended);
    EXPECT_EQ(0u, w.animations.count());

    auto empty = lyr::makeRef<Group>();
    int emptyStarted = 0;
    int emptyEnded = 0;
    empty->addCallbackOnStart(makeFunctionCall([&] { ++emptyStarted; }));
    empty->addCallbackOnEnd(makeFunctionCall([&] { ++emptyEnded; }));
    w.animations.add(empty.get());
    w.frame(1);
    EXPECT_EQ(1, emptyStarted);
    EXPECT_EQ(0, emptyEnded);
    EXPECT_EQ(0u, w.animations.count());
}

TEST(Group, LinksAndPositions)
{
    Group group;
    group.setInstances({5, 7, 5});
    EXPECT_EQ((lyr::Vector<unsigned long long>{5, 7}), group.instances());
    EXPECT_EQ(nullptr, group.get(-1));
    EXPECT_EQ(nullptr, group.get(static_cast<int>(group.count())));
    EXPECT_EQ(0u, group.getMajorId(static_cast<int>(group.count())));
    EXPECT_EQ(-1, group.findInstance(9));
    EXPECT_EQ(1, group.findInstance(7));
    auto i = lyr::makeRef<Instance>();
    i->setMajorId(3);
    group.insert(-3, i.get());
    EXPECT_EQ(3u, group.getMajorId(0));
    EXPECT_EQ(i.get(), group.get(0));
    auto j = lyr::makeRef<Instance>();
    j->setMajorId(4);
    group.insert(99, j.get());
    EXPECT_EQ(4u, group.getMajorId(3));
    group.remove(i.get());
    EXPECT_EQ(-1, group.findInstance(3));
    EXPECT_EQ(1, i->refsCount());
}

// A copy's links are copies of the original's: instances given directly are found, and kept alive by the copy.
TEST(Group, CopiesPlayTheInstancesGivenDirectly)
{
    GroupWorld w;
    auto right = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 100);
    auto original = lyr::makeRef<Group>();
    original->toggleIsSequential(true);
    original->add(w.instance(w.node.get(), right.get(), "a").get());  // only the group holds it
    Instance* held = original->get(0);
    auto copy = lyr::makeRef<Group>(*original);
    Group assigned;
    assigned = *original;
    EXPECT_EQ(held, assigned.get(0));
    original = lyr::Ref<Group>();
    EXPECT_EQ(held, copy->get(0));
    EXPECT_TRUE(copy->isSequential());
    w.animations.add(copy.get());
    w.frame(0);
    w.frame(50);
    EXPECT_EQ(1u, w.animations.count());
    EXPECT_DOUBLE_EQ(50, w.node->center().x());
    w.frame(51);
    EXPECT_EQ(0u, w.animations.count());
    EXPECT_EQ((Log{"a start", "a end"}), w.log);
    EXPECT_DOUBLE_EQ(5, w.node->center().x());
}

TEST(Group, StopsReachMembersAndRemovalsTakeTheGroup)
{
    GroupWorld w;
    auto right = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 1000);
    auto group = lyr::makeRef<Group>();
    group->setObjectName("walkers");
    auto a = w.instance(w.node.get(), right.get(), "a");
    auto b = w.instance(w.other.get(), right.get(), "b");
    group->add(a.get());
    group->add(b.get());
    w.animations.add(group.get());
    w.frame(0);
    w.frame(100);
    EXPECT_TRUE(w.animations.hasProcessesRelatedToObject(w.node.get()));
    w.animations.stopProcess(group.get());  // no member is the group: it keeps running
    w.animations.stopProcessesRelatedToObject(w.node.get());
    EXPECT_EQ(1u, w.animations.count());
    EXPECT_EQ((lyr::Vector<Instance*>{b.get()}), group->running());
    EXPECT_DOUBLE_EQ(5, w.node->center().x());  // the stopped member gave its state back
    w.animations.removeByName("walkers");
    EXPECT_EQ(0u, w.animations.count());
    EXPECT_DOUBLE_EQ(5, w.other->center().x());
}

} // namespace

namespace
{

TEST(Group, ALoopedSequentialRestoresOnEveryPassAndNeverEnds)
{
    GroupWorld w;
    auto right = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 100);
    auto group = lyr::makeRef<Group>();
    group->toggleIsSequential(true);
    group->setLooped(true);
    auto step = w.instance(w.node.get(), right.get(), "step");
    group->add(step.get());
    int ended = 0;
    group->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
    w.animations.add(group.get());
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        w.frame(0);
        w.frame(100);
        EXPECT_DOUBLE_EQ(100, w.node->center().x());
        w.frame(1);  // the pass ends: restored, the next pass is prepared
        EXPECT_DOUBLE_EQ(5, w.node->center().x());
    }
    EXPECT_EQ(0, ended);
    EXPECT_EQ(1u, w.animations.count());
}

struct CallerRow
{
    const char* name;
    // Gives the group a callback, its own or an instance's, that calls ask during a later frame.
    std::function<void(GroupWorld&, Group&, const std::function<void()>& ask)> arrange;
};

// A callback of the group, or of an instance it plays, asks for a change at once while another thread's add waits in
// the queue: that add goes first, so the added process's code runs inside the callback's frame. The group's lock is
// not held then: a process that waits there for a thread that needs the group's lock goes on (a watchdog fails the
// test instead of letting it hang).
TEST(Group, NoGroupLockIsHeldWhileItsCallbacksRun)
{
    auto endOf = [](GroupWorld& w, Group& g, const std::function<void()>& ask) {
        auto played = w.instance(w.node.get(), nullptr, "played");
        played->setAnimation(lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(10, 0), 20).get());
        played->addCallbackOnEnd(makeFunctionCall(ask));
        g.add(played.get());
    };
    const CallerRow rows[] = {
        {"an instance's end callback, parallel", endOf},
        {"an instance's end callback, sequential",
         [endOf](GroupWorld& w, Group& g, const std::function<void()>& ask) {
             g.toggleIsSequential(true);
             endOf(w, g, ask);
         }},
        {"an instance's start callback",
         [](GroupWorld& w, Group& g, const std::function<void()>& ask) {
             auto played = w.instance(w.node.get(), nullptr, "played");
             played->setAnimation(lyr::makeRef<animtest::Move>().get());
             played->addCallbackOnStart(makeFunctionCall(ask));
             g.add(played.get());
         }},
        {"the group's end callback",
         [endOf](GroupWorld& w, Group& g, const std::function<void()>& ask) {
             endOf(w, g, [] {});
             g.addCallbackOnEnd(makeFunctionCall(ask));
         }},
        {"the group's start callback",
         [](GroupWorld&, Group& g, const std::function<void()>& ask) { g.addCallbackOnStart(makeFunctionCall(ask)); }},
    };
    for (const CallerRow& row : rows) {
        SCOPED_TRACE(row.name);
        GroupWorld w;
        auto group = lyr::makeRef<Group>();
        auto entering = lyr::makeRef<animtest::EnteringProbe>("p", nullptr);
        auto atOnce = lyr::makeRef<animtest::Probe>("q", nullptr);
        std::optional<bool> lockHeld;
        bool waited = false;
        // Outlives the frames: the thread it runs may wait for the group's lock until they end.
        std::future<unsigned int> needsTheLock;
        entering->onAdded = [&] {
            lockHeld = group->lock().heldByCurrentThread();
            needsTheLock = std::async(std::launch::async, [&] { return group->count(); });
            waited = needsTheLock.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        };
        bool asked = false;
        row.arrange(w, *group, [&] {
            if (std::exchange(asked, true)) {
                return;
            }
            std::thread([&] { w.animations.add(entering.get()); }).join();
            w.animations.addNow(atOnce.get());
        });
        w.animations.add(group.get());
        for (int frame = 0; frame < 3; ++frame) {
            w.frame(50);
        }
        ASSERT_TRUE(asked);
        EXPECT_EQ(std::optional<bool>(false), lockHeld);
        EXPECT_TRUE(waited) << "the added process waited for a thread that needs the group's lock";
        EXPECT_GE(w.animations.find(entering.get()), 0);
        EXPECT_GE(w.animations.find(atOnce.get()), 0);
    }
}

// A callback that throws (an empty function object) leaves the frame with the exception, and the group's lock free.
TEST(Group, AThrowingCallbackLeavesTheGroupsLockFree)
{
    struct Row
    {
        const char* name;
        std::function<void(GroupWorld&, Group&)> arrange;
    };
    const Row rows[] = {
        {"the group's start callback",
         [](GroupWorld&, Group& g) { g.addCallbackOnStart(makeFunctionCall(std::function<void()>())); }},
        {"an instance's start callback",
         [](GroupWorld& w, Group& g) {
             auto played = w.instance(w.node.get(), nullptr, "played");
             played->setAnimation(lyr::makeRef<animtest::Move>().get());
             played->addCallbackOnStart(makeFunctionCall(std::function<void()>()));
             g.add(played.get());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupWorld w;
        auto group = lyr::makeRef<Group>();
        row.arrange(w, *group);
        w.animations.add(group.get());
        EXPECT_THROW(w.frame(1), std::bad_function_call);
        EXPECT_FALSE(group->lock().heldByCurrentThread());
        {
            const lyr::ScopedLock again(&group->lock());
            EXPECT_TRUE(group->lock().heldByCurrentThread()) << "let go as often as it was taken";
        }
        EXPECT_TRUE(std::async(std::launch::async, [&] {
                        const bool taken = group->lock().tryLock();
                        if (taken) {
                            group->lock().unlock();
                        }
                        return taken;
                    }).get());
    }
}

// Another thread's group operation waits while an instance of the group plays (the instance has no lock of its own):
// the play's setState asks for it and sees it still waiting; it runs once the frame is done.
TEST(Group, AnotherThreadsOperationWaitsWhileAnInstancePlays)
{
    struct HookedMove : animtest::Move
    {
        using animtest::Move::Move;
        void setState(Instance* instance, double time) override
        {
            animtest::Move::setState(instance, time);
            onSet();
        }
        std::function<void()> onSet;
    };
    struct Row
    {
        const char* name;
        bool sequential;
        std::function<void(Group&, Animations&)> operate;
    };
    const Row rows[] = {
        {"cancel, parallel", false, [](Group& g, Animations& a) { g.cancel(&a); }},
        {"cancel, sequential", true, [](Group& g, Animations& a) { g.cancel(&a); }},
        {"clear, parallel", false, [](Group& g, Animations&) { g.clear(); }},
        {"clear, sequential", true, [](Group& g, Animations&) { g.clear(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupWorld w;
        auto move = lyr::makeRef<HookedMove>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 1000);
        auto played = w.instance(w.node.get(), move.get(), "played");
        auto group = lyr::makeRef<Group>();
        group->toggleIsSequential(row.sequential);
        group->add(played.get());
        // Outlives the frame: the operation waits for the group's lock until the frame ends.
        std::future<void> operation;
        bool doneMeanwhile = false;
        move->onSet = [&] {
            if (operation.valid()) {
                return;
            }
            operation = std::async(std::launch::async, [&] { row.operate(*group, w.animations); });
            doneMeanwhile = operation.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        };
        w.animations.add(group.get());
        w.frame(0);
        ASSERT_TRUE(operation.valid());
        EXPECT_FALSE(doneMeanwhile) << "the operation ran while the instance played";
        ASSERT_EQ(std::future_status::ready, operation.wait_for(std::chrono::seconds(5)));
        EXPECT_TRUE(group->running().empty());
        EXPECT_DOUBLE_EQ(5, w.node->center().x());  // the state given back
    }
}

// A callback of an instance the group plays lets another thread change the group (the lock is let go around it); the
// instance's run goes on from what that change left: ended and given back, or (restarted) ready to play again.
TEST(Group, AnInstancesRunCopesWithAGroupOperationMadeDuringItsCallback)
{
    struct Row
    {
        const char* name;
        bool sequential;
        bool atStart;  // else at the end
        std::function<void(Group&, Instance&, Animations&)> operate;
        bool givenBack;  // else kept, as a finished step's, for the run after
    };
    const Row rows[] = {
        {"cancel at the start", false, true, [](Group& g, Instance&, Animations& a) { g.cancel(&a); }, true},
        {"cancel at the end", false, false, [](Group& g, Instance&, Animations& a) { g.cancel(&a); }, true},
        {"remove at the end", false, false, [](Group& g, Instance& i, Animations&) { g.remove(&i); }, true},
        {"clear at the start, sequential", true, true, [](Group& g, Instance&, Animations&) { g.clear(); }, true},
        {"restart at the end, sequential", true, false, [](Group& g, Instance&, Animations& a) { g.restart(&a); },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupWorld w;
        auto group = lyr::makeRef<Group>();
        group->toggleIsSequential(row.sequential);
        auto played = w.instance(w.node.get(), nullptr, "played");
        played->setAnimation(lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 20).get());
        // Outlives the frames: with the lock held the operation would wait until they end.
        std::future<void> operation;
        bool done = false;
        auto ask = [&] {
            if (!operation.valid()) {
                operation = std::async(std::launch::async, [&] { row.operate(*group, *played, w.animations); });
                done = operation.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            }
        };
        if (row.atStart) {
            played->addCallbackOnStart(makeFunctionCall(ask));
        } else {
            played->addCallbackOnEnd(makeFunctionCall(ask));
        }
        group->add(played.get());
        w.animations.add(group.get());
        for (int frame = 0; frame < 3 && !operation.valid(); ++frame) {
            w.frame(15);
        }
        ASSERT_TRUE(operation.valid());
        EXPECT_TRUE(done) << "the operation waited for the frame";
        EXPECT_TRUE(group->running().empty());
        EXPECT_TRUE(played->finished());
        EXPECT_FALSE(played->started());
        if (row.givenBack) {
            EXPECT_DOUBLE_EQ(5, w.node->center().x());
        } else {
            EXPECT_NE(5, w.node->center().x());
        }
    }
}
} // namespace

namespace
{

// Restart, cancel and clear made during an instance's end callback, by the callback itself or by another thread it
// waits for, have the effect they have after that frame: the run does not end (no end callbacks) and the group stays in
// the list; its next frame starts a new run (the group's start callbacks, the instances from the beginning), or, for a
// cleared group, finds nothing to play and leaves. Every saved state is given back by the end, also after a removal.
TEST(Group, AnOperationDuringAnInstancesEndCallbackHasItsEffectBetweenFrames)
{
    enum class Op
    {
        Cancel,
        Restart,
        Clear
    };
    enum By
    {
        TheCallback,
        AnotherThread,  // which the callback waits for
        AfterTheFrame,
    };
    struct Row
    {
        const char* name;
        bool sequential;
        bool fromLast;  // the last instance's end callback, else the first's
        Op op;
        By by;
        bool removedInTheNewRun;  // while its first instance plays; else it plays to its end
    };
    const Row rows[] = {
        {"cancel, parallel", false, false, Op::Cancel, TheCallback, false},
        {"restart, parallel", false, false, Op::Restart, TheCallback, false},
        {"clear, parallel", false, false, Op::Clear, TheCallback, false},
        {"cancel, parallel, another thread", false, false, Op::Cancel, AnotherThread, false},
        {"restart, parallel, another thread", false, false, Op::Restart, AnotherThread, false},
        {"clear, parallel, another thread", false, false, Op::Clear, AnotherThread, false},
        {"cancel, sequential", true, false, Op::Cancel, TheCallback, false},
        {"restart, sequential", true, false, Op::Restart, TheCallback, false},
        {"clear, sequential", true, false, Op::Clear, TheCallback, false},
        {"cancel, sequential, another thread", true, false, Op::Cancel, AnotherThread, false},
        {"restart, sequential, another thread", true, false, Op::Restart, AnotherThread, false},
        {"clear, sequential, another thread", true, false, Op::Clear, AnotherThread, false},
        {"restart from the last, sequential", true, true, Op::Restart, TheCallback, false},
        {"restart from the last, sequential, another thread", true, true, Op::Restart, AnotherThread, false},
        {"restart from the last, sequential, removed in the new run", true, true, Op::Restart, TheCallback, true},
        {"restart from the last, sequential, another thread, removed in the new run", true, true, Op::Restart,
         AnotherThread, true},
        {"cancel from the last, sequential", true, true, Op::Cancel, TheCallback, false},
        {"restart, parallel, removed in the new run", false, false, Op::Restart, TheCallback, true},
        {"cancel, sequential, after the frame", true, false, Op::Cancel, AfterTheFrame, false},
        {"restart, sequential, after the frame", true, false, Op::Restart, AfterTheFrame, false},
        {"clear, sequential, after the frame", true, false, Op::Clear, AfterTheFrame, false},
        {"clear, parallel, after the frame", false, false, Op::Clear, AfterTheFrame, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupWorld w;
        auto quick = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 20);
        auto slow = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(100, 0), 1000);
        auto first = w.instance(w.node.get(), quick.get(), "first");
        auto last = w.instance(w.other.get(), slow.get(), "last");
        auto group = lyr::makeRef<Group>();
        group->toggleIsSequential(row.sequential);
        group->add(first.get());
        group->add(last.get());
        int started = 0;
        int ended = 0;
        group->addCallbackOnStart(makeFunctionCall([&] { ++started; }));
        group->addCallbackOnEnd(makeFunctionCall([&] { ++ended; }));
        auto operate = [&] {
            switch (row.op) {
            case Op::Cancel:
                group->cancel(&w.animations);
                break;
            case Op::Restart:
                group->restart(&w.animations);
                break;
            case Op::Clear:
                group->clear();
                break;
            }
        };
        // Outlives the frames: were the lock held around the callback, the operation would wait until they end.
        std::future<void> operation;
        bool asked = false;
        bool done = false;
        (row.fromLast ? last : first)->addCallbackOnEnd(makeFunctionCall([&] {
            if (std::exchange(asked, true)) {
                return;
            }
            if (row.by == AnotherThread) {
                operation = std::async(std::launch::async, operate);
                done = operation.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            } else if (row.by == TheCallback) {
                operate();
                done = true;
            }
        }));
        auto starts = [&w](const char* what) { return std::count(w.log.begin(), w.log.end(), what); };
        w.animations.add(group.get());
        w.frame(0);
        for (int frame = 0; frame < 100 && !asked; ++frame) {
            w.frame(25);
        }
        ASSERT_TRUE(asked);
        if (row.by == AfterTheFrame) {
            operate();
            done = true;
        }
        EXPECT_TRUE(done) << "the operation waited for the frame";
        EXPECT_EQ(0, ended) << "the operation ended the run";
        EXPECT_GE(w.animations.find(group.get()), 0) << "the group left the list in the operation's frame";
        EXPECT_TRUE(group->running().empty());
        if (row.op != Op::Restart || !row.sequential) {
            // Given back at once; a sequential restart keeps the finished steps' for the new run.
            EXPECT_EQ(0u, w.animations.cache()->objectCount()) << "a saved state was kept by the operation";
            EXPECT_DOUBLE_EQ(5, w.node->center().x());
            EXPECT_DOUBLE_EQ(5, w.other->center().x());
        }
        const auto firstStarts = starts("first start");
        w.frame(1);
        EXPECT_EQ(1, started) << "the next frame starts a new run";
        if (row.op == Op::Clear) {
            EXPECT_EQ(-1, w.animations.find(group.get())) << "a cleared group has nothing to play";
        } else {
            EXPECT_EQ(firstStarts + 1, starts("first start")) << "the new run plays from the beginning";
            if (row.removedInTheNewRun) {
                w.frame(5);
                w.animations.remove(group.get());
            } else {
                for (int frame = 0; frame < 100 && w.animations.find(group.get()) >= 0; ++frame) {
                    w.frame(25);
                }
            }
            EXPECT_EQ(-1, w.animations.find(group.get()));
            EXPECT_EQ(row.removedInTheNewRun ? 0 : 1, ended);
        }
        EXPECT_EQ(1, started);
        EXPECT_EQ(0u, w.animations.cache()->objectCount()) << "a saved state was left in the cache";
        EXPECT_DOUBLE_EQ(5, w.node->center().x());
        EXPECT_DOUBLE_EQ(5, w.other->center().x());
    }
}

} // namespace
