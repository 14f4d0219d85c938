// The snow: a frame while the level's time counts down, on its own (goal: at most 1 µs) and with its report to the
// HUD's time label (its cost and allocations counted and reported apart), and a frame that emits 4 bullets from warm
// pools (goal: at most 5 µs). Each reports its heap allocations per frame (goal: 0 of the snow's own).

#include "tests/support/countingallocator.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/snow/snow.h"

#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

/// A Game without a window, on a manual clock, whose bullet registry knows "flake" and whose world has bullets.
struct Level
{
    Level() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        process->createWorld();
        process->world()->addGroup("bullet");
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        tree->root()->addResource("sheet", new lyr::Texture(), true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "sheet";
        options->Rectangle = lyr::Rect2D(0, 0, 8, 8);
        tree->root()->addResource("flake", options, true);
        process->bulletRegistry()->addBulletType(
            "flake", new game::bullets::BulletTypeSettings(renderer, "flake", lyr::AColor(255, 255, 255, 0), true));
        lyr::String error;
        game->context()->eval("var game = {GameplayProcess: {topWallOffset: 40}};", true, &error);
        setUp(*process->snow());
    }
    ~Level()
    {
        process->bulletRegistry()->reset();
        process->freeWorld();
        game.reset();
        renderer->reset();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    /// A level's settings: a label, snow from the top and both sides, 4 bullets at a time.
    static void setUp(game::snow::Snow& snow)
    {
        snow.setBulletType("flake");
        snow.setLabelProperties(1600, 8, lyr::AColor(255, 80, 80, 0), {"Hurry up!", "Hurry up!"}, "DejaVu Sans", 29);
        snow.setEmitFrequencyTimeDistribution(350, 900);
        snow.setAmountDistribution(4, 4);
        snow.setBoundsToEmitBullets(game::snow::Top | game::snow::Left | game::snow::Right);
        snow.setMinSpeed({-25, -150}, {0, 0}, {900, 900}, {0, 0});
        snow.setMaxSpeed({25, -90}, {40, 0}, {1600, 1600}, {6.28, 0});
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
};

/// Frames 16 ms apart while a limit of years counts down. Arg 0: a snow without a game, which reports to nobody (the
/// snow's own share); arg 1: the level's snow, which reports to the HUD's time label every frame (its text changes
/// once a second).
void snowCountdown(benchmark::State& state)
{
    Level level;
    game::snow::Snow alone;
    Level::setUp(alone);
    game::snow::Snow& snow = state.range(0) == 0 ? alone : *level.process->snow();
    snow.setTimeToFinishLevel(1e12);
    snow.start();
    // Warm: the label's first text.
    level.clock.advance(16);
    snow.process();
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        level.clock.advance(16);
        snow.process();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
    if (snow.isEmitting()) {
        state.SkipWithError("the limit ran out");
    }
}
BENCHMARK(snowCountdown)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

/// Frames in which the snow emits 4 bullets each; every 64 frames, untimed, the bullets go back to their pool (timing
/// pauses cost more than an emission here, so they are kept out of most frames).
void snowEmits4(benchmark::State& state)
{
    constexpr int Batch = 64;
    Level level;
    game::snow::Snow& snow = *level.process->snow();
    game::bullets::BulletRegistry* registry = level.process->bulletRegistry();
    // Past the label: every frame is due for an emission.
    snow.setEmitFrequencyTimeDistribution(0, 0);
    snow.setTimeToFinishLevel(1000);
    snow.setShouldEmitBullets(true);
    snow.start();
    // Warm: the pool holds a batch's bullets.
    for (int i = 0; i < Batch; ++i) {
        level.clock.advance(1);
        snow.process();
    }
    registry->killAllBullets();
    long allocations = 0;
    long frames = 0;
    long before = lyrtest::allocationCount();
    for (auto _ : state) {
        level.clock.advance(1);
        snow.process();
        if (++frames % Batch == 0) {
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            if (registry->activeBullets().size() != 4 * Batch) {
                state.SkipWithError("the emissions are not 4 bullets each");
                return;
            }
            registry->killAllBullets();
            before = lyrtest::allocationCount();
            state.ResumeTiming();
        }
    }
    allocations += lyrtest::allocationCount() - before;
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(snowEmits4)->Unit(benchmark::kNanosecond);

} // namespace
