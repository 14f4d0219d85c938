// The turrets of a level: one frame of 20 idle turrets (goal: at most 5 µs, no allocation).

#include "tests/game/cardkinds.h"
#include "tests/support/countingallocator.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"
#include "game/turrets/turrets.h"

#include "custom/customobject.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

namespace
{

/// A level whose scene "main" holds count turret objects of the kind "gun"; without a schema they read no bullet
/// count, so they idle.
lyr::db::Database* levelDatabase(int count)
{
    auto* database = new lyr::db::Database();
    auto* scenes = new lyr::db::Table();
    auto* table = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", table);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    for (int i = 0; i < count; ++i) {
        auto* object = new lyr::db::custom::Object();
        object->setObjectName("turret_" + lyr::String::number(i));
        object->setSchemaName("gun");
        object->setCachedSceneId(main->majorId());
        object->setCachedLayer(static_cast<unsigned int>(i));
        const double x = 40.0 + (i % 10) * 72.0;
        const double y = 300.0 + (i / 10) * 100.0;
        object->setArea(lyr::Rect2D(x, y, x + 40.0, y + 40.0));
        table->add(object);
    }
    return database;
}

void idleTurrets(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        auto game = std::make_unique<Game>(renderer);
        gametesting::addCardFace(renderer, "gun_face", 40, 40);
        game::turrets::Turrets* turrets = game->gameplayProcess()->turrets();
        auto* kind = new game::turrets::TurretOptions();
        kind->setIdleAnimationProperties({"gun_face"}, 800);
        kind->setFireAnimationProperties({"gun_face"}, 300);
        turrets->addTurretOptions("gun", kind);
        lyr::Ref<lyr::db::Database> database(levelDatabase(20));
        lyr::Ref<lyr::Scene> scene(new lyr::Scene());
        scene->setRenderer(renderer);
        lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
        world->addGroup("turret");
        turrets->init(database.get(), scene.get(), world.get(), nullptr);
        turrets->start();
        long allocations = 0;
        long frames = 0;
        for (auto _ : state) {
            const long before = lyrtest::allocationCount();
            turrets->process();
            allocations += lyrtest::allocationCount() - before;
            ++frames;
        }
        state.counters["turrets"] = static_cast<double>(turrets->activeTurrets().size());
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        turrets->init(nullptr, nullptr, nullptr, nullptr);
    }
    renderer->reset();
}
BENCHMARK(idleTurrets)->Unit(benchmark::kMicrosecond);

} // namespace
