// The frame that applies the changes another thread queued during its walk: k add/remove pairs followed by a resume,
// with the list paused (held until the resume) and running. Only that application is timed, from the end of the
// other thread's queuing to the end of the frame. The two should stay within a small factor of each other.

#include "animations/animationsanimations.h"
#include "animations/animationsprocess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{

using lyr::animations::Animations;

/// A process that does nothing but run a hook on its frame.
class Idle : public lyr::animations::Process
{
public:
    void restart(Animations*) override {}
    void clearFinished() override {}
    bool finished() const override { return false; }
    void process(Animations* animations) override
    {
        if (onProcess) {
            onProcess(animations);
        }
    }
    void pause() override {}
    void resume() override {}
    void cancel(Animations*) override {}
    void addedToPipeline() override {}
    void removedFromPipeline() override {}
    bool isRelatedToMatchedObject(const ObjectPredicate&) override { return false; }
    void stopInstancesRelatedToMatchedObject(const ObjectPredicate&, Animations*) override {}
    bool isRelatedToMatchedAnimation(const AnimationPredicate&) override { return false; }
    void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&, Animations*) override {}
    bool isRelatedToMatchedProcess(const ProcessPredicate&) override { return false; }
    void stopInstancesRelatedToMatchedProcess(const ProcessPredicate&, Animations*) override {}

    std::function<void(Animations*)> onProcess;
};

void applyQueuedPairs(benchmark::State& state, bool paused)
{
    const auto pairs = static_cast<int>(state.range(0));
    Animations animations;
    auto walker = lyr::makeRef<Idle>();
    auto changed = lyr::makeRef<Idle>();
    animations.add(walker.get());
    std::chrono::steady_clock::time_point queued;
    walker->onProcess = [&](Animations* owner) {
        std::thread other([&] {
            for (int i = 0; i < pairs; ++i) {
                owner->add(changed.get());
                owner->remove(changed.get());
            }
            owner->resume();
        });
        other.join();
        queued = std::chrono::steady_clock::now();
    };
    for (auto _ : state) {
        if (paused) {
            animations.pause();
        }
        animations.process();
        const auto applied = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(applied - queued).count());
        if (animations.queuedCount() != 0 || animations.paused() || animations.find(changed.get()) >= 0) {
            state.SkipWithError("the frame left changes unapplied");
            break;
        }
    }
}

void BM_QueuedPairsPaused(benchmark::State& state)
{
    applyQueuedPairs(state, true);
}
BENCHMARK(BM_QueuedPairsPaused)->Arg(2000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QueuedPairsRunning(benchmark::State& state)
{
    applyQueuedPairs(state, false);
}
BENCHMARK(BM_QueuedPairsRunning)->Arg(2000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
