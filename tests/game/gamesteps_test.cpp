// The game's pipeline steps: where they stand in both start-ups and the set-up between them, the frame step and the
// debug overlay per state, the FPS step, the first frame with and without a requested level, and a Game destroyed
// with its steps installed.

#include "gamecallspy.h"
#include "gamestatestesting.h"
#include "gametesting.h"

#include "game/console/debugconsole.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "utils/resourcetransferprocess.h"

#include "gl/camera.h"
#include "log/log.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each test builds the game's pipeline on top of what SetUp prepared and then looks at the step
// list and at the calls the spy recorded. SetUp notes the user steps that stood before the set-up;
// newSteps() subtracts them, and kind() turns the remaining steps into words that a test can
// compare with an expected list.
class GameStepsTest : public gametesting::GameStatesTest
{
public:
    void SetUp() override
    {
        gametesting::GameStatesTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a game or renderer that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        game->initRendererControls();
        // The title screen's transition is not what is tried here.
        spy().skip({"LevelTransition::startTransition"});
        // Taken before initRendererPipeline() and appendTransferProcesses(), so whatever those two
        // add later counts as new.
        before = renderer->pipeline()->userSteps();
    }

    /// The user steps that were not there at the start.
    std::vector<lyr::pipeline::Step*> newSteps() const
    {
        // Steps are compared by address and keep the pipeline's order, which is what the expected
        // lists rely on.
        std::vector<lyr::pipeline::Step*> found;
        for (lyr::pipeline::Step* step : renderer->pipeline()->userSteps()) {
            if (std::find(before.begin(), before.end(), step) == before.end()) {
                found.push_back(step);
            }
        }
        return found;
    }

    /// What one step is: the transfer processes by name, the others by kind.
    std::string kind(lyr::pipeline::Step* step) const
    {
        // The two transfer processes are recognised by address before the type is looked at, so
        // they get their own words even if they would also match one of the casts below.
        if (step == game->uploadProcess()) {
            return "upload";
        }
        if (step == game->unloadProcess()) {
            return "unload";
        }
        if (dynamic_cast<lyr::pipeline::Task*>(step)) {
            return "task";
        }
        return dynamic_cast<lyr::pipeline::Process*>(step) ? "process" : "other";
    }

    lyr::Vector<lyr::pipeline::Step*> before;
};

TEST_F(GameStepsTest, TheStepsStandBeforeOrAfterTheTransferProcessesAndTheSetUpRunsBetweenThem)
{
    struct Row
    {
        const char* name;
        bool withLoader;
        std::vector<std::string> kinds;
    };
    // The order of the two start-up calls decides where the upload and unload pair stands. The
    // game's own four steps keep the order process, task, process, process in both rows.
    const Row rows[] = {
        {"without the loader screen", false, {"process", "task", "process", "process", "upload", "unload"}},
        {"with the loader screen", true, {"upload", "unload", "process", "task", "process", "process"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row has already installed its steps, so this row starts with a new game. The
        // old one goes first and a frame runs without a game; the skip from SetUp is given again
        // after the spy's reset.
        if (row.withLoader) {
            game.reset();
            frame(0);
            spy().reset();
            game = std::make_unique<Game>(renderer);
            game->initRendererControls();
            spy().skip({"LevelTransition::startTransition"});
        }
        // Made anew for each row, so the line logged by the first start-up cannot satisfy the
        // check of the second.
        gametesting::LogCapture log;
        spy().clearCalls();
        if (row.withLoader) {
            game->appendTransferProcesses();
            game->initRendererPipeline();
        } else {
            game->initRendererPipeline();
            game->appendTransferProcesses();
        }

        const std::vector<lyr::pipeline::Step*> steps = newSteps();
        std::vector<std::string> kinds;
        int consoleSteps = 0;
        for (lyr::pipeline::Step* step : steps) {
            // The console's drawing step stands after the animations' step, marked, apart from the others.
            if (step->mark().exists() && step->mark().value() == game::console::DebugConsole::StepMark) {
                EXPECT_EQ(step->source(), lyr::pipeline::SS_User);
                ++consoleSteps;
                continue;
            }
            // The marked console step never gets here. It is counted apart, and its place among
            // the others is not checked.
            kinds.push_back(kind(step));
            EXPECT_FALSE(step->mark().exists());
            EXPECT_EQ(step->source(), lyr::pipeline::SS_User);
        }
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(consoleSteps, 1);
        // The list is the same for both rows, so the set-up order does not depend on whether the
        // transfer processes were appended before or after it.
        EXPECT_EQ(spy().operations(),
                  (std::vector<std::string>{"initRendererPipeline", "StoryScreen::setup",
                                            "GameplayProcess::initializeCallbacks", "DebugConsole::init",
                                            "Player::initAnimations", "FPSWidget::init"}));
        const std::vector<gametesting::Logged> lines = log.lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const gametesting::Logged& l) {
            return l.priority == lyr::log::MESSAGE && l.text == "Will start now";
        });
        EXPECT_TRUE(logged);

        // The highscore table's callbacks, one of each under "highscores".
        ASSERT_EQ(game->populateCallbacks()["highscores"].size(), 1u);
        ASSERT_EQ(game->startCallbacks()["highscores"].size(), 1u);
        spy().clearCalls();
        game->populateCallbacks()["highscores"].front()->call(game.get());
        game->startCallbacks()["highscores"].front()->call(game.get());
        EXPECT_EQ(spy().operations(), (std::vector<std::string>{"HighscoreTable::init", "HighscoreTable::start"}));
    }
}

TEST_F(GameStepsTest, TheFrameStepRunsTheCreditsAndTheLevelOnlyInTheirStatesAndTheOverlayOnlyInStoryAndPlay)
{
    // The skipped operations still appear in the expected lists below, so what is tested is
    // whether and in what order they are called, not what they do.
    spy().skip({"GameplayProcess::init", "Player::tryRenderDebugPlayerOverlay",
                "GameplayProcess::tryRenderDebugOverlay", "GameplayProcess::runGameplayPipeline",
                "Credits::processEventFrame"});
    game->initRendererPipeline();
    // Has to run before the rows: the task calls GameplayProcess::init, which would otherwise show
    // up in the first row's calls.
    frame(0);  // the first frame's task

    struct Row
    {
        const char* state;
        bool overlay;
        std::vector<std::string> calls;
    };
    const std::string Decay = "MainTheme::processDecay";
    const std::string Fps = "FPSWidget::process";
    // The decay comes first and the FPS step last in each row; what lies between depends on the
    // state. In "story" the overlay adds the player's part alone, while in "playing" it adds the
    // player's and then the gameplay's, both after the gameplay pipeline.
    const Row rows[] = {
        {"titlescreen", false, {Decay, Fps}},
        {"titlescreen", true, {Decay, Fps}},
        {"options", true, {Decay, Fps}},
        {"highscores", true, {Decay, Fps}},
        {"defeat", true, {Decay, Fps}},
        {"victory", true, {Decay, Fps}},
        {"credits", true, {Decay, "Credits::processEventFrame", Fps}},
        {"story", false, {Decay, Fps}},
        {"story", true, {Decay, "Player::tryRenderDebugPlayerOverlay", Fps}},
        {"playing", false, {Decay, "GameplayProcess::runGameplayPipeline", Fps}},
        {"playing", true,
         {Decay, "GameplayProcess::runGameplayPipeline", "Player::tryRenderDebugPlayerOverlay",
          "GameplayProcess::tryRenderDebugOverlay", Fps}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.state) + (row.overlay ? " with the overlay" : ""));
        game->enterState(row.state);
        game->toggleDebugOverlay(row.overlay);
        // Cleared after the state and overlay are set, so that the list holds the calls of one
        // frame.
        spy().clearCalls();
        frame(16);
        EXPECT_EQ(spy().operations(), row.calls);
    }
}

TEST_F(GameStepsTest, TheFirstFrameEntersTheTitleScreenOrTheRequestedLevelOnce)
{
    struct Row
    {
        const char* name;
        bool requested;
        std::vector<GameCall> calls;
    };
    const Row rows[] = {
        {"no level requested",
         false,
         {{"GameplayProcess::init", ""},
          {"enterMainMenuScreen", ""},
          {"LevelTransition::startTransition", "titlescreen 0"}}},
        {"a level requested on the command line",
         true,
         {{"GameplayProcess::init", ""}, {"GameplayProcess::startNewGame", "3 4"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row's game has used up its first-frame task, so the second row needs a new
        // game. The level is requested before the pipeline is set up and the frame is run.
        if (row.requested) {
            game.reset();
            frame(0);
            spy().reset();
            game = std::make_unique<Game>(renderer);
            game->initRendererControls();
            requestLevel(3, 4);
        }
        spy().skip({"GameplayProcess::init", "GameplayProcess::startNewGame", "LevelTransition::startTransition"});
        // With no scene left over, the single scene found after the frame must be the one made
        // during it.
        renderer->clearScenes();
        game->initRendererPipeline();
        // Counted with the task still installed, hence one fewer after the frame.
        const size_t steps = renderer->pipeline()->userSteps().size();
        spy().clearCalls();

        frame(16);
        std::vector<GameCall> calls;
        // The decay and FPS calls come with ordinary frames too, so they are left out of the
        // comparison.
        for (const GameCall& call : spy().calls()) {
            if (call.operation != "MainTheme::processDecay" && call.operation != "FPSWidget::process") {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, row.calls);
        // A new scene with an orthographic camera, before the level or the title screen.
        ASSERT_EQ(renderer->scenes().size(), 1u);
        auto* scene = dynamic_cast<lyr::Scene*>(renderer->scenes().front());
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(dynamic_cast<lyr::OrthographicCamera*>(scene->camera()), nullptr);
        EXPECT_EQ(game->gameplayProcess()->isCommandLineStart(), row.requested);
        // In the second row these went in as 3 and 4, so zero here shows that the request was used
        // up.
        EXPECT_EQ(game->requestedChapter(), 0u);
        EXPECT_EQ(game->requestedLevel(), 0u);
        EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps - 1) << "the task left the pipeline";

        spy().clearCalls();
        frame(16);
        EXPECT_TRUE(spy().callsOf({"GameplayProcess::init"}).empty()) << "once";
    }
}

TEST_F(GameStepsTest, AGameDestroyedWithItsStepsLeavesTheRendererItsOwn)
{
    game->initRendererPipeline();
    game->appendTransferProcesses();
    // One frame runs first, so the game is destroyed in its normal running state, after the
    // first-frame task has done its work.
    frame(16);
    game.reset();
    // Compares addresses and order, so a step left behind or one of the renderer's own removed
    // would both fail.
    EXPECT_EQ(renderer->pipeline()->userSteps(), before);
    spy().clearCalls();
    frame(16);
    // Even the decay and FPS calls, which come with each frame of a living game, must be gone.
    EXPECT_TRUE(spy().calls().empty());
}

} // namespace
