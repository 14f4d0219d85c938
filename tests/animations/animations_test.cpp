#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "probe.h"
#include "render/renderer.h"
#include "pipeline/pipeline.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace
{

using animtest::Probe;
using lyr::animations::Animations;
using Log = std::vector<std::string>;

lyr::Ref<Probe> probe(const char* name, Log* log)
{
    return lyr::makeRef<Probe>(name, log);
}

TEST(Animations, ChangesQueuedDuringTheWalkApplyInTheSameFrame)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    auto c = probe("c", &log);
    animations.add(a.get());
    a->onProcess = [&](Animations* owner) {
        owner->add(b.get());
        owner->add(b.get());  // twice: one entry, one reference, one added
        owner->add(c.get());
        owner->remove(c.get());  // added, then cancelled and removed
        a->onProcess = nullptr;
    };
    animations.process();
    EXPECT_EQ((Log{"a added", "a process", "b added", "c added", "c cancel", "c removed"}), log);
    EXPECT_EQ(2u, animations.count());
    EXPECT_EQ(2, b->refsCount());
    EXPECT_EQ(1, c->refsCount());
    EXPECT_EQ(0, b->processed);  // first processed in the next frame
    animations.process();
    EXPECT_EQ(1, b->processed);
}

TEST(Animations, FinishedProcessesLeaveWithoutCancelAndTheNextStillRuns)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    animations.add(a.get());
    animations.add(b.get());
    a->onProcess = [&](Animations*) { a->finish(); };
    log.clear();
    animations.process();
    EXPECT_EQ((Log{"a process", "a removed", "b process"}), log);
    EXPECT_EQ(1, a->refsCount());
}

struct SelfRemovalRow
{
    const char* name;
    bool removeSelf;  // otherwise the next process is removed
    bool dropLastReference;
};

TEST(Animations, RemovalsDuringAProcessCallNeverSkipOrTouchFreedProcesses)
{
    const SelfRemovalRow rows[] = {
        {"itself, still held", true, false},
        {"itself, last reference", true, true},
        {"the next one", false, false},
        {"the next one, last reference", false, true},
    };
    for (const SelfRemovalRow& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Animations animations;
        auto a = probe("a", &log);
        auto b = probe("b", &log);
        auto c = probe("c", &log);
        for (Probe* p : {a.get(), b.get(), c.get()}) {
            animations.add(p);
        }
        bool bDestroyed = false;
        b->destroyed = &bDestroyed;
        Probe* victim = row.removeSelf ? b.get() : c.get();
        b->onProcess = [victim](Animations* owner) { owner->notifyProcessRemoval(victim); };
        if (row.dropLastReference) {
            b.reset();
            if (!row.removeSelf) {
                c.reset();
            }
        }
        animations.process();
        EXPECT_EQ(1, a->processed);
        EXPECT_EQ(2u, animations.count());
        if (row.removeSelf) {
            EXPECT_EQ(1, c->processed);  // moved into b's index and still processed
            EXPECT_EQ(row.dropLastReference, bDestroyed);
        } else {
            EXPECT_FALSE(bDestroyed);
            if (c) {
                EXPECT_EQ(0, c->processed);
            }
        }
    }
}

TEST(Animations, PauseHoldsTheQueueAndChangesOutsideTheWalkApplyAtOnce)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    auto c = probe("c", &log);
    animations.add(a.get());
    log.clear();
    animations.pause();
    animations.resume();
    EXPECT_EQ((Log{"a pause", "a resume"}), log);
    animations.pause();
    a->onProcess = [&](Animations* owner) {
        owner->add(b.get());
        a->onProcess = nullptr;
    };
    animations.process();
    animations.process();
    EXPECT_EQ(1u, animations.count());
    EXPECT_EQ(1u, animations.queuedCount());
    animations.add(c.get());  // outside the walk: at once, even while paused
    EXPECT_EQ(2u, animations.count());
    animations.resume();
    animations.process();
    EXPECT_EQ(3u, animations.count());
    EXPECT_EQ(1, animations.find(c.get()));
    EXPECT_EQ(2, animations.find(b.get()));
}

TEST(Animations, IndexOperationsAndNulls)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    auto c = probe("c", &log);
    animations.add(nullptr);
    animations.remove(nullptr);
    animations.insertAt(0, nullptr);
    EXPECT_EQ(0u, animations.count());
    animations.insertAt(7, a.get());  // past the end: appended
    animations.insertAt(0, b.get());
    animations.insertAt(1, c.get());
    animations.insertAt(0, a.get());  // already there: keeps its place
    EXPECT_EQ((lyr::Vector<lyr::animations::Process*>{b.get(), c.get(), a.get()}), animations.list());
    animations.removeAt(3);
    EXPECT_EQ(3u, animations.count());
    animations.removeAt(1);
    EXPECT_EQ(-1, animations.find(c.get()));
    EXPECT_EQ(1, animations.findFirst([&](lyr::animations::Process* p) { return p != b.get(); }));
    EXPECT_EQ(0, animations.findLast([&](lyr::animations::Process* p) { return p == b.get(); }));
    EXPECT_EQ(-1, animations.findFirst([](lyr::animations::Process*) { return false; }));
    EXPECT_THROW(animations.findFirst(Animations::Predicate()), std::bad_function_call);
}

TEST(Animations, ClearDuringTheWalkIsQueuedAndCancelsEverything)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    animations.add(a.get());
    animations.add(b.get());
    a->onProcess = [](Animations* owner) { owner->clear(); };
    log.clear();
    animations.process();
    EXPECT_EQ((Log{"a process", "b process", "a cancel", "a removed", "b cancel", "b removed"}), log);
    EXPECT_EQ(0u, animations.count());
}

TEST(Animations, AQueuedAddKeepsTheProcessAliveAfterTheCallerLetsGo)
{
    Log log;
    bool destroyed = false;
    Animations animations;
    auto a = probe("a", &log);
    animations.add(a.get());
    a->onProcess = [&](Animations* owner) {
        auto* fresh = new Probe("fresh", &log);
        fresh->destroyed = &destroyed;
        lyr::Ref<Probe> mine(fresh);
        owner->add(fresh);
        // mine lets go here, before the add runs
    };
    animations.process();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(2u, animations.count());
    EXPECT_EQ(1, animations.list()[1]->refsCount());
}

TEST(Animations, QueuedCommandsQueuedByCommandsRunInTheSameRun)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    animations.lockChanges();
    animations.performOrQueue([&] { animations.pushCommand([&] { animations.addNow(b.get()); }); });
    animations.add(a.get());
    animations.unlockChanges();
    EXPECT_EQ(0u, animations.count());
    animations.performQueuedActions();
    EXPECT_EQ(2u, animations.count());
    EXPECT_EQ(0u, animations.queuedCount());
}

TEST(Animations, DestructionCancelsProcessesAndReleasesQueuedCommands)
{
    Log log;
    bool queuedDestroyed = false;
    auto a = probe("a", &log);
    {
        Animations animations;
        animations.add(a.get());
        animations.lockChanges();
        auto* queued = new Probe("q", &log);
        queued->destroyed = &queuedDestroyed;
        animations.add(queued);
        EXPECT_FALSE(queuedDestroyed);
        log.clear();
    }
    EXPECT_EQ((Log{"a cancel", "a removed"}), log);
    EXPECT_TRUE(queuedDestroyed);
    EXPECT_EQ(1, a->refsCount());
}

TEST(Animations, CannotBeCopied)
{
    Animations animations;
    try {
        Animations copy(animations);
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ("lyr::animations::Animations cannot be copied", error.what());
    }
    Animations other;
    EXPECT_THROW(other = animations, std::logic_error);
}

TEST(Animations, ADisabledStepProcessesNothing)
{
    Log log;
    Animations animations;
    auto a = probe("a", &log);
    animations.add(a.get());
    animations.disable();
    animations.process();
    EXPECT_EQ(0, a->processed);
    animations.enable();
    animations.process();
    EXPECT_EQ(1, a->processed);
}

// Other threads add processes while the main thread runs frames (run under ThreadSanitizer too).
TEST(Animations, AddFromOtherThreads)
{
    Animations animations;
    std::atomic<int> created{0};
    std::atomic<bool> stop{false};
    constexpr int perThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                auto* p = new Probe("t", nullptr);
                p->onProcess = [p](Animations*) { p->finish(); };
                animations.add(p);
                ++created;
            }
        });
    }
    std::thread frames([&] {
        while (!stop.load()) {
            animations.process();
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    stop = true;
    frames.join();
    animations.process();
    animations.process();
    EXPECT_EQ(3 * perThread, created.load());
    EXPECT_EQ(0u, animations.count());
}

TEST(Animations, RenderersOwnOneAndRunItAfterTheScenes)
{
    lyr::animations::installIntoRenderers();
    lyr::Renderer renderer;
    ASSERT_NE(nullptr, renderer.animations());
    const auto& steps = renderer.pipeline()->userSteps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_TRUE(steps[0]->hasMark("lyr::Renderer::renderScenes"));
    EXPECT_TRUE(steps[1]->hasMark("lyr::animations::Animations::process"));

    Log log;
    auto a = probe("a", &log);
    renderer.animations()->add(a.get());
    steps[1]->process();
    EXPECT_EQ(1, a->processed);
    lyr::animations::Animations* before = renderer.animations();
    log.clear();
    renderer.reset();
    EXPECT_EQ((Log{"a cancel", "a removed"}), log);
    EXPECT_NE(nullptr, renderer.animations());
    EXPECT_TRUE(renderer.pipeline()->contains("lyr::animations::Animations::process"));
    (void)before;
}

} // namespace
