// The player's punch, slide kick and flip kick, the ball and bullets they hit, and the hits the player takes, with
// the real Game, the renderer's pipeline and animations, the engine's physics and the game's tuning, on a manual
// clock.
#include "../actortesting.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/keymapping.h"
#include "game/player/player.h"

#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "input/events.h"
#include "log/log.h"
#include "log/message.h"
#include "log/target.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace player_strikes_test
{

using game::player::Player;
using game::player::PlayerState;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Sounds = std::vector<std::string>;

/// Receives the log's lines, each with its source file after " @".
class LogTarget : public lyr::log::Target
{
public:
    // The text is copied into a string of its own, and a null file name becomes an empty string,
    // since appending a null pointer to a std::string is undefined behaviour. Such a line ends in
    // " @".
    void receive(const lyr::log::Message& m) override
    {
        lines.push_back(std::string(m.message()) + " @" + (m.file() ? m.file() : ""));
    }
    std::vector<std::string> lines;
};

/// The log's lines while it lives.
class LogLines
{
public:
    // The target is registered for as long as this object lives. The destructor's body removes it
    // from the log before m_target releases its reference, so the log is not left holding the
    // pointer.
    LogLines() : m_target(new LogTarget()) { lyr::log::Log::ref()->addTarget(m_target.get()); }
    ~LogLines() { lyr::log::Log::ref()->removeTarget(m_target.get()); }
    // The whole line has to match, message and source file together, so the same message logged
    // from another file is not accepted.
    bool has(const std::string& line) const
    {
        for (const std::string& l : m_target->lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

private:
    lyr::Ref<LogTarget> m_target;
};

// The file name as the log reports it, with escaped backslashes and no extension. The tests append
// it after " @" to build the line they look for.
const char* const Source = "game\\player\\player";

/// The game's tuning (content/scripts/main.js) on a window as high as its default screen: speeds unscaled.
const char* const Tuning =
    "var game = {GameplayProcess: {defaultScreenHeight: 600, defaultHorizontalSpeed: 320,"
    " maxInvincibilityTimeAfterDamage: 2000, maxDamageFrameTime: 250, minTimeBetweenPunches: 150,"
    " deflectBallRotationFriction: 0.1, deflectBallRestitutionCoefficient: 1.0, defaultPunchVerticalForcePower: 300,"
    " defaultBallSpeedFixY: 560, scheduleMultiplyDistance: 1.0, slideKickHorizontalSpeed: 560,"
    " slideKickDuration: 400, slideKickRestitutionCoefficient: 0.9, flipKickDuration: 600,"
    " flipKickRestitutionCoefficient: 1.0, flipKickVerticalForcePower: 550}};";

// The radii enter the expected values below: a ball resting on the gohei circle has its middle 40
// + 12 = 52 above the circle's middle.
constexpr double GoheiRadius = 40;
constexpr double BallRadius = 12;

// Binds the real player to a sprite and two circles, then drives it by key presses, direct calls
// and the manual clock. The tests read the results from the player's state, its animations and
// gameplayCalls(), the record of sounds, bounces, lives and steps. place() makes a new binding, so
// one test can go through many independent rows.
class StrikesTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        script(Tuning);
        // Lengths of the moves' looks: the punch 300 ms, the flip kick 600 ms, a hurt 500 ms, the blinking 1,000 ms.
        addFrames("tavri_main/punch", {"punch_a", "punch_b"}, 300);
        addFrames("tavri_main/flip_kick", {"flip_a", "flip_b", "flip_c"}, 600);
        addFrames("tavri_main/walk", {"walk_a", "walk_b"}, 400);
        for (const char* hurt : {"hurt_up_left", "hurt_up_right", "hurt_down_left", "hurt_down_right"}) {
            addFrames((std::string("tavri_main/") + hurt).c_str(), {"hurt_a", "hurt_b"}, 500);
        }
        addFrames("tavri_main/hurt_blinking", {"blink_a", "blink_b"}, 1000);
        player = game->player();
        // A static call, so the values outlive this test; TearDown() sets 47, 47, 47 and 20 again
        // for the tests that follow. The first value has to agree with the circle made in place(),
        // because the ball's corrected height is checked against it.
        Player::setGameplayBodyProperties(GoheiRadius, 60, 20, 20);
        process->createWorld();
        world = process->world();
        place();
    }
    void TearDown() override
    {
        // The ball gives up its body before held.clear() drops the references that the fixture
        // keeps to the bodies.
        process->ball()->set(nullptr, nullptr, nullptr);
        held.clear();
        player->setBodies(nullptr, nullptr);
        process->freeWorld();
        Player::setGameplayBodyProperties(47, 47, 47, 20);
        ActorTest::TearDown();
    }

    lyr::p2d::Body* circle(const char* group, const Point2D& at, double radius, const Point2D& velocity = Point2D(),
                           bool infinite = false)
    {
        // held owns the body and the caller gets a plain pointer, valid until place() or
        // TearDown() clears the list. Later additions may move the references within the vector
        // but not the bodies they point to.
        held.emplace_back(new lyr::p2d::Body());
        lyr::p2d::Body* body = held.back().get();
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), radius));
        body->setCurrentPosition(at);
        body->setCurrentTangentialVelocity(velocity);
        if (infinite) {
            // An infinite weight keeps a collision from pushing the body, so the player's circles
            // stay where place() puts them while the ball bounces off.
            body->setWeight(lyr::p2d::Weight::infinite());
        }
        // With a null group the body never enters the world. It takes no part in collisions and
        // serves just as a source of position and velocity.
        if (group != nullptr) {
            world->addBodyToGroup(group, body);
        }
        return body;
    }

    /// A fresh 64 x 96 sprite with its middle at x 400, the gohei circle over the hurt circle, bound to the player.
    void place()
    {
        // The bodies of the last binding leave the world.
        for (const lyr::Ref<lyr::p2d::Body>& body : held) {
            // Has to happen before held.clear(), which drops the fixture's references. A body left
            // in its group would still be struck by the ball of the next row.
            world->removeBody(body.get());
        }
        held.clear();
        // Rows that cost lives would otherwise drain the count from one binding to the next.
        process->getPlayerStatus()->lives = 5;
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        // The gohei circle covers y 20 to 100 and the hurt circle y 0 to 40, both centred on x
        // 400, the middle of the sprite.
        gohei = circle("player_gohei", Point2D(400, 60), GoheiRadius, Point2D(), true);
        hurt = circle("player_damage", Point2D(400, 20), 20, Point2D(), true);
        player->setBodies(gohei, hurt);
        player->init(sprite.get(), false);
        // Comes last, so that calls recorded while binding do not count toward a test's
        // expectations.
        gameplayCalls().clear();
    }

    /// Time passes, then one frame.
    void after(double ms)
    {
        // The order matters: the frame has to see the new time. Tests that call clock.advance()
        // alone move the timers without running a frame, so animations and delayed tasks do not
        // react yet.
        clock.advance(ms);
        frame();
    }
    /// Walking right: the turn's 100 ms are over.
    void walkRight()
    {
        playerPress(game::KMCE_Right);
        after(100);
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(player->state()->pose, PlayerState::Walking);
    }
    PlayerState* state() const { return player->state(); }
    game::player::PlayerAnimations* looks() const { return player->animations(); }
    std::string frameName() const { return sprite->optionsName().c_str(); }

    Player* player = nullptr;
    lyr::p2d::World* world = nullptr;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::p2d::Body* gohei = nullptr;
    lyr::p2d::Body* hurt = nullptr;
    // Owns the bodies made by circle(); gohei, hurt and the ball are plain pointers to bodies kept
    // here.
    std::vector<lyr::Ref<lyr::p2d::Body>> held;
};

// --- Starting the moves --------------------------------------------------------------------------------------------

TEST_F(StrikesTest, MeleeWhileStandingPunchesAndWhileMovingSlideKicks)
{
    LogLines log;
    // Standing: a punch.
    EXPECT_TRUE(player->tryPerformPunch(true));
    EXPECT_EQ(gameplayCalls().sounds, Sounds{"sounds/swing1"});
    EXPECT_EQ(looks()->current, looks()->punch);
    EXPECT_TRUE(state()->punching);
    EXPECT_TRUE(state()->punched_once);
    EXPECT_TRUE(player->isPunching());
    EXPECT_TRUE(log.has(std::string("PERFORMING PUNCH! @") + Source));
    // Its look ends with its animation, back to standing.
    after(0);
    // The frame at 0 ms starts the animation, so its 300 ms are counted from there and 301 is just
    // past its end.
    after(301);
    EXPECT_EQ(looks()->current, looks()->standing);
    EXPECT_EQ(frameName(), "tavri_main/tavri_back_1");

    struct Row
    {
        const char* name;
        game::KeyMappingConfigEntry key;
        bool afterTurn;
        double speed;
        PlayerState::Pose pose;
    };
    // The last row kicks while the turn is still going on. The direction comes from the key, not
    // from a finished turn, so the speed is already -560.
    const Row rows[] = {
        {"walking right", game::KMCE_Right, true, 560, PlayerState::Walking},
        {"walking left", game::KMCE_Left, true, -560, PlayerState::Walking},
        {"turning left", game::KMCE_Left, false, -560, PlayerState::Turning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        playerPress(row.key);
        if (row.afterTurn) {
            after(100);
        }
        // Drops the sounds of turning and walking, so the comparison below sees the kick's sound
        // alone.
        gameplayCalls().clear();
        EXPECT_TRUE(player->tryPerformPunch(true));
        // The window is as high as the scripted screen, so the factor is 600 / 600 = 1 and the
        // speed is the scripted 560.
        EXPECT_DOUBLE_EQ(player->velocity().x(), row.speed);
        EXPECT_DOUBLE_EQ(player->velocity().y(), 0.0);
        EXPECT_EQ(gameplayCalls().sounds, Sounds{"sounds/slide_kick_main"});
        EXPECT_EQ(frameName(), "tavri_punch/tavri_slide_kick_jump_1");
        EXPECT_EQ(looks()->current, looks()->slide_kick);
        EXPECT_EQ(state()->pose, row.pose) << "the pose is kept";
        EXPECT_FALSE(state()->punching);
        EXPECT_FALSE(player->isFootstepSoundPlaying());
        EXPECT_TRUE(player->isSlideKicking());
        EXPECT_TRUE(log.has(std::string("PERFORMING SLIDE_KICK! @") + Source));

        // Melee during the slide does nothing; nor does the turn's end.
        after(100);
        // Both forms are refused: passing false skips the spacing between punches but not the
        // check for a running slide. For the turning row the 100 ms also cover the end of the
        // turn, which must not bring the speed down to the walk's 320.
        EXPECT_FALSE(player->tryPerformPunch(true));
        EXPECT_FALSE(player->tryPerformPunch(false));
        EXPECT_DOUBLE_EQ(player->velocity().x(), row.speed);
        EXPECT_FALSE(state()->punching);
        EXPECT_EQ(looks()->current, looks()->slide_kick);
    }
}

TEST_F(StrikesTest, PunchesAreSpacedByTheWindowAndThePauseBetweenThem)
{
    struct Row
    {
        const char* name;
        double wait;
        bool allowed;
    };
    // The window is 250 ms, the pause after it 150 ms.
    const Row rows[] = {
        {"inside the window", 100, false},
        {"the window's last moment", 250, false},
        {"after the window, before the pause's end", 399, false},
        {"at the pause's end", 400, true},
        {"long after", 5000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        ASSERT_TRUE(player->tryPerformPunch(true));
        // No frame runs here, so the decision rests on the timer alone and not on an animation
        // that has ended.
        clock.advance(row.wait);
        // The question and the attempt have to agree, and asking first must not change the outcome
        // of the attempt. The earliest allowed moment is 250 + 150 = 400 ms after the punch began.
        EXPECT_EQ(player->canPerformPunch(), row.allowed);
        EXPECT_EQ(player->tryPerformPunch(true), row.allowed);
    }

    // The first punch after a binding is never held back, and a carried-over punch is not checked.
    place();
    ASSERT_TRUE(player->tryPerformPunch(true));
    place();
    EXPECT_TRUE(player->tryPerformPunch(true));
    // No time has passed since the punch on the line before, so only the skipped spacing check can
    // let this one through.
    EXPECT_TRUE(player->tryPerformPunch(false));
    // Without the can-punch flag: refused.
    place();
    state()->can_punch = false;
    EXPECT_FALSE(player->canPerformPunch());
    EXPECT_FALSE(player->tryPerformPunch(true));
    EXPECT_FALSE(state()->punching);
}

TEST_F(StrikesTest, UpFlipKicksOnlyFromASlideKickOrNearTheEndOfAFlipKick)
{
    LogLines log;
    // A flip kick needs a slide kick in progress, and a slide kick needs a moving player, so the
    // test walks first.
    walkRight();
    ASSERT_TRUE(player->tryPerformPunch(true));
    after(100);
    gameplayCalls().clear();
    playerPress(game::KMCE_Up);
    EXPECT_EQ(player->velocity(), Point2D());
    EXPECT_FALSE(state()->can_move);
    EXPECT_FALSE(state()->can_punch);
    EXPECT_FALSE(state()->slide_kicking);
    EXPECT_TRUE(state()->flip_kicking);
    EXPECT_EQ(looks()->current, looks()->flip_kick);
    // The slide stops first: its look ends (the walk and its footsteps for a moment), then the swing.
    ASSERT_FALSE(gameplayCalls().steps.empty());
    EXPECT_EQ(gameplayCalls().steps.front(), "Player::stop(false)");
    EXPECT_EQ(gameplayCalls().sounds.back(), "sounds/swing2");
    EXPECT_FALSE(player->isFootstepSoundPlaying());
    EXPECT_TRUE(log.has(std::string("PERFORMING FLIP KICK FROM SLIDE KICK! @") + Source));

    // Neither moves nor punches meanwhile.
    playerPress(game::KMCE_Left);
    EXPECT_FALSE(player->tryPerformPunch(true));
    after(0);
    EXPECT_EQ(player->velocity(), Point2D());

    // The first two thirds: nothing; the last third: again from 0.
    clock.advance(300);
    // 300 ms is below two thirds of the 600 ms flip, so the key is ignored and the timer goes on
    // from 300 instead of restarting.
    playerPress(game::KMCE_Up);
    EXPECT_NEAR(state()->flip_kick_timer.elapsed(), 300, 1e-9);
    EXPECT_FALSE(log.has(std::string("PERFORMING FLIP KICK! @") + Source));
    // 300 + 100 = 400 ms is exactly two thirds of 600, the first moment at which a new flip may
    // follow.
    clock.advance(100);
    playerPress(game::KMCE_Up);
    EXPECT_NEAR(state()->flip_kick_timer.elapsed(), 0, 1e-9);
    EXPECT_TRUE(log.has(std::string("PERFORMING FLIP KICK! @") + Source));
    EXPECT_TRUE(player->isFlipKicking());

    // Its look's end frees the player and stands it.
    after(0);
    // The second flip plays its animation from the start, so the full 600 ms have to pass once
    // more after the frame that starts it.
    after(601);
    EXPECT_TRUE(state()->can_move);
    EXPECT_TRUE(state()->can_punch);
    EXPECT_EQ(looks()->current, looks()->standing);
    EXPECT_EQ(state()->pose, PlayerState::Standing);
    EXPECT_EQ(frameName(), "tavri_main/tavri_back_1");
    EXPECT_FALSE(player->isFlipKicking());
    EXPECT_FALSE(player->isInFlipKickingState());

    // Up while standing, walking, or once the slide's time is over: nothing.
    struct Row
    {
        const char* name;
        std::function<void()> before;
    };
    // Each row puts the player into a state in which Up must have no effect. In the two rows with
    // expired windows just the clock moves: no frame has ended the slide or the flip, so the key
    // press itself has to find the time over.
    const Row rows[] = {
        {"standing", [] {}},
        {"walking", [&] { walkRight(); }},
        {"after the slide's time",
         [&] {
             walkRight();
             player->tryPerformPunch(true);
             clock.advance(401);
         }},
        {"after the flip's time",
         [&] {
             state()->flip_kicking = true;
             state()->flip_kick_timer.start();
             clock.advance(601);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        row.before();
        // Taken after the row's preparation, because walking leaves 320 and the slide 560; the key
        // has to leave either speed as it was.
        const Point2D velocity = player->velocity();
        gameplayCalls().clear();
        playerPress(game::KMCE_Up);
        EXPECT_TRUE(gameplayCalls().sounds.empty());
        EXPECT_NE(looks()->current, looks()->flip_kick);
        EXPECT_EQ(player->velocity(), velocity);
        EXPECT_TRUE(state()->can_move);
    }
}

// Compares a slide left alone with one whose window a deflection has read on the way. The read
// must not freeze the slide's time, or the player would slide on past the 400 ms.
TEST_F(StrikesTest, ASlideKickEndsAfterItsTimeEvenWhenADeflectionReadItsWindow)
{
    struct Row
    {
        const char* name;
        double deflectAt; // ms into the slide; negative: none
    };
    const Row rows[] = {{"untouched", -1}, {"a deflection read its window", 150}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        playerPress(game::KMCE_Left);
        after(100);
        ASSERT_TRUE(player->tryPerformPunch(true));
        double elapsed = 0;
        if (row.deflectAt >= 0) {
            after(row.deflectAt);
            elapsed = row.deflectAt;
            // No ball: the read is all that happens.
            player->tryDeflectBall();
        }
        // Runs frames of 50 ms up to exactly 400 ms: eight of them from 0, or five after the read
        // at 150.
        for (; elapsed + 50 <= 400; elapsed += 50) {
            after(50);
        }
        EXPECT_DOUBLE_EQ(player->velocity().x(), -560) << "still sliding at 400 ms";
        gameplayCalls().clear();
        // 401 ms is the first moment past the limit. The left key is still held, so the player
        // goes back to walking at -320 with its footsteps instead of standing still.
        after(1);
        EXPECT_DOUBLE_EQ(player->velocity().x(), -320);
        EXPECT_FALSE(state()->slide_kicking);
        EXPECT_EQ(looks()->current, looks()->walk);
        EXPECT_EQ(frameName(), "tavri_main/tavri_back_1");
        EXPECT_TRUE(player->isFootstepSoundPlaying());
        ASSERT_FALSE(gameplayCalls().sounds.empty());
        EXPECT_EQ(gameplayCalls().sounds.back(), "sounds/footstep_slow");
    }
}

TEST_F(StrikesTest, KeysDuringTheWindows)
{
    // Releasing the key during a slide ends its look and stops the player.
    walkRight();
    // The key's release has to undo a slide that is still running, at 50 of its 400 ms, rather
    // than leave it to time out.
    ASSERT_TRUE(player->tryPerformPunch(true));
    after(50);
    playerRelease(game::KMCE_Right);
    EXPECT_EQ(player->velocity(), Point2D());
    EXPECT_FALSE(state()->slide_kicking);
    EXPECT_EQ(looks()->current, looks()->standing);
    EXPECT_FALSE(player->isFootstepSoundPlaying());

    // Pressing left inside the slide window is ignored whole.
    place();
    walkRight();
    ASSERT_TRUE(player->tryPerformPunch(true));
    after(50);
    playerPress(game::KMCE_Left);
    // Neither the speed nor the facing changes. A partly handled key would flip the sprite while
    // the player went on sliding to the right.
    EXPECT_DOUBLE_EQ(player->velocity().x(), 560);
    EXPECT_FALSE(sprite->flipX());

    // Pressing left inside a punch window carries the punch over: after the turn the player slide-kicks.
    place();
    ASSERT_TRUE(player->tryPerformPunch(true));
    // 200 ms is inside the 250 ms punch window, so the key finds a punch to carry over.
    clock.advance(200);
    playerPress(game::KMCE_Left);
    EXPECT_FALSE(state()->punching);
    EXPECT_DOUBLE_EQ(player->velocity().x(), -320);
    after(100);
    // The slide begins 300 ms after the punch, earlier than the 400 ms a new punch would have to
    // wait. It starts because a carried-over punch skips that check.
    EXPECT_DOUBLE_EQ(player->velocity().x(), -560);
    EXPECT_TRUE(player->isSlideKicking());
    EXPECT_EQ(looks()->current, looks()->slide_kick);
}

// --- The ball ------------------------------------------------------------------------------------------------------

enum Windows
{
    // Each window has a bit of its own, so rows can combine them: Punch | Slide is 3, and open()
    // tests the bits one by one.
    None = 0,
    Punch = 1,
    Slide = 2,
    Flip = 4,
};

// strike() sends a ball at the gohei circle and steps the world once. The handler registered here
// passes the contact to the gameplay process, as a collision in the game would arrive, and notes
// the position scheduled for the ball. The tests then compare the recorded bounce and the ball's
// new velocity.
class DeflectionTest : public StrikesTest
{
protected:
    void SetUp() override
    {
        StrikesTest::SetUp();
        // Far above the highest speed expected in these tests, 300 + 550 = 850, so the limit does
        // not take part in the results.
        process->gameplaySettings()->max_ball_speed = 5000;
        world->addHandler("player_gohei", "ball", [this](const lyr::p2d::BasicCollisionEvent& event) {
            ++contacts;
            process->onCollisionGoheiBall(event);
            // Read right after the process has handled the contact, while the position is still
            // scheduled and not after the step has returned.
            if (ball->willPositionChange()) {
                scheduled.push_back(ball->nextPosition());
            }
        });
    }
    // Sets the flags and starts the timers without performing the moves, so no sound, animation or
    // player speed gets into the results. Several windows can be open at once, which key presses
    // could not easily arrange.
    void open(int windows)
    {
        if (windows & Punch) {
            state()->punching = true;
            state()->punch_timer.start();
        }
        if (windows & Slide) {
            state()->slide_kicking = true;
            state()->slide_kick_timer.start();
        }
        if (windows & Flip) {
            state()->flip_kicking = true;
            state()->flip_kick_timer.start();
        }
    }
    /// The ball on a course into the gohei circle, then one world step.
    void strike(const Point2D& at, const Point2D& velocity)
    {
        ball = circle("ball", at, BallRadius, velocity);
        // The process needs to know the body as its ball, since the deflection looks the ball up
        // there.
        process->ball()->set(nullptr, nullptr, ball);
        gameplayCalls().clear();
        scheduled.clear();
        contacts = 0;
        // One sixtieth of a second is enough to touch: from above() the gap is 1 pixel, and a ball
        // falling at 300 covers 300 / 60 = 5.
        world->step(1.0 / 60.0);
    }
    /// A point of the gohei circle's top, just out of touch.
    static Point2D above(double dx = 0) { return Point2D(400 + dx, 60 + GoheiRadius + BallRadius + 1); }

    // The body of the latest strike. held owns it, so the pointer is good until the next place().
    lyr::p2d::Body* ball = nullptr;
    int contacts = 0;
    std::vector<Point2D> scheduled;
};

TEST_F(DeflectionTest, EachMoveBouncesWithItsRestitutionAndPush)
{
    struct Row
    {
        const char* name;
        int windows;
        double restitution;
        double leavingY; // the falling ball's speed after the bounce
    };
    // The ball falls at 300 onto the top of the circle: it leaves at 300 x restitution plus the move's push.
    const Row rows[] = {
        {"punch", Punch, 1.0, 300 + 300},
        {"flip kick", Flip, 1.0, 300 + 550},
        {"slide kick", Slide, 0.9, 270},
        {"punch and slide: the slide's", Punch | Slide, 0.9, 270},
        {"punch and flip: the flip's", Punch | Flip, 1.0, 300 + 550},
        {"slide and flip: the slide's", Slide | Flip, 0.9, 270},
    };
    // The rows with two windows fix the order: a slide goes before a flip and a punch, and a flip
    // before a punch. The slide adds no push, so the ball leaves at 300 x 0.9 = 270, while the
    // flip gives 300 + 550 = 850.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        open(row.windows);
        strike(above(), Point2D(0, -300));
        ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
        const auto& bounce = gameplayCalls().bounces[0];
        EXPECT_EQ(bounce.first, ball);
        EXPECT_EQ(bounce.second, gohei);
        // The bounce is given the restitution first and the friction second. The restitution
        // depends on the move; the friction of 0.1 is shared by the moves.
        EXPECT_DOUBLE_EQ(bounce.coefficients[0], row.restitution);
        EXPECT_DOUBLE_EQ(bounce.coefficients[1], 0.1);
        EXPECT_EQ(gameplayCalls().sounds, Sounds{"sounds/ball_hit"});
        // The ball meets the circle at its very top, where the contact is vertical, so neither the
        // bounce nor the push gives it any sideways speed.
        EXPECT_NEAR(ball->tangentialVelocity().x(), 0.0, 1e-6);
        EXPECT_NEAR(ball->tangentialVelocity().y(), row.leavingY, 1e-6);
        // The windows read: the kicks' flags stay.
        EXPECT_EQ(state()->slide_kicking, (row.windows & Slide) != 0);
        EXPECT_EQ(state()->flip_kicking, (row.windows & Flip) != 0);
    }

    // Outside every window: no bounce and no sound, the ball passes on.
    struct Closed
    {
        const char* name;
        int windows;
        double wait;
    };
    // Each wait is one millisecond past the window: 250 for the punch, 400 for the slide and 600
    // for the flip.
    const Closed closed[] = {
        {"none open", None, 0}, {"a punch over", Punch, 251}, {"a slide over", Slide, 401}, {"a flip over", Flip, 601}};
    for (const Closed& row : closed) {
        SCOPED_TRACE(row.name);
        place();
        open(row.windows);
        clock.advance(row.wait);
        strike(above(), Point2D(0, -300));
        // Proves that the ball did reach the circle, so the missing bounce comes from the closed
        // window and not from a miss.
        EXPECT_GT(contacts, 0);
        EXPECT_TRUE(gameplayCalls().bounces.empty());
        EXPECT_TRUE(gameplayCalls().sounds.empty());
        EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, -300));
        EXPECT_FALSE(state()->punching) << "a punch window found over is closed";
    }
}

TEST_F(DeflectionTest, ASlideKickRaisesTheSpeedOfABallThatWouldNotRise)
{
    struct Row
    {
        const char* name;
        int windows;
        Point2D velocity; // hitting the right side of the circle: x comes back reversed, y stays
        Point2D expected;
        double tolerance;
    };
    // A slide speed of 400 and an elastic slide: at least 300 on x, and the fixed rise, for a ball that would not
    // rise.
    const Row rows[] = {
        {"leaving at (100, -50)", Slide, Point2D(-100, -50), Point2D(300, 560), 1e-9},
        {"leaving at (-100, -50) the other way", Slide, Point2D(100, -50), Point2D(-300, 560), 1e-9},
        {"leaving at (100, 80) it rises: kept", Slide, Point2D(-100, 80), Point2D(100, 80), 3},
        {"a punch: the rise only", Punch, Point2D(-100, -350), Point2D(100, 560), 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        // Set after place(), which binds the player anew. A restitution of 1 and no friction make
        // the bounce a plain reversal of x, so that any other change in speed comes from the
        // correction under test.
        state()->slide_kick_speed = 400;
        state()->slide_kick_restitution_coefficient = 1;
        state()->deflect_ball_rotation_friction = 0;
        open(row.windows);
        // The ball starts on the side it is moving away from: at -100 it begins at x 400 + 52.1
        // and moves left. The gap of 0.1 is closed within the step, which covers about 1.7 pixels.
        const double side = row.velocity.x() < 0 ? 1 : -1;
        strike(Point2D(400 + side * (GoheiRadius + BallRadius + 0.1), 60), row.velocity);
        ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
        // The ball also moves up or down during the step, which can tilt the contact a little, so
        // bounced values get a wider tolerance than corrected ones. The punch row starts at -350
        // so that the push of 300 still leaves it falling at 50, and the rise of 560 is applied.
        EXPECT_NEAR(ball->tangentialVelocity().x(), row.expected.x(), row.tolerance);
        EXPECT_NEAR(ball->tangentialVelocity().y(), row.expected.y(), row.tolerance);
    }
}

TEST_F(DeflectionTest, TheScheduledPositionStaysInsideTheWindow)
{
    const double r = BallRadius;
    const double g = GoheiRadius;
    struct Row
    {
        const char* name;
        Point2D scheduledAt;
        Point2D expected;
    };
    // With a ball of 12 and a circle of 40 the corrected values are x 13 on the left, x 787 on the
    // right of the 800 wide window, and y 53. A ball past a side edge is also put at y 53,
    // although its height of 200 was fine. Exactly touching the edge already counts as past it.
    const Row rows[] = {
        {"10 pixels left of the left edge", Point2D(-10, 200), Point2D(r + 1, r + g + 1)},
        {"touching the left edge", Point2D(r, 200), Point2D(r + 1, r + g + 1)},
        {"one past the right edge", Point2D(800 - r + 1, 200), Point2D(800 - 1 - r, r + g + 1)},
        {"below the floor", Point2D(300, -5), Point2D(300, r + g + 1)},
        {"left and below", Point2D(-10, -50), Point2D(r + 1, r + g + 1)},
        {"inside", Point2D(300, 200), Point2D(300, 200)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The ball itself is well inside the window; just the position scheduled for it below is
        // corrected.
        ball = circle("ball", Point2D(300, 300), r);
        process->ball()->set(nullptr, nullptr, ball);
        ball->shedulePosition(row.scheduledAt);
        player->reFixBallPosition();
        EXPECT_EQ(ball->nextPosition(), row.expected);
    }
    // Nothing scheduled: nothing is.
    ball = circle("ball", Point2D(-100, -100), r);
    process->ball()->set(nullptr, nullptr, ball);
    // This ball is outside the window at (-100, -100), yet it stays put: the correction works on a
    // scheduled position and does not create one.
    player->reFixBallPosition();
    EXPECT_FALSE(ball->willPositionChange());
}

TEST_F(DeflectionTest, TheScheduledMoveIsMultiplied)
{
    std::vector<Point2D> moves;
    for (double factor : {1.0, 2.0}) {
        SCOPED_TRACE(factor);
        place();
        state()->schedule_multiply_distance = factor;
        open(Punch);
        // 5 pixels off the centre, so the scheduled move has a part on both axes, and 4 pixels
        // higher than usual. At 600 the ball covers 10 pixels in the step and still arrives.
        const Point2D start = above(5) + Point2D(0, 4);
        strike(start, Point2D(0, -600));
        ASSERT_EQ(scheduled.size(), 1u);
        // The scheduled position is absolute; taking away the start leaves the move, which is what
        // the factor applies to.
        moves.push_back(scheduled[0] - start);
    }
    ASSERT_EQ(moves.size(), 2u);
    // Guards the two checks below: with a move of zero, twice the move would be zero as well and
    // they would prove nothing.
    EXPECT_GT(std::hypot(moves[0].x(), moves[0].y()), 0.5);
    EXPECT_NEAR(moves[1].x(), 2 * moves[0].x(), 1e-9);
    EXPECT_NEAR(moves[1].y(), 2 * moves[0].y(), 1e-9);
}

TEST_F(DeflectionTest, ABounceWithoutContactPointsIsLoggedAndSkipped)
{
    LogLines log;
    // A striking body the solver finds no contact with: a floor the ball leaves.
    lyr::Ref<lyr::p2d::Body> floor(new lyr::p2d::Body());
    floor->setShape(new lyr::p2d::Bound(lyr::p2d::BT_DOWN, 100));
    floor->setWeight(lyr::p2d::Weight::infinite());
    // The floor stands in as the striking body and is not part of the world. The deflection is
    // called directly, so no collision event is needed.
    player->setBodies(floor.get(), hurt);
    open(Punch);
    // The bottom of the ball is at 110 - 12 = 98, below the floor's 100, but the ball rises at
    // 200, so the two are already separating.
    ball = circle("ball", Point2D(400, 110), BallRadius, Point2D(0, 200));
    process->ball()->set(nullptr, nullptr, ball);
    gameplayCalls().clear();
    player->tryDeflectBall();
    // The bounce is still requested once; it is the push and the scheduled position that depend on
    // contact points and are left out.
    EXPECT_EQ(gameplayCalls().bounces.size(), 1u);
    EXPECT_TRUE(log.has(std::string("Cannot determine contact points, when deflecting ball @") + Source));
    EXPECT_FALSE(ball->willTangentialVelocityChange()) << "no push either";
    EXPECT_FALSE(ball->willPositionChange());
    EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, 200));
    // The player has to let go of the floor before the local reference to it ends with the test.
    player->setBodies(gohei, hurt);
}

// --- Bullets -------------------------------------------------------------------------------------------------------

TEST_F(StrikesTest, AStrikeSendsADeflectableBulletBackToItsPool)
{
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    renderer->addScene(scene.get());
    scene->addNode(sprite.get());
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    registry->reset();
    const int deflectable = static_cast<int>(registry->addBulletType("soft", new game::bullets::BulletTypeSettings()));
    // The two types differ in this one setting, so a different outcome for the same punch can come
    // from nothing else.
    auto* hardType = new game::bullets::BulletTypeSettings();
    hardType->deflectable = false;
    const int hard = static_cast<int>(registry->addBulletType("hard", hardType));

    struct Row
    {
        const char* name;
        int windows;
        int type; // -1: a body that is no bullet
        bool killed;
    };
    const Row rows[] = {
        {"a punch, deflectable", Punch, deflectable, true},
        {"a slide, deflectable", Slide, deflectable, true},
        {"a flip, deflectable", Flip, deflectable, true},
        {"a punch, not deflectable", Punch, hard, false},
        {"outside a window", None, deflectable, false},
        {"no bullet", Punch, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        // place() makes a new sprite each time, so the new one has to be added to the scene again
        // for each row.
        scene->addNode(sprite.get());
        if (row.windows & Punch) {
            player->tryPerformPunch(true);
        }
        if (row.windows & Slide) {
            state()->slide_kicking = true;
            state()->slide_kick_timer.start();
        }
        if (row.windows & Flip) {
            state()->flip_kicking = true;
            state()->flip_kick_timer.start();
        }
        // Counted afresh for each row: the hard bullet and the one outside a window are not
        // killed, so they stay active while later rows run.
        const size_t live = registry->activeBullets().size();
        lyr::p2d::Body* body = nullptr;
        game::bullets::Bullet* bullet = nullptr;
        if (row.type >= 0) {
            bullet = registry->spawnBullet(row.type, Point2D(400, 105), Point2D(0, -100));
            ASSERT_NE(bullet, nullptr);
            body = bullet->body();
            ASSERT_EQ(registry->activeBullets().size(), live + 1);
        } else {
            // This body carries the group's name, but the registry did not spawn it, so there is
            // no bullet behind it to find. The call has to cope with that and leave the others
            // alone.
            body = circle("bullet", Point2D(400, 105), 4);
        }
        player->tryDeflectBullet(body, registry);
        // A killed bullet brings the count back to what it was before the spawn, a surviving one
        // leaves it one higher, and a body without a bullet never changed it.
        const size_t expected = row.type < 0 ? live : (row.killed ? live : live + 1);
        EXPECT_EQ(registry->activeBullets().size(), expected);
        if (bullet != nullptr) {
            EXPECT_EQ(bullet->isDead(), row.killed);
        }
    }
    registry->reset();
}

// --- Damage --------------------------------------------------------------------------------------------------------

TEST_F(StrikesTest, HitsCostOneLifePerInvincibilityWindow)
{
    // The local Punch hides the window bit of the same name, so in this test it means performing a
    // real punch.
    enum Kind { Hit, Wait, Pause, Resume, Punch };
    struct Step
    {
        Kind kind;
        double ms;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // The number of lives the whole sequence has to cost, not the number left.
        size_t lives;
    };
    // In the third case the hit at 1999 ms costs nothing and must not restart the window, or the
    // one at 2001 ms would be free too. Time spent paused is counted: 1000 + 1500 = 2500 is past
    // the 2000 ms, while 500 + 500 = 1000 is not.
    const Case cases[] = {
        {"two hits within the window", {{Hit, 0}, {Wait, 1999}, {Hit, 0}}, 1},
        {"the window's last moment", {{Hit, 0}, {Wait, 2000}, {Hit, 0}}, 1},
        {"a hit just after it", {{Hit, 0}, {Wait, 1999}, {Hit, 0}, {Wait, 2}, {Hit, 0}}, 2},
        {"inside a punch window", {{Punch, 0}, {Wait, 250}, {Hit, 0}}, 0},
        {"after a punch window", {{Punch, 0}, {Wait, 251}, {Hit, 0}}, 1},
        {"a pause counts", {{Hit, 0}, {Wait, 1000}, {Pause, 0}, {Wait, 1500}, {Resume, 0}, {Hit, 0}}, 2},
        {"a short pause", {{Hit, 0}, {Wait, 500}, {Pause, 0}, {Wait, 500}, {Resume, 0}, {Hit, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place();
        process->getPlayerStatus()->lives = 5;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Hit:
                player->tryTakeDamageFromBody(nullptr);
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
            case Punch:
                ASSERT_TRUE(player->tryPerformPunch(true));
                break;
            }
        }
        // One entry of 1 for each life, so this checks both how often a life was taken and that
        // one was taken at a time.
        EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>(c.lives, 1u));
        EXPECT_EQ(gameplayCalls().reset_time_to_finish, static_cast<int>(c.lives));
    }
    // Once the time is over the flag is cleared by the check.
    place();
    player->tryTakeAbstractDamage();
    EXPECT_TRUE(player->isInvincible());
    clock.advance(2001);
    // The flag stays set after the time has run out until something asks. Code that reads the
    // field directly can therefore see an old answer; isInvincible() checks the timer and clears
    // the flag.
    EXPECT_TRUE(state()->invincible);
    EXPECT_FALSE(player->isInvincible());
    EXPECT_FALSE(state()->invincible);
}

TEST_F(StrikesTest, TheHurtAnimationFollowsTheBlow)
{
    struct Row
    {
        const char* name;
        bool source;
        Point2D at;
        Point2D velocity;
        const char* expected;
    };
    // The hurt body's middle is at y 20.
    const Row rows[] = {
        {"from above moving left", true, Point2D(400, 80), Point2D(-10, -300), "hurt_up_right"},
        {"from above moving right", true, Point2D(400, 80), Point2D(10, -300), "hurt_up_left"},
        {"level, standing still", true, Point2D(380, 20), Point2D(0, 0), "hurt_up_left"},
        {"from below moving left", true, Point2D(400, 5), Point2D(-10, 300), "hurt_down_right"},
        {"from below moving right", true, Point2D(400, 5), Point2D(10, 300), "hurt_down_left"},
        {"no source", false, Point2D(), Point2D(), "hurt_down_left"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        place();
        // Made without a group, so the body stays out of the world and cannot cause a hit of its
        // own besides the direct call.
        lyr::p2d::Body* source = row.source ? circle(nullptr, row.at, 5, row.velocity) : nullptr;
        player->tryTakeDamageFromBody(source);
        ASSERT_NE(looks()->chosen_hurt, nullptr);
        EXPECT_EQ(looks()->chosen_hurt->animationName(), lyr::String("tavri_main/") + row.expected);
        EXPECT_EQ(looks()->current, looks()->chosen_hurt);
    }
    // The ball through the gameplay process.
    place();
    // At y 100 the ball is above the hurt body's middle of 20, and it moves left at 50, so the
    // first row's rule applies.
    lyr::p2d::Body* ball = circle("ball", Point2D(420, 100), BallRadius, Point2D(-50, -300));
    process->ball()->set(nullptr, nullptr, ball);
    player->tryTakeDamageFromBall();
    EXPECT_EQ(looks()->chosen_hurt, looks()->hurt_up_right);
}

TEST_F(StrikesTest, AHitFreezesThePlayerThroughTheHurtAnimationThenItBlinks)
{
    LogLines log;
    walkRight();
    ASSERT_TRUE(player->tryPerformPunch(true)); // a slide kick
    // Turned around on purpose, so that the check further down shows the hit facing the sprite
    // forward again.
    sprite->setFlipX(true);
    gameplayCalls().clear();
    player->tryTakeDamageFromBody(nullptr);
    EXPECT_TRUE(log.has(std::string("TAKING DAMAGE! @") + Source));
    // The slide ends and the player stops.
    EXPECT_FALSE(state()->slide_kicking);
    // The timer is stopped along with the flag, so nothing is left of the slide that could end
    // later and set the player walking again.
    EXPECT_FALSE(state()->slide_kick_timer.running());
    EXPECT_EQ(player->velocity(), Point2D());
    EXPECT_FALSE(player->isFootstepSoundPlaying());
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
    EXPECT_EQ(gameplayCalls().sounds, Sounds{"sounds/death1"});
    EXPECT_FALSE(sprite->flipX());
    EXPECT_FALSE(state()->can_move);
    EXPECT_FALSE(state()->can_punch);
    EXPECT_EQ(gameplayCalls().reset_time_to_finish, 1);
    EXPECT_EQ(looks()->current, looks()->hurt_down_left);
    EXPECT_TRUE(player->isInvincible());

    // Frozen meanwhile.
    playerPress(game::KMCE_Left);
    EXPECT_EQ(player->velocity(), Point2D());
    EXPECT_FALSE(player->tryPerformPunch(true));

    // The hurt animation's end: standing, free, blinking with the hurt sound; a pause across it holds the looks.
    after(0);
    after(300);
    player->pause();
    // The player and the game are paused separately, and both are needed here: the player for its
    // timers and looks, the game for the frames run meanwhile.
    game->pause();
    clock.advance(5000);
    frame();
    EXPECT_EQ(looks()->current, looks()->hurt_down_left) << "paused";
    game->unpause();
    player->resume();
    // 300 ms before the pause and 201 after it make 501, just past the 500 ms animation. The 5000
    // ms of the pause do not count for the animation.
    after(201);
    EXPECT_EQ(looks()->current, looks()->standing);
    EXPECT_EQ(frameName(), "tavri_main/tavri_back_1");
    EXPECT_EQ(state()->pose, PlayerState::Standing);
    EXPECT_TRUE(state()->can_move);
    EXPECT_TRUE(state()->can_punch);
    EXPECT_EQ(gameplayCalls().sounds.back(), "sounds/death2");
    EXPECT_EQ(looks()->secondary, looks()->blinking);
    // The pause counted toward the invincibility: it is over although the blinking goes on.
    EXPECT_FALSE(player->isInvincible());

    after(0);
    // The first frame starts the blinking, and 1001 ms later its 1000 ms are over, so the second
    // animation slot is empty again.
    after(1001);
    EXPECT_EQ(looks()->secondary, nullptr);
}

TEST_F(StrikesTest, WithNoLifeLeftAHitFreezesThePlayerAndTheContinueMakesItInvincible)
{
    gameplayCalls().no_life_left = true;
    process->getPlayerStatus()->lives = 0;
    walkRight();
    gameplayCalls().clear();
    player->tryTakeDamageFromBody(nullptr);
    // The life is still asked for once; the refusal is what leads to the frozen state without a
    // hurt animation or invincibility.
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
    EXPECT_EQ(player->velocity(), Point2D());
    EXPECT_FALSE(state()->can_move);
    EXPECT_FALSE(state()->can_punch);
    EXPECT_EQ(looks()->current, nullptr) << "no hurt animation";
    EXPECT_FALSE(state()->invincible);
    EXPECT_FALSE(player->isFootstepSoundPlaying());
    EXPECT_EQ(gameplayCalls().reset_time_to_finish, 0);

    // The continue: the hurt look and the blinking, no life lost, invincible for 2,000 ms.
    gameplayCalls().no_life_left = false;
    process->getPlayerStatus()->lives = 3;
    gameplayCalls().clear();
    // Passing false enters the hurt state without taking a life, so the continue does not use up
    // one of the three just given.
    player->enterAnimatedHurtState(false);
    EXPECT_TRUE(gameplayCalls().decrement_life.empty());
    EXPECT_EQ(looks()->current, looks()->hurt_down_left) << "the choice of the last hit";
    after(0);
    after(501);
    EXPECT_EQ(looks()->secondary, looks()->blinking);
    // 501 + 1498 = 1999 ms since the continue, the last millisecond before the limit, so this hit
    // is still free.
    clock.advance(1498);
    player->tryTakeDamageFromBody(nullptr);
    EXPECT_TRUE(gameplayCalls().decrement_life.empty());
    // A pause longer than what is left closes it at the next check.
    player->pause();
    // Ten more milliseconds make 2009, past the 2000, so the next hit costs a life again.
    clock.advance(10);
    player->resume();
    player->tryTakeDamageFromBody(nullptr);
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
}

TEST_F(StrikesTest, AContinueBeforeAnyHitPlaysHurtDownLeft)
{
    // No hit has chosen a hurt animation yet, so the state has to fall back on a default instead
    // of playing an empty choice.
    player->enterAnimatedHurtState(false);
    EXPECT_EQ(looks()->current, looks()->hurt_down_left);
    EXPECT_TRUE(player->isInvincible());
    EXPECT_TRUE(gameplayCalls().decrement_life.empty());
}

} // namespace player_strikes_test
