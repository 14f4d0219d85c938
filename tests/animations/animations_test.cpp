#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "probe.h"
#include "render/renderer.h"
#include "pipeline/pipeline.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

namespace
{

using animtest::EnteringProbe;
using animtest::Probe;
using lyr::animations::Animations;
using lyr::animations::Process;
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

struct WalkChangeRow
{
    const char* name;
    std::function<void(Animations*, Probe* next)> change;  // made at once from the first process's frame
    Log expected;
    unsigned int left;
};

// Changes made at once from inside a process's frame, while the walk has let go of the list.
TEST(Animations, ChangesAtOnceFromAProcessFrameKeepTheWalkSound)
{
    const WalkChangeRow rows[] = {
        {"clears the list", [](Animations* owner, Probe*) { owner->clearNow(); },
         {"a process", "a cancel", "a removed", "b cancel", "b removed"}, 0},
        {"inserts before itself", [](Animations* owner, Probe* fresh) { owner->insertAtNow(0, fresh); },
         {"a process", "f added", "b process"}, 3},
        {"adds after the last", [](Animations* owner, Probe* fresh) { owner->addNow(fresh); },
         {"a process", "f added", "b process", "f process"}, 3},
        {"removes the next and itself",
         [](Animations* owner, Probe*) {
             for (Process* p : owner->list()) {
                 owner->removeNow(p);
             }
         },
         {"a process", "a cancel", "a removed", "b cancel", "b removed"}, 0},
    };
    for (const WalkChangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Animations animations;
        auto a = probe("a", &log);
        auto b = probe("b", &log);
        auto fresh = probe("f", &log);
        animations.add(a.get());
        animations.add(b.get());
        a->onProcess = [&](Animations* owner) { row.change(owner, fresh.get()); };
        log.clear();
        animations.process();
        EXPECT_EQ(row.expected, log);
        EXPECT_EQ(row.left, animations.count());
        EXPECT_EQ(1, a->processed);
    }
}

// A process's frame may destroy the animations process (a screen change resets the renderer): the walk stops
// there, and the processes after it are cancelled by the destruction, not run.
TEST(Animations, AProcessFrameMayDestroyTheAnimationsProcess)
{
    Log log;
    auto* animations = new Animations();
    auto a = probe("a", &log);
    auto b = probe("b", &log);
    animations->add(a.get());
    animations->add(b.get());
    a->onProcess = [&](Animations* owner) {
        owner->add(probe("queued", &log).get());
        delete owner;
    };
    log.clear();
    animations->process();
    EXPECT_EQ((Log{"a process", "a cancel", "a removed", "b cancel", "b removed"}), log);
    EXPECT_EQ(1, a->refsCount());
    EXPECT_EQ(1, b->refsCount());
}

// True when another thread takes the list lock within a bounded wait (a lock held here fails it, it never hangs).
bool listLockFreeForOthers(const Animations& animations)
{
    return std::async(std::launch::async, [&animations] {
               lyr::Mutex& lock = animations.listLock();
               if (!lock.tryLockFor(2000)) {
                   return false;
               }
               lock.unlock();
               return true;
           })
        .get();
}

/// Notes every call it gets that ran while its animations process held the list lock.
class LockWatcher : public Probe
{
public:
    LockWatcher(const char* name, const Animations* animations, Log* log, Log* underLock)
        : Probe(name, log), m_name(name), m_animations(animations), m_log(log), m_under_lock(underLock)
    {
    }
    void process(Animations* animations) override
    {
        check("process");
        Probe::process(animations);
    }
    bool finished() const override
    {
        check("finished");
        return Probe::finished();
    }
    void cancel(Animations* animations) override
    {
        check("cancel");
        Probe::cancel(animations);
    }
    void addedToPipeline() override
    {
        check("added");
        Probe::addedToPipeline();
    }
    void removedFromPipeline() override
    {
        check("removed");
        Probe::removedFromPipeline();
    }
    void pause() override
    {
        check("pause");
        Probe::pause();
    }
    void resume() override
    {
        check("resume");
        Probe::resume();
    }
    bool isRelatedToMatchedObject(const ObjectPredicate& predicate) override
    {
        check("related");
        m_log->push_back(m_name + " related");
        return Probe::isRelatedToMatchedObject(predicate);
    }

private:
    void check(const char* call) const
    {
        if (!listLockFreeForOthers(*m_animations)) {
            m_under_lock->push_back(m_name + " " + call);
        }
    }

    std::string m_name;
    const Animations* m_animations;
    Log* m_log;
    Log* m_under_lock;
};

struct LockedCallRow
{
    const char* name;
    std::function<void(Animations&, LockWatcher* listed, LockWatcher* other)> run;
    Log calls;
};

// A process's own code takes locks of its own (a scene's, a script context's, a world's), which other threads take
// before they reach the list: none of its calls runs with the list lock held.
TEST(Animations, NoProcessCallRunsUnderTheListLock)
{
    using Row = LockedCallRow;
    const Row rows[] = {
        {"a frame", [](Animations& animations, LockWatcher*, LockWatcher*) { animations.process(); }, {"w process"}},
        {"a frame that ends it",
         [](Animations& animations, LockWatcher* w, LockWatcher*) {
             w->onProcess = [w](Animations*) { w->finish(); };
             animations.process();
         },
         {"w process", "w removed"}},
        {"a frame that stops it",
         [](Animations& animations, LockWatcher* w, LockWatcher*) {
             w->onProcess = [w](Animations* owner) { owner->notifyProcessRemoval(w); };
             animations.process();
         },
         {"w process", "w cancel", "w removed"}},
        {"added", [](Animations& animations, LockWatcher*, LockWatcher* o) { animations.add(o); }, {"o added"}},
        {"inserted before another",
         [](Animations& animations, LockWatcher* w, LockWatcher* o) {
             animations.insertBeforeNow(w, o);
             EXPECT_EQ(0, animations.find(o));
         },
         {"o added"}},
        {"removed", [](Animations& animations, LockWatcher* w, LockWatcher*) { animations.remove(w); },
         {"w cancel", "w removed"}},
        {"cleared", [](Animations& animations, LockWatcher*, LockWatcher*) { animations.clear(); },
         {"w cancel", "w removed"}},
        {"paused and resumed",
         [](Animations& animations, LockWatcher*, LockWatcher*) {
             animations.pause();
             animations.resume();
         },
         {"w pause", "w resume"}},
        {"looked up by its object",
         [](Animations& animations, LockWatcher*, LockWatcher*) {
             EXPECT_EQ(1u, animations.countProcessesRelatedToObject(nullptr));
         },
         {"w related"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Log underLock;
        Animations animations;
        auto listed = lyr::makeRef<LockWatcher>("w", &animations, &log, &underLock);
        auto other = lyr::makeRef<LockWatcher>("o", &animations, &log, &underLock);
        animations.add(listed.get());
        log.clear();
        underLock.clear();
        row.run(animations, listed.get(), other.get());
        EXPECT_EQ(row.calls, log);
        EXPECT_EQ(Log{}, underLock);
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
    // Outside the walk: at once, even while paused, after the change asked before it.
    animations.add(c.get());
    EXPECT_EQ(3u, animations.count());
    EXPECT_EQ(0u, animations.queuedCount());
    EXPECT_EQ(1, animations.find(b.get()));
    EXPECT_EQ(2, animations.find(c.get()));
    animations.resume();
    animations.process();
    EXPECT_EQ(3u, animations.count());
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

void onAnotherThread(const std::function<void()>& work)
{
    std::thread other(work);
    other.join();
}

struct OtherThreadChangeRow
{
    const char* name;
    // On another thread, while the frame runs; w is listed, o is not.
    std::function<void(Animations&, Probe* w, Probe* o)> change;
    Log applied;  // what the change does, after the frame's own calls
};

// A change asked for from another thread while a frame runs, in its walk or in its queued commands, never runs
// then: the processes' code and the saved-state cache belong to the frame's thread until the frame ends. It is
// applied by that thread before the frame ends.
TEST(Animations, ChangesFromAnotherThreadDuringAFrameWaitForTheFramesThread)
{
    using Row = OtherThreadChangeRow;
    const Row rows[] = {
        {"add", [](Animations& a, Probe*, Probe* o) { a.add(o); }, {"o added"}},
        {"add at once", [](Animations& a, Probe*, Probe* o) { a.addNow(o); }, {"o added"}},
        {"insert at once", [](Animations& a, Probe*, Probe* o) { a.insertAtNow(0, o); }, {"o added"}},
        {"insert before at once", [](Animations& a, Probe* w, Probe* o) { a.insertBeforeNow(w, o); }, {"o added"}},
        {"remove", [](Animations& a, Probe* w, Probe*) { a.remove(w); }, {"w cancel", "w removed"}},
        {"remove at once", [](Animations& a, Probe* w, Probe*) { a.removeNow(w); }, {"w cancel", "w removed"}},
        {"stopped", [](Animations& a, Probe* w, Probe*) { a.notifyProcessRemoval(w); }, {"w cancel", "w removed"}},
        {"remove by index at once", [](Animations& a, Probe*, Probe*) { a.removeAtNow(0); },
         {"w cancel", "w removed"}},
        {"clear", [](Animations& a, Probe*, Probe*) { a.clear(); }, {"w cancel", "w removed"}},
        {"clear at once", [](Animations& a, Probe*, Probe*) { a.clearNow(); }, {"w cancel", "w removed"}},
        {"pause", [](Animations& a, Probe*, Probe*) { a.pause(); }, {"w pause"}},
        {"pause and resume",
         [](Animations& a, Probe*, Probe*) {
             a.pause();
             a.resume();
         },
         {"w pause", "w resume"}},
    };
    for (const bool inTheWalk : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (inTheWalk ? " during the walk" : " during the queued commands"));
            Log log;
            Animations animations;
            auto w = probe("w", &log);
            auto o = probe("o", &log);
            animations.add(w.get());
            Log duringTheCall{"unset"};
            auto fromAnotherThread = [&] {
                const Log before = log;
                onAnotherThread([&] { row.change(animations, w.get(), o.get()); });
                duringTheCall = log == before ? Log{} : log;
                EXPECT_EQ(0, animations.find(w.get()));
                EXPECT_EQ(-1, animations.find(o.get()));
            };
            bool asked = false;
            w->onProcess = [&](Animations* owner) {
                if (std::exchange(asked, true)) {
                    return;
                }
                if (inTheWalk) {
                    fromAnotherThread();
                } else {
                    owner->performOrQueue(fromAnotherThread);  // runs in the frame's last queued commands
                }
            };
            log.clear();
            animations.process();
            EXPECT_EQ(Log{}, duringTheCall);
            Log expected{"w process"};
            expected.insert(expected.end(), row.applied.begin(), row.applied.end());
            EXPECT_EQ(expected, log);
            EXPECT_EQ(0u, animations.queuedCount());
            animations.resume();
        }
    }
}

// A process is told once that it entered the list, however often it is added while it is being told.
TEST(Animations, AProcessAddedAgainWhileItIsToldIsToldOnce)
{
    const std::pair<const char*, bool> rows[] = {{"from its own notification", false}, {"from another thread", true}};
    for (const auto& [name, otherThread] : rows) {
        SCOPED_TRACE(name);
        Log log;
        Animations animations;
        auto p = lyr::makeRef<EnteringProbe>("p", &log);
        p->onAdded = [&, otherThread = otherThread] {
            if (otherThread) {
                onAnotherThread([&] { animations.add(p.get()); });
            } else {
                animations.add(p.get());
            }
        };
        animations.add(p.get());
        animations.process();
        EXPECT_EQ((Log{"p added", "p process"}), log);
        EXPECT_EQ(1u, animations.count());
        EXPECT_EQ(2, p->refsCount());
    }
}

struct ReentryRow
{
    const char* name;
    bool addedInTheWalk;  // otherwise added at once, outside a frame
    std::function<void(Animations&, Process*)> add;
};

// A process told that it entered the list removes itself from there (a handler that stops at once): the removal comes
// after the add, so the process ends out of the list, however it was added.
TEST(Animations, AProcessThatRemovesItselfWhenItEntersEndsOutOfTheList)
{
    const ReentryRow rows[] = {
        {"added at once", false, [](Animations& a, Process* p) { a.add(p); }},
        {"inserted at once", false, [](Animations& a, Process* p) { a.insertAtNow(0, p); }},
        {"added in the walk", true, [](Animations& a, Process* p) { a.add(p); }},
        {"inserted in the walk", true, [](Animations& a, Process* p) { a.insertAt(0, p); }},
    };
    for (const ReentryRow& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Animations animations;
        auto walker = probe("w", nullptr);
        animations.add(walker.get());
        auto p = lyr::makeRef<EnteringProbe>("p", &log);
        p->onAdded = [&] { animations.remove(p.get()); };
        if (row.addedInTheWalk) {
            walker->onProcess = [&](Animations* owner) { row.add(*owner, p.get()); };
        } else {
            row.add(animations, p.get());
        }
        animations.process();
        EXPECT_EQ(-1, animations.find(p.get()));
        EXPECT_EQ((Log{"p added", "p cancel", "p removed"}), log);
        EXPECT_EQ(1, p->refsCount());
    }
}

/// What a second thread plays: a process of one kind with its own end counters.
struct ThreadPlayed
{
    lyr::Ref<Process> process;
    std::shared_ptr<std::atomic<int>> ends = std::make_shared<std::atomic<int>>(0);
    bool removed = false;
};

struct ThreadStressRow
{
    const char* name;
    bool instances;
    bool groups;
    bool processes;
    bool pauses;
};

// A second thread adds, removes, pauses and resumes instances, groups and game processes while the main thread
// runs frames whose end callbacks add and remove too. Run under ThreadSanitizer: no report; every end callback
// that can run (its instance or group was never removed) runs exactly once, and none runs twice.
TEST(Animations, AnotherThreadChangesTheListWhileFramesRun)
{
    const ThreadStressRow rows[] = {
        {"instances", true, false, false, false},
        {"groups", false, true, false, false},
        {"game processes", false, false, true, false},
        {"all of them, paused and resumed", true, true, true, true},
    };
    for (const ThreadStressRow& row : rows) {
        SCOPED_TRACE(row.name);
        Animations animations;
        // Few objects, so that instances share their saved states in the cache.
        std::vector<lyr::Ref<animtest::Node>> nodes;
        for (int i = 0; i < 3; ++i) {
            nodes.push_back(lyr::makeRef<animtest::Node>());
        }
        auto move = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(10, 0), 2);
        // Made by the end callbacks on the frames' thread, removed there too.
        std::vector<ThreadPlayed> followers;
        auto followerEnds = std::make_shared<std::atomic<int>>(0);
        std::atomic<int> followersMade{0};
        auto makeInstance = [&](lyr::db::Object* node, const std::shared_ptr<std::atomic<int>>& ends, bool follow) {
            auto instance = lyr::makeRef<lyr::animations::Instance>();
            instance->setObject(node);
            instance->setAnimation(move.get());
            instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([&, ends, node, follow] {
                ++*ends;
                if (!follow) {
                    return;
                }
                // On the frames' thread: a follower added, the one before it removed.
                auto next = lyr::makeRef<lyr::animations::Instance>();
                next->setObject(node);
                next->setAnimation(move.get());
                next->addCallbackOnEnd(lyr::animations::makeFunctionCall([followerEnds] { ++*followerEnds; }));
                animations.add(next.get());
                ++followersMade;
                if (!followers.empty() && followers.size() % 2 == 0) {
                    animations.remove(followers.back().process.get());
                    followers.back().removed = true;
                }
                followers.push_back(ThreadPlayed{next, followerEnds});
            }));
            return instance;
        };

        constexpr int rounds = 150;
        std::vector<ThreadPlayed> played;
        std::atomic<bool> done{false};
        std::thread second([&] {
            for (int i = 0; i < rounds; ++i) {
                ThreadPlayed p;
                const int kind = i % 3;
                lyr::db::Object* node = nodes[static_cast<size_t>(i) % nodes.size()].get();
                if (kind == 0 && row.instances) {
                    p.process = makeInstance(node, p.ends, i % 2 == 0);
                } else if (kind == 1 && row.groups) {
                    auto group = lyr::makeRef<lyr::animations::Group>();
                    group->toggleIsSequential(i % 2 == 0);
                    group->add(makeInstance(node, std::make_shared<std::atomic<int>>(0), false).get());
                    group->add(makeInstance(nodes[0].get(), std::make_shared<std::atomic<int>>(0), false).get());
                    group->addCallbackOnEnd(lyr::animations::makeFunctionCall([ends = p.ends] { ++*ends; }));
                    p.process = group;
                } else if (kind == 2 && row.processes) {
                    auto probe = lyr::makeRef<Probe>("p", nullptr);
                    Probe* raw = probe.get();
                    probe->onProcess = [raw, frames = 0, ends = p.ends](Animations*) mutable {
                        if (++frames == 3) {
                            raw->finish();
                            ++*ends;
                        }
                    };
                    p.process = probe;
                } else {
                    continue;
                }
                if (i % 4 == 0) {
                    animations.insertAt(0, p.process.get());
                } else {
                    animations.add(p.process.get());
                }
                if (played.size() >= 2 && i % 5 == 0) {
                    ThreadPlayed& earlier = played[played.size() - 2];
                    earlier.removed = true;
                    animations.remove(earlier.process.get());
                }
                if (row.pauses && i % 7 == 0) {
                    animations.pause();
                    std::this_thread::yield();
                    animations.resume();
                }
                played.push_back(std::move(p));
                std::this_thread::yield();
            }
            done = true;
        });
        while (!done) {
            animations.process();
            std::this_thread::yield();
        }
        second.join();
        // Everything left runs to its end (the animations last a few milliseconds).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((animations.count() > 0 || animations.queuedCount() > 0) && std::chrono::steady_clock::now() < limit) {
            animations.process();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(0u, animations.count());
        EXPECT_FALSE(animations.paused());
        EXPECT_FALSE(played.empty());
        for (const ThreadPlayed& p : played) {
            EXPECT_LE(p.ends->load(), 1);
            if (!p.removed) {
                EXPECT_EQ(1, p.ends->load());
            }
        }
        int removedFollowers = 0;
        for (const ThreadPlayed& f : followers) {
            removedFollowers += f.removed ? 1 : 0;
        }
        EXPECT_LE(followersMade.load() - removedFollowers, followerEnds->load());
        EXPECT_GE(followersMade.load(), followerEnds->load());
        for (const lyr::Ref<animtest::Node>& node : nodes) {
            EXPECT_NEAR(5.0, node->center().x(), 1e-9) << "every saved position given back";
        }
        EXPECT_EQ(0u, animations.cache()->objectCount());
    }
}

/// An instance on a node of its own, noting whether it was played and how often its end callbacks ran.
struct Watched
{
    Watched()
    {
        instance->setObject(node.get());
        instance->setAnimation(move.get());
        instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] { ++ends; }));
    }
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
    lyr::Ref<animtest::Move> move = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(10, 0), 20);
    lyr::Ref<lyr::animations::Instance> instance = lyr::makeRef<lyr::animations::Instance>();
    int ends = 0;
};

/// One thread holds the turn while a holder process is told it entered the list; the other thread asks for a change
/// meanwhile, which is queued. After that, with the turn free, asked runs a later change at once: on the thread that
/// asked the first change when secondHolds, else on the second thread.
void whileTheOtherThreadHoldsTheTurn(Animations& animations, bool secondHolds, const std::function<void()>& meanwhile,
                                     const std::function<void()>& after)
{
    auto holder = lyr::makeRef<EnteringProbe>("holder", nullptr);
    std::latch asked(1);
    if (secondHolds) {
        std::latch holding(1);
        holder->onAdded = [&] {
            holding.count_down();
            asked.wait();
        };
        std::thread second([&] { animations.add(holder.get()); });
        holding.wait();
        meanwhile();
        asked.count_down();
        second.join();
        after();
        return;
    }
    std::latch free(1);
    std::thread second;
    holder->onAdded = [&] {
        second = std::thread([&] {
            meanwhile();
            asked.count_down();
            free.wait();
            after();
        });
        asked.wait();
    };
    animations.add(holder.get());
    free.count_down();
    second.join();
}

struct AddRemoveRow
{
    const char* name;
    std::function<void(Animations&, Process*)> add;
    std::function<void(Animations&, Process*)> remove;
};

// A change queued while another thread holds the turn is applied before any change asked for after it, whichever
// thread asks, whether that one runs at once and whether the list is paused meanwhile: a process added and then
// removed stays out of the list.
TEST(Animations, AddThenRemoveAcrossThreadsLeavesTheProcessOut)
{
    const AddRemoveRow rows[] = {
        {"add, remove", [](Animations& a, Process* p) { a.add(p); }, [](Animations& a, Process* p) { a.remove(p); }},
        {"add at once, remove at once", [](Animations& a, Process* p) { a.addNow(p); },
         [](Animations& a, Process* p) { a.removeNow(p); }},
        {"insert, stopped", [](Animations& a, Process* p) { a.insertAt(0, p); },
         [](Animations& a, Process* p) { a.notifyProcessRemoval(p); }},
        {"insert at once, clear", [](Animations& a, Process* p) { a.insertAtNow(0, p); },
         [](Animations& a, Process*) { a.clear(); }},
    };
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    for (const bool paused : {false, true}) {
        for (const bool secondHolds : {true, false}) {
            for (const AddRemoveRow& row : rows) {
                SCOPED_TRACE(std::string(row.name) + (secondHolds ? ", second thread holds the turn" : ", main thread holds it") +
                             (paused ? ", paused until after the removal" : ""));
                Animations animations;
                Watched p;
                if (paused) {
                    animations.pause();
                }
                whileTheOtherThreadHoldsTheTurn(
                    animations, secondHolds, [&] { row.add(animations, p.instance.get()); },
                    [&] {
                        row.remove(animations, p.instance.get());
                        if (paused) {
                            animations.resume();
                        }
                    });
                for (int frame = 0; frame < 3; ++frame) {
                    clock.advance(50);
                    animations.process();
                }
                EXPECT_EQ(-1, animations.find(p.instance.get()));
                EXPECT_TRUE(p.move->times.empty()) << "played";
                EXPECT_EQ(0, p.ends);
                EXPECT_EQ(0u, animations.queuedCount());
                EXPECT_FALSE(animations.paused());
            }
        }
    }
}

// A pause asked for while another thread holds the turn is queued; a resume asked for after it, once the turn is
// free, comes after it: the list ends resumed, each process told pause and then resume.
TEST(Animations, PauseThenResumeAcrossThreadsEndsResumed)
{
    for (const bool secondHolds : {true, false}) {
        for (const bool resumeElsewhere : {false, true}) {
            SCOPED_TRACE(std::string(resumeElsewhere ? "resumed on a third thread" : "resumed by the thread that paused") +
                         (secondHolds ? ", second thread holds the turn" : ", main thread holds it"));
            Log log;
            Animations animations;
            auto w = probe("w", &log);
            animations.add(w.get());
            whileTheOtherThreadHoldsTheTurn(
                animations, secondHolds, [&] { animations.pause(); },
                [&] {
                    if (resumeElsewhere) {
                        onAnotherThread([&] { animations.resume(); });
                    } else {
                        animations.resume();
                    }
                });
            animations.process();
            EXPECT_FALSE(animations.paused());
            EXPECT_EQ((Log{"w added", "w pause", "w resume", "w process"}), log);
            EXPECT_EQ(0u, animations.queuedCount());
        }
    }
}

// During the walk another thread pauses (or resumes) and the frame's own thread then resumes (or pauses): the second
// call acts at once, after the queued one, so the list ends as the frame's thread left it.
TEST(Animations, APauseOrResumeAskedDuringTheWalkComesAfterOneQueuedBeforeIt)
{
    struct Row
    {
        const char* name;
        bool startPaused;
        std::function<void(Animations&)> elsewhere;
        std::function<void(Animations&)> own;
        Log told;
    };
    const Row rows[] = {
        {"paused elsewhere, resumed by the frame", false, [](Animations& a) { a.pause(); },
         [](Animations& a) { a.resume(); }, {"w pause", "w resume"}},
        {"resumed elsewhere, paused by the frame", true, [](Animations& a) { a.resume(); },
         [](Animations& a) { a.pause(); }, {"w resume", "w pause"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Animations animations;
        auto w = probe("w", &log);
        animations.add(w.get());
        if (row.startPaused) {
            animations.pause();
        }
        log.clear();
        w->onProcess = [&](Animations* owner) {
            w->onProcess = nullptr;
            onAnotherThread([&] { row.elsewhere(*owner); });
            EXPECT_EQ(1u, owner->queuedCount()) << "the other thread's call waits for the frame's thread";
            row.own(*owner);
        };
        animations.process();
        animations.process();
        EXPECT_EQ(row.startPaused, animations.paused()) << "as the frame's thread left it";
        Log told;
        std::copy_if(log.begin(), log.end(), std::back_inserter(told), [](const std::string& e) { return e != "w process"; });
        EXPECT_EQ(row.told, told);
        EXPECT_EQ(0u, animations.queuedCount());
    }
}

// A second thread that asks for a change each time one of its changes is applied (a stream) cannot hold a frame: a
// run of queued changes takes only what was queued when it began, the rest waits for the next run.
TEST(Animations, ARunOfQueuedChangesTakesOnlyWhatWasQueuedWhenItBegan)
{
    constexpr int chain = 8;
    Animations animations;
    std::vector<lyr::Ref<EnteringProbe>> links;
    std::vector<std::unique_ptr<std::latch>> go;
    std::vector<std::unique_ptr<std::latch>> queued;
    std::vector<bool> asked(chain, false);
    std::vector<int> runOf(chain, -1);
    int run = 0;
    bool givenUp = false;
    for (int i = 0; i < chain; ++i) {
        links.push_back(lyr::makeRef<EnteringProbe>("link", nullptr));
        go.push_back(std::make_unique<std::latch>(1));
        queued.push_back(std::make_unique<std::latch>(1));
    }
    // On the frames' thread: the second thread asks for link i meanwhile.
    auto askFor = [&](int i) {
        asked[static_cast<size_t>(i)] = true;
        go[static_cast<size_t>(i)]->count_down();
        queued[static_cast<size_t>(i)]->wait();
    };
    for (int i = 0; i < chain; ++i) {
        links[static_cast<size_t>(i)]->onAdded = [&, i] {
            if (givenUp) {
                return;
            }
            runOf[static_cast<size_t>(i)] = run;
            if (i + 1 < chain) {
                askFor(i + 1);
            }
        };
    }
    std::thread second([&] {
        for (int i = 0; i < chain; ++i) {
            go[static_cast<size_t>(i)]->wait();
            animations.add(links[static_cast<size_t>(i)].get());
            queued[static_cast<size_t>(i)]->count_down();
        }
    });
    // The walk parts a frame's two runs; in the first frame's walk the second thread asks for the first link.
    auto walk = probe("walk", nullptr);
    walk->onProcess = [&](Animations*) {
        ++run;
        if (!asked[0]) {
            askFor(0);
        }
    };
    animations.add(walk.get());
    for (int frame = 0; frame < 2 * chain && runOf.back() < 0; ++frame) {
        ++run;
        animations.process();
    }
    givenUp = true;
    for (int i = 0; i < chain; ++i) {
        if (!asked[static_cast<size_t>(i)]) {
            go[static_cast<size_t>(i)]->count_down();
        }
    }
    second.join();
    for (int i = 1; i < chain; ++i) {
        EXPECT_LT(runOf[static_cast<size_t>(i) - 1], runOf[static_cast<size_t>(i)])
            << "link " << i << " was asked for while link " << i - 1 << " was applied";
    }
    EXPECT_EQ(static_cast<unsigned int>(chain) + 1, animations.count());
}

/// Counts the changes a second thread asks for and checks, on the frames' thread, that no run of queued changes
/// applies one asked for after the run began.
struct RunWatch
{
    void applying(int number)
    {
        if (number < 0 || std::this_thread::get_id() != frames) {
            return;
        }
        // Read at the run's first change: at least what was asked for when the run began.
        if (boundRun != run) {
            boundRun = run;
            bound = asked.load();
        }
        if (number >= bound) {
            ++late;
        }
    }

    const std::thread::id frames = std::this_thread::get_id();
    std::atomic<int> asked{0};
    int run = 0;
    int boundRun = -1;
    int bound = 0;
    int late = 0;
};

/// A process of the kind Base that tells the watch the number of the change that adds or removes it.
template <class Base>
class Numbered : public Base
{
public:
    using Base::Base;
    void addedToPipeline() override
    {
        Base::addedToPipeline();
        watch->applying(addedBy);
    }
    void cancel(Animations* animations) override
    {
        Base::cancel(animations);
        watch->applying(removedBy);
    }

    RunWatch* watch = nullptr;
    int addedBy = -1;
    int removedBy = -1;
};

struct Asked
{
    lyr::Ref<Process> process;
    std::function<void(int)> numberRemoval;
    std::shared_ptr<std::atomic<int>> ends = std::make_shared<std::atomic<int>>(0);
    bool removed = false;
};

// A second thread adds and removes instances, groups and game processes while frames run; nothing they play ends
// while it asks (the clock stands still). At the end exactly the processes it did not remove are listed, each end
// callback of those runs once and none of the removed ones, and no run of queued changes applied a change asked for
// after it began.
TEST(Animations, AnotherThreadAddsAndRemovesWhileFramesRunAndEveryChangeKeepsItsOrder)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    RunWatch watch;
    Animations animations;
    auto walk = probe("walk", nullptr);
    walk->onProcess = [&](Animations*) { ++watch.run; };
    animations.add(walk.get());
    std::vector<lyr::Ref<animtest::Node>> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(lyr::makeRef<animtest::Node>());
    }
    auto move = lyr::makeRef<animtest::Move>(lyr::Point2D(0, 0), lyr::Point2D(10, 0), 20);
    auto instanceOn = [&](lyr::db::Object* node, auto made) {
        made->setObject(node);
        made->setAnimation(move.get());
        return made;
    };
    auto numbered = [&](auto made, Asked& played) {
        made->watch = &watch;
        made->addedBy = watch.asked++;
        auto* raw = made.get();
        played.numberRemoval = [raw](int number) { raw->removedBy = number; };
        played.process = made;
    };

    constexpr int rounds = 300;
    std::vector<Asked> played;
    std::atomic<bool> done{false};
    std::thread second([&] {
        for (int i = 0; i < rounds; ++i) {
            Asked p;
            lyr::db::Object* node = nodes[static_cast<size_t>(i) % nodes.size()].get();
            if (i % 3 == 0) {
                auto instance = instanceOn(node, lyr::makeRef<Numbered<lyr::animations::Instance>>());
                instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([ends = p.ends] { ++*ends; }));
                numbered(instance, p);
            } else if (i % 3 == 1) {
                auto group = lyr::makeRef<Numbered<lyr::animations::Group>>();
                group->toggleIsSequential(i % 2 == 0);
                group->add(instanceOn(node, lyr::makeRef<lyr::animations::Instance>()).get());
                group->add(instanceOn(nodes[0].get(), lyr::makeRef<lyr::animations::Instance>()).get());
                group->addCallbackOnEnd(lyr::animations::makeFunctionCall([ends = p.ends] { ++*ends; }));
                numbered(group, p);
            } else {
                auto game = lyr::makeRef<Numbered<Probe>>("p", nullptr);
                Probe* raw = game.get();
                game->onProcess = [raw, ends = p.ends, &clock](Animations*) {
                    if (clock.counter() > 0 && !raw->finished()) {
                        raw->finish();
                        ++*ends;
                    }
                };
                numbered(game, p);
            }
            animations.add(p.process.get());
            played.push_back(std::move(p));
            // Now and then the one just added, or an earlier one, is removed again.
            Asked* removed = i % 4 == 1 ? &played.back() : i % 4 == 3 ? &played[played.size() - 3] : nullptr;
            if (removed && !removed->removed) {
                removed->removed = true;
                removed->numberRemoval(watch.asked++);
                animations.remove(removed->process.get());
            }
            std::this_thread::yield();
        }
        done = true;
    });
    while (!done) {
        ++watch.run;
        animations.process();
        std::this_thread::yield();
    }
    second.join();
    for (int frame = 0; frame < 4 && animations.queuedCount() > 0; ++frame) {
        ++watch.run;
        animations.process();
    }
    EXPECT_EQ(0u, animations.queuedCount());
    int listedButRemoved = 0;
    int missing = 0;
    for (const Asked& p : played) {
        const bool listed = animations.find(p.process.get()) >= 0;
        listedButRemoved += listed && p.removed ? 1 : 0;
        missing += !listed && !p.removed ? 1 : 0;
    }
    EXPECT_EQ(0, listedButRemoved);
    EXPECT_EQ(0, missing);
    EXPECT_EQ(0, watch.late) << "changes applied by a run that began before they were asked for";

    // Everything listed plays to its end.
    for (int frame = 0; frame < 10 && animations.count() > 1; ++frame) {
        clock.advance(1000);
        animations.process();
    }
    EXPECT_EQ(1u, animations.count());
    for (const Asked& p : played) {
        EXPECT_EQ(p.removed ? 0 : 1, p.ends->load());
    }
    EXPECT_EQ(0u, animations.cache()->objectCount());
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
