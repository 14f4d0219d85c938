#pragma once

// Frames of a boss fight in the whole game (benchsupport::GameStage), with the boss list's step timed and counted
// where the gameplay process calls it. A program that uses it lists bossframes.cpp in its sources and links with
// --wrap for Game::run (the benchmark runs the frames itself) and for BossList::process.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace benchsupport
{

class GameStage;

/// Times one frame per iteration while current() names the attack, starting it again untimed with reachAgain()
/// when it has ended. Reports per frame, as medians and maxima: frame_us, frame_us_max (the renderer's loop step
/// to glFinish), boss_us, boss_us_max (the boss list's step inside it); as means: allocs (the frame's heap
/// allocations), boss_allocs (those of the boss list's step, with what it sets off) and boss_steps (the boss list's
/// steps per frame).
void measureBossFrames(benchmark::State& state, GameStage& stage, const std::string& name,
                       const std::function<std::string()>& current, const std::function<bool()>& reachAgain);

} // namespace benchsupport
