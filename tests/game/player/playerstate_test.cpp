// The player's tuning values read from the scripts, and its five timers through pause and resume.
#include "../actortesting.h"
#include "../gametesting.h"

#include "game/player/playerstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::player::PlayerState;

/// Every tuning value, as the staged main.js gives them, with the window height 600 against 768.
const char* const Tuning = R"(var game = {GameplayProcess: {
    defaultScreenHeight: 768, defaultHorizontalSpeed: 384,
    maxInvincibilityTimeAfterDamage: 2000, maxDamageFrameTime: 250, minTimeBetweenPunches: 150,
    deflectBallRotationFriction: 0.1, deflectBallRestitutionCoefficient: 0.95, scheduleMultiplyDistance: 1.5,
    defaultBallSpeedFixY: 450, slideKickHorizontalSpeed: 560, slideKickDuration: 400,
    slideKickRestitutionCoefficient: 0.9, flipKickDuration: 600, flipKickRestitutionCoefficient: 0.85,
    flipKickVerticalForcePower: 550, defaultPunchVerticalForcePower: 300, shootOmamoriSpeed: 640,
    shootOmamoriCooldown: 300, shootOmamoriScatter: 8, shootOmamoriOffsetIdleX: 28, shootOmamoriOffsetIdleY: 88,
    shootOmamoriOffsetMoveX: 36, shootOmamoriOffsetMoveY: 84, shootOmamoriForcePower: 90}};)";

// The tests run game scripts in the fixture's engine, let reset() read the game.GameplayProcess
// object they define, and then compare the fields of a free-standing PlayerState. Time comes from
// the fixture's manual clock, so the timer readings can be compared exactly.
class PlayerStateTest : public gametesting::ActorTest
{
protected:
    // Compares the whole text of the line, so other warnings logged during a reset do not count. A
    // reworded message in the game must be changed here too, or the count stays 0.
    size_t heightWarnings(const gametesting::LogCapture& log) const
    {
        size_t count = 0;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
            count += line.text == "defaultScreenHeight is not positive; player speeds are not scaled" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(PlayerStateTest, ResetReadsEveryTuningValueAndScalesOnlyTheSpeeds)
{
    // The scripted height is 768 and the window is 600 high, so speeds are multiplied by 600 / 768
    // = 0.78125: 384 becomes 300, 560 becomes 437.5 and 640 becomes 500. Offsets, times and force
    // powers keep their scripted values.
    script(Tuning);
    PlayerState state;
    gametesting::LogCapture log;
    state.reset(game.get());
    EXPECT_EQ(heightWarnings(log), 0u);
    EXPECT_DOUBLE_EQ(state.walking_speed, 300.0);
    EXPECT_DOUBLE_EQ(state.slide_kick_speed, 437.5);
    EXPECT_DOUBLE_EQ(state.shot_speed, 500.0);
    EXPECT_EQ(state.shot_offset_idle, lyr::Point2D(28, 88));
    EXPECT_EQ(state.shot_offset_move, lyr::Point2D(36, 84));
    // The array copies the fields as it is built, so it has to come after reset(); a later change
    // to the state would not show in the rows.
    const struct
    {
        const char* key;
        double value;
        double expected;
    } rows[] = {
        {"maxInvincibilityTimeAfterDamage", state.max_invincibility_time_after_damage, 2000},
        {"maxDamageFrameTime", state.max_damage_frame_time, 250},
        {"minTimeBetweenPunches", state.min_time_between_punches, 150},
        {"deflectBallRotationFriction", state.deflect_ball_rotation_friction, 0.1},
        {"deflectBallRestitutionCoefficient", state.deflect_ball_restitution_coefficient, 0.95},
        {"scheduleMultiplyDistance", state.schedule_multiply_distance, 1.5},
        {"defaultBallSpeedFixY", state.default_ball_speed_fix_y, 450},
        {"slideKickDuration", state.slide_kick_duration, 400},
        {"slideKickRestitutionCoefficient", state.slide_kick_restitution_coefficient, 0.9},
        {"flipKickDuration", state.flip_kick_duration, 600},
        {"flipKickRestitutionCoefficient", state.flip_kick_restitution_coefficient, 0.85},
        {"flipKickVerticalForcePower", state.flip_kick_vertical_force_power, 550},
        {"defaultPunchVerticalForcePower", state.default_punch_vertical_force_power, 300},
        {"shootOmamoriCooldown", state.shoot_omamori_cooldown, 300},
        {"shootOmamoriScatter", state.shoot_omamori_scatter, 8},
        {"shootOmamoriForcePower", state.shoot_omamori_force_power, 90},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_DOUBLE_EQ(row.value, row.expected);
    }
}

TEST_F(PlayerStateTest, AMissingKeyKeepsTheValueItHad)
{
    // Only the height is defined, so the fields show what a new PlayerState starts with: 1 for the
    // distance multiplier, which leaves a move as it is, and 0 for the others checked here.
    script("var game = {GameplayProcess: {defaultScreenHeight: 600}};");
    PlayerState state;
    state.reset(game.get());
    EXPECT_DOUBLE_EQ(state.walking_speed, 0.0);
    EXPECT_DOUBLE_EQ(state.schedule_multiply_distance, 1.0);
    EXPECT_DOUBLE_EQ(state.max_damage_frame_time, 0.0);
    EXPECT_EQ(state.shot_offset_idle, lyr::Point2D(0, 0));

    script(Tuning);
    state.reset(game.get());
    // Assigning a new object drops the keys of the full tuning, so this reset finds just the
    // height, a string where a number belongs, and one valid time.
    script("game.GameplayProcess = {defaultScreenHeight: 768, shootOmamoriOffsetIdleY: 'high',"
           " maxDamageFrameTime: 100};");
    state.reset(game.get());
    // The kept value is the one already scaled. Scaling it again at this reset would give 300 x
    // 0.78125 = 234.375.
    EXPECT_DOUBLE_EQ(state.walking_speed, 300.0) << "the previous level's value";
    EXPECT_DOUBLE_EQ(state.schedule_multiply_distance, 1.5);
    EXPECT_DOUBLE_EQ(state.max_damage_frame_time, 100.0);
    EXPECT_EQ(state.shot_offset_idle, lyr::Point2D(28, 88)) << "a string is no number";
}

// A height of 0 or below, missing or not a number would scale the speeds to infinity, backwards or NaN: unscaled.
TEST_F(PlayerStateTest, ABadDefaultScreenHeightLeavesTheSpeedsUnscaled)
{
    const struct
    {
        const char* name;
        const char* height;
    } rows[] = {{"zero", "0"},         {"negative", "-768"},   {"missing", "undefined"},
                {"a string", "'tall'"}, {"infinite", "Infinity"}, {"NaN", "NaN"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script(Tuning);
        // Runs after the full tuning because it assigns into the object that script creates. Just
        // the height changes, so the three speeds below are still read from valid numbers.
        script(std::string("game.GameplayProcess.defaultScreenHeight = ") + row.height + ";");
        PlayerState state;
        gametesting::LogCapture log;
        state.reset(game.get());
        // One warning for the whole reset, although three speeds depend on the height.
        EXPECT_EQ(heightWarnings(log), 1u);
        EXPECT_DOUBLE_EQ(state.walking_speed, 384.0);
        EXPECT_DOUBLE_EQ(state.slide_kick_speed, 560.0);
        EXPECT_DOUBLE_EQ(state.shot_speed, 640.0);
    }
}

TEST_F(PlayerStateTest, ResetClearsTheFlagsAndLeavesTheTimersRunning)
{
    script(Tuning);
    PlayerState state;
    state.reset(game.get());
    // The flags and the pose are set to the opposite of what reset() leaves, so a field it skipped
    // would show up in the checks below.
    state.slide_kicking = true;
    state.slide_kick_timer.start();
    state.punching = state.punched_once = state.invincible = state.flip_kicking = state.shot_once = true;
    state.can_move = state.can_punch = false;
    state.pose = PlayerState::Walking;
    clock.advance(100);
    state.reset(game.get());
    EXPECT_FALSE(state.slide_kicking);
    EXPECT_FALSE(state.punching || state.punched_once || state.invincible || state.flip_kicking || state.shot_once);
    EXPECT_TRUE(state.can_move && state.can_punch);
    EXPECT_EQ(state.pose, PlayerState::Standing);
    EXPECT_TRUE(state.slide_kick_timer.running());
    // 100 ms before the reset and 50 ms after it make 150: the reset neither restarted nor stopped
    // the timer.
    clock.advance(50);
    EXPECT_DOUBLE_EQ(state.slide_kick_timer.elapsed(), 150.0);
}

/// The invincibility check of the moves: its timer read afresh (stop first), open while at most the limit.
bool invincible(PlayerState& state)
{
    // Stopping takes a new reading counted from the start, even if the timer was stopped before.
    // Without this call a timer stopped by an earlier check would go on reporting its old value,
    // and the window would never close.
    state.invincibility_timer.stop();
    // The limit itself still counts as inside: 2000 ms is invincible, 2001 ms is not.
    if (state.invincible && state.invincibility_timer.elapsed() <= state.max_invincibility_time_after_damage) {
        return true;
    }
    // Once the time is over the flag goes too, so later checks fail on the flag whatever the timer
    // reads.
    state.invincible = false;
    return false;
}

// Paused time counts toward the windows, and no timer stays held by a pause.
TEST_F(PlayerStateTest, PausedTimeCountsAndEveryTimerRunsOnAfterTheResume)
{
    script(Tuning);
    // The check at 1900 ms leaves 100 ms of the 2000. A pause of 300 brings the timer to 2200,
    // which is closed; a pause of 50 brings it to 1950, which leaves 50.
    const struct
    {
        const char* name;
        double paused;
        bool open_after_resume;
        double closes_after;
    } rows[] = {{"paused longer than what was left", 300, false, 0}, {"paused shorter", 50, true, 50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerState state;
        state.reset(game.get());
        state.invincible = true;
        state.invincibility_timer.start();
        clock.advance(1900);
        // This check also stops the timer, so the pause and the resume below meet one that is no
        // longer running.
        ASSERT_TRUE(invincible(state));
        state.pause();
        clock.advance(row.paused);
        state.resume();
        EXPECT_EQ(invincible(state), row.open_after_resume);
        if (row.open_after_resume) {
            // One millisecond past the remainder, 1950 + 51 = 2001, because the window includes
            // its limit.
            clock.advance(row.closes_after + 1);
            EXPECT_FALSE(invincible(state));
        }
    }

    PlayerState state;
    state.reset(game.get());
    state.shot_cooldown_timer.start();
    clock.advance(100);
    state.pause();
    clock.advance(1000);
    state.resume();
    // 100 ms before the pause plus 1000 ms during it. The cool-down of 300 ms has therefore run
    // out while the player was paused.
    EXPECT_DOUBLE_EQ(state.shot_cooldown_timer.elapsed(), 1100.0);
    EXPECT_GE(state.shot_cooldown_timer.elapsed(), state.shoot_omamori_cooldown);
    clock.advance(40);
    EXPECT_DOUBLE_EQ(state.shot_cooldown_timer.elapsed(), 1140.0) << "goes on advancing";

    // Frozen by a stop-first read at 200 ms: elapsed-only reads see 200 until the resume reads it afresh.
    state.punch_timer.start();
    clock.advance(200);
    state.punch_timer.stop();
    clock.advance(100);
    EXPECT_DOUBLE_EQ(state.punch_timer.elapsed(), 200.0);
    state.pause();
    clock.advance(500);
    state.resume();
    // 200 + 100 + 500: the resume counts from the start of the timer, so the 100 ms between the
    // stop and the pause are included as well.
    EXPECT_DOUBLE_EQ(state.punch_timer.elapsed(), 800.0);

    // The pause and the resume above also went over this timer. One that was never started must
    // stay so, or a kick that never happened would appear to have an open window.
    EXPECT_FALSE(state.flip_kick_timer.started());
    EXPECT_FALSE(state.flip_kick_timer.running());
    EXPECT_DOUBLE_EQ(state.flip_kick_timer.elapsed(), 0.0) << "never started, never started by the pause";
}

} // namespace
