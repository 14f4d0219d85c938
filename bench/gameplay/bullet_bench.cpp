// One bullet's frame (`Bullet::process`) among 2,000 live bullets of one kind in a level's world: simple bullets
// that all wobble, three-part bullets, and bullets with a behaviour (homing, crossing, circling). Speeds 60 to 180
// units per second, 600 untimed warm-up frames and 6,000 timed ones; the world step and the wrap-around that keeps
// every bullet in the field run untimed between frames. Goals per bullet and frame: simple with wobble at most
// 0.3 us, three-part at most 1.0 us, with a behaviour at most 0.4 us; 0 allocations in the timed frames.

#include "tests/support/countingallocator.h"

#include "bench/gameplay/bulletfield.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

using bulletbench::Field;
using bulletbench::FrameMs;
using bulletbench::Live;

enum class Kind
{
    SimpleWobbling,
    ThreePart,
    WithBehaviour
};

void perBullet(benchmark::State& state, Kind kind)
{
    Field field;
    field.speeds = std::uniform_real_distribution<double>(60, 180);
    const int count = static_cast<int>(Live);
    switch (kind) {
    case Kind::SimpleWobbling:
        field.spawnSimple(count, true);
        break;
    case Kind::ThreePart:
        field.spawnThreePart(count);
        break;
    case Kind::WithBehaviour:
        field.spawnWithBehaviour(count);
        break;
    }
    for (int i = 0; i < 600; ++i) {
        field.frame(true, true);
        field.wrap();
    }
    if (!field.intact(state)) {
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        field.clock.advance(FrameMs);
        for (const auto& active : field.registry->activeBullets()) {
            active.second->process();
        }
        state.PauseTiming();
        allocations += lyrtest::allocationCount() - before;
        field.world->step(FrameMs / 1000.0);
        field.wrap();
        if (!field.intact(state)) {
            return;
        }
        state.ResumeTiming();
    }
    state.counters["us_per_bullet"] = benchmark::Counter(
        static_cast<double>(Live) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void simpleWobbling(benchmark::State& state)
{
    perBullet(state, Kind::SimpleWobbling);
}
void threePart(benchmark::State& state)
{
    perBullet(state, Kind::ThreePart);
}
void withBehaviour(benchmark::State& state)
{
    perBullet(state, Kind::WithBehaviour);
}
BENCHMARK(simpleWobbling)->Iterations(6000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(threePart)->Iterations(6000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(withBehaviour)->Iterations(6000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
