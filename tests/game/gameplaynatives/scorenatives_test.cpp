// The natives for the level, the score, lives and bombs and the level flow, called from script.
#include "gameplayapicalls.h"
#include "gameplaynativetesting.h"

#include "widgets/hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;

// Each test starts and ends with default answers from the stubbed gameplay API and drives the
// natives through script run by the base fixture. Results are then read from three places: the
// player status, what the HUD shows, and the recorded calls.
class ScoreNativesTest : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        // The answers outlive a single test, so they are reset before the base sets up and again
        // after it has torn down; otherwise a pending_bomb left true would change the bomb counts
        // of the next test.
        gametesting::gameplayApiAnswers() = {};
        GameplayNativeTest::SetUp();
        status = process->getPlayerStatus();
    }
    void TearDown() override
    {
        GameplayNativeTest::TearDown();
        gametesting::gameplayApiAnswers() = {};
    }

    const widgets::HUD::PlayerInfo& shown() const { return process->hud()->shown(); }

    // Borrowed from the process, never deleted here, and null until SetUp has run.
    game::player::Status* status = nullptr;
};

TEST_F(ScoreNativesTest, ScoreLivesAndBombsChangeAsGivenAndReachTheHud)
{
    struct Case
    {
        const char* name;
        const char* code;
        unsigned int score;
        unsigned int lives;
        unsigned int bombs;
        bool pending;
        // After the call: the counts, then what the HUD shows of the changed one.
        unsigned int expected;
        // Kept apart from the expected count because the two differ while a bomb is pending: 3
        // bombs plus 1 gives a count of 4, but the HUD shows 3.
        unsigned int hud;
    };
    enum Field { Score, Lives, Bombs };
    struct Row
    {
        Case c;
        Field field;
    };
    // The counts are unsigned, so 120 - 500 must be stopped at 0 instead of wrapping to a huge
    // number. The combo of 7 must not turn 120 + 10 into 120 + 70.
    const Row rows[] = {
        {{"the score stops at 0", "decrement_score(500)", 120, 0, 0, false, 0, 0}, Score},
        {{"the score loses what it is given", "decrement_score(20)", 120, 0, 0, false, 100, 100}, Score},
        {{"no combo multiplier", "increment_score(10)", 120, 0, 0, false, 130, 130}, Score},
        {{"no upper limit on lives", "increment_life(9)", 0, 8, 0, false, 17, 17}, Lives},
        {{"a pending bomb is not shown", "increment_bomb(1)", 0, 0, 3, true, 4, 3}, Bombs},
        {{"without a volley every bomb is shown", "increment_bomb(2)", 0, 0, 3, false, 5, 5}, Bombs},
        {{"the pending bomb is taken", "fix_pending_bomb()", 0, 0, 4, true, 3, 3}, Bombs},
    };
    for (const Row& row : rows) {
        const Case& c = row.c;
        SCOPED_TRACE(c.name);
        // The rows share one process, so all three counts are set anew and no row depends on the
        // one before it.
        status->score = c.score;
        status->lives = c.lives;
        status->bombs = c.bombs;
        // A combo the score must ignore.
        status->combo = 7;
        gametesting::gameplayApiAnswers().pending_bomb = c.pending;
        run(c.code);
        switch (row.field) {
        case Score:
            EXPECT_EQ(status->score, c.expected);
            EXPECT_EQ(shown().score, c.hud);
            EXPECT_EQ(value<unsigned int>("get_score()"), c.expected);
            break;
        case Lives:
            EXPECT_EQ(status->lives, c.expected);
            EXPECT_EQ(shown().life, c.hud);
            break;
        case Bombs:
            EXPECT_EQ(status->bombs, c.expected);
            EXPECT_EQ(shown().bombs, c.hud);
            break;
        }
        EXPECT_EQ(status->combo, 7u);
    }

    // Without a volley the fix changes nothing and tells the HUD nothing.
    status->bombs = 3;
    // The 9 is a marker that matches neither the count of 3 nor a count reduced to 2, so any
    // update sent by the native would overwrite it and show.
    process->hud()->onBombsUpdated(9);
    gametesting::gameplayApiAnswers().pending_bomb = false;
    run("fix_pending_bomb()");
    EXPECT_EQ(status->bombs, 3u);
    EXPECT_EQ(shown().bombs, 9u);
}

TEST_F(ScoreNativesTest, ContinuesCutSceneAndContinuingFlag)
{
    run("_gameplay_process_set_max_continues(4)");
    EXPECT_EQ(process->gameplaySettings()->continues, 4u);

    // Sets, never flips.
    struct Case
    {
        const char* code;
        bool expected;
    };
    // Both values are given twice in a row: a native that flipped the flag would turn the second
    // true into false.
    const Case cases[] = {
        {"toggle_is_in_boss_cut_scene(false)", false},
        {"toggle_is_in_boss_cut_scene(true)", true},
        {"toggle_is_in_boss_cut_scene(true)", true},
        {"toggle_is_in_boss_cut_scene(false)", false},
        {"toggle_is_in_boss_cut_scene(false)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        run(c.code);
        EXPECT_EQ(process->isInBossCutScene(), c.expected);
    }

    EXPECT_EQ(text("'' + is_continuing_game()"), "false");
}

TEST_F(ScoreNativesTest, FlowNativesReachTheProcess)
{
    // The reset is called with both values to show that the argument is passed on and not fixed;
    // the record must then hold the four calls in script order.
    run("_reset_in_game_sprites(true); _reset_in_game_sprites(false);"
        "_gameplay_process_force_start_level_battle(); _gameplay_process_proceed_to_next_level();");
    EXPECT_EQ(takeCalls(), (Calls{"GameplayProcess::resetInGameSprites true", "GameplayProcess::resetInGameSprites false",
                                  "GameplayProcess::forceStartLevelBattle", "GameplayProcess::proceedToNextLevel"}));
}

TEST_F(ScoreNativesTest, WrongArgumentsAreRefusedBeforeTheHandler)
{
    // Nonzero start values make an unwanted change in either direction visible at the end.
    status->score = 50;
    status->lives = 2;
    // Covers too few arguments, too many, and the right number with a wrong type, such as 'ten' or
    // {} for a number.
    const char* const calls[] = {
        "increment_score()",        "increment_score(1, 2)",  "decrement_score('ten')",
        "increment_life({})",       "get_score(1)",           "toggle_is_in_boss_cut_scene()",
        "_reset_in_game_sprites()", "fix_pending_bomb(true)", "_gameplay_process_proceed_to_next_level(1)",
    };
    for (const char* code : calls) {
        SCOPED_TRACE(code);
        EXPECT_NE(error(code), "<no error>");
    }
    EXPECT_EQ(status->score, 50u);
    EXPECT_EQ(status->lives, 2u);
    EXPECT_TRUE(takeCalls().empty());
}

} // namespace
