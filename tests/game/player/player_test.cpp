// The player with the real Game, the renderer's pipeline and the engine's physics, without a window.
#include "../actortesting.h"

#include "game/player/omamorispritestack.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/primitiverenderer.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "input/events.h"
#include "jsglue/compiledfunction.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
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

// Builds a body whose circle is centred on the body's own origin, so the position given is also
// the circle's centre. The player's bodies are made infinitely heavy; a ball keeps its default
// weight. The caller must hold the returned reference for as long as the body is needed.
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

// Reads the x of the area's first corner, which is the left edge for the areas set here, such as
// 368 for the sprite made in place().
double left(const lyr::Sprite2D* sprite)
{
    return sprite->area()[0].x();
}

// Binds the game's own player to a sprite and two bodies in a world of its own. The world moves
// only when a test steps it, and timed rules follow the test clock, so a test can let physics run
// without any cool-down passing.
class PlayerTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the script and the player both need the game it
        // makes. The tuning is then in place before place() binds the player.
        ActorTest::SetUp();
        // Part of the game's tuning: a window 600 high against 768 scales 384 px/s to 300.
        script("var game = {GameplayProcess: {defaultScreenHeight: 768, defaultHorizontalSpeed: 384,"
               " maxDamageFrameTime: 250, maxInvincibilityTimeAfterDamage: 1500, slideKickHorizontalSpeed: 448,"
               " slideKickDuration: 400, deflectBallRestitutionCoefficient: 1, defaultPunchVerticalForcePower: 300,"
               " defaultBallSpeedFixY: 560}};");
        player = game->player();
        world.reset(new lyr::p2d::World());
        place();
    }

    /// A fresh sprite (64 x 96, standing centred on x 400) and bodies, bound to the player.
    void place()
    {
        // Every call starts a new binding: tests use it to go back to x 368 and also to drop held
        // movement, an open strike window and invincibility left by an earlier table row. The
        // middle of 368 and 432 is 400, where both circles stand.
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        gohei = circleBody(Point2D(400, 47), 47, true);
        hurt = circleBody(Point2D(400, 20), 47, true);
        // The group names are what the collision handlers in the tests below register for, so they
        // must match.
        world->addBodyToGroup("player_gohei", gohei.get());
        world->addBodyToGroup("player_damage", hurt.get());
        // The bodies are handed over before init(), so the binding starts with all three parts
        // that have to move together.
        player->setBodies(gohei.get(), hurt.get());
        player->init(sprite.get(), false);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // Owned by the game. After game.reset() this pointer dangles, so tests that destroy the game
    // use only the sprite, the renderer and their own counters afterwards.
    Player* player = nullptr;
    lyr::Ref<lyr::p2d::World> world;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::p2d::Body> gohei;
    lyr::Ref<lyr::p2d::Body> hurt;
};

TEST_F(PlayerTest, WalksAtTheScaledSpeedWhileABoundKeyIsHeld)
{
    EXPECT_DOUBLE_EQ(player->state()->walking_speed, 300.0);

    enum Kind { Press, Release, Frames, Pause };
    // One action of a scripted run. The entry matters for presses and releases, the frame count
    // for Frames; the rest is filler.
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
        // The expected shift from the start in pixels. For "left released", 10 frames at -5 give
        // -50 and the 20 frames after the release add nothing; for "turned by the other key", -50
        // and +50 cancel out to 0.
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
        // The last row leaves the game paused and several rows end with a key still held. Undoing
        // both here keeps the rows independent of their order.
        game->unpause();
        place();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Press:
                playerPress(step.entry);
                break;
            case Release:
                playerRelease(step.entry);
                break;
            case Frames:
                frames(step.frames);
                break;
            case Pause:
                game->pause();
                break;
            }
        }
        // The sprite and both bodies must shift by the same amount, or hits would land beside the
        // picture. The tolerance covers rounding in the repeated additions.
        EXPECT_NEAR(left(sprite.get()) - 368.0, c.dx, 1e-9);
        EXPECT_NEAR(gohei->position().x() - 400.0, c.dx, 1e-9);
        EXPECT_NEAR(hurt->position().x() - 400.0, c.dx, 1e-9);
        EXPECT_DOUBLE_EQ(hurt->position().y(), 20.0);
        // With a hurt body bound, the body centre is that body's position and not the sprite's
        // middle.
        EXPECT_EQ(player->bodyCenter(), hurt->position());
    }
}

TEST_F(PlayerTest, StopsOnReleaseAndAtTheWindowEdges)
{
    // The moving box spans the whole sprite: its edges stop at the walls.
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D(0, 0, 64, 96));
    playerPress(game::KMCE_Left);
    EXPECT_TRUE(player->isMoving());
    EXPECT_TRUE(player->isMovingOnlyHorizontally());
    // The left edge has 373 px to go from 368 to -5, which is 74.6 frames at 5 px. 200 frames are
    // plenty, and the exact comparison shows that the last, shorter step lands on the wall and not
    // past it.
    frames(200);
    EXPECT_DOUBLE_EQ(left(sprite.get()), -5.0);
    // The body takes the same shortened last step as the sprite: 400 - 373 = 27.
    EXPECT_DOUBLE_EQ(gohei->position().x(), 27.0);
    playerRelease(game::KMCE_Left);
    EXPECT_FALSE(player->isMoving());

    playerPress(game::KMCE_Right);
    // From the left wall the right edge starts at 59 and has 746 px to go, about 150 frames. The
    // player therefore spends most of this run pressed against the right wall without creeping
    // over it.
    frames(400);
    EXPECT_DOUBLE_EQ(left(sprite.get()) + 64.0, 805.0);
    player->stop(false);
    EXPECT_FALSE(player->isMoving());
    frames(5);
    EXPECT_DOUBLE_EQ(left(sprite.get()) + 64.0, 805.0);
    // The offsets belong to the class and not to this player, so they would carry over into later
    // tests.
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D());
}

// The walk after the turn, the slide kick, the walk again after the slide, the standing animation after the release.
TEST_F(PlayerTest, TheMovesPlayTheirAnimations)
{
    game::player::PlayerAnimations* animations = player->animations();
    EXPECT_EQ(animations->current, animations->standing);
    playerPress(game::KMCE_Right);
    // A key press first plays the turn. The walk animation takes over in a frame once the turn's
    // time has passed, so both the clock and a frame are needed before it can be checked.
    clock.advance(100);
    frame();
    EXPECT_EQ(animations->current, animations->walk);
    EXPECT_EQ(player->state()->pose, game::player::PlayerState::Walking);
    EXPECT_FALSE(sprite->flipX());
    playerPress(game::KMCE_Left);
    // The sprite flips on the key press itself, before any frame runs.
    EXPECT_TRUE(sprite->flipX());
    clock.advance(100);
    frame();
    // A strike during a walk becomes a slide kick. It lasts 400 ms by the tuning, so 401 ms and a
    // frame end it, and the key that is still held brings the walk back.
    EXPECT_TRUE(player->tryPerformPunch(true));
    EXPECT_EQ(animations->current, animations->slide_kick);
    clock.advance(401);
    frame();
    EXPECT_EQ(animations->current, animations->walk);
    playerRelease(game::KMCE_Left);
    EXPECT_EQ(animations->current, animations->standing);
    EXPECT_EQ(player->state()->pose, game::player::PlayerState::Standing);
    EXPECT_TRUE(sprite->flipX()) << "the facing of the last walk stays";
}

TEST_F(PlayerTest, KeysOtherThanLeftAndRight)
{
    playerPress(game::KMCE_Up);
    playerPress(game::KMCE_Melee);
    EXPECT_FALSE(player->isMoving());
    // Only the change is checked, so the test doesn't depend on how the overlay was set before.
    const bool overlay = game->isDebugOverlayEnabled();
    lyr::input::KeyPressEvent tab;
    tab.Key = 280;
    player->keyPressed(tab);
    EXPECT_NE(game->isDebugOverlayEnabled(), overlay);
}

TEST_F(PlayerTest, AStrikeWindowDeflectsAFallingBallUp)
{
    // The limit that limitBallSpeed() applies in the handler below; the last speed check there
    // relies on the same 700.
    process->gameplaySettings()->max_ball_speed = 700;
    struct Case
    {
        const char* name;
        bool strike;
        double before;       // ms of unpaused time between the strike and the ball's arrival
        double pausedFor;    // ms spent paused in between
        bool deflected;
    };
    // The window is 250 ms and its last moment still counts, so 250 deflects and 251 doesn't.
    // Paused time counts too: 200 + 40 = 240 is still inside, while 200 + 5000 is far outside.
    const Case cases[] = {
        {"no strike", false, 0, 0, false},
        {"just opened", true, 0, 0, true},
        {"its last moment", true, 250, 0, true},
        {"expired", true, 251, 0, false},
        {"paused within the window", true, 200, 40, true},
        {"closed by a longer pause", true, 200, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler below captures this row's local variables by reference, so a world serves
        // one row only. A handler that survived into the next row would write to variables that no
        // longer exist.
        world.reset(new lyr::p2d::World());
        place();
        // The ball starts 10 px right of the player's centre, so it meets the circle on its upper
        // right and a push along the line between the centres has a rightward and an upward part.
        lyr::Ref<lyr::p2d::Body> ball = circleBody(Point2D(410, 180), 12, false);
        lyr::Ref<lyr::p2d::Force<Point2D>> gravity(new lyr::p2d::Force<Point2D>(Point2D(0, -500)));
        ball->addForce(gravity.get());
        ball->setCurrentTangentialVelocity(Point2D(0, -300));
        world->addBodyToGroup("ball", ball.get());
        // tryDeflectBall() takes no ball, so the one to deflect is made known through the gameplay
        // process.
        process->ball()->set(nullptr, nullptr, ball.get());

        bool touched = false;
        bool scheduled = false;
        // The handler can fire in several steps while the circles overlap. It asks for a
        // deflection each time, but the pushed velocity is examined only at the first one that
        // gets scheduled.
        world->addHandler("player_gohei", "ball", [&](const lyr::p2d::BasicCollisionEvent& event) {
            touched = true;
            const Point2D from = event.m_object_2->currentShape()->center() - gohei->currentShape()->center();
            player->tryDeflectBall();
            process->ball()->limitBallSpeed(process->gameplaySettings());
            // A deflection during a collision is only scheduled: the ball keeps its old velocity
            // until the world applies the new one. The checks therefore read the next velocity and
            // not the current one.
            if (!scheduled && ball->willTangentialVelocityChange()) {
                scheduled = true;
                // Off the circle's upper right, pushed up, at most at the maximum speed.
                const Point2D v = ball->nextTangentialVelocity();
                EXPECT_GT(from.x(), 0.0);
                EXPECT_GT(v.x(), 0.0);
                EXPECT_GT(v.y(), 0.0);
                EXPECT_LE(std::hypot(v.x(), v.y()), 700.0 + 1e-9);
            }
        });

        if (c.strike) {
            // Two rows can strike at the same clock time, as "its last moment" does right after
            // "just opened". The strike is accepted only because place() has closed the earlier
            // window.
            EXPECT_TRUE(player->tryPerformPunch(true));
        }
        clock.advance(c.before);
        if (c.pausedFor > 0) {
            player->pause();
            clock.advance(c.pausedFor);
            player->resume();
        }
        // Stepping the world doesn't advance the test clock, so the fall takes nothing from the
        // strike window. The ball has about 75 px to fall at 300 px/s or more, far less than the
        // one second allowed here.
        for (int i = 0; i < 60 && !touched; ++i) {
            world->step(1.0 / 60.0);
        }
        ASSERT_TRUE(touched);
        EXPECT_EQ(scheduled, c.deflected);
        // A few more steps let the scheduled velocity take effect. Without a deflection the ball
        // must still be falling.
        for (int i = 0; i < 5; ++i) {
            world->step(1.0 / 60.0);
        }
        EXPECT_EQ(ball->tangentialVelocity().y() > 0, c.deflected) << ball->tangentialVelocity().y();
        // Unbinds the ball before this row's reference to it ends, so the process isn't left with
        // the ball of a finished row.
        process->ball()->set(nullptr, nullptr, nullptr);
    }
}

TEST_F(PlayerTest, ASecondStrikeWaitsForTheWindowToClose)
{
    EXPECT_FALSE(player->isPunching());
    EXPECT_TRUE(player->tryPerformPunch(true));
    EXPECT_TRUE(player->isPunching());
    // The argument decides what happens while a window is open: true refuses the new strike, false
    // starts the window again.
    EXPECT_FALSE(player->tryPerformPunch(true));
    // A strike that may restart the window does.
    clock.advance(200);
    // The restart at 200 ms moves the end from 250 to 450. The player is therefore still striking
    // at 400 and no longer at 451.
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
    // The expected lives are the number of life decrements asked of the gameplay process, not the
    // lives that remain.
    struct Case
    {
        const char* name;
        bool noLifeLeft;
        std::vector<Step> steps;
        size_t lives;
    };
    // Must equal maxInvincibilityTimeAfterDamage in the set-up script, since the rows probe 1 ms
    // on either side of it. The cool-down's last moment still protects, so a hit at exactly 1500
    // ms doesn't count.
    const double cooldown = 1500;
    const Case cases[] = {
        {"two hits within the cool-down", false, {{Hit, 0}, {Wait, cooldown - 1}, {Hit, 0}}, 1},
        {"two hits just past a cool-down apart", false, {{Hit, 0}, {Wait, cooldown + 1}, {Hit, 0}}, 2},
        {"the cool-down's last moment", false, {{Hit, 0}, {Wait, cooldown}, {Hit, 0}}, 1},
        {"from the ball", false, {{BallHit, 0}, {Wait, 10}, {BallHit, 0}}, 1},
        // Without a life every hit hands over to the gameplay process: no hurt state, no invincibility.
        {"with no life left", true, {{Hit, 0}, {Wait, cooldown - 1}, {Hit, 0}, {Wait, 2}, {Hit, 0}}, 3},
        {"a pause counts toward the cool-down",
         false,
         {{Hit, 0}, {Wait, 1000}, {Pause, 0}, {Wait, 600}, {Resume, 0}, {Hit, 0}, {Wait, 100}, {Hit, 0}},
         2},
        {"a continue starts it without a life", false, {{Continued, 0}, {Wait, 100}, {Hit, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh binding ends the invincibility of the row before; otherwise the first hit of a
        // row could be swallowed.
        place();
        gameplayCalls().clear();
        gameplayCalls().no_life_left = c.noLifeLeft;
        // The lives and the recorded answer about having none left are set together so that they
        // agree. Nine lives are more than any row takes.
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
        // Compares the amounts as well as the number of calls: each counted hit must take exactly
        // one life. In the pause row the second hit comes at 1000 + 600 = 1600 ms and counts, and
        // the third, 100 ms later, doesn't, which makes two.
        EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>(c.lives, 1u));
        // The level's time limit starts again after every hurt state, and there is none without a life.
        const bool continued = c.steps.front().kind == Continued;
        // A continue enters the hurt state without taking a life, so it adds one restart of the
        // time limit: 0 lives + 1 = 1 for that row.
        EXPECT_EQ(gameplayCalls().reset_time_to_finish, c.noLifeLeft ? 0 : static_cast<int>(c.lives) + continued);
    }
}

TEST_F(PlayerTest, ABallFallingThroughTheHurtBodyCostsOneLifePerCooldown)
{
    process->getPlayerStatus()->lives = 9;
    gameplayCalls().no_life_left = false;
    // The circles touch when their centres are 59 px apart, so the ball has 41 px to fall before
    // the first contact, about 21 steps at 2 px each. After 60 steps it is at y 0 and still
    // overlaps, which gives far more than ten contacts.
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
    // The test clock stood still during all those steps, so every contact fell within the
    // cool-down that the first one started.
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});

    // Just past the cool-down the ball goes back above the body, clear of it, and falls again with
    // the velocity it still has. The second pass costs exactly one more life.
    clock.advance(1501);
    ball->setCurrentPosition(Point2D(400, 120));
    for (int i = 0; i < 60; ++i) {
        world->step(1.0 / 60.0);
    }
    EXPECT_EQ(gameplayCalls().decrement_life, (std::vector<unsigned int>{1, 1}));
    process->ball()->set(nullptr, nullptr, nullptr);
}

TEST_F(PlayerTest, AHitStopsTheWalk)
{
    process->getPlayerStatus()->lives = 9;
    playerPress(game::KMCE_Right);
    player->tryTakeDamageFromBody(nullptr);
    EXPECT_FALSE(player->isMoving());
    EXPECT_TRUE(player->isInvincible());
    clock.advance(1501);
    // No frame runs after the clock moves, so it is this query that notices the end of the window
    // and clears the stored flag. The check of the flag has to come after it.
    EXPECT_FALSE(player->isInvincible());
    EXPECT_FALSE(player->state()->invincible) << "a window found over is closed";
}

TEST_F(PlayerTest, APausableTaskRunsOnceAfterItsUnpausedTime)
{
    // A waiting task is a user step of the renderer's pipeline. Counting the steps shows that
    // starting a task adds one and that a finished task takes itself out.
    const size_t steps = renderer->pipeline()->userSteps().size();
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps + 1);
    clock.advance(60);
    player->pause();
    // Paused time doesn't count here, unlike for the strike window and the damage cool-down. The
    // 60 ms before the pause and 39 ms after it make 99, so the task is still waiting; one more
    // millisecond runs it.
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

    // Made while the game is paused, it waits for the resume.
    game->pause();
    player->pause();
    // Nothing of the delay passes during the pause: the 500 ms don't count, and the full 100 ms
    // are due after the resume.
    player->startPausableTask([&]() { ++runs; }, 100);
    clock.advance(500);
    frame();
    EXPECT_EQ(runs, 1);
    game->unpause();
    player->resume();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 2);
}

// Clearing forgets the list: its tasks still run, no longer paused with the player; the player's destruction ends
// them.
TEST_F(PlayerTest, ClearedTasksRunUnpaused)
{
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    // The pause below reaches only the tasks on the player's list. This one was taken off the list
    // but keeps its step in the pipeline, so it runs on time although the player is paused.
    player->clearPipelineTasks();
    player->pause();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 1);
    player->resume();

    // A task that clears the list while the pipeline runs it: the one due in the same frame runs too.
    player->startPausableTask([&]() { player->clearPipelineTasks(); }, 100);
    // Both tasks are due in the same frame and the first clears the list during the pipeline's
    // run. Clearing must neither disturb that run nor cancel the second task.
    player->startPausableTask([&]() { ++runs; }, 100);
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 2);

    // Tasks of an earlier binding still run.
    player->startPausableTask([&]() { ++runs; }, 100);
    place();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 3);

    // A forgotten task outlives the player and does nothing.
    player->startPausableTask([&]() { ++runs; }, 100);
    player->clearPipelineTasks();
    // Destroys the player while the forgotten task is still in the pipeline. The frame below may
    // reach that step, which must not call into the dead player or run its function.
    game.reset();
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 3);
}

TEST_F(PlayerTest, InitReplacesItsMovementStepAtTheEndOfTheUserSteps)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    // The count already includes the movement step from the fixture's binding.
    const size_t steps = pipeline->userSteps().size();
    lyr::pipeline::Step* other = pipeline->append(new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {})));
    place();
    // The old movement step stood before the appended one. Removing it moves the other step down
    // to index steps - 1, and the new movement step goes in behind it, so the total stays at steps
    // + 1.
    ASSERT_EQ(pipeline->userSteps().size(), steps + 1);
    EXPECT_EQ(pipeline->userSteps()[steps - 1], other);

    // The new step moves the player once a frame.
    playerPress(game::KMCE_Right);
    frame();
    // One step of 5 px from 368. A leftover movement step would have moved the sprite twice, to
    // 378.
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
        // Declared after the player and so released before it. The player's own hold on its sprite
        // keeps the sprite alive until the player is gone.
        lyr::Ref<lyr::Sprite2D> own(new lyr::Sprite2D());
        other.init(own.get(), false);
        other.startPausableTask([&]() { ++runs; }, 100);
        // One step for the movement and one for the task. Both have to go with the player, since
        // either would run on a destroyed object.
        EXPECT_EQ(pipeline->userSteps().size(), steps + 2);
    }
    EXPECT_EQ(pipeline->userSteps().size(), steps);
    clock.advance(200);
    frame();
    EXPECT_EQ(runs, 0);

    // The game's own player goes with the game; the frames after it find nothing of it.
    player->startPausableTask([&]() { ++runs; }, 100);
    // No frame runs between the key press and the end of the game, so the sprite is still at its
    // start. A movement step left behind would show as a shift from 368.
    playerPress(game::KMCE_Left);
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
    // Rebinding normally removes the old movement step. That step was deleted with the pipeline,
    // so the player must have dropped its pointer to it by now.
    place();
    player->startPausableTask([&]() { ++runs; }, 100);
    player->clearPipelineTasks();
    EXPECT_EQ(runs, 0);
}

TEST_F(PlayerTest, TheSpriteAndBodiesOutliveTheirLevel)
{
    // Plain pointers that outlive the fixture's references. They stay valid only because the
    // player holds the sprite and the bodies itself.
    lyr::Sprite2D* bound = sprite.get();
    lyr::p2d::Body* body = hurt.get();
    playerPress(game::KMCE_Left);
    // The level's scene and world go; the player still walks the sprite it was given.
    sprite = nullptr;
    hurt = nullptr;
    gohei = nullptr;
    world = nullptr;
    frame();
    // One frame to the left: 368 - 5 for the sprite and 400 - 5 for the body.
    EXPECT_DOUBLE_EQ(left(bound), 363.0);
    EXPECT_DOUBLE_EQ(body->position().x(), 395.0);
    EXPECT_EQ(player->sprite(), bound);
}

TEST_F(PlayerTest, ClassWideBodySettings)
{
    // These are the defaults, so the test relies on other tests putting back whatever class-wide
    // values they change.
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyRadius(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyOffset(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyRadius(), 47.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyOffset(), 20.0);
    EXPECT_EQ(Player::gameplayIdleBoundingBoxOffset(), lyr::Rect2D(0, 0, 0, 0));

    // The order is gohei radius, gohei offset, hurt radius, hurt offset. Four different values
    // make a mix-up between them visible.
    Player::setGameplayBodyProperties(30, 40, 20, 10);
    Player::setGameplayBoundingBoxOffset(lyr::Rect2D(10, 5, 40, 65));
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(1, 1, 2, 2), lyr::Rect2D(3, 3, 4, 4), lyr::Rect2D(5, 5, 6, 6));
    EXPECT_EQ(Player::idleBoundingBoxOffset(), lyr::Rect2D(1, 1, 2, 2));
    EXPECT_EQ(Player::turnBoundingBoxOffset(), lyr::Rect2D(3, 3, 4, 4));
    EXPECT_EQ(Player::moveBoundingBoxOffset(), lyr::Rect2D(5, 5, 6, 6));
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyRadius(), 30.0);
    EXPECT_DOUBLE_EQ(Player::getGoheiCollisionBodyOffset(), 40.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyRadius(), 20.0);
    EXPECT_DOUBLE_EQ(Player::getHurtCollisionBodyOffset(), 10.0);
    EXPECT_EQ(Player::gameplayIdleBoundingBoxOffset(), lyr::Rect2D(10, 5, 40, 65));

    // Process-wide: back to the defaults for the other tests.
    Player::setGameplayBodyProperties(47, 47, 47, 20);
    Player::setGameplayBoundingBoxOffset(lyr::Rect2D(0, 0, 0, 0));
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D());
}

/// Records the circles drawn.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    // The arguments of one call, kept for comparison. The scene is a plain pointer and is good
    // only while the test holds that scene.
    struct Circle
    {
        lyr::SceneBase* scene;
        Point2D centre;
        double radius;
        lyr::AColor color;
    };
    // The lists belong to the test and must outlive this renderer. Without a rectangle list,
    // rectangles aren't recorded, but their colour is still checked.
    explicit RecordingPrimitives(std::vector<Circle>* circles, std::vector<lyr::Rect2D>* rectangles = nullptr)
        : m_circles(circles), m_rectangles(rectangles)
    {
    }
    void rectangle(lyr::SceneBase*, const lyr::Rect2D& rect, const lyr::AColor& color, lyr::ShaderFunction*) override
    {
        if (m_rectangles) {
            m_rectangles->push_back(rect);
        }
        EXPECT_EQ(color, lyr::AColor(255, 0, 0, 0));
    }
    void circle(lyr::SceneBase* scene, const Point2D& centre, double radius, const lyr::AColor& color, unsigned int,
                lyr::ShaderFunction*) override
    {
        m_circles->push_back({scene, centre, radius, color});
    }

private:
    std::vector<Circle>* m_circles;
    std::vector<lyr::Rect2D>* m_rectangles;
};

TEST_F(PlayerTest, TheDebugOverlayDrawsBothBodiesOnTheTopmostScene)
{
    std::vector<RecordingPrimitives::Circle> circles;
    std::vector<lyr::Rect2D> rectangles;
    renderer->setPrimitiveRenderer(new RecordingPrimitives(&circles, &rectangles));
    player->tryRenderDebugPlayerOverlay();
    // There are no scenes yet, so the overlay must return without drawing. The rectangle list
    // isn't cleared after this call, so the single entry expected below also shows that no
    // rectangle was drawn here.
    EXPECT_TRUE(circles.empty()) << "no scene to draw on";

    lyr::Ref<lyr::Scene> bottom(new lyr::Scene());
    lyr::Ref<lyr::Scene> top(new lyr::Scene());
    renderer->add(bottom.get());
    renderer->add(top.get());
    player->tryRenderDebugPlayerOverlay();
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0], player->getWallCollideArea(false));
    ASSERT_EQ(circles.size(), 2u);
    // The scene added last is the topmost. The hurt body is drawn first and the gohei body second,
    // which fixes the order of the two entries.
    EXPECT_EQ(circles[0].scene, top.get());
    EXPECT_EQ(circles[0].centre, Point2D(400, 20));
    EXPECT_EQ(circles[0].color, lyr::AColor(255, 192, 192, 0));
    EXPECT_EQ(circles[1].centre, Point2D(400, 47));
    EXPECT_DOUBLE_EQ(circles[1].radius, 47.0);
    EXPECT_EQ(circles[1].color, lyr::AColor(255, 255, 0, 0));

    circles.clear();
    // Missing bodies are allowed: their circles are left out.
    player->setBodies(nullptr, nullptr);
    player->tryRenderDebugPlayerOverlay();
    EXPECT_TRUE(circles.empty());
    // Takes the scenes out of the renderer before the test's own references to them end.
    renderer->clear();
}

TEST_F(PlayerTest, KillingAllShotsTakesThemOutOfTheirScenesAndTheWorld)
{
    gametesting::addShotLooks(renderer);
    // Binds the player again now that the shots' looks are in the resources.
    place();
    game::player::OmamoriSpriteStack* shots = player->omamoriSpriteStack();
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    for (int i = 0; i < 2; ++i) {
        // take() moves an entry from the free stack to the active ones. Its sprite and body are
        // then put on show by hand, as a level would have them.
        const game::player::OmamoriStackEntry* shot = shots->take();
        scene->addNode(shot->shot_sprite);
        world->addBodyToGroup("omamori", shot->body);
    }
    // Remembered before the kill, because the active list is empty afterwards and no longer leads
    // to this body.
    const lyr::p2d::Body* second = shots->activeEntries()[1].body;
    player->killAllOmamories(world.get());
    EXPECT_TRUE(shots->activeEntries().empty());
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(world->amountOfBodiesInGroup("omamori"), 0u);
    EXPECT_FALSE(world->isBodyInWorld(const_cast<lyr::p2d::Body*>(second)));
    // Both entries return to the free stack, so its size is back to the initial one and the shots
    // can be used again.
    EXPECT_EQ(shots->freeStack().size(), game::player::OmamoriSpriteStack::InitialSize);
    // Without active shots a null world must be accepted.
    player->killAllOmamories(nullptr);
}

// The collide box: its first point offsets it from the sprite's left edge (right edge when flipped) and down from
// its top; the extent of its points sizes it. The pose picks the box.
TEST_F(PlayerTest, TheWallCollideAreaFollowsThePoseAndTheFlip)
{
    // 30 wide and 60 high. On the sprite below, the unflipped box runs from 100 + 10 = 110 to 140;
    // flipped, it ends at 200 - 10 = 190 and starts at 160. Its top is 300 - 5 = 295 and its
    // bottom 235.
    const lyr::Rect2D box(10, 5, 40, 65);
    const lyr::Rect2D zero;
    sprite->setArea(lyr::Rect2D(100, 200, 200, 300));
    struct Row
    {
        const char* name;
        lyr::Rect2D idle, turn, moving, gameplay;
        bool story;
        game::player::PlayerState::Pose pose;
        bool useMoving;
        bool flipped;
        double left, right;
    };
    using Pose = game::player::PlayerState;
    // Each row gives the box to one slot and leaves the others zero, so picking the wrong slot
    // gives a different area. Standing uses the idle box on a story screen and the gameplay box in
    // a level.
    const Row rows[] = {
        {"unflipped", box, zero, zero, zero, true, Pose::Standing, false, false, 110, 140},
        {"flipped: from the right edge", box, zero, zero, zero, true, Pose::Standing, false, true, 160, 190},
        {"standing in a level", zero, zero, zero, box, false, Pose::Standing, false, false, 110, 140},
        {"turning", zero, box, zero, zero, false, Pose::Turning, false, false, 110, 140},
        {"walking", zero, zero, box, zero, true, Pose::Walking, false, false, 110, 140},
        {"the moving box asked for", zero, zero, box, zero, false, Pose::Standing, true, false, 110, 140},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player::setPlayerBoundingBoxOffsets(row.idle, row.turn, row.moving);
        Player::setGameplayBoundingBoxOffset(row.gameplay);
        player->setIsStoryMode(row.story);
        player->state()->pose = row.pose;
        sprite->setFlipX(row.flipped);
        const lyr::Rect2D area = player->getWallCollideArea(row.useMoving);
        // The corners go from the bottom left to the bottom right, the top right and the top left.
        EXPECT_EQ(area[0], Point2D(row.left, 235));
        EXPECT_EQ(area[1], Point2D(row.right, 235));
        EXPECT_EQ(area[2], Point2D(row.right, 295));
        EXPECT_EQ(area[3], Point2D(row.left, 295));
    }
    Player::setPlayerBoundingBoxOffsets(zero, zero, zero);
    Player::setGameplayBoundingBoxOffset(zero);
    player->setIsStoryMode(false);

    // A player that was never bound has no sprite to measure from and returns an empty area.
    Player unbound;
    unbound.setGame(game.get());
    EXPECT_EQ(unbound.getWallCollideArea(true), zero);
}

TEST_F(PlayerTest, IsMovingIgnoresAMillionthOfAPixel)
{
    const struct
    {
        Point2D velocity;
        bool moving, horizontal, leftward, rightward;
    } rows[] = {
        {Point2D(0.0000005, 0), false, false, false, false},
        {Point2D(0.000001, 0), true, true, false, true},
        {Point2D(-3, 0), true, true, true, false},
        {Point2D(3, 2), true, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.velocity.x());
        player->setVelocity(row.velocity);
        EXPECT_EQ(player->isMoving(), row.moving);
        EXPECT_EQ(player->isMovingOnlyHorizontally(), row.horizontal);
        EXPECT_EQ(player->isMovingLeft(), row.leftward);
        EXPECT_EQ(player->isMovingRight(), row.rightward);
    }
    player->setVelocity(Point2D());
}

TEST_F(PlayerTest, EveryBindingLeavesOneMovementStepAndTheStandingAnimation)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    place();
    // Counted after one rebinding and compared after another, so a step that isn't removed would
    // show as growth.
    const size_t steps = pipeline->userSteps().size();
    place();
    EXPECT_EQ(pipeline->userSteps().size(), steps);
    EXPECT_EQ(pipeline->userSteps().back(), player->movementStep());
    EXPECT_DOUBLE_EQ(Player::wallLeft(), -5.0);
    EXPECT_DOUBLE_EQ(Player::wallRight(), 805.0);
    game::player::PlayerAnimations* animations = player->animations();
    EXPECT_EQ(animations->current, animations->standing);
    EXPECT_EQ(animations->standing->animationName(), "tavri_main/idle_back");
    // find() gives an index, and a negative one for an instance that isn't registered. Binding
    // must therefore also register the standing animation with the renderer.
    EXPECT_GE(renderer->animations()->find(animations->standing), 0);
    EXPECT_EQ(player->bodyCenter(), hurt->position());
    EXPECT_EQ(player->hurtCollisionBody(), hurt.get());

    // No sprite: the step is installed all the same and does nothing.
    player->init(nullptr, false);
    EXPECT_EQ(pipeline->userSteps().size(), steps);
    EXPECT_NE(player->movementStep(), nullptr);
    EXPECT_EQ(player->sprite(), nullptr);
    // The step runs without a sprite here and must get through the frame.
    frame();
}

// Story screens bind the sprite the story database names; an unknown database changes nothing.
TEST_F(PlayerTest, AStoryScreenBindsItsPawnByName)
{
    lyr::Ref<lyr::db::Database> story(new lyr::db::Database());
    auto* nodes = new lyr::db::Table();
    story->addTable("scenenodes", nodes);
    auto* pawn = new lyr::Sprite2D();
    pawn->setObjectName("Tavri");
    pawn->setArea(lyr::Rect2D(100, 0, 164, 96));
    nodes->add(pawn);
    ASSERT_TRUE(renderer->addDatabase("story", story.get()));

    player->levelStarted("no such story");
    EXPECT_EQ(player->sprite(), sprite.get());

    // The mode, the sprite's name and the level are set before levelStarted(), which needs them to
    // look the pawn up in the story database.
    player->setIsStoryMode(true);
    player->setSpriteName("Tavri");
    player->setCurrentStoryLevel("story");
    player->levelStarted("story");
    // Removes the bodies from the fixture's binding, so the body centre has to fall back to the
    // sprite.
    player->setBodies(nullptr, nullptr);
    EXPECT_EQ(player->sprite(), pawn);
    EXPECT_EQ(pawn->optionsName(), "tavri_main/tavri_idle1");
    game::player::PlayerAnimations* animations = player->animations();
    EXPECT_EQ(animations->current, animations->standing);
    EXPECT_EQ(animations->standing->animationName(), "tavri_main/idle");
    // The animations are the player's own and are pointed at the new sprite; otherwise they would
    // go on animating the old one.
    EXPECT_EQ(animations->walk->object(), pawn);
    EXPECT_EQ(player->hurtCollisionBody(), nullptr);
    EXPECT_EQ(player->bodyCenter(), pawn->middle()) << "no hurt body: the sprite's middle";

    player->levelStarted("no such story");
    EXPECT_EQ(player->sprite(), pawn);
    player->setIsStoryMode(false);
    renderer->removeDatabase("story");
}

TEST_F(PlayerTest, StoppingTheAnimationTakesTheTurnStepAndTheTasksAlong)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    game::player::PlayerAnimations* animations = player->animations();
    ASSERT_NE(animations->current, nullptr);
    lyr::animations::Instance* standing = animations->current;
    int turns = 0;
    // Stands in for the player's own turn step. The mark is how stopPlayerAnimation() finds it.
    const auto turnStep = [&turns]() {
        auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&turns]() { ++turns; }));
        step->mark("tavri_turn");
        return step;
    };
    pipeline->insertStep(lyr::pipeline::PIT_End, turnStep());
    player->startPausableTask([] {}, 1000);
    const size_t steps = pipeline->userSteps().size();
    player->stopPlayerAnimation();
    EXPECT_EQ(animations->current, nullptr);
    EXPECT_LT(renderer->animations()->find(standing), 0);
    frame();
    EXPECT_EQ(turns, 0);
    // The turn step is gone and the task's step remains, although the player no longer keeps the
    // task on its list.
    EXPECT_EQ(pipeline->userSteps().size(), steps - 1) << "the turn step went, the task stays in the pipeline";

    // Without a current animation nothing happens.
    lyr::pipeline::Step* kept = pipeline->insertStep(lyr::pipeline::PIT_End, turnStep());
    player->stopPlayerAnimation();
    frame();
    EXPECT_EQ(turns, 1);
    // The step refers to the local counter, so it has to leave the pipeline before the test ends.
    pipeline->removeFromPipeline(kept, true);
}

TEST_F(PlayerTest, TheRepelFieldFollowsItsToggle)
{
    lyr::animations::Animations* animations = renderer->animations();
    lyr::animations::Instance* field = player->animations()->field_instance.get();
    lyr::Sprite2D* fieldSprite = player->animations()->field_sprite.get();
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    // Without a scene the field isn't placed anywhere. With one, its sprite is added centred on
    // the player, and stays hidden while the status says there is no field.
    player->runFields(renderer, nullptr);
    EXPECT_EQ(fieldSprite->scene(), nullptr);
    player->runFields(renderer, scene.get());
    EXPECT_GE(scene->findLayer(fieldSprite), 0);
    EXPECT_FALSE(fieldSprite->visible());
    EXPECT_EQ(fieldSprite->middle(), sprite->middle());

    const unsigned before = animations->count();
    player->toggleHasRepelBallField(true);
    // Switching on a field that is already on must not add its animation a second time, which is
    // why the count grows by one only.
    player->toggleHasRepelBallField(true);
    EXPECT_TRUE(fieldSprite->visible());
    EXPECT_TRUE(process->getPlayerStatus()->has_repel_field);
    EXPECT_EQ(animations->count(), before + 1);
    EXPECT_GE(animations->find(field), 0);
    player->toggleHasRepelBallField(false);
    EXPECT_FALSE(fieldSprite->visible());
    EXPECT_FALSE(process->getPlayerStatus()->has_repel_field);
    EXPECT_LT(animations->find(field), 0);

    // A level built with the field on shows it at once.
    process->getPlayerStatus()->has_repel_field = true;
    lyr::Ref<lyr::Scene> next(new lyr::Scene());
    // The status was set directly and not through the toggle, so it is runFields() itself that
    // must show the field and start its animation.
    player->runFields(renderer, next.get());
    EXPECT_TRUE(fieldSprite->visible());
    EXPECT_GE(animations->find(field), 0);
    process->getPlayerStatus()->has_repel_field = false;

    player->setBallRepelFieldAnimation("field/0", {"field/1", "field/2"}, 320);
    EXPECT_EQ(fieldSprite->optionsName(), "field/0");
    EXPECT_EQ(player->animations()->field_frames->list(), (lyr::Vector<lyr::String>{"field/1", "field/2"}));
    EXPECT_DOUBLE_EQ(player->animations()->field_frames->time(), 320.0);
}

TEST_F(PlayerTest, PauseHoldsTheTasksAndTheCurrentAnimation)
{
    // The standing animation, so that the binding starts it.
    auto* standing = new lyr::animations::OptionList();
    // The frame's name is arbitrary. The test needs only an animation that is running when the
    // pause comes, and a looped one doesn't end by itself.
    standing->setList({"a"});
    standing->setTime(900);
    standing->setLooped(true);
    gametesting::addShotLooks(renderer);
    // This is the name the standing animation has in a level. The resource has to exist before
    // place(), as the binding starts the animation from it.
    ASSERT_TRUE(renderer->tree("")->root()->addResource("tavri_main/idle_back", standing, true));
    place();
    frame();
    ASSERT_TRUE(player->animations()->current->started());
    int runs = 0;
    player->startPausableTask([&]() { ++runs; }, 100);
    game::player::PlayerAnimations* animations = player->animations();
    player->pause();
    EXPECT_TRUE(animations->current->paused());
    // Twice the task's delay, spent paused. The task still needs its full 100 ms after the resume.
    clock.advance(200);
    frame();
    EXPECT_EQ(runs, 0);
    player->resume();
    EXPECT_FALSE(animations->current->paused());
    clock.advance(100);
    frame();
    EXPECT_EQ(runs, 1);
}

// The footsteps by screen, and a pause that stops them and a resume that starts them again from the beginning.
TEST_F(PlayerTest, FootstepsFollowTheScreenAndThePause)
{
    gameplayCalls().clear();
    playerPress(game::KMCE_Right);
    EXPECT_TRUE(gameplayCalls().sounds.empty()) << "the footsteps wait for the turn";
    clock.advance(100);
    frame();
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/footstep_slow"});
    EXPECT_TRUE(player->isFootstepSoundPlaying());
    player->pause();
    // The pause gives up the sound handle but keeps the note that footsteps were playing. That
    // note tells resume() to start them again, which appears as a second entry in the recorded
    // sounds.
    EXPECT_EQ(player->playerSound(), nullptr);
    EXPECT_TRUE(player->isFootstepSoundPlaying()) << "kept for the resume";
    player->resume();
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/footstep_slow", "sounds/footstep_slow"}));
    playerRelease(game::KMCE_Right);

    // Standing: nothing starts at the resume.
    gameplayCalls().clear();
    // The fresh binding stands still with no footsteps noted, so resume() has nothing to start.
    place();
    player->pause();
    player->resume();
    EXPECT_TRUE(gameplayCalls().sounds.empty());

    player->setIsStoryMode(true);
    player->startPlayingFootstepSound();
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/footstep"});
    player->setIsStoryMode(false);
    // An unknown sound plays nothing and leaves no handle.
    player->playPlayerSound("sounds/none", false);
    // The story footsteps were playing until this call. A failed start must clear both the handle
    // and the footstep note, or a later resume would bring the steps back.
    EXPECT_EQ(player->playerSound(), nullptr);
    EXPECT_FALSE(player->isFootstepSoundPlaying());
    // Stopping without a handle must be harmless.
    player->stopPlayerSound();
}

} // namespace
