// The natives for the ball, the player and the artifacts, called from script.
#include "gameplayapicalls.h"
#include "gameplaynativetesting.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/ball.h"
#include "game/balleffects/homingballeffect.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;
using lyr::Point2D;

// Runs script snippets on a game's context and checks what the natives do to the ball, the player,
// the artifacts and the repel parameters. Ball tests install a real body through ballBody(), so
// the resulting velocity can be read back from it. Calls to the player and the artifact manager
// are recorded as text, which takeCalls() hands over and clears. What the player answers comes
// from gameplayApiAnswers(), state shared between tests, so it is reset on both sides of each
// test.
class BallNativesTest : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        // The answers are reset before the base set-up, so nothing it asks can see a reply left by
        // an earlier test.
        gametesting::gameplayApiAnswers() = {};
        GameplayNativeTest::SetUp();
    }
    void TearDown() override
    {
        // The process is still needed here, so the ball lets go of its parts before the base
        // tear-down.
        process->ball()->set(nullptr, nullptr, nullptr);
        GameplayNativeTest::TearDown();
        gametesting::gameplayApiAnswers() = {};
    }

    // Makes a round body with the given velocity and puts it into the process's ball, replacing
    // the one before. The caller must keep the returned reference for as long as it reads the
    // velocity: the ball may drop the body during the test.
    lyr::Ref<lyr::p2d::Body> ballBody(const Point2D& velocity)
    {
        lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 12));
        body->setCurrentTangentialVelocity(velocity);
        process->ball()->set(nullptr, nullptr, body.get());
        return body;
    }
};

// Slowing divides the velocity by the factor when the speed is above the limit: (300, 400) has
// speed 500, over 300, and becomes (150, 200). Speeding up multiplies it and includes the limit
// itself: (180, 240) has speed exactly 300 and doubles, while 301 is left alone. A factor of 0
// changes nothing in either direction.
TEST_F(BallNativesTest, SpeedRulesReachTheBallWithTheirArguments)
{
    struct Case
    {
        const char* code;
        Point2D velocity;
        Point2D expected;
    };
    // Speeds 500, 300 and 301 along (3, 4) and (0, 1).
    const Case cases[] = {
        {"slow_down_ball_if_speed_greater(300, 2)", {300, 400}, {150, 200}},
        {"slow_down_ball_if_speed_greater(300, 2)", {180, 240}, {180, 240}},
        {"speed_up_ball_if_speed_slower(300, 2)", {180, 240}, {360, 480}},
        {"speed_up_ball_if_speed_slower(300, 2)", {0, 301}, {0, 301}},
        {"slow_down_ball_if_speed_greater(300, 0)", {300, 400}, {300, 400}},
        {"speed_up_ball_if_speed_slower(300, 0)", {180, 240}, {180, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::Ref<lyr::p2d::Body> body = ballBody(c.velocity);
        run(c.code);
        EXPECT_NEAR(body->tangentialVelocity().x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(body->tangentialVelocity().y(), c.expected.y(), 1e-9);
    }
    // Without a body nothing happens.
    process->ball()->set(nullptr, nullptr, nullptr);
    // These limits would make both rules act on a ball moving at up to 1000, so it is the absent
    // body that stops them.
    run("slow_down_ball_if_speed_greater(0, 2); speed_up_ball_if_speed_slower(1000, 2);");
}

// A number that is not finite, or a product that overflows, never reaches the ball: the call is refused with a
// WARNING naming the native, and the ball keeps its speed.
TEST_F(BallNativesTest, NumbersThatAreNotFiniteLeaveTheBallAsItIs)
{
    struct Case
    {
        const char* code;
        const char* native;
    };
    // The ball moves at 500, so with usable numbers the rules would act. In the fourth case the
    // script's own product is already Infinity; in the last both arguments are finite, and only
    // 300 * 1e308 goes past the range of a double.
    const Case cases[] = {
        {"slow_down_ball_if_speed_greater(300, NaN)", "slow_down_ball_if_speed_greater"},
        {"slow_down_ball_if_speed_greater(NaN, 2)", "slow_down_ball_if_speed_greater"},
        {"speed_up_ball_if_speed_slower(1000, Infinity)", "speed_up_ball_if_speed_slower"},
        {"speed_up_ball_if_speed_slower(1e308, 1e308 * 1e308)", "speed_up_ball_if_speed_slower"},
        {"speed_up_ball_if_speed_slower(1e308, 1e308)", "speed_up_ball_if_speed_slower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(300, 400));
        gametesting::LogCapture log;
        run(c.code);
        // Compared exactly, unlike the scaled velocities above: a refused call must not touch the
        // numbers.
        EXPECT_EQ(body->tangentialVelocity(), Point2D(300, 400));
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        // Searching backwards from position 0 can match at the start alone, so the native's name
        // has to open the message.
        EXPECT_EQ(warnings[0].text.rfind(std::string(c.native) + ": ", 0), 0u) << warnings[0].text;
    }
}

// The particles of one emission beyond their bound are refused with a WARNING naming the native and the value; the
// homing effect keeps what it had.
TEST_F(BallNativesTest, ParticlesPerEmissionBeyondTheBoundAreRefused)
{
    // The cast gives null if the effect has another type, and the assertion then stops the test
    // before the pointer is used.
    const auto* homing = dynamic_cast<const game::balleffects::HomingBallEffect*>(
        process->ball()->effect("game::balleffects::HomingBallEffect"));
    ASSERT_NE(homing, nullptr);
    // -1 and 31 lie just outside the range. 4294967296 is 2 to the power 32, which would turn into
    // an acceptable 0 if it were cut to 32 bits before the check.
    const std::pair<const char*, const char*> cases[] = {
        {"-1", "_homing_ball_effect_init_particle_properties (argument 4): a count of -1 is outside 0 to 30: refused"},
        {"4294967296", "_homing_ball_effect_init_particle_properties (argument 4): a count of 4294967296 is outside 0 "
                       "to 30: refused"},
        {"31", "_homing_ball_effect_init_particle_properties (argument 4): a count of 31 is outside 0 to 30: refused"},
    };
    for (const auto& [value, warning] : cases) {
        SCOPED_TRACE(value);
        gametesting::LogCapture log;
        run(std::string("_homing_ball_effect_init_particle_properties(450, 40, 90, ") + value + ", -0.35, 0.35)");
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, warning);
        EXPECT_EQ(homing->particlesPerEmission(), 0u);
        // The lifetime stays 0 too: one bad count refuses the whole call, not just that argument.
        EXPECT_EQ(homing->particleLifetime(), 0.0);
    }
    // The upper bound itself is accepted.
    run("_homing_ball_effect_init_particle_properties(450, 40, 90, 30, -0.35, 0.35)");
    EXPECT_EQ(homing->particlesPerEmission(), 30u);
}

TEST_F(BallNativesTest, EffectsEraseAndRepelParameters)
{
    run("_ball_play_effect('game::balleffects::HomingBallEffect'); _ball_play_effect('nonesuch');");
    // The native does not check the name: an unknown one is passed to the ball just the same.
    EXPECT_EQ(takeCalls(),
              (Calls{"Ball::playEffect game::balleffects::HomingBallEffect", "Ball::playEffect nonesuch"}));

    lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(0, 100));
    run("erase_ball()");
    // The ball has let go of the body, which lives on through the test's own reference.
    EXPECT_EQ(process->ball()->body(), nullptr);
    // Once more with nothing left to erase.
    run("erase_ball()");

    run("_repel_ball_force_set_parameters(10, 200, 0.5)");
    const RepelBallForceParameters* parameters = process->repelBallForceParameters();
    EXPECT_EQ(parameters->min_distance, 10);
    EXPECT_EQ(parameters->max_distance, 200);
    EXPECT_EQ(parameters->coefficient, 0.5);
}

TEST_F(BallNativesTest, PlayerNatives)
{
    struct Case
    {
        bool moving;
        Calls expected;
    };
    const Case cases[] = {
        {false, {}},
        {true, {"Player::stop false"}},
    };
    // stop_player() first asks whether the player moves and calls stop only if so; a standing
    // player gets no call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moving);
        gametesting::gameplayApiAnswers().player_moving = c.moving;
        run("stop_player()");
        EXPECT_EQ(takeCalls(), c.expected);
    }

    // Called before and after the world exists: the native passes on whatever world the process
    // has, first null and then the created one.
    run("erase_omamories()");
    process->createWorld();
    run("erase_omamories()");
    run("_player_shoot_artifact_rocket('game::artifacts::BallLightning')");
    run("_artifact_manager_recharge_active_artifacts()");
    EXPECT_EQ(takeCalls(), (Calls{"Player::killAllOmamories null", "Player::killAllOmamories world",
                                  "Player::shootArtifactRocket game::artifacts::BallLightning",
                                  "ArtifactManager::rechargeActiveArtifacts"}));
}

class PassiveArtifact : public game::artifacts::AbstractArtifact
{
public:
    PassiveArtifact() : AbstractArtifact({}, {}, {}, {}, 0, true, 0) {}
    void applyOnAcquisition(Game*) const override { ++acquired; }

    // Mutable because applyOnAcquisition() is const and still has to count.
    mutable int acquired = 0;
};

TEST_F(BallNativesTest, GivePlayerArtifactByIndexAndNothingBeyondTheRegistry)
{
    auto* artifact = new PassiveArtifact();
    // The registry's first entry gets index 0, so 1 is the first index past its end. The test
    // reads the artifact through the plain pointer later, while the registry holds it.
    game->artifactRegistry()->addArtifact(artifact);
    game::player::Status* status = process->getPlayerStatus();

    gametesting::LogCapture log;
    // 4000000000 fits an unsigned 32-bit index but not a signed one. Both indexes are ignored
    // without a script error or a log line.
    run("give_player_artifact(1); give_player_artifact(4000000000);");
    EXPECT_TRUE(status->passive_artifacts.empty());
    EXPECT_TRUE(status->active_artifacts.empty());
    EXPECT_TRUE(log.lines().empty());

    run("give_player_artifact(0)");
    // The player's status stores the registry index rather than the artifact, and the acquisition
    // effect is applied once.
    EXPECT_EQ(status->passive_artifacts, (lyr::Vector<unsigned int>{0}));
    EXPECT_EQ(artifact->acquired, 1);
}

TEST_F(BallNativesTest, WrongArgumentsAreRefusedBeforeTheHandler)
{
    lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(300, 400));
    const char* const calls[] = {
        "slow_down_ball_if_speed_greater(300)",         "speed_up_ball_if_speed_slower('a', 2)",
        "_repel_ball_force_set_parameters(1, 2)",       "_ball_play_effect()",
        "erase_ball(1)",                                "give_player_artifact('x')",
        "_homing_ball_effect_init_impulse_properties(1, 2, 3)",
    };
    for (const char* code : calls) {
        SCOPED_TRACE(code);
        // error() returns "<no error>" when the code runs through, so any other text means the
        // call was refused.
        EXPECT_NE(error(code), "<no error>");
    }
    EXPECT_EQ(process->ball()->body(), body.get());
    // At speed 500 the ball is over the limit of 300 in the first call, so a handler that ran
    // despite the missing factor could have changed it.
    EXPECT_EQ(body->tangentialVelocity(), Point2D(300, 400));
    EXPECT_EQ(process->repelBallForceParameters()->min_distance, 0);
    EXPECT_TRUE(takeCalls().empty());
}

} // namespace
