// The task list's frame with 64 bursts waiting (goal: at most 3 us), and one burst firing a ring of 32 bullets from
// warm pools (goal: at most 25 us); both report their heap allocations per frame (goal: 0 while no pool runs dry).

#include "tests/support/countingallocator.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/tasklist.h"

#include "os/clock.h"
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

/// A Game without a window whose bullet registry knows "star".
struct Level
{
    Level() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        tasks = process->taskList();
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        tree->root()->addResource("textures/bullets", new lyr::Texture(), true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bullets";
        options->Rectangle = lyr::Rect2D(0, 0, 16, 16);
        tree->root()->addResource("star", options, true);
        process->bulletRegistry()->addBulletType(
            "star", new game::bullets::BulletTypeSettings(renderer, "star", {}, true));
    }
    ~Level()
    {
        tasks->reset();
        process->bulletRegistry()->reset();
        game.reset();
        renderer->reset();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    void burst(double interval, unsigned int count)
    {
        auto* task = static_cast<game::tasks::BulletBurst*>(tasks->spawnTask("game::tasks::BulletBurst", interval));
        task->init(lyr::Point2D(400, 300), count, 0, 120, "star", "");
        task->start();
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    game::tasks::TaskList* tasks = nullptr;
};

void processWaitingBursts(benchmark::State& state)
{
    Level level;
    for (int i = 0; i < 64; ++i) {
        level.burst(1e12, 8);
    }
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        level.clock.advance(16);
        level.tasks->process();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(processWaitingBursts)->Unit(benchmark::kMicrosecond);

/// One frame in which a burst fires 32 bullets; the bullets go back to their pool between frames, untimed.
void burstFires32(benchmark::State& state)
{
    Level level;
    // Warm: the pools hold enough bullets and the burst's own pool its task.
    level.burst(0, 32);
    level.clock.advance(1);
    level.tasks->process();
    level.process->bulletRegistry()->killAllBullets();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.burst(0, 32);
        level.clock.advance(1);
        const long before = lyrtest::allocationCount();
        state.ResumeTiming();
        level.tasks->process();
        state.PauseTiming();
        allocations += lyrtest::allocationCount() - before;
        if (level.process->bulletRegistry()->activeBullets().size() != 32) {
            state.SkipWithError("the ring is not 32 bullets");
            return;
        }
        level.process->bulletRegistry()->killAllBullets();
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(burstFires32)->Unit(benchmark::kMicrosecond);

} // namespace
