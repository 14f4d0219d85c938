// The bosses: the boss list's hit look-up with 3 and with 3,000 registered bodies (goal: equal within noise), the
// list's frame over two test bosses and the first boss's frame with a running action and while blinking (goal: no
// allocation), its choice among five candidates (goal: under 1 µs) and a female move's frame (no allocation).

#include "tests/support/countingallocator.h"
#include "tests/support/testboss.h"
#include "tests/support/testombraskaction.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskmoveaction.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using game::bosses::Ombrask;

/// A game on the renderer without a window, for one benchmark.
struct Fixture
{
    Fixture()
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        scene = lyr::Ref<lyr::Scene>(new lyr::Scene());
        renderer->addScene(scene.get());
    }
    ~Fixture()
    {
        process->bossList()->clear();
        game.reset();
        renderer->reset();
    }
    void script(const char* code)
    {
        lyr::String error;
        game->context()->eval(code, true, &error);
    }
    /// A first boss around a sprite at (400, 300), its sixteen actions test actions.
    Ombrask* ombrask(int life)
    {
        auto* boss = new Ombrask();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(10);
        process->bossList()->addBoss(boss);
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(352, 236, 448, 364));
        scene->addNode(sprite.get());
        boss->init(sprite.get());
        const char* const names[] = {"transform_b_to_f", "transform_f_to_b", "transform_b_to_m", "transform_m_to_b",
                                     "transform_m_to_f", "transform_f_to_m"};
        for (const char* name : names) {
            boss->addAction(new lyrtest::TestOmbraskAction(name, game::bosses::OAT_Transform, nullptr));
        }
        for (const char* name : {"b_move", "f_move", "m_move"}) {
            boss->addAction(new lyrtest::TestOmbraskAction(name, game::bosses::OAT_Move, nullptr));
        }
        for (const char* name : {"b_attack", "f_attack_laser", "f_attack_homing", "f_attack_crossed", "m_attack_field",
                                 "b_attack_bullet", "m_attack_circled"}) {
            boss->addAction(new lyrtest::TestOmbraskAction(name, game::bosses::OAT_Attack, nullptr));
        }
        boss->fillActionTables();
        return boss;
    }

    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Ref<lyr::Scene> scene;
};

void hitLookUp(benchmark::State& state)
{
    Fixture fixture;
    game::bosses::BossList* list = fixture.process->bossList();
    std::vector<lyr::Ref<lyr::p2d::Body>> bodies;
    std::vector<lyr::Ref<lyrtest::TestBoss>> bosses;
    for (int i = 0; i < 3; ++i) {
        bosses.emplace_back(new lyrtest::TestBoss());
        bosses.back()->hitAnswer = true;
        list->addBoss(bosses.back().get());
    }
    for (int64_t i = 0; i < state.range(0); ++i) {
        bodies.emplace_back(new lyr::p2d::Body());
        list->registerBodyToBoss(bodies.back().get(), bosses[static_cast<size_t>(i % 3)].get());
    }
    lyr::p2d::Body* hit = bodies[bodies.size() / 2].get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->onBossHit(hit));
    }
    list->clear();
}
BENCHMARK(hitLookUp)->Arg(3)->Arg(3000);

void listFrame(benchmark::State& state)
{
    Fixture fixture;
    game::bosses::BossList* list = fixture.process->bossList();
    list->addBoss(new lyrtest::TestBoss());
    list->addBoss(new lyrtest::TestBoss());
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        list->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(listFrame);

void ombraskFrame(benchmark::State& state)
{
    Fixture fixture;
    fixture.script("this.game = this.game || {}; game.OmbraskBossFight = {invincibilityTime: 1e12,"
                   " invincibilityTransitions: 1e9, playerDamageScoreBonus: 0};");
    Ombrask* boss = fixture.ombrask(10);
    boss->setCurrentForm(1);
    boss->forceExecuteAction("f_move");
    if (state.range(0) == 1) {
        // Blinking all along.
        boss->takeDamage(1);
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        boss->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(ombraskFrame)->Arg(0)->Arg(1);

void ombraskChoice(benchmark::State& state)
{
    Fixture fixture;
    fixture.script("this.game = this.game || {}; game.OmbraskBossFight = {};");
    Ombrask* boss = fixture.ombrask(3);
    boss->setCurrentForm(2);
    boss->pushActionType(game::bosses::OAT_Move);
    boss->pushActionType(game::bosses::OAT_Attack);
    // The first end schedules the one waiting task; from then on an end schedules nothing more.
    boss->performNextActionNow();
    static_cast<lyrtest::TestOmbraskAction*>(boss->currentAction())->finish();
    long allocations = 0;
    long choices = 0;
    for (auto _ : state) {
        boss->pushActionType(game::bosses::OAT_Move);
        boss->pushActionType(game::bosses::OAT_Attack);
        const long before = lyrtest::allocationCount();
        boss->performNextActionNow();
        allocations += lyrtest::allocationCount() - before;
        ++choices;
        // Ended at once (its kind recorded, the current action cleared): part of the time measured.
        static_cast<lyrtest::TestOmbraskAction*>(boss->currentAction())->finish();
    }
    state.counters["allocs_per_choice"] = static_cast<double>(allocations) / static_cast<double>(choices);
    state.counters["candidates"] = static_cast<double>(boss->candidates(2, 2).size());
}
BENCHMARK(ombraskChoice);

void femaleMoveFrame(benchmark::State& state)
{
    Fixture fixture;
    fixture.script("this.game = this.game || {}; game.OmbraskBossFight = {movementBounds: new lyr.Rect2D(60, 300, "
                   "740, 540), maxBossMovementSpeed: 0.001, minBossMovementRadius: 80};");
    auto* boss = new Ombrask();
    boss->setGameplayProcess(fixture.process);
    boss->setLife(10);
    fixture.process->bossList()->addBoss(boss);
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    sprite->setArea(lyr::Rect2D(352, 236, 448, 364));
    fixture.scene->addNode(sprite.get());
    boss->setCurrentForm(1);
    boss->init(sprite.get());
    boss->forceExecuteAction("f_move");
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        boss->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(femaleMoveFrame)->Unit(benchmark::kNanosecond);

} // namespace
