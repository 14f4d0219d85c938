// A Game built and torn down on the renderer, again and again, with the renderer reset between.
#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/gameplayprocess.h"
#include "game/notindebugconsolemode.h"

#include "tests/game/gametesting.h"
#include "tests/irrklang/tone.h"
#include "utils/resourcetransferprocess.h"

#include "animations/animationsanimations.h"
#include "db/dbdatabase.h"
#include "input/controls.h"
#include "input/events.h"
#include "os/irrklang/control.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "sound/engine.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Records its calls and its deletion.
class RecordingCallback : public lyr::util::PointerCallback<Game>
{
public:
    // The log is borrowed, not owned, so it has to outlive this callback and every copy made from
    // it, because the destructor still writes to it.
    RecordingCallback(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // Writing from the destructor makes the log show the order of deletion as well as the fact of
    // it. A callback that was leaked would leave no line, and one deleted twice would try to leave
    // two.
    ~RecordingCallback() override { m_log->push_back("deleted " + m_name); }
    void call(Game*) override { m_log->push_back("called " + m_name); }
    // A copy shares the log and the name, so deleting it writes the same line as deleting the
    // original. A stray copy would therefore show up as an extra entry in a test that counts them.
    lyr::util::PointerCallback<Game>* copy() const override { return new RecordingCallback(m_log, m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Finds a step by its mark, in the user list only. A system step carrying the same mark is not
// seen, and an unmarked step can only be noticed through the size of the list.
bool hasUserStep(lyr::pipeline::Pipeline* pipeline, const char* mark)
{
    for (lyr::pipeline::Step* step : pipeline->userSteps()) {
        if (step->hasMark(mark)) {
            return true;
        }
    }
    return false;
}

// Compares addresses across all three lists and doesn't dereference the wanted pointer, so it can
// also be asked about a step that has already been deleted.
bool hasStep(lyr::pipeline::Pipeline* pipeline, const lyr::pipeline::Step* wanted)
{
    for (const lyr::Vector<lyr::pipeline::Step*>* list :
         {&pipeline->systemStepsBeforeUser(), &pipeline->userSteps(), &pipeline->systemStepsAfterUser()}) {
        for (const lyr::pipeline::Step* step : *list) {
            if (step == wanted) {
                return true;
            }
        }
    }
    return false;
}

// A renderer with its window open while the game lives, reset after every test as between two games of a run.
class GameLifetime : public ::testing::Test
{
protected:
    // Runs before each test. The test body starts only if the window opened, since a fatal failure
    // in SetUp makes gtest skip the body; TearDown runs even then.
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        m_renderer = lyr::Renderer::ref();
        m_renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
    }
    // A Game declared as a local in a test body is destroyed before this runs, so it goes while
    // the renderer still has its window.
    void TearDown() override
    {
        m_renderer->deinitRendererAfterLoop();
        m_renderer->reset();
        // The sound engine goes after the renderer's reset, so whatever the reset lets go of is
        // released while the engine instance still exists.
        lyr::irrklang::Engine::freeInstance();
        ::irrklang::setManualRendering(false);
    }
    // As between two games of a run: the renderer reset, its window opened again.
    void restartRenderer()
    {
        // Same order as in TearDown: end the loop, then reset. Settings are given again after the
        // reset and before the window is opened.
        m_renderer->deinitRendererAfterLoop();
        m_renderer->reset();
        m_renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // A fatal failure here leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop());
    }
    // What the renderer holds after a game has gone: its own steps, an empty default tree and nothing else.
    void expectOnlyTheRenderersOwn()
    {
        // Holds whether the game went with the window open or after the loop had ended: in both
        // orders the renderer's two marked steps are expected in the user list.
        lyr::pipeline::Pipeline* pipeline = m_renderer->pipeline();
        EXPECT_TRUE(hasUserStep(pipeline, "lyr::Renderer::renderScenes"));
        EXPECT_TRUE(hasUserStep(pipeline, "lyr::animations::Animations::process"));
        // The exact count catches a leftover step that carries no mark, which the two checks above
        // cannot see.
        EXPECT_EQ(pipeline->userSteps().size(), 2u);
        for (int type = 0; type < lyr::input::EventTypeCount; ++type) {
            // Walks every event type by its index, and prints the index on failure so that the
            // leftover handler's kind is known.
            EXPECT_TRUE(m_renderer->controls()->handlers(static_cast<lyr::input::EventType>(type)).empty()) << type;
        }
        EXPECT_EQ(m_renderer->animations()->count(), 0u);
        EXPECT_TRUE(m_renderer->scenes().empty());
        EXPECT_TRUE(m_renderer->databaseNames().empty());
        EXPECT_EQ(m_renderer->treeNames(), lyr::Vector<lyr::String>{""});
        // The lines below dereference this tree, so a null one has to end the helper here.
        ASSERT_NE(m_renderer->tree(""), nullptr);
        EXPECT_FALSE(m_renderer->tree("")->root()->hasResources());
        EXPECT_TRUE(m_renderer->tree("")->subtrees().empty());
    }

    // Fetched through ref() in SetUp and not deleted by the fixture, which only resets it between
    // uses.
    lyr::Renderer* m_renderer = nullptr;
};

TEST_F(GameLifetime, ThreeGamesInARowOnAResetRendererLeaveItsOwnStepsInPlace)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Game* game = new Game(m_renderer);
        EXPECT_EQ(game->renderer(), m_renderer);
        // The one reference the game adds is never released: nothing may bring the count to zero.
        EXPECT_EQ(game->context()->refsCount(), 1);
        ASSERT_NE(game->gameplayProcess(), nullptr);
        EXPECT_EQ(game->gameplayProcess()->game(), game);
        // Two frames run with the game alive, so its steps have been through the pipeline before
        // it is deleted.
        m_renderer->runOnce();
        m_renderer->runOnce();
        delete game;
        // One more frame without the game: a step it left behind would run here against a deleted
        // object.
        m_renderer->runOnce();

        EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::Renderer::renderScenes"));
        EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::animations::Animations::process"));

        // The same sequence as restartRenderer(), written out so that a failed reopening ends the
        // test itself and not just a helper. The last round also leaves an open window for
        // TearDown to close.
        m_renderer->deinitRendererAfterLoop();
        m_renderer->reset();
        m_renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop());
    }
}

TEST_F(GameLifetime, ANewGameStartsFromTheDocumentedFlags)
{
    Game game(m_renderer);

    struct Row
    {
        const char* name;
        bool actual;
        bool expected;
    };
    // The values are read once, while the array is being built, so all rows describe the game as
    // constructed. Pointers are turned into booleans: the loader row expects null, the transfer
    // row needs both processes, and the key mapping row compares addresses, not contents.
    const Row rows[] = {
        {"empty book", game.isBookEmpty(), true},
        {"keyboard events enabled", game.isKeyboardEventsEnabled(), true},
        {"paused", game.isPaused(), false},
        {"debug overlay", game.isDebugOverlayEnabled(), false},
        {"restart required", game.isRestartRequired(), false},
        {"exit on error", game.isExitOnError(), false},
        {"loader screen", game.loaderScreen() != nullptr, false},
        {"can be continued (the default saved game is not valid)", game.canBeContinued(), false},
        {"level requested", game.isLoadLevelRequested(), false},
        {"skip loader", game.isSkipLoader(), false},
        {"virtual keyboard", game.useVirtualKeyboard(), false},
        {"transfer processes", game.uploadProcess() != nullptr && game.unloadProcess() != nullptr, true},
        {"key mapping linked", game.config().m_key_mapping.keyMapping() == &game.keyMapping(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
    // Chapter and level are zero while no level is requested, so zero alone doesn't tell a request
    // from its absence; isLoadLevelRequested() does.
    EXPECT_EQ(game.requestedChapter(), 0u);
    EXPECT_EQ(game.requestedLevel(), 0u);
    EXPECT_TRUE(game.queuedScriptFiles().empty());
}

TEST_F(GameLifetime, TheGamesContextIsAFullEngineContextThatEvalAndGetReads)
{
    Game game(m_renderer);
    const lyr::Maybe<double> sum = game.evalAndGet<double>("1 + 1");
    // value() is read only after the result is known to exist, hence the fatal check.
    ASSERT_TRUE(sum.exists());
    EXPECT_EQ(sum.value(), 2.0);
    // The engine's script library ran on it.
    const lyr::Maybe<bool> engine = game.evalAndGet<bool>("typeof lyr === 'object'");
    ASSERT_TRUE(engine.exists());
    EXPECT_TRUE(engine.value());
    // The script yields the number 12, and asking for a string gives an empty result instead of
    // the text "12".
    EXPECT_FALSE(game.evalAndGet<lyr::String>("12").exists()) << "a number is not read as a text";
}

TEST_F(GameLifetime, FlagsOnlyChangeAsTheirOperationsSay)
{
    Game game(m_renderer);

    // Despite its name this sets the flag: the first call takes it from false to true, and the
    // second leaves it true.
    game.toggleExitOnError();
    EXPECT_TRUE(game.isExitOnError());
    game.toggleExitOnError();
    EXPECT_TRUE(game.isExitOnError()) << "the exit-on-error flag is never cleared";

    game.setPaused(true);
    EXPECT_TRUE(game.isPaused());
    game.unpause();
    EXPECT_FALSE(game.isPaused());
    game.pause();
    EXPECT_TRUE(game.isPaused());

    game.flipDebugOverlay();
    EXPECT_TRUE(game.isDebugOverlayEnabled());
    game.flipDebugOverlay();
    EXPECT_FALSE(game.isDebugOverlayEnabled());
    // The two flips above have brought the overlay back to off, so it is switched on first to give
    // disableDebugOverlay() something to clear.
    game.toggleDebugOverlay(true);
    game.disableDebugOverlay();
    EXPECT_FALSE(game.isDebugOverlayEnabled());

    game.disableKeyboardEvents();
    EXPECT_FALSE(game.isKeyboardEventsEnabled());
    game.enableKeyboardEvents();
    EXPECT_TRUE(game.isKeyboardEventsEnabled());

    // Called twice with no loader screen present: both calls must cope with null and leave it
    // null.
    game.killLoaderScreen();
    game.killLoaderScreen();
    EXPECT_EQ(game.loaderScreen(), nullptr);
}

TEST_F(GameLifetime, TheDebugConsoleGuardFollowsTheConsole)
{
    Game game(m_renderer);
    game::NotInDebugConsoleMode guard(&game);
    lyr::input::KeyPressEvent event;

    // The condition lets an event through while the console is not displayed, which is the state
    // of a new game.
    EXPECT_TRUE(guard.check(event));
    // The clone belongs to the caller, which is why it is deleted below. It must point at the same
    // game as the guard it came from.
    lyr::input::AbstractHandlerCondition* copy = guard.clone();
    EXPECT_TRUE(copy->check(event));
    EXPECT_EQ(static_cast<game::NotInDebugConsoleMode*>(copy)->game(), &game);
    delete copy;

    // Withdraws the permission to display the console, which is separate from its being displayed;
    // enabling it again restores the permission and the test doesn't open it.
    game.disableDisplayDebugConsole();
    EXPECT_FALSE(game.debugConsole()->canBeDisplayed());
    EXPECT_FALSE(game.isDisplayingDebugConsole());
    game.enableDisplayDebugConsole();
    EXPECT_TRUE(game.debugConsole()->canBeDisplayed());
}

TEST_F(GameLifetime, DatabaseCallbacksAreOwnedAndDeletedWithTheGame)
{
    // Declared outside the inner block so that it is still there when the game's destructor
    // deletes the callbacks that write to it.
    std::vector<std::string> log;
    {
        Game game(m_renderer);
        // The game takes over each callback passed with new; nothing in this test deletes them.
        // Two under one name are both kept, in the order they were added.
        game.addPopulateCallback("level", new RecordingCallback(&log, "populate 1"));
        game.addPopulateCallback("level", new RecordingCallback(&log, "populate 2"));
        game.addStartCallback("level", new RecordingCallback(&log, "start"));
        game.addStartCallback("other", new RecordingCallback(&log, "other start"));
        ASSERT_EQ(game.populateCallbacks()["level"].size(), 2u);
        EXPECT_EQ(game.startCallbacks()["level"].size(), 1u);
        EXPECT_EQ(game.startCallbacks()["other"].size(), 1u);
        EXPECT_TRUE(game.populateCallbacks()["missing"].empty());
        // Nothing has been called or deleted yet, so every line found after the block comes from
        // the game's destruction.
        EXPECT_TRUE(log.empty());
    }
    // The start callbacks go first (the two names in any order), then the populate callbacks in list order.
    ASSERT_EQ(log.size(), 4u);
    // The first two entries are compared as a pair in either order. The size check above has to be
    // fatal, as this range and the indices 2 and 3 need four entries.
    const std::vector<std::string> starts(log.begin(), log.begin() + 2);
    EXPECT_TRUE((starts == std::vector<std::string>{"deleted start", "deleted other start"}) ||
                (starts == std::vector<std::string>{"deleted other start", "deleted start"}));
    EXPECT_EQ(log[2], "deleted populate 1");
    EXPECT_EQ(log[3], "deleted populate 2");
}

// The game's part of the renderer, each kind as the game's parts and scripts will put it there: tracked steps, the
// transfer processes run appends, a script pipeline hook, a script input binding, a script animation callback, a
// looped sound, scenes, a database and trees. Three times, the renderer reset between as in a run; the game goes
// with the window open, or after the loop ended (the pipeline's user steps already cleared).
TEST_F(GameLifetime, TheRendererKeepsNothingOfAGameItOutlives)
{
    lyrtest::TempDir folder;
    const std::string tone = folder.file("loop.wav");
    ASSERT_TRUE(lyrtest::writeTone(tone, {lyrtest::kWav16, 1, 44100, 0.05}));

    struct Case
    {
        // Goes into the trace message together with the round, to tell which of the runs failed.
        const char* name;
        // Puts things on the renderer while the game lives. A fatal failure inside it returns from
        // the function only, so the game is still deleted and checked afterwards.
        std::function<void(Game*, lyr::Renderer*)> use;
        // Chooses the order of the end: true closes the loop before the game is deleted, false
        // deletes the game with the window open.
        bool loopEndsFirst;
    };
    // Captured by reference in the last case, so it is shared by all rounds and set back to zero
    // before each use.
    int tracked = 0;
    const Case cases[] = {
        {"destroyed without run", [](Game*, lyr::Renderer*) {}, false},
        {"transfer processes joined the pipeline, frames ran",
         [](Game* game, lyr::Renderer* renderer) {
             game->appendTransferProcesses();
             EXPECT_TRUE(hasStep(renderer->pipeline(), game->uploadProcess()));
             EXPECT_TRUE(hasStep(renderer->pipeline(), game->unloadProcess()));
             renderer->runOnce();
             renderer->runOnce();
         },
         false},
        {"transfer processes went with the pipeline when the loop ended",
         [](Game* game, lyr::Renderer* renderer) {
             // With the loop ended first, the pipeline has dropped these processes before the
             // game's destructor runs, so the destructor must not rely on finding them there.
             game->appendTransferProcesses();
             renderer->runOnce();
         },
         true},
        {"the game's steps, scripts' adapters, a looped sound, scenes, a database and trees alive",
         [&tracked, &tone](Game* game, lyr::Renderer* renderer) {
             // A step of the game's own, a one-shot that has run and a marked one.
             game->insertRendererStep(lyr::pipeline::PIT_End, new lyr::pipeline::Process(lyr::pipeline::makeFunction(
                                                                  [&tracked]() { ++tracked; })));
             // Runs in the first of the two frames below, so by the time the game is deleted this
             // step has already left the pipeline.
             game->insertRendererStep(lyr::pipeline::PIT_End,
                                      new lyr::pipeline::Task(lyr::pipeline::makeFunction([]() {})));
             auto* marked = new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {}));
             marked->mark("game marked step");
             game->insertRendererStep(lyr::pipeline::PIT_BeforeMarkedStep, "lyr::Renderer::renderScenes", marked);

             auto* sound = new lyr::irrklang::Sound();
             lyr::resource::ResourceFile file{lyr::String(tone)};
             ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
             renderer->tree("")->root()->addResource("loop", sound, true);
             // One tree reachable by two routes, by name from the renderer and as a subtree of the
             // default tree. Both links have to be gone after the game, which
             // expectOnlyTheRenderersOwn() checks separately.
             auto* level = new lyr::resource::Tree(renderer);
             renderer->addTree("level", level);
             renderer->tree("")->addSubtree(level);
             renderer->addDatabase("level", new lyr::db::Database());
             auto* scene = new lyr::Scene();
             renderer->add(scene);

             // Three script callbacks share one counter, but only the pipeline hook fires here: no
             // key is posted, and the animation's time of 100000 is far from over after two
             // frames.
             ASSERT_TRUE(game->context()->eval(
                 "var calls = 0;"
                 "LyrPipelineAfterSceneEachFrame(lyr.Renderer.ref(), 'script hook', context, function() { calls++; });"
                 "var controls = new lyr.input.JSControls(); controls.addRenderer(lyr.Renderer.ref());"
                 "controls.onKeyPress(context, function(e) { calls++; });"
                 "var sprite = new lyr.Sprite2D(); var turn = new lyr.animations.Rotate(); turn.setTime(100000);"
                 "var instance = new lyr.animations.Instance(); instance.setObject(sprite); instance.setAnimation(turn);"
                 "instance.end(context, function() { calls++; }); lyr.Renderer.ref().animations().add(instance);"));
             EXPECT_EQ(game->scriptedPlayLoopedSound("loop"), -2147483647);
             renderer->runOnce();
             renderer->runOnce();
             // One call of the hook for each of the two frames. If the evaluation failed, the
             // fallback 0 would not match either.
             EXPECT_EQ(game->evalAndGet<int>("calls").valueOr(0), 2);
             EXPECT_EQ(tracked, 2);
         },
         false},
    };

    for (int round = 0; round < 3; ++round) {
        // Four cases in three rounds give twelve games under test, each followed by a second game
        // on the restarted renderer.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(round) + ": " + c.name);
            tracked = 0;
            Game* game = new Game(m_renderer);
            // A step that is not the game's stays.
            auto* foreign = new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {}));
            // Inserted straight into the pipeline and not through insertRendererStep(), so the
            // game has no part in it and must leave it alone.
            m_renderer->pipeline()->insertStep(lyr::pipeline::PIT_End, foreign);
            c.use(game, m_renderer);
            if (c.loopEndsFirst) {
                m_renderer->deinitRendererAfterLoop();
            }
            delete game;

            // Ending the loop clears this step along with the other user steps, so it is expected
            // to remain only when the window was still open. In the other case only its address is
            // compared.
            EXPECT_EQ(hasStep(m_renderer->pipeline(), foreign), !c.loopEndsFirst);
            if (!c.loopEndsFirst) {
                // Has to leave before the next check, which expects exactly two user steps.
                m_renderer->pipeline()->removeFromPipeline(foreign, true);
            }
            expectOnlyTheRenderersOwn();
            // Events and frames reach nothing of the game.
            const int before = tracked;
            lyr::input::KeyPressEvent press;
            press.Key = lyr::Z;
            // If the script's key binding were still attached, this press would call into the
            // context of the deleted game.
            m_renderer->controls()->postEvent(lyr::input::ET_KeyPress, press);
            if (!c.loopEndsFirst) {
                m_renderer->runOnce();
            }
            // In the last case the count stood at 2 when the game went, and it must still be 2
            // after the event and the frame.
            EXPECT_EQ(tracked, before);

            restartRenderer();
            // The next game runs frames.
            Game next(m_renderer);
            // This second game is destroyed at the end of the iteration, before the next case
            // creates its own, so two games don't overlap.
            m_renderer->runOnce();
        }
    }
    EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::Renderer::renderScenes"));
    EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::animations::Animations::process"));
}

TEST_F(GameLifetime, StepsTheGameInsertedAreForgottenOnceGoneAndNeverTakeANewStepWithThem)
{
    Game* game = new Game(m_renderer);
    // Many one-shot tasks come and go; the marked insertion without its mark deletes the step at once.
    int runs = 0;
    // Each task is inserted and run in its own frame, so 300 frames giving 300 runs shows that
    // each ran exactly once.
    for (int i = 0; i < 300; ++i) {
        game->insertRendererStep(lyr::pipeline::PIT_End,
                                 new lyr::pipeline::Task(lyr::pipeline::makeFunction([&runs]() { ++runs; })));
        m_renderer->runOnce();
    }
    EXPECT_EQ(runs, 300);
    // The step never reaches the pipeline, so the game must not keep its address for later
    // removal.
    game->insertRendererStep(lyr::pipeline::PIT_AfterMarkedStep, "no such mark",
                             new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {})));
    // A null step is accepted and handed back as null, with nothing inserted.
    EXPECT_EQ(game->insertRendererStep(lyr::pipeline::PIT_End, nullptr), nullptr);
    // Steps made after the game's are gone may sit at their addresses; none of them is the game's.
    lyr::Vector<lyr::pipeline::Step*> foreign;
    for (int i = 0; i < 50; ++i) {
        // These bypass the game. If it still held addresses of its finished tasks, its destructor
        // could take one of these steps for its own and remove it.
        foreign.push_back(m_renderer->pipeline()->insertStep(
            lyr::pipeline::PIT_End, new lyr::pipeline::Process(lyr::pipeline::makeFunction([]() {}))));
    }
    delete game;
    for (lyr::pipeline::Step* step : foreign) {
        EXPECT_TRUE(hasStep(m_renderer->pipeline(), step));
    }
    // The renderer's 2 steps and the 50 inserted here make 52; more would mean that a step of the
    // game was left behind.
    EXPECT_EQ(m_renderer->pipeline()->userSteps().size(), 2u + foreign.size());
}

} // namespace
