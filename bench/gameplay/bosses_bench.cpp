// The bosses: the boss list's hit look-up with 3 and with 3,000 registered bodies (goal: equal within noise), the
// list's frame over two test bosses and the first boss's frame with a running action and while blinking (goal: no
// allocation), its choice among five candidates (goal: under 1 µs) and a female move's frame (no allocation). On
// fixture looks and a fixture script object with every key: `init` (goal: under 5 ms), `deserialize` of a fight
// saved in a move, and the ball form's two attacks: a frame of the charge at the player and of the bullet sweep,
// with and without a wave (no allocation on the boss's side); the male form's two attacks: a frame that fires a
// field wave of 12 bullets and one that fires a circled wave of 6, and the female form's crossed and homing waves of 2
// (no allocation on the boss's side beyond the behaviours it gives the bullets). The second boss: a lightning star's
// setters and five drawn laser beams in a window against the same quads as plain sprites of one scene
// (oculMorthBeams), the boss's frame with five eyes tracking a player who moves every frame (goal: no allocation,
// under 20 µs), a transition's frame while two eyes appear and three tracking eyes follow a moving player (no
// allocation), a frame of the angular barrage that fires every wave a 500 ms frame skipped, and a tracking-spread
// wave of 5 bullets from five eyes (no allocation on the boss's side), and a frame of the all-eyes laser attack's
// sweep with its hurt tests and drawing (goal: no allocation; oculMorthAllEyesLaserFrame), and its star attack: a
// spin frame of 500 ms with a ring every millisecond (rings, bullets and the frame's time) and a fall frame with its
// collision tests (goal: no allocation on the boss's side); `deserialize` of the second boss saved during a trap
// barrage (oculMorthDeserializeInATrap).

#include "bench/support/frametiming.h"
#include "tests/support/countingallocator.h"
#include "tests/support/testboss.h"
#include "tests/support/testoculmorthaction.h"
#include "tests/support/testombraskaction.h"

#include "game/bosses/bosslist.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskfemaleattackcrossed.h"
#include "game/bosses/ombraskfemaleattackhoming.h"
#include "game/bosses/ombraskmaleattackcircled.h"
#include "game/bosses/ombraskmaleattackfield.h"
#include "game/bosses/ombraskmoveaction.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthangularbarrage.h"
#include "game/bosses/oculmorthalleyeslaserattack.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstarattack.h"
#include "game/player/player.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bosses/oculmorthtransition.h"
#include "game/bosses/oculmorthtrackingspreadbarrage.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "gl/fpsinterpolation.h"
#include "imageformats/decoders.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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

const char* const FightScript =
    "this.game = this.game || {}; game.OmbraskBossFight = {bossExecutionDelay: 900,"
    " ballFormSprite: 'test/ball', femaleFormSprite: 'test/female', maleFormSprite: 'test/male',"
    " ballFormSpriteUnderlay: 'test/ball_underlay', femaleFormSpriteUnderlay: 'test/female_underlay',"
    " maleFormSpriteUnderlay: 'test/male_underlay',"
    " ballBodyOffset: new lyr.Point2D(0, 5), ballBodyRadius: 40,"
    " femaleBodyRect: new lyr.Rect2D(-36, -56, 36, 56), maleBodyRect: new lyr.Rect2D(-44, -60, 44, 60),"
    " invincibilityTime: 900, invincibilityTransitions: 6, playerDamageScoreBonus: 100,"
    " movementBounds: new lyr.Rect2D(60, 300, 740, 540), maxBossMovementSpeed: 260,"
    " minBossMovementRadius: 80, minBossAttackRadius: 60, playerTopOffset: 70,"
    " ballBulletAttack: {delay: 100, speed: 50, type: 'orb', waveCount: 4, waveDelay: 200, radius: 45,"
    " angleOffset: Math.PI}};"
    "game.OmbraskBossFightManager = {cleared: 0, clear: function() { this.cleared++; }};";

class FixedFPS : public lyr::FPSInterpolation
{
public:
    double fps() override { return 60.0; }
};

/// The first boss's fixture looks (forms, underlays, moves, form changes, the two spins) and its script object, on
/// a manual clock made before the game.
struct FightFixture
{
    FightFixture()
    {
        // Its timer reads the clock current when it is made: the manual one here.
        fixture.renderer->setFPSInterpolation(new FixedFPS());
        lyr::resource::Tree* tree = fixture.renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(fixture.renderer);
            fixture.renderer->addTree("", tree);
        }
        auto* texture = new lyr::Texture();
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/ombrask_test", texture, true);
        const auto add = [tree](const char* name, const lyr::Rect2D& rect) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/ombrask_test";
            options->TextureRectangle = rect;
            options->Rectangle = rect;
            tree->root()->addResource(name, options, true);
        };
        add("test/ball", lyr::Rect2D(0, 0, 96, 96));
        add("test/female", lyr::Rect2D(96, 0, 192, 128));
        add("test/male", lyr::Rect2D(0, 128, 112, 256));
        add("test/ball_underlay", lyr::Rect2D(0, 0, 112, 112));
        add("test/female_underlay", lyr::Rect2D(96, 0, 208, 144));
        add("test/male_underlay", lyr::Rect2D(0, 112, 128, 256));
        add("test/transit", lyr::Rect2D(200, 200, 210, 210));
        const auto frames = [tree](const std::string& name, const lyr::String& frame, double time) {
            auto* list = new lyr::animations::OptionList();
            list->setList({frame});
            list->setTime(time);
            tree->root()->addResource(lyr::String(name), list, true);
        };
        for (const char* form : {"f", "m"}) {
            const std::string own = form[0] == 'f' ? "test/female" : "test/male";
            const std::string move = "ombrask/" + std::string(form) + "_move_";
            for (const char* part : {"start", "end"}) {
                frames(move + part, lyr::String(own), 200);
                frames(move + part + "_underlay", lyr::String(own + "_underlay"), 200);
            }
            frames(move + "middle", lyr::String(own), 480);
            frames(move + "middle_underlay", lyr::String(own + "_underlay"), 480);
        }
        for (const char* change : {"b_to_f", "f_to_b", "b_to_m", "m_to_b", "m_to_f", "f_to_m"}) {
            frames("ombrask/" + std::string(change), "test/transit", 300);
            frames("ombrask/" + std::string(change) + "_underlay", "test/transit", 400);
        }
        auto* spin = new lyr::animations::Rotate();
        spin->setMinAngle(0);
        spin->setMaxAngle(2 * M_PI);
        spin->setTime(600);
        spin->setLooped(true);
        tree->root()->addResource("ombrask/rotate_ball", spin, true);
        auto* sweep = new lyr::animations::Rotate();
        sweep->setMinAngle(0);
        sweep->setMaxAngle(8 * M_PI);
        sweep->setTime(2400);
        tree->root()->addResource("ombrask/rotate_ball_attack", sweep, true);
        fixture.script(FightScript);
        ::ScreenResolution::setActualResolution(800, 600);
        // Without a window the steps that draw stay off; the others run as in a frame.
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            fixture.renderer->pipeline()->disableByMark(mark);
        }
    }

    /// A boss of the list around a new main sprite at (400, 300) in the scene, not built.
    Ombrask* bare()
    {
        auto* boss = new Ombrask();
        boss->setGameplayProcess(fixture.process);
        boss->setLife(10);
        boss->setMaxLife(10);
        fixture.process->bossList()->addBoss(boss);
        return boss;
    }
    lyr::Sprite2D* mainSprite()
    {
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(352, 236, 448, 364));
        fixture.scene->addNode(sprite.get());
        return sprite.get();
    }
    /// A frame: the clock on by 16 ms, the renderer's pipeline (animations, delayed tasks), then the boss.
    void frame(Ombrask* boss)
    {
        clock.advance(16);
        fixture.renderer->pipeline()->run();
        boss->process();
    }
    /// Frames until the boss runs the named action (forced at its next choice), at most 20 s of them.
    bool runUntil(Ombrask* boss, const char* name)
    {
        boss->forceExecuteAction(name);
        for (int i = 0; i < 1250; ++i) {
            if (boss->currentAction() != nullptr && std::string(boss->currentAction()->name()) == name) {
                return true;
            }
            frame(boss);
        }
        return false;
    }

    /// Last to go: the renderer outlives the manual clock, so its frame-rate timer is made again on the clock
    /// current after it.
    struct ClockRestore
    {
        ~ClockRestore() { lyr::Renderer::ref()->setFPSInterpolation(new FixedFPS()); }
    } restore;
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped_clock{&clock};
    Fixture fixture;
};

void ombraskInit(benchmark::State& state)
{
    FightFixture fight;
    long built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ombrask* boss = fight.bare();
        lyr::Sprite2D* sprite = fight.mainSprite();
        state.ResumeTiming();
        boss->init(lyr::Vector<lyr::Sprite2D*>{sprite});
        state.PauseTiming();
        built += boss->action("b_attack") != nullptr && boss->underlaySprite() != nullptr ? 1 : 0;
        fight.fixture.process->bossList()->clear();
        fight.fixture.scene->removeNode(sprite);
        state.ResumeTiming();
    }
    state.counters["built"] = static_cast<double>(built) / static_cast<double>(state.iterations());
}
BENCHMARK(ombraskInit)->Unit(benchmark::kMicrosecond);

void ombraskDeserializeInAMove(benchmark::State& state)
{
    FightFixture fight;
    Ombrask* boss = fight.bare();
    lyr::Sprite2D* sprite = fight.mainSprite();
    boss->init(lyr::Vector<lyr::Sprite2D*>{sprite});
    boss->start();
    fight.runUntil(boss, "b_move");
    for (int i = 0; i < 20; ++i) {
        fight.frame(boss);
    }
    const picojson::value saved = boss->serialize();
    const bool inAMove = saved.get("current_action").is<picojson::object>() &&
                         saved.get("current_action").get("name").to_str() == "b_move";
    for (auto _ : state) {
        auto* fresh = new Ombrask();
        lyr::Ref<Ombrask> held(fresh);
        fresh->deserialize(saved, fight.fixture.process, lyr::Size2D(800, 600));
        state.PauseTiming();
        held->releaseSprites(fight.fixture.game.get());
        held = nullptr;
        state.ResumeTiming();
    }
    state.counters["saved_in_a_move"] = inAMove ? 1 : 0;
}
BENCHMARK(ombraskDeserializeInAMove)->Unit(benchmark::kMicrosecond);

/// Frames of the ball form's charge at the player (at the scene's origin, far on both axes), after the opening; a new
/// charge is forced, untimed, whenever one ends. A frame is the renderer's pipeline and the boss's process, which
/// alone is counted and also timed on its own (process_ns).
void ombraskChargeFrame(benchmark::State& state)
{
    FightFixture fight;
    Ombrask* boss = fight.bare();
    lyr::Sprite2D* sprite = fight.mainSprite();
    boss->init(lyr::Vector<lyr::Sprite2D*>{sprite});
    boss->start();
    const auto charging = [boss]() {
        return boss->currentAction() != nullptr && std::string(boss->currentAction()->name()) == "b_attack";
    };
    const auto restart = [&]() { return fight.runUntil(boss, "b_attack"); };
    if (!restart()) {
        state.SkipWithError("the charge never started");
        return;
    }
    long allocations = 0;
    long endAllocations = 0;
    long frames = 0;
    long ends = 0;
    long charges = 0;
    long chargingFrames = 0;
    double processNs = 0;
    for (auto _ : state) {
        if (!charging()) {
            state.PauseTiming();
            restart();
            ++charges;
            state.ResumeTiming();
        }
        fight.clock.advance(16);
        fight.fixture.renderer->pipeline()->run();
        chargingFrames += charging() ? 1 : 0;
        const long before = lyrtest::allocationCount();
        const auto started = std::chrono::steady_clock::now();
        boss->process();
        processNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
        // The frame that ends the charge schedules the boss's next choice.
        if (charging()) {
            allocations += lyrtest::allocationCount() - before;
            ++frames;
        } else {
            endAllocations += lyrtest::allocationCount() - before;
            ++ends;
        }
    }
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["process_ns"] = processNs / static_cast<double>(state.iterations());
    state.counters["allocs_per_ending_frame"] =
        ends > 0 ? static_cast<double>(endAllocations) / static_cast<double>(ends) : 0;
    state.counters["charges"] = static_cast<double>(charges);
    state.counters["charging_frames"] =
        static_cast<double>(chargingFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(ombraskChargeFrame);

/// Frames of the ball form's spinning sweep, its "orb" bullets fired through the registry into a level's world; a
/// new sweep is forced, untimed, whenever one ends, the bullets of the last one killed first. Counted and timed on
/// its own: the boss's process, apart in the frames that fire a wave (the registry's spawn included) and the others.
void ombraskSweepFrame(benchmark::State& state)
{
    FightFixture fight;
    GameplayProcess* process = fight.fixture.process;
    lyr::Renderer* renderer = fight.fixture.renderer;
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "textures/ombrask_test";
    options->TextureRectangle = lyr::Rect2D(0, 0, 12, 12);
    options->Rectangle = lyr::Rect2D(0, 0, 12, 12);
    renderer->tree("")->root()->addResource("orb", options, true);
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    registry->addBulletType("orb", new game::bullets::BulletTypeSettings(renderer, "orb", {}, false));
    process->createWorld();
    process->world()->addGroup("bullet");
    Ombrask* boss = fight.bare();
    lyr::Sprite2D* sprite = fight.mainSprite();
    boss->init(lyr::Vector<lyr::Sprite2D*>{sprite});
    boss->start();
    const auto sweeping = [boss]() {
        return boss->currentAction() != nullptr && std::string(boss->currentAction()->name()) == "b_attack_bullet";
    };
    // Two sweeps first: the registry's pools grow in the first.
    for (int i = 0; i < 2; ++i) {
        registry->killAllBullets();
        if (!fight.runUntil(boss, "b_attack_bullet")) {
            state.SkipWithError("the sweep never started");
            return;
        }
        for (int f = 0; f < 200 && sweeping(); ++f) {
            fight.frame(boss);
        }
    }
    long waveAllocations = 0;
    long otherAllocations = 0;
    long waveFrames = 0;
    long otherFrames = 0;
    double waveNs = 0;
    double otherNs = 0;
    for (auto _ : state) {
        if (!sweeping()) {
            state.PauseTiming();
            registry->killAllBullets();
            fight.runUntil(boss, "b_attack_bullet");
            state.ResumeTiming();
        }
        fight.clock.advance(16);
        renderer->pipeline()->run();
        const size_t bullets = registry->activeBullets().size();
        const long before = lyrtest::allocationCount();
        const auto started = std::chrono::steady_clock::now();
        boss->process();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
        const long made = lyrtest::allocationCount() - before;
        if (registry->activeBullets().size() > bullets) {
            waveAllocations += made;
            waveNs += ns;
            ++waveFrames;
        } else {
            otherAllocations += made;
            otherNs += ns;
            ++otherFrames;
        }
    }
    const auto per = [](double total, long count) { return count > 0 ? total / static_cast<double>(count) : 0.0; };
    state.counters["waves"] = static_cast<double>(waveFrames);
    state.counters["allocs_per_wave_frame"] = per(static_cast<double>(waveAllocations), waveFrames);
    state.counters["allocs_per_other_frame"] = per(static_cast<double>(otherAllocations), otherFrames);
    state.counters["process_ns_wave"] = per(waveNs, waveFrames);
    state.counters["process_ns_other"] = per(otherNs, otherFrames);
    registry->killAllBullets();
    process->bossList()->clear();
    registry->reset();
}
BENCHMARK(ombraskSweepFrame);

/// Frames of an attack that fire a wave each: arg 0 the male field attack (12 bullets), arg 1 the male circled one (6,
/// each with its behaviour), arg 2 the female crossed one and arg 3 the female homing one (2, each with its behaviour). The attack's animations outlast any run and a wave is due every 16 ms. A frame is the clock,
/// the renderer's pipeline and the attack's process, which alone is counted and also timed on its own (process_ns);
/// every 32 frames, untimed, the bullets go back to their pool.
void ombraskWaveFrame(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    FightFixture fight;
    GameplayProcess* process = fight.fixture.process;
    lyr::Renderer* renderer = fight.fixture.renderer;
    lyr::resource::Folder* root = renderer->tree("")->root();
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "textures/ombrask_test";
    options->TextureRectangle = lyr::Rect2D(0, 0, 12, 12);
    options->Rectangle = lyr::Rect2D(0, 0, 12, 12);
    root->addResource("orb", options, true);
    for (const char* name : {"m_attack_field", "m_attack_circled", "f_attack_homing"}) {
        for (const char* part : {"", "_underlay"}) {
            auto* list = new lyr::animations::OptionList();
            list->setList({name[0] == 'm' ? "test/male" : "test/female"});
            list->setTime(1e9);
            root->addResource(lyr::String("ombrask/") + name + part, list, true);
        }
    }
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    registry->addBulletType("orb", new game::bullets::BulletTypeSettings(renderer, "orb", {}, false));
    process->createWorld();
    process->world()->addGroup("bullet");
    Ombrask* boss = fight.bare();
    lyr::Sprite2D* sprite = fight.mainSprite();
    boss->setCurrentForm(kind < 2 ? 2 : 1);
    boss->init(lyr::Vector<lyr::Sprite2D*>{sprite});
    const uint32_t waves = 1000000000u;
    const size_t perWave = kind == 0 ? 12 : kind == 1 ? 6 : 2;
    game::bosses::OmbraskAttackFrame* attack = nullptr;
    if (kind == 3) {
        auto* homing = static_cast<game::bosses::OmbraskFemaleAttackHoming*>(boss->action("f_attack_homing"));
        homing->init(process, 0, lyr::Point2D(40, 200), "orb", waves, 16, 40, lyr::Point2D(0, -30));
        attack = homing;
    } else if (kind == 2) {
        auto* crossed = static_cast<game::bosses::OmbraskFemaleAttackCrossed*>(boss->action("f_attack_crossed"));
        crossed->init(process, 0, 180, "orb", waves, 16, 120, lyr::Point2D(0, -20), 1);
        attack = crossed;
    } else if (kind == 1) {
        auto* circled = static_cast<game::bosses::OmbraskMaleAttackCircled*>(boss->action("m_attack_circled"));
        circled->init(process, 0, 220, "orb", waves, 16, 24, 6, lyr::Rect2D(-120, -60, 120, 40), 900, true);
        attack = circled;
    } else {
        auto* field = static_cast<game::bosses::OmbraskMaleAttackField*>(boss->action("m_attack_field"));
        field->init(process, 0, 170, "orb", waves, 16, 50, 0, 12, lyr::Point2D(0, -20), true);
        attack = field;
    }
    attack->start(boss, [](Ombrask* const&) {});
    const auto step = [&]() {
        fight.clock.advance(16);
        renderer->pipeline()->run();
    };
    constexpr int Batch = 32;
    // Warm: the pools hold a batch's bullets.
    for (int i = 0; i < Batch; ++i) {
        step();
        attack->process();
    }
    registry->killAllBullets();
    long allocations = 0;
    long frames = 0;
    double processNs = 0;
    for (auto _ : state) {
        step();
        const long before = lyrtest::allocationCount();
        const auto started = std::chrono::steady_clock::now();
        attack->process();
        processNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
        allocations += lyrtest::allocationCount() - before;
        if (++frames % Batch == 0) {
            state.PauseTiming();
            if (registry->activeBullets().size() != perWave * Batch) {
                state.SkipWithError("the frames fired no whole wave each");
                break;
            }
            registry->killAllBullets();
            state.ResumeTiming();
        }
    }
    state.counters["process_ns"] = processNs / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["behaviours_per_frame"] = static_cast<double>(kind == 0 ? 0 : perWave);
    attack->cancel(boss);
    registry->killAllBullets();
    process->bossList()->clear();
    registry->reset();
}
BENCHMARK(ombraskWaveFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The second boss's nearest eye-state look-up over 64 stored angles, at angles spread over both signs (goal: no
// allocation).
void oculMorthNearestState(benchmark::State& state)
{
    game::bosses::OculMorthStatics statics;
    for (int i = 0; i < 64; ++i) {
        game::bosses::EyeStateOptions options;
        options.angle = i * 0.05;
        statics.addNonMiddleEyeStateOptions(options);
    }
    long allocations = 0;
    long lookUps = 0;
    double angle = -3.3;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        bool mirrored = false;
        benchmark::DoNotOptimize(statics.nonMiddleStateOptions(angle, mirrored));
        allocations += lyrtest::allocationCount() - before;
        angle = angle > 3.3 ? -3.3 : angle + 0.0137;
        ++lookUps;
    }
    state.counters["allocs_per_lookup"] = static_cast<double>(allocations) / static_cast<double>(lookUps);
}
BENCHMARK(oculMorthNearestState)->Unit(benchmark::kNanosecond);

// A lightning star turning and moving every frame: its three setters, each laying the star out again (goal: no
// allocation).
void oculMorthStarSetters(benchmark::State& state)
{
    Fixture fixture;
    lyr::resource::Tree* tree = fixture.renderer->tree("");
    auto* texture = new lyr::Texture();
    texture->m_width = 64;
    texture->m_height = 64;
    tree->root()->addResource("bench/star_texture", texture, true);
    for (const char* name : {"bench/star_eye", "bench/star_lightning"}) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "bench/star_texture";
        options->TextureRectangle = lyr::Rect2D(0, 0, 16, 32);
        options->Rectangle = lyr::Rect2D(0, 0, 16, 32);
        tree->root()->addResource(name, options, true);
    }
    game::bosses::OculMorthStatics statics;
    statics.animations()->setStarProperties(fixture.renderer, "bench/star_eye", "bench/star_lightning",
                                            {"bench/star_lightning", "bench/star_lightning"}, 300);
    lyr::Ref<game::bosses::OculMorthStar> star(new game::bosses::OculMorthStar());
    fixture.scene->addNode(star.get());
    star->setStatics(&statics);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        const double t = static_cast<double>(frames % 600);
        star->setPivotPoint(lyr::Point2D(200 + t * 0.5, 300 - t * 0.2));
        star->setRadius(20 + t * 0.1);
        star->setAngle(t * 0.01);
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    fixture.scene->removeNode(star.get());
}
BENCHMARK(oculMorthStarSetters)->Unit(benchmark::kMicrosecond);

/// A 64 x 64 picture of four coloured blocks, loaded from a BMP file as a resource list would.
lyr::Texture* beamPicture(lyr::Renderer* renderer)
{
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            unsigned char* p = &pixels[static_cast<size_t>((row * 64 + column) * 3)];
            p[0] = row < 32 ? 230 : 40;
            p[1] = column < 32 ? 200 : 60;
            p[2] = static_cast<unsigned char>(column * 4);
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zelt_beam_bench_" + std::to_string(::getpid()) + ".bmp"))
                                 .string();
    auto* texture = new lyr::Texture();
    if (!lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()) ||
        !texture->load(lyr::String(path), renderer)) {
        std::abort();
    }
    texture->m_build_mipmaps = false;
    std::filesystem::remove(path);
    return texture;
}

/// Five laser beams from eyes near the top of a width x height window, spread from 30 degrees left of straight down
/// to 30 degrees right, the head 40 pixels high and four body frames 16 high cycling every 400 ms. The baseline
/// scene holds one plain sprite per quad the beams draw: the head and every body tile, with the same texture,
/// coordinates, size, angle and place. Both scenes run in each iteration, each measured to glFinish. Reports per
/// frame, as medians: beams_us, baseline_us and ratio (goal at most 1.5), draws_per_beam (quads), allocs (heap
/// allocations of the beams' frame, mean; goal 0; baseline_allocs the plain scene's), and the lit pixels of each
/// scene, which show that both draw.
void oculMorthBeams(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lyr::registerTextureResourceTypes();
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(width, height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    lyr::Texture* texture = beamPicture(renderer);
    tree->root()->addResource("bench/beam_texture", texture, true);
    const auto frame = [tree](const char* name, const lyr::Rect2D& block, double w, double h) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "bench/beam_texture";
        options->TextureRectangle = block;
        options->Rectangle = lyr::Rect2D(0, 0, w, h);
        tree->root()->addResource(name, options, true);
    };
    frame("bench/beam_top", lyr::Rect2D(4, 4, 28, 28), 32, 40);
    const char* const bodies[] = {"bench/beam_body_1", "bench/beam_body_2", "bench/beam_body_3", "bench/beam_body_4"};
    for (int i = 0; i < 4; ++i) {
        frame(bodies[i], lyr::Rect2D(32 + 8 * (i % 2), 4 + 28 * (i / 2), 56 + 8 * (i % 2), 20 + 28 * (i / 2)), 32, 16);
    }
    game::bosses::OculMorthStatics statics;
    if (!statics.animations()->setBeamProperties(renderer, "bench/beam_top",
                                                 {bodies[0], bodies[1], bodies[2], bodies[3]}, 400, 100, 32, 4, 12,
                                                 30, 20)) {
        state.SkipWithError("the beam's frames did not resolve");
        return;
    }
    lyr::Ref<lyr::Scene> beamScene(new lyr::Scene());
    lyr::Ref<lyr::Scene> plainScene(new lyr::Scene());
    renderer->add(beamScene.get());
    renderer->add(plainScene.get());
    if (beamScene->renderer() != renderer) {
        state.SkipWithError("the scene has no renderer: the beams would draw their heads only");
        return;
    }
    const ::TextureOptions& top = statics.animations()->beamTopOptions();
    const ::TextureOptions& body = statics.animations()->beamMainOptionList().front();
    const double headHeight = top.options->Rectangle.height();
    const double tileHeight = body.options->Rectangle.height();
    size_t quads = 0;
    for (int i = 0; i < 5; ++i) {
        lyr::Ref<game::bosses::OculMorthBeam> beam(new game::bosses::OculMorthBeam());
        beam->setStatics(&statics);
        beam->setPivotPoint(lyr::Point2D(width * (i + 1) / 6.0, height - 60.0));
        beam->setAngle((i - 2) * 0.26);
        beam->start();
        beamScene->addNode(beam.get());
        // The same quads as plain sprites, laid out as the beam lays its own out.
        const lyr::Point2D d = beam->direction();
        const lyr::Point2D b = beam->origin();
        const auto plain = [&](const ::TextureOptions& look, double h, const lyr::Point2D& centre) {
            auto* sprite = new lyr::Sprite2D(look.texture, look.options->TextureRectangle,
                                             lyr::Rect2D(0, 0, beam->width(), h), true);
            sprite->setAngle(beam->angle());
            sprite->moveTo(centre);
            plainScene->addNode(sprite);
            ++quads;
        };
        plain(top, headHeight, b + d * (headHeight / 2));
        lyr::Point2D start = b + d * headHeight;
        do {
            plain(body, tileHeight, start + d * (tileHeight / 2));
            start += d * tileHeight;
        } while (start.x() >= 0 && start.x() <= width && start.y() >= 0 && start.y() <= height);
    }
    // A first frame through the renderer's pipeline: before one, a scene drawn alone shows nothing. Then a warm-up:
    // quads taken and filled, programs compiled, the texture uploaded.
    renderer->runOnce();
    for (int i = 0; i < 3; ++i) {
        beamScene->render();
        plainScene->render();
    }
    glFinish();
    std::vector<double> beams, plain;
    long allocations = 0;
    long plainAllocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long allocated = lyrtest::allocationCount();
        const double started = benchsupport::nowMs();
        beamScene->render();
        glFinish();
        const double beamMs = benchsupport::nowMs() - started;
        // Counted before the timing lists grow.
        allocations += lyrtest::allocationCount() - allocated;
        beams.push_back(beamMs);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long plainAllocated = lyrtest::allocationCount();
        const double plainStarted = benchsupport::nowMs();
        plainScene->render();
        glFinish();
        const double plainMs = benchsupport::nowMs() - plainStarted;
        plainAllocations += lyrtest::allocationCount() - plainAllocated;
        plain.push_back(plainMs);
        state.SetIterationTime(beamMs / 1000.0);
    }
    const double beamsUs = benchsupport::median(beams) * 1000.0;
    const double plainUs = benchsupport::median(plain) * 1000.0;
    state.counters["beams_us"] = beamsUs;
    state.counters["baseline_us"] = plainUs;
    state.counters["ratio"] = plainUs > 0 ? beamsUs / plainUs : 0.0;
    state.counters["draws_per_beam"] = static_cast<double>(quads) / 5.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["baseline_allocs"] =
        static_cast<double>(plainAllocations) / static_cast<double>(state.iterations());
    state.counters["beams_lit"] = benchsupport::litPixels(beamScene.get(), width, height);
    state.counters["baseline_lit"] = benchsupport::litPixels(plainScene.get(), width, height);
    state.SetLabel(renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    beamScene->clear();
    plainScene->clear();
    renderer->clear();
    renderer->runOnce();
    beamScene = nullptr;
    plainScene = nullptr;
    for (const char* name : {"bench/beam_top", "bench/beam_texture"}) {
        tree->root()->removeResource(name, true);
    }
    for (const char* name : bodies) {
        tree->root()->removeResource(name, true);
    }
    renderer->deinitRendererAfterLoop();
    renderer->reset();
}
BENCHMARK(oculMorthBeams)->Args({800, 600})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The second boss's barrages on a fixture boss with five eyes (goal for both: no allocation on the boss's side).
/// Arg 0: an angular barrage (interval 50 ms, 10 waves, 450 ms of quiet) given one 500 ms frame per iteration, which
/// fires every wave it skipped, each moved on by its lateness (bullets spawned per frame reported); arg 1: a
/// tracking-spread wave of 5 bullets from each of the five eyes every 16 ms frame. Only the barrage's process is
/// counted and timed (process_ns); the bullets go back to their pool after each frame, untimed.
void oculMorthBarrageFrame(benchmark::State& state)
{
    const bool angular = state.range(0) == 0;
    FightFixture fight;
    GameplayProcess* process = fight.fixture.process;
    lyr::Renderer* renderer = fight.fixture.renderer;
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "textures/ombrask_test";
    options->TextureRectangle = lyr::Rect2D(0, 0, 12, 12);
    options->Rectangle = lyr::Rect2D(0, 0, 12, 12);
    renderer->tree("")->root()->addResource("orb", options, true);
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    registry->addBulletType("orb", new game::bullets::BulletTypeSettings(renderer, "orb", {}, false));
    process->createWorld();
    process->world()->addGroup("bullet");
    fight.fixture.script("game.OculMorthBossFight = {toggleYellowState: function() {},"
                         " togglePurpleState: function() {}};");
    game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
    for (const lyr::Point2D& at : {lyr::Point2D(400, 520), lyr::Point2D(280, 460), lyr::Point2D(300, 320),
                                   lyr::Point2D(520, 460), lyr::Point2D(500, 320)}) {
        auto* eye = new lyr::Sprite2D();
        eye->addRef();
        eye->setArea(lyr::Rect2D(at.x() - 20, at.y() - 20, at.x() + 20, at.y() + 20));
        fight.fixture.scene->addNode(eye);
        statics->mutableEyes().push_back(eye);
    }
    *statics->angularBarrageOptions() = game::bosses::AngularBarrageOptions{
        {0.0, 1.0}, {-1.0, 0.0}, {-M_PI / 2, -M_PI / 4}, {-M_PI / 2, -3 * M_PI / 4}};
    game::bosses::TrackingSpreadBarrageAttackOptions record;
    record.waveInterval = angular ? 50 : 16;
    record.waveCount = angular ? 10 : 1000000000u;
    record.cycleDelay = angular ? 450 : 0;
    record.bullets = game::bosses::BulletAttackOptions{0.4, "orb", 120, angular ? 3u : 5u};
    record.lastWaveBullets = record.bullets;
    record.emittingEyes = {0, 1, 2, 3, 4};
    record.damageThreshold = 1000;
    statics->setTrackingSpreadBarrageOptions(angular ? 2 : 0, record);
    lyr::Ref<game::bosses::OculMorth> boss(new game::bosses::OculMorth());
    boss->setGameplayProcess(process);
    boss->setStatics(statics);
    game::bosses::OculMorthAction* barrage =
        angular ? static_cast<game::bosses::OculMorthAction*>(new game::bosses::OculMorthAngularBarrage("angular", 2))
                : new game::bosses::OculMorthTrackingSpreadBarrage("tracking", 0);
    barrage->setProcess(process);
    boss->addAction(barrage);
    barrage->start(boss.get(), [](game::bosses::OculMorth*) {});
    const double frameMs = angular ? 500 : 16;
    // Warm: the pools and the eyes' behaviour entries are made.
    for (int i = 0; i < 8; ++i) {
        fight.clock.advance(frameMs);
        barrage->process();
    }
    registry->killAllBullets();
    long allocations = 0;
    double processNs = 0;
    double bullets = 0;
    for (auto _ : state) {
        fight.clock.advance(frameMs);
        const long before = lyrtest::allocationCount();
        const auto started = std::chrono::steady_clock::now();
        barrage->process();
        processNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
        allocations += lyrtest::allocationCount() - before;
        state.PauseTiming();
        bullets += static_cast<double>(registry->activeBullets().size());
        registry->killAllBullets();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["process_ns"] = processNs / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bullets_per_frame"] = bullets / frames;
    state.SetLabel(angular ? "angular, 500 ms frames" : "tracking spread, 5 eyes x 5");
    barrage->cancel(boss.get());
    registry->killAllBullets();
    boss = nullptr;
    process->bossStatics()->reset();
    registry->reset();
}
BENCHMARK(oculMorthBarrageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The second boss's frame with its five eyes tracking the player, who moves every frame: each eye re-aims and is
// drawn with the look of its new angle (goal: no allocation, under 20 µs).
void oculMorthTrackingFrame(benchmark::State& state)
{
    Fixture fixture;
    fixture.script("this.game = this.game || {}; game.OculMorthBossFight = {invincibilityTime: 1000,"
                   " invincibilityTransitions: 10, playerDamageScoreBonus: 0};");
    game::bosses::OculMorthStatics* statics = fixture.process->bossStatics()->oculMorthStatics();
    lyr::Ref<lyr::Texture> texture(new lyr::Texture());
    texture->m_width = 256;
    texture->m_height = 256;
    std::vector<std::unique_ptr<lyr::Sprite2D::Options>> frames;
    const auto look = [&](double angle) {
        game::bosses::EyeStateOptions options;
        options.angle = angle;
        options.time = 300;
        for (auto* list : {&options.eyeAppearTextures, &options.underlayAppearTextures, &options.eyeDisappearTextures,
                           &options.underlayDisappearTextures}) {
            for (int i = 0; i < 3; ++i) {
                frames.push_back(std::make_unique<lyr::Sprite2D::Options>());
                frames.back()->TextureRectangle = lyr::Rect2D(0, 0, 20 + i, 20);
                frames.back()->Rectangle = lyr::Rect2D(0, 0, 20 + i, 20);
                list->push_back(TextureOptions{texture.get(), frames.back().get()});
            }
        }
        return options;
    };
    for (int i = 0; i < 12; ++i) {
        statics->addNonMiddleEyeStateOptions(look(i * 0.25));
    }
    const lyr::Point2D places[] = {{400, 520}, {280, 460}, {300, 320}, {520, 460}, {500, 320}};
    for (const lyr::Point2D& at : places) {
        for (auto* list : {&statics->mutableEyes(), &statics->mutableEyeUnderlays()}) {
            auto* sprite = new lyr::Sprite2D();
            sprite->addRef();
            sprite->setArea(lyr::Rect2D(at.x() - 20, at.y() - 20, at.x() + 20, at.y() + 20));
            fixture.scene->addNode(sprite);
            list->push_back(sprite);
        }
    }
    lyr::Ref<lyr::Sprite2D> player(new lyr::Sprite2D());
    player->setArea(lyr::Rect2D(390, 40, 410, 60));
    fixture.game->player()->init(player.get(), false);
    auto* boss = new game::bosses::OculMorth();
    boss->setGameplayProcess(fixture.process);
    boss->setLife(10);
    boss->setMaxLife(10);
    fixture.process->bossList()->addBoss(boss);
    boss->addAction(new lyrtest::TestOculMorthAction("idle", nullptr));
    boss->setActionSequence({"idle"});
    boss->init({});
    game::bosses::EyeBehaviourStates tracking;
    for (game::bosses::EyeStateIndex eye : game::bosses::FiveEyes) {
        tracking.insert(eye, game::bosses::EyeBehaviourState{true, 0.0f, false});
    }
    boss->setEyeBehaviourStates(tracking);
    long allocations = 0;
    long frames_run = 0;
    for (auto _ : state) {
        // Side to side across the floor: every eye's angle changes each frame.
        const double x = 100 + static_cast<double>(frames_run % 600);
        player->setArea(lyr::Rect2D(x - 10, 40, x + 10, 60));
        const long before = lyrtest::allocationCount();
        boss->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames_run;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames_run);
    // Shows that the eyes aimed: the top eye's last angle and its drawn width (a look's last frame, 22).
    state.counters["top_angle"] = boss->eyeBehaviourStates()[game::bosses::ESI_Top].angle;
    state.counters["top_width"] = statics->eyes()[0]->size().width;
    fixture.process->bossList()->clear();
    fixture.process->bossStatics()->reset();
}
BENCHMARK(oculMorthTrackingFrame)->Unit(benchmark::kMicrosecond);

// A transition's frame: two eyes appear (over a look time long enough never to end) while three tracking eyes stay
// and follow a player who moves every frame (goal: no allocation).
void oculMorthTransitionFrame(benchmark::State& state)
{
    using namespace game::bosses;
    Fixture fixture;
    lyr::resource::Tree* tree = fixture.renderer->tree("");
    auto* texture = new lyr::Texture();
    texture->m_width = 64;
    texture->m_height = 64;
    tree->root()->addResource("bench/eye_texture", texture, true);
    lyr::Vector<lyr::String> frames;
    for (int i = 0; i < 4; ++i) {
        const lyr::String name = "bench/eye_" + lyr::String::number(i);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "bench/eye_texture";
        options->TextureRectangle = lyr::Rect2D(0, 0, 8.0 * (i + 1), 16);
        options->Rectangle = lyr::Rect2D(0, 0, 8.0 * (i + 1), 16);
        tree->root()->addResource(name, options, true);
        frames.push_back(name);
    }
    OculMorthStatics* statics = fixture.process->bossStatics()->oculMorthStatics();
    const auto sprite = [&fixture](double x, double y) {
        lyr::Ref<lyr::Sprite2D> made(new lyr::Sprite2D());
        made->setArea(lyr::Rect2D(x - 20, y - 20, x + 20, y + 20));
        fixture.scene->addNode(made.get());
        made->addRef();
        return made.get();
    };
    for (int i = 0; i < 5; ++i) {
        statics->mutableEyes().push_back(sprite(200 + 100 * i, 400));
        statics->mutableEyeUnderlays().push_back(sprite(200 + 100 * i, 400));
    }
    for (int i = 0; i < 8; ++i) {
        EyeStateOptions look;
        OculMorthStatics::fillEyeStateOptions(look, fixture.game.get(), -1.5 + 0.4 * i, 1e12, frames, frames, frames,
                                              frames);
        statics->addNonMiddleEyeStateOptions(look);
    }
    lyr::Ref<lyr::Sprite2D> player(new lyr::Sprite2D());
    player->setArea(lyr::Rect2D(380, 80, 420, 120));
    fixture.game->player()->init(player.get(), false);
    fixture.process->forceStartLevelBattle();

    auto* boss = new OculMorth();
    boss->setGameplayProcess(fixture.process);
    boss->setLife(10);
    fixture.process->bossList()->addBoss(boss);
    boss->setStatics(statics);
    boss->setCurrentVisualizationState(ESI_Top | ESI_LeftBottom | ESI_RightBottom);
    const EyeBehaviourState tracking{true, 0.0f, false};
    const EyeBehaviourState down{false, 0.0f, false};
    auto* transition = new OculMorthTransition(
        "bench", false,
        {{ESI_Top, tracking}, {ESI_LeftBottom, tracking}, {ESI_RightBottom, tracking}, {ESI_LeftTop, down},
         {ESI_RightTop, down}});
    transition->setProcess(fixture.process);
    boss->addAction(transition);
    transition->start(boss, [](OculMorth*) {});
    long allocations = 0;
    long count = 0;
    for (auto _ : state) {
        player->moveTo(lyr::Point2D(count % 2 == 0 ? 300 : 500, 100));
        const long before = lyrtest::allocationCount();
        transition->process();
        allocations += lyrtest::allocationCount() - before;
        ++count;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(count);
    state.counters["finished"] = transition->finished() ? 1 : 0;
    fixture.process->bossList()->clear();
    fixture.process->bossStatics()->reset();
}
BENCHMARK(oculMorthTransitionFrame)->Unit(benchmark::kMicrosecond);
/// The all-eyes laser attack in its firing phase on a Game in an 800 x 600 window: five eyes, five beams sweeping,
/// the player's hurt body (a circle away from the beams) tested against each beam every frame. One frame is the
/// attack's step (16 ms on a manual clock) plus drawing the beams' scene to glFinish. Reports per frame, as medians:
/// frame_us and process_us; tests_per_frame (collision tests); allocs (heap allocations of the attack's step and the
/// drawing, mean; goal 0). The eyes have no looks configured, so redrawing an eye along its beam only stores its
/// angle.
void oculMorthAllEyesLaserFrame(benchmark::State& state)
{
    lyr::registerTextureResourceTypes();
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    {
        auto game = std::make_unique<Game>(renderer);
        GameplayProcess* process = game->gameplayProcess();
        lyr::resource::Tree* tree = renderer->tree("");
        tree->root()->addResource("bench/laser_texture", beamPicture(renderer), true);
        const auto frame = [tree](const char* name, const lyr::Rect2D& block, double w, double h) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "bench/laser_texture";
            options->TextureRectangle = block;
            options->Rectangle = lyr::Rect2D(0, 0, w, h);
            tree->root()->addResource(name, options, true);
        };
        frame("bench/laser_top", lyr::Rect2D(4, 4, 28, 28), 12, 20);
        frame("bench/laser_body", lyr::Rect2D(36, 4, 60, 20), 12, 16);
        lyr::Ref<lyr::Scene> scene(new lyr::Scene());
        renderer->add(scene.get());
        game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
        const lyr::Point2D eyes[] = {{400, 520}, {280, 460}, {300, 320}, {520, 460}, {500, 320}};
        for (const lyr::Point2D& at : eyes) {
            auto* eye = new lyr::Sprite2D();
            eye->addRef();
            eye->setArea(lyr::Rect2D(at.x() - 20, at.y() - 20, at.x() + 20, at.y() + 20));
            eye->setVisible(false);
            scene->addNode(eye);
            statics->mutableEyes().push_back(eye);
        }
        if (!statics->animations()->setBeamProperties(renderer, "bench/laser_top", {"bench/laser_body"}, 400, 100, 12,
                                                      2, 10, 20, 10)) {
            state.SkipWithError("the beam's frames did not resolve");
            return;
        }
        *statics->allEyesLaserAttackOptions() = {500, 4000, 1000000, 0.6, "orb", 100, 3};
        lyr::Ref<lyr::p2d::Body> hurt(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 20));
        hurt->setCurrentPosition(lyr::Point2D(40, 580));
        game->player()->setBodies(nullptr, hurt.get());
        auto* boss = new game::bosses::OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(5);
        boss->setMaxLife(5);
        boss->setStatics(statics);
        process->bossList()->addBoss(boss);
        auto* attack = new game::bosses::OculMorthAllEyesLaserAttack();
        attack->setProcess(process);
        boss->addAction(attack);
        boss->forceExecuteAction("all_eyes_laser_attack");
        // No charges: the power-up starts at once and is over after 100 ms.
        for (int i = 0; i < 3 && attack->phase() != 2; ++i) {
            clock.advance(60);
            attack->process();
        }
        if (attack->phase() != 2) {
            state.SkipWithError("the beams never fired");
            return;
        }
        renderer->runOnce();
        for (int i = 0; i < 3; ++i) {
            clock.advance(16);
            attack->process();
            scene->render();
        }
        glFinish();
        std::vector<double> frames, steps;
        long allocations = 0;
        const unsigned long long testsBefore = attack->beams().testsRun();
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            clock.advance(16);
            const long allocated = lyrtest::allocationCount();
            const double started = benchsupport::nowMs();
            attack->process();
            const double stepped = benchsupport::nowMs();
            scene->render();
            glFinish();
            const double ended = benchsupport::nowMs();
            allocations += lyrtest::allocationCount() - allocated;
            frames.push_back(ended - started);
            steps.push_back(stepped - started);
            state.SetIterationTime((ended - started) / 1000.0);
        }
        state.counters["frame_us"] = benchsupport::median(frames) * 1000.0;
        state.counters["process_us"] = benchsupport::median(steps) * 1000.0;
        state.counters["tests_per_frame"] = static_cast<double>(attack->beams().testsRun() - testsBefore) /
                                            static_cast<double>(state.iterations());
        state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
        state.counters["beams_lit"] = benchsupport::litPixels(scene.get(), 800, 600);
        state.SetLabel(renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
        process->bossList()->clear();
        game->player()->setBodies(nullptr, nullptr);
        process->bossStatics()->reset();
        scene->clear();
        renderer->clear();
        renderer->runOnce();
    }
    renderer->deinitRendererAfterLoop();
    renderer->reset();
}
BENCHMARK(oculMorthAllEyesLaserFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

namespace
{

/// The second boss's star attack on a fixture boss: a star of radius 50 at (400, 400) with a 16 x 16 ball look and
/// two lightning frames, a bullet type "orb" in a world with the group "bullet", the player at (100, 50) with a hurt
/// body of radius 10, and the level's battle started. The attack is loaded into the phase a benchmark measures.
struct StarFixture
{
    StarFixture(double bulletInterval, double fallSpeed)
    {
        fixture.renderer->setFPSInterpolation(new FixedFPS());
        lyr::resource::Tree* tree = fixture.renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(fixture.renderer);
            fixture.renderer->addTree("", tree);
        }
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("bench/star_texture", texture, true);
        for (const char* name : {"bench/star_eye", "bench/star_lightning", "orb"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "bench/star_texture";
            options->TextureRectangle = lyr::Rect2D(0, 0, 16, 16);
            options->Rectangle = lyr::Rect2D(0, 0, 16, 16);
            tree->root()->addResource(name, options, true);
        }
        GameplayProcess* process = fixture.process;
        process->createWorld();
        process->world()->addGroup("bullet");
        process->bulletRegistry()->addBulletType(
            "orb", new game::bullets::BulletTypeSettings(fixture.renderer, "orb", {}, false));
        game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
        statics->animations()->setStarProperties(fixture.renderer, "bench/star_eye", "bench/star_lightning",
                                                 {"bench/star_lightning", "bench/star_lightning"}, 300);
        lyr::Ref<lyr::Sprite2D> main(new lyr::Sprite2D());
        main->setArea(lyr::Rect2D(350, 350, 450, 450));
        fixture.scene->addNode(main.get());
        statics->setMainSprite(main.get());
        game::bosses::OculMorthStarAttackOptions options;
        options.growTime = 500;
        options.radius = 50;
        options.spinTime = 1e9;
        options.turnCount = 1;
        options.bulletInterval = bulletInterval;
        options.velocity = lyr::Point2D(30, fallSpeed);
        options.bulletType = "orb";
        options.bulletSpeed = 120;
        statics->setStarAttackOptions(0, options);
        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        player->setArea(lyr::Rect2D(90, 30, 110, 70));
        fixture.scene->addNode(player.get());
        hurt = lyr::Ref<lyr::p2d::Body>(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 10));
        hurt->setCurrentPosition(lyr::Point2D(100, 50));
        fixture.game->player()->setBodies(nullptr, hurt.get());
        fixture.game->player()->init(player.get(), false);
        process->forceStartLevelBattle();
        boss = lyr::Ref<game::bosses::OculMorth>(new game::bosses::OculMorth());
        boss->setGameplayProcess(process);
        boss->setStatics(statics);
        attack = new game::bosses::OculMorthStarAttack("star_attack_1", 0);
        boss->addAction(attack);
        attack->setProcess(process);
    }
    ~StarFixture()
    {
        boss = nullptr;
        fixture.process->bulletRegistry()->killAllBullets();
        fixture.process->bulletRegistry()->reset();
        fixture.game->player()->init(nullptr, false);
        fixture.game->player()->setBodies(nullptr, nullptr);
    }
    void load(const char* record)
    {
        attack->load(boss.get(), picojson::parse_string(record), lyr::Size2D(800, 600), nullptr);
        attack->startExecuting();
    }

    /// Last to go: the renderer's frame-rate timer is made again on the clock current after the manual one.
    struct ClockRestore
    {
        ~ClockRestore() { lyr::Renderer::ref()->setFPSInterpolation(new FixedFPS()); }
    } restore;
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    Fixture fixture;
    lyr::Ref<lyr::Sprite2D> player;
    lyr::Ref<lyr::p2d::Body> hurt;
    lyr::Ref<game::bosses::OculMorth> boss;
    game::bosses::OculMorthStarAttack* attack = nullptr;
};

// A 500 ms frame of the spin with a ring due every millisecond: 500 rings of five bullets in one process. Reports the
// rings and bullets of the frame and its time.
void oculMorthStarSpinFrame(benchmark::State& state)
{
    StarFixture star(1, 0);
    game::bullets::BulletRegistry* registry = star.fixture.process->bulletRegistry();
    size_t bullets = 0;
    int rings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        registry->killAllBullets();
        star.load(R"({"current_state": 2, "time": 0})");
        state.ResumeTiming();
        star.clock.advance(500);
        star.attack->process();
        state.PauseTiming();
        bullets = registry->activeBullets().size();
        rings = star.attack->bulletWave();
        state.ResumeTiming();
    }
    state.counters["rings"] = rings;
    state.counters["bullets"] = static_cast<double>(bullets);
}
BENCHMARK(oculMorthStarSpinFrame)->Unit(benchmark::kMicrosecond);

// A frame of the fall: the star spins, moves towards the player and tests the player's body against its five balls
// and five lightnings (goal: no allocation).
void oculMorthStarFallFrame(benchmark::State& state)
{
    StarFixture star(250, 0.001);
    star.load(R"({"current_state": 3, "time": 0, "pivot_point": {"x": 400, "y": 400}})");
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        star.clock.advance(16);
        const long before = lyrtest::allocationCount();
        star.attack->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    if (star.attack->phase() != game::bosses::OculMorthStarAttack::Fall) {
        state.SkipWithError("the star left the fall");
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(oculMorthStarFallFrame)->Unit(benchmark::kNanosecond);

// `deserialize` of the second boss saved during a trap barrage's shooting (the fight's full record: five eye states
// with their looks, the trap's own record, the backdrop): a constructed boss restored from it, the constructor
// untimed (restore_us is the call alone; allocations counted in it).
void oculMorthDeserializeInATrap(benchmark::State& state)
{
    FightFixture fight;
    GameplayProcess* process = fight.fixture.process;
    lyr::Renderer* renderer = fight.fixture.renderer;
    fight.fixture.script("game.OculMorthBossFight = {invincibilityTime: 800, invincibilityTransitions: 8,"
                         " playerDamageScoreBonus: 120, toggleLightBlueState: function() {}};"
                         "game.OculMorthBossFightManager = {clear: function() {}};");
    renderer->tree("")->root()->addResource("om_orb", new lyr::Sprite2D::Options(), true);
    process->bulletRegistry()->addBulletType("om_orb", new game::bullets::BulletTypeSettings());
    game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
    lyr::Ref<lyr::Texture> texture(new lyr::Texture());
    texture->m_width = 256;
    texture->m_height = 256;
    std::vector<std::unique_ptr<lyr::Sprite2D::Options>> frames;
    const auto look = [&](double angle) {
        game::bosses::EyeStateOptions options;
        options.angle = angle;
        options.time = 300;
        for (auto* list : {&options.eyeAppearTextures, &options.underlayAppearTextures, &options.eyeDisappearTextures,
                           &options.underlayDisappearTextures}) {
            for (int i = 0; i < 4; ++i) {
                frames.push_back(std::make_unique<lyr::Sprite2D::Options>());
                frames.back()->TextureRectangle = lyr::Rect2D(0, 0, 44 + i, 48);
                frames.back()->Rectangle = lyr::Rect2D(0, 0, 44 + i, 48);
                list->push_back(TextureOptions{texture.get(), frames.back().get()});
            }
        }
        return options;
    };
    statics->setMiddleEyeStateOptions(look(0));
    for (int i = 0; i < 7; ++i) {
        statics->addNonMiddleEyeStateOptions(look(i * M_PI / 8));
    }
    lyr::Ref<lyr::animations::Rotate> bob(new lyr::animations::Rotate());
    bob->setTime(2000);
    bob->setLooped(true);
    const auto sprite = [&](const lyr::Point2D& at, double size) {
        auto* made = new lyr::Sprite2D();
        made->addRef();
        made->setArea(lyr::Rect2D(at.x() - size / 2, at.y() - size / 2, at.x() + size / 2, at.y() + size / 2));
        fight.fixture.scene->addNode(made);
        return made;
    };
    const auto body = [](const lyr::Point2D& at, double size) {
        auto* made = new lyr::p2d::Body();
        made->addRef();
        made->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-size / 2, -size / 2, size / 2, size / 2)));
        made->setCurrentPosition(at);
        return made;
    };
    statics->setMainSprite(sprite(lyr::Point2D(400, 420), 160));
    statics->setMainUnderlaySprite(sprite(lyr::Point2D(400, 420), 200));
    statics->setMainBody(body(lyr::Point2D(400, 420), 100));
    statics->setMiddleSpritePosition(lyr::Point2D(400, 420));
    statics->setExecutionDelay(1000);
    for (const lyr::Point2D& at : {lyr::Point2D(400, 545), lyr::Point2D(232, 360), lyr::Point2D(290, 305),
                                   lyr::Point2D(568, 360), lyr::Point2D(510, 305)}) {
        statics->mutableEyes().push_back(sprite(at, 48));
        statics->mutableEyeUnderlays().push_back(sprite(at, 48));
        statics->mutableMagicCircles().push_back(sprite(at, 80));
        statics->mutableEyeBodies().push_back(body(at, 36));
        auto* instance = new lyr::animations::Instance();
        instance->addRef();
        instance->setAnimation(bob.get());
        statics->mutableEyeInstances().push_back(instance);
    }
    game::bosses::TrackingSpreadBarrageAttackOptions trap;
    trap.waveInterval = 200;
    trap.waveCount = 8;
    trap.cycleDelay = 600;
    trap.bullets = game::bosses::BulletAttackOptions{0.3, "om_orb", 200, 3};
    trap.lastWaveBullets = game::bosses::BulletAttackOptions{0.6, "om_orb", 220, 5};
    trap.damageThreshold = 3;
    statics->setTrackingSpreadBarrageOptions(1, trap);
    *statics->trapBarrageOptions() = game::bosses::TrapBarrageOptions{400, 120, 1200};
    lyr::Ref<lyr::Sprite2D> player(new lyr::Sprite2D());
    player->setArea(lyr::Rect2D(390, 40, 410, 60));
    fight.fixture.game->player()->init(player.get(), false);

    auto* boss = new game::bosses::OculMorth();
    boss->setGameplayProcess(process);
    boss->setLife(30);
    boss->setMaxLife(30);
    process->bossList()->addBoss(boss);
    boss->setActionIndex(5);
    boss->init({});
    for (int i = 0; i < 30; ++i) {
        fight.clock.advance(16);
        renderer->pipeline()->run();
        boss->process();
    }
    const picojson::value saved = boss->serialize();
    const picojson::value* current = picojson::get_property(saved, "current_action");
    const bool inATrap = current && current->is<picojson::object>() &&
                         current->get("name").to_str() == "trap_barrage_1";
    long allocations = 0;
    double restoreNs = 0;
    long restored = 0;
    for (auto _ : state) {
        lyr::Ref<game::bosses::OculMorth> fresh(new game::bosses::OculMorth());
        const long before = lyrtest::allocationCount();
        const auto started = std::chrono::steady_clock::now();
        fresh->deserialize(saved, process, lyr::Size2D(800, 600));
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
        allocations += lyrtest::allocationCount() - before;
        restoreNs += ns;
        state.SetIterationTime(ns * 1e-9);
        restored += fresh->currentAction() == fresh->action("trap_barrage_1") ? 1 : 0;
        // Forgets the bodies it registered; the level's statics stay.
        fresh->setStatics(nullptr);
        process->bossList()->registerBodyToBoss(statics->mainBody(), boss);
        for (lyr::p2d::Body* eyeBody : statics->eyeBodies()) {
            process->bossList()->registerBodyToBoss(eyeBody, boss);
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["restore_us"] = restoreNs / iterations / 1000.0;
    state.counters["allocs"] = static_cast<double>(allocations) / iterations;
    state.counters["saved_in_a_trap"] = inATrap ? 1 : 0;
    state.counters["restored_the_trap"] = static_cast<double>(restored) / iterations;
    process->bossList()->clear();
    fight.fixture.game->player()->init(nullptr, false);
    process->bossStatics()->reset();
}
BENCHMARK(oculMorthDeserializeInATrap)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
