// The second boss's star attack on a fixture boss timed by the manual clock: the ball, the star's growth, spin and
// fall, its rings, its hurt, the eyes it opens, its sounds, its saved record and its cancel.
#include "oculmorthtesting.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstarattack.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsanimations.h"
#include "log/message.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bosses::OculMorth;
using game::bosses::OculMorthStar;
using game::bosses::OculMorthStarAttack;
using game::bosses::OculMorthStarAttackOptions;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Strings = std::vector<std::string>;

// The order matters: the same names go to the boss in this order, and the hit test looks up
// lastTransitionIndex() in this array to check that index and started action agree. All five share
// the prefix that eyesOpened() filters on.
const char* const eyeTransitions[] = {"intermediate_transition_to_eye_top", "intermediate_transition_to_eye_left_top",
                                      "intermediate_transition_to_eye_left_bottom",
                                      "intermediate_transition_to_eye_right_top",
                                      "intermediate_transition_to_eye_right_bottom"};

// Fixture for the star attack. SetUp gives the boss statics short, round timings so that expected
// values can be worked out by hand. Tests then either run the attack from the ball with step(), or
// build an uninitialised boss and load a JSON record that puts the attack straight into one phase.
class OculMorthStarTest : public gametesting::OculMorthTest
{
protected:
    void SetUp() override
    {
        OculMorthTest::SetUp();
        lyr::resource::Tree* tree = renderer->tree("");
        // The five names are loaded from the same tone file but stay separate resources, so
        // count() can tell by name which sound the attack played.
        for (const char* name : {"sounds/om_star_transform", "sounds/om_star_pwrup", "sounds/lightning_sound_3",
                                 "sounds/om_star_rotation", "sounds/bullet"}) {
            auto* sound = new lyr::irrklang::Sound();
            lyr::resource::ResourceFile file{lyr::String(tone.string())};
            ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
            tree->root()->addResource(name, sound, true);
        }
        script("game.OculMorthBossFight.red = 0;"
               "game.OculMorthBossFight.toggleRedState = function() { this.red++; };");
        game::bosses::OculMorthStatics* s = statics();
        game::bosses::OculMorthAnimations* animations = s->animations();
        // Ball 600 ms (main and underlay), idle looped.
        lyr::Ref<lyr::animations::Rotate> ballMain(spin(600));
        lyr::Ref<lyr::animations::Rotate> ballUnderlay(spin(800));
        // The pair is set first and the underlay's 800 ms is put back afterwards. Without the
        // second setTime both balls would end at 600 ms, and the run test could not see the moment
        // when the main ball has finished and the underlay has not.
        animations->setBallAnimations(ballMain.get(), ballUnderlay.get(), s->mainSprite(), s->mainUnderlaySprite());
        // The pair takes the shorter time; the underlay's ball is made the longer one here.
        ballUnderlay->setTime(800);
        lyr::Ref<lyr::animations::Rotate> idleMain(spin(400));
        lyr::Ref<lyr::animations::Rotate> idleUnderlay(spin(400));
        animations->setIdleAnimations(idleMain.get(), idleUnderlay.get(), s->mainSprite(), s->mainUnderlaySprite());
        // Four circle frames 60, 62, 64 and 66 wide; 100 ms a frame, 200 ms power-up.
        lyr::Vector<lyr::String> circles;
        // The frames differ only in width, so a circle sprite's size tells which frame it shows:
        // frame k is 60 + 2k wide, for example 64 for frame 2.
        for (int i = 0; i < 4; ++i) {
            const std::string name = "circle/" + std::to_string(i);
            frameOf(name.c_str(), 60 + 2 * i, 60);
            circles.push_back(name.c_str());
        }
        ASSERT_TRUE(animations->setMagicCircleRotationProperties(renderer, circles, 100, 200));
        frameOf("star/eye", 24, 24);
        frameOf("star/lightning", 8, 32);
        ASSERT_TRUE(animations->setStarProperties(renderer, "star/eye", "star/lightning", {"star/lightning"}, 200));
        // Slot 0 is the index that starBoss() passes to the attack's constructor. Tests that need
        // other timings overwrite the same slot.
        s->setStarAttackOptions(0, tuning());
        // Registered under the name that tuning() gives as bulletType. The returned id is kept to
        // compare with the type of each spawned bullet.
        orb = static_cast<int>(process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings()));
        playerSprite = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        // The sprite's rectangle is centred on (100, 50), the same point as the hurt body, so the
        // player has one position whichever of the two is asked.
        playerSprite->setArea(lyr::Rect2D(90, 30, 110, 70));
        scene->addNode(playerSprite.get());
        hurt = lyr::Ref<lyr::p2d::Body>(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(Point2D(0, 0), 10));
        hurt->setCurrentPosition(Point2D(100, 50));
        game->player()->setBodies(nullptr, hurt.get());
        game->player()->init(playerSprite.get(), false);
        battleStarted() = true;
        // Cleared last, so that sounds and other calls recorded during the setup do not count in
        // the tests.
        gameplayCalls().clear();
    }
    void TearDown() override
    {
        // The bosses go first, while the process, scene and player they work with still exist. The
        // player is then detached from the sprite and body, which the fixture's own references
        // keep alive until after TearDown.
        process->bossList()->clear();
        game->player()->init(nullptr, false);
        game->player()->setBodies(nullptr, nullptr);
        OculMorthTest::TearDown();
    }

    // One full turn in the given number of milliseconds. The object is returned bare, and each
    // caller puts it into a Ref at once.
    static lyr::animations::Rotate* spin(double time)
    {
        auto* rotate = new lyr::animations::Rotate();
        rotate->setMinAngle(0);
        rotate->setMaxAngle(2 * M_PI);
        rotate->setTime(time);
        return rotate;
    }
    /// Grow 500 ms to radius 50, spin 1000 ms with two turns and a ring every 250 ms of 100 px/s bullets, fall at
    /// 5900 px/s (100 px a frame at 59 frames a second) drifting 590 px/s (10 px a frame).
    static OculMorthStarAttackOptions tuning()
    {
        OculMorthStarAttackOptions options;
        options.growTime = 500;
        options.radius = 50;
        options.spinTime = 1000;
        options.turnCount = 2;
        options.bulletInterval = 250;
        options.velocity = Point2D(590, 5900);
        options.bulletType = "orb";
        options.bulletSpeed = 100;
        return options;
    }

    /// A boss whose sequence is the one star attack, and five recording eye transitions; the attack starts when
    /// init is asked for.
    OculMorth* starBoss(bool initialise = true, int life = 10)
    {
        OculMorth* boss = makeBoss(life, 10, {"star_attack_1"}, false);
        boss->addAction(new OculMorthStarAttack("star_attack_1", 0));
        lyr::Vector<lyr::String> names;
        for (const char* name : eyeTransitions) {
            boss->addAction(new lyrtest::TestOculMorthAction(name, &notes));
            names.push_back(name);
        }
        boss->setIntermediateActionNames(names);
        if (initialise) {
            boss->init({});
        } else {
            // init would have handed out the process and statics. An attack loaded without it
            // needs both, so they are set by hand here.
            for (const auto& entry : boss->actions()) {
                entry.second->setProcess(process);
            }
            boss->setStatics(statics());
        }
        return boss;
    }
    static OculMorthStarAttack* attack(OculMorth* boss)
    {
        // The cast is unchecked. It holds because starBoss() registers an OculMorthStarAttack
        // under this name.
        return static_cast<OculMorthStarAttack*>(boss->action("star_attack_1"));
    }
    // The clock moves first, then the frame is run, then the bosses are processed. An animation
    // that ends in this step is therefore already finished when the attack looks at it, so the
    // ball's end and the start of the growth fall into the same step.
    void step(double ms)
    {
        clock.advance(ms);
        frame();
        process->bossList()->process();
    }
    /// Runs until the ball has ended (both instances finished) and the next frame has taken the attack on.
    void throughTheBall()
    {
        for (int i = 0; i < 20; ++i) {
            step(50);
        }
    }
    int count(const char* sound) const
    {
        const std::vector<std::string>& sounds = gameplayCalls().sounds;
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
    /// The eye transitions started since the last call.
    Strings eyesOpened()
    {
        Strings opened;
        for (const std::string& note : take()) {
            if (note.rfind("start intermediate_transition_to_eye_", 0) == 0) {
                // Drops the six characters of "start " and leaves the bare action name, which can
                // be compared with eyeTransitions.
                opened.push_back(note.substr(6));
            }
        }
        return opened;
    }
    static picojson::value record(const std::string& json)
    {
        return picojson::parse_string(json);
    }
    // findLayer gives a negative index for a node that is not in the scene. It takes a non-const
    // pointer, hence the cast; the star is not changed.
    bool inScene(const OculMorthStar* star) const { return scene->findLayer(const_cast<OculMorthStar*>(star)) >= 0; }

    int orb = -1;
    lyr::Ref<lyr::Sprite2D> playerSprite;
    lyr::Ref<lyr::p2d::Body> hurt;
};

// The expected angle is pi/2 + 2 pi * turns * t / spinTime, brought back into one turn. With two
// turns in 1000 ms, t = 250 is half a turn and gives 3 pi/2, while t = 500 is a whole turn and
// gives pi/2 again. The tiny spin times check the lower limit of 0.01 ms, which keeps the division
// away from zero: 0.0025 / 0.01 is a quarter turn.
TEST_F(OculMorthStarTest, TheAngleMakesTheTurnsOfTheSpinFromAQuarter)
{
    struct Row
    {
        const char* name;
        double spinTime;
        unsigned int turns;
        double t;
        double angle;
    };
    const Row rows[] = {
        {"t 0", 1000, 1, 0, M_PI / 2},
        {"a quarter of a one-turn spin", 1000, 1, 250, M_PI},
        {"a quarter of a two-turn spin", 1000, 2, 250, 3 * M_PI / 2},
        {"turn count 0 counts as 1", 1000, 0, 250, M_PI},
        {"the end of a turn starts the next at pi/2", 1000, 2, 500, M_PI / 2},
        {"spin time 0 counts as 0.01 ms", 0, 1, 0.0025, M_PI},
        {"spin time 0.005 counts as 0.01 ms", 0.005, 1, 0.005, 3 * M_PI / 2},
    };
    OculMorth* boss = starBoss(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OculMorthStarAttackOptions options = tuning();
        options.spinTime = row.spinTime;
        options.turnCount = row.turns;
        statics()->setStarAttackOptions(0, options);
        // Phase 4 is the finished attack, so the load starts neither ball nor star and only the
        // angle formula is under test.
        attack(boss)->load(boss, record("{\"current_state\": 4}"), lyr::Size2D(800, 600), nullptr);
        EXPECT_NEAR(attack(boss)->computeStarAngle(row.t), row.angle, 1e-9);
    }
}

// Calls tryEmitBullets with chosen times to imitate a long frame. Each ring has to be placed as if
// it had left the star at its due time, not at the time of the late frame.
TEST_F(OculMorthStarTest, RingsMissedBetweenFramesAreAllEmittedWhereTheyWouldBeByNow)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttackOptions options = tuning();
    options.bulletInterval = 500;
    statics()->setStarAttackOptions(0, options);
    OculMorthStarAttack* star = attack(boss);
    star->load(boss, record("{\"current_state\": 2, \"time\": 0}"), lyr::Size2D(800, 600), nullptr);
    // The record holds no pivot, so the star takes the boss's middle at (400, 400). The ring
    // positions below are measured from this point and this radius.
    ASSERT_EQ(star->star()->pivotPoint(), Point2D(400, 400));
    ASSERT_EQ(star->star()->radius(), 50);
    star->tryEmitBullets(400);
    EXPECT_TRUE(gameplayCalls().spawned_bullets.empty());
    EXPECT_EQ(count("sounds/bullet"), 0);
    star->tryEmitBullets(1250);
    EXPECT_EQ(count("sounds/bullet"), 1) << "one sound for the frame";
    EXPECT_EQ(star->bulletWave(), 2);
    const auto& spawned = gameplayCalls().spawned_bullets;
    ASSERT_EQ(spawned.size(), 10u);
    for (size_t k = 0; k < spawned.size(); ++k) {
        // The first five bullets belong to the ring due at 500 ms, the next five to the one due at
        // 1000 ms.
        const double due = k < 5 ? 500 : 1000;
        const double a = star->computeStarAngle(due) + double(k % 5) * 2 * M_PI / 5;
        // A bullet starts on the star's rim and has flown since its due time. At 1250 ms the first
        // ring has flown 750 ms at 100 px/s and lies 50 + 75 = 125 from the middle, the second 50
        // + 25 = 75. Both due times fall on whole turns, so bullet 0 is at (400, 525) and bullet 5
        // at (400, 475).
        const double r = 50 + (1250 - due) / 1000 * 100;
        SCOPED_TRACE("bullet " + std::to_string(k));
        EXPECT_EQ(spawned[k].type, orb);
        EXPECT_NEAR(spawned[k].position.x(), 400 + r * std::cos(a), 1e-9);
        EXPECT_NEAR(spawned[k].position.y(), 400 + r * std::sin(a), 1e-9);
        EXPECT_NEAR(spawned[k].velocity.x(), 100 * std::cos(a), 1e-9);
        EXPECT_NEAR(spawned[k].velocity.y(), 100 * std::sin(a), 1e-9);
    }
    EXPECT_EQ(process->bulletRegistry()->activeBullets().size(), 10u) << "the registry's bullets";

    // Below 1 ms a ring per millisecond; an unregistered type spawns nothing but the frame still sounds.
    gameplayCalls().clear();
    options.bulletInterval = 0.5;
    statics()->setStarAttackOptions(0, options);
    // Loading again also takes the ring count back to 0, as the record has no bullet_wave. With
    // the old count of 2 only the third ring would be due.
    star->load(boss, record("{\"current_state\": 2, \"time\": 0}"), lyr::Size2D(800, 600), nullptr);
    star->tryEmitBullets(3);
    // An interval of 0.5 is raised to 1 ms, so 3 ms give three rings of five bullets. Taken as it
    // stands it would give six rings and 30 bullets.
    EXPECT_EQ(gameplayCalls().spawned_bullets.size(), 15u);
    EXPECT_EQ(star->bulletWave(), 3);
    options.bulletType = "missing";
    statics()->setStarAttackOptions(0, options);
    star->load(boss, record("{\"current_state\": 2, \"time\": 0}"), lyr::Size2D(800, 600), nullptr);
    gameplayCalls().clear();
    star->tryEmitBullets(3);
    EXPECT_TRUE(gameplayCalls().spawned_bullets.empty());
    EXPECT_EQ(count("sounds/bullet"), 1);
}

// Follows one attack through every phase with the boss driving it. The steps are chosen to land
// between or exactly on the phase limits, so changing a time in the setup or in tuning() shifts
// the expectations below it.
TEST_F(OculMorthStarTest, TheAttackRunsFromTheBallToTheFallAndWaitsForAnOpenEye)
{
    OculMorth* boss = starBoss();
    OculMorthStarAttack* star = attack(boss);
    game::bosses::OculMorthAnimations* animations = statics()->animations();
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Ball);
    EXPECT_EQ(count("sounds/om_star_transform"), 1);
    EXPECT_GE(renderer->animations()->find(animations->mainBallInstance()), 0);
    EXPECT_GE(renderer->animations()->find(animations->underlayBallInstance()), 0);
    EXPECT_EQ(statics()->mainSprite()->visible(), true);
    step(0);
    // 650 ms lies between the main ball's 600 and the underlay's 800, the only stretch in which
    // one has ended and the other has not. The attack must stay in the ball phase until both are
    // done.
    step(650);
    EXPECT_TRUE(star->mainFinished());
    EXPECT_FALSE(star->underlayFinished()) << "the underlay's 800 ms ball still rolls";
    EXPECT_FALSE(statics()->mainSprite()->visible()) << "the ended ball hides its sprite";
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Ball);
    // Empties the notes, so that the eye counted below was opened by the next step.
    take();
    step(200);
    EXPECT_TRUE(star->underlayFinished());
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Grow);
    EXPECT_EQ(boss->currentVisualizationState(), 62u);
    EXPECT_EQ(boss->mainCurrentInstance(), nullptr);
    EXPECT_EQ(eyesOpened().size(), 1u) << "an eye opens as the star comes out";
    EXPECT_TRUE(boss->isRunningIntermediateAction());
    EXPECT_TRUE(inScene(star->star()));
    EXPECT_EQ(star->star()->pivotPoint(), Point2D(400, 400));
    EXPECT_EQ(star->star()->radius(), 0);
    EXPECT_EQ(count("sounds/om_star_pwrup"), 1);

    // Growth: radius and quarter turn with t; the middle followed.
    statics()->mainSprite()->moveTo(Point2D(410, 400));
    step(250);
    // Half of the 500 ms growth gives half of the radius 50 and half of a quarter turn. The growth
    // thus ends at pi/2, the angle at which the spin begins, and the star does not jump between
    // the phases.
    EXPECT_NEAR(star->star()->radius(), 25, 1e-9);
    EXPECT_NEAR(star->star()->angle(), M_PI / 4, 1e-9);
    EXPECT_EQ(star->star()->pivotPoint(), Point2D(410, 400));
    statics()->mainSprite()->moveTo(Point2D(400, 400));
    step(250);
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Spin);
    EXPECT_EQ(star->star()->radius(), 50);
    irrklang::ISound* loop = star->loopedSound();
    ASSERT_NE(loop, nullptr);
    // The extra reference keeps the sound object alive after the attack lets go of it, so
    // isFinished() can still be asked. Each grab() in these tests needs its own drop().
    loop->grab();
    EXPECT_FALSE(loop->isFinished());

    // Spin: rings every 250 ms up to and with the one due at the spin's end, then the fall in the same frame.
    step(600);
    // 600 ms into the spin the rings due at 250 and 500 are out and the one due at 750 is not.
    EXPECT_EQ(star->bulletWave(), 2);
    EXPECT_EQ(gameplayCalls().spawned_bullets.size(), 10u);
    step(400);
    EXPECT_EQ(gameplayCalls().spawned_bullets.size(), 20u) << "rings at 750 and 1000";
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Fall);
    EXPECT_TRUE(loop->isFinished()) << "the spin's loop gave way to the fall's";
    loop->drop();
    loop = star->loopedSound();
    ASSERT_NE(loop, nullptr);
    loop->grab();
    // The spin's last frame goes straight on into the fall and moves the star by one frame's 100
    // px, from 400 to 300, instead of leaving it still for a frame.
    EXPECT_NEAR(star->star()->pivotPoint().y(), 300, 1e-9) << "the first fall frame ran in the spin's last";
    EXPECT_EQ(process->playerBodyPosition(), Point2D(100, 50));
    EXPECT_NEAR(star->star()->pivotPoint().x(), 400, 1e-9) << "from where the growth left it, towards the player";

    // The fall ends once the star is wholly below the bottom; the open eye is waited for.
    for (int i = 0; i < 4; ++i) {
        step(17);
    }
    EXPECT_NEAR(star->star()->pivotPoint().y(), -100, 1e-9);
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Fall);
    // At -100 with radius 50 the star's top is at -50, already below the bottom edge. The phase
    // still ends only in the frame after the one that took it there.
    step(17);
    EXPECT_EQ(star->phase(), OculMorthStarAttack::Done);
    EXPECT_FALSE(inScene(star->star()));
    EXPECT_TRUE(loop->isFinished());
    loop->drop();
    EXPECT_EQ(star->loopedSound(), nullptr);
    EXPECT_FALSE(star->finished());
    EXPECT_EQ(boss->currentAction(), star) << "waiting for the open eye";
    // Ending the eye makes the attack report finished at once, but the boss lets go of it and
    // schedules the next action only when it is processed again.
    static_cast<lyrtest::TestOculMorthAction*>(boss->intermediateAction())->finish();
    EXPECT_TRUE(star->finished());
    step(17);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(pending("oculmorth_action"), 1);
}

TEST_F(OculMorthStarTest, TheStarNeverDriftsWhileThePlayerIsBelowIt)
{
    // The tiny offset makes the check strict. Even a snap to the player's x would give 400.0000001
    // and fail the exact comparison with 400.
    hurt->setCurrentPosition(Point2D(400 + 1e-7, 50));
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    // The boss did not go through the ball here, so it is given by hand the state it has in the
    // full run once the star is out.
    boss->setCurrentVisualizationState(62);
    star->load(boss, record("{\"current_state\": 3, \"time\": 0, \"pivot_point\": {\"x\": 400, \"y\": 500}}"),
               lyr::Size2D(800, 600), nullptr);
    star->startExecuting();
    for (int i = 0; i < 2; ++i) {
        // The attack is processed directly, because the boss was not initialised and has not
        // started it as its current action. Two frames of 100 px take the star from 500 to 300.
        clock.advance(17);
        star->process();
    }
    EXPECT_EQ(star->star()->pivotPoint().x(), 400);
    EXPECT_NEAR(star->star()->pivotPoint().y(), 300, 1e-9);
}

// Holds the looped sound to two rules: at most one loop plays for the attack, and the loop stops
// and continues with the game's pause.
TEST_F(OculMorthStarTest, LoopsFollowThePauseAndNeverDouble)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    boss->setCurrentVisualizationState(62);
    star->load(boss, record("{\"current_state\": 2, \"time\": 100}"), lyr::Size2D(800, 600),
               OculMorth::sequenceFinish());
    // The battle start executes the loaded spin, and a second start again: one loop held.
    star->startExecuting();
    irrklang::ISound* first = star->loopedSound();
    ASSERT_NE(first, nullptr);
    first->grab();
    star->startExecuting();
    irrklang::ISound* loop = star->loopedSound();
    ASSERT_NE(loop, nullptr);
    loop->grab();
    EXPECT_TRUE(first->isFinished()) << "the first loop stopped";
    EXPECT_FALSE(loop->isFinished());
    // One play for each startExecuting, so the load itself started none. The second start has to
    // stop the first loop, as otherwise two would play on and only the newer could still be
    // stopped.
    EXPECT_EQ(count("sounds/lightning_sound_3"), 2);

    game->setPaused(true);
    // Two things have to be paused: the game's pause holds the phase timer, and the attack's own
    // pause() holds the sound. The phase time is read after both and must stay the same over the
    // next 300 ms.
    star->pause();
    EXPECT_TRUE(loop->getIsPaused());
    const double t = star->phaseTime();
    step(300);
    EXPECT_EQ(star->phaseTime(), t) << "the timer paused with the game";
    game->setPaused(false);
    star->resume();
    EXPECT_FALSE(loop->getIsPaused());
    step(100);
    // Only the 100 ms after the resume are added. The 300 ms spent paused are not made up for, so
    // the star does not leap ahead.
    EXPECT_NEAR(star->phaseTime(), t + 100, 1e-6);

    // Cancel stops the held loop.
    star->cancel(boss);
    EXPECT_TRUE(loop->isFinished());
    EXPECT_EQ(star->loopedSound(), nullptr);
    first->drop();
    loop->drop();
}

// Checks which phases answer a hit with an eye, and that a hit during a running transition is kept
// for later instead of starting a second one beside it.
TEST_F(OculMorthStarTest, HitsOpenOneEyeAtATimeWhileTheStarIsOut)
{
    // The attack is the boss's current action, so the end of an eye transition reaches it.
    OculMorth* boss = starBoss();
    OculMorthStarAttack* star = attack(boss);
    struct Row
    {
        const char* name;
        unsigned int phase;
        bool opens;
    };
    const Row rows[] = {{"ball", 0, false}, {"grow", 1, true}, {"spin", 2, true}, {"fall", 3, true}, {"done", 4, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same attack is loaded again for each phase. The records name no last eye, so a row
        // does not depend on which eye the row before opened.
        star->load(boss,
                   record("{\"current_state\": " + std::to_string(row.phase) +
                          ", \"time\": 0, \"pivot_point\": {\"x\": 400, \"y\": 500}}"),
                   lyr::Size2D(800, 600), nullptr);
        take();
        star->onDamageTaken(1);
        const Strings opened = eyesOpened();
        EXPECT_EQ(opened.size(), row.opens ? 1u : 0u);
        EXPECT_EQ(star->damageTaken(), 0u) << "the hits are not counted";
        if (!row.opens) {
            continue;
        }
        // A hit while the eye opens marks one pending; it opens when the first ends, and not the same eye.
        star->onDamageTaken(1);
        EXPECT_TRUE(star->transitionPending());
        EXPECT_TRUE(eyesOpened().empty());
        static_cast<lyrtest::TestOculMorthAction*>(boss->intermediateAction())->finish();
        const Strings next = eyesOpened();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_NE(next[0], opened[0]);
        EXPECT_FALSE(star->transitionPending());
        // Ends the second eye as well, so that no transition is running when the next row starts.
        static_cast<lyrtest::TestOculMorthAction*>(boss->intermediateAction())->finish();
        EXPECT_TRUE(eyesOpened().empty()) << "nothing pending";
    }

    // Over many draws the same eye never opens twice in a row.
    star->load(boss, record("{\"current_state\": 2, \"time\": 0}"), lyr::Size2D(800, 600), nullptr);
    std::string last;
    std::vector<int> seen(5, 0);
    // Each round ends its transition before the next hit, so every hit opens an eye at once. If
    // the other four eyes are equally likely, the chance that one stays unseen over 200 draws is
    // negligible, so the check that every eye opens does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        star->onDamageTaken(1);
        const Strings opened = eyesOpened();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0], last);
        last = opened[0];
        EXPECT_EQ(std::string(eyeTransitions[star->lastTransitionIndex().value()]), last);
        ++seen[star->lastTransitionIndex().value()];
        static_cast<lyrtest::TestOculMorthAction*>(boss->intermediateAction())->finish();
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n > 0; })) << "every eye opens";
}

TEST_F(OculMorthStarTest, TheCirclesGrowSpinAndFadeAndTheLightningsFlashInBetween)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    star->load(boss, record("{\"current_state\": 4}"), lyr::Size2D(800, 600), nullptr);
    sfx::Vesk2BossBKNode* background = process->vesk2BossBKNode();
    // The lightnings are switched off first, so the first row does not depend on how the
    // background left them.
    for (lyr::Sprite2D* sprite : background->lightningSprites()) {
        sprite->setVisible(false);
    }
    const auto lightningsOn = [background] {
        const auto& sprites = background->lightningSprites();
        return std::all_of(sprites.begin(), sprites.end(), [](lyr::Sprite2D* s) { return s->visible(); });
    };
    // Not simply the opposite of lightningsOn: a state with only some lightnings visible fails
    // both checks.
    const auto lightningsOff = [background] {
        const auto& sprites = background->lightningSprites();
        return std::none_of(sprites.begin(), sprites.end(), [](lyr::Sprite2D* s) { return s->visible(); });
    };
    // Expected look of the circles at one moment of the ball. The frame is the elapsed time
    // divided by 100, modulo 4: 900 ms is step 9, frame 1, 62 wide. The scale rises over the first
    // 200 ms and falls over the last 200, so 900 ms gives (1000 - 900) / 200 = 0.5. Alpha runs the
    // other way, with 255 transparent and 0 opaque. At the end the circles are hidden and reset to
    // frame 0 at full size.
    struct Row
    {
        const char* name;
        double elapsed;
        bool shown;
        double width;  // 60 + 2k at scale s
        double scale;
        int alpha;
        bool lightnings;
    };
    // Ball of 1000 ms, power-up 200 ms, 100 ms a frame over four frames.
    const Row rows[] = {
        {"at 0: no size, transparent", 0, true, 60, 0, 255, false},
        {"half the power-up", 100, true, 62, 0.5, 127, false},
        {"the middle", 500, true, 62, 1, 0, true},
        {"half the last power-up", 900, true, 62, 0.5, 127, false},
        {"the end", 1000, false, 60, 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        star->computeMagicCirclesAndLightningState(row.elapsed, 1000);
        for (lyr::Sprite2D* circle : statics()->magicCircles()) {
            EXPECT_EQ(circle->visible(), row.shown);
            EXPECT_NEAR(circle->size().width, row.width * row.scale, 1e-9);
            EXPECT_NEAR(circle->size().height, 60 * row.scale, 1e-9);
            EXPECT_EQ(circle->color().a(), row.alpha);
            EXPECT_EQ(circle->texture(), texture);
        }
        EXPECT_TRUE(row.lightnings ? lightningsOn() : lightningsOff());
    }
    // The frame cycles with the elapsed time: 250 ms is frame 2 (64 wide), 450 ms frame 0 again.
    star->computeMagicCirclesAndLightningState(250, 1000);
    EXPECT_NEAR(statics()->magicCircles()[0]->size().width, 64, 1e-9);
    star->computeMagicCirclesAndLightningState(450, 1000);
    EXPECT_NEAR(statics()->magicCircles()[0]->size().width, 60, 1e-9);
}

// Several parts of the star can touch the player in one check, as at the middle where the
// lightnings meet, yet only one life may be taken.
TEST_F(OculMorthStarTest, ABallOrALightningHurtsThePlayerOnceAFrame)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    struct Row
    {
        const char* name;
        Point2D player;
        bool invincible;
        size_t hurts;
    };
    // The star at (400, 300), radius 50, angle pi/2 at the fall's start: ball 0 at (400, 350).
    const Row rows[] = {
        {"on a ball", Point2D(400, 355), false, 1},
        {"at the middle, on the lightnings only", Point2D(400, 300), false, 1},
        {"beside the star", Point2D(100, 50), false, 0},
        {"on a ball, invincible", Point2D(400, 355), true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fall starts after two whole turns, so at time 0 the angle is pi/2 and ball 0 stands
        // straight above the pivot. The player at (400, 355) is 5 px from that ball's centre, well
        // within the hurt body's radius of 10.
        star->load(boss, record("{\"current_state\": 3, \"time\": 0, \"pivot_point\": {\"x\": 400, \"y\": 300}}"),
                   lyr::Size2D(800, 600), nullptr);
        hurt->setCurrentPosition(row.player);
        // Lives left: a hit makes the player invincible instead of frozen.
        gameplayCalls().no_life_left = false;
        if (row.invincible) {
            // The player is made invincible by a real hit. The life it costs is recorded too, so
            // the calls are cleared afterwards and only the star's own hurt is counted.
            game->player()->tryTakeAbstractDamage();
            ASSERT_TRUE(game->player()->isInvincible());
        }
        gameplayCalls().clear();
        // Set again after clear(), so that the star's hit also finds a player with lives left.
        gameplayCalls().no_life_left = false;
        star->checkStarCollisions();
        EXPECT_EQ(gameplayCalls().decrement_life.size(), row.hurts);
        // The player's invincibility runs out before the next row.
        clock.advance(100000);
        EXPECT_FALSE(game->player()->isInvincible());
    }
}

// Loads a record of each phase and expects save() to give back the same one. The records also show
// which keys belong to which phase: the ball saves two times in place of one, only the fall saves
// a pivot, and ltia_value is present only when ltia_exists is true.
TEST_F(OculMorthStarTest, EachPhaseIsSavedAndLoaded)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    struct Row
    {
        const char* name;
        std::string json;
    };
    const Row rows[] = {
        {"ball, main ended", "{\"current_state\": 0, \"main_start_time\": 1600, \"underlay_start_time\": 300,"
                             " \"took_damage\": false, \"ltia_exists\": false, \"damage_taken\": 0,"
                             " \"bullet_wave\": 0}"},
        {"grow", "{\"current_state\": 1, \"time\": 200, \"took_damage\": true, \"ltia_exists\": true,"
                 " \"ltia_value\": 3, \"damage_taken\": 2, \"bullet_wave\": 0}"},
        {"spin", "{\"current_state\": 2, \"time\": 300, \"took_damage\": false, \"ltia_exists\": true,"
                 " \"ltia_value\": 0, \"damage_taken\": 0, \"bullet_wave\": 1}"},
        {"fall", "{\"current_state\": 3, \"time\": 50, \"pivot_point\": {\"x\": 390, \"y\": 250},"
                 " \"took_damage\": false, \"ltia_exists\": false, \"damage_taken\": 0, \"bullet_wave\": 0}"},
        {"done", "{\"current_state\": 4, \"took_damage\": false, \"ltia_exists\": true, \"ltia_value\": 4,"
                 " \"damage_taken\": 0, \"bullet_wave\": 0}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const picojson::value saved = record(row.json);
        star->load(boss, saved, lyr::Size2D(800, 600), nullptr);
        // The clock does not move between load and save, so the saved times must equal the loaded
        // ones. The texts can be compared directly because picojson keeps an object's keys sorted,
        // whatever order the record was written in.
        picojson::value again = star->save();
        EXPECT_EQ(again.serialize(), saved.serialize()) << "saved as loaded";
    }
    // A ball whose main part ended loads with that flag; the one left rolls on from its time.
    star->load(boss, record(rows[0].json), lyr::Size2D(800, 600), nullptr);
    // 1600 is past the main ball's 600 ms and 300 is short of the underlay's 800, so only the main
    // one counts as ended.
    EXPECT_TRUE(star->mainFinished());
    EXPECT_FALSE(star->underlayFinished());
    // A grown star waits hidden for its re-pivot; the first frame shows it on the middle.
    star->load(boss, record(rows[1].json), lyr::Size2D(800, 600), nullptr);
    EXPECT_TRUE(inScene(star->star()));
    EXPECT_FALSE(star->star()->visible());
    // 200 of 500 ms of growth give 20 of the radius 50. The radius is not in the record but worked
    // out from the time.
    EXPECT_NEAR(star->star()->radius(), 20, 1e-9);
    statics()->mainSprite()->moveTo(Point2D(420, 380));
    star->process();
    EXPECT_TRUE(star->star()->visible());
    EXPECT_EQ(star->star()->pivotPoint(), Point2D(420, 380));
    statics()->mainSprite()->moveTo(Point2D(400, 400));
}

// Covers records that do not fit as they are: one saved at another screen size, ones with missing
// or needless keys, one with an unknown phase and one that is not an object.
TEST_F(OculMorthStarTest, ALoadedRecordIsRescaledReadWithDefaultsAndAnUnknownPhaseStartsOver)
{
    OculMorth* boss = starBoss(false);
    OculMorthStarAttack* star = attack(boss);
    // Saved at 400 x 300 on this 800 x 600 renderer: the pivot doubles.
    star->load(boss, record("{\"current_state\": 3, \"time\": 10, \"pivot_point\": {\"x\": 195, \"y\": 120.5}}"),
               lyr::Size2D(400, 300), nullptr);
    // Positions are scaled by the ratio of the present size to the saved one: 800 / 400 = 2 turns
    // 195 into 390, and 600 / 300 = 2 turns 120.5 into 241.
    EXPECT_EQ(star->star()->pivotPoint(), Point2D(390, 241));
    EXPECT_TRUE(star->star()->visible());
    // The fall keeps turning at the spin's rate. Its angle is that of the spin at 1000 + 10 ms, so
    // a loaded star goes on from where it was and does not start again at pi/2.
    EXPECT_NEAR(star->star()->angle(), star->computeStarAngle(1010), 1e-9);

    struct Row
    {
        const char* name;
        std::string json;
        unsigned int phase;
        bool hasIndex;
        unsigned int index;
        bool warned;
    };
    const Row rows[] = {
        {"ltia without a value", "{\"current_state\": 4, \"ltia_exists\": true}", 4, true, 0, false},
        {"ltia with a value", "{\"current_state\": 4, \"ltia_exists\": true, \"ltia_value\": 2}", 4, true, 2, false},
        {"no ltia", "{\"current_state\": 4, \"ltia_value\": 2}", 4, false, 0, false},
        {"phase 9", "{\"current_state\": 9}", 0, false, 0, true},
        {"not an object", "[1, 2]", 0, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so a warning from one record does not count for the next. Only
        // the unknown phase number warns; the array falls back to the ball silently.
        gametesting::LogCapture log;
        star->load(boss, record(row.json), lyr::Size2D(800, 600), nullptr);
        EXPECT_EQ(star->phase(), row.phase);
        EXPECT_EQ(star->lastTransitionIndex().exists(), row.hasIndex);
        if (row.hasIndex) {
            EXPECT_EQ(star->lastTransitionIndex().value(), row.index);
        }
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), row.warned ? 1u : 0u);
    }
}

// Whatever phase it stops, a cancel has to leave the boss in the same idle state: both middle
// sprites visible, the idle animation running, no star, circles, lightnings or loop.
TEST_F(OculMorthStarTest, CancelShowsTheMiddleAndTheFiveEyesInEveryPhase)
{
    for (unsigned int phase = 0; phase <= 4; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        OculMorth* boss = starBoss();
        OculMorthStarAttack* star = attack(boss);
        game::bosses::OculMorthAnimations* animations = statics()->animations();
        step(0);
        // The steps add up, each block taking the attack one phase further. The growth has had
        // about 300 ms after the first block, the next 450 take it past its 500, and 1000 more end
        // the spin.
        if (phase > 0) {
            throughTheBall();
            step(100);
        }
        if (phase > 1) {
            step(450);
        }
        if (phase > 2) {
            step(1000);
        }
        if (phase > 3) {
            // Five fall frames take the star out of the scene and end the phase, and the sixth is
            // to spare. The attack then waits in the done phase for the open eye, so it is still
            // the current action when it is cancelled.
            for (int i = 0; i < 6; ++i) {
                step(17);
            }
        }
        ASSERT_EQ(star->phase(), phase);
        // There is not a loop in every phase, so the reference is taken and given back only if
        // there is one.
        irrklang::ISound* loop = star->loopedSound();
        if (loop) {
            loop->grab();
        }
        boss->cancelAndExecuteNow("nothing", [] {});
        EXPECT_EQ(boss->currentAction(), nullptr);
        EXPECT_TRUE(statics()->mainSprite()->visible());
        EXPECT_TRUE(statics()->mainUnderlaySprite()->visible());
        EXPECT_EQ(boss->currentVisualizationState(), 63u);
        EXPECT_FALSE(boss->isChangingVisualizationState());
        EXPECT_EQ(boss->mainCurrentInstance(), animations->mainIdleInstance());
        EXPECT_GE(renderer->animations()->find(animations->mainIdleInstance()), 0);
        if (phase == 0) {
            EXPECT_LT(renderer->animations()->find(animations->mainBallInstance()), 0);
        }
        for (lyr::Sprite2D* circle : statics()->magicCircles()) {
            EXPECT_FALSE(circle->visible());
        }
        for (lyr::Sprite2D* lightning : process->vesk2BossBKNode()->lightningSprites()) {
            EXPECT_FALSE(lightning->visible());
        }
        EXPECT_FALSE(inScene(star->star()));
        EXPECT_EQ(star->loopedSound(), nullptr);
        if (loop) {
            EXPECT_TRUE(loop->isFinished());
            loop->drop();
        }
        // A cancelled ball is left out, as the star, and with it the first eye transition, has not
        // come out by then.
        if (phase > 0) {
            for (game::bosses::EyeStateIndex eye : game::bosses::FiveEyes) {
                EXPECT_EQ(boss->eyeBehaviourStates()[eye], (game::bosses::EyeBehaviourState{false, 0.0f, true}));
            }
        }
        // Each round makes its own boss, so the old one is removed first. The boss and star
        // pointers of this round are not used after this.
        process->bossList()->clear();
    }
}

// The boss released during the ball and during the fall: the ball's end runs no callback of the deleted attack, and
// the star is not drawn on.
TEST_F(OculMorthStarTest, AnAttackDeletedMidwayLeavesNothingBehind)
{
    OculMorth* boss = starBoss();
    step(0);
    step(100);
    boss->releaseSprites(game.get());
    for (int i = 0; i < 20; ++i) {
        // Runs on for 1000 ms, past the end of both balls, so that a callback still tied to the
        // released attack would be called here.
        step(50);
    }
    EXPECT_LT(renderer->animations()->find(statics()->animations()->mainBallInstance()), 0);
    process->bossList()->clear();

    boss = starBoss();
    OculMorthStarAttack* star = attack(boss);
    throughTheBall();
    step(100);
    step(450);
    step(1000);
    ASSERT_EQ(star->phase(), OculMorthStarAttack::Fall);
    // The test's own reference keeps the node alive after the release, so looking for it in the
    // scene uses a valid pointer.
    lyr::Ref<OculMorthStar> node(star->star());
    irrklang::ISound* loop = star->loopedSound();
    ASSERT_NE(loop, nullptr);
    loop->grab();
    boss->releaseSprites(game.get());
    EXPECT_FALSE(inScene(node.get()));
    EXPECT_TRUE(loop->isFinished());
    loop->drop();
    // One more frame after the release, in which anything still registered for the star would be
    // drawn or processed.
    step(17);
}

// The boss killed by a hit with no on-death script, during the ball and during the fall: the list lets go of it with
// its actions at once.
TEST_F(OculMorthStarTest, AKillDuringTheBallOrTheFallLeavesNothingBehind)
{
    for (const bool falling : {false, true}) {
        SCOPED_TRACE(falling ? "during the fall" : "during the ball");
        // With a life of 1 the single hit below kills the boss.
        OculMorth* boss = starBoss(true, 1);
        OculMorthStarAttack* star = attack(boss);
        // The first kill ended the level's battle.
        battleStarted() = true;
        step(0);
        step(100);
        if (falling) {
            throughTheBall();
            step(600);
            step(1000);
            ASSERT_EQ(star->phase(), OculMorthStarAttack::Fall);
        }
        lyr::Ref<OculMorthStar> node(star->star());
        // The star is in the scene only in the falling round. This makes sure that the check after
        // the kill tests a removal there, and not a star that was absent from the start.
        EXPECT_EQ(inScene(node.get()), falling);
        // The kill releases the boss together with its actions, so boss and star must not be used
        // from here on. The lines below look only at the list, the statics and the node held by
        // reference.
        EXPECT_FALSE(boss->onBossHit(statics()->eyeBodies()[0])) << "the killing hit";
        EXPECT_TRUE(process->bossList()->bosses().empty()) << "released with its actions";
        EXPECT_FALSE(inScene(node.get()));
        for (int i = 0; i < 20; ++i) {
            step(50);
        }
        EXPECT_LT(renderer->animations()->find(statics()->animations()->mainBallInstance()), 0);
        EXPECT_FALSE(inScene(node.get()));
    }
}

} // namespace
