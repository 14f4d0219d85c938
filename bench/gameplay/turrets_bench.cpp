// The turrets of a level: one frame of 20 idle turrets (goal: at most 5 µs, no allocation), and a volley of 32
// bullets from warm pools (goal: at most 25 µs, no allocation outside the registry's own spawns).

#include "bench/gameplay/bulletfield.h"
#include "tests/game/cardkinds.h"
#include "tests/support/countingallocator.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"
#include "game/turrets/turrets.h"

#include "custom/customobject.h"
#include "custom/customschema.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>
#include <picojson.h>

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

/// One turret of 32 "orb" bullets that fires every frame without delay, on the bullet benchmarks' field: the timed
/// part is the frame that starts the firing and the frame that fires the volley; the bullets are killed, untimed,
/// back into their pools. Allocations are counted over the timed part; the registry's spawns allocate none from warm
/// pools (its own benchmark), so any count here is the turret's.
void volleyOf32(benchmark::State& state)
{
    bulletbench::Field field;
    lyr::Renderer* renderer = field.renderer;
    gametesting::addCardFace(renderer, "gun_face", 40, 40);
    std::string parseError;
    const picojson::value json = picojson::parse_string(
        R"({"resource":"gun_face","schema":{"shoot_interval":{"type":"double","value":0},)"
        R"("shoot_speed":{"type":"double","value":0},"shoot_spread":{"type":"double","value":0},)"
        R"("bullet_count":{"type":"unsigned int","value":0},"bullet_type":{"type":"lyr::String","value":""},)"
        R"("shoot_sound":{"type":"lyr::String","value":""}}})",
        &parseError);
    auto* schema = new lyr::db::custom::Schema();
    if (!parseError.empty() || !schema->load(json)) {
        delete schema;
        state.SkipWithError("turret schema");
        return;
    }
    schema->enableStoringLinks();
    renderer->tree("")->root()->addResource("gun", schema, true);
    game::turrets::Turrets* turrets = field.process->turrets();
    auto* kind = new game::turrets::TurretOptions();
    kind->setIdleAnimationProperties({"gun_face"}, 800);
    kind->setFireAnimationProperties({"gun_face"}, 300);
    kind->setShootDelay(0);
    turrets->addTurretOptions("gun", kind);

    lyr::Ref<lyr::db::Database> database(levelDatabase(0));
    lyr::db::Table* table = database->table("scenenodes");
    auto* object = new lyr::db::custom::Object();
    object->setObjectName("turret_volley");
    object->setSchemaName("gun");
    object->setCachedSceneId(database->table("scenes")->objectByName("main")->majorId());
    object->setArea(lyr::Rect2D(380, 280, 420, 320));
    object->setProperty<double>("shoot_interval", 0);
    object->setProperty<double>("shoot_speed", 200);
    object->setProperty<double>("shoot_spread", 1.2);
    object->setProperty<unsigned int>("bullet_count", 32);
    object->setProperty<lyr::String>("bullet_type", "orb");
    table->add(object);
    turrets->init(database.get(), field.scene.get(), field.world, nullptr);
    turrets->start();
    // Warm pools: a few volleys spawned and killed first.
    for (int i = 0; i < 8; ++i) {
        turrets->process();
        turrets->process();
        field.registry->killAllBullets();
        field.frame(false, true);
    }
    long allocations = 0;
    long volleys = 0;
    size_t spawned = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        turrets->process();
        turrets->process();
        allocations += lyrtest::allocationCount() - before;
        state.PauseTiming();
        spawned += field.registry->activeBullets().size();
        field.registry->killAllBullets();
        field.frame(false, true);
        ++volleys;
        state.ResumeTiming();
    }
    state.counters["bullets_per_volley"] = static_cast<double>(spawned) / static_cast<double>(volleys);
    state.counters["allocs_per_volley"] = static_cast<double>(allocations) / static_cast<double>(volleys);
    turrets->init(nullptr, nullptr, nullptr, nullptr);
    renderer->tree("")->root()->removeResource("gun", true);
}
BENCHMARK(volleyOf32)->Unit(benchmark::kMicrosecond);

} // namespace
