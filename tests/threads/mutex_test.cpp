/*
 * Probes a reentrant mutex and its scoped guard from a second thread, because a tryLock on the
 * owning thread would succeed through reentrancy and prove nothing. Most probes go through
 * onOtherThread, which joins before it returns, so each sees the lock state at one fixed point of
 * the test. Two tests start threads that compete for the mutex instead, and judge the locking by
 * what is left after the joins.
 */
#include "threads/mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Runs f on another thread and returns its result.
template <typename F>
bool onOtherThread(F f)
{
    bool result = false;
    std::thread t([&] { result = f(); });
    // The join orders the write to result before the read below, so a plain bool is enough.
    t.join();
    return result;
}

TEST(Mutex, ReentrantLockBlocksOtherThreadsUntilFullyUnlocked)
{
    lyr::Mutex m;
    m.lock();
    m.lock();
    // Two acquisitions minus one release leaves a count of one, so the probe from the other thread
    // must still be refused.
    m.unlock();
    EXPECT_FALSE(onOtherThread([&] { return m.tryLock(); })) << "one acquisition is still held";
    m.unlock();
    EXPECT_TRUE(onOtherThread([&] {
        const bool locked = m.tryLock();
        // Ownership belongs to the thread that locked, so the probe has to unlock here, before its
        // thread ends.
        if (locked)
            m.unlock();
        return locked;
    }));
}

TEST(Mutex, BlockedLockProceedsAfterRelease)
{
    lyr::Mutex m;
    m.lock();
    m.lock();
    bool entered = false;
    std::thread b([&] {
        // This thread may reach the lock before, between or after the two unlocks below. The
        // result must be the same each time, and a lost wake-up would show as a hang in join.
        lyr::ScopedLock guard(&m);
        entered = true;
    });
    m.unlock();
    m.unlock();
    b.join();
    EXPECT_TRUE(entered);
}

TEST(Mutex, NestedScopedLocksOnOneThread)
{
    lyr::Mutex m;
    {
        // The inner block ends both guards before the second probe, which then needs the count to
        // be back at zero.
        lyr::ScopedLock outer(&m);
        lyr::ScopedLock inner(&m);
        EXPECT_FALSE(onOtherThread([&] { return m.tryLock(); }));
    }
    EXPECT_TRUE(onOtherThread([&] {
        const bool locked = m.tryLock();
        if (locked)
            m.unlock();
        return locked;
    }));
}

TEST(Mutex, CopiesAndAssignmentsAreIndependent)
{
    lyr::Mutex held;
    held.lock();
    // Copied while the source is held: if the lock state came along, the copy would be owned and
    // the probe refused.
    lyr::Mutex copy(held);
    EXPECT_TRUE(onOtherThread([&] {
        const bool locked = copy.tryLock();
        if (locked)
            copy.unlock();
        return locked;
    })) << "a copy does not take the source's lock state";

    lyr::Mutex other;
    other = held;  // held stays locked, other stays free
    EXPECT_FALSE(onOtherThread([&] { return held.tryLock(); }));
    EXPECT_TRUE(onOtherThread([&] {
        const bool locked = other.tryLock();
        if (locked)
            other.unlock();
        return locked;
    }));
    held.unlock();
}

TEST(Mutex, KnowsWhetherTheCallingThreadHoldsIt)
{
    lyr::Mutex m;
    EXPECT_FALSE(m.heldByCurrentThread());
    m.lock();
    m.lock();
    EXPECT_TRUE(m.heldByCurrentThread());
    EXPECT_FALSE(onOtherThread([&] { return m.heldByCurrentThread(); }));
    // A timeout of 0 gives up at once while this thread holds the mutex.
    EXPECT_FALSE(onOtherThread([&] { return m.tryLockFor(0); }));
    m.unlock();
    EXPECT_TRUE(m.heldByCurrentThread()) << "one acquisition is still held";
    m.unlock();
    EXPECT_FALSE(m.heldByCurrentThread());
    // Taken by a timed lock: the other thread holds it, this one does not.
    EXPECT_TRUE(onOtherThread([&] {
        const bool held = m.tryLockFor(1) && m.heldByCurrentThread();
        m.unlock();
        return held;
    }));
    // The other thread has unlocked and ended, so even a timeout of 0 is enough to take the mutex.
    EXPECT_TRUE(m.tryLockFor(0));
    EXPECT_TRUE(m.heldByCurrentThread());
    m.unlock();
}

TEST(Mutex, GuardsSharedCounterAcrossThreads)
{
    lyr::Mutex m;
    // A plain int on purpose: without mutual exclusion increments could be lost, and 4 threads of
    // 1000 rounds would not add up to 4000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
            {
                lyr::ScopedLock outer(&m);
                lyr::ScopedLock inner(&m);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);
}

}
