// The task list's frame with 64 bursts waiting (goal: at most 3 us), one burst firing a ring of 32 bullets from
// warm pools (goal: at most 25 us), and a lightning strike's frame in flight to three cards (goal: at most 2 us); all
// report their heap allocations per frame (goal: 0 while no pool runs dry).

#include "tests/game/cardkinds.h"
#include "tests/support/countingallocator.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/savedresolution.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/fpsinterpolation.h"
#include "os/clock.h"
#include "p2d/world.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

class FixedFPS : public lyr::FPSInterpolation
{
public:
    double fps() override { return 60.0; }
};

/// A Game without a window whose bullet registry knows "star".
struct Level
{
    Level() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // The renderer's frame-rate timer reads this level's clock, not one of a level gone before.
        renderer->setFPSInterpolation(new FixedFPS());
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

/// A lightning strike from the middle of the screen to three cards, its flight long enough for any run. The frames
/// are the task's own process, 16 ms apart, each moving the three lightnings after their cards.
void lightningStrikeInFlight(benchmark::State& state)
{
    // Outlive the game, as a level's do.
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    auto world = std::make_unique<lyr::p2d::World>();
    lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
    Level level;
    lyr::Renderer* renderer = level.renderer;
    // Without a window the steps that draw stay off.
    for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                             "lyr::Renderer::finishRendering"}) {
        renderer->pipeline()->disableByMark(mark);
    }
    const lyr::Pair<double, double> savedDefault = ScreenResolution::defaultResolution();
    const lyr::Pair<double, double> savedActual = ScreenResolution::actualResolution();
    ScreenResolution::setDefaultResolution(800, 600);
    ScreenResolution::setActualResolution(800, 600);
    gametesting::registerCardKinds(*level.game);
    lyr::resource::Folder* root = renderer->tree("")->root();
    for (const char* look : {"spark", "bolt", "burst"}) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bullets";
        options->Rectangle = lyr::Rect2D(0, 0, 16, 16);
        root->addResource(look, options, true);
    }
    world->addGroup("cards");
    level.tasks->setSceneAndWorld(scene.get(), world.get());
    level.tasks->setLightningStrikeProperties(3, {"spark"}, 480, {"bolt"}, 150, {"burst"}, 400, {}, 1e12, 1);

    auto* scenes = new lyr::db::Table();
    auto* nodes = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", nodes);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    const lyr::Point2D centres[] = {lyr::Point2D(600, 300), lyr::Point2D(100, 300), lyr::Point2D(400, 520)};
    for (unsigned int i = 0; i < 3; ++i) {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName("card_" + lyr::String::number(static_cast<int>(i + 1)));
        sprite->setCachedSceneId(main->majorId());
        sprite->setCachedLayer(i);
        sprite->set("cards/red");
        const lyr::Point2D c = centres[i];
        sprite->setArea(lyr::Rect2D(c.x() - 20, c.y() - 28, c.x() + 20, c.y() + 28));
        nodes->add(sprite);
    }
    game::cards::CardSettings settings;
    settings.game(level.game.get()).scene(scene.get()).world(world.get());
    level.process->cards()->init(database.get(), settings, nullptr);
    level.process->getPlayerStatus()->enemy_life = 100;
    level.process->forceStartLevelBattle();

    level.process->spawnCardLightningStrike(lyr::Point2D(400, 300));
    auto* strike = dynamic_cast<game::tasks::LightningStrike*>(level.tasks->activeTasks().back());
    // The spark's animation ends: the lightnings leave.
    renderer->pipeline()->run();
    level.clock.advance(500);
    renderer->pipeline()->run();
    if (strike == nullptr || strike->state() != game::tasks::LightningStrike::Flying || strike->targets().size() != 3) {
        state.SkipWithError("the strike is not in flight to three cards");
    } else {
        strike->process();
        const long before = lyrtest::allocationCount();
        for (auto _ : state) {
            level.clock.advance(16);
            strike->process();
        }
        state.counters["allocations_per_frame"] =
            static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
        if (strike->state() != game::tasks::LightningStrike::Flying) {
            state.SkipWithError("the strike landed");
        }
    }
    ScreenResolution::setDefaultResolution(savedDefault.first, savedDefault.second);
    ScreenResolution::setActualResolution(savedActual.first, savedActual.second);
}
BENCHMARK(lightningStrikeInFlight)->Unit(benchmark::kNanosecond);

} // namespace
