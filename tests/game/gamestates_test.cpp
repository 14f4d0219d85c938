// The game's states and screen changes: the flags enterState keeps, what each screen change hands the level
// transition (recorded, its callbacks and tasks then run by the test), the story and new-game paths, the options
// menu over a level, language changes, and one change through the real transition.

#include "gamecallspy.h"
#include "gamestatestesting.h"

#include "game/configchangelocation.h"
#include "game/game.h"
#include "game/leveltransition.h"
#include "game/mainmenu.h"
#include "game/optionsmenu.h"
#include "game/storyscreen.h"

#include "gl/camera.h"
#include "hfsm/machine.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using gametesting::GameCall;
using gametesting::GameCallSpy;

GameCallSpy& spy()
{
    return GameCallSpy::instance();
}

// Copies the recorded calls before clearing them, so each use returns just the calls made since
// the previous one. The tests lean on this to tell apart the calls of a screen change, of its
// loading task and of each callback.
std::vector<GameCall> takeCalls()
{
    std::vector<GameCall> calls = spy().calls();
    spy().clearCalls();
    return calls;
}

class GameStatesTest : public gametesting::GameStatesTest
{
public:
    void SetUp() override
    {
        gametesting::GameStatesTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the next line could use a game that was never built.
        if (HasFatalFailure()) {
            return;
        }
        // The eight states.
        game->initRendererControls();
        // Setting up may itself record calls. Clearing them lets a test compare its recording
        // exactly, without a prefix from the fixture.
        spy().clearCalls();
    }

    // Null in two cases: there are no scenes, or the last one is a SceneBase but not a lyr::Scene.
    // Callers have to check before they dereference it.
    lyr::Scene* lastScene() const
    {
        return renderer->scenes().empty() ? nullptr : dynamic_cast<lyr::Scene*>(renderer->scenes().back());
    }
    // Compares by pointer, so another scene with the same content does not count. A null scene is
    // never shown, which lets callers pass a getter's result unchecked.
    bool isShown(lyr::SceneBase* scene) const
    {
        const auto& scenes = renderer->scenes();
        return scene != nullptr && std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
    }
};

TEST_F(GameStatesTest, EnterStateKeepsBothCachedFlagsTrueToTheMachine)
{
    // The two sub-states have to exist before the rows that enter them. They show that the flags
    // follow the part before the slash and not just the exact names.
    game->machine()->addState("playing/paused");
    game->machine()->addState("credits/roll");
    struct Row
    {
        const char* name;
        const char* before;  // entered on the machine itself, so that the flags are stale
        const char* entered;
        const char* current;
        bool inCredits;
        bool inPlaying;
    };
    // Each row's before is chosen to make a flag that is not recomputed visible. Entering
    // "nowhere" is the clearest case: the machine stays in "playing" while the flags still date
    // from "titlescreen", so inPlaying turns true only if it is derived from the machine's state
    // and not from the name passed in.
    const Row rows[] = {
        {"titlescreen", "playing", "titlescreen", "titlescreen", false, false},
        {"options", "credits", "options", "options", false, false},
        {"highscores", "playing", "highscores", "highscores", false, false},
        {"story", "credits", "story", "story", false, false},
        {"playing", "credits", "playing", "playing", false, true},
        {"credits", "playing", "credits", "credits", true, false},
        {"defeat", "playing", "defeat", "defeat", false, false},
        {"victory", "credits", "victory", "victory", false, false},
        {"a sub-state of playing", "titlescreen", "playing/paused", "playing/paused", false, true},
        {"a sub-state of credits", "titlescreen", "credits/roll", "credits/roll", true, false},
        {"an unknown name leaves the machine and recomputes the flags", "playing", "nowhere", "playing", false, true},
        {"the current state again", "credits", "credits", "credits", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Going through the game first brings both flags to false, whatever the previous row left.
        // The next line then moves the machine alone, and the third call is the one under test.
        game->enterState("titlescreen");
        game->machine()->enterState(row.before);
        game->enterState(row.entered);
        EXPECT_EQ(game->machine()->currentState(), row.current);
        EXPECT_EQ(game->isInCredits(), row.inCredits);
        EXPECT_EQ(game->isInPlaying(), row.inPlaying);
    }
}

// One screen change and what it should record, split by stage: the call itself, the loading task,
// the clear callback and the ready callback. The test runs the stages in that order and takes the
// recording after each, so a call made too early or too late fails its stage.
struct ScreenChangeCase
{
    const char* name;
    std::function<void(Game*)> change;
    std::vector<GameCall> calls;
    std::vector<GameCall> prefetchTaskCalls;  // the queued loading task, run by the test
    std::vector<GameCall> clearCalls;         // the clear callback
    std::vector<GameCall> readyCalls;         // the ready callback; none when empty and the console is not shut
    bool readyShutsConsole = false;           // the ready callback shuts the console the transition's end let open
};

TEST_F(GameStatesTest, EachScreenChangeHandsTheTransitionItsFormTasksAndCallbacks)
{
    // Skipped operations are recorded without running their bodies. The transition therefore never
    // starts, and its task and callbacks stay in the spy until the test runs them by hand.
    spy().skip({"LevelTransition::startTransition", "LevelTransition::addTaskForPrefetchThread",
                "performLoadingTree", "evalInContext", "MainMenu::start"});
    // An error with its own text can be recognised when it comes back out of the queued task. A
    // task that dropped the result and returned a success would fail the checks below.
    spy().loadingTreeResult = game::PrefetchTaskResult::error("tree missing");
    const std::vector<ScreenChangeCase> cases = {
        {"title menu",
         [](Game* g) { g->enterMainMenuScreen(); },
         {{"enterMainMenuScreen", ""}, {"LevelTransition::startTransition", "titlescreen 0"}},
         {},
         {{"MainMenu::populate", ""}},
         {{"MainMenu::start", ""}}},
        {"options",
         [](Game* g) { g->enterOptionsScreen(); },
         {{"MainMenu::storeCurrentItem", ""}, {"LevelTransition::startTransition", "options 0"}},
         {},
         {{"OptionsMenu::show", ""}},
         {},
         true},
        {"credits",
         [](Game* g) { g->enterCreditsScreen(); },
         {{"MainMenu::storeCurrentItem", ""},
          {"LevelTransition::addTaskForPrefetchThread", ""},
          {"LevelTransition::startTransition", "credits 0"}},
         {{"performLoadingTree", "credits_base credits_base"}},
         {{"evalInContext", "game.Credits.populate();"}},
         {{"Credits::clearSelection", ""}, {"evalInContext", "game.Credits.start();"}}},
        {"highscores",
         [](Game* g) { g->enterHighscoreScreen(); },
         {{"MainMenu::storeCurrentItem", ""},
          {"LevelTransition::addTaskForPrefetchThread", ""},
          {"LevelTransition::startTransition", "../screens/highscores.json highscores highscores"}},
         {{"performLoadingTree", "highscore_base highscore_base"}},
         {},
         {}},
    };
    // The title menu was shown before: its background scene exists.
    game->mainMenu()->populate();
    for (const ScreenChangeCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Emptying the scenes before each row makes the scene checks at its end depend on this
        // row's change alone.
        renderer->clearScenes();
        frame(0);
        // Switched on again for every row, because the options row switches it off and the rows
        // after it expect to find it on.
        game->toggleDebugOverlay(true);
        // The spy keeps the callbacks of the previous row. Without this reset the highscores row,
        // which should have neither, would still see those of credits and fail.
        spy().onClear = nullptr;
        spy().onReady = nullptr;
        spy().prefetchTasks.clear();
        spy().clearCalls();

        row.change(game.get());
        EXPECT_EQ(takeCalls(), row.calls);
        // An assertion that ends the test, since the code below takes the front of this list.
        // Credits and highscores queue one task each, the title menu and options none.
        ASSERT_EQ(spy().prefetchTasks.size(), row.prefetchTaskCalls.empty() ? 0u : 1u);
        if (!spy().prefetchTasks.empty()) {
            // The task gives what the tree's loading gave.
            const game::PrefetchTaskResult result = spy().prefetchTasks.front()();
            EXPECT_TRUE(result.isError());
            EXPECT_EQ(result.errorMessage(), "tree missing");
            EXPECT_EQ(takeCalls(), row.prefetchTaskCalls);
        }
        // Highscores names a screen file in its startTransition arguments and leaves no clear
        // callback, while the other three rows pass callbacks. Building a std::string makes this a
        // comparison of text; two const char pointers would be compared by address.
        const bool callbackForm = row.name != std::string("highscores");
        ASSERT_EQ(static_cast<bool>(spy().onClear), callbackForm);
        if (callbackForm) {
            spy().onClear();
            frame(0);
            EXPECT_EQ(takeCalls(), row.clearCalls);
        }
        // A ready callback is expected if it records something or shuts the console. Options has
        // an empty readyCalls but sets readyShutsConsole, so it needs one; highscores has neither,
        // so the callback must be absent.
        ASSERT_EQ(static_cast<bool>(spy().onReady), !row.readyCalls.empty() || row.readyShutsConsole);
        if (spy().onReady) {
            // As the transition's end leaves it.
            game->enableDisplayDebugConsole();
            spy().onReady();
            EXPECT_EQ(takeCalls(), row.readyCalls);
            // The console was allowed just before the callback ran, so false here can only come
            // from the callback. That is expected for options and for no other row.
            EXPECT_EQ(game->debugConsole()->canBeDisplayed(), !row.readyShutsConsole);
        }

        const std::string name = row.name;
        EXPECT_EQ(game->isDebugOverlayEnabled(), name != "options") << "only the options screen clears the overlay";
        if (name == "options") {
            // Shown for the title menu, over a new scene with an orthographic camera; the state waits for the
            // transition's end.
            EXPECT_TRUE(game->optionsMenu()->isShown());
            EXPECT_EQ(game->optionsMenu()->configChangeLocation(), game::CCL_TitleScreen);
            ASSERT_NE(lastScene(), nullptr);
            EXPECT_NE(lastScene(), game->optionsMenu()->overlayScene());
            EXPECT_NE(dynamic_cast<lyr::OrthographicCamera*>(lastScene()->camera()), nullptr);
            EXPECT_EQ(game->machine()->currentState(), "titlescreen");
            // Closes the menu again so that the credits row does not start with it open. Passing
            // false only hides it and asks for no return to a previous state.
            game->hideOptionsMenu(false);
        }
        if (name == "credits") {
            EXPECT_TRUE(isShown(game->mainMenuBackgroundScene()));
        }
    }
}

TEST_F(GameStatesTest, CreditsBeforeTheFirstTitleAddTheTitlesBackgroundScene)
{
    // performLoadingTree can stay out of this list: the loading task is recorded but this test
    // never runs it.
    spy().skip({"LevelTransition::startTransition", "LevelTransition::addTaskForPrefetchThread", "evalInContext"});
    // The title menu has its background scene from its construction on, empty until its first visit.
    lyr::Scene* background = game->mainMenuBackgroundScene();
    ASSERT_NE(background, nullptr);
    renderer->clearScenes();
    frame(0);
    game->enterCreditsScreen();
    ASSERT_TRUE(spy().onClear);
    spy().onClear();
    frame(0);
    // An exact count, because the scenes were emptied first: the clear callback must add the
    // background and nothing else.
    ASSERT_EQ(renderer->scenes().size(), 1u);
    EXPECT_EQ(renderer->scenes()[0], background);
}

// One way into the story or a game, with the calls it should make and the state it should leave
// behind. entersGameOnFinish has three outcomes: true, false, or no value when the story is not
// started and its setting must survive.
struct StoryCase
{
    const char* name;
    std::function<void(Game*)> start;
    bool storyPlayed;
    std::vector<GameCall> calls;
    bool pausedAfter;
    /// What the story is told; none: left as it was.
    std::optional<bool> entersGameOnFinish;
};

TEST_F(GameStatesTest, TheStoryAndANewGameUseTheRequestedLevelOnce)
{
    spy().skip({"GameplayProcess::startNewGame", "GameplayProcess::continueGame", "enterMainMenuScreen",
                "LevelTransition::startTransition"});
    // The story starts at its disclaimer; the requested level waits for the new game at its end.
    const std::vector<GameCall> storyStart = {{"StoryScreen::startPlaying", ""},
                                              {"LevelTransition::addTaskForPrefetchThread", ""},
                                              {"LevelTransition::startTransition", "../screens/disclaimer.json disclaimer story"}};
    // Takes the leading calls by value and appends the three story calls to that copy, so
    // storyStart stays intact for the next row. With the one storeCurrentItem call in front, a
    // story row expects four calls.
    const auto withStory = [&](std::vector<GameCall> calls) {
        calls.insert(calls.end(), storyStart.begin(), storyStart.end());
        return calls;
    };
    const std::vector<StoryCase> cases = {
        {"the story from the title menu",
         [](Game* g) { g->enterStoryScreen(); },
         true,
         withStory({{"MainMenu::storeCurrentItem", ""}}),
         false,
         false},
        {"a new game with the story played starts the level at once",
         [](Game* g) { g->enterGameplayScreen(); },
         true,
         {{"MainMenu::storeCurrentItem", ""}, {"GameplayProcess::startNewGame", "2 5"}},
         true,
         std::nullopt},
        {"a new game without it plays the story first",
         [](Game* g) { g->enterGameplayScreen(); },
         false,
         withStory({{"MainMenu::storeCurrentItem", ""}}),
         false,
         true},
        {"a new game",
         [](Game* g) { g->startNewGame(); },
         false,
         {{"startNewGame", ""}, {"GameplayProcess::startNewGame", "2 5"}},
         true,
         std::nullopt},
        {"continuing",
         [](Game* g) { g->enterContinueScreen(); },
         false,
         {{"MainMenu::storeCurrentItem", ""}, {"GameplayProcess::continueGame", ""}},
         true,
         std::nullopt},
    };
    for (const StoryCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Repeated for every row, because starting a new game uses the request up and resets it to
        // 0 and 0.
        requestLevel(2, 5);
        game->progressStatus().m_has_played_story = row.storyPlayed;
        // The opposite of what the row expects: a story that is not started keeps it.
        const bool before = !row.entersGameOnFinish.value_or(false);
        game->storyScreen()->toggleEnterGameOnFinish(before);
        // Every row begins paused. A false pausedAfter thus shows that the change itself lifted
        // the pause, and a true one that it left the pause alone.
        game->pause();
        spy().clearCalls();

        row.start(game.get());
        EXPECT_EQ(takeCalls(), row.calls);
        EXPECT_EQ(game->isPaused(), row.pausedAfter);
        EXPECT_EQ(game->storyScreen()->entersGameOnFinish(), row.entersGameOnFinish.value_or(before));
        // Read from the row's expected calls, which were just found equal to the recorded ones. It
        // is true for the two rows that reach GameplayProcess::startNewGame and false for the
        // story rows and for continuing.
        const bool started = std::any_of(row.calls.begin(), row.calls.end(), [](const GameCall& call) {
            return call.operation == "GameplayProcess::startNewGame";
        });
        if (started) {
            EXPECT_EQ(game->requestedChapter(), 0u);
            EXPECT_EQ(game->requestedLevel(), 0u);
            // Once: the next new game starts at 0 and 0.
            game->startNewGame();
            EXPECT_EQ(takeCalls(),
                      (std::vector<GameCall>{{"startNewGame", ""}, {"GameplayProcess::startNewGame", "0 0"}}));
        } else {
            // Neither the story nor continuing uses up the request, so 2 and 5 are still there.
            // After the story this is what lets the new game at its end open the requested level.
            EXPECT_EQ(game->requestedChapter(), 2u);
            EXPECT_EQ(game->requestedLevel(), 5u);
        }
    }
}

TEST_F(GameStatesTest, TheOptionsMenuOverALevelReturnsToThePreviousStateOneFrameLater)
{
    game->enterState("playing");
    game->toggleDebugOverlay(true);

    game->showOptionsMenu(game::CCL_InGame, true);
    EXPECT_TRUE(game->optionsMenu()->isShown());
    EXPECT_EQ(game->optionsMenu()->configChangeLocation(), game::CCL_InGame);
    EXPECT_EQ(game->machine()->currentState(), "options");
    EXPECT_FALSE(game->isInPlaying());
    EXPECT_TRUE(game->isDebugOverlayEnabled()) << "opened from the pause menu, the overlay stays";

    // Hidden only.
    game->hideOptionsMenu(false);
    EXPECT_FALSE(game->optionsMenu()->isShown());
    EXPECT_FALSE(isShown(game->optionsMenu()->overlayScene()));
    frame(0);
    EXPECT_EQ(game->machine()->currentState(), "options");

    // Hidden, and the previous state comes back in the next pass of the pipeline, once.
    game->showOptionsMenu(game::CCL_InGame, false);
    // The machine is still in "options" from the first opening, and since this call does not enter
    // it again, "playing" remains the state to go back to, as the end of the test confirms.
    EXPECT_EQ(game->machine()->currentState(), "options") << "without the flag the state is left alone";
    game->hideOptionsMenu(true);
    EXPECT_FALSE(game->optionsMenu()->isShown());
    EXPECT_EQ(game->machine()->currentState(), "options");
    // Counted after hiding, so the step that brings the previous state back is included. The frame
    // runs it and it must remove itself, leaving one step fewer; a step that stayed would enter
    // the previous state again on later frames.
    const size_t steps = renderer->pipeline()->userSteps().size();
    frame(0);
    EXPECT_EQ(game->machine()->currentState(), "playing");
    EXPECT_TRUE(game->isInPlaying());
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps - 1);
}

TEST_F(GameStatesTest, AGameDestroyedBeforeThePreviousStateComesBackLeavesNothingBehind)
{
    game->enterState("playing");
    game->showOptionsMenu(game::CCL_InGame, true);
    const size_t steps = renderer->pipeline()->userSteps().size();
    game->hideOptionsMenu(true);
    ASSERT_EQ(renderer->pipeline()->userSteps().size(), steps + 1);
    // The game goes while its step is still waiting in the pipeline. The count must fall back to
    // its value before hiding, and the frame that follows would run a leftover step on a destroyed
    // game.
    game.reset();
    EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps);
    frame(0);
}

TEST_F(GameStatesTest, ALanguageChangeReachesBothMenusAndThenTheLevelOrItsPopups)
{
    struct Row
    {
        // Held as an int so that a row can carry 7, which is neither of the two named locations.
        // For it just the two menus are told.
        int location;
        const char* gameplay;  // none: nothing more
    };
    const Row rows[] = {
        {game::CCL_InGame, "GameplayProcess::onLanguageChanged"},
        {game::CCL_TitleScreen, "GameplayProcess::onMenuLanguageChanged"},
        {7, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        spy().clearCalls();
        game->onLanguageChanged(static_cast<game::ConfigChangeLocation>(row.location));
        std::vector<std::string> expected = {"OptionsMenu::onLanguageChanged", "MainMenu::onLanguageChanged"};
        if (row.gameplay) {
            expected.push_back(row.gameplay);
        }
        // Compares the whole recording in order, so an extra gameplay call, or the main menu being
        // told before the options menu, fails as well.
        EXPECT_EQ(spy().operations(), expected);
    }
}

// startTransition is not skipped here, so the transition itself queues, loads and calls back. Each
// run has to last until the change has ended, because the state is checked right after it.
TEST_F(GameStatesTest, ScreenChangesThroughTheRealTransitionEndInTheirStates)
{
    // The trees and the credits' scripts are not what is tried here; the title menu was shown before.
    spy().skip({"performLoadingTree", "evalInContext"});
    game->mainMenu()->populate();
    game->enterCreditsScreen();
    run(4000);
    EXPECT_EQ(game->machine()->currentState(), "credits");
    EXPECT_TRUE(game->isInCredits());
    EXPECT_TRUE(game->isKeyboardEventsEnabled());

    // Drops the calls of the credits visit, whose own enterState would otherwise appear in the
    // order checked below.
    spy().clearCalls();
    game->enterMainMenuScreen();
    run(4000);
    EXPECT_EQ(game->machine()->currentState(), "titlescreen");
    EXPECT_FALSE(game->isInCredits());
    // The order matters: the menu is filled while the old screen is being cleared, the state is
    // entered next, and the menu starts last, when the game is already in "titlescreen".
    EXPECT_EQ(recorded({"MainMenu::populate", "enterState", "MainMenu::start"}),
              (std::vector<std::string>{"MainMenu::populate", "enterState", "MainMenu::start"}));
    EXPECT_TRUE(isShown(game->mainMenu()->menuScene()));
}

} // namespace
