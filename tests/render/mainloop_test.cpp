/*
 * Queues functions on a main loop and drains them by hand, so the dispatch queue is tested without
 * a window or a running loop. pushDispatch() may be called from any thread or from a function
 * being drained, while runAndCleanDispatches() runs the queued functions on the thread that calls
 * it. pendingDispatches() then shows what is left. The tests cover order, refused functions,
 * stopping, pushes from other threads, exceptions and destruction with functions still queued.
 */
#include "render/mainloop.h"

#include "log/log.h"
#include "threads/semaphore.h"
#include "tests/log/logtesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(MainLoop, RunsQueuedFunctionsInOrderIncludingThoseQueuedWhileRunning)
{
    lyr::MainLoop loop;
    std::vector<std::string> order;
    loop.pushDispatch([&] { order.push_back("a"); });
    loop.pushDispatch([&] {
        order.push_back("b");
        // Enough pushes to move the queue's storage while this function runs.
        auto text = std::make_shared<std::string>("c");
        // Only the first of the 64 functions records anything, so the order gains a single "c". It
        // comes after "b-end": nested pushes wait for the current function to return, yet run
        // within the same drain.
        for (int i = 0; i < 64; ++i)
            loop.pushDispatch([&order, text, i] {
                if (i == 0)
                    order.push_back(*text);
            });
        order.push_back("b-end");
    });
    loop.runAndCleanDispatches();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "b-end", "c"}));
    EXPECT_EQ(loop.pendingDispatches(), 0u);
    loop.runAndCleanDispatches();
    EXPECT_EQ(order.size(), 4u);
}

// An empty function is refused with a logged error (never an assertion), and the queue stays usable.
TEST(MainLoop, EmptyFunctionIsRefusedAndLogged)
{
    logtesting::RecordingTarget* target = new logtesting::RecordingTarget();
    // The test's own reference keeps the target readable after removeTarget(), until the delRef()
    // at the end.
    target->addRef();
    lyr::log::Log::ref()->addTarget(target);
    lyr::MainLoop loop;
    loop.pushDispatch(std::function<void()>());
    EXPECT_EQ(loop.pendingDispatches(), 0u);
    int calls = 0;
    loop.pushDispatch([&] { ++calls; });
    loop.runAndCleanDispatches();
    EXPECT_EQ(calls, 1);
    lyr::log::Log::ref()->removeTarget(target);
    int refusals = 0;
    for (const auto& r : target->received)
    {
        if (r.priority == lyr::log::CRITICAL && r.text.find("empty function") != std::string::npos)
            ++refusals;
    }
    EXPECT_EQ(refusals, 1);
    target->delRef();
}

TEST(MainLoop, StopFromAQueuedFunction)
{
    lyr::MainLoop loop;
    EXPECT_FALSE(loop.running());
    loop.pushDispatch([&] { loop.stop(); });
    loop.runAndCleanDispatches();
    EXPECT_FALSE(loop.running());
}

TEST(MainLoop, QueueFromOtherThreads)
{
    lyr::MainLoop loop;
    int calls = 0;  // only the draining thread touches it
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                loop.pushDispatch([&calls] { ++calls; });
        });
    // Draining overlaps with the four producers, each pushing 100 functions, and goes on until 400
    // have run. A lost push would show as a hang here, not as a failed expectation.
    while (calls < 400)
        loop.runAndCleanDispatches();
    for (auto& t : producers)
        t.join();
    // With the producers joined nothing new can arrive, so this drain would expose a function that
    // was still queued or kept after its call.
    loop.runAndCleanDispatches();
    EXPECT_EQ(calls, 400);
}

TEST(MainLoop, AQueuedFunctionMayWaitForAThreadThatQueues)
{
    // A queued script callback waits for the script heap, whose holder (a script thread) queues a call meanwhile.
    lyr::MainLoop loop;
    std::mutex heap;
    // The two semaphores fix the order: the drain starts once the holder has the heap mutex, and
    // the holder pushes once the queued function is running. If the queue stayed locked during a
    // call, the push would block with the heap held and both threads would wait forever.
    lyr::Semaphore holding(0, 1), running(0, 1);
    bool later = false;  // only the draining thread touches it
    std::thread holder([&] {
        std::lock_guard<std::mutex> guard(heap);
        holding.release(1);
        running.consume(1);
        loop.pushDispatch([&later] { later = true; });
    });
    loop.pushDispatch([&] {
        running.release(1);
        std::lock_guard<std::mutex> guard(heap);
    });
    holding.consume(1);
    loop.runAndCleanDispatches();
    holder.join();
    // The push happens before the holder lets go of the heap, hence before the first function can
    // return, so the same drain also runs it.
    EXPECT_TRUE(later);
    EXPECT_EQ(loop.pendingDispatches(), 0u);
}

TEST(MainLoop, AThrowingFunctionLeavesTheQueueWithThoseThatRan)
{
    lyr::MainLoop loop;
    int later = 0;
    loop.pushDispatch([] { throw std::runtime_error("fault"); });
    loop.pushDispatch([&] { ++later; });
    EXPECT_THROW(loop.runAndCleanDispatches(), std::runtime_error);
    // The function that threw is already off the queue and is not retried; the one behind it waits
    // for the next drain.
    EXPECT_EQ(loop.pendingDispatches(), 1u);
    loop.runAndCleanDispatches();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(loop.pendingDispatches(), 0u);
}

TEST(MainLoop, QueuedFunctionsAreDestroyedUncalled)
{
    auto token = std::make_shared<int>(0);
    {
        lyr::MainLoop loop;
        loop.pushDispatch([token] { ++*token; });
        // One reference is the local token, the other the copy captured by the queued function.
        // Destroying the loop must bring the count back to 1 without raising the value.
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(*token, 0);
}

}
