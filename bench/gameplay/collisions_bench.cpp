// One collision event of the level's world, the ball hitting a card, with 100 and with 1,000 cards in the level: the
// handler finds the card by its body through a hash, so the time per event should not grow with the cards (our goal:
// equal within noise). Each event hits a live card and kills it; the cards are placed anew, untimed, when all are
// dead.

#include "tests/game/cardkinds.h"

#include "game/cards/card.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

/// A level database whose scene "main" holds count card sprites in a grid.
lyr::db::Database* cardDatabase(int count)
{
    auto* database = new lyr::db::Database();
    auto* scenes = new lyr::db::Table();
    auto* nodes = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", nodes);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    for (int i = 0; i < count; ++i) {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName("card_" + lyr::String::number(i));
        sprite->setCachedSceneId(main->majorId());
        sprite->set("cards/red");
        sprite->setCachedLayer(static_cast<unsigned int>(i));
        const double x = 10.0 + (i % 40) * 19.0;
        const double y = 100.0 + (i / 40) * 19.0;
        sprite->setArea(lyr::Rect2D(x, y, x + 16.0, y + 16.0));
        nodes->add(sprite);
    }
    return database;
}

void ballHitsACard(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        Game game(renderer);
        gametesting::registerCardKinds(game);
        GameplayProcess* process = game.gameplayProcess();
        process->createWorld();
        lyr::p2d::World* world = process->world();
        lyr::Ref<lyr::Scene> scene(new lyr::Scene());
        lyr::Ref<lyr::db::Database> database(cardDatabase(count));
        game::cards::CardSettings settings;
        settings.game(&game).scene(scene.get()).world(world);

        auto* ball = new lyr::p2d::Body();
        ball->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 10.0));
        process->addBodyToWorldGroup("ball", ball);
        process->ball()->set(nullptr, nullptr, ball);

        lyr::Vector<lyr::p2d::Body*> bodies;
        size_t next = 0;
        for (auto _ : state) {
            if (next == bodies.size()) {
                state.PauseTiming();
                process->cards()->init(database.get(), settings, nullptr);
                bodies.clear();
                for (const game::cards::Card* card : process->cards()->cards()) {
                    bodies.push_back(card->body());
                }
                // The level never ends here.
                process->getPlayerStatus()->enemy_life = 1u << 30;
                next = 0;
                state.ResumeTiming();
            }
            process->onCollisionBallCards(lyr::p2d::BasicCollisionEvent(ball, bodies[next++], 0.0));
        }
        state.counters["cards"] = count;
        process->cards()->init(nullptr, settings, nullptr);
    }
    renderer->reset();
}

} // namespace

BENCHMARK(ballHitsACard)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
