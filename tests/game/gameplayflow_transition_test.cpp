// The level flow through the real level transition on a window, with the staged levels, screen and trees: the main
// loop runs (so that work handed to the main thread really crosses threads), the clock moving on 50 ms a frame. A
// fixture book of three chapters (two levels, none, one) and a recording content script whose every note says the
// thread it ran on; the transition's database requests and states recorded by gamecallspy.cpp.
#include "gamecallspy.h"
#include "gametesting.h"
#include "gamewindowtesting.h"

#include "game/actcompletescreen.h"
#include "game/defeatscreen.h"
#include "game/gamehelpers.h"
#include "game/gameplaynatives/bossnatives.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/natives/flownatives.h"
#include "game/victoryscreen.h"
#include "widgets/completionbonuspopup.h"
#include "utils/resourcetransferprocess.h"

#include "font/ftfont.h"
#include "input/events.h"
#include "scene/sprite2d.h"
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
#include <memory>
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
var widgets = { CompletionBonusPopup: { initForActCompletion: function() {}, restore: function() {} } };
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

/// Requests made one after another on a window, one row of cases each: the game's request native (next() in the
/// scripts) and the log watched.
template <typename Row>
class RequestRows : public LevelFlowOnAWindow, public ::testing::WithParamInterface<Row>
{
public:
    void SetUp() override
    {
        LevelFlowOnAWindow::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        log = std::make_unique<gametesting::LogCapture>();
        lyr::jsglue::Context* context = game->context();
        // The game's native, which gives the heap up around the request as the act's native does.
        context->registerCallable("_gameplay_process_proceed_to_next_level",
                                  new ::jsglue::VoidLambda<>([this, context] {
                                      lyr::jsglue::whileUnlocked(context, [this] { process->proceedToNextLevel(); });
                                  }),
                                  true);
        script("var next = _gameplay_process_proceed_to_next_level;");
    }

    /// Each line logged at CRITICAL or above fails the test.
    void expectNothingCritical() const
    {
        for (const gametesting::Logged& line : log->atLeast(lyr::log::CRITICAL)) {
            ADD_FAILURE() << line.text;
        }
    }

    /// Made once the game is set up.
    std::unique_ptr<gametesting::LogCapture> log;
};

/// Next-level requests made one after another, each while the transitions asked before it are still in progress.
struct QueuedRequestsRow
{
    const char* name;
    /// Where the flow stands first: a command-line start on that level, or with level -1 the screen before the
    /// first act of a new game.
    int chapter;
    int level;
    /// Run once the flow stands there, before the requests.
    std::function<void(LevelFlowOnAWindow&)> reach;
    /// Makes the requests, in the first frame of a run of the main loop.
    std::function<void(LevelFlowOnAWindow&)> ask;
    /// What the transitions built and started, in order, and what they asked of the transition.
    Notes notes;
    Calls requests;
    /// Where the last request left the flow.
    LevelLocation location;
    /// Checks of the row's own, at the end.
    std::function<void(LevelFlowOnAWindow&)> atTheEnd = nullptr;
};

void PrintTo(const QueuedRequestsRow& row, std::ostream* out)
{
    *out << row.name;
}

class QueuedRequests : public RequestRows<QueuedRequestsRow>
{
public:
    void SetUp() override
    {
        RequestRows::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A third level in the first chapter: the second of two requests made on its first level is its last.
        game->book().m_chapters[0].m_levels.push_back("../levels/2-1.json");
        game->book().m_chapters[2].m_sprite = "act/chapter3";
        lyr::jsglue::Context* context = game->context();
        // The natives that name what the player sees: the chapter's name and picture, the level's boss lives.
        context->registerCallable("_game_get_current_chapter_name", game::natives::getCurrentChapterName(game.get()),
                                  true);
        context->registerCallable("_game_get_current_chapter_sprite",
                                  game::natives::getCurrentChapterSprite(game.get()), true);
        context->registerCallable("get_boss_hps", game::gameplaynatives::getBossHps(process), true);
        // The act's own native in place of the stand-in, and the act's screen leaving itself a while after it runs,
        // as the game's act script does.
        context->registerCallable("_game_act_transition_proceed_to_next_level",
                                  game::natives::actTransitionProceedToNextLevel(game.get()), true);
        context->registerCallable("leave_act_later", new ::jsglue::VoidLambda<>([this] {
                                      later(ActScreenTime, [this] {
                                          game->evalInContext("_game_act_transition_proceed_to_next_level();");
                                      });
                                  }),
                                  true);
        // What a save made now records as the level: its number in the book.
        context->registerCallable("saved_level", new ::jsglue::RetLambda<unsigned int>([this] {
                                      process->saveProgress();
                                      return game->progressStatus().m_level;
                                  }),
                                  true);
        // A level without boss lives gives none; one whose database is not loaded would give one.
        script(R"js(
            var levelStarted = function(chapter, level) {
                note("start " + chapter + "-" + level + " saved " + saved_level() + " hps " + get_boss_hps().length);
            };
            game.GameplayProcess.onLevelStart = levelStarted;
            var initActTransition = game.initActTransition;
            game.initActTransition = function() {
                initActTransition();
                var initScreen = game.ActTransition.initScreen;
                game.ActTransition.initScreen = function(chapter) {
                    initScreen(chapter);
                    note(_game_get_current_chapter_name() + " " + _game_get_current_chapter_sprite());
                };
                var run = game.ActTransition.run;
                game.ActTransition.run = function() {
                    run();
                    leave_act_later();
                };
            };
            widgets.CompletionBonusPopup.restore = function() { note("restore"); };
        )js");
    }

    /// The requests as a frame of the main loop runs them, once they are all finished and an act's screen shown on
    /// the way would have left itself.
    void askAndFinish(const std::function<void()>& ask, size_t states)
    {
        const size_t before = statesEntered();
        game::LevelTransition* transition = game->transition();
        EXPECT_TRUE(loopUntil([&] { return statesEntered() - before >= states && !transition->isBusy(); }, ask))
            << "the requests did not finish";
        int frames = 0;
        loopUntil([&] { return ++frames * 50 > ActScreenTime; }, [] {});
    }

    /// A press of the configured shoot key.
    lyr::input::KeyPressEvent shootKey() const
    {
        lyr::input::KeyPressEvent event;
        event.Key = game->config().m_key_mapping.value(game::KMCE_Shoot);
        return event;
    }

    /// Runs the function in the first frame at least ms from now.
    void later(double ms, const std::function<void()>& function)
    {
        renderer->pipeline()->append(new lyr::pipeline::DelayedTask(lyr::pipeline::makeFunction(function), ms));
    }

    /// How long an act's screen shows before it leaves itself (the game's act script waits as long).
    static constexpr int ActScreenTime = 2500;
};

/// The WARNINGs logged.
std::vector<std::string> warnings(const gametesting::LogCapture& log)
{
    std::vector<std::string> found;
    for (const gametesting::Logged& line : log.lines()) {
        if (line.priority == lyr::log::WARNING) {
            found.push_back(line.text);
        }
    }
    return found;
}

TEST_P(QueuedRequests, EachBuildsTheLevelAskedWhenItWasAskedAndTheLastOneAskedIsShown)
{
    const QueuedRequestsRow& row = GetParam();
    if (row.level >= 0) {
        process->setCommandLineStart(true);
        ASSERT_TRUE(loopUntil([&] { return process->isRunning(); },
                              [&] { process->startNewGame(static_cast<unsigned int>(row.chapter),
                                                          static_cast<unsigned int>(row.level)); }));
    } else {
        ASSERT_TRUE(loopUntil([&] { return noted("run"); }, [&] { process->startNewGame(0, 0); }));
    }
    if (row.reach) {
        row.reach(*this);
    }
    takeNotes();
    takeRequests();

    const size_t states = static_cast<size_t>(std::count_if(
        row.requests.begin(), row.requests.end(), [](const GameCall& call) { return call.operation == "enterState"; }));
    askAndFinish([&] { row.ask(*this); }, states);

    EXPECT_EQ(takeNotes(), row.notes);
    EXPECT_EQ(takeRequests(), row.requests);
    ASSERT_TRUE(process->currentLocation().exists());
    EXPECT_EQ(process->currentLocation().value(), row.location);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(game->isKeyboardEventsEnabled());
    expectNothingCritical();
    if (row.atTheEnd) {
        row.atTheEnd(*this);
    }
}

const char* const ActLeftAlready = "_game_act_transition_proceed_to_next_level: no screen before an act is shown, "
                                   "or a request made since has left it; nothing done";

const Notes FirstChapterSecondAndThird = {"level 1-2", "start 1-2 saved 1 hps 0", "level 1-3",
                                          "start 1-3 saved 2 hps 0"};
const Notes FirstActComplete = {"Chapter1.clear", "act complete 1"};
const Notes ThirdActScreen = {"initActTransition", "initReferences", "initScreen(3)", "Act 3 act/chapter3", "run"};
const Notes ThirdChapterLevel = {"Chapter3.init", "clearActTransition", "level 3-1", "start 3-1 saved 3 hps 0"};

Notes joined(std::initializer_list<Notes> parts)
{
    Notes all;
    for (const Notes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

GameCall databaseCall(const std::string& file) { return {"prefetchLevel", file + " as " + file}; }
GameCall stateCall(const std::string& name) { return {"enterState", name}; }

const Calls SecondAndThirdRequests = {databaseCall("../levels/1-2.json"), stateCall("playing"),
                                      databaseCall("../levels/2-1.json"), stateCall("playing")};

Calls joinedCalls(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const QueuedRequestsRow QueuedRequestsRows[] = {
    {"two in one script line on the first level", 0, 0, nullptr,
     [](LevelFlowOnAWindow& t) { t.script("next(); next();"); }, FirstChapterSecondAndThird, SecondAndThirdRequests,
     LevelLocation::levelAt(0, 2)},
    {"three in one script line, the third past the chapter's last level", 0, 0, nullptr,
     [](LevelFlowOnAWindow& t) { t.script("next(); next(); next();"); },
     joined({FirstChapterSecondAndThird, FirstActComplete}),
     joinedCalls({SecondAndThirdRequests, {stateCall("playing")}}), LevelLocation::actCompleteScreen()},
    {"ten in one script line: the act-complete screen, the next act, the book's last level and the victory, which "
     "each request past the book's end enters again",
     0, 0, nullptr, [](LevelFlowOnAWindow& t) { t.script("for (var i = 0; i < 10; ++i) { next(); }"); },
     joined({FirstChapterSecondAndThird, FirstActComplete, {"restore"}, ThirdActScreen, ThirdChapterLevel,
             {"Chapter3.clear"}}),
     joinedCalls({SecondAndThirdRequests,
                  {stateCall("playing"), {"prefetchLevel", "../screens/transition.json as transition"},
                   stateCall("playing"), databaseCall("../levels/2-1.json"), stateCall("playing")},
                  Calls(5, stateCall("victory"))}),
     LevelLocation::notALevel(),
     [](LevelFlowOnAWindow& t) {
         EXPECT_EQ(t.process->completionBonusPopup()->currentLevel(), 3)
             << "the act-complete screen's bonus is the chapter's last level's";
         EXPECT_EQ(t.renderer->tree("artifactselect_base"), nullptr) << "the act-complete screen, left, keeps its tree";
     }},
    {"the first from a delayed task, the second from a script line while the first fades out", 0, 0, nullptr,
     [](LevelFlowOnAWindow& t) {
         auto& self = static_cast<QueuedRequests&>(t);
         self.later(100, [&self] { self.process->proceedToNextLevel(); });
         self.later(700, [&self] { self.script("next();"); });
     },
     FirstChapterSecondAndThird, SecondAndThirdRequests, LevelLocation::levelAt(0, 2)},
    {"the key after the completion popup, then a script line in the same frame", 0, 0,
     [](LevelFlowOnAWindow& t) {
         t.process->giveCompletionScoreAndDisplayCompletionPopup();
         ASSERT_TRUE(t.loopUntil([&t] { return t.process->isCompletionPopupFinished(); }, [] {}));
     },
     [](LevelFlowOnAWindow& t) {
         auto& self = static_cast<QueuedRequests&>(t);
         self.process->keyPressed(self.shootKey());
         self.script("next();");
     },
     FirstChapterSecondAndThird, SecondAndThirdRequests, LevelLocation::levelAt(0, 2)},
    {"the act-complete screen's key, then a script line in the same frame", 0, 2,
     [](LevelFlowOnAWindow& t) {
         const size_t states = t.statesEntered();
         ASSERT_TRUE(t.loopUntil([&t, states] { return t.statesEntered() > states && !t.game->transition()->isBusy(); },
                                 [&t] { t.process->proceedToNextLevel(); }));
         ASSERT_TRUE(t.process->isActComplete());
     },
     [](LevelFlowOnAWindow& t) {
         auto& self = static_cast<QueuedRequests&>(t);
         self.process->actCompleteScreen()->keyPressed(self.shootKey());
         self.script("next();");
     },
     joined({{"restore"}, ThirdActScreen, ThirdChapterLevel}),
     {{"prefetchLevel", "../screens/transition.json as transition"}, stateCall("playing"),
      databaseCall("../levels/2-1.json"), stateCall("playing")},
     LevelLocation::levelAt(2, 0),
     [](LevelFlowOnAWindow& t) {
         EXPECT_EQ(warnings(*static_cast<QueuedRequests&>(t).log), std::vector<std::string>{ActLeftAlready})
             << "the act's screen, left by the script's request, leaves itself later in vain";
         EXPECT_EQ(t.renderer->tree("artifactselect_base"), nullptr);
     }},
    {"one more from the level's start hook, which the transition's ready callback runs", 0, 0, nullptr,
     [](LevelFlowOnAWindow& t) {
         t.script(R"js(
             var asked = false;
             game.GameplayProcess.onLevelStart = function(chapter, level) {
                 levelStarted(chapter, level);
                 if (!asked) {
                     asked = true;
                     next();
                 }
             };
             next();
         )js");
     },
     FirstChapterSecondAndThird, SecondAndThirdRequests, LevelLocation::levelAt(0, 2)},
    {"one more from the level's hook before its actors are placed, which the transition's populate step runs", 0, 0,
     nullptr,
     [](LevelFlowOnAWindow& t) {
         t.script(R"js(
             var asked = false;
             game.GameplayProcess.onBeforeLevelPopulated = function() {
                 if (!asked) {
                     asked = true;
                     next();
                 }
             };
             game.GameplayProcess.onLevelPopulated = function(chapter, level) {
                 note("populated " + chapter + "-" + level);
             };
             next();
         )js");
     },
     {"level 1-2", "populated 1-2", "start 1-2 saved 1 hps 0", "level 1-3", "populated 1-3",
      "start 1-3 saved 2 hps 0"},
     SecondAndThirdRequests, LevelLocation::levelAt(0, 2)},
    {"two on the screen before the first act: the act's own native, then a script line", 0, -1, nullptr,
     [](LevelFlowOnAWindow& t) { t.script("_game_act_transition_proceed_to_next_level(); next();"); },
     {"Chapter1.init", "clearActTransition", "level 1-1", "start 1-1 saved 0 hps 0", "level 1-2",
      "start 1-2 saved 1 hps 0"},
     {databaseCall("../levels/1-1.json"), stateCall("playing"), databaseCall("../levels/1-2.json"),
      stateCall("playing")},
     LevelLocation::levelAt(0, 1)},
};

INSTANTIATE_TEST_SUITE_P(Rows, QueuedRequests, ::testing::ValuesIn(QueuedRequestsRows));

/// Requests past the book's last level made one after another: each victory shows the picture its request picked.
struct VictoryRequestsRow
{
    const char* name;
    /// Sets the pictures up before the requests.
    std::function<void(LevelFlowOnAWindow&)> before;
    /// The requests, a script line run in one frame.
    const char* ask;
    /// The trees whose pictures the first and the second victory show.
    std::string first;
    std::string second;
};

void PrintTo(const VictoryRequestsRow& row, std::ostream* out)
{
    *out << row.name;
}

class VictoryRequests : public RequestRows<VictoryRequestsRow>
{
public:
    void SetUp() override
    {
        RequestRows::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Makes the tree's background the window's only picture.
        game->context()->registerCallable(
            "picture", new ::jsglue::VoidLambda<lyr::String>([this](lyr::String tree) { pictures({tree}); }), true);
    }

    /// The window's only pictures: each tree's background.
    void pictures(const std::vector<lyr::String>& trees)
    {
        game::VictoryScreen::Backgrounds pairs;
        for (const lyr::String& tree : trees) {
            pairs.push_back(lyr::Pair<lyr::String, lyr::String>(tree, tree + "/background"));
        }
        game::VictoryScreen::BackgroundTable table;
        table.insert(lyr::String(std::to_string(Width) + "X" + std::to_string(Height)), pairs);
        game->victoryScreen()->setBackgrounds(table);
    }

    /// The victory's background as the player sees it: the texture it shows, or "none"; "not loaded" when its
    /// tree is not.
    std::string shown() const
    {
        lyr::Sprite2D* background = game->victoryScreen()->background();
        if (!background->visible()) {
            return "none";
        }
        const std::string texture(background->textureName());
        const std::string prefix = "textures/";
        const std::string tree = texture.rfind(prefix, 0) == 0 ? texture.substr(prefix.size()) : texture;
        return renderer->tree(tree) ? tree : tree + " not loaded";
    }

    size_t victories() const
    {
        const Calls states = GameCallSpy::instance().callsOf({"enterState"});
        return static_cast<size_t>(std::count(states.begin(), states.end(), GameCall{"enterState", "victory"}));
    }
};

TEST_P(VictoryRequests, EachShowsThePictureItsRequestPickedAndTheLeaveLetsGoOfEveryPicture)
{
    const VictoryRequestsRow& row = GetParam();
    process->setCommandLineStart(true);
    ASSERT_TRUE(loopUntil([&] { return process->isRunning(); }, [&] { process->startNewGame(2, 0); }));
    ASSERT_NO_FATAL_FAILURE(row.before(*this));

    // The first victory as it stands in the frame after its transition has finished, the second one's fading out.
    std::string first;
    game::LevelTransition* transition = game->transition();
    ASSERT_TRUE(loopUntil(
        [&] {
            if (first.empty() && victories() == 1) {
                first = shown();
            }
            return victories() == 2 && !transition->isBusy();
        },
        [&] { script(row.ask); }));
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(shown(), row.second);

    const size_t states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states && !transition->isBusy(); },
                          [&] { game->victoryScreen()->keyPressed(lyr::input::KeyPressEvent()); }));
    EXPECT_EQ(takeRequests().back(), state("highscores"));
    for (const char* tree : {"victory_base", "victory_dawn", "victory_dusk", "victory_wide"}) {
        EXPECT_EQ(renderer->tree(tree), nullptr) << tree << " stays loaded";
    }
    EXPECT_FALSE(game->victoryScreen()->background()->visible());
    EXPECT_EQ(game->victoryScreen()->background()->texture(), nullptr);
    EXPECT_EQ(quits, 0);
    expectNothingCritical();
}

const VictoryRequestsRow VictoryRequestsRows[] = {
    {"two pictures drawn in turn for two requests",
     [](LevelFlowOnAWindow& t) {
         auto& self = static_cast<VictoryRequests&>(t);
         self.pictures({"victory_dawn", "victory_dusk"});
         // A seed whose first two draws pick the first picture, then the second.
         for (uint32_t seed = 1; seed < 1000; ++seed) {
             self.game->reseedGenerator(seed);
             const int a = self.game->randomInt(0, 1);
             const int b = self.game->randomInt(0, 1);
             if (a == 0 && b == 1) {
                 self.game->reseedGenerator(seed);
                 return;
             }
         }
         FAIL() << "no seed draws 0, then 1";
     },
     "next(); next();", "victory_dawn", "victory_dusk"},
    {"the pictures replaced between two requests", [](LevelFlowOnAWindow&) {},
     "picture('victory_dusk'); next(); picture('victory_wide'); next();", "victory_dusk", "victory_wide"},
    {"the same picture for two requests",
     [](LevelFlowOnAWindow& t) { static_cast<VictoryRequests&>(t).pictures({"victory_dawn"}); }, "next(); next();",
     "victory_dawn", "victory_dawn"},
};

INSTANTIATE_TEST_SUITE_P(Rows, VictoryRequests, ::testing::ValuesIn(VictoryRequestsRows));

TEST_F(LevelFlowOnAWindow, TheDefeatsKeyLetsGoOfItsPictureByTheTimeTheHighscoresShow)
{
    game::DefeatScreen* defeat = game->defeatScreen();
    defeat->setBackground("defeat/background");
    game::LevelTransition* transition = game->transition();
    size_t states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states && !transition->isBusy(); },
                          [&] { defeat->enterScreen(); }));
    ASSERT_TRUE(defeat->background()->visible());
    ASSERT_NE(renderer->tree("defeat_base"), nullptr);

    states = statesEntered();
    ASSERT_TRUE(loopUntil([&] { return statesEntered() > states && !transition->isBusy(); },
                          [&] { defeat->keyPressed(lyr::input::KeyPressEvent()); }));
    EXPECT_EQ(takeRequests().back(), state("highscores"));
    EXPECT_EQ(renderer->tree("defeat_base"), nullptr);
    EXPECT_FALSE(defeat->background()->visible());
    EXPECT_EQ(defeat->background()->texture(), nullptr);
}

} // namespace
