// The pads of a level: one frame of 20 pads, ten bars and ten round pads shaking after a hit (goal: at most 5 µs,
// no allocation).

#include "tests/game/cardkinds.h"
#include "tests/support/countingallocator.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/pads/pads.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/world.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

namespace
{

/// A level whose scene "main" holds ten bars and ten round pads.
lyr::db::Database* levelDatabase()
{
    auto* database = new lyr::db::Database();
    auto* scenes = new lyr::db::Table();
    auto* table = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", table);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    // Even indices become "bar" and odd ones "bumper", which gives ten of each.
    for (int i = 0; i < 20; ++i) {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName("pad_" + lyr::String::number(i));
        // The scene id and the layer are set by hand on each sprite; the id is that of "main", and
        // the layer is the loop index, so no two pads share one.
        sprite->setCachedSceneId(main->majorId());
        sprite->setCachedLayer(static_cast<unsigned int>(i));
        sprite->set(i % 2 == 0 ? "bar" : "bumper");
        // Two rows of ten: i = 13 gives x = 40 + 3 * 72 = 256 and y = 100 + 1 * 200 = 300, a 40 by
        // 40 area up to (296, 340).
        const double x = 40.0 + (i % 10) * 72.0;
        const double y = 100.0 + (i / 10) * 200.0;
        sprite->setArea(lyr::Rect2D(x, y, x + 40.0, y + 40.0));
        table->add(sprite);
    }
    return database;
}

void shakingPads(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        // The inner scope destroys the game before the renderer it was built on is reset.
        auto game = std::make_unique<Game>(renderer);
        gametesting::addCardFace(renderer, "bar", 96, 16);
        gametesting::addCardFace(renderer, "bumper", 40, 40);
        lyr::String error;
        // An existing game object is kept and only its GameplayProcess is replaced. The huge
        // padVibrationTime keeps the shaking from running out during the measurement.
        game->context()->eval("if (typeof game === 'undefined') { game = {}; }"
                              "game.GameplayProcess = {padAmplitude: 6, padVibrationTime: 1e12,"
                              " padVibrationCount: 2, padRadius: 16};",
                              true, &error);
        game::pads::Pads* pads = game->gameplayProcess()->pads();
        pads->init();
        // The names here must match those given to the sprites in levelDatabase.
        pads->addSettingsForRectangularPads({"bar"}, 500, lyr::Rect2D(0, 0, 96, 16));
        pads->addSettingsForDestructibleRadialPads({{"bumper"}}, {300}, lyr::Point2D(0, 0), 20, true, 1);
        lyr::Ref<lyr::db::Database> database(levelDatabase());
        lyr::Ref<lyr::Scene> scene(new lyr::Scene());
        scene->setRenderer(renderer);
        lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
        world->addGroup("pad");
        pads->init(database.get(), scene.get(), world.get(), nullptr);
        // Each pad is hit once, before timing starts, so the loop measures only the shaking.
        for (game::pads::Pad* pad : pads->activePads()) {
            pad->onHit(lyr::Point2D(1, 2));
        }
        long allocations = 0;
        long frames = 0;
        for (auto _ : state) {
            // Counting around process() alone leaves out whatever the benchmark library allocates
            // between iterations.
            const long before = lyrtest::allocationCount();
            pads->process();
            allocations += lyrtest::allocationCount() - before;
            ++frames;
        }
        state.counters["pads"] = static_cast<double>(pads->activePads().size());
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        // The pads belong to the game, which outlives the world, scene and database declared after
        // it, so they are given nulls while those still exist.
        pads->init(nullptr, nullptr, nullptr, nullptr);
    }
    renderer->reset();
}
BENCHMARK(shakingPads)->Unit(benchmark::kMicrosecond);

} // namespace
