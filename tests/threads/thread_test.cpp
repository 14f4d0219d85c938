/*
 * Exercises a thread object that can be run repeatedly, copied, assigned, stopped and destroyed
 * while its function is still running. Most tests follow one path: build the thread from some
 * callable, call run(), then read exitCode(), which waits for the end of the function. Where a
 * thread must stay alive for a while, a semaphore or a stop request holds it, so the states seen
 * between the steps do not depend on timing. The last test covers the thread ids of the platform
 * layer.
 */
#include "threads/thread.h"

#include "os/threadimpl.h"
#include "threads/semaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Atomic because the increments happen on the started threads.
std::atomic<int> void_calls{0};
void countCall()
{
    ++void_calls;
}
int returnSeven()
{
    return 7;
}

struct Worker
{
    int calls = 0;
    void work() { ++calls; }
};

// Holds a factory instead of a thread, since the rows differ in the constructor they use and each
// thread is built when its row is reached.
struct ExitCase
{
    const char* name;
    std::function<lyr::Thread*()> make;
    int exitCode;
};

TEST(Thread, ExitCodes)
{
    void_calls = 0;  // counted anew in each run of the program's tests
    Worker worker;
    // Functions without a result report 0. Anything thrown ends as Cancelled, including the
    // exception that calling an empty std::function raises.
    const ExitCase cases[] = {
        {"no argument", [] { return new lyr::Thread(); }, 0},
        {"void function", [] { return new lyr::Thread(countCall); }, 0},
        {"int function", [] { return new lyr::Thread(returnSeven); }, 7},
        {"function object", [] { return new lyr::Thread(std::function<int()>([] { return 42; })); }, 42},
        {"member function", [&] { return new lyr::Thread(&worker, &Worker::work); }, 0},
        {"empty function object throws", [] { return new lyr::Thread(std::function<int()>()); }, lyr::Thread::Cancelled},
        {"lambda", [] { return new lyr::Thread([] { return 5; }); }, 5},
        {"capturing lambda", [] { const int three = 3; return new lyr::Thread([three] { return three; }); }, 3},
        {"void lambda", [] { return new lyr::Thread([] { ++void_calls; }); }, 0},
        {"throws a value that is not an exception", [] { return new lyr::Thread([]() -> int { throw 42; }); },
         lyr::Thread::Cancelled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<lyr::Thread> t(c.make());
        EXPECT_FALSE(t->running());
        ASSERT_TRUE(t->run());
        // No wait comes before this call: exitCode blocks until the function has returned, which
        // is why running() must be false right after it.
        EXPECT_EQ(t->exitCode(), c.exitCode);
        EXPECT_FALSE(t->running());
    }
    // Two rows count a call: the void function and the void lambda.
    EXPECT_EQ(void_calls, 2);
    EXPECT_EQ(worker.calls, 1);
}

TEST(Thread, NeverStarted)
{
    lyr::Thread t(returnSeven);
    // The lowest 32-bit int is written as a subtraction because 2147483648 does not fit in an int,
    // so negating that literal would give a wider type.
    EXPECT_EQ(lyr::Thread::Cancelled, -2147483647 - 1);
    EXPECT_EQ(t.exitCode(), lyr::Thread::Cancelled);
    // With no system thread behind the object, both waits and the stop must return without
    // blocking.
    t.wait();
    t.wait(10);
    t.stop();
    EXPECT_FALSE(t.running());
    lyr::Thread copy(t);
    EXPECT_FALSE(copy.running());
    EXPECT_EQ(copy.exitCode(), lyr::Thread::Cancelled);
}

// A thread whose function blocks until the test opens the gate.
struct GatedThread
{
    // Declared before the thread, so the gate and the counter are built before the function that
    // uses them through this, and destroyed after the thread object.
    lyr::Semaphore gate{0, 100};
    std::atomic<int> runs{0};
    lyr::Thread thread{std::function<int()>([this] {
        gate.consume(1);
        // The result numbers the runs: the first gives 11 and the second 12, so a stale exit code
        // can be told from a new one.
        return 10 + ++runs;
    })};
};

TEST(Thread, TimedWaitRunAgainAndStopAfterEnd)
{
    GatedThread g;
    ASSERT_TRUE(g.thread.run());
    EXPECT_TRUE(g.thread.running());
    EXPECT_FALSE(g.thread.run()) << "not started twice";
    g.thread.wait(1);
    EXPECT_TRUE(g.thread.running()) << "a timed wait gives up";
    g.gate.release(1);
    // A negative time waits without a limit, so the thread has ended when this returns.
    g.thread.wait(-1);
    EXPECT_FALSE(g.thread.running());
    EXPECT_EQ(g.thread.exitCode(), 11);

    g.thread.stop();
    EXPECT_EQ(g.thread.exitCode(), 11) << "stop on an ended thread changes nothing";

    // Opening the gate beforehand leaves one unit for the second run, which can then finish by
    // itself.
    g.gate.release(1);
    ASSERT_TRUE(g.thread.run()) << "an ended thread runs again";
    EXPECT_EQ(g.thread.exitCode(), 12);
}

TEST(Thread, CopiesShareTheSystemThread)
{
    GatedThread g;
    ASSERT_TRUE(g.thread.run());
    // Taken during the run, so the copy refers to the same system thread, and its wait and exit
    // code are those of the original.
    lyr::Thread copy(g.thread);
    EXPECT_TRUE(copy.running());
    EXPECT_FALSE(copy.run()) << "the shared system thread still runs";
    g.gate.release(1);
    copy.wait();
    EXPECT_FALSE(g.thread.running());
    EXPECT_EQ(copy.exitCode(), 11);
    EXPECT_EQ(g.thread.exitCode(), 11);

    // The copy runs its clone of the function on a new thread; the original keeps its own result.
    g.gate.release(1);
    ASSERT_TRUE(copy.run());
    // The cloned function still captures the same g, so it continues the shared run counter and
    // returns 12.
    EXPECT_EQ(copy.exitCode(), 12);
    EXPECT_EQ(g.thread.exitCode(), 11);

    lyr::Thread endedCopy(g.thread);
    EXPECT_FALSE(endedCopy.running());
    EXPECT_EQ(endedCopy.exitCode(), 11);
}

int stopAware()
{
    // Returns only after a stop request. The 5 must not appear as an exit code, because a stopped
    // thread reports Cancelled whatever its function returns.
    while (!lyr::Thread::currentStopRequested())
        std::this_thread::yield();
    return 5;
}

TEST(Thread, StopIsCooperativeAndReportsCancelled)
{
    // The test's own thread was not started by lyr::Thread and has no stop request.
    EXPECT_FALSE(lyr::Thread::currentStopRequested());
    lyr::Thread t(stopAware);
    ASSERT_TRUE(t.run());
    t.stop();
    EXPECT_EQ(t.exitCode(), lyr::Thread::Cancelled);
    EXPECT_FALSE(t.running());
}

TEST(Thread, AssigningToARunningThreadStopsIt)
{
    lyr::Thread t(stopAware);
    ASSERT_TRUE(t.run());
    // This copy shares the system thread, so its exit code still shows how that thread ended after
    // t has been given another function.
    lyr::Thread previous(t);
    t = lyr::Thread(returnSeven);
    // The assigned thread was never started, so t is idle until the run below.
    EXPECT_FALSE(t.running());
    EXPECT_EQ(previous.exitCode(), lyr::Thread::Cancelled);
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.exitCode(), 7);
    // Self-assignment must keep the finished run and its result, not stop or reset the thread.
    t = t;
    EXPECT_EQ(t.exitCode(), 7);
}

TEST(Thread, DestroyedWhileRunning)
{
    // Shared ownership, because the started thread may still be inside done->release when this
    // test returns and its local variables go.
    auto gate = std::make_shared<lyr::Semaphore>(0, 1);
    auto done = std::make_shared<lyr::Semaphore>(0, 1);
    auto* t = new lyr::Thread(std::function<int()>([gate, done] {
        gate->consume(1);
        done->release(1);
        return 1;
    }));
    ASSERT_TRUE(t->run());
    delete t;  // the running thread keeps its function object
    gate->release(1);
    // Getting this unit proves that the function ran on to its end after the thread object was
    // deleted.
    done->consume(1);
}

TEST(Thread, CurrentThreadId)
{
    const auto here = lyr::os::current_thread_id();
    EXPECT_EQ(here, lyr::os::current_thread_id());
    lyr::os::ThreadId there = 0;
    std::thread other([&] { there = lyr::os::current_thread_id(); });
    other.join();
    EXPECT_NE(here, there);

    // Threads started one after another may reuse a dead thread's stack and thread-local storage, never its id.
    std::vector<lyr::os::ThreadId> ids{here, there};
    for (int i = 0; i < 16; ++i)
    {
        // Each thread is joined before the next one starts, so the vector needs no lock.
        std::thread next([&] { ids.push_back(lyr::os::current_thread_id()); });
        next.join();
    }
    // Sorting brings equal ids side by side, so adjacent_find finds a repeat anywhere among the
    // 18.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}
