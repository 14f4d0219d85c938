// The level transition on a real Game and renderer, frames driven on a manual clock: the edge cases of a change of
// screen, its failures, its threads and its lifetime, and the pictures half-way through the fade and the curtain.

#include "gamecallspy.h"
#include "gametesting.h"
#include "gamewindowtesting.h"

#include "game/console/debugconsole.h"
#include "game/leveltransition.h"
#include "tests/support/fiforelease.h"
#include "utils/resourcetransferprocess.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/camera.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using gametesting::GameCall;
using gametesting::GameCallSpy;
using gametesting::RGB;
using game::LevelTransition;
using game::PrefetchTaskResult;

/// What the rows check among the recorded calls.
const std::vector<std::string> TransitionCalls = {"prefetchLevel", "populateRendererFrom", "fireOnLoadEvents",
                                                  "enterState"};

/// A thread-safe list of what tasks and callbacks did.
class Events
{
public:
    void add(const std::string& event)
    {
        // Tasks add from the prefetch and after-clear threads while the test adds and reads from
        // its own, so both methods take the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::string> list() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is made before the lock goes, so the caller can compare it while other threads
        // keep adding.
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

/// The sprites of the scene whose options are the name.
std::vector<lyr::Sprite2D*> spritesShowing(lyr::Scene* scene, const std::string& options)
{
    std::vector<lyr::Sprite2D*> found;
    // The result keeps the order of the scene's objects. The curtain test relies on this: it takes
    // the first sprite found as the upper half and the second as the lower one.
    for (lyr::SceneNode* node : scene->objects()) {
        auto* sprite = dynamic_cast<lyr::Sprite2D*>(node);
        if (sprite && sprite->optionsName() == options) {
            found.push_back(sprite);
        }
    }
    return found;
}

// Holds what the tests share: a way to put plain scenes and ready-made databases into the
// renderer, and a loop that drives frames until the keyboard is back on or the renderer has quit.
// The keyboard serves as the sign of the end, so a test that turns it on halfway would cut
// runToTheEnd short.
class LevelTransitionTest : public gametesting::GameWindowTest
{
public:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a window and game that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // "white" and "interface/transparency" of the default tree.
        loadList("", "resources_core.json");
        transition = game->transition();
    }

    /// A scene in the renderer holding a full-screen plain sprite of the colour.
    lyr::Scene* addColouredScene(const lyr::AColor& color)
    {
        lyr::Scene* scene = new lyr::Scene();
        renderer->add(scene);
        lyr::Sprite2D* background = new lyr::Sprite2D();
        // A fourth colour component of 0 draws opaque here: the picture test reads a plain {0, 0,
        // 255} back from AColor(0, 0, 255, 0).
        background->setColor(color);
        background->setArea(lyr::Rect2D(0, 0, Width, Height));
        scene->addNode(background);
        return scene;
    }

    /// A database of that name in the renderer whose table "scenes" holds scenes of these names and layers, in
    /// this order; without a table when layers is empty.
    std::vector<lyr::Scene*> addDatabase(const std::string& name,
                                         const std::vector<std::pair<std::string, unsigned int>>& layers)
    {
        lyr::db::Database* database = new lyr::db::Database();
        std::vector<lyr::Scene*> scenes;
        // Empty layers give a database with no table at all, not one with an empty table. The row
        // about a database without "scenes" needs exactly that.
        if (!layers.empty()) {
            lyr::db::Table* table = new lyr::db::Table();
            database->addTable("scenes", table);
            for (const auto& [sceneName, layer] : layers) {
                lyr::Scene* scene = new lyr::Scene();
                scene->setObjectName(sceneName);
                scene->setSceneLayer(layer);
                table->add(scene);
                // The pointers come back in the order of the layers argument, so a test can
                // address a scene by its index. They are good for as long as the database stays in
                // the renderer.
                scenes.push_back(scene);
            }
        }
        // An EXPECT, because gtest's ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(renderer->addDatabase(name, database));
        return scenes;
    }

    /// Runs the transition to its end (or for at most 10 s of the clock).
    void runToTheEnd()
    {
        // 200 steps of 50 ms make the 10 s. The bound keeps a transition that hangs from hanging
        // the test; the checks after the call then fail instead.
        for (int i = 0; i < 200 && inProgress(); ++i) {
            run(50);
        }
    }

    /// Whether a reveal or the fade-out still runs: the keyboard stays off until the end.
    bool inProgress() const { return !game->isKeyboardEventsEnabled() && quits == 0; }

    std::vector<GameCall> transitionCalls() const { return GameCallSpy::instance().callsOf(TransitionCalls); }

    // Belongs to the game, so it has to be fetched again whenever a test replaces the game.
    LevelTransition* transition = nullptr;
};

// One row of the table test. The loop calls start, runs 1650 ms, calls duringReveal, runs to the
// end, compares the calls and the ready count, then calls atTheEnd. A null duringReveal or
// atTheEnd means the row has nothing of its own to check there.
struct EdgeCase
{
    const char* name;
    /// Builds what the row needs and starts the transition; ready and cleared count the callbacks.
    std::function<void(LevelTransitionTest&, int& ready, int& cleared)> start;
    // The expected calls among TransitionCalls, compared as a whole list: an extra call, a missing
    // one or a different order fails the row.
    std::vector<GameCall> calls;
    bool readyCalled;
    /// Checks made while the reveal runs and at the end.
    std::function<void(LevelTransitionTest&)> duringReveal;
    std::function<void(LevelTransitionTest&)> atTheEnd;
};

TEST_F(LevelTransitionTest, EdgeCasesOfAChangeOfScreen)
{
    // Declared before the table, since the rows' lambdas hold references to it. A row's start
    // fills it, its later checks read it, and the loop empties it once the databases are gone.
    std::vector<lyr::Scene*> databaseScenes;
    Events events;
    const EdgeCase cases[] = {
        {"no scene at the start: the fade-out makes one with an orthographic camera",
         [](LevelTransitionTest& t, int& ready, int& cleared) {
             // An ASSERT inside a lambda leaves just the lambda. The loop therefore asks
             // HasFatalFailure() after start before it goes on with the row.
             ASSERT_TRUE(t.renderer->scenes().empty());
             t.transition->startTransition(
                 [&t, &cleared] {
                     ++cleared;
                     t.addColouredScene(lyr::AColor(0, 0, 255, 0));
                 },
                 [&ready] { ++ready; }, "titlescreen", game::LTT_Fade);
             // No frame has been driven yet, so the scene must already be there when
             // startTransition returns. The camera matters because the overlay in this scene has
             // to be drawn through one.
             ASSERT_EQ(t.renderer->scenes().size(), 1u);
             auto* scene = dynamic_cast<lyr::Scene*>(t.renderer->scenes()[0]);
             ASSERT_NE(scene, nullptr);
             EXPECT_NE(dynamic_cast<lyr::OrthographicCamera*>(scene->getCamera()), nullptr);
             EXPECT_EQ(spritesShowing(scene, "white").size(), 1u) << "the black overlay";
         },
         {{"fireOnLoadEvents", "titlescreen"}, {"enterState", "titlescreen"}},
         true,
         nullptr,
         nullptr},
        {"an after-clear task that queues another: both run before the new screen is built",
         [&events](LevelTransitionTest& t, int& ready, int& cleared) {
             t.addColouredScene(lyr::AColor(255, 0, 0, 0));
             // The pointer is copied into the task, because the task runs in later frames, when
             // start has returned and its locals are gone.
             LevelTransition* transition = t.transition;
             transition->addAfterClearTask([transition, &events] {
                 events.add("first task");
                 // Adds to the list while the list is being worked off. The clear callback has to
                 // wait for this second task too, which the order of the events at the end proves.
                 transition->addAfterClearTask([&events] { events.add("queued by the first"); });
             });
             transition->startTransition(
                 [&t, &cleared, &events] {
                     ++cleared;
                     events.add("clear");
                     t.addColouredScene(lyr::AColor(0, 0, 255, 0));
                 },
                 [&ready] { ++ready; }, "options", game::LTT_Fade);
         },
         {{"fireOnLoadEvents", "options"}, {"enterState", "options"}},
         true,
         nullptr,
         [&events](LevelTransitionTest& t) {
             EXPECT_EQ(events.list(), (std::vector<std::string>{"first task", "queued by the first", "clear"}));
             EXPECT_FALSE(t.transition->hasTasksToExecutedAfterClear());
         }},
        {"a screen form right after a curtain reveals with a fade",
         [](LevelTransitionTest& t, int&, int&) {
             t.addColouredScene(lyr::AColor(255, 0, 0, 0));
             t.transition->startTransition([&t] { t.addColouredScene(lyr::AColor(0, 255, 0, 0)); }, [] {},
                                           "playing", game::LTT_Transparency);
             EXPECT_EQ(t.transition->type(), game::LTT_Transparency);
             t.runToTheEnd();
             // The type falls back to the fade once the curtain has ended. The next call passes no
             // type, so without this it would show a second curtain.
             EXPECT_EQ(t.transition->type(), game::LTT_Fade);
             // Forgets the calls of the curtain transition, so that the row's expected list covers
             // the second transition alone.
             GameCallSpy::instance().reset();
             t.game->disableKeyboardEvents();
             t.addDatabase("highscores", {{"only", 0}});
             t.transition->startTransition("../screens/highscores.json", "highscores", "highscores");
         },
         {{"prefetchLevel", "../screens/highscores.json as highscores"},
          {"populateRendererFrom", "highscores"},
          {"fireOnLoadEvents", "highscores"},
          {"enterState", "highscores"}},
         false,
         [](LevelTransitionTest& t) {
             lyr::Scene* overlay = dynamic_cast<lyr::Scene*>(
                 t.renderer->database("highscores")->table("scenes")->objectByName("only"));
             ASSERT_NE(overlay, nullptr);
             // The two kinds of reveal are told apart by their sprites: a fade puts one "white"
             // overlay into the scene, a curtain uses "interface/transparency" sprites.
             EXPECT_EQ(spritesShowing(overlay, "white").size(), 1u);
             EXPECT_TRUE(spritesShowing(overlay, "interface/transparency").empty());
         },
         nullptr},
        {"the callback form without a level fires the load events named like the state and loads no database",
         [](LevelTransitionTest& t, int& ready, int& cleared) {
             t.transition->startTransition(
                 [&t, &cleared] {
                     ++cleared;
                     t.addColouredScene(lyr::AColor(0, 0, 255, 0));
                 },
                 [&ready] { ++ready; }, "credits", game::LTT_Fade);
         },
         {{"fireOnLoadEvents", "credits"}, {"enterState", "credits"}},
         true,
         nullptr,
         nullptr},
        {"the callback form with a level loads it under its name first",
         [&databaseScenes](LevelTransitionTest& t, int& ready, int& cleared) {
             // In this form one string is both the file and the name of the database, hence "X as
             // X" in the expected call. The screen itself still comes from the clear callback, so
             // no populateRendererFrom is expected.
             databaseScenes = t.addDatabase("levels/level1.json", {{"main", 0}});
             t.transition->startTransition(
                 [&t, &cleared] {
                     ++cleared;
                     t.addColouredScene(lyr::AColor(0, 0, 255, 0));
                 },
                 [&ready] { ++ready; }, "levels/level1.json", "playing", game::LTT_Fade);
         },
         {{"prefetchLevel", "levels/level1.json as levels/level1.json"},
          {"fireOnLoadEvents", "levels/level1.json"},
          {"enterState", "playing"}},
         true,
         nullptr,
         nullptr},
        {"two scenes of equal top layer: the first in the table receives the reveal",
         [&databaseScenes](LevelTransitionTest& t, int&, int&) {
             // The top layer is 4 and two scenes share it. The search must keep the first it
             // meets, index 1, and not let the later equal one, index 2, replace it.
             databaseScenes = t.addDatabase("transition", {{"below", 1}, {"first", 4}, {"second", 4}});
             t.transition->startTransition("../screens/transition.json", "transition", "playing");
         },
         {{"prefetchLevel", "../screens/transition.json as transition"},
          {"populateRendererFrom", "transition"},
          {"fireOnLoadEvents", "transition"},
          {"enterState", "playing"}},
         false,
         [&databaseScenes](LevelTransitionTest&) {
             // Guards the indexing below: with fewer than three scenes the checks would read past
             // the end of the vector.
             ASSERT_EQ(databaseScenes.size(), 3u);
             EXPECT_TRUE(spritesShowing(databaseScenes[0], "white").empty());
             EXPECT_EQ(spritesShowing(databaseScenes[1], "white").size(), 1u);
             EXPECT_TRUE(spritesShowing(databaseScenes[2], "white").empty());
         },
         [&databaseScenes](LevelTransitionTest&) {
             // The scene pointers are still good here, because the loop removes the databases
             // after atTheEnd.
             EXPECT_TRUE(spritesShowing(databaseScenes[1], "white").empty()) << "the reveal is gone at the end";
         }},
        {"a clear callback that adds no scene: keyboard on and load events, but no state and no ready callback",
         [](LevelTransitionTest& t, int& ready, int& cleared) {
             t.addColouredScene(lyr::AColor(255, 0, 0, 0));
             // With nothing to reveal, the transition still has to give the keyboard back, or the
             // player would be stuck. The ready callback and the state both depend on a scene and
             // stay out, while the load events do not.
             t.transition->startTransition([&cleared] { ++cleared; }, [&ready] { ++ready; }, "story",
                                           game::LTT_Fade);
         },
         {{"fireOnLoadEvents", "story"}},
         false,
         nullptr,
         [](LevelTransitionTest& t) { EXPECT_TRUE(t.renderer->scenes().empty()); }},
    };

    for (const EdgeCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same state: no recorded calls, no scenes, the overlay and
        // keyboard on. The last two are switched on so that the checks after start can see the
        // transition switch them off.
        GameCallSpy::instance().reset();
        renderer->clearScenes();
        game->toggleDebugOverlay(true);
        game->enableKeyboardEvents();
        int ready = 0;
        int cleared = 0;
        row.start(*this, ready, cleared);
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_FALSE(game->isKeyboardEventsEnabled()) << "off from the start";
        EXPECT_FALSE(game->isDebugOverlayEnabled());
        EXPECT_FALSE(game->debugConsole()->canBeDisplayed());

        // Through the fade-out (it ends once 1500 ms have passed) and into the reveal.
        run(1650);
        if (row.duringReveal) {
            row.duringReveal(*this);
        }
        // Just an upper bound, since calls such as enterState may still be to come while the
        // reveal runs. The exact list is compared after the end.
        EXPECT_TRUE(transitionCalls().size() <= row.calls.size());
        runToTheEnd();

        EXPECT_EQ(transitionCalls(), row.calls);
        EXPECT_TRUE(game->isKeyboardEventsEnabled());
        EXPECT_TRUE(game->debugConsole()->canBeDisplayed());
        // Counting instead of setting a flag also catches a ready callback that runs twice: 2
        // equals neither 1 nor 0.
        EXPECT_EQ(ready, row.readyCalled ? 1 : 0);
        EXPECT_TRUE(transition->isPrefetchFinished());
        EXPECT_TRUE(transition->lastPrefetchTaskResult().isSuccess());
        if (row.atTheEnd) {
            row.atTheEnd(*this);
        }
        // All three names are removed after each row, whichever of them it used, so a database
        // left by one row cannot stand in for a file in a later one.
        for (const char* name : {"highscores", "levels/level1.json", "transition"}) {
            renderer->removeDatabase(name);
        }
        // These scenes belonged to a database that has just been removed, so the pointers must not
        // reach the next row.
        databaseScenes.clear();
    }
}

TEST_F(LevelTransitionTest, AFailingFirstTaskRunsNoOtherLoadsNothingAndEndsInTheErrorBox)
{
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    // Written on the prefetch thread and read on the test's thread, hence atomic.
    std::atomic<int> secondRan{0};
    // Tasks run in the order they were added, and the first error ends the run: the second task is
    // skipped and the level is not loaded. The error text is kept as the result for the transition
    // to show later.
    transition->addTaskForPrefetchThread([] { return PrefetchTaskResult::error("The tree would not load"); });
    transition->addTaskForPrefetchThread([&secondRan] {
        ++secondRan;
        return PrefetchTaskResult::success();
    });
    transition->startTransition("../screens/highscores.json", "highscores", "highscores");
    // The join comes first, so the two checks below see the final outcome and not a prefetch still
    // under way.
    transition->tryJoinPrefetchThread();
    EXPECT_EQ(secondRan.load(), 0);
    EXPECT_EQ(transition->lastPrefetchTaskResult().errorMessage(), "The tree would not load");

    // The failure is known already, but the box appears when the fade-out is over. The capture
    // therefore has to begin before the frames that finish the fade-out, as the box's text goes to
    // stderr.
    testing::internal::CaptureStderr();
    run(1650);
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("Loading level error: The tree would not load"), std::string::npos) << box;
    EXPECT_EQ(quits, 1) << "the renderer quits";
    EXPECT_TRUE(transitionCalls().empty()) << "no database is loaded, no state entered";
    EXPECT_FALSE(game->isKeyboardEventsEnabled());

    // The list was emptied: a later prefetch runs none of the old tasks.
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    transition->startTransition([] {}, [] {}, "titlescreen", game::LTT_Fade);
    transition->tryJoinPrefetchThread();
    EXPECT_EQ(secondRan.load(), 0);
    // The old result was an error, so success here also shows that the failed transition does not
    // hold up the next one and that its error is not carried over.
    EXPECT_TRUE(transition->lastPrefetchTaskResult().isSuccess());
}

TEST_F(LevelTransitionTest, AMissingDatabaseOrOneWithoutScenesEndsInTheErrorBoxAndAQuit)
{
    // The process id in the names keeps test processes that run at the same time from sharing
    // these files.
    const std::filesystem::path broken =
        std::filesystem::temp_directory_path() / ("zelt_broken_level_" + std::to_string(::getpid()) + ".json");
    gametesting::writeFile(broken, "{\"tables\":");
    const std::filesystem::path fifo =
        std::filesystem::temp_directory_path() / ("zelt_fifo_level_" + std::to_string(::getpid()) + ".json");
    // mkfifo fails when the path exists, so a FIFO left over from an earlier process with the same
    // id has to go first.
    std::filesystem::remove(fifo);
    // Opening a FIFO to read normally blocks until a writer appears. A prefetch that simply opened
    // this path would hang, and the join with it, so the row checks that such a file is turned
    // down.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row
    {
        const char* name;
        std::string file;
        bool database;
        const char* message;
        /// What the line before the error says of the file; none when empty.
        std::string reason;
    };
    const Row rows[] = {
        {"no file", "../screens/no_such_screen.json", false, "Failed to load level: highscores",
         "../screens/no_such_screen.json cannot be read"},
        {"a broken file", broken.string(), false, "Failed to load level: highscores",
         broken.string() + " is not valid JSON: "},
        {"a FIFO", fifo.string(), false, "Failed to load level: highscores", fifo.string() + " cannot be read"},
        {"a database without \"scenes\"", "../screens/no_such_screen.json", true, "No scenes in level: highscores",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        quits = 0;
        addColouredScene(lyr::AColor(255, 0, 0, 0));
        // With a database of that name in the renderer the missing file no longer matters: the
        // same path that fails in the first row gets past loading here and fails later, for want
        // of a "scenes" table.
        if (row.database) {
            addDatabase("highscores", {});
        }
        gametesting::LogCapture log;
        // Stands by for a prefetch that does wait as a reader on the FIFO, so that the join below
        // can return. When finish() reports false, the release was not needed.
        lyrtest::FifoRelease release(row.file, lyrtest::FifoRelease::Waiting::Reader);
        transition->startTransition(lyr::String(row.file), "highscores", "highscores");
        transition->tryJoinPrefetchThread();
        EXPECT_FALSE(release.finish()) << "the prefetch waited on the file";
        EXPECT_EQ(transition->lastPrefetchTaskResult().errorMessage(), row.message);
        testing::internal::CaptureStderr();
        run(1650);
        const std::string box = testing::internal::GetCapturedStderr();
        // The newline at the end is part of the check: the box must stop after the message and not
        // add the reason, which belongs in the log.
        const std::string boxLine = std::string("[error] Loading level error: ") + row.message + "\n";
        EXPECT_NE(box.find(boxLine), std::string::npos) << box;
        // The log keeps the message as the box says it, after a line of its own with the reason.
        const std::vector<gametesting::Logged> errors = log.atLeast(lyr::log::CRITICAL);
        // Two errors when the row has a reason, one when it has none. It is an ASSERT because
        // errors.back() and errors[0] below need an element to exist.
        ASSERT_EQ(errors.size(), row.reason.empty() ? 1u : 2u);
        EXPECT_EQ(errors.back().text, std::string("Loading level error: ") + row.message);
        if (!row.reason.empty()) {
            // rfind with position 0 is a test for a prefix. The text may go on after the reason,
            // as it does for broken JSON, where what follows the colon is left open.
            EXPECT_EQ(errors[0].text.rfind("The level highscores did not load: " + row.reason, 0), 0u)
                << errors[0].text;
        }
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(GameCallSpy::instance().callsOf({"fireOnLoadEvents", "enterState"}), std::vector<GameCall>());
        // The next row must start without this database, or its file would not be tried.
        renderer->removeDatabase("highscores");
    }
    std::filesystem::remove(broken);
    std::filesystem::remove(fifo);
}

TEST_F(LevelTransitionTest, AThrowingAfterClearTaskIsLoggedAndTheNextOneRuns)
{
    gametesting::LogCapture log;
    Events events;
    transition->addAfterClearTask([] { throw std::runtime_error("broken"); });
    transition->addAfterClearTask([&events] { events.add("second"); });
    ASSERT_TRUE(transition->hasTasksToExecutedAfterClear());
    // Called directly on the test's thread, without a transition, so the outcome can be checked at
    // once. An exception must not leave this method: it has to be logged, the loop has to go on to
    // the second task, and the list has to end up empty.
    transition->executeAfterClearTasks();

    EXPECT_EQ(events.list(), std::vector<std::string>{"second"});
    EXPECT_FALSE(transition->hasTasksToExecutedAfterClear());
    const std::vector<gametesting::Logged> critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_EQ(critical[0].text, "Failed to execute task in  game::LevelTransition::executeAfterClearTasks");
}

TEST_F(LevelTransitionTest, AThrowingPrefetchTaskFailsTheTransitionInsteadOfLeavingTheScreenBlack)
{
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    // The return type is written out because a lambda that just throws would be deduced as
    // returning void. An exception that escaped the function of a std::thread would end the
    // process through std::terminate, so it has to be caught on the prefetch thread and turned
    // into an error result with its what() text.
    transition->addTaskForPrefetchThread([]() -> PrefetchTaskResult { throw std::runtime_error("no memory"); });
    transition->startTransition([] {}, [] {}, "titlescreen", game::LTT_Fade);
    transition->tryJoinPrefetchThread();
    EXPECT_TRUE(transition->isPrefetchFinished());
    EXPECT_EQ(transition->lastPrefetchTaskResult().errorMessage(), "no memory");
}

// Checks the shutdown order for both threads in turn: a task waits for a transfer process, the
// process is closed, and the join must then return. A wait that ignored close() would leave the
// join blocked.
TEST_F(LevelTransitionTest, BothJoinsReturnWithinASecondWhileTheirTasksWaitOnClosedTransferProcesses)
{
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    std::mutex mutex;
    std::condition_variable changed;
    bool prefetchWaiting = false;
    bool afterClearWaiting = false;
    utils::ResourceTransferProcess* upload = game->uploadProcess();
    utils::ResourceTransferProcess* unload = game->unloadProcess();

    // The upload process is not in the pipeline: nothing ever drains its queue.
    transition->addTaskForPrefetchThread([&] {
        upload->addTaskForTreeFromOtherThread("");
        {
            // The flag changes under the mutex that the test's wait uses, so the notification
            // cannot fall between the test's look at the flag and its going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            prefetchWaiting = true;
        }
        changed.notify_all();
        // False means that the process was closed before its tasks were done. The task passes that
        // on as an error instead of pretending that the upload took place.
        return upload->waitForTasksToFinish() ? PrefetchTaskResult::success()
                                               : PrefetchTaskResult::error("Shutting down");
    });
    transition->startTransition([] {}, [] {}, "titlescreen", game::LTT_Fade);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Makes sure that a task is queued before close(). The flag is set just before
        // waitForTasksToFinish, so close() may come shortly before or during that wait, and the
        // join has to return either way.
        changed.wait(lock, [&] { return prefetchWaiting; });
    }
    upload->close();
    auto started = std::chrono::steady_clock::now();
    transition->tryJoinPrefetchThread();
    // Measured on the real steady clock, because the manual clock that drives the frames stands
    // still during a join.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(transition->isPrefetchFinished());

    // A second transition whose after-clear task waits on the unload process.
    game.reset();
    // The first transition was left in the middle of its fade-out. Its animations and scenes are
    // dropped so that the new game starts on an empty renderer.
    renderer->animations()->clearNow();
    renderer->clearScenes();
    game = std::make_unique<Game>(renderer);
    // All three pointers led into the game that was destroyed, so each is fetched again from the
    // new one before use.
    transition = game->transition();
    upload = game->uploadProcess();
    unload = game->unloadProcess();
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    transition->addAfterClearTask([&] {
        unload->addTaskForTreeFromOtherThread("");
        {
            std::lock_guard<std::mutex> lock(mutex);
            afterClearWaiting = true;
        }
        changed.notify_all();
        unload->waitForTasksToFinish();
    });
    transition->startTransition([] {}, [] {}, "titlescreen", game::LTT_Fade);
    transition->tryJoinPrefetchThread();
    // Up to 40 frames of 50 ms, 2000 ms in all, go past the 1500 ms fade-out to where the
    // after-clear thread starts. The lock is released before each frame so that the task can set
    // its flag.
    for (int i = 0; i < 40; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (afterClearWaiting) {
                break;
            }
        }
        frame(50);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return afterClearWaiting; });
    }
    unload->close();
    started = std::chrono::steady_clock::now();
    transition->tryJoinAfterClearThread();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

/// A thread passing it waits there until the test opens it; once open it stays open.
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Set before waiting, so waitUntilReached() also succeeds when the thread came first. Both
        // sides share one condition variable, hence notify_all. If the gate is open already, the
        // wait below returns at once.
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    /// Whether a thread has reached it; the bound only ends a test whose thread never comes.
    bool waitUntilReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns the value of the condition, not whether a notification came: true at once if a
        // thread is already at the gate, false after 30 s without one.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_reached; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

/// On leaving a test early as well: opens the gates and waits for the transition's threads, before what they use
/// goes.
struct OpenAndJoin
{
    std::vector<Gate*> gates;
    LevelTransition* transition;
    ~OpenAndJoin()
    {
        // The order matters: a thread still held at a closed gate would never end, and joining it
        // first would block for good.
        for (Gate* gate : gates) {
            gate->open();
        }
        transition->tryJoinPrefetchThread();
        transition->tryJoinAfterClearThread();
    }
};

/// Where the first transition is when the second is requested.
enum class Phase
{
    FadeOut,
    Prefetch,
    AfterClear,
    Reveal
};

// In each phase the second request arrives while the first is in progress. It must wait with its
// own tasks and callbacks, and the first must not pick them up, even when its own lists are being
// worked off at that moment.
TEST_F(LevelTransitionTest, ASecondRequestWaitsForTheFirstAndBothCompleteInOrder)
{
    const std::pair<const char*, Phase> rows[] = {
        {"during the fade-out", Phase::FadeOut},
        {"while the prefetch runs after the fade-out", Phase::Prefetch},
        {"while the after-clear tasks run", Phase::AfterClear},
        {"during the reveal", Phase::Reveal},
    };
    for (const auto& [name, phase] : rows) {
        SCOPED_TRACE(name);
        GameCallSpy::instance().reset();
        renderer->clearScenes();
        game->enableKeyboardEvents();
        // Both databases are in the renderer beforehand, so the prefetch succeeds without level
        // files on disk.
        addDatabase("levels/first_of_two.json", {{"first", 0}});
        addDatabase("levels/second_of_two.json", {{"second", 0}});
        Events events;
        Gate prefetchGate;
        Gate afterClearGate;
        // Declared after the events and gates, so it is destroyed before them: the threads are
        // joined while what their tasks refer to still exists.
        const OpenAndJoin atExit{{&prefetchGate, &afterClearGate}, transition};

        addColouredScene(lyr::AColor(255, 0, 0, 0));
        transition->addTaskForPrefetchThread([&events, &prefetchGate, phase] {
            events.add("first prefetch");
            // The gate holds the task in its own phase alone; in the other rows the task runs
            // straight through.
            if (phase == Phase::Prefetch) {
                prefetchGate.pass();
            }
            return PrefetchTaskResult::success();
        });
        transition->addAfterClearTask([&events, &afterClearGate, phase] {
            events.add("first after-clear");
            if (phase == Phase::AfterClear) {
                afterClearGate.pass();
            }
        });
        transition->startTransition(
            [this, &events] {
                events.add("first clear");
                addColouredScene(lyr::AColor(0, 0, 255, 0));
            },
            [&events] { events.add("first ready"); }, "levels/first_of_two.json", "playing", game::LTT_Fade);

        // Frames here do not wait for the threads: a gate may hold one.
        switch (phase) {
        case Phase::FadeOut:
            frame(0);
            // 500 ms of the 1500 ms fade-out have passed, so the second request comes a third of
            // the way in.
            frame(500);
            break;
        case Phase::Prefetch:
            ASSERT_TRUE(prefetchGate.waitUntilReached());
            // 34 frames of 50 ms are 1700 ms, more than the fade-out takes. The transition is then
            // waiting for the prefetch thread alone, which the gate still holds.
            for (int i = 0; i < 34; ++i) {
                frame(50);
            }
            EXPECT_FALSE(transition->isPrefetchFinished());
            break;
        case Phase::AfterClear:
            for (int i = 0; i < 40 && !renderer->scenes().empty(); ++i) {
                frame(50);
            }
            ASSERT_TRUE(renderer->scenes().empty()) << "cleared";
            frame(60);  // starts the after-clear thread
            ASSERT_TRUE(afterClearGate.waitUntilReached());
            break;
        case Phase::Reveal:
            // The fade-out, the after-clear task 50 ms later, the populate at the next poll.
            run(1800);
            // The new scene is up but "first ready" is missing, which shows that the reveal has
            // begun and not yet ended.
            ASSERT_EQ(events.list(), (std::vector<std::string>{"first prefetch", "first after-clear", "first clear"}));
            break;
        }
        EXPECT_FALSE(game->isKeyboardEventsEnabled()) << "the first is still in progress";

        transition->addTaskForPrefetchThread([&events] {
            events.add("second prefetch");
            return PrefetchTaskResult::success();
        });
        transition->addAfterClearTask([&events] { events.add("second after-clear"); });
        transition->startTransition(
            [this, &events] {
                events.add("second clear");
                addColouredScene(lyr::AColor(0, 255, 0, 0));
            },
            [&events] { events.add("second ready"); }, "levels/second_of_two.json", "credits", game::LTT_Fade);
        // Opened after the second request, so that the request really meets the first transition
        // in the phase of the row. Opening a gate that no thread uses has no effect.
        prefetchGate.open();
        afterClearGate.open();
        // The loop stops at the first look that finds the keyboard on. The second transition can
        // therefore finish in this one call only if the keyboard stays off in the looks between
        // the two.
        runToTheEnd();

        EXPECT_EQ(events.list(), (std::vector<std::string>{"first prefetch", "first after-clear", "first clear",
                                                           "first ready", "second prefetch", "second after-clear",
                                                           "second clear", "second ready"}));
        EXPECT_EQ(transitionCalls(),
                  (std::vector<GameCall>{{"prefetchLevel", "levels/first_of_two.json as levels/first_of_two.json"},
                                         {"fireOnLoadEvents", "levels/first_of_two.json"},
                                         {"enterState", "playing"},
                                         {"prefetchLevel", "levels/second_of_two.json as levels/second_of_two.json"},
                                         {"fireOnLoadEvents", "levels/second_of_two.json"},
                                         {"enterState", "credits"}}));
        EXPECT_TRUE(game->isKeyboardEventsEnabled());
        EXPECT_FALSE(transition->isBusy());
        EXPECT_EQ(quits, 0);
        for (const char* database : {"levels/first_of_two.json", "levels/second_of_two.json"}) {
            renderer->removeDatabase(database);
        }
    }
}

// Covers the gap between the after-clear thread's last look at its list and its real end. A task
// added in that gap is not seen by the old thread, so the transition has to start another one once
// that has ended.
TEST_F(LevelTransitionTest, ATaskQueuedWhileTheAfterClearThreadEndsStillRuns)
{
    Events events;
    Gate ending;
    const OpenAndJoin atExit{{&ending}, transition};
    // Holds the thread in that gap for as long as the test needs. The gate stays open once opened,
    // so the thread of the second transition passes through.
    transition->setAfterClearThreadEndHook([&ending] { ending.pass(); });
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    transition->addAfterClearTask([&events] { events.add("first task"); });
    transition->startTransition([this] { addColouredScene(lyr::AColor(0, 0, 255, 0)); },
                                [&events] { events.add("first ready"); }, "options", game::LTT_Fade);
    // The first transition ends while its after-clear thread is held after its last look at the list.
    for (int i = 0; i < 80 && !game->isKeyboardEventsEnabled(); ++i) {
        frame(50);
    }
    ASSERT_TRUE(ending.waitUntilReached());
    // The first transition is complete for the player, ready callback included, although its
    // thread still exists.
    ASSERT_EQ(events.list(), (std::vector<std::string>{"first task", "first ready"}));

    // The second clears and tries to start the thread while it is still ending.
    transition->addAfterClearTask([&events] { events.add("second task"); });
    transition->startTransition([this] { addColouredScene(lyr::AColor(0, 255, 0, 0)); },
                                [&events] { events.add("second ready"); }, "credits", game::LTT_Fade);
    // 36 frames of 50 ms are 1800 ms: past the fade-out and the clearing, to where the second
    // after-clear thread should start but cannot yet.
    for (int i = 0; i < 36; ++i) {
        frame(50);
    }
    // Still queued: the held thread does not look at the list again, and the task must be neither
    // lost nor run twice.
    EXPECT_TRUE(transition->hasTasksToExecutedAfterClear());
    ending.open();
    transition->tryJoinAfterClearThread();
    runToTheEnd();

    EXPECT_EQ(events.list(), (std::vector<std::string>{"first task", "first ready", "second task", "second ready"}));
    EXPECT_TRUE(game->isKeyboardEventsEnabled());
    // The hook refers to the local gate, so it is taken out before the gate goes.
    transition->setAfterClearThreadEndHook(nullptr);
}

TEST_F(LevelTransitionTest, AGameDestroyedHalfWayLeavesNothingThatCallsIntoIt)
{
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    std::atomic<bool> release{false};
    transition->addTaskForPrefetchThread([&release] {
        // Keeps the prefetch running for as long as the test wants, so the fade-out is sure to end
        // first.
        while (!release.load()) {
            std::this_thread::yield();
        }
        return PrefetchTaskResult::success();
    });
    transition->startTransition([] {}, [] {}, "titlescreen", game::LTT_Fade);
    // The fade-out ends while the prefetch still runs: the transition polls with delayed tasks.
    for (int i = 0; i < 33; ++i) {
        frame(50);
    }
    EXPECT_FALSE(transition->isPrefetchFinished());
    // Has to come before the reset: destroying the game waits for the prefetch thread, which would
    // otherwise spin forever.
    release = true;
    game.reset();  // waits for the prefetch thread
    for (int i = 0; i < 5; ++i) {
        frame(50);  // the leftover delayed task and fade-out instance find the transition gone
    }
    // There is no value to compare. The test passes if the frames above run without calling into
    // the destroyed game.
    SUCCEED();
}

// Half-way through the fade-out and the fade-in the overlay darkens the scene by half; half-way through the curtain's
// movement its two white halves have slid apart, and at three quarters the new scene shows between them.
TEST_F(LevelTransitionTest, PicturesHalfWayThroughTheFadeAndTheCurtain)
{
    const int x = Width / 2;
    addColouredScene(lyr::AColor(255, 0, 0, 0));
    transition->startTransition([this] { addColouredScene(lyr::AColor(0, 0, 255, 0)); }, [] {}, "options",
                                game::LTT_Fade);
    frame(0);  // the fade-out starts
    // 750 of 1500 ms: half black over red 255 gives about 128, and the tolerance of 10 allows for
    // rounding and blending.
    frame(750);
    screenshotOfNextFrame("fade_out_half_way");
    expectNear(pixelOfNextFrame(x, 300), {128, 0, 0}, 10, "red under half black");
    run(800);  // the fade-out ends, the reveal begins
    frame(0);
    // Counted from the frame before, which starts the fade-in's clock. After 500 ms half of the
    // black is left, so blue 255 shows as about 128.
    frame(500);
    expectNear(pixelOfNextFrame(x, 300), {0, 0, 128}, 10, "blue under half black");
    runToTheEnd();
    expectNear(pixelOfNextFrame(x, 300), {0, 0, 255}, 4, "blue revealed");

    GameCallSpy::instance().reset();
    lyr::Scene* revealed = nullptr;
    transition->startTransition(
        [this, &revealed] { revealed = addColouredScene(lyr::AColor(0, 255, 0, 0)); }, [] {}, "playing",
        game::LTT_Transparency);
    run(1600);  // the fade-out ends in the last frame and the curtain is set up
    ASSERT_NE(revealed, nullptr);
    const std::vector<lyr::Sprite2D*> halves = spritesShowing(revealed, "interface/transparency");
    // The indexing below needs exactly two. The first found is the upper half, which is the
    // flipped one, so a change in the order of adding them would break the checks on their
    // positions.
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_TRUE(halves[0]->flipY());
    EXPECT_FALSE(halves[1]->flipY());
    // The curtain's clock starts at its first frame. Its colour turns white over 200 ms in small frames (a
    // sequence drives only the child whose time it is), then half of the movement's 800 ms.
    frame(0);
    for (int i = 0; i < 19; ++i) {
        frame(10);
    }
    // 19 frames of 10 ms make 190 ms, and these 410 bring the sum to 600: 200 for the colour and
    // 400 of the movement's 800.
    frame(410);
    screenshotOfNextFrame("curtain_half_way");
    // Half-way, the middles of the halves lie on the top and bottom edges of the screen. The
    // points at three quarters and one quarter of the height are then still covered, which the
    // pixels below confirm.
    EXPECT_NEAR(halves[0]->middle().y(), Height * 1.0, 1e-6) << "the upper half moved up";
    EXPECT_NEAR(halves[1]->middle().y(), 0.0, 1e-6) << "the lower half moved down";
    EXPECT_NEAR(halves[0]->middle().x(), Width * 0.5, 1e-9);
    const RGB top = pixelOfNextFrame(x, Height * 3 / 4);
    const RGB bottom = pixelOfNextFrame(x, Height / 4);
    for (const RGB& seenHalf : {top, bottom}) {
        // The limits for red and blue are lower than for green, because a little of the green
        // scene may show through the white and takes from those two alone.
        EXPECT_GT(seenHalf[0], 200) << "white over the green scene";
        EXPECT_GT(seenHalf[1], 240);
        EXPECT_GT(seenHalf[2], 200);
    }
    // 600 + 200 = 800 ms on the curtain's clock, which is 600 of the movement's 800 and so three
    // quarters. By now the gap has reached the middle of the screen.
    frame(200);
    screenshotOfNextFrame("curtain_three_quarters");
    expectNear(pixelOfNextFrame(x, Height / 2), {0, 255, 0}, 4, "the new scene between the halves");
    runToTheEnd();
    // The curtain takes its sprites out of the scene at the end, while the scene itself stays as
    // the new screen.
    EXPECT_TRUE(spritesShowing(revealed, "interface/transparency").empty());
}

} // namespace
