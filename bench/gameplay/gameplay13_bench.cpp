// A gameplay frame on the staged content with the whole game running, on a manual clock of 16 ms a frame: level 1-3
// while the first boss, in its female form, fires its crossed, homing or laser attack. A frame is the renderer's
// whole loop step, measured to glFinish; the counters are measureBossFrames's (bossframes.h), boss_allocs with the
// goal 0.
// The boss is given 1,000 lives so that the ball cannot end the fight during the run.
// Run under xvfb-run with LYR_NONINTERACTIVE=1 and ALSOFT_DRIVERS=null.

#include "bench/support/bossframes.h"
#include "bench/support/stage.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskaction.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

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
    benchsupport::measureBossFrames(state, level, name, [&level] { return level.current(); },
                                    [&] { return level.reach(name, settle); });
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
