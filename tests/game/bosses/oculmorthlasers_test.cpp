// The second boss's lasers, the all-eyes sweep and the single-eye laser, on the fixture boss (five eyes, a 300 ms
// charge per magic circle, beams of 2 to 12 px with a 10 px collision width), timed by a manual clock.
#include "oculmorthtesting.h"

#include "game/bosses/oculmorthalleyeslaserattack.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthsingleeyelaser.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "db/jsonreaders.h"
#include "os/irrklang/irrklang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using game::bosses::EyeBehaviourState;
using game::bosses::OculMorth;
using game::bosses::OculMorthAction;
using game::bosses::OculMorthAllEyesLaserAttack;
using game::bosses::OculMorthBeam;
using game::bosses::OculMorthSingleEyeLaser;
using gametesting::gameplayCalls;
using gametesting::LogCapture;
using lyr::Point2D;
using Strings = std::vector<std::string>;

/// Where the beam's line meets the floor (y = 0).
double floorX(const OculMorthBeam* beam)
{
    // Follows the beam from its origin until it has gone down by the origin's height. From (280,
    // 460) with a direction parallel to (-280, -460) the result is 0. The direction must point
    // downwards: a level one would divide by zero.
    const Point2D o = beam->origin();
    const Point2D d = beam->direction();
    return o.x() + d.x() * (o.y() / -d.y());
}

// The shapes passed in are built around (0, 0), so the body's position alone decides where they
// lie in the world.
lyr::Ref<lyr::p2d::Body> bodyOf(lyr::p2d::CollisionShape* shape, const Point2D& at)
{
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(shape);
    body->setWeight(lyr::p2d::Weight::infinite());
    body->setCurrentPosition(at);
    return body;
}

// Drives the actions by hand. run() or load() starts one, at() moves the clock and steps it, and
// now holds the time last reached. Tests check the beams, the charge animations, the recorded
// sounds and the finishes counter.
class OculMorthLasersTest : public gametesting::OculMorthTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first: the tree, statics, scene, process and game used below
        // come from it.
        OculMorthTest::SetUp();
        // A tone of its own for the power-up, since one test resumes that sound at 500 ms and
        // reads the position back. The process id keeps parallel runs apart.
        long_tone = std::filesystem::temp_directory_path() /
                    ("zelt_oculmorth_lasers_" + std::to_string(::getpid()) + ".wav");
        ASSERT_TRUE(lyrtest::writeTone(long_tone.string(), {lyrtest::kWav16, 1, 44100, 2.0}));
        addSound("sounds/om_lightning_pwrup", long_tone);
        for (const char* name : {"sounds/om_laser_start", "sounds/lightning_sound_3", "sounds/bullet"}) {
            addSound(name, tone);
        }
        // The two toggle functions only count their calls here, which yellow() and green() read
        // back. The second table supplies the constants of the player's movement and damage, among
        // them the 1500 ms of invincibility that the damage test waits out.
        script("game.OculMorthBossFight.yellow = 0; game.OculMorthBossFight.green = 0;"
               "game.OculMorthBossFight.toggleYellowState = function() { this.yellow++; };"
               "game.OculMorthBossFight.toggleGreenState = function() { this.green++; };"
               "game.GameplayProcess = {defaultScreenHeight: 768, defaultHorizontalSpeed: 384,"
               " maxDamageFrameTime: 250, maxInvincibilityTimeAfterDamage: 1500, slideKickHorizontalSpeed: 448,"
               " slideKickDuration: 400, deflectBallRestitutionCoefficient: 1, defaultPunchVerticalForcePower: 300,"
               " defaultBallSpeedFixY: 560};");
        game::bosses::OculMorthStatics* s = statics();
        frameOf("beam/top", 12, 20);
        frameOf("beam/body", 12, 16);
        ASSERT_TRUE(s->animations()->setBeamProperties(renderer, "beam/top", {"beam/body"}, 400, 1000, 12, 2, 10, 0,
                                                       0));
        charge = lyr::Ref<lyr::animations::Rotate>(new lyr::animations::Rotate());
        charge->setMinAngle(0);
        charge->setMaxAngle(1);
        charge->setTime(300);
        // Hidden from the start, so a circle seen later was shown by its charge.
        for (lyr::Sprite2D* circle : s->magicCircles()) {
            circle->setVisible(false);
        }
        s->animations()->setMagicCircleChargeAnimation(charge.get(), s->magicCircles());
        *s->allEyesLaserAttackOptions() = {500, 4000, 2, 0.6, "orb", 100, 3};
        *s->singleEyeLaserOptions() = {2000, 100};
        // The attack's options name this type. With a name that is not registered the fan would
        // fire no bullets.
        process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings());

        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        player->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(player.get());
        // Without a hurt body the beams have nothing to test against, so only a test that sets one
        // can see damage.
        game->player()->setBodies(nullptr, nullptr);
        game->player()->init(player.get(), false);

        boss = makeBoss(5, 5, {}, false);
        boss->setStatics(s);
        // Every eye starts out looking to the middle, so a test can tell that a beam has turned
        // it.
        for (auto index : game::bosses::FiveEyes) {
            boss->eyeBehaviourStates().insert(index, EyeBehaviourState{false, 0, true});
        }
        // Drops whatever the set-up recorded, so the tests can compare complete lists of sounds.
        gameplayCalls().clear();
    }
    void TearDown() override
    {
        // Bullets and bosses go while the process is still there, and the player lets go of its
        // sprite before the base class takes the game down.
        process->bulletRegistry()->killAllBullets();
        process->bossList()->clear();
        game->player()->setBodies(nullptr, nullptr);
        game->player()->init(nullptr, false);
        OculMorthTest::TearDown();
        std::filesystem::remove(long_tone);
    }
    void addSound(const char* name, const std::filesystem::path& file)
    {
        // If loading fails, the assertion leaves this helper before the sound is registered, so
        // the name stays unknown to the tree.
        auto* sound = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile resource{lyr::String(file.string())};
        ASSERT_TRUE(sound->load(resource, nullptr, picojson::value()));
        renderer->tree("")->root()->addResource(name, sound, true);
    }
    bool soundPlays(const char* name) const
    {
        // Asks the sound resource rather than the handle from firingSound(), so it still works
        // when the beams no longer have a handle.
        return renderer->tree("")->get<lyr::irrklang::Sound>(name)->isPlaying();
    }
    /// Names played since the fixture was set up, only the lasers' own.
    Strings sounds() const
    {
        Strings out;
        for (const std::string& name : gameplayCalls().sounds) {
            if (name != "sounds/death1") {
                out.push_back(name);
            }
        }
        return out;
    }
    template <typename A>
    A* add(A* action)
    {
        // The process is set before the boss gets the action. The pointer comes back with its own
        // type so that tests can call phase(), beam() and beams() on it.
        action->setProcess(process);
        boss->addAction(action);
        return action;
    }
    /// Starts the action with an on-finish that counts, then one frame at time 0 (the charges begin).
    void run(OculMorthAction* action)
    {
        // Resets now but not the clock, so the times given to at() count from this start. The
        // action is started directly, not through the boss, which lets the test's own callback
        // count the finishes.
        finishes = 0;
        now = 0;
        action->start(boss, [this](OculMorth*) { ++finishes; });
        at(action, 0);
    }
    /// One frame at the time: the animations, then the action's step.
    void at(OculMorthAction* action, double time)
    {
        // Only the difference reaches the clock. The animations run before the action's step, so a
        // charge that ends in this frame is already over when process() looks at it.
        clock.advance(time - now);
        now = time;
        frame();
        action->process();
    }
    /// 10 ms frames until the phase; the time it was reached.
    template <typename A>
    double untilPhase(A* action, unsigned int phase)
    {
        // Returns at once if the action is already in the phase. Otherwise it gives up after 1000
        // frames, 10 seconds of clock, and the check below reports the phase it stuck in.
        for (int i = 0; i < 1000 && action->phase() != phase; ++i) {
            at(action, now + 10);
        }
        EXPECT_EQ(action->phase(), phase);
        return now;
    }
    // A sprite that is not in the scene has layer -1. The cast is there because findLayer takes a
    // non-const pointer; nothing is changed.
    bool shown(const OculMorthBeam* beam) const { return scene->findLayer(const_cast<OculMorthBeam*>(beam)) >= 0; }
    bool charging(unsigned int i) const
    {
        // Charges are looked up as the statics' instances, which all attacks on these statics
        // share. An earlier attack must be cancelled before another one's charges can be judged.
        return renderer->animations()->find(statics()->animations()->magicCircleChargeInstances()[i]) >= 0;
    }
    double yellow() { return game->evalAndGet<double>("game.OculMorthBossFight.yellow").value(); }
    double green() { return game->evalAndGet<double>("game.OculMorthBossFight.green").value(); }
    picojson::value json(const std::string& text) const { return picojson::parse_string(text); }

    std::filesystem::path long_tone;
    lyr::Ref<lyr::animations::Rotate> charge;
    lyr::Ref<lyr::Sprite2D> player;
    // Not owned here. The test that kills the boss sets this to null, since the object is gone by
    // then.
    OculMorth* boss = nullptr;
    int finishes = 0;
    // The clock time last reached by at(), counted from the latest reset to 0. Code that advances
    // the clock directly has to move it as well.
    double now = 0;
};

// Charge, power-up, a sweep of two 4000 ms periods and the fan 500 ms after it, on the clock.
TEST_F(OculMorthLasersTest, TheAllEyesAttackChargesWidensSweepsAndFiresAFan)
{
    LogCapture log;
    auto* attack = add(new OculMorthAllEyesLaserAttack());
    run(attack);
    EXPECT_EQ(attack->name(), "all_eyes_laser_attack");
    EXPECT_EQ(attack->phase(), 0u);
    EXPECT_EQ(yellow(), 1);
    EXPECT_EQ(sounds(), Strings{"sounds/om_laser_start"});
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_TRUE(charging(i));
        EXPECT_TRUE(statics()->magicCircles()[i]->visible()) << "shown when its charge starts";
        EXPECT_FALSE(shown(attack->beam(i)));
    }

    const double up = untilPhase(attack, 1);
    EXPECT_EQ(up, 310) << "the first frame past the charge's 300 ms";
    for (unsigned int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(statics()->magicCircles()[i]->visible()) << "hidden when its charge ends";
        ASSERT_TRUE(shown(attack->beam(i)));
        EXPECT_EQ(attack->beam(i)->width(), 2);
        EXPECT_EQ(attack->beam(i)->angle(), 0);
        EXPECT_EQ(attack->beam(i)->pivotPoint(), statics()->eyes()[i]->middle());
    }
    EXPECT_EQ(sounds(), (Strings{"sounds/om_laser_start", "sounds/om_lightning_pwrup"}));

    // The width follows trunc(2 + 10 p); at exactly the wind-up time the power-up still runs.
    at(attack, up + 500);
    EXPECT_EQ(attack->beam(3)->width(), 7);
    at(attack, up + 1000);
    EXPECT_EQ(attack->phase(), 1u);
    EXPECT_EQ(attack->beam(3)->width(), 12);
    at(attack, up + 1001);
    ASSERT_EQ(attack->phase(), 2u);
    const double fire = now;
    irrklang::ISound* loop = attack->beams().firingSound();
    ASSERT_NE(loop, nullptr);
    // The extra reference keeps the handle valid after the beams let go of it, so it can still be
    // asked whether it finished. The drop() below pairs with it.
    loop->grab();
    EXPECT_TRUE(loop->isLooped());

    // Beam 1 (eye at x 280) and beam 3 (x 520) in the four quarters of a period; beam 0 stays straight down.
    struct Quarter
    {
        double t;
        double beam1;
        double beam3;
    };
    // Beams 1 and 3 mirror each other about x = 400: 0 with 800, and 290 with 510. Both hang
    // straight down at the half and the end of a period, and 5000 repeats 1000 because the second
    // period has begun.
    const Quarter quarters[] = {{1000, 0, 800}, {2000, 280, 520}, {3000, 290, 510}, {4000, 280, 520},
                                {5000, 0, 800}};
    for (const Quarter& q : quarters) {
        SCOPED_TRACE(q.t);
        at(attack, fire + q.t);
        EXPECT_NEAR(floorX(attack->beam(1)), q.beam1, 1e-6);
        EXPECT_NEAR(floorX(attack->beam(3)), q.beam3, 1e-6);
        EXPECT_EQ(attack->beam(0)->angle(), 0);
        const EyeBehaviourState look = boss->eyeBehaviourStates()[game::bosses::ESI_LeftTop];
        EXPECT_FALSE(look.shouldTrack);
        EXPECT_FALSE(look.isMiddle);
        EXPECT_FLOAT_EQ(look.angle, static_cast<float>(attack->beam(1)->angle())) << "the eye follows its beam";
    }
    // Half-way through a quarter the angle is half-way (linear in the angle, not in x).
    at(attack, fire + 4500);
    // From 4000 to 5000 beam 1 turns from straight down to x = 0, about -0.547 rad. Half of that
    // angle meets the floor near x = 151, while a sweep linear in x would be at 140.
    EXPECT_NEAR(attack->beam(1)->angle(), std::atan2(0.0 - 280, 460) / 2, 1e-9);

    // The sweep ends at exactly 2 * 4000 ms. The charge and the power-up differ: they still run at
    // their exact time and end in the first frame after it.
    at(attack, fire + 7999);
    EXPECT_EQ(attack->phase(), 2u);
    EXPECT_TRUE(shown(attack->beam(4)));
    at(attack, fire + 8000);
    EXPECT_EQ(attack->phase(), 3u);
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_FALSE(shown(attack->beam(i)));
    }
    EXPECT_TRUE(loop->isFinished()) << "the firing loop stops with the sweep";
    EXPECT_EQ(attack->beams().firingSound(), nullptr);
    loop->drop();

    // The 500 ms wait counts from the end of the sweep, and reaching it exactly is enough.
    at(attack, fire + 8499);
    EXPECT_TRUE(process->bulletRegistry()->activeBullets().empty());
    EXPECT_FALSE(attack->finished());
    EXPECT_EQ(finishes, 0);
    at(attack, fire + 8500);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(attack->finished());
    // Three bullets from the middle of every eye.
    const auto& bullets = process->bulletRegistry()->activeBullets();
    ASSERT_EQ(bullets.size(), 15u);
    for (size_t i = 0; i < bullets.size(); ++i) {
        // Bullets come eye by eye, three at a time: numbers 0 to 2 belong to eye 0 and 12 to 14 to
        // eye 4. They have not moved yet in the frame that fires them.
        EXPECT_EQ(bullets[i].second->position(), statics()->eyes()[i / 3]->middle());
    }
    EXPECT_EQ(sounds().back(), "sounds/bullet");
    bool logged = false;
    for (const auto& line : log.lines()) {
        logged |= line.priority == lyr::log::DEBUG &&
                  line.text == "game::bosses::OculMorthAllEyesLaserAttack: spawned bullets!";
    }
    EXPECT_TRUE(logged);
    at(attack, fire + 9000);
    EXPECT_EQ(finishes, 1) << "the on-finish is called once";
    EXPECT_FALSE(soundPlays("sounds/lightning_sound_3"));
}

TEST_F(OculMorthLasersTest, TheAllEyesAttackWithoutChargesPowersUpInItsStart)
{
    // With an empty list of circles no charge end would ever arrive to move the attack on, so
    // start() has to enter the power-up itself and skips the charge's sound.
    statics()->animations()->setMagicCircleChargeAnimation(charge.get(), {});
    auto* attack = add(new OculMorthAllEyesLaserAttack());
    finishes = 0;
    attack->start(boss, [this](OculMorth*) { ++finishes; });
    EXPECT_EQ(attack->phase(), 1u);
    EXPECT_EQ(sounds(), Strings{"sounds/om_lightning_pwrup"});
    EXPECT_TRUE(shown(attack->beam(0)));

    // An unregistered bullet type fires nothing, and the attack still finishes.
    statics()->allEyesLaserAttackOptions()->bulletType = "no such bullet";
    now = 0;
    // One jump past the 1000 ms power-up. The sweep is timed from the frame that enters it, so
    // later times build on fire and not on the nominal 1000.
    at(attack, 1001);
    const double fire = now;
    at(attack, fire + 8000);
    at(attack, fire + 8500);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(process->bulletRegistry()->activeBullets().empty());
}

// A cancel in each phase undoes that phase's work and never calls the on-finish.
TEST_F(OculMorthLasersTest, CancellingTheAllEyesAttackUndoesItsPhase)
{
    for (unsigned int phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE(phase);
        // Lives on the stack and is never given to the boss, so each round has a fresh attack and
        // the test alone cancels it.
        OculMorthAllEyesLaserAttack attack;
        attack.setProcess(process);
        run(&attack);
        untilPhase(&attack, phase);
        // Only the sweep has a firing loop. In the other phases this is null, which the comparison
        // with phase 2 below checks too.
        irrklang::ISound* loop = attack.beams().firingSound();
        if (loop) {
            loop->grab();
        }
        attack.cancel(boss);
        for (unsigned int i = 0; i < 5; ++i) {
            EXPECT_FALSE(charging(i));
            EXPECT_FALSE(statics()->magicCircles()[i]->visible());
            EXPECT_FALSE(shown(attack.beam(i)));
        }
        if (loop) {
            EXPECT_TRUE(loop->isFinished());
            loop->drop();
        }
        EXPECT_EQ(loop != nullptr, phase == 2);
        // An attack cancelled in phase 3 still had its 500 ms wait ahead, so the first of these
        // frames would fire the fan if it went on running.
        for (int i = 0; i < 10; ++i) {
            at(&attack, now + 1000);
        }
        EXPECT_EQ(finishes, 0);
        EXPECT_TRUE(process->bulletRegistry()->activeBullets().empty());
    }
}

// The battle starting while the beams fire (the boss list drives the boss before the battle) starts the firing loop
// again: one loop plays, and none after the attack.
TEST_F(OculMorthLasersTest, ABattleStartWhileTheBeamsFireKeepsOneFiringLoop)
{
    auto* attack = add(new OculMorthAllEyesLaserAttack());
    boss->setActionSequence({"all_eyes_laser_attack"});
    boss->setExecutionDelay(100000);
    // Forced before boss->start(), so the beams are already firing when the battle begins.
    boss->forceExecuteAction("all_eyes_laser_attack");
    ASSERT_EQ(boss->currentAction(), attack);
    now = 0;
    at(attack, 0);
    untilPhase(attack, 2);
    irrklang::ISound* first = attack->beams().firingSound();
    ASSERT_NE(first, nullptr);
    // Besides allowing the later isFinished(), this reference keeps the first sound's memory in
    // use. A new sound therefore cannot get the same address, and comparing the two pointers means
    // something.
    first->grab();
    at(attack, now + 1000);
    boss->start();
    EXPECT_TRUE(first->isFinished()) << "the first loop stops";
    irrklang::ISound* second = attack->beams().firingSound();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isFinished());
    // Up to 10 seconds of clock cover the 7000 ms left of the sweep and the 500 ms wait. The long
    // execution delay keeps the boss from starting the attack again in that time.
    for (int i = 0; i < 100 && boss->currentAction() != nullptr; ++i) {
        at(attack, now + 100);
    }
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_FALSE(soundPlays("sounds/lightning_sound_3"));
    first->drop();
}

// The boss killed without an on-death script releases itself with its running attack: the attack's charges and
// beams must not outlive it.
TEST_F(OculMorthLasersTest, ABossKilledDuringTheAttackLeavesNoChargesOrBeamsBehind)
{
    // One phase with running charges and one with beams in the scene, the two kinds of work that
    // would be left behind.
    for (unsigned int phase : {0u, 2u}) {
        SCOPED_TRACE(phase);
        // One life, so a single point of damage kills. The fixture's own boss is left as it is.
        boss = makeBoss(1, 5, {}, false);
        boss->setStatics(statics());
        auto* attack = add(new OculMorthAllEyesLaserAttack());
        boss->forceExecuteAction("all_eyes_laser_attack");
        now = 0;
        at(attack, 0);
        untilPhase(attack, phase);
        // Keeps the beam object alive after the attack is destroyed, so the scene can still be
        // asked about it.
        lyr::Ref<OculMorthBeam> beam(attack->beam(0));
        EXPECT_EQ(shown(beam.get()), phase == 2);
        // Kept only to search the list by address. It must not be dereferenced after takeDamage().
        OculMorth* killed = boss;
        boss->takeDamage(1);
        boss = nullptr;
        const auto& bosses = process->bossList()->bosses();
        EXPECT_EQ(std::find(bosses.begin(), bosses.end(), killed), bosses.end()) << "the boss is gone";
        EXPECT_FALSE(shown(beam.get()));
        for (unsigned int i = 0; i < 5; ++i) {
            EXPECT_FALSE(charging(i));
        }
        // The charges' ends and a drawn frame reach nothing of the attack.
        for (int i = 0; i < 5; ++i) {
            // Five steps of 100 ms go past the 300 ms charge, so a callback left behind by a
            // charge would run here and touch the destroyed attack.
            clock.advance(100);
            now += 100;
            frame();
        }
    }
}

TEST_F(OculMorthLasersTest, TheAllEyesChargeIsSavedAndResumedPerCircle)
{
    auto* attack = add(new OculMorthAllEyesLaserAttack());
    run(attack);
    // All five charges began together at time 0, so each is saved with the same 120 ms.
    at(attack, 120);
    const picojson::value saved = attack->save();
    EXPECT_EQ(picojson::get_property_or_default<unsigned int>(saved, "current_state", 9u), 0u);
    EXPECT_EQ(picojson::get_property_or_default<unsigned int>(saved, "damage_taken", 9u), 0u);
    const auto times = picojson::get_property_or_default<lyr::Vector<double>>(saved, "animation_start_times", {});
    EXPECT_EQ(times, lyr::Vector<double>(5, 120.0));
    // The loaded attack uses the same charge instances, so the first one has to give them up
    // before the checks that nothing is charging.
    attack->cancel(boss);

    // Unfinished charges go on from their saved times; a time past the animation's is a finished charge.
    OculMorthAllEyesLaserAttack loaded;
    loaded.setProcess(process);
    finishes = 0;
    // The text entry is dropped, not replaced, so 250 moves up to circle 2, and circles 3 and 4
    // get 0. Circle 1 is finished at once because 1300 is past the animation's 300.
    loaded.load(boss, json(R"({"current_state": 0, "animation_start_times": [100, 1300, "x", 250], "damage_taken": 3})"),
                lyr::Size2D(800, 600), [this](OculMorth*) { ++finishes; });
    EXPECT_EQ(loaded.damageTaken(), 3u);
    EXPECT_EQ(loaded.circleStartTimes(), (lyr::Vector<double>{100, 1300, 250, 0, 0}))
        << "numbers only, padded with 0";
    EXPECT_EQ(loaded.circleFinished(), (lyr::Vector<bool>{false, true, false, false, false}));
    EXPECT_FALSE(charging(0)) << "nothing runs before the battle starts";
    loaded.startExecuting();
    const auto& instances = statics()->animations()->magicCircleChargeInstances();
    for (unsigned int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(charging(i), i != 1);
        if (i != 1) {
            EXPECT_EQ(instances[i]->startTime(), loaded.circleStartTimes()[i]);
        }
    }
    // The clock stands still in this frame, so saving again has to give the loaded times
    // unchanged, including the 1300 of the finished circle.
    at(&loaded, now);
    const auto resaved =
        picojson::get_property_or_default<lyr::Vector<double>>(loaded.save(), "animation_start_times", {});
    EXPECT_EQ(resaved, (lyr::Vector<double>{100, 1300, 250, 0, 0}));
    // Circle 2 reaches 250 + 60 = 310 and ends, while circle 0 is only at 160.
    at(&loaded, now + 60);
    EXPECT_EQ(loaded.circleFinished(), (lyr::Vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(loaded.phase(), 0u);
    // Circles 3 and 4 started from 0 and are now at 60 + 250 = 310. They are the last to end, and
    // the power-up waits for all five.
    at(&loaded, now + 250);
    EXPECT_EQ(loaded.phase(), 1u);
}

TEST_F(OculMorthLasersTest, TheAllEyesBeamsComeBackFromASavedPowerUpOrSweep)
{
    struct Row
    {
        const char* name;
        const char* record;
        unsigned int phase;
        bool beams;
        double width;
        double beam1;
    };
    // A saved power-up time of exactly 1000 loads as the sweep, although a running attack still
    // powers up at that moment. A time that is no number counts as 0, so the sweep begins with
    // beam 1 straight down at x = 280.
    const Row rows[] = {
        {"half-way through the power-up", R"({"current_state": 1, "time": 500})", 1, true, 7, 280},
        {"the power-up over", R"({"current_state": 1, "time": 1000})", 2, true, 12, 280},
        {"three quarters into a period", R"({"current_state": 2, "time": 3000})", 2, true, 12, 290},
        {"the sweep over", R"({"current_state": 2, "time": 8000})", 3, false, 0, 0},
        {"a time that is no number", R"({"current_state": 2, "time": "late"})", 2, true, 12, 280},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gameplayCalls().clear();
        OculMorthAllEyesLaserAttack loaded;
        loaded.setProcess(process);
        finishes = 0;
        // The size passed differs from the 800 by 600 of the other tests, yet beam 1 must meet the
        // floor where it does in a running attack.
        loaded.load(boss, json(row.record), lyr::Size2D(1024, 768), [this](OculMorth*) { ++finishes; });
        EXPECT_EQ(loaded.phase(), row.phase);
        EXPECT_EQ(shown(loaded.beam(1)), row.beams);
        if (row.beams) {
            EXPECT_EQ(loaded.beam(1)->width(), row.width);
            EXPECT_NEAR(floorX(loaded.beam(1)), row.beam1, 1e-6);
            EXPECT_EQ(loaded.beam(1)->pivotPoint(), statics()->eyes()[1]->middle());
        }
        EXPECT_TRUE(sounds().empty()) << "sounds wait for the battle";
        loaded.startExecuting();
        now = 0;
        at(&loaded, 0);
        if (row.phase == 1) {
            ASSERT_EQ(sounds(), Strings{"sounds/om_lightning_pwrup"});
            irrklang::ISound* up = gameplayCalls().sound_handles.back();
            ASSERT_NE(up, nullptr);
            EXPECT_EQ(up->getPlayPosition(), 500u) << "the power-up sound goes on from the saved time";
            // The saved 500 ms plus 499 make 999, so the width is trunc(2 + 9.99) = 11, one short
            // of the full 12.
            at(&loaded, 499);
            EXPECT_EQ(loaded.beam(1)->width(), 11);
        } else if (row.phase == 2) {
            EXPECT_EQ(sounds(), Strings{"sounds/lightning_sound_3"});
            EXPECT_NE(loaded.beams().firingSound(), nullptr);
        } else {
            // The end of the sweep starts a full 500 ms wait, whatever time was saved. The bullets
            // are removed again so that the next row starts without them.
            at(&loaded, 500);
            EXPECT_EQ(finishes, 1);
            EXPECT_EQ(process->bulletRegistry()->activeBullets().size(), 15u);
            process->bulletRegistry()->killAllBullets();
        }
    }
}

TEST_F(OculMorthLasersTest, ASavedPhaseOutOfRangeStartsTheLaserOver)
{
    LogCapture log;
    OculMorthAllEyesLaserAttack all;
    all.setProcess(process);
    // Its phases are 0 to 3, so 9 is refused and the saved time is not used either. The single
    // laser has only phases 0 and 1, which makes 2 out of range for it.
    all.load(boss, json(R"({"current_state": 9, "time": 100})"), lyr::Size2D(800, 600), [](OculMorth*) {});
    OculMorthSingleEyeLaser single("laser_1", OculMorthSingleEyeLaser::LeftToRight);
    single.setProcess(process);
    single.load(boss, json(R"({"current_state": 2, "time": 100})"), lyr::Size2D(800, 600), [](OculMorth*) {});
    EXPECT_EQ(all.phase(), 0u);
    EXPECT_EQ(all.circleFinished(), lyr::Vector<bool>(5, false));
    EXPECT_EQ(single.phase(), 0u);
    EXPECT_FALSE(single.circleFinished());
    Strings warnings;
    for (const auto& line : log.atLeast(lyr::log::WARNING)) {
        warnings.push_back(line.text);
    }
    EXPECT_EQ(warnings,
              (Strings{"game::bosses::OculMorthAllEyesLaserAttack: the saved phase 9 is not one of 0 to 3; the attack "
                       "starts over",
                       "game::bosses::OculMorthSingleEyeLaser: the saved phase 2 is not 0 or 1; the laser starts "
                       "over"}));
    // Starting over after a refused phase still waits for the battle: the charge begins here and
    // not in load().
    all.startExecuting();
    EXPECT_TRUE(charging(0)) << "the charge starts again";
}

// The single lasers on the 800 px wide screen with a margin of 100: where each beam meets the floor at the start
// and at the end of the sweep.
TEST_F(OculMorthLasersTest, TheSingleLasersSweepFromEdgeToMargin)
{
    struct Row
    {
        const char* name;
        OculMorthSingleEyeLaser::AttackType type;
        std::vector<double> from;
        std::vector<double> to;
        bool eyeFollows;
    };
    // A single beam starts at one edge and stops 100 short of the other: 0 to 700, or 800 to 100.
    // The pair stops at 400 - 50 and 400 + 50, which leaves the margin of 100 between the two
    // beams.
    const Row rows[] = {
        {"laser_1", OculMorthSingleEyeLaser::LeftToRight, {0}, {700}, true},
        {"laser_2", OculMorthSingleEyeLaser::RightToLeft, {800}, {100}, true},
        {"laser_3", OculMorthSingleEyeLaser::BothToMiddle, {0, 800}, {350, 450}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gameplayCalls().clear();
        // The row before may have turned the top eye, so it is set back to the middle. The third
        // laser has to leave it that way.
        boss->eyeBehaviourStates().insert(game::bosses::ESI_Top, EyeBehaviourState{false, 0, true});
        auto* laser = add(new OculMorthSingleEyeLaser(row.name, row.type));
        // The script's counter runs on across the rows, so only its increase is compared.
        const double greenBefore = green();
        run(laser);
        EXPECT_EQ(green(), greenBefore + 1);
        EXPECT_TRUE(charging(0));
        EXPECT_FALSE(charging(1)) << "only the first circle charges";
        EXPECT_EQ(sounds(), Strings{"sounds/om_laser_start"});
        // There is no power-up between charge and sweep, so the beams appear at their full width
        // of 12, already aimed at their starting points.
        const double sweep = untilPhase(laser, 1);
        EXPECT_EQ(sounds(), (Strings{"sounds/om_laser_start", "sounds/lightning_sound_3"}));
        irrklang::ISound* loop = laser->beams().firingSound();
        ASSERT_NE(loop, nullptr);
        loop->grab();
        ASSERT_EQ(laser->beams().count(), row.from.size());
        for (unsigned int i = 0; i < laser->beams().count(); ++i) {
            EXPECT_TRUE(shown(laser->beam(i)));
            EXPECT_EQ(laser->beam(i)->pivotPoint(), statics()->eyes()[0]->middle()) << "every beam leaves the top eye";
            EXPECT_EQ(laser->beam(i)->width(), 12);
            EXPECT_NEAR(floorX(laser->beam(i)), row.from[i], 1e-6);
        }
        at(laser, sweep + 1000);
        const EyeBehaviourState look = boss->eyeBehaviourStates()[game::bosses::ESI_Top];
        EXPECT_EQ(look.isMiddle, !row.eyeFollows);
        if (row.eyeFollows) {
            EXPECT_FLOAT_EQ(look.angle, static_cast<float>(laser->beam(0)->angle()));
        }

        // The clock moves without a step here. The step at 2000 ms would remove the beams, so
        // finished() and the final aim are checked first, with updateBeamAngles(2000) setting that
        // aim by hand.
        clock.advance(sweep + 2000 - now);
        now = sweep + 2000;
        EXPECT_TRUE(laser->finished());
        laser->updateBeamAngles(2000);
        for (unsigned int i = 0; i < laser->beams().count(); ++i) {
            EXPECT_NEAR(floorX(laser->beam(i)), row.to[i], 1e-6);
        }
        EXPECT_EQ(finishes, 0);
        // Passing the end time does not finish the laser by itself. The callback and the clean-up
        // happen in this step.
        laser->process();
        EXPECT_EQ(finishes, 1);
        for (unsigned int i = 0; i < laser->beams().count(); ++i) {
            EXPECT_FALSE(shown(laser->beam(i)));
        }
        EXPECT_TRUE(loop->isFinished());
        loop->drop();
    }
}

TEST_F(OculMorthLasersTest, ASingleLaserWithNothingToSweepFinishesWhenItsChargeEnds)
{
    // A zero sweep time: over with the charge, no beam left standing, no firing loop.
    statics()->singleEyeLaserOptions()->duration = 0;
    auto* laser = add(new OculMorthSingleEyeLaser("laser_1", OculMorthSingleEyeLaser::LeftToRight));
    run(laser);
    at(laser, 300);
    EXPECT_EQ(finishes, 0) << "a charge ends once its time is past the animation's";
    // In this one step the charge ends, the sweep of 0 ms begins and is over, and the callback
    // runs. The firing sound is never started, so only the charge's sound is recorded.
    at(laser, 301);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(shown(laser->beam(0)));
    EXPECT_EQ(sounds(), Strings{"sounds/om_laser_start"});

    // Loaded in the sweep at or past its time: no beams, finished when the battle starts.
    statics()->singleEyeLaserOptions()->duration = 2000;
    OculMorthSingleEyeLaser loaded("laser_1", OculMorthSingleEyeLaser::LeftToRight);
    loaded.setProcess(process);
    finishes = 0;
    // The saved 2000 equals the duration, so nothing is left to sweep. load() neither shows a beam
    // nor calls the callback; that waits for startExecuting().
    loaded.load(boss, json(R"({"current_state": 1, "time": 2000})"), lyr::Size2D(800, 600),
                [this](OculMorth*) { ++finishes; });
    EXPECT_FALSE(shown(loaded.beam(0)));
    EXPECT_EQ(finishes, 0);
    loaded.startExecuting();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(shown(loaded.beam(0)));
}

TEST_F(OculMorthLasersTest, TheSingleLaserIsSavedAndLoadedInItsChargeAndItsSweep)
{
    auto* laser = add(new OculMorthSingleEyeLaser("laser_3", OculMorthSingleEyeLaser::BothToMiddle));
    run(laser);
    at(laser, 120);
    picojson::value saved = laser->save();
    // The one circle gives a single number where the all-eyes attack saves a list. Keys come out
    // in alphabetical order because picojson keeps objects in a sorted map.
    EXPECT_EQ(saved.serialize(), R"({"animation_start_time":120,"current_state":0,"damage_taken":0})");

    OculMorthSingleEyeLaser charged("laser_3", OculMorthSingleEyeLaser::BothToMiddle);
    charged.setProcess(process);
    // Both lasers charge the same first circle, so the running one must stop before the loaded one
    // can be seen to start it.
    laser->cancel(boss);
    EXPECT_FALSE(charging(0));
    charged.load(boss, saved, lyr::Size2D(800, 600), [](OculMorth*) {});
    EXPECT_FALSE(charged.circleFinished());
    charged.startExecuting();
    EXPECT_TRUE(charging(0));
    at(&charged, now);
    EXPECT_EQ(statics()->animations()->magicCircleChargeInstances()[0]->startTime(), 120);
    // 120 + 180 is exactly 300, which is not yet past the charge's time. One more millisecond ends
    // it.
    at(&charged, now + 180);
    EXPECT_EQ(charged.phase(), 0u);
    at(&charged, now + 1);
    EXPECT_EQ(charged.phase(), 1u);
    charged.cancel(boss);

    // Half-way through the sweep: the beams come back aimed for the saved time, in the player's scene.
    run(laser);
    const double sweep = untilPhase(laser, 1);
    at(laser, sweep + 1000);
    saved = laser->save();
    EXPECT_EQ(saved.serialize(), R"({"current_state":1,"damage_taken":0,"time":1000})");
    // Taken before the cancel so that the restored beams can be compared with the running ones at
    // the same 1000 ms.
    const double angles[] = {laser->beam(0)->angle(), laser->beam(1)->angle()};
    laser->cancel(boss);
    OculMorthSingleEyeLaser swept("laser_3", OculMorthSingleEyeLaser::BothToMiddle);
    swept.setProcess(process);
    finishes = 0;
    swept.load(boss, saved, lyr::Size2D(800, 600), [this](OculMorth*) { ++finishes; });
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_TRUE(shown(swept.beam(i)));
        EXPECT_NEAR(swept.beam(i)->angle(), angles[i], 1e-12);
    }
    gameplayCalls().clear();
    swept.startExecuting();
    EXPECT_EQ(sounds(), Strings{"sounds/lightning_sound_3"});
    now = 0;
    // The timer goes on from the saved 1000, so it stands at 1999 here, and the laser finishes in
    // the next step at 2000.
    at(&swept, 999);
    EXPECT_EQ(finishes, 0);
    at(&swept, 1000);
    EXPECT_EQ(finishes, 1);
}

// The player's hurt body against the beams' collision rectangles, with the player's own cool-down.
TEST_F(OculMorthLasersTest, TheBeamsHurtThePlayerTheyTouch)
{
    game::player::Player* tavri = game->player();
    // The first single laser held still: its beam runs from the top eye (400, 520) towards (0, 0).
    statics()->singleEyeLaserOptions()->duration = 1e9;
    // On the line from (400, 520) to (0, 0), height 104 is a fifth of the way up, and 400 / 5 =
    // 80.
    const Point2D onBeam(80, 104);
    struct Row
    {
        const char* name;
        OculMorthSingleEyeLaser::AttackType type;
        lyr::p2d::CollisionShape* shape;
        Point2D at;
        bool noLifeLeft;
        bool invincible;
        std::vector<unsigned int> firstFrame;
        std::vector<unsigned int> withinCooldown;
        std::vector<unsigned int> afterCooldown;
    };
    // The second circle is 80 to the side of the beam, about 63 measured across it, far beyond the
    // 5 of the collision half width plus its radius of 6. The wide rectangle covers x 0 to 800 at
    // y 104, where the two beams pass x 80 and 720.
    const Row rows[] = {
        {"under a beam: once per invincibility", OculMorthSingleEyeLaser::LeftToRight,
         new lyr::p2d::Circle(Point2D(0, 0), 6), onBeam, false, false, {1}, {1}, {1, 1}},
        {"beside the beam", OculMorthSingleEyeLaser::LeftToRight, new lyr::p2d::Circle(Point2D(0, 0), 6),
         Point2D(160, 104), false, false, {}, {}, {}},
        // Across both beams of the third laser: two calls in one frame (without a life left each one counts).
        {"across two beams", OculMorthSingleEyeLaser::BothToMiddle,
         new lyr::p2d::Rectangle(lyr::Rect2D(-400, -5, 400, 5)), Point2D(400, 104), true, false, {1, 1}, {}, {}},
        {"invincible: not tested until the cool-down is over", OculMorthSingleEyeLaser::LeftToRight,
         new lyr::p2d::Circle(Point2D(0, 0), 6), onBeam, false, true, {}, {}, {1}},
        {"no hurt body: skipped", OculMorthSingleEyeLaser::LeftToRight, nullptr, onBeam, false, false, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row with a null shape gets no body at all, which setBodies takes as a player without
        // a hurt area.
        lyr::Ref<lyr::p2d::Body> hurt = row.shape ? bodyOf(row.shape, row.at) : nullptr;
        tavri->setBodies(nullptr, hurt.get());
        process->getPlayerStatus()->lives = row.noLifeLeft ? 0 : 9;
        gameplayCalls().no_life_left = row.noLifeLeft;
        OculMorthSingleEyeLaser laser("laser", row.type);
        laser.setProcess(process);
        run(&laser);
        untilPhase(&laser, 1);
        if (row.invincible) {
            tavri->enterAnimatedHurtState(false);
        }
        // Whatever was recorded on the way to the sweep is dropped, so the first frame is judged
        // alone.
        gameplayCalls().decrement_life.clear();
        at(&laser, now + 1);
        EXPECT_EQ(gameplayCalls().decrement_life, row.firstFrame);
        if (!row.noLifeLeft) {
            // 30 frames of 16 ms add up to 480 ms, well inside the 1500 ms of invincibility, while
            // the later jump of 1500 goes past its end.
            for (int i = 0; i < 30; ++i) {
                at(&laser, now + 16);
            }
            EXPECT_EQ(gameplayCalls().decrement_life, row.withinCooldown);
            if (row.invincible || row.shape == nullptr) {
                // Zero tests means the beams were skipped before any collision was computed, not
                // that a test ran and missed.
                EXPECT_EQ(laser.beams().testsRun(), 0u);
            }
            at(&laser, now + 1500);
            EXPECT_EQ(gameplayCalls().decrement_life, row.afterCooldown);
        }
        laser.cancel(boss);
        gameplayCalls().no_life_left.reset();
        // The player is shared by the rows, so the clock runs on until its invincibility is over
        // and cannot protect it in the next one.
        clock.advance(2000);
        now += 2000;
        EXPECT_FALSE(tavri->isInvincible());
    }

    // The all-eyes beams hurt only while they sweep: straight down from the top eye onto the player.
    lyr::Ref<lyr::p2d::Body> hurt = bodyOf(new lyr::p2d::Circle(Point2D(0, 0), 6), Point2D(400, 40));
    tavri->setBodies(nullptr, hurt.get());
    process->getPlayerStatus()->lives = 9;
    gameplayCalls().decrement_life.clear();
    OculMorthAllEyesLaserAttack attack;
    attack.setProcess(process);
    run(&attack);
    untilPhase(&attack, 2);
    EXPECT_TRUE(gameplayCalls().decrement_life.empty()) << "not while powering up";
    // Beam 0 points straight down from x = 400 all through the sweep, and the hurt circle at (400,
    // 40) is right under it, so one beam hits once.
    at(&attack, now + 1);
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
    attack.cancel(boss);
}

TEST_F(OculMorthLasersTest, APausedLaserStandsStill)
{
    auto* laser = add(new OculMorthSingleEyeLaser("laser_1", OculMorthSingleEyeLaser::LeftToRight));
    run(laser);
    const double sweep = untilPhase(laser, 1);
    at(laser, sweep + 500);
    irrklang::ISound* loop = laser->beams().firingSound();
    ASSERT_NE(loop, nullptr);
    laser->pause();
    EXPECT_TRUE(loop->getIsPaused());
    // The clock and now move together without a step, so the next at() adds only its own 100 ms.
    // The sweep time then goes from 500 to 600, and the 5000 ms of the pause are not counted.
    clock.advance(5000);
    now += 5000;
    EXPECT_DOUBLE_EQ(laser->sweepTime(), 500);
    laser->resume();
    EXPECT_FALSE(loop->getIsPaused());
    at(laser, now + 100);
    EXPECT_DOUBLE_EQ(laser->sweepTime(), 600);

    // A laser loaded before the battle keeps its timer stopped through a pause.
    OculMorthSingleEyeLaser loaded("laser_1", OculMorthSingleEyeLaser::LeftToRight);
    loaded.setProcess(process);
    loaded.load(boss, json(R"({"current_state": 1, "time": 300})"), lyr::Size2D(800, 600), [](OculMorth*) {});
    loaded.pause();
    // startExecuting() was never called, so there is no running timer for resume() to continue.
    // Starting it here would let the sweep go on before the battle.
    loaded.resume();
    clock.advance(100);
    EXPECT_DOUBLE_EQ(loaded.sweepTime(), 300);
    // The beams were put into the scene by load(), so they are taken out before the local laser
    // goes away.
    loaded.cancel(boss);
}

} // namespace
