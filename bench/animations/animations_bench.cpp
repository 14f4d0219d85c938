// Frames of the animations process over 2,000 running instances on sprites (half straight movement,
// half colour):
// time per instance per frame, and heap allocations per steady-state frame (the goal is none).

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationscolor.h"
#include "animations/animationsmovement.h"
#include "os/clock.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<long> g_allocations{0};

void BM_FramesOf2000Instances(benchmark::State& state)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    const int count = 2000;
    auto slide = lyr::makeRef<lyr::animations::SimpleMovement>();
    slide->setTime(1000);
    slide->setEndingPoint(lyr::Point2D(100, 50));
    auto fade = lyr::makeRef<lyr::animations::Color>();
    fade->setTime(1000);
    fade->setMaxColor(lyr::AColor(255, 128, 0, 0));
    slide->setLooped(true);
    fade->setLooped(true);
    const long atStart = g_allocations.load();
    lyr::animations::Animations animations;
    lyr::Vector<lyr::Ref<lyr::Sprite2D>> sprites;
    for (int i = 0; i < count; ++i) {
        auto sprite = lyr::makeRef<lyr::Sprite2D>();
        auto instance = lyr::makeRef<lyr::animations::Instance>();
        instance->setAnimation(i % 2 == 0 ? static_cast<lyr::animations::Animation*>(slide.get()) : fade.get());
        instance->setObject(sprite.get());
        animations.add(instance.get());
        sprites.push_back(sprite);
    }
    clock.advance(1);
    animations.process();  // starts them all
    // Shows that allocations are counted at all: setting up allocates plenty.
    state.counters["setup_allocations"] = static_cast<double>(g_allocations.load() - atStart);
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        clock.advance(16);
        const long before = g_allocations.load();
        animations.process();
        allocations += g_allocations.load() - before;
        ++frames;
    }
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_FramesOf2000Instances)->Unit(benchmark::kMicrosecond);

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// malloc and free pair up here; GCC sees the inlined new and free and warns wrongly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
