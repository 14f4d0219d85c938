// Lives and what follows a hit with none left, score, bombs, enemy life, the completion bonus with its popup, and the
// player's artifacts, on a Game without a window. The calls that leave the level are recorded (gameplaycalls.h).
#include "gameplaytesting.h"

#include "tests/widgets/hudshown.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/book.h"
#include "game/menu/continuemenu.h"
#include "game/snow/snow.h"
#include "widgets/completionbonuspopup.h"
#include "widgets/hud.h"
#include "widgets/hudtimewidget.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using gametesting::gameplayCalls;
using Steps = std::vector<std::string>;

/// An artifact that counts what is done with it.
class CountingArtifact : public game::artifacts::AbstractArtifact
{
public:
    // Only the cool-down and the passive flag matter to the tests, so the other base arguments are
    // passed empty or zero.
    CountingArtifact(double coolDown, bool passive) : AbstractArtifact({}, {}, {}, {}, coolDown, passive, 0) {}
    void applyOnAcquisition(Game*) const override { ++acquired; }
    void apply(Game*) const override { ++applied; }

    // Mutable because both overrides are const in the base class, yet have to count.
    mutable int acquired = 0;
    mutable int applied = 0;
};

// Base of the tests below. They write the player's state straight through status and then check
// what the process makes of it, both in status and on the HUD.
class ScoreTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        // Has to come first: process is dereferenced on the next line.
        GameplayTest::SetUp();
        status = process->getPlayerStatus();
    }

    // Reads the HUD anew on each call, so a check sees the state after the latest step and not a
    // stored copy.
    widgets::HUD::PlayerInfo shown() const { return hudtesting::shown(process->hud()); }

    // Borrowed from the process, never freed here. It must not be used once a test has deleted the
    // game.
    game::player::Status* status = nullptr;
};

// Each row fires one hit at a prepared state. A hit that finds lives only lowers them, even down
// to 0; the menu or the defeat comes with the next hit, which finds none left.
TEST_F(ScoreTest, AHitTakesLivesThenOpensTheContinueMenuThenLeadsToTheDefeat)
{
    // The first entry is the move away from the level, which happens even when no level runs. The
    // rest follows only in a running level and makes the same move again, hence the repeated name.
    const Steps defeat = {"GameplayProcess::makeLoadingAndUnloadingTasks",
                          "Player::stopPlayerSound",
                          "Player::clearPipelineTasks",
                          "Game::stopTheme",
                          "Game::invalidateAndSaveProgress",
                          "GameplayProcess::makeLoadingAndUnloadingTasks",
                          "Game::enterDefeatScreen"};
    struct Row
    {
        const char* name;
        uint32_t lives;
        uint32_t continues;
        bool running;
        // Number of lives the hit takes. It may exceed the lives left: 2 lives hit by 3 end at 0
        // and do not wrap round to a huge unsigned number.
        unsigned int hit;
        uint32_t livesAfter;
        bool menu;
        Steps steps;
    };
    const Row rows[] = {
        {"3 of 2 lives leave 0, shown, no menu", 2, 2, true, 3, 0, false, {}},
        {"the last life goes without further effect", 1, 0, true, 1, 0, false, {}},
        {"no life left, no continue: the defeat", 0, 0, true, 1, 0, false, defeat},
        {"no life left, no continue, no level running: only the move", 0, 0, false, 1, 0, false,
         {"GameplayProcess::makeLoadingAndUnloadingTasks"}},
        {"no life left, 2 continues: the continue menu", 0, 2, true, 1, 0, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one process, so the recorded calls and every input are set afresh here.
        // Otherwise a row would be judged on what the one before it left behind.
        gameplayCalls().clear();
        status->lives = row.lives;
        status->continues_left = row.continues;
        running() = row.running;
        battleStarted() = row.running;
        // Set in every row so that the defeat row can show the flag being cleared.
        commandLineStart() = true;
        process->decrementLife(row.hit);
        EXPECT_EQ(status->lives, row.livesAfter);
        EXPECT_EQ(process->doesPlayerHaveNoLifeLeft(), row.livesAfter == 0);
        // The HUD is compared only when there was a life to lose; a hit at 0 lives goes to the
        // menu or the defeat instead.
        if (row.lives != 0) {
            EXPECT_EQ(shown().life, row.livesAfter);
        }
        EXPECT_EQ(process->isContinueMenuShown(), row.menu);
        EXPECT_EQ(process->continueMenu()->isShown(), row.menu);
        EXPECT_EQ(gameplayCalls().steps, row.steps);
        if (row.menu) {
            EXPECT_EQ(process->continueMenu()->continues(), row.continues);
            EXPECT_TRUE(lists(scene, process->continueMenu()));
            process->continueMenu()->tryStartClosing(scene);
        }
        // Any recorded step includes the move, so the current location must then be outside the
        // levels. valueOr supplies a default location if none is set, which keeps the comparison
        // from reading an empty value.
        if (!row.steps.empty()) {
            EXPECT_EQ(process->currentLocation().valueOr(LevelLocation()), LevelLocation::notALevel());
        }
        if (row.steps == defeat) {
            // Recorded twice: the defeat screen is the place both before and after the second record.
            EXPECT_EQ(process->previousLocation().valueOr(LevelLocation()), LevelLocation::notALevel());
            EXPECT_FALSE(process->isRunning());
            EXPECT_FALSE(process->isStartedLevelBattle());
            EXPECT_FALSE(process->isCommandLineStart());
        }
    }

    gameplayCalls().clear();
    // The last row ended with 0 lives, so adding 3 must give exactly 3, in the status and on the
    // HUD.
    process->incrementLife(3);
    EXPECT_EQ(status->lives, 3u);
    EXPECT_EQ(shown().life, 3u);
    // The defeat steps run only while a level runs.
    running() = false;
    // Called directly, without a hit, to show that the check for a running level belongs to this
    // method and not to its caller.
    process->tryEnterDefeatScreen();
    EXPECT_TRUE(gameplayCalls().steps.empty());
}

TEST_F(ScoreTest, ScoreComboAndBombs)
{
    status->score = 200;
    // 200 - 500 stops at 0 rather than wrapping round.
    process->decrementScore(500);
    EXPECT_EQ(status->score, 0u);
    EXPECT_EQ(shown().score, 0u);
    // Starting from 0, the largest 32-bit value fits exactly. It also leaves a number on the HUD
    // that cannot be mistaken for the 40 set next.
    process->incrementScore(UINT32_MAX);
    EXPECT_EQ(shown().score, UINT32_MAX);
    process->setScore(40);
    EXPECT_EQ(process->lastPlayerScore(), 40u);
    EXPECT_EQ(shown().score, UINT32_MAX) << "setScore does not touch the HUD";

    // Counts add up, 4 + 3 = 7, until they are cleared.
    process->incrementComboCount(4);
    process->incrementComboCount(3);
    EXPECT_EQ(process->comboCount(), 7u);
    process->clearComboCount();
    EXPECT_EQ(process->comboCount(), 0u);

    struct Row
    {
        const char* name;
        uint32_t bombs;
        // Whether the recorder reports a bomb as thrown but not yet taken off the count.
        bool pending;
        // The lambdas capture by reference, which is fine because they run within this test, while
        // process is alive.
        std::function<void()> act;
        uint32_t bombsAfter;
        // While a bomb is pending the HUD shows the count less one, but not below 0: a count of 3
        // shows 2, a count of 0 shows 0. Once fixPendingBomb has taken the bomb, count and display
        // agree again.
        uint32_t shownAfter;
    };
    const Row rows[] = {
        {"incrementBomb", 2, false, [&] { process->incrementBomb(1); }, 3, 3},
        {"incrementBomb while a bomb is pending shows one less", 2, true, [&] { process->incrementBomb(1); }, 3, 2},
        {"decrementBomb stops at 0", 2, false, [&] { process->decrementBomb(5); }, 0, 0},
        {"decrementBomb while pending", 3, true, [&] { process->decrementBomb(1); }, 2, 1},
        {"decrementBomb to 0 while pending shows 0", 1, true, [&] { process->decrementBomb(1); }, 0, 0},
        {"onBombApplied shows the bomb as spent, the count stays", 2, true, [&] { process->onBombApplied(); }, 2,
         1},
        {"fixPendingBomb takes the pending bomb", 2, true, [&] { process->fixPendingBomb(); }, 1, 1},
        {"fixPendingBomb without a pending bomb does nothing", 2, false, [&] { process->fixPendingBomb(); }, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        status->bombs = row.bombs;
        // Brings the HUD to this row's count first. An action that leaves the HUD alone, such as
        // fixPendingBomb with nothing pending, would otherwise be compared with the previous row's
        // number.
        process->hud()->onBombsUpdated(row.bombs);
        gameplayCalls().pending_bomb = row.pending;
        gameplayCalls().steps.clear();
        row.act();
        EXPECT_EQ(process->bombCount(), row.bombsAfter);
        EXPECT_EQ(shown().bombs, row.shownAfter);
    }
    // Cleared again so that only the steps of this one call are compared.
    gameplayCalls().steps.clear();
    process->onBombApplied();
    EXPECT_EQ(gameplayCalls().steps, Steps{"BulletRegistry::killAllBullets"});
}

// Completion needs both an enemy life of 0 and a true second argument. The life goes 5, 3, 0: the
// first loss has the flag but not the zero, the second the zero but not the flag.
TEST_F(ScoreTest, TheEnemyLifeEndsTheLevelOnlyWhenTheCallerSaysSo)
{
    process->incrementEnemyLife(5);
    EXPECT_EQ(shown().enemy_life, 5u);
    running() = true;
    process->decrementEnemyLife(2, true);
    EXPECT_EQ(shown().enemy_life, 3u);
    EXPECT_FALSE(process->isCompletionPopupShown());
    // A boss's loss leaves the completion to the boss list.
    process->decrementEnemyLife(9, false);
    EXPECT_EQ(status->enemy_life, 0u);
    EXPECT_FALSE(process->isCompletionPopupShown());
    EXPECT_TRUE(process->isRunning());
    // The life is already 0 here. A further loss with the flag set still completes the level, so
    // it need not be the hit that brings the life down.
    process->decrementEnemyLife(1, true);
    EXPECT_TRUE(process->isCompletionPopupShown());
    EXPECT_FALSE(process->isRunning());
}

// The bonus is (time + life + bomb + stage) x factor, rounded to the nearest whole number and
// added to the score, with the result held between 0 and UINT32_MAX.
TEST_F(ScoreTest, TheCompletionBonus)
{
    game::Book& book = game->book();
    book.m_chapters.resize(2);
    book.m_chapters[0].m_levels = {"a", "b", "c"};
    book.m_chapters[1].m_levels = {"d", "e", "f", "g"};
    // Chapter and level count from 0, while the popup numbers levels from 1 through the whole
    // book: 3 levels in the first chapter + 2 + 1 = 6, the value expected below.
    chapter() = 1;
    process->setCurrentLevel(2);

    struct Multipliers
    {
        int time;
        int life;
        int bombs;
    };
    struct Row
    {
        const char* name;
        // Sets the factor, 8 / initial lives: 5 gives 1.6, 8 gives 1.0, 1 gives 8.0. Zero is
        // treated as 1, which avoids a division by zero.
        uint32_t initialLives;
        // The limit and the elapsed time are in milliseconds. The time part uses whole seconds
        // left: 60,000 - 22,500 = 37,500 ms counts as 37, x 10 = 370.
        double timeLimit;
        double elapsed;
        // Empty means that the script defines none of the three multipliers.
        std::optional<Multipliers> multipliers;
        uint32_t lives;
        uint32_t bombs;
        bool pending;
        // Signed, since a stage can take points away: -2 x 1.6 = -3.2 rounds to -3, and a score of
        // 10 becomes 7.
        int32_t stage;
        uint32_t score;
        // Expected: the four parts, the factor and the new score.
        int time;
        int life;
        int bomb;
        double factor;
        uint32_t total;
    };
    // The large-multiplier row passes two limits: 1e12 ms is 1e9 seconds, and times INT_MAX that
    // is cut to INT_MAX for the time part. Then x 8 exceeds 32 bits, so the score stops at
    // UINT32_MAX.
    const Row rows[] = {
        {"the example: 370 + 2,000 + 500 + 2,000 = 4,870, x 1.6 = 7,792", 5, 60000, 22500, Multipliers{10, 1000, 500},
         2, 1, false, 2000, 1000, 370, 2000, 500, 1.6, 1000 + 7792},
        {"the time is up: no time part", 5, 10000, 12000, Multipliers{10, 1000, 500}, 2, 1, false, 2000, 1000, 0, 2000,
         500, 1.6, 1000 + 7200},
        {"seconds are whole: 59,999.9 ms left count 59", 8, 59999.9, 0, Multipliers{10, 0, 0}, 2, 1, false, 0, 0, 590,
         0, 0, 1.0, 590},
        {"missing multipliers count as 1", 8, 10000, 0, std::nullopt, 2, 3, false, 5, 0, 10, 2, 3, 1.0, 20},
        {"started with one life: factor 8", 1, 0, 0, Multipliers{1, 1, 1}, 1, 0, false, 10, 0, 0, 1, 0, 8.0, 88},
        {"started with no life: factor 8 / 1", 0, 0, 0, Multipliers{1, 1, 1}, 1, 0, false, 10, 0, 0, 1, 0, 8.0, 88},
        {"rounded to the nearest: 2 x 1.6 = 3.2", 5, 0, 0, Multipliers{1, 1, 1}, 0, 0, false, 2, 0, 0, 0, 0, 1.6, 3},
        {"a negative bonus too: -2 x 1.6 = -3.2", 5, 0, 0, Multipliers{1, 1, 1}, 0, 0, false, -2, 10, 0, 0, 0, 1.6,
         7},
        {"a bomb pending at the win is not counted", 8, 0, 0, Multipliers{1, 1, 500}, 0, 2, true, 0, 0, 0, 0, 500,
         1.0, 500},
        {"a negative stage bonus larger than the score leaves 0", 8, 0, 0, Multipliers{1, 1, 1}, 0, 0, false, -5000,
         100, 0, 0, 0, 1.0, 0},
        {"seconds times a large multiplier: the score stops at its largest", 1, 1e12, 0,
         Multipliers{INT_MAX, 1, 1}, 0, 0, false, 0, 7, INT_MAX, 0, 0, 8.0, UINT32_MAX},
        {"a score near the top stops there", 8, 0, 0, Multipliers{1, 1, 1}, 0, 0, false, 1000, UINT32_MAX - 10, 0,
         0, 0, 1.0, UINT32_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gameplayCalls().clear();
        // Takes away the flags and the scene node left by the previous row. With them still there,
        // the checks at the end of the loop would pass even if this row showed no popup.
        process->clearCompletionPopupDisplayFlags();
        scene->removeNode(process->completionBonusPopup());
        if (row.multipliers) {
            // Assigns a whole new object, so no multiplier from an earlier row survives.
            script("game.GameplayProcess = {timeBonusDefaultMultiplier: " + std::to_string(row.multipliers->time) +
                   ", lifeMultiplier: " + std::to_string(row.multipliers->life) +
                   ", bombsMultiplier: " + std::to_string(row.multipliers->bombs) + "};");
        } else {
            script("game.GameplayProcess = {};");
        }
        status->initial_lives = row.initialLives;
        status->lives = row.lives;
        status->bombs = row.bombs;
        status->score = row.score;
        gameplayCalls().pending_bomb = row.pending;
        completionBonus() = row.stage;
        game::snow::Snow* snow = process->snow();
        // The order matters: set the limit, start the countdown, then move the clock, so that
        // exactly timeLimit - elapsed is left when the bonus is worked out.
        snow->setTimeToFinishLevel(row.timeLimit);
        snow->start();
        clock.advance(row.elapsed);
        running() = true;
        battleStarted() = true;
        commandLineStart() = true;
        // Created just before the call, so that messages logged while the row was being prepared
        // are not counted.
        gametesting::LogCapture log;

        process->giveCompletionScoreAndDisplayCompletionPopup();

        EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty()) << "a missing multiplier is not an error";
        EXPECT_EQ(status->score, row.total);
        EXPECT_EQ(shown().score, row.total);
        // The popup takes signed ints, so larger numbers are shown as INT_MAX while the status
        // keeps the full value: a score of 4,294,967,295 appears as 2,147,483,647.
        const int total = row.total > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(row.total);
        const std::vector<std::pair<std::string, double>> popup = {
            {"setCurrentLevel", 6},  {"setCurrentScore", row.score > INT_MAX ? INT_MAX : row.score},
            {"setTime", row.time},   {"setLife", row.life},
            {"setBomb", row.bomb},   {"setStage", row.stage},
            {"setMultiplier", row.factor}, {"setTotal", total}};
        // An assertion rather than an expectation, because the loop below indexes the recorded
        // calls by the expected size.
        ASSERT_EQ(gameplayCalls().popup.size(), popup.size());
        for (size_t i = 0; i < popup.size(); ++i) {
            EXPECT_EQ(gameplayCalls().popup[i].first, popup[i].first);
            EXPECT_DOUBLE_EQ(gameplayCalls().popup[i].second, popup[i].second) << popup[i].first;
        }
        EXPECT_EQ(gameplayCalls().steps,
                  (Steps{"Player::stopPlayerSound", "Player::stop(false)", "Player::clearPipelineTasks"}));
        EXPECT_FALSE(process->isRunning());
        EXPECT_FALSE(process->isStartedLevelBattle());
        EXPECT_FALSE(process->isCommandLineStart());
        EXPECT_TRUE(process->isCompletionPopupShown());
        EXPECT_TRUE(lists(scene, process->completionBonusPopup()));
    }
}

// The popup's end callback, at the end of its reveal, sets the finished flag; clearing the flags clears both.
TEST_F(ScoreTest, TheCompletionPopupsEndSetsTheFinishedFlag)
{
    status->initial_lives = 5;
    running() = true;
    process->completionBonusPopup()->setAnimationTime(600);
    process->giveCompletionScoreAndDisplayCompletionPopup();
    // The reveal starts with the next frame and ends in the first frame past its time.
    frame();
    // Exactly 600 ms after the start still belongs to the reveal; the flag is set only at 601.
    clock.advance(600);
    frame();
    EXPECT_FALSE(process->isCompletionPopupFinished());
    clock.advance(1);
    frame();
    EXPECT_TRUE(process->isCompletionPopupFinished());
    process->clearCompletionPopupDisplayFlags();
    EXPECT_FALSE(process->isCompletionPopupShown());
    EXPECT_FALSE(process->isCompletionPopupFinished());
}

// The game goes while the popup is still showing: its end never reaches the process.
TEST_F(ScoreTest, AGameDeletedWhileThePopupShowsIsNeverCalledBack)
{
    status->initial_lives = 5;
    running() = true;
    process->giveCompletionScoreAndDisplayCompletionPopup();
    // Deletes the process along with the game, so the fixture's pointer is cleared next. The test
    // expects no value: it passes if the later frames run without reaching the deleted objects.
    game.reset();
    process = nullptr;
    clock.advance(2000);
    frame();
    frame();
}

TEST_F(ScoreTest, TimeAndBullets)
{
    // 1,500 ms shows as 1: the seconds are cut off, not rounded.
    process->onRemainingTimeUpdated(1500.0, 60000.0);
    EXPECT_EQ(std::string(process->hud()->timeWidget()->secondsLabel()->string()), "1");

    process->snow()->setTimeToFinishLevel(30000.0);
    process->snow()->start();
    // Uses up 10,000 of the 30,000 ms, so that the reset has something to undo. Without it the
    // remaining time reported would be 20,000.
    clock.advance(10000);
    gameplayCalls().clear();
    process->resetTimeToFinish();
    EXPECT_EQ(gameplayCalls().steps, Steps{"BulletRegistry::killAllBullets"});
    // back() on an empty vector is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(gameplayCalls().remaining_time.empty());
    EXPECT_EQ(gameplayCalls().remaining_time.back(), (std::pair<double, double>(30000.0, 30000.0)));

    gameplayCalls().clear();
    process->killAllSnowBullets();
    EXPECT_EQ(gameplayCalls().steps, Steps{"BulletRegistry::killAllBullets"});

    process->setMaxContinues(4);
    EXPECT_EQ(process->gameplaySettings()->continues, 4u);
    process->togglePlayerStatusHasBallRepelField(true);
    EXPECT_TRUE(status->has_repel_field);
    process->togglePlayerStatusHasBallRepelField(false);
    EXPECT_FALSE(status->has_repel_field);
}

// Adds four known artifacts to the registry for the tests of giving, selecting and using.
class ArtifactTest : public ScoreTest
{
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Ids 0 to 2 active (cool-down 5,000 ms), id 3 passive; the registry owns them.
        for (int i = 0; i < 3; ++i) {
            // Ids follow the order of adding, so the index in active is also the artifact's id.
            active[i] = new CountingArtifact(5000.0, false);
            game->artifactRegistry()->addArtifact(active[i]);
        }
        passive = new CountingArtifact(0.0, true);
        game->artifactRegistry()->addArtifact(passive);
    }

    // Borrowed from the registry for reading the counters; deleting them here would free them
    // twice.
    CountingArtifact* active[3] = {nullptr, nullptr, nullptr};
    CountingArtifact* passive = nullptr;
};

// The rows build on one another, and the lists are checked once at the end. A cut scene or a
// stopped level holds back only the HUD rebuild, not the gift itself.
TEST_F(ArtifactTest, GivingFilesPassiveAndActiveApartAndRebuildsTheHUDOnlyInPlay)
{
    struct Row
    {
        const char* name;
        unsigned int id;
        bool running;
        bool cutScene;
        bool rebuilt;
    };
    const Row rows[] = {
        {"active, in play", 0, true, false, true},
        {"passive, in play", 3, true, false, true},
        {"the same active id again", 0, true, false, true},
        {"active, in a cut scene", 1, true, true, false},
        {"active, no level running", 2, false, false, false},
        {"an unknown id", 9, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gameplayCalls().clear();
        running() = row.running;
        process->setInBossCutScene(row.cutScene);
        process->givePlayerArtifact(row.id);
        EXPECT_EQ(gameplayCalls().steps, row.rebuilt ? Steps{"ArtifactManager::initHUD"} : Steps{});
    }
    // Giving id 0 twice leaves two entries, and the unknown id 9 leaves none. Each active entry
    // has its own state, hence 4 states; the passive artifact gets none.
    EXPECT_EQ(status->active_artifacts, (lyr::Vector<unsigned int>{0, 0, 1, 2}));
    EXPECT_EQ(status->passive_artifacts, (lyr::Vector<unsigned int>{3}));
    ASSERT_EQ(status->artifact_states.size(), 4u);
    for (const game::player::ArtifactStatus& state : status->artifact_states) {
        EXPECT_EQ(state.elapsed, 0.0);
        EXPECT_FALSE(state.applied_once);
        EXPECT_FALSE(state.timer.started());
    }
    EXPECT_EQ(active[0]->acquired, 2);
    EXPECT_EQ(passive->acquired, 1);
    // Acquiring an artifact does not use it.
    EXPECT_EQ(active[0]->applied, 0);
}

TEST_F(ArtifactTest, SelectingTheNextWrapsAround)
{
    process->selectNextArtifact();
    EXPECT_TRUE(gameplayCalls().sounds.empty()) << "nothing to select";
    EXPECT_TRUE(gameplayCalls().selection_changes.empty());

    for (unsigned int id : {0u, 1u, 2u}) {
        process->givePlayerArtifact(id);
    }
    // An index into the list of active artifacts, not an id; the two agree here because the ids
    // were given in order. From 2, the last of three, the next is 0.
    status->selected_artifact = 2;
    process->selectNextArtifact();
    EXPECT_EQ(status->selected_artifact, 0u);
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/click"});
    EXPECT_EQ(gameplayCalls().sounds_playing, std::vector<bool>{true});
    process->selectNextArtifact();
    EXPECT_EQ(status->selected_artifact, 1u);
    EXPECT_EQ(gameplayCalls().selection_changes, (std::vector<unsigned int>{0, 1}));
}

TEST_F(ArtifactTest, UsingOneWaitsForItsCoolDown)
{
    process->givePlayerArtifact(0);
    process->givePlayerArtifact(1);
    // Taken after both gifts, since a vector that grows may move its elements and leave the
    // reference dangling.
    game::player::ArtifactStatus& first = status->artifact_states[0];

    // Only in the battle of a running level.
    process->tryUseArtifact();
    // First neither condition holds, then only the running level; the artifact is refused both
    // times.
    running() = true;
    process->tryUseArtifact();
    EXPECT_EQ(active[0]->applied, 0);
    battleStarted() = true;

    // Never used: no cool-down.
    first.elapsed = 300.0;
    process->tryUseArtifact();
    EXPECT_EQ(active[0]->applied, 1);
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/bonus/2"});
    EXPECT_EQ(gameplayCalls().artifacts_applied, std::vector<unsigned int>{0});
    EXPECT_EQ(first.elapsed, 0.0);
    EXPECT_TRUE(first.timer.running());

    // Used 1,000 ms ago with a 5,000 ms cool-down: nothing, no sound.
    first.applied_once = true;
    clock.advance(1000);
    gameplayCalls().clear();
    process->tryUseArtifact();
    EXPECT_EQ(active[0]->applied, 1);
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    EXPECT_TRUE(gameplayCalls().artifacts_applied.empty());
    // Time before the current run counts too.
    first.elapsed = 3999.0;
    process->tryUseArtifact();
    EXPECT_EQ(active[0]->applied, 1);
    first.elapsed = 4000.0;
    process->tryUseArtifact();
    EXPECT_EQ(active[0]->applied, 2);

    // A selection past the list goes back to the first.
    gameplayCalls().clear();
    status->selected_artifact = 7;
    // Lifts the cool-down, so that the same call both corrects the selection and uses the
    // artifact.
    first.applied_once = false;
    process->tryUseArtifact();
    EXPECT_EQ(status->selected_artifact, 0u);
    EXPECT_EQ(gameplayCalls().selection_changes, std::vector<unsigned int>{0});
    EXPECT_EQ(active[0]->applied, 3);

    // An id the registry does not know (a hand-edited saved game) is ignored.
    status->active_artifacts[1] = 42;
    // Index 1 lies within the list, so the return to the first entry does not step in and the
    // unknown id itself is what gets tried.
    status->selected_artifact = 1;
    gameplayCalls().clear();
    process->tryUseArtifact();
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    EXPECT_TRUE(gameplayCalls().artifacts_applied.empty());
}

} // namespace
