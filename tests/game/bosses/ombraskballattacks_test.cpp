// The first boss's charge and bullet sweep as a ball, timed by the manual clock.
#include "ombrasktesting.h"

#include "game/bosses/ombraskballattackaction.h"
#include "game/bosses/ombraskballbulletattack.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "os/irrklang/irrklang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bosses::Ombrask;
using game::bosses::OmbraskBallAttackAction;
using game::bosses::OmbraskBallBulletAttack;
using game::bosses::OAT_Attack;
using gametesting::gameplayCalls;
using lyr::Point2D;

// The fixture puts a player sprite into the game because the charge aims at it, and registers a
// bullet type for the sweep to fire. Tests place the player first, then make a boss with ball,
// force an attack and move time on with step; spawned bullets and sounds are read from
// gameplayCalls().
class OmbraskBallAttackTest : public gametesting::OmbraskTest
{
protected:
    void SetUp() override
    {
        OmbraskTest::SetUp();
        addActionLooks();
        // These numbers give the expected points below: targets lie 70 above the player, their x
        // stays 60 inside the bounds (120 to 680), and a target closer than 60 to the boss on
        // either axis is skipped.
        script("game.OmbraskBossFight.movementBounds = new lyr.Rect2D(60, 300, 740, 540);"
               "game.OmbraskBossFight.maxBossMovementSpeed = 200; game.OmbraskBossFight.minBossAttackRadius = 60;"
               "game.OmbraskBossFight.playerTopOffset = 70;");
        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        player->setArea(lyr::Rect2D(-10, -10, 10, 10));
        game->player()->init(player.get(), true);
        // The id is kept because a recorded bullet names its type by number.
        orb = static_cast<int>(process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings()));
    }
    void TearDown() override
    {
        // The player gives up the fixture's sprite before the base class takes the game down.
        game->player()->init(nullptr, true);
        OmbraskTest::TearDown();
    }
    void step(double ms)
    {
        // The clock goes first, then the animations, then the boss's step, so both work with the
        // same new time.
        clock.advance(ms);
        frame();
        process->bossList()->process();
    }
    /// A ball with the real actions, its bullet sweep tuned as given.
    Ombrask* ball(const std::string& sweep = "{delay: 100, speed: 50, type: 'orb', waveCount: 4, waveDelay: 200,"
                                             " radius: 45, angleOffset: Math.PI}")
    {
        script("game.OmbraskBossFight.ballBulletAttack = " + sweep + ";");
        Ombrask* boss = makeBoss(10, 10, nullptr, false);
        boss->setExecutionDelay(900);
        // Form 0 is the ball, the form that both attacks here belong to.
        boss->setCurrentForm(0);
        return boss;
    }
    // An unchecked cast, valid because "b_attack" is the charge.
    OmbraskBallAttackAction* charge(Ombrask* boss)
    {
        return static_cast<OmbraskBallAttackAction*>(boss->action("b_attack"));
    }

    // This reference keeps the sprite alive while the game uses it.
    lyr::Ref<lyr::Sprite2D> player;
    int orb = -1;
};

// The end point mirrors the source across the target and is then limited to the bounds, at the
// source's height. For the target (120, 170) that is 2 x 120 - 400 = -160, limited to 60; for
// (680, 170) it is 960, limited to 740. The last two rows fail the radius of 60: 20 away on x, and
// 300 - 270 = 30 on y.
TEST_F(OmbraskBallAttackTest, TheChargeAimsInsideTheBoundsOrIsSkipped)
{
    struct Row
    {
        const char* name;
        Point2D player;
        bool skipped;
        Point2D target;
        Point2D end;
    };
    const Row rows[] = {
        {"player near the left bound", Point2D(50, 100), false, Point2D(120, 170), Point2D(60, 300)},
        {"player near the right bound", Point2D(780, 100), false, Point2D(680, 170), Point2D(740, 300)},
        {"player almost below", Point2D(420, 100), true, Point2D(), Point2D()},
        {"player almost at the same height", Point2D(100, 200), true, Point2D(), Point2D()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player->moveTo(row.player);
        Ombrask* boss = ball();
        gameplayCalls().clear();
        // Taken before the attack to show that a skipped charge adds no animation; it also plays
        // no sound, but still records its kind.
        const unsigned int instances = renderer->animations()->count();
        boss->forceExecuteAction("b_attack");
        if (row.skipped) {
            EXPECT_EQ(boss->currentAction(), nullptr) << "the callback ran inside start";
            EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Attack);
            EXPECT_TRUE(gameplayCalls().sounds.empty());
            EXPECT_EQ(renderer->animations()->count(), instances);
        } else {
            EXPECT_EQ(charge(boss)->targetPoint(), row.target);
            EXPECT_EQ(charge(boss)->endTargetPoint(), row.end);
        }
        process->bossList()->clear();
    }
}

// The target is (200, 170), about 238.5 from (400, 300), so at 200 per second each half takes
// about 1193 ms. The second half covers less ground on x, 200 to 60, in the same time.
TEST_F(OmbraskBallAttackTest, AFullSwoopPassesTheTargetAtHalfTimeAndEndsAtTheSourcesHeight)
{
    player->moveTo(Point2D(200, 100));
    Ombrask* boss = ball();
    OmbraskBallAttackAction* c = charge(boss);
    boss->forceExecuteAction("b_attack");
    irrklang::ISound* whoosh = c->whoosh();
    ASSERT_NE(whoosh, nullptr);
    // Holds the sound beyond the end of the action, so that its state can be read then; dropped at
    // the end of the test.
    whoosh->grab();
    EXPECT_FALSE(c->executing()) << "the swoop waits for the spin";
    step(0);
    EXPECT_TRUE(c->executing());
    const double half = c->duration() / 2;
    step(half);
    // The clock counts whole microseconds.
    EXPECT_NEAR(boss->mainSprite()->middle().x(), 200, 1e-3);
    EXPECT_NEAR(boss->mainSprite()->middle().y(), 170, 1e-3);
    EXPECT_NE(boss->mainSprite()->angle(), 0.0) << "spinning";
    // The clock's rounding to microseconds could leave two exact halves just short of the end. The
    // extra 0.01 ms carries the swoop over it.
    step(half + 0.01);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_NEAR(boss->mainSprite()->middle().x(), 60, 1e-6) << "400 + 2 x (200 - 400), limited to the bound";
    EXPECT_NEAR(boss->mainSprite()->middle().y(), 300, 1e-6);
    EXPECT_EQ(boss->mainSprite()->angle(), 0.0);
    EXPECT_EQ(boss->underlaySprite()->angle(), 0.0);
    EXPECT_TRUE(whoosh->isFinished());
    EXPECT_EQ(boss->scheduledTasks().count(), 1u);
    whoosh->drop();
}

TEST_F(OmbraskBallAttackTest, AChargeSavedHalfWayIsRescaled)
{
    ::ScreenResolution::setActualResolution(800, 600);
    player->moveTo(Point2D(200, 100));
    Ombrask* boss = ball();
    boss->forceExecuteAction("b_attack");
    step(0);
    // The duration covers the way down and the way up, so a quarter of it lies in the middle of
    // the first half.
    step(charge(boss)->duration() / 4);
    const picojson::value saved = charge(boss)->save();
    ::ScreenResolution::setActualResolution(1024, 768);
    Ombrask* restored = ball();
    OmbraskBallAttackAction* c = charge(restored);
    c->load(restored, saved, lyr::Size2D(800, 600), [](Ombrask* const&) {});
    EXPECT_EQ(c->sourcePoint(), Point2D(512, 384));
    // Positions grow by 1.28: the target's x from 200 to 256, the end's from 60 to 76.8. The speed
    // stays at 200, so the duration, twice the way to the target, grows from about 2385 to 3053
    // ms.
    EXPECT_NEAR(c->targetPoint().x(), 256, 1e-9);
    EXPECT_NEAR(c->endTargetPoint().x(), 76.8, 1e-9);
    EXPECT_NEAR(c->duration(), 2 * Point2D(512, 384).distance(c->targetPoint()) / 200 * 1000, 1e-6);
    ::ScreenResolution::setActualResolution(800, 600);
}

// The angles run from 2 pi - offset towards pi + offset in waveCount equal steps, and the last
// wave stops one step short of the end. An offset of pi gives pi to 2 pi in steps of pi / 4; pi /
// 2 makes both ends 1.5 pi, so the step is 0; 0.3 starts beyond its end, so the step is negative.
TEST_F(OmbraskBallAttackTest, TheSweepFiresOneBulletPerWaveAlongItsArc)
{
    struct Row
    {
        const char* name;
        std::string tuning;
        std::vector<double> angles;
    };
    const Row rows[] = {
        {"offset pi/2: every bullet straight down",
         "{delay: 100, speed: 50, type: 'orb', waveCount: 3, waveDelay: 200, radius: 45, angleOffset: Math.PI / 2}",
         {1.5 * M_PI, 1.5 * M_PI, 1.5 * M_PI}},
        {"offset pi: from pi towards 2pi",
         "{delay: 100, speed: 50, type: 'orb', waveCount: 4, waveDelay: 200, radius: 45, angleOffset: Math.PI}",
         {M_PI, 1.25 * M_PI, 1.5 * M_PI, 1.75 * M_PI}},
        {"offset 0.3: decreasing angles",
         "{delay: 100, speed: 50, type: 'orb', waveCount: 2, waveDelay: 200, radius: 45, angleOffset: 0.3}",
         {2 * M_PI - 0.3, 2 * M_PI - 0.3 + (M_PI + 0.3 - (2 * M_PI - 0.3)) / 2}},
        {"no waves", "{delay: 100, speed: 50, type: 'orb', waveCount: 0, waveDelay: 200, radius: 45, angleOffset: 1}",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ombrask* boss = ball(row.tuning);
        gameplayCalls().clear();
        boss->forceExecuteAction("b_attack_bullet");
        step(0);
        step(100);
        // Waves are due at 100, 300, 500 and 700 ms. These steps run to 1100 ms, past the last
        // wave in each row, so an extra bullet would show up.
        for (int i = 0; i < 5; ++i) {
            step(200);
        }
        const auto& spawned = gameplayCalls().spawned_bullets;
        ASSERT_EQ(spawned.size(), row.angles.size());
        for (size_t i = 0; i < spawned.size(); ++i) {
            // One direction serves both checks: the bullet starts 45 from the boss's middle at
            // (400, 300) and flies on outwards at 50. At 1.5 pi that is (0, -1), straight down.
            const Point2D direction(std::cos(row.angles[i]), std::sin(row.angles[i]));
            EXPECT_EQ(spawned[i].type, orb);
            EXPECT_NEAR(spawned[i].position.x(), 400 + 45 * direction.x(), 1e-9);
            EXPECT_NEAR(spawned[i].position.y(), 300 + 45 * direction.y(), 1e-9);
            EXPECT_NEAR(spawned[i].velocity.x(), 50 * direction.x(), 1e-9);
            EXPECT_NEAR(spawned[i].velocity.y(), 50 * direction.y(), 1e-9);
        }
        EXPECT_EQ(static_cast<size_t>(std::count(gameplayCalls().sounds.begin(), gameplayCalls().sounds.end(),
                                                 "sounds/bullet")),
                  row.angles.size());
        EXPECT_NE(boss->currentAction(), nullptr) << "the spin goes on";
        // At 3500 ms in total the spin is over. The action lasts as long as the underlay's
        // animation, not as long as its waves, so even the row without waves ends here.
        step(2400);
        EXPECT_EQ(boss->currentAction(), nullptr) << "ended with the underlay's spin";
        EXPECT_EQ(boss->lastActionTypeSecond(), OAT_Attack);
        process->bossList()->clear();
    }
}

TEST_F(OmbraskBallAttackTest, SweepEdges)
{
    // A frame longer than the wave delay fires the newest due wave only.
    Ombrask* boss = ball();
    auto* sweep = static_cast<OmbraskBallBulletAttack*>(boss->action("b_attack_bullet"));
    gameplayCalls().clear();
    boss->forceExecuteAction("b_attack_bullet");
    step(0);
    // At 550 ms the waves of 100, 300 and 500 are due. All three are counted, but the one bullet
    // carries the third wave's angle, pi + 2 x pi / 4.
    step(550);
    EXPECT_EQ(sweep->firedWaves(), 3u);
    ASSERT_EQ(gameplayCalls().spawned_bullets.size(), 1u);
    EXPECT_NEAR(gameplayCalls().spawned_bullets[0].velocity.x(), 50 * std::cos(1.5 * M_PI), 1e-9);

    // Saved after that and loaded: the fourth wave is next.
    const picojson::value saved = sweep->save();
    EXPECT_EQ(saved.get("current_wave").get<double>(), 3.0);
    Ombrask* restored = ball();
    auto* loaded = static_cast<OmbraskBallBulletAttack*>(restored->action("b_attack_bullet"));
    loaded->load(restored, saved, lyr::Size2D(800, 600), [](Ombrask* const&) {});
    gameplayCalls().clear();
    loaded->startExecuting();
    step(0);
    // The saved time goes on: 550 + 150 = 700 ms, just when the fourth wave is due, at 1.75 pi.
    // The waves counted before the save are not fired again.
    step(150);
    ASSERT_EQ(gameplayCalls().spawned_bullets.size(), 1u);
    EXPECT_NEAR(gameplayCalls().spawned_bullets[0].velocity.y(), 50 * std::sin(1.75 * M_PI), 1e-9);

    // An unregistered type sounds and counts.
    Ombrask* unknown = ball("{delay: 0, speed: 50, type: 'none', waveCount: 2, waveDelay: 100, radius: 45,"
                            " angleOffset: 1}");
    gameplayCalls().clear();
    unknown->forceExecuteAction("b_attack_bullet");
    // With a delay of 0 the first wave is already due in this frame without elapsed time; the
    // second follows at 100 ms, within the next step.
    step(0);
    step(150);
    EXPECT_TRUE(gameplayCalls().spawned_bullets.empty());
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/bullet", "sounds/bullet"}));
    EXPECT_EQ(static_cast<OmbraskBallBulletAttack*>(unknown->action("b_attack_bullet"))->firedWaves(), 2u);
}

TEST_F(OmbraskBallAttackTest, AFramePastTheLastWaveCountsEveryDueWaveAndEndsTheSweep)
{
    // Three waves from pi in steps of pi / 3: a frame at 700 ms finds four due. The bullet leaves one step past the
    // last wave's angle, a save records four, and no bullet follows.
    Ombrask* boss = ball("{delay: 100, speed: 50, type: 'orb', waveCount: 3, waveDelay: 200, radius: 45,"
                         " angleOffset: Math.PI}");
    auto* sweep = static_cast<OmbraskBallBulletAttack*>(boss->action("b_attack_bullet"));
    gameplayCalls().clear();
    boss->forceExecuteAction("b_attack_bullet");
    step(0);
    step(700);
    // (700 - 100) / 200 gives 3 full wave delays, plus the first wave makes 4, not limited to the
    // waveCount of 3. The angle is pi + 3 x pi / 3 = 2 pi.
    EXPECT_EQ(sweep->firedWaves(), 4u);
    ASSERT_EQ(gameplayCalls().spawned_bullets.size(), 1u);
    EXPECT_NEAR(gameplayCalls().spawned_bullets[0].velocity.x(), 50 * std::cos(2 * M_PI), 1e-9);
    EXPECT_NEAR(gameplayCalls().spawned_bullets[0].velocity.y(), 50 * std::sin(2 * M_PI), 1e-9);
    EXPECT_EQ(sweep->save().get("current_wave").get<double>(), 4.0);
    step(200);
    EXPECT_EQ(gameplayCalls().spawned_bullets.size(), 1u);
    EXPECT_EQ(sweep->firedWaves(), 4u);
}

// The boss dies mid-attack with no on-death script: the deleted attack's spins and whoosh go with it.
TEST_F(OmbraskBallAttackTest, ABossKilledMidAttackLeavesNothingThatCallsIt)
{
    // Far enough from the boss on both axes, 200 on x and 130 on y, for the charge to run and not
    // be skipped.
    player->moveTo(Point2D(200, 100));
    for (const char* name : {"b_attack_bullet", "b_attack"}) {
        SCOPED_TRACE(name);
        Ombrask* boss = ball();
        // ball makes bosses with a life of 10; with 1 left the single hit below kills.
        boss->setLife(1);
        boss->forceExecuteAction(name);
        step(0);
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        EXPECT_FALSE(process->bossList()->onBossHit(boss->ballBody()));
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        // These 3000 ms outlast the swoop of about 2385 ms, so a leftover animation of the deleted
        // charge would reach its end and call back within the loop.
        for (int i = 0; i < 30; ++i) {
            step(100);
        }
        process->clearCompletionPopupDisplayFlags();
    }
}

} // namespace
