// A gameplay frame on the staged content with the whole game running, on a manual clock of 16 ms a frame: level 2-2
// while the second boss's five eyes fire their beams (all_eyes_laser_attack) and while its lightning star spins out
// its rings (star_attack_1). A frame is the renderer's whole loop step, measured to glFinish. Reports per frame, as
// medians: frame_us and boss_us (the boss list's step within that frame, timed where the gameplay process calls it,
// linked with --wrap), and as means: allocs (heap allocations of the frame) and boss_allocs (those of the boss list's
// step, with what the step sets off: sounds started, bullets spawned, the player hurt; goal 0), with boss_steps, the
// boss list's steps per frame (1: the boss steps once a frame).
// Run under xvfb-run with LYR_NONINTERACTIVE=1 and ALSOFT_DRIVERS=null.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthaction.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The program's main loop: the benchmark runs the frames itself (linked with --wrap for Game::run).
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

// The gameplay process's call of the boss list's step (linked with --wrap for BossList::process): timed and counted
// in the frame that makes it.
extern "C" void __real__ZN4game6bosses8BossList7processEv(game::bosses::BossList* list);
extern "C" void __wrap__ZN4game6bosses8BossList7processEv(game::bosses::BossList* list)
{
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

namespace
{

using benchsupport::median;

/// The whole game on the staged content, entered at level 2-2, its battle started.
class Level22 : public benchsupport::GameStage
{
public:
    bool open(benchmark::State& state)
    {
        if (!GameStage::open(state)) {
            return false;
        }
        process = game->gameplayProcess();
        return startLevel(state, 1, 1, [this] { return boss() != nullptr; });
    }

    game::bosses::OculMorth* boss() const
    {
        const auto& bosses = process ? process->bossList()->bosses() : lyr::Vector<game::bosses::Boss*>();
        return bosses.empty() ? nullptr : dynamic_cast<game::bosses::OculMorth*>(bosses[0]);
    }
    std::string current() const
    {
        game::bosses::OculMorth* now = boss();
        return now && now->currentAction() ? std::string(now->currentAction()->name()) : std::string();
    }
    /// The sequence jumps to the step before the named one (index), which follows it as the sequence goes on.
    bool reach(unsigned int index, const std::string& name, double settle)
    {
        game::bosses::OculMorth* fighting = boss();
        if (!fighting) {
            return false;
        }
        // Everything running stops (no action has that name); then the sequence goes on from the step before.
        fighting->cancelAndExecuteNow("-", nullptr);
        fighting->setActionIndex(index);
        fighting->performCurrentActionNow();
        if (!until([&] { return current() == name; }, 20000)) {
            return false;
        }
        frames(settle);
        return current() == name;
    }

    GameplayProcess* process = nullptr;
};

/// Times frames of the named attack, reached from the step before it (at index), settle ms into it.
void measure(benchmark::State& state, unsigned int index, const std::string& name, double settle)
{
    Level22 level;
    if (!level.open(state)) {
        level.close();
        return;
    }
    if (!level.reach(index, name, settle)) {
        state.SkipWithError(("the boss did not reach " + name).c_str());
        level.close();
        return;
    }
    std::vector<double> frameUs;
    std::vector<double> bossUs;
    long allocs = 0;
    long bossAllocs = 0;
    long bossSteps = 0;
    long timed = 0;
    for (auto _ : state) {
        if (level.current() != name) {
            // The attack ended: start it again from the step before it.
            state.PauseTiming();
            const bool again = level.reach(index, name, settle);
            state.ResumeTiming();
            if (!again) {
                state.SkipWithError(("the boss did not reach " + name + " again").c_str());
                break;
            }
        }
        g_bossSteps = BossSteps{true};
        const long a0 = lyrtest::allocationCount();
        const double t0 = benchsupport::nowMs();
        level.frame();
        glFinish();
        const double t1 = benchsupport::nowMs();
        const long a1 = lyrtest::allocationCount();
        g_bossSteps.counting = false;
        allocs += a1 - a0;
        bossAllocs += g_bossSteps.allocs;
        bossSteps += g_bossSteps.steps;
        frameUs.push_back((t1 - t0) * 1000.0);
        bossUs.push_back(g_bossSteps.ms * 1000.0);
        ++timed;
    }
    if (timed > 0) {
        state.counters["frame_us"] = median(frameUs);
        state.counters["boss_us"] = median(bossUs);
        state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(timed);
        state.counters["boss_allocs"] = static_cast<double>(bossAllocs) / static_cast<double>(timed);
        state.counters["boss_steps"] = static_cast<double>(bossSteps) / static_cast<double>(timed);
    }
    level.close();
}

void BM_Level22AllEyesFiring(benchmark::State& state)
{
    // The laser's beams are out and sweeping 1.5 s after it starts.
    measure(state, 0, "all_eyes_laser_attack", 1500);
}
BENCHMARK(BM_Level22AllEyesFiring)->Iterations(150)->Unit(benchmark::kMicrosecond);

void BM_Level22StarSpin(benchmark::State& state)
{
    // The star has grown and spins 1.8 s after the attack starts.
    measure(state, 15, "star_attack_1", 1800);
}
BENCHMARK(BM_Level22StarSpin)->Iterations(150)->Unit(benchmark::kMicrosecond);

} // namespace
