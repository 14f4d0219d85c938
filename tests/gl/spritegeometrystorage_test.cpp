// The sprite quad pools have no lock: in the sanitizer builds a use on a thread other than the owner's aborts with
// a message naming the operation.
#include "gl/spritegeometrystorages.h"

#include <gtest/gtest.h>

#include <functional>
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

} // namespace
