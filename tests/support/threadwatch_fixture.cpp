// Starts threads of its own: run labelled, it passes; run unlabelled, the thread watch fails it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

TEST(ThreadWatchFixture, StdThread)
{
    std::thread thread([] {});
    thread.join();
}

TEST(ThreadWatchFixture, StdAsync)
{
    EXPECT_EQ(2, std::async(std::launch::async, [] { return 2; }).get());
}
