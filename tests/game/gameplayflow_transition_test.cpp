// The level flow through the real level transition on a window, with the staged levels, screen and trees: the main
// loop runs (so that work handed to the main thread really crosses threads), the clock moving on 50 ms a frame. A
// fixture book of three chapters (two levels, none, one) and a recording content script whose every note says the
// thread it ran on; the transition's database requests and states recorded by gamecallspy.cpp.
#include "gamecallspy.h"
#include "gametesting.h"
#include "gamewindowtesting.h"

#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "utils/resourcetransferprocess.h"

#include "font/ftfont.h"
#include "os/executablepath.h"
#include "jsglue/callables.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "plugins/jsglue/blocking.h"
#include "render/mainloop.h"
#include "resource/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using gametesting::GameCall;
using gametesting::GameCallSpy;
using Notes = std::vector<std::string>;
using Calls = std::vector<GameCall>;

// The content scripts the flow reaches, each noting what ran (note is the test's native).
const char* const Content = R"js(
var game = {
    GameplayProcess: {
        defaultScreenHeight: 600, maxBallSpeed: 700, topWallOffset: 40,
        ballDefaultGravity: {x: 0, y: -400}, ballRadius: 12,
        wallRotationFriction: 0.5, wallRestitutionCoefficient: 0.9,
        bossRotationFriction: 0.25, bossRestitutionCoefficient: 0.75,
        defaultPlayerSprite: "player/idle",
        onBeforeLevelPopulated: function() {}, onLevelPopulated: function() {},
        onLevelStart: function() {}, onLevelLeave: function() {},
        maxArtifactsForSelection: 3,
        actCompleteThemeForChapter: function() { return ""; },
        actCompleteMainScreen: function() { return "artifactselect/background"; }
    },
    Backgrounds: {
        init: function(chapter, level) { note("level " + chapter + "-" + level); },
        onLevelPopulated: function() {}
    },
    toRomanNumber: function() { return "I"; },
    ActCompleteScreen: { init: function(chapter) { note("act complete " + chapter); } },
    initActTransition: function() {
        note("initActTransition");
        game.ActTransition = {
            initReferences: function() { note("initReferences"); },
            initScreen: function(chapter) { note("initScreen(" + chapter + ")"); },
            run: function() { note("run"); }
        };
    },
    clearActTransition: function() { note("clearActTransition"); game.ActTransition = null; },
    Chapter1: { init: function() { note("Chapter1.init"); }, clear: function() { note("Chapter1.clear"); } },
    Chapter3: { init: function() { note("Chapter3.init"); }, clear: function() { note("Chapter3.clear"); } }
};
var widgets = { CompletionBonusPopup: { initForActCompletion: function() {} } };
)js";

const char* const CleanUpMark = "game::clear_act_transition";

game::Chapter chapter(const std::vector<std::string>& levels, const std::string& hint, int number)
{
    game::Chapter c;
    c.m_names = {"Act " + std::to_string(number)};
    c.m_sprite = "act/chapter1";
    c.m_act_theme = "sounds/themes/act" + std::to_string(number);
    for (const std::string& level : levels) {
        c.m_levels.push_back(level);
    }
    c.m_script_hint = hint;
    if (!levels.empty()) {
        c.m_common_tree.setValue("chapter1");
    }
    return c;
}

class LevelFlowOnAWindow : public gametesting::GameWindowTest
{
public:
    static void SetUpTestSuite()
    {
        // Font sizes are built when a label first asks for them.
        lyr::freetype::Font::setMinCacheFontSize(1);
        lyr::freetype::Font::setMaxCacheFontSize(1);
    }

    void SetUp() override
    {
        GameWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        process = game->gameplayProcess();
        // The resource lists of the trees the flow loads are looked up next to the executable.
        lyr::os::set_executable_folder(std::filesystem::current_path().string());
        loadList("", "resources_core.json");
        loadList("", "fonts.json");
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        lyr::jsglue::Context* context = game->context();
        context->registerCallable("note", new ::jsglue::VoidLambda<lyr::String>([this](lyr::String text) {
                                      const bool main = std::this_thread::get_id() == m_main;
                                      std::lock_guard<std::mutex> lock(m_notes_mutex);
                                      m_notes.push_back(main ? std::string(text) : text + " (off the main thread)");
                                  }),
                                  true);
        // The game's native of that name (the act's script leaves its screen with it); like it, it gives the heap
        // up while the transition's fade goes into the animations list, which a frame holds while its callbacks
        // wait for the heap.
        context->registerCallable("_game_act_transition_proceed_to_next_level",
                                  new ::jsglue::VoidLambda<>([this, context] {
                                      lyr::jsglue::whileUnlocked(context, [this] { process->proceedToNextLevel(); });
                                  }),
                                  true);
        script(Content);
        process->setBallParameters(24, 24, "textures/ball", "ball/overlay");

        game::Book& book = game->book();
        book.m_chapters.push_back(chapter({"../levels/1-1.json", "../levels/1-2.json"}, "game.Chapter1", 1));
        book.m_chapters.push_back(chapter({}, "game.Chapter2", 2));
        book.m_chapters.push_back(chapter({"../levels/2-1.json"}, "game.Chapter3", 3));

        // What the game's start-up does before the first frame.
        process->initializeCallbacks();
        game->appendTransferProcesses();
    }

    void TearDown() override
    {
        // As the game's run ends, whichever way its loop ended (once: a test that closed the window ran it already).
        if (game) {
            game->shutDown();
        }
        ScreenResolution::setDefaultResolution(0, 0);
        ScreenResolution::setActualResolution(0, 0);
        lyr::os::set_executable_folder("");
        GameWindowTest::TearDown();
    }

    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << error;
    }

    /// Runs the main loop, the clock 50 ms further each frame, until reached() holds at the start of a frame; act
    /// runs in the first frame. False when 4000 frames pass first.
    bool loopUntil(const std::function<bool()>& reached, const std::function<void()>& act)
    {
        int frames = 0;
        bool held = false;
        lyr::pipeline::Step* driver = renderer->pipeline()->prepend(
            new lyr::pipeline::Process(lyr::pipeline::makeFunction([&] {
                clock.advance(50);
                if (frames++ == 0) {
                    act();
                    return;
                }
                held = reached();
                if (held || frames >= 4000) {
                    renderer->mainLoop()->stop();
                }
            })));
        renderer->mainLoop()->run(false);
        renderer->pipeline()->removeFromPipeline(driver, true);
        return held;
    }

    /// The notes since the last look.
    Notes takeNotes()
    {
        std::lock_guard<std::mutex> lock(m_notes_mutex);
        Notes taken;
        taken.swap(m_notes);
        return taken;
    }
    bool noted(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_notes_mutex);
        return std::find(m_notes.begin(), m_notes.end(), text) != m_notes.end();
    }

    /// The databases requested from the transition and the states entered since the last look.
    Calls takeRequests()
    {
        const Calls all = GameCallSpy::instance().callsOf({"prefetchLevel", "enterState"});
        const Calls fresh(all.begin() + static_cast<std::ptrdiff_t>(m_requests_seen), all.end());
        m_requests_seen = all.size();
        return fresh;
    }
    size_t statesEntered() const { return GameCallSpy::instance().callsOf({"enterState"}).size(); }

    static GameCall database(const std::string& file, const std::string& name)
    {
        return {"prefetchLevel", file + " as " + name};
    }
    static GameCall state(const std::string& name) { return {"enterState", name}; }

    /// The level won (the completion bonus clears the running flag), the Home key pressed (which then does
    /// nothing), and the key after the completion popup.
    void winAndGoOn()
    {
        process->giveCompletionScoreAndDisplayCompletionPopup();
        process->tryReturnToMainScreen();
        process->proceedToNextLevel();
    }

    /// The Home key where no level runs: nothing changes.
    void pressHomeInVain()
    {
        const lyr::Maybe<LevelLocation> current = process->currentLocation();
        process->tryReturnToMainScreen();
        EXPECT_EQ(process->currentLocation().value(), current.value());
    }

    bool leftForTheTitle() const { return !GameCallSpy::instance().callsOf({"enterMainMenuScreen"}).empty(); }

    GameplayProcess* process = nullptr;

private:
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_notes_mutex;
    Notes m_notes;
    size_t m_requests_seen = 0;
};

TEST_F(LevelFlowOnAWindow, ANewGameGoesThroughTheBookToTheVictory)
{
    const std::string act = "../screens/transition.json";

    // The screen before the first act.
    ASSERT_TRUE(loopUntil([&] { return noted("run"); }, [&] { process->startNewGame(0, 0); }));
    EXPECT_EQ(takeNotes(), (Notes{"initActTransition", "initReferences", "initScreen(1)", "run"}));
    EXPECT_EQ(takeRequests(), (Calls{database(act, "transition"), state("playing")}));
    EXPECT_TRUE(process->isScreenBeforeAct());
    EXPECT_FALSE(process->isRunning());
    EXPECT_NE(renderer->tree("acttransition_base"), nullptr);
    pressHomeInVain();

    // Its script calls the native: the first level, its hint initialised before the fade-out, the act's clean-up
    // after the clear.
    ASSERT_TRUE(loopUntil([&] { return process->isRunning(); },
                          [&] { script("_game_act_transition_proceed_to_next_level();"); }));
    EXPECT_EQ(takeNotes(), (Notes{"Chapter1.init", "clearActTransition", "level 1-1"}));
    EXPECT_EQ(takeRequests(), (Calls{database("../levels/1-1.json", "../levels/1-1.json"), state("playing")}));
    EXPECT_EQ(renderer->database("transition"), nullptr);
    EXPECT_EQ(renderer->tree("acttransition_base"), nullptr);
    lyr::resource::Tree* common = renderer->tree("chapter1");
    ASSERT_NE(common, nullptr);
    EXPECT_FALSE(process->isScreenBeforeAct());
    EXPECT_EQ(process->currentLocation().value(), LevelLocation::levelAt(0, 0));

    // The next level of the chapter: only the old database goes; the chapter's tree stays as it was.
    ASSERT_TRUE(loopUntil([&] { return process->isRunning(); }, [&] { winAndGoOn(); }));
    EXPECT_EQ(takeNotes(), (Notes{"level 1-2"}));
    EXPECT_EQ(takeRequests(), (Calls{database("../levels/1-2.json", "../levels/1-2.json"), state("playing")}));
    EXPECT_EQ(renderer->database("../levels/1-1.json"), nullptr);
    EXPECT_EQ(renderer->tree("chapter1"), common);

    // The chapter's last level won: the act-complete screen.
    size_t states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states; }, [&] { winAndGoOn(); }));
    EXPECT_EQ(takeNotes(), (Notes{"Chapter1.clear", "act complete 1"}));
    EXPECT_EQ(takeRequests(), (Calls{state("playing")}));
    EXPECT_TRUE(process->isActComplete());
    EXPECT_EQ(process->currentLocation().value(), LevelLocation::actCompleteScreen());
    EXPECT_EQ(renderer->tree("chapter1"), nullptr);
    EXPECT_EQ(renderer->database("../levels/1-2.json"), nullptr);
    EXPECT_NE(renderer->tree("artifactselect_base"), nullptr);
    pressHomeInVain();

    // Its key: the chapter without levels is passed over, the screen before the third act follows.
    ASSERT_TRUE(loopUntil([&] { return noted("run"); }, [&] { process->proceedToNextLevel(); }));
    EXPECT_EQ(takeNotes(), (Notes{"initActTransition", "initReferences", "initScreen(3)", "run"}));
    EXPECT_EQ(takeRequests(), (Calls{database(act, "transition"), state("playing")}));
    EXPECT_EQ(process->getCurrentChapter(), 2);
    EXPECT_FALSE(process->isActComplete());

    ASSERT_TRUE(loopUntil([&] { return process->isRunning(); },
                          [&] { script("_game_act_transition_proceed_to_next_level();"); }));
    EXPECT_EQ(takeNotes(), (Notes{"Chapter3.init", "clearActTransition", "level 3-1"}));
    EXPECT_EQ(takeRequests(), (Calls{database("../levels/2-1.json", "../levels/2-1.json"), state("playing")}));

    // The book's last level won: the victory.
    states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states; }, [&] { winAndGoOn(); }));
    EXPECT_EQ(takeNotes(), (Notes{"Chapter3.clear"}));
    EXPECT_EQ(takeRequests(), (Calls{state("victory")}));
    EXPECT_EQ(process->currentLocation().value(), LevelLocation::notALevel());
    EXPECT_EQ(renderer->tree("chapter1"), nullptr);
    EXPECT_EQ(renderer->database("../levels/2-1.json"), nullptr);
    pressHomeInVain();
    EXPECT_FALSE(leftForTheTitle());
    EXPECT_EQ(quits, 0);
}

TEST_F(LevelFlowOnAWindow, ACommandLineStartEntersTheLevelAndCleansTheActUpOnce)
{
    process->setCommandLineStart(true);
    ASSERT_TRUE(loopUntil([&] { return process->isRunning(); }, [&] { process->startNewGame(2, 0); }));
    EXPECT_EQ(takeNotes(), (Notes{"Chapter3.init", "clearActTransition", "level 3-1"}));
    EXPECT_EQ(takeRequests(), (Calls{database("../levels/2-1.json", "../levels/2-1.json"), state("playing")}));
    EXPECT_FALSE(process->isCommandLineStart());
    EXPECT_FALSE(process->isScreenBeforeAct());
    EXPECT_FALSE(process->previousLocation().exists());

    // The Home key in the running level: the title screen, the locations as they were.
    const size_t states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states; }, [&] { process->tryReturnToMainScreen(); }));
    EXPECT_EQ(takeRequests(), (Calls{state("titlescreen")}));
    EXPECT_FALSE(process->isRunning());
    EXPECT_FALSE(process->previousLocation().exists());
    EXPECT_EQ(process->currentLocation().value(), LevelLocation::levelAt(2, 0));
    EXPECT_EQ(takeNotes(), Notes()) << "no hint is cleared";
}

TEST_F(LevelFlowOnAWindow, ClosingTheWindowWhileTheActCleanUpWaitsEndsItsThread)
{
    ASSERT_TRUE(loopUntil([&] { return noted("run"); }, [&] { process->startNewGame(0, 0); }));
    takeNotes();

    // Once the clean-up's task is in the pipeline, its thread waits for a frame to run it. The window closes then:
    // its quit event runs the game's shut-down sequence (Game::onQuit), which waits for the game's threads, and no
    // more frames come. The sequence runs beside this thread only so that a wait that never ends fails the test
    // instead of hanging it; this thread does nothing meanwhile.
    game::LevelTransition* transition = game->transition();
    bool waited = false;
    std::future_status joinedInTime = std::future_status::deferred;
    std::future<void> joined;
    ASSERT_TRUE(loopUntil(
        [&] {
            if (!renderer->pipeline()->contains(CleanUpMark)) {
                return false;
            }
            waited = transition->hasTasksToExecutedAfterClear();
            renderer->quit();
            joined = std::async(std::launch::async, [this] { game->onQuit(); });
            joinedInTime = joined.wait_for(std::chrono::seconds(1));
            // This frame is the last: it must not run the task either (a thread still waiting would then end).
            renderer->pipeline()->disableByMark(CleanUpMark);
            return true;
        },
        [&] { script("_game_act_transition_proceed_to_next_level();"); }));
    joined.get();
    EXPECT_TRUE(waited) << "the clean-up was not waiting";
    EXPECT_EQ(joinedInTime, std::future_status::ready) << "the after-clear thread kept waiting for a frame";
    EXPECT_TRUE(game->isShuttingDown());
    EXPECT_FALSE(transition->hasTasksToExecutedAfterClear());
    const Notes notes = takeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "clearActTransition"), 0)
        << "the clean-up ran although no frame came";
}

} // namespace
