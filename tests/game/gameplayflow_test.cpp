// The level flow's moves on a Game without a window: where a new or continued game starts, the way through the book,
// the resource tasks each move queues and the transition types. The transitions, the screens entered, the quits and
// the resource calls are recorded instead of run (actcompletecalls.h); the queued tasks are run here, one by one.
#include "actcompletecalls.h"
#include "gametesting.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/progressstatus.h"

#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A tag naming one pointer-to-member type. The explicit instantiations below tie each tag to a
// field of GameplayProcess, and Exposed<Tag>::member then gives the pointer. Four of the fields
// share the type bool, so the tag, not the type, tells them apart.
struct Running
{
    using type = bool GameplayProcess::*;
};
struct BattleStarted
{
    using type = bool GameplayProcess::*;
};
struct Continuing
{
    using type = bool GameplayProcess::*;
};
struct ActComplete
{
    using type = bool GameplayProcess::*;
};
struct Chapter
{
    using type = int32_t GameplayProcess::*;
};
// Has the same member type as Current, so swapping the two tags would still compile and would
// silently exchange the locations the tests set.
struct Previous
{
    using type = lyr::Maybe<LevelLocation> GameplayProcess::*;
};
struct Current
{
    using type = lyr::Maybe<LevelLocation> GameplayProcess::*;
};

} // namespace

// C++ doesn't check access for names used in the arguments of an explicit instantiation, which
// lets the tests reach these fields without a friend declaration. An explicit instantiation has to
// stand in a namespace that encloses the template's own, so the unnamed namespace is closed before
// these lines and opened again after them.
template struct gametesting::Expose<Running, &GameplayProcess::m_running>;
template struct gametesting::Expose<BattleStarted, &GameplayProcess::m_battle_started>;
template struct gametesting::Expose<Continuing, &GameplayProcess::m_continuing>;
template struct gametesting::Expose<ActComplete, &GameplayProcess::m_act_complete>;
template struct gametesting::Expose<Chapter, &GameplayProcess::m_chapter>;
template struct gametesting::Expose<Previous, &GameplayProcess::m_previous_location>;
template struct gametesting::Expose<Current, &GameplayProcess::m_current_location>;

namespace
{

using gametesting::actCompleteCalls;
using gametesting::Exposed;
using Calls = std::vector<std::string>;
using Location = lyr::Maybe<LevelLocation>;

// Compared as a whole with the logged line, so a change to the flow's message has to be made here
// too.
const char* const EmptyBookText = "In-game book is empty! Please, check chapters.json to see if it's ok. Quitting...";

// The scripts the flow evaluates; the recorder evaluates every text and expects it to succeed.
const char* const Scripts = R"js(
var game = {
    initActTransition: function() {
        game.ActTransition = { initReferences: function() {}, initScreen: function() {}, run: function() {} };
    },
    clearActTransition: function() {},
    Chapter1: { init: function() {}, clear: function() {} },
    Special: { init: function() {}, clear: function() {} }
};
)js";

// These three locations aren't levels. In the tests a new game begins at the first, a chapter that
// isn't the last ends at the second, and the victory leaves the flow at the third.
const LevelLocation ScreenBeforeAct = LevelLocation::screenBeforeAct();
const LevelLocation ActCompleteScreen = LevelLocation::actCompleteScreen();
const LevelLocation NotALevel = LevelLocation::notALevel();

// Both indexes count from zero: level(0, 1) is the second level of the first chapter, the one
// chapterOf names "0-1".
LevelLocation level(int chapter, int level)
{
    return LevelLocation::levelAt(chapter, level);
}

/// A chapter whose levels are named "<chapter>-<level>", with its act theme "act<chapter + 1>".
game::Chapter chapterOf(int index, int levels)
{
    game::Chapter chapter;
    for (int l = 0; l < levels; ++l) {
        // Having the indexes in the name lets a recorded call such as "Game::clearPrefetchedLevel
        // 0-1" tell which level it was for.
        chapter.m_levels.push_back(std::to_string(index) + "-" + std::to_string(l));
    }
    // The theme counts from one while the index counts from zero, so chapter 2 plays "act3".
    chapter.m_act_theme = "act" + std::to_string(index + 1);
    return chapter;
}

// Builds a fresh Game for each test, drives its GameplayProcess directly and reads the outcome
// from the shared recorder. A test looks at the moves first and runs or forgets the queued tasks
// after that, because running them discards the calls recorded so far.
class LevelFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder outlives the fixture, so it is emptied before the Game is built; otherwise
        // an earlier test's calls could show up in this one's.
        actCompleteCalls().clear();
        game = new Game(&renderer);
        process = game->gameplayProcess();
        lyr::String error;
        // A fatal failure in SetUp makes googletest skip the test's body, so no test goes on
        // without the script objects that the hints and the act transition evaluate.
        ASSERT_TRUE(game->context()->eval(Scripts, true, &error)) << error;
    }
    void TearDown() override
    {
        // The game goes first and the recorder is cleared after it, so calls made during
        // destruction are dropped as well.
        delete game;
        actCompleteCalls().clear();
    }

    /// A book of chapters with these numbers of levels.
    void setBook(const std::vector<int>& levels)
    {
        // Replaces the whole book, including trees, hints and special levels a test added to the
        // old chapters. For example {2, 0, 1} gives the levels 0-0 and 0-1, an empty chapter 1 and
        // the level 2-0.
        game->book().m_chapters.clear();
        for (size_t c = 0; c < levels.size(); ++c) {
            game->book().m_chapters.push_back(chapterOf(static_cast<int>(c), levels[c]));
        }
    }

    /// The calls since the last look, without the queueing of tasks (see runQueuedTasks).
    Calls moves()
    {
        Calls kept;
        // Taking the calls empties the record, so a second look sees only what came later. The
        // queued tasks themselves stay in the recorder until they are run or forgotten.
        for (const std::string& call : actCompleteCalls().take()) {
            // Each queued task leaves one of these two lines. They say nothing about what the task
            // does, which is checked by running it instead.
            if (call != "LevelTransition::addTaskForPrefetchThread" && call != "LevelTransition::addAfterClearTask") {
                kept.push_back(call);
            }
        }
        return kept;
    }

    // The two lists are kept apart because the phase a resource call belongs to is part of what
    // the tests check, not just its presence.
    struct Ran
    {
        Calls prefetch;
        Calls afterClear;
    };
    /// Runs the tasks queued since the last run, the prefetch ones first, each in the order queued, and forgets them.
    Ran runQueuedTasks()
    {
        gametesting::ActCompleteCalls& recorded = actCompleteCalls();
        // Discards the calls recorded before the run, the queueing lines among them, so that the
        // lists hold only what the tasks did. Moves that a test wants to check have to be read
        // before this.
        recorded.take();
        Ran ran;
        for (const auto& task : recorded.prefetchTasks) {
            EXPECT_TRUE(task().isSuccess());
            // Emptied after each task, so its calls land in the list of the phase that made them.
            for (const std::string& call : recorded.take()) {
                ran.prefetch.push_back(call);
            }
        }
        for (const auto& task : recorded.afterClearTasks) {
            task();
            for (const std::string& call : recorded.take()) {
                ran.afterClear.push_back(call);
            }
        }
        // Without this the next row of a table would run the same tasks again and see their calls
        // twice.
        recorded.prefetchTasks.clear();
        recorded.afterClearTasks.clear();
        return ran;
    }

    /// Forgets the tasks queued so far without running them.
    void forgetQueuedTasks()
    {
        // The recorded calls are left alone here; only moves() or take() removes those.
        actCompleteCalls().prefetchTasks.clear();
        actCompleteCalls().afterClearTasks.clear();
    }

    // These return references, so a test can both read the field and put the process into a state
    // without playing up to it.
    bool& running() { return process->*Exposed<Running>::member; }
    Location& previous() { return process->*Exposed<Previous>::member; }
    Location& current() { return process->*Exposed<Current>::member; }

    // The Game gets this object's address. TearDown deletes the game before the fixture's members
    // are destroyed, so the renderer outlives it.
    lyr::Renderer renderer;
    Game* game = nullptr;
    // Obtained from the game and not deleted here; it isn't used after TearDown has deleted the
    // game.
    GameplayProcess* process = nullptr;
};

// Sets the two locations by hand and asks for the tasks directly, without a move of the flow, so
// pairs can be tried that a walk through the book wouldn't give, such as level 0-3 followed by
// 0-1.
TEST_F(LevelFlow, EachMoveQueuesTheResourceTasksOfItsLevels)
{
    // Chapter 0: the common tree C, the chapter's tree T and hint game.Chapter1; level 2 is special with the tree S
    // and the hint game.Special, level 3 special with neither. Chapter 1 has no tree and no hint.
    setBook({4, 1});
    // Refers into the chapter list, so it holds only until the book is built again.
    game::Chapter& first = game->book().m_chapters[0];
    first.m_common_tree.setValue("C");
    first.m_tree.setValue("T");
    first.m_script_hint = "game.Chapter1";
    // The key is the zero-based level index, and the settings list the script hint before the
    // tree.
    first.m_special_levels.insert(2, game::SpecialLevelSettings{"game.Special", "S"});
    // An entry with neither value still makes the level special: the chapter's tree and hint are
    // replaced, not used as a fallback.
    first.m_special_levels.insert(3, game::SpecialLevelSettings{"", ""});

    // Holds no location, which is how the process stands before anything has been entered.
    const Location none;
    struct Move
    {
        const char* name;
        Location previous;
        Location current;
        Calls prefetch;
        Calls afterClear;
    };
    // What the next level needs is loaded ahead; what the old one used goes after the clear, in
    // the order hint's clear, database, level tree, common tree. From 0-1 to 0-2, S is loaded
    // first, then game.Chapter1 is cleared, 0-1 dropped, T unloaded and game.Special initialised.
    // On a fresh load there is no old level to wait for, so the init joins the loading tasks. C
    // goes only when the flow leaves the chapter's levels.
    const std::vector<Move> moves = {
        {"from the screen before an act: the trees, then the hint's init, all before the fade-out",
         ScreenBeforeAct,
         level(0, 0),
         {"Game::performLoadingTree C C", "Game::performLoadingTree T T", "Game::evalInContext game.Chapter1.init();"},
         {}},
        {"a continued game: the same fresh load", none, level(0, 1),
         {"Game::performLoadingTree C C", "Game::performLoadingTree T T", "Game::evalInContext game.Chapter1.init();"},
         {}},
        {"two ordinary levels: only the database dropped", level(0, 0), level(0, 1), {},
         {"Game::clearPrefetchedLevel 0-0"}},
        {"ordinary to special: T unloaded, S loaded, the special hint after the clear; C stays", level(0, 1),
         level(0, 2), {"Game::performLoadingTree S S"},
         {"Game::evalInContext game.Chapter1.clear();", "Game::clearPrefetchedLevel 0-1",
          "Game::performUnloadingTree T", "Game::evalInContext game.Special.init();"}},
        {"to a special level whose empty tree and hint replace the chapter's", level(0, 2), level(0, 3), {},
         {"Game::evalInContext game.Special.clear();", "Game::clearPrefetchedLevel 0-2",
          "Game::performUnloadingTree S"}},
        {"special to ordinary: the chapter's hint is initialised again", level(0, 3), level(0, 1),
         {"Game::performLoadingTree T T"},
         {"Game::clearPrefetchedLevel 0-3", "Game::evalInContext game.Chapter1.init();"}},
        {"a fresh load of the special level with an empty tree: no level tree", ScreenBeforeAct, level(0, 3),
         {"Game::performLoadingTree C C"}, {}},
        {"level to the act-complete screen: the unloading tasks only", level(0, 1), ActCompleteScreen, {},
         {"Game::evalInContext game.Chapter1.clear();", "Game::clearPrefetchedLevel 0-1",
          "Game::performUnloadingTree T", "Game::performUnloadingTree C"}},
        {"special level to the victory", level(0, 2), NotALevel, {},
         {"Game::evalInContext game.Special.clear();", "Game::clearPrefetchedLevel 0-2",
          "Game::performUnloadingTree S", "Game::performUnloadingTree C"}},
        {"a chapter without trees or hint", level(1, 0), NotALevel, {}, {"Game::clearPrefetchedLevel 1-0"}},
        {"screen to screen: nothing", ActCompleteScreen, ScreenBeforeAct, {}, {}},
        {"nothing to a screen: nothing", none, ScreenBeforeAct, {}, {}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // Both locations are overwritten for each row, so nothing of the previous pair is carried
        // over.
        previous() = move.previous;
        current() = move.current;
        process->makeLoadingAndUnloadingTasks();
        const Ran ran = runQueuedTasks();
        EXPECT_EQ(ran.prefetch, move.prefetch);
        EXPECT_EQ(ran.afterClear, move.afterClear);
    }
}

// Asks for a chapter and a level and checks where the game really starts, for indexes inside and
// outside the book and for chapters without levels.
TEST_F(LevelFlow, ANewGameStartsClampedIntoTheBookAtTheScreenBeforeItsAct)
{
    struct Row
    {
        const char* name;
        std::vector<int> levels;
        unsigned int chapter;
        unsigned int level;
        int expectedChapter;
        int expectedLevel;
    };
    // An index out of range falls back to zero, not to the nearest valid one: level 9 of four
    // becomes 0. A chapter without levels passes the start on to the next one that has some,
    // wrapping round, so chapter 2 of {0, 2, 0} ends at 1. In the last row the level drops to 0 as
    // well, although chapter 1 does have a level 1. UINT_MAX would become -1 as an int and slip
    // past a signed comparison with the size.
    const Row rows[] = {
        {"a chapter past the book", {2, 2}, 7, 3, 0, 0},
        {"a level past its chapter", {2, 4}, 1, 9, 1, 0},
        {"inside the book", {2, 4}, 1, 3, 1, 3},
        {"the largest indexes", {2, 4}, UINT_MAX, UINT_MAX, 0, 0},
        {"a chapter without levels: the next one that has", {2, 0, 1}, 1, 0, 2, 0},
        {"only chapters without levels from there: the book's first that has", {0, 2, 0}, 2, 0, 1, 0},
        {"clamped onto a first chapter without levels", {0, 3}, 5, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setBook(row.levels);
        process->startNewGame(row.chapter, row.level);
        EXPECT_EQ(process->getCurrentChapter(), row.expectedChapter);
        EXPECT_EQ(process->getCurrentLevel(), row.expectedLevel);
        // Holds for a start in the middle of a chapter too: asking for level 3 still shows the
        // act's screen first.
        EXPECT_TRUE(process->isScreenBeforeAct());
        // From the second row on, the row before has left a current location behind, so this also
        // shows that a new game doesn't turn it into the previous one.
        EXPECT_FALSE(process->previousLocation().exists());
        ASSERT_TRUE(process->currentLocation().exists());
        EXPECT_EQ(process->currentLocation().value(), ScreenBeforeAct);
        EXPECT_EQ(moves(),
                  (Calls{"LevelTransition::startTransition ../screens/transition.json as transition playing"}));
        // Comes after moves(), since running the tasks throws away the recorded calls. Only the
        // screen's own tree is loaded at this point; the level's resources wait for the next move.
        const Ran ran = runQueuedTasks();
        EXPECT_EQ(ran.prefetch, (Calls{"Game::performLoadingTree acttransition_base acttransition_base"}));
        EXPECT_EQ(ran.afterClear, Calls());
    }
}

// Fills the player, the flags and the locations with leftovers that differ from the expected
// values, so a field the new game forgets to reset is noticed.
TEST_F(LevelFlow, ANewGameResetsThePlayerAndTheFlagsFromTheConfiguration)
{
    setBook({2});
    // The configured numbers differ from each other and from the leftovers below, so a value taken
    // from the wrong source fails the test.
    game->config().m_life_count = 4;
    game->config().m_bomb_count = 2;
    process->gameplaySettings()->continues = 3;
    game->progressStatus().m_valid = true;
    // Fetched once and read again after the new game, so the status has to be refilled in place
    // and not replaced by another object.
    game::player::Status* status = process->getPlayerStatus();
    status->lives = 1;
    status->initial_lives = 9;
    status->bombs = 0;
    status->score = 99;
    status->combo = 5;
    status->active_artifacts = {1, 2};
    status->passive_artifacts = {3};
    status->artifact_states.resize(2);
    status->selected_artifact = 1;
    status->enemy_life = 7;
    status->continues_left = 0;
    status->has_repel_field = true;
    running() = true;
    process->*Exposed<BattleStarted>::member = true;
    process->*Exposed<Continuing>::member = true;
    process->*Exposed<ActComplete>::member = true;
    // The state of a game in level 0-1. An ordinary move from here would queue the dropping of
    // that level's database, which the last check rules out.
    previous() = level(0, 0);
    current() = level(0, 1);

    process->startNewGame(0, 1);

    EXPECT_EQ(status->lives, 4u);
    // Both life counts come from the same configured number; the leftover 9 must not survive as
    // the initial count.
    EXPECT_EQ(status->initial_lives, 4u);
    EXPECT_EQ(status->bombs, 2u);
    EXPECT_EQ(status->score, 0u);
    EXPECT_EQ(status->combo, 0u);
    EXPECT_TRUE(status->active_artifacts.empty());
    EXPECT_TRUE(status->passive_artifacts.empty());
    EXPECT_TRUE(status->artifact_states.empty());
    EXPECT_EQ(status->selected_artifact, 0u);
    EXPECT_EQ(status->enemy_life, 0u);
    EXPECT_EQ(status->continues_left, 3u);
    EXPECT_FALSE(status->has_repel_field);
    EXPECT_FALSE(process->isRunning());
    EXPECT_FALSE(process->isStartedLevelBattle());
    EXPECT_FALSE(process->isContinuingGame());
    EXPECT_FALSE(process->isActComplete());
    EXPECT_FALSE(game->progressStatus().m_valid) << "the saved game is no longer valid";
    // Recorded afresh: nothing of the old level is unloaded by this move.
    EXPECT_FALSE(process->previousLocation().exists());
    EXPECT_EQ(runQueuedTasks().afterClear, Calls());
}

// Checks that a book without a playable level, whether it has no chapters or only empty ones, ends
// in one fatal line and a quit for both ways of starting.
TEST_F(LevelFlow, AnEmptyBookLogsItsFatalLineAndQuits)
{
    struct Row
    {
        const char* name;
        std::vector<int> levels;
        bool continued;
    };
    const Row rows[] = {
        {"a new game, no chapter", {}, false},
        {"a new game, chapters without levels", {0, 0}, false},
        {"a continued game, no chapter", {}, true},
        {"a continued game, chapters without levels", {0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setBook(row.levels);
        // Leftover locations and a set flag, so that the checks below prove a reset and not just
        // an untouched process.
        previous() = level(0, 0);
        current() = level(0, 1);
        process->*Exposed<ActComplete>::member = true;
        // Made anew for each row, right before the start, so the count below covers this start
        // alone.
        gametesting::LogCapture log;
        if (row.continued) {
            process->continueGame();
        } else {
            process->startNewGame(0, 0);
        }
        const std::vector<gametesting::Logged> fatal = log.atLeast(lyr::log::FATAL);
        // Has to be an assertion that stops the test, because the next line indexes the first
        // entry.
        ASSERT_EQ(fatal.size(), 1u);
        EXPECT_EQ(fatal[0].text, EmptyBookText);
        // The quit is recorded and not carried out, which is why the loop can go on to the next
        // row.
        EXPECT_EQ(moves(), (Calls{"Game::quit"})) << "no transition starts";
        EXPECT_FALSE(process->previousLocation().exists());
        EXPECT_FALSE(process->currentLocation().exists());
        EXPECT_FALSE(process->isActComplete());
        // A continued game is marked as such even when it ends in the quit; a new game isn't.
        EXPECT_EQ(process->isContinuingGame(), row.continued);
        EXPECT_TRUE(actCompleteCalls().prefetchTasks.empty());
    }
}

// The saved game holds a single running number, and this test checks how it is turned into a
// chapter and a level.
TEST_F(LevelFlow, AContinuedGameEntersTheSavedLevelWithTheOrdinaryTransition)
{
    struct Row
    {
        const char* name;
        std::vector<int> levels;
        uint32_t saved;
        int chapter;
        int level;
    };
    // The number counts levels from zero through the whole book. With {2, 3}, 4 less the two
    // levels of chapter 0 leaves 2, so the game enters 1-2. With {2, 0, 1}, 2 uses up chapter 0,
    // finds nothing in chapter 1 and gives 2-0. A number past the end, as 9 in a book of five
    // levels, starts at the first level there is.
    const Row rows[] = {
        {"the first level", {2, 0, 1}, 0, 0, 0},
        {"the first chapter's last level", {2, 0, 1}, 1, 0, 1},
        {"the first chapter's count, a chapter without levels between", {2, 0, 1}, 2, 2, 0},
        {"the first chapter's count", {2, 3}, 2, 1, 0},
        {"inside the second chapter", {2, 3}, 4, 1, 2},
        {"a first chapter without levels", {0, 2}, 0, 1, 0},
        {"a number past the book's levels: its first level", {0, 2, 3}, 9, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setBook(row.levels);
        game->progressStatus().m_level = row.saved;
        // Marked levels are entered with their type only when the flow moves on to them.
        process->setTransitionTypeForLevel(row.chapter, row.level, 1);
        process->continueGame();
        EXPECT_EQ(process->getCurrentChapter(), row.chapter);
        EXPECT_EQ(process->getCurrentLevel(), row.level);
        const std::string name = std::to_string(row.chapter) + "-" + std::to_string(row.level);
        // Type 0 in spite of the mark of 1 set just above for this very level.
        EXPECT_EQ(moves(), (Calls{"LevelTransition::startTransition " + name + " playing 0"}));
        EXPECT_TRUE(process->isContinuingGame());
        // A continued game skips the act's screen, also when the saved level is the first of its
        // chapter.
        EXPECT_FALSE(process->isScreenBeforeAct());
        EXPECT_FALSE(process->previousLocation().exists());
        ASSERT_TRUE(process->currentLocation().exists());
        EXPECT_EQ(process->currentLocation().value(), level(row.chapter, row.level));
        forgetQueuedTasks();
    }
}

// Gives the saved game values that can be told apart and checks where each one arrives, then tries
// the edge cases of the artifact lists.
TEST_F(LevelFlow, AContinuedGameTakesThePlayerFromTheSavedGame)
{
    setBook({2});
    game::ProgressStatus& saved = game->progressStatus();
    saved.m_continues = 2;
    saved.m_life_count = 4;
    saved.m_has_repel_ball_field = true;
    saved.m_initial_life_count = 6;
    saved.m_bomb_count = 1;
    saved.m_score = 1234;
    saved.m_combo_count = 7;
    saved.m_active_artifacts = {3, 5, 7};
    saved.m_passive_artifacts = {9};
    // Two saved states for three active artifacts; the second one is not cooling, so its time is not taken.
    saved.m_artifact_states = {{true, 250.0}, {false, 900.0}};
    game::player::Status* status = process->getPlayerStatus();
    // Five leftover states, the first with a running timer, so that a list that is merely resized
    // or a timer that is not reset would be noticed.
    status->artifact_states.resize(5);
    status->artifact_states[0].timer.start();
    status->enemy_life = 40;

    struct Row
    {
        const char* name;
        std::vector<uint32_t> active;
        uint32_t current;
        uint32_t selected;
    };
    // The saved value is an index into the active artifacts. Three of them allow 0 to 2, so 3
    // falls back to 0; with an empty list there is nothing to check against and 4 is kept.
    const Row rows[] = {
        {"a saved artifact in the list", {3, 5, 7}, 2, 2},
        {"past the list: the first", {3, 5, 7}, 3, 0},
        {"no active artifact: kept as saved", {}, 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        saved.m_active_artifacts = lyr::Vector<uint32_t>(row.active.begin(), row.active.end());
        saved.m_current_artifact = row.current;
        process->continueGame();
        EXPECT_EQ(status->selected_artifact, row.selected);
    }

    // The last row emptied the list, so it is filled again before the full comparison; otherwise
    // no artifact states would be expected.
    saved.m_active_artifacts = {3, 5, 7};
    process->continueGame();
    EXPECT_EQ(status->continues_left, 2u);
    EXPECT_EQ(status->lives, 4u);
    EXPECT_TRUE(status->has_repel_field);
    EXPECT_EQ(status->initial_lives, 6u);
    EXPECT_EQ(status->bombs, 1u);
    EXPECT_EQ(status->score, 1234u);
    EXPECT_EQ(status->combo, 7u);
    EXPECT_EQ(std::vector<unsigned int>(status->active_artifacts.begin(), status->active_artifacts.end()),
              (std::vector<unsigned int>{3, 5, 7}));
    EXPECT_EQ(std::vector<unsigned int>(status->passive_artifacts.begin(), status->passive_artifacts.end()),
              (std::vector<unsigned int>{9}));
    EXPECT_EQ(status->enemy_life, 0u);
    // The size follows the three active artifacts, not the two saved states or the five old ones.
    // The assertion also guards the indexing in the loop below.
    ASSERT_EQ(status->artifact_states.size(), 3u);
    // The first state is taken over with its time, the second loses its 900 because its flag is
    // false, and the third has no saved state and gets the defaults.
    const std::pair<bool, double> expected[] = {{true, 250.0}, {false, 0.0}, {false, 0.0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("artifact state " + std::to_string(i));
        EXPECT_EQ(status->artifact_states[i].applied_once, expected[i].first);
        EXPECT_EQ(status->artifact_states[i].elapsed, expected[i].second);
        // The elapsed time is handed over without starting the timer, and the timer started before
        // the load must not still be running.
        EXPECT_FALSE(status->artifact_states[i].timer.running());
        EXPECT_FALSE(status->artifact_states[i].timer.started());
    }
}

// Plays whole books from the start to the victory and writes down each stop as a short word, so
// the route can be compared in one go.
TEST_F(LevelFlow, TheFlowWalksThroughTheBook)
{
    struct Walk
    {
        const char* name;
        std::vector<int> levels;
        unsigned int chapter;
        Calls moves;
    };
    // The act-complete screen appears when further chapters follow, even if those are empty: {2,
    // 0, 0} shows it and then goes to the victory. The last chapter goes straight there. Empty
    // chapters get no act screen, so {2, 0, 1} jumps from act 1 to act 3, since the act's number
    // is the chapter index plus one.
    const std::vector<Walk> walks = {
        {"two levels, none, one",
         {2, 0, 1},
         0,
         {"act 1", "level 0-0", "level 0-1", "act complete", "act 3", "level 2-0", "victory"}},
        {"one chapter of one level: no act-complete screen", {1}, 0, {"act 1", "level 0-0", "victory"}},
        {"chapters of one level", {1, 1}, 0, {"act 1", "level 0-0", "act complete", "act 2", "level 1-0", "victory"}},
        {"only chapters without levels follow: the victory after the act-complete screen",
         {2, 0, 0},
         0,
         {"act 1", "level 0-0", "level 0-1", "act complete", "victory"}},
        {"started in the last chapter", {1, 2}, 1, {"act 2", "level 1-0", "level 1-1", "victory"}},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        setBook(walk.levels);
        // Drops calls that the previous walk may have left, so they don't count as stops of this
        // one.
        actCompleteCalls().take();
        process->startNewGame(walk.chapter, 0);
        Calls seen;
        // The limit keeps a flow that never reaches the victory from looping for ever. The longest
        // walk here has seven stops, so twelve steps are enough.
        for (int step = 0; step < 12; ++step) {
            bool over = false;
            for (const std::string& call : moves()) {
                // Has to be tested before the next branch, whose prefix this call matches too; the
                // act's screen would otherwise be noted as a level.
                if (call == "LevelTransition::startTransition ../screens/transition.json as transition playing") {
                    seen.push_back("act " + std::to_string(process->getCurrentChapter() + 1));
                    EXPECT_TRUE(process->isScreenBeforeAct());
                } else if (call.rfind("LevelTransition::startTransition ", 0) == 0) {
                    // For "0-1 playing 0" the part up to the first blank is the level's name and
                    // the remainder holds the transition type, which is 0 because no level is
                    // marked here.
                    const std::string rest = call.substr(std::string("LevelTransition::startTransition ").size());
                    EXPECT_EQ(rest.substr(rest.find(' ')), " playing 0");
                    seen.push_back("level " + rest.substr(0, rest.find(' ')));
                    EXPECT_EQ(process->currentLocation().value(),
                              level(process->getCurrentChapter(), process->getCurrentLevel()));
                } else if (call == "ActCompleteScreen::enterScreen") {
                    seen.push_back("act complete");
                    EXPECT_TRUE(process->isActComplete());
                    EXPECT_EQ(process->currentLocation().value(), ActCompleteScreen);
                } else if (call == "Game::enterVictoryCutScene") {
                    seen.push_back("victory");
                    EXPECT_EQ(process->currentLocation().value(), NotALevel);
                    over = true;
                }
            }
            // The tasks aren't of interest here, and the next move doesn't need them to have run.
            forgetQueuedTasks();
            if (over) {
                break;
            }
            process->proceedToNextLevel();
        }
        EXPECT_EQ(seen, walk.moves);
    }
}

// Reaches level 2-0 in two ways, through the act's screen and directly, and expects the same
// clean-up tasks from both.
TEST_F(LevelFlow, LeavingTheScreenBeforeAnActQueuesItsCleanUpAlsoOnACommandLineStart)
{
    setBook({2, 0, 1});
    struct Row
    {
        const char* name;
        bool commandLine;
    };
    const Row rows[] = {{"from the screen before the act", false}, {"a command-line start", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to be set before the game starts, since startNewGame itself decides by it whether to
        // show the act's screen.
        process->setCommandLineStart(row.commandLine);
        process->startNewGame(2, 0);
        if (!row.commandLine) {
            EXPECT_EQ(moves(),
                      (Calls{"LevelTransition::startTransition ../screens/transition.json as transition playing"}));
            // Runs the tasks of the first move here, so that the last check sees just those of the
            // move into the level.
            runQueuedTasks();
            process->proceedToNextLevel();
        }
        EXPECT_EQ(moves(), (Calls{"LevelTransition::startTransition 2-0 playing 0"}));
        EXPECT_FALSE(process->isScreenBeforeAct());
        // The flag is used up by the start, so it doesn't affect a later one.
        EXPECT_FALSE(process->isCommandLineStart());
        ASSERT_TRUE(process->currentLocation().exists());
        EXPECT_EQ(process->currentLocation().value(), level(2, 0));
        // A direct start has no location to come from, yet the clean-up below is expected all the
        // same, so it can't depend on the previous location.
        EXPECT_EQ(process->previousLocation().exists(), !row.commandLine);

        // The script's clean-up (at once here: no main loop runs; the transition's test hands it to the main loop),
        // then the screen's database and tree go.
        EXPECT_EQ(runQueuedTasks().afterClear,
                  (Calls{"Game::evalInContext game.clearActTransition()", "Game::clearPrefetchedLevels transition",
                         "Game::performUnloadingTree acttransition_base"}));
    }
}

// Starting in the empty chapter 1 of {2, 0, 1} moves the game on to chapter 2. The script's
// argument and the theme both have to follow the chapter actually reached, counted from one: 3 and
// "act3".
TEST_F(LevelFlow, TheScreenBeforeAnActShowsItsChapterAndPlaysItsTheme)
{
    setBook({2, 0, 1});
    process->startNewGame(1, 0);
    // Takes the start of the transition out of the record, so that the next look shows the loading
    // step alone.
    moves();
    // What the callbacks of the database "transition" run once the screen is populated and ready.
    process->levelIsLoaded();
    // The script object is created before its references are set up, and the screen is initialised
    // last, with the act's number.
    EXPECT_EQ(moves(), (Calls{"Game::evalInContext game.initActTransition(); game.ActTransition.initReferences();",
                              "Game::evalInContext game.ActTransition.initScreen(3);"}));
    process->levelIsReady();
    // The old theme stops before the act's music starts, and the script runs after both.
    EXPECT_EQ(moves(), (Calls{"Game::stopTheme", "Game::playSound act3 music",
                              "Game::evalInContext game.ActTransition.run();"}));
    EXPECT_FALSE(process->isRunning()) << "no key reaches the screen before an act";
    EXPECT_TRUE(process->isScreenBeforeAct());
}

// Follows a marked level through a first game, a second new game and a continued one, then checks
// the table of marks on its own.
TEST_F(LevelFlow, TransitionTypesAreKeptPerLevelForTheWholeRun)
{
    setBook({3, 3});
    // As toggle_load_level_as_transparency(2, 3) stores it.
    process->setTransitionTypeForLevel(1, 2, 1);
    // Keeps only the entries into levels of chapter 1, which leaves out the act's screen, and cuts
    // each down to a form such as "1-2 playing 1".
    const auto enteredTypes = [this] {
        Calls entered;
        for (const std::string& call : moves()) {
            if (call.rfind("LevelTransition::startTransition 1-", 0) == 0) {
                entered.push_back(call.substr(std::string("LevelTransition::startTransition ").size()));
            }
        }
        forgetQueuedTasks();
        return entered;
    };
    process->startNewGame(1, 0);
    // Three moves lead from the act's screen through 1-0 and 1-1 to 1-2; their calls pile up in
    // the record and are read together afterwards.
    for (int i = 0; i < 3; ++i) {
        process->proceedToNextLevel();
    }
    EXPECT_EQ(enteredTypes(), (Calls{"1-0 playing 0", "1-1 playing 0", "1-2 playing 1"}));

    // A new game keeps the table; a continued game never uses it.
    process->startNewGame(1, 2);
    process->proceedToNextLevel();
    EXPECT_EQ(enteredTypes(), (Calls{"1-2 playing 1"}));
    // Three levels of chapter 0 and an offset of 2 make 5, which is the marked level 1-2 again.
    game->progressStatus().m_level = 5;
    process->continueGame();
    EXPECT_EQ(enteredTypes(), (Calls{"1-2 playing 0"}));

    // A later mark replaces an earlier one and leaves the chapter's other marks alone.
    process->setTransitionTypeForLevel(1, 0, 1);
    process->setTransitionTypeForLevel(0, 1, 1);
    process->setTransitionTypeForLevel(1, 0, 0);
    struct Row
    {
        int chapter;
        int level;
        int type;
    };
    // Level 1-0 has the later 0 in place of its 1, while 1-2 keeps its earlier mark. Levels
    // without a mark give 0, and so does chapter 5, which is neither in the table nor in the book.
    const Row rows[] = {{1, 2, 1}, {1, 0, 0}, {0, 1, 1}, {0, 0, 0}, {1, 1, 0}, {5, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.chapter) + "-" + std::to_string(row.level));
        // Sets the position without a move, so the type is computed for just this pair.
        process->*Exposed<Chapter>::member = row.chapter;
        process->setCurrentLevel(row.level);
        EXPECT_EQ(process->computeTransitionType(), row.type);
    }
}

TEST_F(LevelFlow, TheHomeKeyLeavesOnlyARunningLevel)
{
    setBook({2, 1});
    process->startNewGame(0, 0);
    moves();
    forgetQueuedTasks();
    struct Row
    {
        const char* name;
        std::function<void()> reach;
        bool leaves;
    };
    // The rows are stages of one game, each reached from where the row before left off, so their
    // order matters. The main menu is only recorded, so the game still stands at 0-0 after the
    // second row, and the last row's two moves go through 0-1 to the act-complete screen.
    const std::vector<Row> rows = {
        {"the screen before an act", [] {}, false},
        {"a running level", [this] {
             process->proceedToNextLevel();
             running() = true; // as the level's ready steps leave it
             process->*Exposed<BattleStarted>::member = true;
             process->setCommandLineStart(true);
         }, true},
        {"a won level (the completion bonus clears the running flag)", [this] { running() = false; }, false},
        {"the act-complete screen", [this] {
             process->proceedToNextLevel();
             process->proceedToNextLevel();
         }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.reach();
        // Drops what reaching the stage recorded and queued, so that anything found below comes
        // from the key.
        moves();
        forgetQueuedTasks();
        // Copies taken before the key, to compare with afterwards.
        const Location before = process->previousLocation();
        const Location now = process->currentLocation();
        process->tryReturnToMainScreen();
        EXPECT_EQ(moves(), row.leaves ? Calls{"Game::enterMainMenuScreen"} : Calls());
        EXPECT_FALSE(process->isRunning());
        if (row.leaves) {
            EXPECT_FALSE(process->isStartedLevelBattle());
            EXPECT_FALSE(process->isCommandLineStart());
        }
        // Neither location changes and nothing is queued.
        EXPECT_EQ(process->previousLocation().exists(), before.exists());
        // The first stage has no previous location, so the values are compared only where there is
        // one.
        if (before.exists()) {
            EXPECT_EQ(process->previousLocation().value(), before.value());
        }
        EXPECT_EQ(process->currentLocation().value(), now.value());
        EXPECT_TRUE(actCompleteCalls().prefetchTasks.empty());
        EXPECT_TRUE(actCompleteCalls().afterClearTasks.empty());
    }
    // Confirms that the last row really got to the act-complete screen and that the key left its
    // flag set.
    EXPECT_TRUE(process->isActComplete());
}

} // namespace
