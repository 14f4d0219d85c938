// The graze check of 2,000 bullets spread over an 800 x 600 field with the player at the bottom, about 2 % of them
// within the graze radius, on a Game without a window and a manual clock. Goals: an out-of-range check within 15 ns;
// no heap allocation in 600 frames without a graze; none of the graze's own when an effect pair is free (the HUD's
// score update and the sound slot's task are measured alone and reported beside it).

#include "game/bullets/bulletsettings.h"
#include "game/bullets/grazeanimationstack.h"
#include "game/bullets/grazestate.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "tests/support/countingallocator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr int kBullets = 2000;
constexpr int kClose = 40;
const lyr::Point2D kPlayer(400, 40);

/// A Game with the graze tuning of the staged content and a scene for the effects.
struct Field
{
    Field()
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = new Game(renderer);
        process = game->gameplayProcess();
        scene = new lyr::Scene();
        renderer->addScene(scene);
        game::bullets::BulletSettings* settings = process->bulletSettings();
        settings->setMaxRadius(28);
        settings->setMaxCount(5);
        settings->setInterval(300);
        settings->setScorePerGraze(5);
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> x(0, 800);
        std::uniform_real_distribution<double> y(100, 600);
        std::uniform_real_distribution<double> near(-19, 19);
        for (int i = 0; i < kBullets; ++i) {
            positions.push_back(i < kClose ? kPlayer + lyr::Point2D(near(random), near(random))
                                           : lyr::Point2D(x(random), y(random)));
        }
        states.resize(kBullets);
    }
    ~Field()
    {
        delete game;
        renderer->reset();
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer* renderer = lyr::Renderer::ref();
    Game* game = nullptr;
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
    std::vector<lyr::Point2D> positions;
    std::vector<game::bullets::GrazeState> states;
};

void outOfRangeCheck(benchmark::State& state)
{
    Field field;
    for (auto _ : state) {
        for (int i = kClose; i < kBullets; ++i) {
            field.states[i].process(field.process, field.positions[i], kPlayer);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kBullets - kClose));
}

void framesWithoutGraze(benchmark::State& state)
{
    Field field;
    // Warm-up: the close bullets graze until they reach the most grazes; after it no frame grazes.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < kBullets; ++i) {
            field.states[i].process(field.process, field.positions[i], kPlayer);
        }
        field.process->grazeAnimationStack()->reset();
        field.clock.advance(300);
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        for (int frame = 0; frame < 600; ++frame) {
            field.clock.advance(1000.0 / 60.0);
            for (int i = 0; i < kBullets; ++i) {
                field.states[i].process(field.process, field.positions[i], kPlayer);
            }
        }
        allocations += lyrtest::allocationCount() - before;
        frames += 600;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.SetItemsProcessed(frames * kBullets);
}

void grazeWithAFreePair(benchmark::State& state)
{
    Field field;
    game::bullets::GrazeState bullet;
    // Between grazes, untimed, the effect plays out as in a level: its end returns the pair and takes the sprite out
    // of the scene. A few rounds first, so that the scene's and the animations' lists have their room.
    const auto playOut = [&] {
        bullet.reset();
        field.clock.advance(1000);
        field.renderer->animations()->_process();
        field.scene->render();
    };
    for (int round = 0; round < 3; ++round) {
        bullet.process(field.process, kPlayer, kPlayer);
        playOut();
    }
    long allocations = 0;
    long score = 0;
    long sound = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        bullet.process(field.process, kPlayer, kPlayer);
        allocations += lyrtest::allocationCount() - before;
        state.PauseTiming();
        // The two calls a graze makes into the rest of the game, alone, on the same state.
        long mark = lyrtest::allocationCount();
        field.process->incrementScore(field.process->bulletSettings()->scorePerGraze());
        score += lyrtest::allocationCount() - mark;
        mark = lyrtest::allocationCount();
        field.process->tryPlayGrazeSound();
        sound += lyrtest::allocationCount() - mark;
        playOut();
        state.ResumeTiming();
    }
    const double grazes = static_cast<double>(state.iterations());
    state.counters["allocations_per_graze"] = static_cast<double>(allocations) / grazes;
    state.counters["of_them_score_update"] = static_cast<double>(score) / grazes;
    state.counters["of_them_sound"] = static_cast<double>(sound) / grazes;
    state.counters["of_them_the_grazes_own"] = static_cast<double>(allocations - score - sound) / grazes;
    state.counters["effects_in_use_after"] = static_cast<double>(field.process->grazeAnimationStack()->effectsInUse().size());
}

} // namespace

BENCHMARK(outOfRangeCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(framesWithoutGraze)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(grazeWithAFreePair)->Unit(benchmark::kMicrosecond);
