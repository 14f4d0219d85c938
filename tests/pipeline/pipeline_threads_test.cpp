#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace lyr::pipeline;

namespace
{

struct Record
{
    int startedBefore = 0; // worker: last pass started before the append
    int endedAfter = 0;    // worker: last pass ended after the append
    int ranIn = 0;         // main thread: pass the task ran in
    int runs = 0;
};

// Worker threads append tasks while the main thread runs frames. Each task runs exactly once, and a task
// appended while a pass was in progress never joins that pass.
TEST(PipelineThreads, AppendsFromOtherThreadsWaitForTheEndOfThePass)
{
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 200;
    Pipeline pipeline;
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::atomic<bool> done{false};
    std::vector<Record> records(kThreads * kTasksPerThread);

    Step* begin = new Process(makeFunction([&] { started.fetch_add(1); }));
    begin->setSource(SS_System);
    pipeline.insertStep(PIT_Begin, begin);
    Step* end = new Process(makeFunction([&] { ended.fetch_add(1); }));
    end->setSource(SS_System);
    pipeline.insertStep(PIT_End, end);
    // A long pass, so that appends often arrive while it runs.
    std::atomic<int> work{0};
    for (int i = 0; i < 200; ++i) {
        pipeline.append(new Process(makeFunction([&work] { work.fetch_add(1, std::memory_order_relaxed); })));
    }

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kTasksPerThread; ++i) {
                Record* record = &records[t * kTasksPerThread + i];
                record->startedBefore = started.load();
                pipeline.append(new Task(makeFunction([&started, record] {
                    record->ranIn = started.load();
                    ++record->runs;
                })));
                record->endedAfter = ended.load();
                // Wait for the next pass to start, so that the following appends tend to arrive mid-pass.
                if (i % 4 == 3) {
                    const int seen = started.load();
                    while (started.load() == seen) {
                        std::this_thread::yield();
                    }
                }
            }
        });
    }
    std::thread stopper([&] {
        for (std::thread& worker : workers) {
            worker.join();
        }
        done = true;
    });
    while (!done.load()) {
        pipeline.run();
    }
    stopper.join();
    pipeline.run();

    int intoRunningPass = 0;
    for (const Record& record : records) {
        ASSERT_EQ(record.runs, 1);
        // Pass startedBefore was running during the whole append: the task belongs to a later pass.
        if (record.endedAfter < record.startedBefore && record.ranIn <= record.startedBefore) {
            ++intoRunningPass;
        }
    }
    EXPECT_EQ(intoRunningPass, 0);
    EXPECT_EQ(pipeline.userSteps().size(), 200u);
}

// Another thread switches a marked step on and off while the passes run and finished tasks leave the lists;
// the switch is seen by a later pass.
TEST(PipelineThreads, EnablingByMarkFromAnotherThread)
{
    Pipeline pipeline;
    std::atomic<int> runs{0};
    std::atomic<int> tasks{0};
    Step* step = pipeline.append(new Process(makeFunction([&runs] { runs.fetch_add(1); })));
    step->mark("toggled");
    std::atomic<bool> done{false};
    std::thread toggler([&] {
        for (int i = 0; i < 2000; ++i) {
            if (i % 2 == 0) {
                pipeline.disableByMark("toggled");
            } else {
                pipeline.enableByMark("toggled");
            }
            pipeline.append(new Task(makeFunction([&tasks] { tasks.fetch_add(1); })));
            EXPECT_TRUE(pipeline.contains("toggled"));
        }
        pipeline.disableByMark("toggled");
        done = true;
    });
    while (!done.load()) {
        pipeline.run();
    }
    toggler.join();
    const int seen = runs.load();
    pipeline.run();
    EXPECT_EQ(runs.load(), seen);
    EXPECT_FALSE(pipeline.isStepEnabled("toggled"));
    pipeline.enableByMark("toggled");
    pipeline.run();
    EXPECT_EQ(runs.load(), seen + 1);
    EXPECT_EQ(tasks.load(), 2000);
    EXPECT_EQ(pipeline.userSteps().size(), 1u);
}

} // namespace
