// The player stand-in with the real Game, the renderer's pipeline and the engine's physics, without a window.
#include "../actortesting.h"

#include "game/player/omamorispritestack.h"
#include "game/player/player.h"

#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "jsglue/compiledfunction.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include "duktape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using game::player::Player;
using gametesting::gameplayCalls;
using lyr::Point2D;

lyr::Ref<lyr::p2d::Body> circleBody(const Point2D& at, double radius, bool infinite)
{
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), radius));
    body->setCurrentPosition(at);
    if (infinite) {
        body->setWeight(lyr::p2d::Weight::infinite());
    }
    return body;
}

double left(const lyr::Sprite2D* sprite)
{
    return sprite->area()[0].x();
}

class PlayerTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Part of the game's tuning: a window 600 high against 768 scales 384 px/s to 300.
        script("var game = {GameplayProcess: {defaultScreenHeight: 768, defaultHorizontalSpeed: 384}};");
        player = game->player();
        world.reset(new lyr::p2d::World());
        place();
    }

    /// A fresh sprite (64 x 96, standing centred on x 400) and bodies, bound to the player.
    void place()
    {
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        gohei = circleBody(Point2D(400, 47), 47, true);
        hurt = circleBody(Point2D(400, 20), 47, true);
        world->addBodyToGroup("player_gohei", gohei.get());
        world->addBodyToGroup("player_damage", hurt.get());
        player->setBodies(gohei.get(), hurt.get());
        player->init(sprite.get(), false);
    }

    void press(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyPressEvent event;
        event.Key = game->config().m_key_mapping.value(entry);
        player->keyPressed(event);
    }
    void release(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = game->config().m_key_mapping.value(entry);
        player->keyReleased(event);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    Player* player = nullptr;
    lyr::Ref<lyr::p2d::World> world;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::p2d::Body> gohei;
    lyr::Ref<lyr::p2d::Body> hurt;
};

TEST_F(PlayerTest, WalksAtTheScaledSpeedWhileABoundKeyIsHeld)
{
    EXPECT_DOUBLE_EQ(player->walkingSpeed(), 300.0);

    enum Kind { Press, Release, Frames, Pause };
    struct Step
    {
        Kind kind;
        game::KeyMappingConfigEntry entry;
        int frames;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        double dx;
    };
    using game::KMCE_Left;
    using game::KMCE_Right;
    // 300 px/s at 59 frames per second: 5 px a frame.
    const Case cases[] = {
        {"left held", {{Press, KMCE_Left, 0}, {Frames, KMCE_Left, 30}}, -150},
        {"right held", {{Press, KMCE_Right, 0}, {Frames, KMCE_Right, 30}}, 150},
        {"left released",
         {{Press, KMCE_Left, 0}, {Frames, KMCE_Left, 10}, {Release, KMCE_Left, 0}, {Frames, KMCE_Left, 20}}, -50},
        {"the other key released",
         {{Press, KMCE_Left, 0}, {Frames, KMCE_Left, 10}, {Release, KMCE_Right, 0}, {Frames, KMCE_Left, 10}}, -100},
        {"turned by the other key",
         {{Press, KMCE_Left, 0}, {Frames, KMCE_Left, 10}, {Press, KMCE_Right, 0}, {Frames, KMCE_Left, 10}}, 0},
        {"pressed twice", {{Press, KMCE_Left, 0}, {Press, KMCE_Left, 0}, {Frames, KMCE_Left, 4}}, -20},
        {"game paused", {{Press, KMCE_Left, 0}, {Pause, KMCE_Left, 0}, {Frames, KMCE_Left, 10}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->unpause();
        place();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Press:
                press(step.entry);
                break;
            case Release:
                release(step.entry);
                break;
            case Frames:
                frames(step.frames);
                break;
            case Pause:
                game->pause();
                break;
            }
        }
        EXPECT_NEAR(left(sprite.get()) - 368.0, c.dx, 1e-9);
        EXPECT_NEAR(gohei->position().x() - 400.0, c.dx, 1e-9);
        EXPECT_NEAR(hurt->position().x() - 400.0, c.dx, 1e-9);
        EXPECT_DOUBLE_EQ(hurt->position().y(), 20.0);
        EXPECT_EQ(player->bodyCenter(), hurt->position());
    }
}

TEST_F(PlayerTest, StopsOnReleaseAndAtTheWindowEdges)
{
    press(game::KMCE_Left);
    EXPECT_TRUE(player->isMoving());
    EXPECT_TRUE(player->isMovingOnlyHorizontally());
    frames(200);
    EXPECT_DOUBLE_EQ(left(sprite.get()), -5.0);
    EXPECT_DOUBLE_EQ(gohei->position().x(), 27.0);
    release(game::KMCE_Left);
    EXPECT_FALSE(player->isMoving());

    press(game::KMCE_Right);
    frames(400);
    EXPECT_DOUBLE_EQ(left(sprite.get()) + 64.0, 805.0);
    player->stop(false);
    EXPECT_FALSE(player->isMoving());
    frames(5);
    EXPECT_DOUBLE_EQ(left(sprite.get()) + 64.0, 805.0);
}

TEST_F(PlayerTest, WalkingSpeedFollowsTheTuning)
{
    struct Case
    {
        const char* name;
        const char* tuning;
        double speed;
    };
    const Case cases[] = {
        {"scaled", "game.GameplayProcess = {defaultScreenHeight: 768, defaultHorizontalSpeed: 384};", 300},
        {"same height", "game.GameplayProcess = {defaultScreenHeight: 600, defaultHorizontalSpeed: 384};", 384},
        // Without a usable height the speed is taken unscaled rather than infinite.
        {"no height", "game.GameplayProcess = {defaultHorizontalSpeed: 384};", 384},
        {"zero height", "game.GameplayProcess = {defaultScreenHeight: 0, defaultHorizontalSpeed: 384};", 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.tuning);
        place();
        EXPECT_DOUBLE_EQ(player->walkingSpeed(), c.speed);
    }
}

TEST_F(PlayerTest, ShowsTheFramesOfItsMoves)
{
    EXPECT_EQ(sprite->optionsName(), "player/idle");
    press(game::KMCE_Right);
    const char* walk[] = {"player/walk_1", "player/walk_2", "player/walk_3", "player/walk_4", "player/walk_1"};
    for (const char* expected : walk) {
        frame();
        EXPECT_EQ(sprite->optionsName(), expected);
        clock.advance(100);
    }
    EXPECT_FALSE(sprite->flipX());
    press(game::KMCE_Left);
    frame();
    EXPECT_TRUE(sprite->flipX());

    EXPECT_TRUE(player->tryPerformPunch(true));
    EXPECT_EQ(sprite->optionsName(), "player/punch");
    clock.advance(Player::StrikeWindowTime + 1);
    frame();
    EXPECT_EQ(sprite->optionsName().substr(0, 12), "player/walk_");
    release(game::KMCE_Left);
    EXPECT_EQ(sprite->optionsName(), "player/idle");
    // The facing of the last walk stays.
    EXPECT_TRUE(sprite->flipX());
}

TEST_F(PlayerTest, KeysOtherThanLeftAndRight)
{
    press(game::KMCE_Up);
    press(game::KMCE_Melee);
    EXPECT_FALSE(player->isMoving());
    const bool overlay = game->isDebugOverlayEnabled();
    lyr::input::KeyPressEvent tab;
    tab.Key = 280;
    player->keyPressed(tab);
    EXPECT_NE(game->isDebugOverlayEnabled(), overlay);
}

TEST_F(PlayerTest, AStrikeWindowDeflectsAFallingBallUpAtTheMaximumSpeed)
{
    process->gameplaySettings()->max_ball_speed = 700;
    struct Case
    {
        const char* name;
        bool strike;
        double before;       // ms of unpaused time between the strike and the ball's arrival
        double pausedFor;    // ms spent paused in between
        bool deflected;
    };
    const Case cases[] = {
        {"no strike", false, 0, 0, false},
        {"just opened", true, 0, 0, true},
        {"its last moment", true, Player::StrikeWindowTime, 0, true},
        {"expired", true, Player::StrikeWindowTime + 1, 0, false},
        {"held by a pause", true, 200, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset(new lyr::p2d::World());
        place();
        lyr::Ref<lyr::p2d::Body> ball = circleBody(Point2D(410, 180), 12, false);
        lyr::Ref<lyr::p2d::Force<Point2D>> gravity(new lyr::p2d::Force<Point2D>(Point2D(0, -500)));
        ball->addForce(gravity.get());
        ball->setCurrentTangentialVelocity(Point2D(0, -300));
        world->addBodyToGroup("ball", ball.get());
        process->ball()->set(nullptr, nullptr, ball.get());

        bool touched = false;
        bool scheduled = false;
        world->addHandler("player_gohei", "ball", [&](const lyr::p2d::BasicCollisionEvent& event) {
            touched = true;
            const Point2D from = event.m_object_2->currentShape()->center() - gohei->currentShape()->center();
            player->tryDeflectBall();
            process->ball()->limitBallSpeed(process->gameplaySettings());
            if (!scheduled && ball->willTangentialVelocityChange()) {
                scheduled = true;
                const Point2D v = ball->nextTangentialVelocity();
                const Point2D expected = lyr::p2d::unit(Point2D(from.x(), std::fabs(from.y()))) * 700.0;
                EXPECT_NEAR(v.x(), expected.x(), 1e-9);
                EXPECT_NEAR(v.y(), expected.y(), 1e-9);
            }
        });

        if (c.strike) {
            EXPECT_TRUE(player->tryPerformPunch(true));
        }
        clock.advance(c.before);
        if (c.pausedFor > 0) {
            player->pause();
            clock.advance(c.pausedFor);
            player->resume();
        }
        for (int i = 0; i < 60 && !touched; ++i) {
            world->step(1.0 / 60.0);
        }
        ASSERT_TRUE(touched);
        EXPECT_EQ(scheduled, c.deflected);
        for (int i = 0; i < 5; ++i) {
            world->step(1.0 / 60.0);
        }
        EXPECT_EQ(ball->tangentialVelocity().y() > 0, c.deflected) << ball->tangentialVelocity().y();
        process->ball()->set(nullptr, nullptr, nullptr);
    }
}

TEST_F(PlayerTest, ASecondStrikeWaitsForTheWindowToClose)
{
    EXPECT_FALSE(player->isPunching());
    EXPECT_TRUE(player->tryPerformPunch(true));
    EXPECT_TRUE(player->isPunching());
    EXPECT_FALSE(player->tryPerformPunch(true));
    // A strike that may restart the window does.
    clock.advance(200);
    EXPECT_TRUE(player->tryPerformPunch(false));
    clock.advance(200);
    EXPECT_TRUE(player->isPunching());
    clock.advance(51);
    EXPECT_FALSE(player->isPunching());
    EXPECT_TRUE(player->tryPerformPunch(true));
}

TEST_F(PlayerTest, HitsCountAtMostOncePerCooldown)
{
    enum Kind { Hit, BallHit, Wait, Pause, Resume, Continued };
    struct Step
    {
        Kind kind;
        double ms;
    };
    struct Case
    {
        const char* name;
        bool noLifeLeft;
        std::vector<Step> steps;
        size_t lives;
    };
    const double cooldown = Player::HurtCooldownTime;
    const Case cases[] = {
        {"two hits within the cool-down", false, {{Hit, 0}, {Wait, cooldown - 1}, {Hit, 0}}, 1},
        {"two hits a cool-down apart", false, {{Hit, 0}, {Wait, cooldown}, {Hit, 0}}, 2},
        {"from the ball", false, {{BallHit, 0}, {Wait, 10}, {BallHit, 0}}, 1},
        {"with no life left", true, {{Hit, 0}, {Wait, cooldown - 1}, {Hit, 0}, {Wait, 1}, {Hit, 0}}, 2},
        {"a pause holds the cool-down",
         false,
         {{Hit, 0}, {Wait, 1000}, {Pause, 0}, {Wait, 5000}, {Resume, 0}, {Hit, 0}, {Wait, 500}, {Hit, 0}},
         2},
        {"a continue starts it without a life", false, {{Continued, 0}, {Wait, 100}, {Hit, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place();
        gameplayCalls().clear();
        gameplayCalls().no_life_left = c.noLifeLeft;
        process->getPlayerStatus()->lives = c.noLifeLeft ? 0 : 9;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Hit:
                player->tryTakeDamageFromBody(nullptr);
                break;
            case BallHit:
                player->tryTakeDamageFromBall();
                break;
            case Wait:
                clock.advance(step.ms);
                break;
            case Pause:
                player->pause();
                break;
            case Resume:
                player->resume();
                break;
            case Continued:
                player->enterAnimatedHurtState(false);
                break;
            }
        }
        EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>(c.lives, 1u));
        // The level's time limit starts again after every hurt state, and there is none without a life.
        const bool continued = c.steps.front().kind == Continued;
        EXPECT_EQ(gameplayCalls().reset_time_to_finish, c.noLifeLeft ? 0 : static_cast<int>(c.lives) + continued);
    }
}

TEST_F(PlayerTest, ABallFallingThroughTheHurtBodyCostsOneLifePerCooldown)
{
    process->getPlayerStatus()->lives = 9;
    gameplayCalls().no_life_left = false;
    lyr::Ref<lyr::p2d::Body> ball = circleBody(Point2D(400, 120), 12, false);
    ball->setCurrentTangentialVelocity(Point2D(0, -120));
    world->addBodyToGroup("ball", ball.get());
    process->ball()->set(nullptr, nullptr, ball.get());
    int contacts = 0;
    world->addHandler("player_damage", "ball", [&](const lyr::p2d::BasicCollisionEvent&) {
        ++contacts;
        player->tryTakeDamageFromBall();
    });
    // The ball passes through the body for many steps; only the first contact counts.
    for (int i = 0; i < 60; ++i) {
        world->step(1.0 / 60.0);
    }
    EXPECT_GT(contacts, 10);
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});

    clock.advance(Player::HurtCooldownTime);
    ball->setCurrentPosition(Point2D(400, 120));
    for (int i = 0; i < 60; ++i) {
        world->step(1.0 / 60.0);
    }
    EXPECT_EQ(gameplayCalls().decrement_life, (std::vector<unsigned int>{1, 1}));
    process->ball()->set(nullptr, nullptr, nullptr);
}

TEST_F(PlayerTest, AHitStopsTheWalkAndBlinksTheSprite)
{
    press(game::KMCE_Right);
    player->tryTakeDamageFromBody(nullptr);
    EXPECT_FALSE(player->isMoving());
    EXPECT_TRUE(player->isInvincible());
    frame();
    EXPECT_EQ(sprite->color().a(), 0);
    clock.advance(150);
    frame();
    EXPECT_NE(sprite->color().a(), 0);
    clock.advance(Player::HurtCooldownTime);
    frame();
    EXPECT_FALSE(player->isInvincible());
    EXPECT_EQ(sprite->color().a(), 0);
}

TEST_F(PlayerTest, APausableTaskRunsOnceAfterItsUnpausedTime)
{
    const size_t steps = renderer->pipeline()->userSteps().size();
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps + 1);
    clock.advance(60);
    player->pause();
    clock.advance(1000);
    frame();
    EXPECT_EQ(runs, 0);
    player->resume();
    clock.advance(39);
    frame();
    EXPECT_EQ(runs, 0);
    clock.advance(1);
    frame();
    EXPECT_EQ(runs, 1);
    clock.advance(1000);
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps);

    // Made while paused, it waits for the resume.
    player->pause();
    player->startPausableTask([&]() { ++runs; }, 100);
    clock.advance(500);
    frame();
    EXPECT_EQ(runs, 1);
    player->resume();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 2);
}

TEST_F(PlayerTest, ClearedTasksNeverRun)
{
    const size_t steps = renderer->pipeline()->userSteps().size();
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    player->clearPipelineTasks();
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps);
    clock.advance(200);
    frame();
    EXPECT_EQ(runs, 0);

    // A task that clears the others while the pipeline runs them: the one due in the same frame does not run.
    player->startPausableTask([&]() { player->clearPipelineTasks(); }, 100);
    player->startPausableTask([&]() { ++runs; }, 100);
    clock.advance(100);
    frame();
    frame();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps);

    // Tasks of an earlier binding still run.
    player->startPausableTask([&]() { ++runs; }, 100);
    place();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(PlayerTest, InitReplacesItsMovementStepAtTheEndOfTheUserSteps)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    const size_t steps = pipeline->userSteps().size();
    lyr::pipeline::Step* other = pipeline->append(new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {})));
    place();
    ASSERT_EQ(pipeline->userSteps().size(), steps + 1);
    EXPECT_EQ(pipeline->userSteps()[steps - 1], other);

    // The new step moves the player once a frame.
    press(game::KMCE_Right);
    frame();
    EXPECT_DOUBLE_EQ(left(sprite.get()), 373.0);
}

TEST_F(PlayerTest, APlayerDestroyedWhileBoundLeavesNothingInThePipeline)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    const size_t steps = pipeline->userSteps().size();
    int runs = 0;
    {
        Player other;
        other.setGame(game.get());
        lyr::Ref<lyr::Sprite2D> own(new lyr::Sprite2D());
        other.init(own.get(), false);
        other.startPausableTask([&]() { ++runs; }, 100);
        EXPECT_EQ(pipeline->userSteps().size(), steps + 2);
    }
    EXPECT_EQ(pipeline->userSteps().size(), steps);
    clock.advance(200);
    frame();
    EXPECT_EQ(runs, 0);

    // The game's own player goes with the game; the frames after it find nothing of it.
    player->startPausableTask([&]() { ++runs; }, 100);
    press(game::KMCE_Left);
    game.reset();
    clock.advance(200);
    frame();
    EXPECT_EQ(runs, 0);
    EXPECT_DOUBLE_EQ(left(sprite.get()), 368.0);
}

TEST_F(PlayerTest, ABindingOutlivesARendererReset)
{
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    // The reset deletes the pipeline with the player's step and task; the player only forgets them.
    renderer->reset();
    EXPECT_EQ(runs, 0);
    place();
    player->startPausableTask([&]() { ++runs; }, 100);
    player->clearPipelineTasks();
    EXPECT_EQ(runs, 0);
}

TEST_F(PlayerTest, TheSpriteAndBodiesOutliveTheirLevel)
{
    lyr::Sprite2D* bound = sprite.get();
    lyr::p2d::Body* body = hurt.get();
    press(game::KMCE_Left);
    // The level's scene and world go; the player still walks the sprite it was given.
    sprite = nullptr;
    hurt = nullptr;
    gohei = nullptr;
    world = nullptr;
    frame();
    EXPECT_DOUBLE_EQ(left(bound), 363.0);
    EXPECT_DOUBLE_EQ(body->position().x(), 395.0);
    EXPECT_EQ(player->sprite(), bound);
}

TEST_F(PlayerTest, ClassWideBodySettings)
{
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyRadius(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyOffset(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyRadius(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyOffset(), 20.0);
    EXPECT_EQ(Player::gameplayIdleBoundingBoxOffset(), lyr::Rect2D(0, 0, 0, 0));

    Player::setGameplayBodyProperties(30, 40, 20, 10);
    Player::setGameplayBoundingBoxOffset(lyr::Rect2D(10, 5, 40, 65));
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(1, 1, 2, 2), lyr::Rect2D(3, 3, 4, 4), lyr::Rect2D(5, 5, 6, 6));
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyRadius(), 30.0);
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyOffset(), 40.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyRadius(), 20.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyOffset(), 10.0);
    EXPECT_EQ(Player::gameplayIdleBoundingBoxOffset(), lyr::Rect2D(10, 5, 40, 65));

    // Process-wide: back to the defaults for the other tests.
    Player::setGameplayBodyProperties(47, 47, 47, 20);
    Player::setGameplayBoundingBoxOffset(lyr::Rect2D(0, 0, 0, 0));
}

/// Records the circles drawn.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    struct Circle
    {
        lyr::SceneBase* scene;
        Point2D centre;
        double radius;
        lyr::AColor color;
    };
    explicit RecordingPrimitives(std::vector<Circle>* circles) : m_circles(circles) {}
    void circle(lyr::SceneBase* scene, const Point2D& centre, double radius, const lyr::AColor& color, unsigned int,
                lyr::ShaderFunction*) override
    {
        m_circles->push_back({scene, centre, radius, color});
    }

private:
    std::vector<Circle>* m_circles;
};

TEST_F(PlayerTest, TheDebugOverlayDrawsBothBodiesOnTheTopmostScene)
{
    std::vector<RecordingPrimitives::Circle> circles;
    renderer->setPrimitiveRenderer(new RecordingPrimitives(&circles));
    player->tryRenderDebugPlayerOverlay();
    EXPECT_TRUE(circles.empty()) << "no scene to draw on";

    lyr::Ref<lyr::Scene> bottom(new lyr::Scene());
    lyr::Ref<lyr::Scene> top(new lyr::Scene());
    renderer->add(bottom.get());
    renderer->add(top.get());
    player->tryRenderDebugPlayerOverlay();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].scene, top.get());
    EXPECT_EQ(circles[0].centre, Point2D(400, 20));
    EXPECT_EQ(circles[0].color, lyr::AColor(255, 192, 192, 0));
    EXPECT_EQ(circles[1].centre, Point2D(400, 47));
    EXPECT_DOUBLE_EQ(circles[1].radius, 47.0);
    EXPECT_EQ(circles[1].color, lyr::AColor(255, 255, 0, 0));

    circles.clear();
    player->setBodies(nullptr, nullptr);
    player->tryRenderDebugPlayerOverlay();
    EXPECT_TRUE(circles.empty());
    renderer->clear();
}

TEST_F(PlayerTest, ForceReachPointRunsItsFunctionAtOnce)
{
    script("var reached = 0; function reach() { reached += 1; }");
    duk_context* context = game->context()->context();
    duk_get_global_string(context, "reach");
    lyr::Maybe<jsglue::CompiledFunction> reach = jsglue::CompiledFunction::fromStack(context, -1);
    duk_pop(context);
    ASSERT_TRUE(reach.exists());

    player->forceReachPoint(700, reach.value());
    EXPECT_EQ(game->evalAndGet<double>("reached").valueOr(-1), 1.0);
    EXPECT_DOUBLE_EQ(left(sprite.get()), 368.0);

    Player unbound;
    unbound.setGame(game.get());
    unbound.forceReachPoint(700, reach.value());
    EXPECT_EQ(game->evalAndGet<double>("reached").valueOr(-1), 1.0);
}

TEST_F(PlayerTest, ShotsArePooledAndReturned)
{
    game::player::OmamoriSpriteStack* shots = player->omamoriSpriteStack();
    const auto first = shots->take();
    const auto second = shots->take();
    ASSERT_NE(first.first, nullptr);
    EXPECT_NE(first.first, second.first);
    EXPECT_EQ(first.second->userObject(), first.first);
    EXPECT_TRUE(first.first->active());
    ASSERT_EQ(shots->activeEntries().size(), 2u);

    lyr::Sprite2D* burst = shots->hitSpriteFor(first.first);
    ASSERT_NE(burst, nullptr);
    EXPECT_NE(burst, shots->hitSpriteFor(second.first));
    EXPECT_EQ(shots->hitSpriteFor(burst), nullptr);
    EXPECT_EQ(shots->hitSpriteFor(nullptr), nullptr);

    shots->placeIntoStack(first.first);
    shots->placeIntoStack(first.first);
    shots->placeIntoStack(burst);
    ASSERT_EQ(shots->activeEntries().size(), 1u);
    EXPECT_EQ(shots->activeEntries()[0].first, second.first);
    // The freed shot is fired again; placed back twice, it is still handed out once.
    EXPECT_EQ(shots->take().first, first.first);
    EXPECT_NE(shots->take().first, first.first);
    EXPECT_EQ(shots->size(), 3u);

    // Every shot in flight leaves its scene and the world.
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    for (const auto& shot : shots->activeEntries()) {
        scene->addNode(shot.first);
        world->addBodyToGroup("omamori", shot.second);
    }
    player->killAllOmamories(world.get());
    EXPECT_TRUE(shots->activeEntries().empty());
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(world->amountOfBodiesInGroup("omamori"), 0u);
    EXPECT_FALSE(world->isBodyInWorld(second.second));
    player->killAllOmamories(nullptr);
}

} // namespace
