// The cards of a level: one frame of 100 floating cards (goal: at most 60 µs, no allocation), the nearest card to a
// point over 100 cards, as the homing effect asks every frame (goal: at most 1 µs), and placing a level of 2,000
// scene nodes of which 200 are cards (goal: at most 10 ms; allocations reported).

#include "tests/game/cardkinds.h"
#include "tests/support/countingallocator.h"

#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <benchmark/benchmark.h>

namespace
{

/// A level whose scene "main" holds nodes sprites, every step-th of them a card, with a pivot point per card.
lyr::db::Database* levelDatabase(int nodes, int step)
{
    auto* database = new lyr::db::Database();
    auto* scenes = new lyr::db::Table();
    auto* table = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", table);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    auto* way = new lyr::Way();
    way->setObjectName("pivot_points_for_cards");
    for (int i = 0; i < nodes; ++i) {
        auto* sprite = new lyr::Sprite2D();
        const bool card = i % step == 0;
        sprite->setObjectName((card ? "card_" : "node_") + lyr::String::number(i));
        // The scene is put into its table before its id is read for the sprites.
        sprite->setCachedSceneId(main->majorId());
        // Layers run against the order of the rows: of 2,000 nodes the first gets layer 2000 and
        // the last layer 1, so the rows never arrive already sorted by layer.
        sprite->setCachedLayer(static_cast<unsigned int>(nodes - i));
        sprite->set("cards/red");
        // A grid of 40 columns whose sprites overlap: node 41 starts at (29, 109). With 2,000
        // nodes the last row ends at y = 597 and the last column at x = 791, so all of it fits the
        // 800 x 600 screen.
        const double x = 10.0 + (i % 40) * 19.0;
        const double y = 100.0 + (i / 40) * 9.0;
        sprite->setArea(lyr::Rect2D(x, y, x + 40.0, y + 56.0));
        table->add(sprite);
        if (card) {
            // The point is the card's own centre, (30, 128) for node 0, and points follow the
            // order of the cards.
            way->addPoint(sprite->middle());
        }
    }
    table->add(way);
    return database;
}

/// A game without a window whose cards float.
struct Level
{
    explicit Level(int nodes, int step) : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        gametesting::registerCardKinds(*game);
        game->cardGlobalOptions()->setRotationProperties(4000, 2500, 6, 4);
        process = game->gameplayProcess();
        database.reset(levelDatabase(nodes, step));
        scene.reset(new lyr::Scene());
        world.reset(new lyr::p2d::World());
        // This world is made here and not by the process, so the cards' group has to be added
        // before any card is placed.
        world->addGroup("cards");
        settings.game(game.get()).scene(scene.get()).world(world.get());
    }
    ~Level()
    {
        // The game goes before the renderer it was built on is reset.
        game.reset();
        renderer->reset();
    }

    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Ref<lyr::db::Database> database;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::p2d::World> world;
    game::cards::CardSettings settings;
};

void floatingCards(benchmark::State& state)
{
    // A step of 1 makes every node a card, so 100 nodes are 100 cards.
    Level level(100, 1);
    game::cards::Cards* cards = level.process->cards();
    cards->init(level.database.get(), level.settings, nullptr);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // Counted around process() alone, so placing the cards above does not show in the result.
        const long before = lyrtest::allocationCount();
        cards->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(floatingCards)->Unit(benchmark::kMicrosecond);

void nearestCard(benchmark::State& state)
{
    Level level(100, 1);
    game::cards::Cards* cards = level.process->cards();
    cards->init(level.database.get(), level.settings, nullptr);
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cards->getNearestCardCenterToPoint(lyr::Point2D(x, 300)));
        // Moves the point along y = 300 in steps of 7, from 0 to 805 and back to 0, so that the
        // queries do not all ask for the same place.
        x = x > 800 ? 0 : x + 7;
    }
}
BENCHMARK(nearestCard)->Unit(benchmark::kNanosecond);

void placingALevel(benchmark::State& state)
{
    // Every tenth node is a card, which gives the 200 cards among 2,000 nodes.
    Level level(2000, 10);
    game::cards::Cards* cards = level.process->cards();
    long allocations = 0;
    long placings = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        // Places the same level into the same Cards each round, so from the second round on the
        // time includes replacing the previous placement.
        cards->init(level.database.get(), level.settings, nullptr);
        allocations += lyrtest::allocationCount() - before;
        ++placings;
    }
    state.counters["cards"] = static_cast<double>(cards->cards().size());
    state.counters["allocs_per_placing"] = static_cast<double>(allocations) / static_cast<double>(placings);
}
BENCHMARK(placingALevel)->Unit(benchmark::kMillisecond);

} // namespace
