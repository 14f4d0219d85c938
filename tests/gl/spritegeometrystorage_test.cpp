// The sprite quad pools have no lock: in the sanitizer builds a use on a thread other than the owner's aborts with
// a message naming the operation.
#include "gl/spritegeometrystorages.h"

#include "tests/support/countingallocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

namespace
{

// Stands for a GL geometry: the pool only makes, hands out and deletes them.
struct FakeGeometry
{
    FakeGeometry(lyr::GLHost*, int) {}
};

using Pool = lyr::os::GLSpriteGeometryStorage<FakeGeometry>;

void onAnotherThread(const std::function<void()>& work)
{
    std::thread other(work);
    other.join();
}

TEST(SpriteGeometryPoolThreads, AUseOnAnotherThreadAbortsNamingTheOperation)
{
#ifndef LYR_SPRITE_POOL_THREAD_CHECK
    GTEST_SKIP() << "checked in the sanitizer builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row
    {
        const char* operation;
        std::function<void(Pool&)> use;
    };
    const Row rows[] = {
        {"take", [](Pool& pool) { pool.take(); }},
        {"store", [](Pool& pool) { pool.store(nullptr); }},
        {"forEach", [](Pool& pool) { pool.forEach([](FakeGeometry*) {}); }},
        {"clear", [](Pool& pool) { pool.clear(); }},
        {"setRenderer", [](Pool& pool) { pool.setRenderer(nullptr, 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        EXPECT_DEATH(
            {
                Pool pool;
                pool.setRenderer(nullptr, 2);
                onAnotherThread([&] { row.use(pool); });
            },
            std::string("GLSpriteGeometryStorage::") + row.operation + ": called on a thread other than");
    }
#endif
}

TEST(SpriteGeometryPoolThreads, TheOwnerAndAThreadThatAdoptedThePoolUseItFreely)
{
    Pool pool;
    pool.setRenderer(nullptr, 2);
    FakeGeometry* taken = pool.take();
    EXPECT_TRUE(pool.store(taken));
    EXPECT_EQ(pool.take(), taken) << "last in, first out";
    EXPECT_TRUE(pool.store(taken));

    // A renderer whose context moves to another thread hands its pools over with it.
    onAnotherThread([&] {
        pool.adoptCurrentThread();
        FakeGeometry* again = pool.take();
        EXPECT_TRUE(pool.store(again));
        EXPECT_EQ(pool.freeCount(), 2u);
        EXPECT_EQ(pool.takenCount(), 0u);
    });
    pool.adoptCurrentThread();
}

// A sprite leaving and joining a scene gives its quad back and takes one again: once the pool has made the
// geometries, neither allocates, and every geometry stays either taken or free.
TEST(SpriteGeometryPool, TakingAndGivingBackAllocateNothingOnceTheGeometriesAreMade)
{
    Pool pool;
    pool.setRenderer(nullptr, 2);
    FakeGeometry* made[] = {pool.take(), pool.take(), pool.take()};
    for (FakeGeometry* geometry : made) {
        EXPECT_TRUE(pool.store(geometry));
    }
    const long before = lyrtest::allocationCount();
    for (int round = 0; round < 10; ++round) {
        FakeGeometry* taken[] = {pool.take(), pool.take(), pool.take()};
        EXPECT_EQ(pool.takenCount(), 3u);
        EXPECT_EQ(pool.freeCount(), 0u);
        EXPECT_TRUE(pool.store(taken[1]));
        EXPECT_TRUE(pool.store(taken[0]));
        EXPECT_TRUE(pool.store(taken[2]));
    }
    EXPECT_EQ(lyrtest::allocationCount() - before, 0);
    std::set<FakeGeometry*> seen;
    pool.forEach([&seen](FakeGeometry* geometry) { seen.insert(geometry); });
    EXPECT_EQ(seen, std::set<FakeGeometry*>(std::begin(made), std::end(made)));
    EXPECT_EQ(pool.freeCount(), 3u);
    EXPECT_EQ(pool.takenCount(), 0u);
}

} // namespace
