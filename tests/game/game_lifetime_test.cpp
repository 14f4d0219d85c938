// A Game built and torn down on the renderer, again and again, with the renderer reset between.
#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/gameplayprocess.h"
#include "game/notindebugconsolemode.h"

#include "input/events.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records its calls and its deletion.
class RecordingCallback : public lyr::util::PointerCallback<Game>
{
public:
    RecordingCallback(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~RecordingCallback() override { m_log->push_back("deleted " + m_name); }
    void call(Game*) override { m_log->push_back("called " + m_name); }
    lyr::util::PointerCallback<Game>* copy() const override { return new RecordingCallback(m_log, m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

bool hasUserStep(lyr::pipeline::Pipeline* pipeline, const char* mark)
{
    for (lyr::pipeline::Step* step : pipeline->userSteps()) {
        if (step->hasMark(mark)) {
            return true;
        }
    }
    return false;
}

// A renderer with its window open while the game lives, reset after every test as between two games of a run.
class GameLifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_renderer = lyr::Renderer::ref();
        m_renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
    }
    void TearDown() override
    {
        m_renderer->deinitRendererAfterLoop();
        m_renderer->reset();
    }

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
        m_renderer->runOnce();
        m_renderer->runOnce();
        delete game;
        m_renderer->runOnce();

        EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::Renderer::renderScenes"));
        EXPECT_TRUE(hasUserStep(m_renderer->pipeline(), "lyr::animations::Animations::process"));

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
    EXPECT_EQ(game.requestedChapter(), 0u);
    EXPECT_EQ(game.requestedLevel(), 0u);
    EXPECT_TRUE(game.queuedScriptFiles().empty());
}

TEST_F(GameLifetime, TheGamesContextIsAFullEngineContextThatEvalAndGetReads)
{
    Game game(m_renderer);
    const lyr::Maybe<double> sum = game.evalAndGet<double>("1 + 1");
    ASSERT_TRUE(sum.exists());
    EXPECT_EQ(sum.value(), 2.0);
    // The engine's script library ran on it.
    const lyr::Maybe<bool> engine = game.evalAndGet<bool>("typeof lyr === 'object'");
    ASSERT_TRUE(engine.exists());
    EXPECT_TRUE(engine.value());
    EXPECT_FALSE(game.evalAndGet<lyr::String>("12").exists()) << "a number is not read as a text";
}

TEST_F(GameLifetime, FlagsOnlyChangeAsTheirOperationsSay)
{
    Game game(m_renderer);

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
    game.toggleDebugOverlay(true);
    game.disableDebugOverlay();
    EXPECT_FALSE(game.isDebugOverlayEnabled());

    game.disableKeyboardEvents();
    EXPECT_FALSE(game.isKeyboardEventsEnabled());
    game.enableKeyboardEvents();
    EXPECT_TRUE(game.isKeyboardEventsEnabled());

    game.killLoaderScreen();
    game.killLoaderScreen();
    EXPECT_EQ(game.loaderScreen(), nullptr);
}

TEST_F(GameLifetime, TheDebugConsoleGuardFollowsTheConsole)
{
    Game game(m_renderer);
    game::NotInDebugConsoleMode guard(&game);
    lyr::input::KeyPressEvent event;

    EXPECT_TRUE(guard.check(event));
    lyr::input::AbstractHandlerCondition* copy = guard.clone();
    EXPECT_TRUE(copy->check(event));
    EXPECT_EQ(static_cast<game::NotInDebugConsoleMode*>(copy)->game(), &game);
    delete copy;

    game.disableDisplayDebugConsole();
    EXPECT_FALSE(game.debugConsole()->canBeDisplayed());
    EXPECT_FALSE(game.isDisplayingDebugConsole());
    game.enableDisplayDebugConsole();
    EXPECT_TRUE(game.debugConsole()->canBeDisplayed());
}

TEST_F(GameLifetime, DatabaseCallbacksAreOwnedAndDeletedWithTheGame)
{
    std::vector<std::string> log;
    {
        Game game(m_renderer);
        game.addPopulateCallback("level", new RecordingCallback(&log, "populate 1"));
        game.addPopulateCallback("level", new RecordingCallback(&log, "populate 2"));
        game.addStartCallback("level", new RecordingCallback(&log, "start"));
        game.addStartCallback("other", new RecordingCallback(&log, "other start"));
        ASSERT_EQ(game.populateCallbacks()["level"].size(), 2u);
        EXPECT_EQ(game.startCallbacks()["level"].size(), 1u);
        EXPECT_EQ(game.startCallbacks()["other"].size(), 1u);
        EXPECT_TRUE(game.populateCallbacks()["missing"].empty());
        EXPECT_TRUE(log.empty());
    }
    // The start callbacks go first (the two names in any order), then the populate callbacks in list order.
    ASSERT_EQ(log.size(), 4u);
    const std::vector<std::string> starts(log.begin(), log.begin() + 2);
    EXPECT_TRUE((starts == std::vector<std::string>{"deleted start", "deleted other start"}) ||
                (starts == std::vector<std::string>{"deleted other start", "deleted start"}));
    EXPECT_EQ(log[2], "deleted populate 1");
    EXPECT_EQ(log[3], "deleted populate 2");
}

} // namespace
