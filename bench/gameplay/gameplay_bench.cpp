// A gameplay frame on the staged content with the whole game running, on a manual clock of 16 ms a frame: level 2-2
// while the second boss's five eyes fire their beams (all_eyes_laser_attack) and while its lightning star spins out
// its rings (star_attack_1). A frame is the renderer's whole loop step, measured to glFinish; the counters are
// measureBossFrames's (bossframes.h): boss_allocs with the goal 0, boss_steps 1 when the boss steps once a frame.
// Run under xvfb-run with LYR_NONINTERACTIVE=1 and ALSOFT_DRIVERS=null.

#include "bench/support/bossframes.h"
#include "bench/support/stage.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthaction.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

/// The whole game on the staged content, entered at level 2-2, its battle started.
class Level22 : public benchsupport::GameStage
{
public:
    bool open(benchmark::State& state)
    {
        return GameStage::open(state) && startLevel(state, 1, 1, [this] { return boss() != nullptr; });
    }

    game::bosses::OculMorth* boss() const
    {
        const auto& bosses = game->gameplayProcess()->bossList()->bosses();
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
    // An attack that has ended starts again from the step before it.
    benchsupport::measureBossFrames(state, level, name, [&level] { return level.current(); },
                                    [&] { return level.reach(index, name, settle); });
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
