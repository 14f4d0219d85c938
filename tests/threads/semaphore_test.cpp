/*
 * Checks a counting semaphore with an upper bound, first as plain arithmetic on one thread and
 * then with threads that block on it. The blocking tests do not sleep: they spin on waiters() and
 * value() until the consumers have reached the expected state, and act after that. A wake-up that
 * fails to come shows as a hang in join, not as a failed expectation.
 */
#include "threads/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

struct Op
{
    char kind;  // 'c' consume, 'r' release
    unsigned int n;
    int valueAfter;
};

// The expected start value is kept apart from the requested one because a refused construction
// does not keep what was asked for.
struct SemaphoreCase
{
    const char* name;
    unsigned int initial;
    unsigned int maximum;
    int initialValue;
    std::vector<Op> ops;
};

TEST(Semaphore, CountsAndMaximum)
{
    // A release that does not fit is refused whole, not cut down: at 0 of 3, releasing 4 leaves 0,
    // while releasing 3 gives 3. In the refused rows neither operation changes the value.
    const SemaphoreCase cases[] = {
        {"2 of 3", 2, 3, 2, {{'r', 1, 3}, {'r', 1, 3}, {'c', 3, 0}, {'c', 0, 0}}},
        {"release past the maximum adds nothing", 0, 3, 0, {{'r', 4, 0}, {'r', 3, 3}, {'r', 1, 3}}},
        {"refused: initial above maximum", 5, 2, 2, {{'c', 1, 2}, {'r', 1, 2}}},
        {"refused: maximum 0", 0, 0, 0, {{'c', 1, 0}, {'r', 1, 0}}},
        {"large release in one step", 0, 32767, 0, {{'r', 32767, 32767}, {'c', 2, 32765}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lyr::Semaphore s(c.initial, c.maximum);
        EXPECT_EQ(s.value(), c.initialValue);
        for (const auto& op : c.ops)
        {
            if (op.kind == 'c')
                s.consume(op.n);  // must not block in any of these rows
            else
                s.release(op.n);
            EXPECT_EQ(s.value(), op.valueAfter) << op.kind << op.n;
        }
    }
}

TEST(Semaphore, CopiesStartEmptyWithMaximum32767)
{
    lyr::Semaphore source(3, 4);
    lyr::Semaphore copy(source);
    EXPECT_EQ(copy.value(), 0);
    // The source has a maximum of 4, so accepting 32767 units shows that the copy did not inherit
    // it.
    copy.release(32767);
    EXPECT_EQ(copy.value(), 32767);
    copy.release(1);
    EXPECT_EQ(copy.value(), 32767);
    EXPECT_EQ(source.value(), 3);

    lyr::Semaphore assigned(1, 1);
    assigned = source;
    EXPECT_EQ(assigned.value(), 1) << "assignment changes nothing";
}

TEST(Semaphore, ConsumeBlocksUntilRelease)
{
    lyr::Semaphore s(0, 5);
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        s.consume(2);
        done = true;
    });
    // Once the consumer counts as a waiter it is inside consume, so the check that done is still
    // false does not depend on timing.
    while (s.waiters() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(done);
    // The loop below needs both conditions: value 0 shows that the unit was taken, and one waiter
    // shows that the consumer is blocked again.
    s.release(1);
    // The first unit is taken; the consumer waits again for the second.
    while (s.value() != 0 || s.waiters() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(done);
    s.release(1);
    consumer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(s.value(), 0);
}

TEST(Semaphore, TryConsumeTakesOneUnitOrGivesUp)
{
    lyr::Semaphore s(0, 5);
    EXPECT_FALSE(s.tryConsume(0));
    EXPECT_EQ(s.waiters(), 0);
    s.release(2);
    EXPECT_TRUE(s.tryConsume(0));
    EXPECT_EQ(s.value(), 1);
    // A waiting one is woken by a release.
    std::thread consumer([&] {
        s.consume(1);
        // A wait may time out before the release comes, so the consumer tries again until it gets
        // the unit.
        while (!s.tryConsume(1000)) {
        }
    });
    // The consumer has used up the remaining unit and is waiting in tryConsume, so the release
    // below is what lets it finish.
    while (s.waiters() != 1 || s.value() != 0)
        std::this_thread::yield();
    s.release(1);
    consumer.join();
    EXPECT_EQ(s.value(), 0);
    lyr::Semaphore refused(3, 1);
    EXPECT_TRUE(refused.tryConsume(0));
}

TEST(Semaphore, ReleaseWakesSeveralWaiters)
{
    lyr::Semaphore s(0, 10);
    std::vector<std::thread> consumers;
    for (int i = 0; i < 3; ++i)
        consumers.emplace_back([&] { s.consume(1); });
    // With all three blocked first, the single release of 3 has to free every one of them, or a
    // join below hangs.
    while (s.waiters() != 3)
        std::this_thread::yield();
    s.release(3);
    for (auto& t : consumers)
        t.join();
    EXPECT_EQ(s.value(), 0);
}

}
