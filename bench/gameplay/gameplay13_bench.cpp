// A gameplay frame on the staged content with the whole game running, on a manual clock of 16 ms a frame: level 1-3
// while the first boss, in its female form, fires its crossed, homing or laser attack. A frame is the renderer's
// whole loop step, measured to glFinish. Reports per frame, as medians: frame_us, and boss_us, the boss list's step
// inside that frame (linked with --wrap for BossList::process, so the boss steps once a frame as in play); and per
// frame over the timed frames: allocs (the whole frame) and boss_allocs (the boss list's step alone; goal 0).
// The boss is given 1,000 lives so that the ball cannot end the fight during the run.
// Run under xvfb-run with LYR_NONINTERACTIVE=1 and ALSOFT_DRIVERS=null.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskaction.h"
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

/// The boss list's last step inside a frame: its time and its allocations.
double g_bossMs = 0;
long g_bossAllocs = 0;

} // namespace

// game::bosses::BossList::process(), timed where the gameplay step calls it.
extern "C" void __real__ZN4game6bosses8BossList7processEv(game::bosses::BossList*);
extern "C" void __wrap__ZN4game6bosses8BossList7processEv(game::bosses::BossList* list)
{
    const long a0 = lyrtest::allocationCount();
    const double t0 = benchsupport::nowMs();
    __real__ZN4game6bosses8BossList7processEv(list);
    g_bossMs += benchsupport::nowMs() - t0;
    g_bossAllocs += lyrtest::allocationCount() - a0;
}

namespace
{

using benchsupport::median;

/// The whole game entered at level 1-3, the battle started and the boss's opening over.
class Level13 : public benchsupport::GameStage
{
public:
    bool open(benchmark::State& state)
    {
        if (!GameStage::open(state) || !startLevel(state, 0, 2, [this] { return boss() != nullptr; })) {
            return false;
        }
        game->evalInContext("set_boss_max_life(0, 1000); set_boss_life(0, 1000);");
        if (!until([this] { return boss() && boss()->openingState() == 2; }, 10000)) {
            state.SkipWithError("the boss's opening did not end");
            return false;
        }
        return true;
    }

    game::bosses::Ombrask* boss() const
    {
        GameplayProcess* process = game->gameplayProcess();
        const auto& bosses = process->bossList()->bosses();
        return bosses.empty() ? nullptr : dynamic_cast<game::bosses::Ombrask*>(bosses[0]);
    }
    std::string current() const
    {
        game::bosses::Ombrask* now = boss();
        return now && now->currentAction() ? std::string(now->currentAction()->name()) : std::string();
    }
    /// The boss turned female if it is not, then the named attack started at once and played for settle ms.
    bool reach(const std::string& name, double settle)
    {
        game::bosses::Ombrask* fighting = boss();
        if (!fighting) {
            return false;
        }
        if (fighting->currentForm() != 1) {
            fighting->cancelAndExecuteNow(fighting->currentForm() == 0 ? "transform_b_to_f" : "transform_m_to_f",
                                          nullptr);
            if (!until([&] { return fighting->currentForm() == 1 && fighting->currentAction() == nullptr; },
                       5000)) {
                return false;
            }
        }
        fighting->cancelAndExecuteNow(lyr::String(name), nullptr);
        frames(settle);
        return current() == name;
    }
};

/// Times frames of the named female attack, settle ms into it.
void measure(benchmark::State& state, const std::string& name, double settle)
{
    Level13 level;
    if (!level.open(state)) {
        level.close();
        return;
    }
    if (!level.reach(name, settle)) {
        state.SkipWithError(("the boss did not reach " + name).c_str());
        level.close();
        return;
    }
    std::vector<double> frameUs;
    std::vector<double> bossUs;
    long allocs = 0;
    long bossAllocs = 0;
    long timed = 0;
    for (auto _ : state) {
        if (level.current() != name) {
            // The attack ended: start it again.
            state.PauseTiming();
            const bool again = level.reach(name, settle);
            state.ResumeTiming();
            if (!again) {
                state.SkipWithError(("the boss did not reach " + name + " again").c_str());
                break;
            }
        }
        g_bossMs = 0;
        g_bossAllocs = 0;
        const long a0 = lyrtest::allocationCount();
        const double t0 = benchsupport::nowMs();
        level.frame();
        glFinish();
        const double t1 = benchsupport::nowMs();
        allocs += lyrtest::allocationCount() - a0;
        bossAllocs += g_bossAllocs;
        frameUs.push_back((t1 - t0) * 1000.0);
        bossUs.push_back(g_bossMs * 1000.0);
        ++timed;
    }
    if (timed > 0) {
        state.counters["frame_us"] = median(frameUs);
        state.counters["boss_us"] = median(bossUs);
        state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(timed);
        state.counters["boss_allocs"] = static_cast<double>(bossAllocs) / static_cast<double>(timed);
    }
    level.close();
}

void BM_Level13FemaleCrossed(benchmark::State& state)
{
    // Waves of two needles every 200 ms from 300 ms on; 600 ms in, three waves fly.
    measure(state, "f_attack_crossed", 600);
}
BENCHMARK(BM_Level13FemaleCrossed)->Iterations(150)->Unit(benchmark::kMicrosecond);

void BM_Level13FemaleHoming(benchmark::State& state)
{
    // Waves of two homing orbs every 250 ms from 300 ms on.
    measure(state, "f_attack_homing", 600);
}
BENCHMARK(BM_Level13FemaleHoming)->Iterations(150)->Unit(benchmark::kMicrosecond);

void BM_Level13FemaleLaser(benchmark::State& state)
{
    // From 400 ms on, so that the timed frames hold the volley of seven needles at 600 ms and the fan's flight.
    measure(state, "f_attack_laser", 400);
}
BENCHMARK(BM_Level13FemaleLaser)->Iterations(150)->Unit(benchmark::kMicrosecond);

} // namespace
