// The player's per-shot and per-level work: taking and placing back 25 shots of the pool (nanoseconds per pair; the
// allocations per pair are reported and should be 0 after init), reading the 24 tuning values at a level's start
// (microseconds per reset, for the record), the wall collide area the movement step reads every frame, and the
// movement step itself: a walking player in a level (sprite, field sprite, two bodies), and on a story screen with 50
// position callbacks (all reached, the worst case) and a height way of 200 points (nanoseconds per frame; allocations
// per frame after the first, the goal is none). The strikes and hits: one world step in which the ball meets the
// gohei body inside a punch window (the deflection with its bounce) against the same step outside every window (the
// ball passes through), and one hit through the hurt body with lives to spare (microseconds per hit; allocations
// per contact and per hit). The shots: the gameplay process's frame step with none and with 25 shots in flight
// (nanoseconds per frame and per shot; allocations per frame, the goal is none), and firing shot after shot with at
// most 25 in flight (allocations per shot: the goal is the one of its delayed task, none for sprites or bodies).

#include "tests/support/countingallocator.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/player/omamorispritestack.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"

#include "gl/fpsinterpolation.h"
#include "input/events.h"
#include "jsglue/context.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/sprite2d.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "scene/way.h"
#include "texture/texture.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

struct BattleStarted
{
    using type = bool GameplayProcess::*;
};
struct FrameStep
{
    using type = void (GameplayProcess::*)();
};

template <typename Tag>
struct Exposed
{
    static inline typename Tag::type member{};
};

// An explicit instantiation may name a private member: it stores the pointer before main runs.
template <typename Tag, typename Tag::type Member>
struct Expose
{
    static inline const bool stored = (Exposed<Tag>::member = Member, true);
};

} // namespace

template struct Expose<BattleStarted, &GameplayProcess::m_battle_started>;
template struct Expose<FrameStep, &GameplayProcess::runFrameStep>;

namespace
{

void addShotLooks(lyr::Renderer* renderer)
{
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    auto* texture = new lyr::Texture();
    texture->m_width = 64;
    texture->m_height = 32;
    tree->root()->addResource("textures/tavri_main", texture, true);
    const auto add = [tree](const char* name, const lyr::Rect2D& rect) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/tavri_main";
        options->TextureRectangle = rect;
        options->Rectangle = rect;
        tree->root()->addResource(name, options, true);
    };
    add("tavri_main/omamori", lyr::Rect2D(2, 2, 10, 14));
    add("tavri_main/omamori_hit", lyr::Rect2D(16, 2, 40, 26));
}

void takeAndPlaceBack(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    addShotLooks(renderer);
    {
        game::player::OmamoriSpriteStack stack;
        stack.init(renderer);
        std::vector<lyr::Sprite2D*> taken(game::player::OmamoriSpriteStack::InitialSize);
        // Counted inside each iteration: the benchmark library's own start and stop allocate around the loop.
        long allocations = 0;
        for (auto _ : state) {
            const long before = lyrtest::allocationCount();
            for (lyr::Sprite2D*& sprite : taken) {
                sprite = stack.take()->shot_sprite;
            }
            for (lyr::Sprite2D* sprite : taken) {
                stack.placeIntoStack(sprite);
            }
            allocations += lyrtest::allocationCount() - before;
        }
        const double pairs = static_cast<double>(state.iterations()) * static_cast<double>(taken.size());
        state.SetItemsProcessed(static_cast<int64_t>(pairs));
        state.counters["allocations_per_pair"] = static_cast<double>(allocations) / pairs;
        state.counters["ns_per_pair"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
    }
    renderer->reset();
}
BENCHMARK(takeAndPlaceBack);

void resetPlayerState(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        Game game(renderer);
        lyr::String error;
        game.context()->eval(
            "var game = {GameplayProcess: {defaultScreenHeight: 600, defaultHorizontalSpeed: 320,"
            " maxInvincibilityTimeAfterDamage: 2000, maxDamageFrameTime: 250, minTimeBetweenPunches: 150,"
            " deflectBallRotationFriction: 0.1, deflectBallRestitutionCoefficient: 1, scheduleMultiplyDistance: 1,"
            " defaultBallSpeedFixY: 450, slideKickHorizontalSpeed: 560, slideKickDuration: 400,"
            " slideKickRestitutionCoefficient: 0.9, flipKickDuration: 600, flipKickRestitutionCoefficient: 1,"
            " flipKickVerticalForcePower: 550, defaultPunchVerticalForcePower: 300, shootOmamoriSpeed: 640,"
            " shootOmamoriCooldown: 300, shootOmamoriScatter: 8, shootOmamoriOffsetIdleX: 28,"
            " shootOmamoriOffsetIdleY: 88, shootOmamoriOffsetMoveX: 36, shootOmamoriOffsetMoveY: 84,"
            " shootOmamoriForcePower: 90}};",
            true, &error);
        game::player::PlayerState playerState;
        for (auto _ : state) {
            playerState.reset(&game);
            benchmark::DoNotOptimize(playerState.walking_speed);
        }
    }
    renderer->reset();
}
BENCHMARK(resetPlayerState)->Unit(benchmark::kMicrosecond);

void wallCollideArea(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        Game game(renderer);
        game::player::Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(16, 0, 48, 96), lyr::Rect2D(16, 0, 48, 96),
                                                          lyr::Rect2D(16, 0, 48, 96));
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        game::player::Player* player = game.player();
        player->init(sprite.get(), false);
        const long before = lyrtest::allocationCount();
        for (auto _ : state) {
            benchmark::DoNotOptimize(player->getWallCollideArea(true));
        }
        state.counters["allocations_per_call"] =
            static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
    }
    renderer->reset();
}
BENCHMARK(wallCollideArea);

class FixedFPS : public lyr::FPSInterpolation
{
public:
    double fps() override { return 59.0; }
};

class CountingCallback : public game::player::Player::PositionCallback
{
public:
    explicit CountingCallback(long* calls) : m_calls(calls) {}
    void call(game::player::Player*) override { ++*m_calls; }
    game::player::Player::PositionCallback* copy() const override { return new CountingCallback(m_calls); }

private:
    long* m_calls;
};

/// Frames of a player walking right from x 100 (back to 100 past 700, untimed); story: the callbacks and the way.
void walk(benchmark::State& state, bool story)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    renderer->setFPSInterpolation(new FixedFPS());
    long calls = 0;
    {
        Game game(renderer);
        lyr::String error;
        game.context()->eval("var game = {GameplayProcess: {defaultScreenHeight: 768, defaultHorizontalSpeed: 384}};",
                             true, &error);
        game::player::Player* player = game.player();
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(68, 0, 132, 96));
        lyr::Ref<lyr::p2d::Body> gohei(new lyr::p2d::Body());
        gohei->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 47));
        gohei->setCurrentPosition(lyr::Point2D(100, 47));
        lyr::Ref<lyr::p2d::Body> hurt(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 47));
        hurt->setCurrentPosition(lyr::Point2D(100, 20));
        lyr::Ref<lyr::Way> way(new lyr::Way());
        if (story) {
            player->setBodies(nullptr, nullptr);
            player->setIsStoryMode(true);
            player->setCurrentStoryLevel("L");
            lyr::Vector<lyr::Pair<double, game::player::Player::PositionCallback*>> callbacks;
            for (int i = 0; i < 50; ++i) {
                callbacks.push_back({0.0, new CountingCallback(&calls)});
            }
            player->insertPositionCallbacks("L", callbacks);
            for (int i = 0; i < 200; ++i) {
                way->addPoint(lyr::Point2D(i * 4.0, 10.0 + (i % 7)));
            }
        } else {
            player->setBodies(gohei.get(), hurt.get());
        }
        player->init(sprite.get(), story);
        if (story) {
            player->setHeightWay(way.get());
        }
        lyr::input::KeyPressEvent right;
        right.Key = game.config().m_key_mapping.value(game::KMCE_Right);
        player->keyPressed(right);
        player->tryMove();

        long allocations = 0;
        for (auto _ : state) {
            const long before = lyrtest::allocationCount();
            player->tryMove();
            allocations += lyrtest::allocationCount() - before;
            if (sprite->middle().x() > 700) {
                state.PauseTiming();
                sprite->setMiddle(lyr::Point2D(100, sprite->middle().y()));
                state.ResumeTiming();
            }
        }
        state.counters["allocations_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        player->setIsStoryMode(false);
        player->setHeightWay(nullptr);
        player->setBodies(nullptr, nullptr);
        player->init(nullptr, false);
    }
    state.counters["callback_calls"] = static_cast<double>(calls);
    renderer->reset();
}

void walkInALevel(benchmark::State& state)
{
    walk(state, false);
}
BENCHMARK(walkInALevel);

void walkOnAStoryScreen(benchmark::State& state)
{
    walk(state, true);
}
BENCHMARK(walkOnAStoryScreen);

const char* const StrikeTuning =
    "var game = {GameplayProcess: {defaultScreenHeight: 600, defaultHorizontalSpeed: 320,"
    " maxInvincibilityTimeAfterDamage: 2000, maxDamageFrameTime: 250, minTimeBetweenPunches: 150,"
    " deflectBallRotationFriction: 0.1, deflectBallRestitutionCoefficient: 1, scheduleMultiplyDistance: 1,"
    " defaultBallSpeedFixY: 560, defaultPunchVerticalForcePower: 300}};";

/// World steps of a ball falling onto the gohei body from just above it, inside a punch window or outside every one.
void strike(benchmark::State& state, bool windowOpen)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        Game game(renderer);
        lyr::String error;
        game.context()->eval(StrikeTuning, true, &error);
        GameplayProcess* process = game.gameplayProcess();
        process->gameplaySettings()->max_ball_speed = 700;
        lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
        lyr::Ref<lyr::p2d::Body> gohei(new lyr::p2d::Body());
        gohei->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 40));
        gohei->setWeight(lyr::p2d::Weight::infinite());
        gohei->setCurrentPosition(lyr::Point2D(400, 60));
        lyr::Ref<lyr::p2d::Body> ball(new lyr::p2d::Body());
        ball->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 12));
        world->addBodyToGroup("player_gohei", gohei.get());
        world->addBodyToGroup("ball", ball.get());
        process->ball()->set(nullptr, nullptr, ball.get());
        game::player::Player* player = game.player();
        player->setBodies(gohei.get(), nullptr);
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        player->init(sprite.get(), false);
        game::player::PlayerState* playerState = player->state();
        // The window stays open for the whole run.
        playerState->max_damage_frame_time = windowOpen ? 1e15 : -1;
        playerState->punching = true;
        playerState->punch_timer.start();
        long contacts = 0;
        world->addHandler("player_gohei", "ball", [&](const lyr::p2d::BasicCollisionEvent& event) {
            ++contacts;
            process->onCollisionGoheiBall(event);
        });
        long allocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ball->setCurrentPosition(lyr::Point2D(405, 113));
            ball->setCurrentTangentialVelocity(lyr::Point2D(0, -300));
            state.ResumeTiming();
            const long before = lyrtest::allocationCount();
            world->step(1.0 / 60.0);
            allocations += lyrtest::allocationCount() - before;
        }
        state.counters["contacts_per_step"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
        state.counters["allocations_per_step"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        process->ball()->set(nullptr, nullptr, nullptr);
        player->setBodies(nullptr, nullptr);
    }
    renderer->reset();
}

void deflectInAPunchWindow(benchmark::State& state)
{
    strike(state, true);
}
BENCHMARK(deflectInAPunchWindow)->Unit(benchmark::kMicrosecond);

void passOutsideEveryWindow(benchmark::State& state)
{
    strike(state, false);
}
BENCHMARK(passOutsideEveryWindow)->Unit(benchmark::kMicrosecond);

/// Hits through the hurt body by a falling source, each one counted (the invincibility cleared before it).
void takeDamage(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    {
        Game game(renderer);
        lyr::String error;
        game.context()->eval(StrikeTuning, true, &error);
        GameplayProcess* process = game.gameplayProcess();
        lyr::Ref<lyr::p2d::Body> hurt(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 20));
        hurt->setCurrentPosition(lyr::Point2D(400, 20));
        lyr::Ref<lyr::p2d::Body> source(new lyr::p2d::Body());
        source->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 5));
        source->setCurrentPosition(lyr::Point2D(410, 60));
        source->setCurrentTangentialVelocity(lyr::Point2D(-20, -300));
        game::player::Player* player = game.player();
        player->setBodies(nullptr, hurt.get());
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        player->init(sprite.get(), false);
        long allocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            player->state()->invincible = false;
            process->getPlayerStatus()->lives = 1000000;
            state.ResumeTiming();
            const long before = lyrtest::allocationCount();
            player->tryTakeDamageFromBody(source.get());
            allocations += lyrtest::allocationCount() - before;
        }
        state.counters["allocations_per_hit"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        player->setBodies(nullptr, nullptr);
    }
    renderer->reset();
}
BENCHMARK(takeDamage)->Unit(benchmark::kMicrosecond);

const char* const ShotTuning =
    "var game = {GameplayProcess: {defaultScreenHeight: 600, defaultHorizontalSpeed: 320,"
    " maxDamageFrameTime: 250, slideKickHorizontalSpeed: 560, slideKickDuration: 400, shootOmamoriSpeed: 640,"
    " shootOmamoriCooldown: 300, shootOmamoriScatter: 8, shootOmamoriOffsetIdleX: 28, shootOmamoriOffsetIdleY: 88,"
    " shootOmamoriOffsetMoveX: 36, shootOmamoriOffsetMoveY: 84, shootOmamoriForcePower: 90}};";

/// A level's world with a standing player in a scene, the renderer's drawing steps off, on a manual clock.
class ShotRange
{
public:
    explicit ShotRange(benchmark::State& state)
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        renderer->setFPSInterpolation(new FixedFPS());
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        addShotLooks(renderer);
        game = new Game(renderer);
        lyr::String error;
        if (!game->context()->eval(ShotTuning, true, &error)) {
            state.SkipWithError(error.c_str());
        }
        process = game->gameplayProcess();
        player = game->player();
        scene.reset(new lyr::Scene());
        renderer->addScene(scene.get());
        process->createWorld();
        world = process->world();
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(sprite.get());
        gohei.reset(new lyr::p2d::Body());
        gohei->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 40));
        gohei->setCurrentPosition(lyr::Point2D(400, 60));
        world->addBodyToGroup("player_gohei", gohei.get());
        player->setBodies(gohei.get(), nullptr);
        player->init(sprite.get(), false);
    }
    ShotRange(const ShotRange&) = delete;
    ShotRange& operator=(const ShotRange&) = delete;
    ~ShotRange()
    {
        process->*Exposed<BattleStarted>::member = false;
        player->killAllOmamories(world);
        player->setBodies(nullptr, nullptr);
        process->freeWorld();
        gohei.reset();
        sprite.reset();
        scene.reset();
        delete game;
        renderer->reset();
    }

    /// One pass of the renderer's pipeline.
    void frame() const { renderer->pipeline()->run(); }
    /// A press of the shot key's action: the first frame now, the charm with the second frame 50 ms later.
    void shootOnce()
    {
        player->tryShoot();
        clock.advance(50);
        frame();
        clock.advance(250);
    }
    size_t inFlight() const { return player->omamoriSpriteStack()->activeEntries().size(); }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped_clock{&clock};
    lyr::Renderer* renderer = nullptr;
    Game* game = nullptr;
    GameplayProcess* process = nullptr;
    game::player::Player* player = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::p2d::World* world = nullptr;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::p2d::Body> gohei;
};

/// The gameplay process's frame step (world step, shots following their bodies, the actors) with state.range(0)
/// shots flying up; every 32 frames they are put back at their start, untimed.
void frameWithShotsInFlight(benchmark::State& state)
{
    const auto shots = static_cast<size_t>(state.range(0));
    {
        ShotRange range(state);
        lyr::Vector<lyr::Point2D> starts;
        while (range.inFlight() < shots) {
            range.shootOnce();
        }
        for (const game::player::OmamoriStackEntry& shot : range.player->omamoriSpriteStack()->activeEntries()) {
            starts.push_back(shot.body->position());
        }
        GameplayProcess* process = range.process;
        process->*Exposed<BattleStarted>::member = true;
        const auto step = Exposed<FrameStep>::member;
        (process->*step)();
        long allocations = 0;
        long frames = 0;
        for (auto _ : state) {
            const long before = lyrtest::allocationCount();
            (process->*step)();
            allocations += lyrtest::allocationCount() - before;
            if (++frames % 32 == 0) {
                state.PauseTiming();
                const auto& active = range.player->omamoriSpriteStack()->activeEntries();
                for (size_t i = 0; i < active.size(); ++i) {
                    active[i].body->move(starts[i] - active[i].body->position());
                }
                state.ResumeTiming();
            }
        }
        state.counters["shots_in_flight"] = static_cast<double>(range.inFlight());
        state.counters["allocations_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        if (shots > 0) {
            state.counters["ns_per_shot"] =
                benchmark::Counter(static_cast<double>(shots),
                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        }
    }
}
BENCHMARK(frameWithShotsInFlight)->Arg(0)->Arg(25);

/// Shot after shot, 300 ms apart (the cool-down), each through its two frames; at 25 in flight they are cleared,
/// untimed. Allocations per shot: the press (its delayed task) and the frame that fires it.
void fireShots(benchmark::State& state)
{
    {
        ShotRange range(state);
        // The first pass through the pool and the pipeline's step list, uncounted.
        for (int i = 0; i < 25; ++i) {
            range.shootOnce();
        }
        range.player->killAllOmamories(range.world);
        long pressAllocations = 0;
        long frameAllocations = 0;
        size_t most = 0;
        for (auto _ : state) {
            if (range.inFlight() == 25) {
                state.PauseTiming();
                range.player->killAllOmamories(range.world);
                state.ResumeTiming();
            }
            long before = lyrtest::allocationCount();
            range.player->tryShoot();
            pressAllocations += lyrtest::allocationCount() - before;
            range.clock.advance(50);
            before = lyrtest::allocationCount();
            range.frame();
            frameAllocations += lyrtest::allocationCount() - before;
            range.clock.advance(250);
            most = std::max(most, range.inFlight());
        }
        const auto shots = static_cast<double>(state.iterations());
        state.counters["allocations_per_press"] = static_cast<double>(pressAllocations) / shots;
        state.counters["allocations_per_firing_frame"] = static_cast<double>(frameAllocations) / shots;
        state.counters["most_in_flight"] = static_cast<double>(most);
        state.counters["pool_entries"] = static_cast<double>(range.player->omamoriSpriteStack()->entries().size());
    }
}
BENCHMARK(fireShots);

} // namespace
