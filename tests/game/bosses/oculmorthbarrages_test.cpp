// The second boss's barrages on a fixture boss with its statics filled by the test, timed by the manual clock: the
// shared wave cycle of the tracking spread and angular barrages, their fans and eye turning, the trap barrage's charge,
// sweep and side, and the saved records of all three.
#include "oculmorthtesting.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthangularbarrage.h"
#include "game/bosses/oculmorthtrackingspreadbarrage.h"
#include "game/bosses/oculmorthtrapbarrage.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "db/jsonreaders.h"
#include "render/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::bosses::BulletAttackOptions;
using game::bosses::EyeBehaviourState;
using game::bosses::OculMorth;
using game::bosses::OculMorthAngularBarrage;
using game::bosses::OculMorthBarrageCycle;
using game::bosses::OculMorthTrackingSpreadBarrage;
using game::bosses::OculMorthTrapBarrage;
using game::bosses::TrackingSpreadBarrageAttackOptions;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Strings = std::vector<std::string>;

// A copy of a bullet's position and constant velocity taken at the time of reading, so a test can
// compare numbers after the registry has moved on or been emptied.
struct Shot
{
    Point2D position;
    Point2D velocity;
};

class OculMorthBarrageTest : public gametesting::OculMorthTest
{
protected:
    // The base set-up has to come first because the process, game and statics used below belong to
    // it. The record and angles set here are the defaults that the tests copy and vary.
    void SetUp() override
    {
        OculMorthTest::SetUp();
        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        // The middle of this area is (400, 50), which is between the trap's moving eyes at x 300
        // and 500.
        player->setArea(lyr::Rect2D(390, 40, 410, 60));
        game->player()->init(player.get(), true);
        process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings());
        // Both script toggles are replaced by loggers, so a test can tell from the text whether a
        // start ran its script and which barrage did it.
        script("game.barrageLog = '';"
               "game.OculMorthBossFight.toggleYellowState = function() { game.barrageLog += 'yellow;'; };"
               "game.OculMorthBossFight.togglePurpleState = function() { game.barrageLog += 'purple;'; };");
        // I 100, N 3, P 200: waves at 100, 200 and 300, the cycle ends at 500.
        record.waveInterval = 100;
        record.waveCount = 3;
        record.cycleDelay = 200;
        // The values are the fan's full width in radians, the bullet type, the speed in units per
        // second and the bullet count. A width of 0.4 with 2 bullets gives offsets of -0.2 and
        // +0.2 from the centre.
        record.bullets = BulletAttackOptions{0.0, "orb", 100, 1};
        record.lastWaveBullets = BulletAttackOptions{0.4, "orb", 100, 2};
        // Eye 0 takes the first pair of angular angles and eye 3 the second pair, so the two
        // emitting eyes cover both sides.
        record.emittingEyes = {0, 3};
        record.damageThreshold = 5;
        auto* angles = statics()->angularBarrageOptions();
        // Eye angles and bullet angles are separate ranges, both run through from wave time 0 to
        // the last wave at 300 ms. The eye angles turn the sprite, the bullet angles set the
        // direction of fire.
        angles->firstEyeAngles = {0.0, 1.5};
        angles->secondEyeAngles = {-1.5, 0.0};
        angles->firstBulletAngles = {-M_PI / 2, 0.0};
        angles->secondBulletAngles = {-M_PI / 2, -M_PI};
        boss = makeBoss(10, 10, {}, false);
        boss->setStatics(statics());
    }
    // The player's sprite is held by this fixture, so the game has to let go of it before the base
    // class tears down and the reference is dropped.
    void TearDown() override
    {
        process->bulletRegistry()->killAllBullets();
        game->player()->init(nullptr, true);
        OculMorthTest::TearDown();
    }

    /// A barrage owned by the boss, its record stored under its index.
    OculMorthBarrageCycle* barrage(bool angular, const TrackingSpreadBarrageAttackOptions& options)
    {
        // The index must match the one given to the constructor below, since the barrage finds its
        // record by it. A second call for the same kind replaces the earlier record.
        statics()->setTrackingSpreadBarrageOptions(angular ? 2 : 0, options);
        OculMorthBarrageCycle* made = angular ? static_cast<OculMorthBarrageCycle*>(
                                                    new OculMorthAngularBarrage("angular_barrage", 2))
                                              : new OculMorthTrackingSpreadBarrage("basic_tracking_spread", 0);
        made->setProcess(process);
        boss->addAction(made);
        return made;
    }
    // Starts the action with a fresh counter and time origin. The earlier bullets and calls are
    // cleared before the start, so sounds and finishes made inside start itself are still seen by
    // the test.
    void run(game::bosses::OculMorthAction* action)
    {
        finished = 0;
        now = 0;
        // The result is dropped on purpose: the call moves the mark past bullets left from before,
        // so they are not counted for this run.
        fired();
        gameplayCalls().clear();
        action->start(boss, [this](OculMorth*) { ++finished; });
    }
    /// The clock moved to the time, then the action's step.
    void at(game::bosses::OculMorthAction* action, double time)
    {
        // Times are counted from the last run, while the clock moves on by the difference. They
        // must therefore not go backwards within a run: 100 followed by 250 advances the clock by
        // 150.
        clock.advance(time - now);
        now = time;
        action->process();
    }
    /// The clock moved to the time, then a frame (the charges), then the action's step.
    void frameAt(game::bosses::OculMorthAction* action, double time)
    {
        clock.advance(time - now);
        now = time;
        // The frame comes before the step so that a charge which ends in it has already reported
        // its end when the action looks at its state.
        frame();
        action->process();
    }
    /// The bullets spawned since the last call.
    std::vector<Shot> fired()
    {
        // Reads the tail of the active list from the mark left by the last call, which relies on
        // new bullets being appended. After the registry is emptied the mark must go back to 0:
        // with a mark of 6, two new bullets would be missed.
        std::vector<Shot> shots;
        const auto& active = process->bulletRegistry()->activeBullets();
        for (size_t i = seen; i < active.size(); ++i) {
            shots.push_back(Shot{active[i].second->position(), active[i].second->speed().constant_part});
        }
        seen = active.size();
        return shots;
    }
    // Returns the recorded sounds that start with the prefix, in order and with repeats, so a list
    // comparison also checks how often a sound was played. The death sound is left out of the
    // comparison.
    Strings sounds(const char* prefix = "sounds/") const
    {
        Strings out;
        for (const std::string& sound : gameplayCalls().sounds) {
            if (sound.rfind(prefix, 0) == 0 && sound != "sounds/death1") {
                out.push_back(sound);
            }
        }
        return out;
    }
    // The fallback "?" differs from an empty log, so a script value that cannot be read does not
    // pass as "no script ran".
    std::string log() const { return std::string(game->evalAndGet<lyr::String>("game.barrageLog").valueOr("?")); }
    // The boss keeps its eye states under its own indexes, so the eye's number in the list is
    // translated first. The position lookup below uses the number directly.
    const EyeBehaviourState& eyeState(unsigned int eye) const
    {
        return boss->eyeBehaviourStates()[boss->eyeIndexes()[eye]];
    }
    Point2D eye(unsigned int index) const { return statics()->eyes()[index]->middle(); }

    TrackingSpreadBarrageAttackOptions record;
    OculMorth* boss = nullptr;
    lyr::Ref<lyr::Sprite2D> player;
    int finished = 0;
    double now = 0;
    size_t seen = 0;
};

// Stands for "no wave fired yet" in the tables. It has to differ from 0, because a loaded record
// can hold wave 0 as its last wave.
constexpr int None = -1;

int lastOf(const OculMorthBarrageCycle* action)
{
    return action->lastWave().exists() ? static_cast<int>(action->lastWave().value()) : None;
}

// Drives both barrages through the same times and checks bullets, last wave, sounds and carried
// time after each step. They share the timing and differ in one point: the tracking spread drops
// waves skipped by a long frame, the angular barrage fires them late.
TEST_F(OculMorthBarrageTest, BothBarragesFollowTheCycleTable)
{
    struct Row
    {
        const char* name;
        const char* type;
        // The four lists run in parallel: entry i of the bullets and last waves is what is
        // expected after the step to time i. In the first row, time 300 gives 4 bullets and last
        // wave 3.
        std::vector<double> times;
        std::vector<size_t> trackingBullets;
        std::vector<size_t> angularBullets;
        std::vector<int> lastWaves;
        size_t soundCalls;
    };
    // Fans: 1 bullet per eye for waves 1 and 2, 2 for wave 3 (the last-wave fan); two emitting eyes.
    const Row rows[] = {
        {"on time; the quiet time fires nothing; the cycle ends at 500 exactly",
         "orb",
         {50, 100, 150, 200, 300, 400, 499, 500, 530, 600},
         {0, 2, 0, 2, 4, 0, 0, 0, 0, 2},
         {0, 2, 0, 2, 4, 0, 0, 0, 0, 2},
         {None, 1, 1, 2, 3, 3, 3, None, None, 1},
         4},
        {"a frame from 50 to 350: the tracking spread fires wave 3 only, the angular barrage waves 1 to 3",
         "orb",
         {50, 350},
         {0, 4},
         {0, 8},
         {None, 3},
         1},
        {"a frame crossing the cycle end before wave 3: wave 3 with the last fan, then wave 1 in the same call",
         "orb",
         {250, 620},
         {2, 6},
         {4, 6},
         {2, 1},
         2},
        {"a frame crossing the cycle end whose remainder is short of wave 1",
         "orb",
         {250, 550},
         {2, 4},
         {4, 4},
         {2, None},
         2},
        {"an unregistered type counts its waves and plays their sound", "nope", {100, 200, 620}, {0, 0, 0}, {0, 0, 0},
         {1, 2, 1}, 3},
    };
    for (const Row& row : rows) {
        for (const bool angular : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (angular ? " (angular)" : " (tracking spread)"));
            TrackingSpreadBarrageAttackOptions options = record;
            // Both bullet options need the row's type, because the last wave takes its type from
            // its own options.
            options.bullets.bulletType = row.type;
            options.lastWaveBullets.bulletType = row.type;
            OculMorthBarrageCycle* action = barrage(angular, options);
            run(action);
            for (size_t i = 0; i < row.times.size(); ++i) {
                at(action, row.times[i]);
                EXPECT_EQ(fired().size(), angular ? row.angularBullets[i] : row.trackingBullets[i])
                    << "at " << row.times[i];
                EXPECT_EQ(lastOf(action), row.lastWaves[i]) << "at " << row.times[i];
            }
            EXPECT_EQ(sounds(), Strings(row.soundCalls, "sounds/bullet")) << "one per call that fires";
            EXPECT_EQ(finished, 0);
            // The time past a cycle's end goes into the next cycle instead of being lost, so after
            // 620 ms the cycle stands at 620 - 500 = 120.
            EXPECT_NEAR(action->cycleTime(), std::fmod(row.times.back(), 500.0), 1e-9) << "the remainder carried";
            // The registry and the mark are reset together, otherwise the next run's first bullets
            // would fall below the old mark.
            process->bulletRegistry()->killAllBullets();
            seen = 0;
        }
    }
}

// Checks that a wave fired late looks as if it had been fired on time: it keeps the angle of its
// own wave number and starts as far along its path as it would have flown by now.
TEST_F(OculMorthBarrageTest, TheAngularBarrageFiresSkippedWavesAlongTheirOwnPathsMovedOnByTheirLateness)
{
    OculMorthBarrageCycle* action = barrage(true, record);
    run(action);
    at(action, 50);
    at(action, 350);
    const std::vector<Shot> shots = fired();
    ASSERT_EQ(shots.size(), 8u);
    // Waves 1 and 2 from eyes 0 and 3 (one bullet each), then wave 3's fans of two.
    struct Expected
    {
        unsigned int eye;
        double angle;
        double late;
    };
    // Wave k stands k/3 of the way between the two bullet angles. For wave 1, eye 0 gets -pi/2 +
    // pi/6 = -pi/3 and eye 3 gets -pi/2 - pi/6 = -2pi/3, mirrored about the vertical.
    const double a1 = -M_PI / 2 + (M_PI / 2) / 3;
    const double b1 = -M_PI / 2 - (M_PI / 2) / 3;
    const double a2 = -M_PI / 2 + 2 * (M_PI / 2) / 3;
    const double b2 = -M_PI / 2 - 2 * (M_PI / 2) / 3;
    // The order is wave by wave, within a wave eye by eye, and within a fan from the smaller angle
    // to the larger. The waves were due at 100, 200 and 300, so at 350 they are 250, 150 and 50 ms
    // late.
    const Expected expected[] = {{0, a1, 250}, {3, b1, 250},        {0, a2, 150},        {3, b2, 150},
                                 {0, -0.2, 50}, {0, 0.2, 50}, {3, -M_PI - 0.2, 50}, {3, -M_PI + 0.2, 50}};
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        const Point2D v(100 * std::cos(expected[i].angle), 100 * std::sin(expected[i].angle));
        EXPECT_NEAR(shots[i].velocity.x(), v.x(), 1e-6);
        EXPECT_NEAR(shots[i].velocity.y(), v.y(), 1e-6);
        // Lateness is in milliseconds and speed in units per second: a bullet 250 ms late at speed
        // 100 is expected 25 units away from its eye.
        const Point2D at = eye(expected[i].eye) + v * (expected[i].late / 1000.0);
        EXPECT_NEAR(shots[i].position.x(), at.x(), 1e-6);
        EXPECT_NEAR(shots[i].position.y(), at.y(), 1e-6);
    }

    // Crossing the cycle end: wave 3 is 320 ms late, the next cycle's wave 1 20 ms.
    TrackingSpreadBarrageAttackOptions single = record;
    // A single bullet flies along the middle of the fan, whatever its width, so wave 3's positions
    // can be checked on the x axis alone.
    single.lastWaveBullets.count = 1;
    action = barrage(true, single);
    run(action);
    at(action, 250);
    // Drops the bullets of waves 1 and 2, which leaves the four that the next step makes: two of
    // wave 3 and two of the new cycle's wave 1.
    fired();
    at(action, 620);
    const std::vector<Shot> crossing = fired();
    ASSERT_EQ(crossing.size(), 4u);
    // Wave 3 flies along +x from eye 0 and along -x from eye 3; wave 1 of eye 0 at -pi/3.
    EXPECT_NEAR(crossing[0].position.x() - eye(0).x(), 32, 1e-6);
    EXPECT_NEAR(crossing[1].position.x() - eye(3).x(), -32, 1e-6);
    // At 20 ms late the bullet has flown 2 units at -pi/3, which splits into 2 x cos = 1 along x
    // and -2 x sin = -sqrt(3) along y.
    EXPECT_NEAR(crossing[2].position.x() - eye(0).x(), 1, 1e-6);
    EXPECT_NEAR(crossing[2].position.y() - eye(0).y(), -std::sqrt(3.0), 1e-6);
}

TEST_F(OculMorthBarrageTest, TheAngularEyesTurnOnceAnIntervalHasPassedOvershootInTheQuietTimeAndSnapAtTheEnd)
{
    OculMorthBarrageCycle* action = barrage(true, record);
    // Eye 0 gets a tracking state and an odd angle beforehand, so the row at 50 ms can show that
    // the barrage has not touched it yet.
    boss->eyeBehaviourStates().insert(boss->eyeIndexes()[0], EyeBehaviourState{true, 0.25f, false});
    run(action);
    struct Row
    {
        double time;
        float first;
        float second;
    };
    // Progress is the cycle time over the 300 ms up to the last wave and is not capped at 1. At
    // 400 ms it is 4/3, so the first eye goes to 1.5 x 4/3 = 2.0 and the second to -1.5 + 2.0 =
    // 0.5.
    const Row rows[] = {
        {50, 0.25f, 0.0f},            // not yet: the eye keeps what it had
        {150, 0.75f, -0.75f},         // progress 0.5
        {400, 2.0f, 0.5f},            // quiet time: progress 4/3, past the second angle
        {500, 1.5f, 0.0f},            // the cycle's end: exactly the second angle
        {550, 1.5f, 0.0f},            // stays until the next cycle's first interval has passed
        {600, 0.5f, -1.0f},           // progress 1/3
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        at(action, row.time);
        EXPECT_NEAR(eyeState(0).angle, row.first, 1e-6);
        // Eye 3 was given no state of its own beforehand, so its angle in the first row is a
        // filler and is not compared.
        if (row.time > 50) {
            EXPECT_NEAR(eyeState(3).angle, row.second, 1e-6);
            EXPECT_FALSE(eyeState(0).shouldTrack);
            EXPECT_FALSE(eyeState(3).isMiddle);
        } else {
            EXPECT_TRUE(eyeState(0).shouldTrack);
        }
    }
}

TEST_F(OculMorthBarrageTest, TheTrackingSpreadAimsEachEmittingEyesFanAtThePlayersBody)
{
    TrackingSpreadBarrageAttackOptions options = record;
    // Three bullets over a width of 0.4 leave two gaps of 0.2, so the middle bullet flies straight
    // at the player and the others 0.2 to either side.
    options.bullets = BulletAttackOptions{0.4, "orb", 150, 3};
    // Eye 9 does not exist and sits in the middle of the list, which shows that it is skipped
    // without ending the wave: eye 1 after it still fires.
    options.emittingEyes = {4, 9, 1};
    OculMorthBarrageCycle* action = barrage(false, options);
    run(action);
    at(action, 100);
    const Point2D target = process->playerBodyPosition();
    const std::vector<Shot> shots = fired();
    ASSERT_EQ(shots.size(), 6u) << "eye 9 is beyond the eye list";
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        // Bullets come in the order of the emitting list, so the first three belong to eye 4 and
        // the next three to eye 1.
        const Point2D from = eye(i < 3 ? 4 : 1);
        const double aim = std::atan2(target.y() - from.y(), target.x() - from.x());
        const double angle = aim - 0.2 + 0.2 * static_cast<double>(i % 3);
        EXPECT_NEAR(shots[i].position.x(), from.x(), 1e-9);
        EXPECT_NEAR(shots[i].position.y(), from.y(), 1e-9);
        EXPECT_NEAR(shots[i].velocity.x(), 150 * std::cos(angle), 1e-6);
        EXPECT_NEAR(shots[i].velocity.y(), 150 * std::sin(angle), 1e-6);
    }
}

// Covers the cases in which start has nothing to run, then the one row that does run and is ended
// by damage. A start that finishes at once must call the callback a single time and leave the
// script alone.
TEST_F(OculMorthBarrageTest, StartFinishesWithoutAScriptWhenThereIsNothingToDoAndDamageEndsTheCycle)
{
    struct Row
    {
        const char* name;
        unsigned int threshold;
        double interval;
        unsigned int count;
        unsigned int damageBefore;
        bool storeRecord;
        bool finishesInStart;
    };
    // Damage taken before the start is added to the action's own count. With 2 hits before, a
    // threshold of 2 ends the action inside start, while a threshold of 3 leaves room for one more
    // hit.
    const Row rows[] = {
        {"threshold 0", 0, 100, 3, 0, true, true},
        {"zero interval", 5, 0, 3, 0, true, true},
        {"an interval within 1e-6 of zero", 5, 1e-7, 3, 0, true, true},
        {"zero waves", 5, 100, 0, 0, true, true},
        {"the hits before the action reach the threshold", 2, 100, 3, 2, true, true},
        {"the default record", 5, 100, 3, 0, false, true},
        {"the hits before the action count towards it", 3, 100, 3, 2, true, false},
    };
    for (const Row& row : rows) {
        for (const bool angular : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (angular ? " (angular)" : " (tracking spread)"));
            script("game.barrageLog = '';");
            TrackingSpreadBarrageAttackOptions options = record;
            options.damageThreshold = row.threshold;
            options.waveInterval = row.interval;
            options.waveCount = row.count;
            OculMorthBarrageCycle* action = barrage(angular, options);
            if (!row.storeRecord) {
                // This has to follow the barrage helper, which stores the row's options under the
                // same index. The default record then replaces them before the start reads it.
                statics()->setTrackingSpreadBarrageOptions(angular ? 2 : 0, TrackingSpreadBarrageAttackOptions());
            }
            boss->setDamageTakenBetweenActions(row.damageBefore);
            run(action);
            // The boss's count is taken over in each case, even when the action ends at once, so
            // the hits are not counted again for the next action.
            EXPECT_EQ(boss->damageTakenBetweenActions(), 0u);
            EXPECT_EQ(finished, row.finishesInStart ? 1 : 0);
            EXPECT_EQ(log(), row.finishesInStart ? "" : (angular ? "purple;" : "yellow;"));
            if (row.finishesInStart) {
                continue;
            }
            EXPECT_EQ(action->damageTaken(), 2u);
            at(action, 100);
            EXPECT_EQ(fired().size(), 2u);
            action->onDamageTaken(1);
            // The end is checked after a step, with 2 hits taken over and 1 new one reaching the
            // threshold of 3. The step still counts its time, which is why the timer rests at 150
            // afterwards.
            at(action, 150);
            EXPECT_EQ(finished, 1) << "the third hit reaches the threshold";
            EXPECT_TRUE(action->finished());
            at(action, 400);
            EXPECT_NEAR(action->cycleTime(), 150, 1e-9) << "the timer stopped";
            EXPECT_TRUE(fired().empty());
        }
    }
}

TEST_F(OculMorthBarrageTest, TheSavedCycleContinuesWithoutRefiringAndReadsItsFlagsLeniently)
{
    struct FlagRow
    {
        const char* json;
        int lastWave;
    };
    // The flag accepts true or a number that is not practically zero, so 0.5 counts and 0.0000001
    // does not, and neither does text. A set flag without a wave number gives wave 0. A time or
    // damage of the wrong kind or sign falls back to 0.
    const FlagRow flags[] = {
        {R"({"last_wave_exists": true, "last_wave": 2})", 2},
        {R"({"last_wave_exists": 1, "last_wave": 2})", 2},
        {R"({"last_wave_exists": 0.5, "last_wave": 2})", 2},
        {R"({"last_wave_exists": 0.0000001, "last_wave": 2})", None},
        {R"({"last_wave_exists": "yes", "last_wave": 2})", None},
        {R"({"last_wave_exists": true})", 0},
        {R"({"time": "late", "damage_taken": -3})", None},
    };
    for (const FlagRow& row : flags) {
        SCOPED_TRACE(row.json);
        OculMorthBarrageCycle* action = barrage(false, record);
        action->load(boss, picojson::parse_string(row.json), lyr::Size2D(800, 600), [](OculMorth*) {});
        EXPECT_EQ(lastOf(action), row.lastWave);
        EXPECT_EQ(action->cycleTime(), 0.0);
        EXPECT_EQ(action->damageTaken(), 0u);
    }

    for (const bool angular : {false, true}) {
        SCOPED_TRACE(angular ? "angular" : "tracking spread");
        OculMorthBarrageCycle* action = barrage(angular, record);
        run(action);
        action->onDamageTaken(1);
        at(action, 100);
        at(action, 250);
        // The record carries the last wave as well as the time. Without it, a cycle loaded at 250
        // ms could not know that wave 2 has been fired.
        const picojson::value saved = action->save();
        EXPECT_EQ(saved.serialize(), R"({"damage_taken":1,"last_wave":2,"last_wave_exists":true,"time":250})");
        // Moves the mark past the original's bullets, so what is counted below comes from the
        // copy.
        fired();

        // The copy has another name but the same index, so it works from the same record and the
        // same interval.
        auto* copy = angular ? static_cast<OculMorthBarrageCycle*>(new OculMorthAngularBarrage("copy", 2))
                             : new OculMorthTrackingSpreadBarrage("copy", 0);
        copy->setProcess(process);
        boss->addAction(copy);
        copy->load(boss, saved, lyr::Size2D(800, 600), [this](OculMorth*) { ++finished; });
        EXPECT_EQ(copy->damageTaken(), 1u);
        copy->startExecuting();
        // The clock helper still stands at 250, so this step adds 40 ms to the loaded time. The
        // copy reaches 290, short of wave 3 at 300.
        at(copy, 290);
        EXPECT_TRUE(fired().empty()) << "waves 1 and 2 are not fired again";
        at(copy, 300);
        EXPECT_EQ(fired().size(), 4u) << "wave 3 on time";
        EXPECT_EQ(lastOf(copy), 3);
    }
}

TEST_F(OculMorthBarrageTest, PauseHoldsTheCycleAndCancelForgetsIt)
{
    OculMorthBarrageCycle* action = barrage(false, record);
    run(action);
    at(action, 150);
    action->pause();
    at(action, 650);
    EXPECT_NEAR(action->cycleTime(), 150, 1e-9);
    action->resume();
    // The 500 ms spent paused do not count: 150 before the pause and 50 since the resume make 200,
    // which is exactly when wave 2 is due.
    at(action, 700);
    EXPECT_EQ(lastOf(action), 2) << "200 ms of barrage time";
    action->onDamageTaken(2);
    action->cancel(boss);
    EXPECT_EQ(action->damageTaken(), 0u);
    EXPECT_EQ(lastOf(action), None);
    fired();
    at(action, 900);
    // Cancelling clears the damage and the last wave but leaves the time where it stopped. A later
    // step neither advances it nor fires, and the finish callback is not called.
    EXPECT_NEAR(action->cycleTime(), 200, 1e-9) << "the stopped timer holds";
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(finished, 0);
}

// The trap barrage: moving eyes 2 (300, 320) and 4 (500, 320), a 300 ms charge, a sweep from 1000 ms for 2000 ms of
// 50 px, waves every 100 ms up to the 30th and 200 ms of quiet.
class OculMorthTrapBarrageTest : public OculMorthBarrageTest
{
protected:
    // Builds on the shared record but stores its own under index 1, the one given to the trap's
    // constructor. One timeline lasts 30 x 100 + 200 = 3200 ms, with the sweep from 1000 to 3000
    // inside it.
    void SetUp() override
    {
        OculMorthBarrageTest::SetUp();
        trapRecord = record;
        trapRecord.waveCount = 30;
        // The trap fires from its two moving eyes, so this list can stay empty and waves still
        // make two bullets.
        trapRecord.emittingEyes = {};
        trapRecord.bullets = BulletAttackOptions{0.0, "orb", 100, 1};
        trapRecord.lastWaveBullets = BulletAttackOptions{0.0, "orb", 100, 1};
        statics()->setTrackingSpreadBarrageOptions(1, trapRecord);
        auto* sweep = statics()->trapBarrageOptions();
        sweep->startDelay = 1000;
        sweep->movementLength = 50;
        sweep->movementTime = 2000;
        // The two frames have different sizes, 60 and 80, so a circle's size shows whether it
        // wears the start or the end look.
        frameOf("test/circle_start", 60, 60);
        frameOf("test/circle_end", 80, 80);
        auto* charge = new lyr::animations::Rotate();
        charge->setMinAngle(0);
        // The circle turns from 0 to 3 in 300 ms, which gives 1.5 at half time. The end angle of
        // 0.7 set below is on no round step of that turn, so it can be told apart.
        charge->setMaxAngle(3);
        charge->setTime(300);
        statics()->animations()->setMagicCircleChargeEyeBarrageAnimation(charge, statics()->magicCircles());
        statics()->animations()->setEyeBarrageProperties(0.1, 0.7, lyr::AColor(255, 0, 0, 0),
                                                         lyr::AColor(0, 0, 255, 100), "test/circle_start",
                                                         "test/circle_end");
        // The circles start hidden so that a visible one can be put down to the trap's charge.
        for (lyr::Sprite2D* circle : statics()->magicCircles()) {
            circle->setVisible(false);
        }
        script("game.OculMorthBossFight.toggleLightBlueState = function() { game.barrageLog += 'lightblue;'; };");
        placePlayer(400);
    }
    // Makes a trap for moving eyes 2 and 4. When it is not owned, the boss knows nothing of it as
    // an action and the caller has to delete it.
    OculMorthTrapBarrage* trap(const char* name = "trap_barrage_1", bool owned = true)
    {
        auto* made = new OculMorthTrapBarrage(name, 1, 2, 4, "game.OculMorthBossFight.toggleLightBlueState();");
        made->setProcess(process);
        if (owned) {
            boss->addAction(made);
        }
        return made;
    }
    void placePlayer(double x) { player->setMiddle(Point2D(x, 50)); }
    // The charge instances belong to the statics and are looked up by eye, so traps with the same
    // eyes share them. A test that leaves a charge running can therefore affect the next trap.
    lyr::animations::Instance* charge(unsigned int eye) const
    {
        return statics()->animations()->magicCircleChargeEyeBarrageInstances()[eye];
    }
    // A charge counts as running while the renderer's list still holds its instance; the search
    // gives a negative index once it is gone.
    bool charging(unsigned int eye) const { return renderer->animations()->find(charge(eye)) >= 0; }
    lyr::Sprite2D* circle(unsigned int eye) const { return statics()->magicCircles()[eye]; }
    /// Starts the trap and plays its charge to the end; shooting begins at the returned time.
    double charged(OculMorthTrapBarrage* action)
    {
        run(action);
        frameAt(action, 0);
        // The step goes 10 ms past the charge's 300 ms, so both charges have surely ended and the
        // trap has moved on to shooting.
        frameAt(action, 310);
        return 310;
    }
    /// A trap loaded into a state of the test's own (no boss step has run).
    OculMorthTrapBarrage* loaded(const std::string& json)
    {
        OculMorthTrapBarrage* action = trap("loaded");
        action->load(boss, picojson::parse_string(json), lyr::Size2D(800, 600), [this](OculMorth*) { ++finished; });
        return action;
    }
    static double angleTo(const Point2D& from, const Point2D& to)
    {
        // An eye at angle 0 looks towards smaller y, hence the quarter turn: from (300, 320) to
        // (300, 0) the direction is -pi/2 and the eye's angle 0.
        return std::atan2(to.y() - from.y(), to.x() - from.x()) + M_PI / 2;
    }

    TrackingSpreadBarrageAttackOptions trapRecord;
};

TEST_F(OculMorthTrapBarrageTest, ThePlayersSideOfTheMovingEyesPicksTheTrap)
{
    struct Row
    {
        double player;
        double rightEyeX;
        unsigned int side;
    };
    // Each eye's own x belongs to the side on its right: 299.9 is left, 300 is between and 500 is
    // right. When both eyes share x 300 there is no middle, and a player at 300 counts as right.
    const Row rows[] = {
        {100, 500, 0}, {299.9, 500, 0}, {300, 500, 1}, {400, 500, 1},
        {500, 500, 2}, {700, 500, 2},   {300, 300, 2}, {299, 300, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.player << " against " << row.rightEyeX);
        statics()->eyes()[4]->setMiddle(Point2D(row.rightEyeX, 320));
        placePlayer(row.player);
        OculMorthTrapBarrage* action = loaded("{}");
        ASSERT_TRUE(action->recomputeTrapState());
        EXPECT_EQ(action->trapState(), row.side);
    }
}

// Pins the two targets over the whole timeline for each side. Up to half of the sweep they move
// out, then they come back while the eye named by the moving eye index swings off its path.
TEST_F(OculMorthTrapBarrageTest, TheTargetsSweepOutAndBackWhileOneEyeWobbles)
{
    const double w = renderer->settings()->width();
    // The swing is at its full 50 at q 0.25 and falls as a quarter cosine to 0 at q 1. At q 0.7
    // this is cos(pi/2 x 0.45/0.75), about 0.588, so the target is shifted by about 29.
    const double late = std::cos((M_PI / 2) * 0.45 / 0.75);
    const double later = std::cos((M_PI / 2) * (0.701 - 0.25) / 0.75);
    struct Row
    {
        const char* name;
        unsigned int side;
        unsigned int wobbling;
        double time;
        Point2D a;
        Point2D b;
    };
    // Here p is (time - 1000) / 2000 and q is (time - 2000) / 1000. On the left side the first
    // target is at 300 + 2p x 200, then 500 - 200q, and the second at height 50 + 200p, then 150 -
    // 100q. At 2250 that gives 450, less the swing of 50, so 400, and a height of 125.
    const Row rows[] = {
        {"left, before the sweep", 0, 0, 500, {300, 0}, {0, 50}},
        {"between, before the sweep", 1, 0, 500, {w, 0}, {0, 0}},
        {"right, before the sweep", 2, 0, 500, {w, 50}, {500, 0}},
        {"left, p 0.25", 0, 0, 1500, {400, 0}, {0, 100}},
        {"between, p 0.25: the side targets rise from 0 to D and on", 1, 0, 1500, {w, 100}, {0, 100}},
        {"right, p 0.25", 2, 0, 1500, {w, 100}, {400, 0}},
        {"left, just before p 0.5", 0, 1, 1999.99999, {500, 0}, {0, 150}},
        {"left, p 0.5: the second half starts where the first ended", 0, 1, 2000, {500, 0}, {0, 150}},
        {"left, q 0.25, the first eye wobbles by D along -x", 0, 0, 2250, {400, 0}, {0, 125}},
        {"between, q 0.25, the first eye wobbles down and left", 1, 0, 2250, {w - 50, 75}, {0, 125}},
        {"between, q 0.25, the second eye wobbles down and right", 1, 1, 2250, {w, 125}, {50, 75}},
        {"right, q 0.25, the second eye wobbles right only", 2, 1, 2250, {w, 125}, {400, 0}},
        {"left, q 0.7", 0, 0, 2700, {360 - 50 * late, 0}, {0, 80}},
        {"left, just past q 0.7: back at the start", 0, 0, 2701, {300 - 50 * later, 0}, {0, 50}},
        {"left, after the sweep", 0, 0, 3500, {300, 0}, {0, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The side and the swinging eye come from the loaded record, so neither the player's place
        // nor the alternation between starts has a say in the result.
        OculMorthTrapBarrage* action =
            loaded("{\"trap_state\": " + std::to_string(row.side) +
                   ", \"current_moving_eye_index\": " + std::to_string(row.wobbling) + "}");
        const lyr::Maybe<OculMorthTrapBarrage::Targets> targets = action->recomputeAndUpdateEyes(row.time, false);
        ASSERT_TRUE(targets.exists());
        // The tolerance is wide enough for the row at 1999.99999, which is compared with the
        // values that hold exactly at the half.
        EXPECT_NEAR(targets.value().first.x(), row.a.x(), 1e-3);
        EXPECT_NEAR(targets.value().first.y(), row.a.y(), 1e-3);
        EXPECT_NEAR(targets.value().second.x(), row.b.x(), 1e-3);
        EXPECT_NEAR(targets.value().second.y(), row.b.y(), 1e-3);
        EXPECT_NEAR(eyeState(2).angle, angleTo(eye(2), targets.value().first), 1e-5);
        EXPECT_NEAR(eyeState(4).angle, angleTo(eye(4), targets.value().second), 1e-5);
        EXPECT_FALSE(eyeState(2).shouldTrack);
    }
    EXPECT_TRUE(sounds().empty()) << "no sound without playSounds";
}

TEST_F(OculMorthTrapBarrageTest, TheWaveSoundsGrowHeavierDuringTheSweep)
{
    struct Row
    {
        double time;
        Strings sounds;
    };
    // The rows sit around the changes: at p 0.25 the light sound still plays, at 0.3 the second
    // one plays twice, and by 2500 it plays once. At 2900 the third takes over, and after the
    // sweep the light one returns.
    const Row rows[] = {
        {500, {"sounds/bullet_large_1"}},
        {1400, {"sounds/bullet_large_1"}},
        {1500, {"sounds/bullet_large_1"}},
        {1600, {"sounds/bullet_large_2", "sounds/bullet_large_2"}},
        {2500, {"sounds/bullet_large_2"}},
        {2700, {"sounds/bullet_large_2"}},
        {2900, {"sounds/bullet_large_3"}},
        {3500, {"sounds/bullet_large_1"}},
    };
    OculMorthTrapBarrage* action = loaded("{}");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        // The calls are cleared for each row, since the same trap is asked again and the lists
        // would otherwise add up.
        gameplayCalls().clear();
        action->recomputeAndUpdateEyes(row.time, true);
        EXPECT_EQ(sounds(), row.sounds);
    }
}

// Follows one trap from its start through the charge into shooting, then jumps along the timeline
// to the last wave. State 0 is the charge and state 1 the shooting.
TEST_F(OculMorthTrapBarrageTest, TheChargeShowsTheCirclesThenBothEyesFireAtTheirTargets)
{
    OculMorthTrapBarrage* action = trap();
    run(action);
    EXPECT_EQ(log(), "lightblue;");
    EXPECT_EQ(sounds(), Strings{"sounds/om_tb_start"});
    EXPECT_TRUE(eyeState(2).shouldTrack) << "the moving eyes track the player while charging";
    EXPECT_TRUE(eyeState(4).shouldTrack);
    EXPECT_TRUE(charging(2) && charging(4));
    EXPECT_FALSE(charging(0));
    EXPECT_EQ(action->currentMovingEyeIndex(), 0u);

    frameAt(action, 0);
    for (unsigned int i : {2u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(circle(i)->visible());
        EXPECT_EQ(circle(i)->color(), lyr::AColor(255, 0, 0, 0)) << "the start look";
        EXPECT_EQ(circle(i)->size(), lyr::Size2D(60, 60));
    }
    EXPECT_FALSE(circle(0)->visible());
    frameAt(action, 150);
    EXPECT_NEAR(circle(2)->angle(), 1.5, 1e-6) << "the charge turns the circle";
    EXPECT_EQ(action->state(), 0u);

    frameAt(action, 310);
    for (unsigned int i : {2u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(circle(i)->visible());
        EXPECT_EQ(circle(i)->color(), lyr::AColor(0, 0, 255, 100)) << "the end look";
        EXPECT_EQ(circle(i)->size(), lyr::Size2D(80, 80));
        EXPECT_NEAR(circle(i)->angle(), 0.7, 1e-6);
    }
    EXPECT_EQ(action->state(), 1u) << "every charge ended: shooting";
    EXPECT_EQ(action->trapState(), 1u);
    EXPECT_FALSE(eyeState(2).shouldTrack);
    // With the player between the eyes and the sweep not begun, the first target is the corner
    // (800, 0). The eye is turned to it in the step that ends the charge, 100 ms before the first
    // wave.
    EXPECT_NEAR(eyeState(2).angle, angleTo(eye(2), Point2D(800, 0)), 1e-5) << "aimed at once";

    gameplayCalls().clear();
    // Shooting time starts at 310, so 360 is 50 ms in and fires nothing, and 410 is the moment of
    // wave 1.
    frameAt(action, 360);
    EXPECT_TRUE(fired().empty());
    frameAt(action, 410);
    const std::vector<Shot> shots = fired();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].position, eye(2));
    EXPECT_NEAR(std::atan2(shots[0].velocity.y(), shots[0].velocity.x()),
                std::atan2(0 - 320.0, 800 - 300.0), 1e-9);
    EXPECT_EQ(shots[1].position, eye(4));
    EXPECT_NEAR(std::atan2(shots[1].velocity.y(), shots[1].velocity.x()), std::atan2(-320.0, -500.0), 1e-9);
    EXPECT_EQ(sounds(), Strings{"sounds/bullet_large_1"});
    EXPECT_EQ(action->lastWave().valueOr(0), 1u);

    // A long frame fires only the current wave; the last wave fires once in the quiet time.
    frameAt(action, 310 + 2960);
    EXPECT_EQ(fired().size(), 2u);
    EXPECT_EQ(action->lastWave().valueOr(0), 29u);
    frameAt(action, 310 + 3060);
    EXPECT_EQ(fired().size(), 2u);
    EXPECT_EQ(action->lastWave().valueOr(0), 30u);
    frameAt(action, 310 + 3160);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(finished, 0);
}

// Tells a start from outside apart from the trap's own restart. A start passes the swing to the
// other eye and clears the damage; a restart after 3200 ms keeps both and forgets the last wave.
TEST_F(OculMorthTrapBarrageTest, StartsAlternateTheWobblingEyeAndARestartKeepsItAndTheDamage)
{
    OculMorthTrapBarrage* action = trap();
    run(action);
    EXPECT_EQ(action->currentMovingEyeIndex(), 0u);
    action->cancel(boss);
    run(action);
    EXPECT_EQ(action->currentMovingEyeIndex(), 1u);
    action->cancel(boss);

    // Must be set before the start, which empties the boss's count. Unlike the cycle barrages, the
    // trap does not add these hits to its own damage.
    boss->setDamageTakenBetweenActions(3);
    const double shooting = charged(action);
    EXPECT_EQ(action->currentMovingEyeIndex(), 0u);
    EXPECT_EQ(boss->damageTakenBetweenActions(), 0u) << "taken";
    EXPECT_EQ(action->damageTaken(), 0u) << "and dropped";
    action->onDamageTaken(2);
    ASSERT_EQ(action->state(), 1u);
    script("game.barrageLog = '';");
    gameplayCalls().clear();
    frameAt(action, shooting + 3200);
    EXPECT_EQ(action->state(), 0u) << "a new charge after the timeline";
    EXPECT_TRUE(charging(2) && charging(4));
    EXPECT_EQ(log(), "lightblue;");
    // The narrower prefix keeps wave sounds out of the list, so the new charge's start sound is
    // checked by itself.
    EXPECT_EQ(sounds("sounds/om_"), Strings{"sounds/om_tb_start"});
    EXPECT_EQ(action->currentMovingEyeIndex(), 0u);
    EXPECT_EQ(action->damageTaken(), 2u);
    EXPECT_FALSE(action->lastWave().exists());
    EXPECT_EQ(finished, 0);
}

TEST_F(OculMorthTrapBarrageTest, DamageReachingTheThresholdWhileChargingLeavesTheCirclesInTheirEndLook)
{
    OculMorthTrapBarrage* action = trap();
    run(action);
    frameAt(action, 0);
    frameAt(action, 100);
    ASSERT_TRUE(circle(2)->visible());
    // Five hits are the whole threshold inherited from the shared record, and they arrive 100 ms
    // into a charge of 300. The circles must not be left visible or half turned.
    action->onDamageTaken(5);
    frameAt(action, 120);
    EXPECT_EQ(finished, 1);
    for (unsigned int i : {2u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(charging(i));
        EXPECT_FALSE(circle(i)->visible());
        EXPECT_EQ(circle(i)->color(), lyr::AColor(0, 0, 255, 100));
        EXPECT_EQ(circle(i)->size(), lyr::Size2D(80, 80));
    }
}

// Charges outlive the trap that started them because the statics hold them. A callback left behind
// would run on a deleted trap when the charge ends, so destruction has to remove the trap's own
// callbacks and leave those of another trap alone.
TEST_F(OculMorthTrapBarrageTest, ADeletedTrapLeavesNoCallbackOnTheChargesItStarted)
{
    struct Row
    {
        const char* name;
        bool takenOver;
        bool byRelease;
    };
    const Row rows[] = {
        {"deleted while charging", false, false},
        {"released with the boss's actions while charging", false, true},
        {"deleted after the other trap took the charges over", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The boss owns the trap only in the row where its release does the deleting. In the other
        // rows the test deletes it, and a second owner would delete it again.
        OculMorthTrapBarrage* first = trap("trap_barrage_1", row.byRelease);
        run(first);
        frameAt(first, 0);
        frameAt(first, 100);
        std::unique_ptr<OculMorthTrapBarrage> second;
        if (row.takenOver) {
            // Cancelling frees the shared charges, and the second trap then starts them with its
            // own callbacks. Deleting the first one afterwards must not undo that.
            first->cancel(boss);
            second.reset(trap("trap_barrage_2", false));
            second->start(boss, [](OculMorth*) {});
            frame();
        }
        if (row.byRelease) {
            boss->releaseSprites(game.get());
            // The released boss forgets the statics.
            boss = makeBoss(10, 10, {}, false);
            boss->setStatics(statics());
        } else {
            delete first;
        }
        EXPECT_EQ(charging(2), row.takenOver);
        // Going 400 ms on takes the charges past their 300 ms, so a callback that was still
        // attached would be called in the frames below.
        clock.advance(400);
        frame();
        frame();
        if (row.takenOver) {
            EXPECT_EQ(second->animationFinished(), (lyr::Vector<bool>{true, true}))
                << "the other trap's callbacks stay";
            EXPECT_EQ(circle(2)->color(), lyr::AColor(0, 0, 255, 100));
        }
        now = 0;
    }
}

TEST_F(OculMorthTrapBarrageTest, ASavedChargeResumesWhereItWas)
{
    OculMorthTrapBarrage* action = trap();
    run(action);
    frameAt(action, 0);
    frameAt(action, 150);
    const picojson::value saved = action->save();
    ASSERT_TRUE(saved.contains("animation_start_times"));
    EXPECT_FALSE(saved.contains("time"));
    const auto& times = saved.get("animation_start_times").get<picojson::array>();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0].get<double>(), 150, 1e-6);
    EXPECT_NEAR(times[1].get<double>(), 150, 1e-6);
    // The charges are shared with the trap loaded next, so they are stopped here before it takes
    // them up.
    action->cancel(boss);

    // The first charge ended (saved past its duration), the second half done.
    gameplayCalls().clear();
    // The text entry is skipped and does not hold a place, so 1300 goes to the first charge and
    // 150 to the second. As 1300 is past the duration of 300, the first counts as ended.
    OculMorthTrapBarrage* resumed =
        loaded(R"({"current_state": 0, "trap_state": 1, "current_moving_eye_index": 1, "damage_taken": 2,)"
               R"( "animation_start_times": [1300, "x", 150]})");
    EXPECT_EQ(resumed->animationFinished(), (lyr::Vector<bool>{true, false}));
    EXPECT_EQ(resumed->damageTaken(), 2u);
    resumed->startExecuting();
    EXPECT_TRUE(sounds("sounds/om_").empty()) << "not every charge begins from 0";
    EXPECT_FALSE(charging(2));
    EXPECT_TRUE(charging(4));
    now = 0;
    frameAt(resumed, 0);
    // The second charge resumed at 150, so 140 ms later it is at 290 and still running. The step
    // to 160 takes it to 310, and with both charges ended the trap begins to shoot.
    frameAt(resumed, 140);
    EXPECT_EQ(resumed->state(), 0u);
    const picojson::value again = resumed->save();
    const auto& left = again.get("animation_start_times").get<picojson::array>();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].get<double>(), 1300) << "an ended charge saves as its duration plus 1000";
    EXPECT_NEAR(left[1].get<double>(), 290, 1e-6);
    frameAt(resumed, 160);
    EXPECT_EQ(resumed->state(), 1u) << "150 ms were left";
    EXPECT_EQ(resumed->currentMovingEyeIndex(), 1u);
}

TEST_F(OculMorthTrapBarrageTest, ASavedShootingTimelineKeepsItsSideAndContinues)
{
    // At x 700 the player would give side 2, so a side of 0 after the start can only come from the
    // saved record.
    placePlayer(700);
    OculMorthTrapBarrage* action = loaded(R"({"current_state": 1, "trap_state": 0, "time": 1550,)"
                                          R"( "current_moving_eye_index": 0, "last_wave_exists": true,)"
                                          R"( "last_wave": 15})");
    // Side 0 at p 0.275: the first target at x 300 + 0.55 x 200.
    EXPECT_NEAR(eyeState(2).angle, angleTo(eye(2), Point2D(410, 0)), 1e-5) << "aimed on loading";
    EXPECT_TRUE(sounds().empty());
    action->startExecuting();
    EXPECT_EQ(action->trapState(), 0u) << "the saved side, not the player's";
    EXPECT_EQ(action->state(), 1u);
    EXPECT_EQ(action->save().get("time").get<double>(), 1550);
    EXPECT_FALSE(action->save().contains("animation_start_times"));
    now = 0;
    at(action, 40);
    EXPECT_TRUE(fired().empty());
    // The saved time of 1550 plus 50 reaches 1600, where wave 16 is due. Wave 15 was marked as
    // fired, so the step before it adds nothing.
    at(action, 50);
    EXPECT_EQ(fired().size(), 2u) << "wave 16 at 1600";

    struct Row
    {
        const char* json;
        unsigned int state;
        unsigned int side;
        bool charges;
    };
    // A time beyond the 3200 ms timeline leads to a new charge that keeps its side. A side outside
    // 0 to 2 becomes 0, and an unknown state is taken as charging, here with the charges running
    // although both were saved as ended.
    const Row rows[] = {
        {R"({"current_state": 1, "trap_state": 2, "time": 5000})", 0, 2, true},
        {R"({"current_state": 1, "trap_state": 7, "time": 100})", 1, 0, false},
        {R"({"current_state": 4, "trap_state": 1, "animation_start_times": [1300, 1300]})", 0, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        OculMorthTrapBarrage* other = loaded(row.json);
        EXPECT_EQ(other->trapState(), row.side);
        other->startExecuting();
        EXPECT_EQ(other->state(), row.state);
        EXPECT_EQ(charging(2), row.charges);
        // Stops the shared charges, otherwise the next row would find them running and its own
        // check would say nothing.
        other->cancel(boss);
    }
}

TEST_F(OculMorthTrapBarrageTest, AnUnregisteredTypeCountsItsWaveAndStillTurnsTheEyes)
{
    trapRecord.bullets.bulletType = "nope";
    statics()->setTrackingSpreadBarrageOptions(1, trapRecord);
    OculMorthTrapBarrage* action = trap();
    const double shooting = charged(action);
    gameplayCalls().clear();
    // The player moves after the side was chosen at the end of the charge, so the trap stays on
    // side 1. Its second target is (0, 0), where side 0 would have given (0, 50).
    placePlayer(100);
    frameAt(action, shooting + 100);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(action->lastWave().valueOr(0), 1u);
    EXPECT_EQ(sounds(), Strings{"sounds/bullet_large_1"});
    EXPECT_NEAR(eyeState(4).angle, angleTo(eye(4), Point2D(0, 0)), 1e-5);
}

} // namespace
