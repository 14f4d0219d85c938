/*
 * Splits the cost of a boss fight's frames into the whole frame and the part spent in the boss
 * list's step. The linker's --wrap leads calls of that step to the wrapper here, which adds time,
 * allocations and calls to one shared record while counting is on. measureBossFrames clears the
 * record before a frame, reads it after the frame and turns the collected samples into the
 * benchmark's counters.
 */
#include "bench/support/bossframes.h"

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/bosses/bosslist.h"
#include "game/game.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

// The program's main loop: the benchmark runs the frames itself.
extern "C" void __wrap__ZN4Game3runEv(Game*)
{
}

namespace
{

/// The boss list's steps seen while counting: their time and allocations.
struct BossSteps
{
    bool counting = false;
    int steps = 0;
    double ms = 0;
    long allocs = 0;
};
BossSteps g_bossSteps;

} // namespace

// The gameplay process's call of the boss list's step: timed and counted in the frame that makes it.
extern "C" void __real__ZN4game6bosses8BossList7processEv(game::bosses::BossList* list);
extern "C" void __wrap__ZN4game6bosses8BossList7processEv(game::bosses::BossList* list)
{
    // Steps made outside a measured frame, such as those of reachAgain(), pass straight through
    // and leave the record as it is.
    if (!g_bossSteps.counting) {
        __real__ZN4game6bosses8BossList7processEv(list);
        return;
    }
    const long a0 = lyrtest::allocationCount();
    const double t0 = benchsupport::nowMs();
    __real__ZN4game6bosses8BossList7processEv(list);
    g_bossSteps.ms += benchsupport::nowMs() - t0;
    g_bossSteps.allocs += lyrtest::allocationCount() - a0;
    ++g_bossSteps.steps;
}

namespace benchsupport
{

void measureBossFrames(benchmark::State& state, GameStage& stage, const std::string& name,
                       const std::function<std::string()>& current, const std::function<bool()>& reachAgain)
{
    std::vector<double> frameUs;
    std::vector<double> bossUs;
    long allocs = 0;
    long bossAllocs = 0;
    long bossSteps = 0;
    for (auto _ : state) {
        if (current() != name) {
            state.PauseTiming();
            const bool again = reachAgain();
            state.ResumeTiming();
            if (!again) {
                state.SkipWithError(("the boss did not reach " + name + " again").c_str());
                break;
            }
        }
        // Naming just the first member sets counting and puts the others back to 0, so the record
        // holds this frame alone.
        g_bossSteps = BossSteps{true};
        const long a0 = lyrtest::allocationCount();
        const double t0 = nowMs();
        stage.frame();
        // Waits until GL has finished the frame's drawing, so that t1 includes it.
        glFinish();
        const double t1 = nowMs();
        const long a1 = lyrtest::allocationCount();
        g_bossSteps.counting = false;
        allocs += a1 - a0;
        bossAllocs += g_bossSteps.allocs;
        bossSteps += g_bossSteps.steps;
        frameUs.push_back((t1 - t0) * 1000.0);
        bossUs.push_back(g_bossSteps.ms * 1000.0);
    }
    // Without a sample max_element would return end(), which must not be dereferenced, and the
    // means would divide by 0.
    if (frameUs.empty()) {
        return;
    }
    const double timed = static_cast<double>(frameUs.size());
    state.counters["frame_us"] = median(frameUs);
    state.counters["frame_us_max"] = *std::max_element(frameUs.begin(), frameUs.end());
    state.counters["boss_us"] = median(bossUs);
    state.counters["boss_us_max"] = *std::max_element(bossUs.begin(), bossUs.end());
    state.counters["allocs"] = static_cast<double>(allocs) / timed;
    state.counters["boss_allocs"] = static_cast<double>(bossAllocs) / timed;
    state.counters["boss_steps"] = static_cast<double>(bossSteps) / timed;
}

} // namespace benchsupport
