// The debug console on a Game with its window open over the staged content, timed by a manual clock: its geometry,
// the slides and the pause they hold, the scrolling tiles, the keys, the log lines (also from another thread), the
// pause it leaves alone, and its teardown.
#include "game/console/debugconsole.h"

#include "tests/game/gametesting.h"
#include "tests/game/gamewindowtesting.h"
#include "tests/game/screentesting.h"

#include "game/game.h"

#include "font/ftfont.h"
#include "input/events.h"
#include "input/keys.h"
#include "log/log.h"
#include "os/clock.h"
#include "os/executablepath.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

int gameplayPauses = 0;
int gameplayResumes = 0;

} // namespace

// The console's requests to pause and resume a running level, counted; then the Game's own bodies run.
extern "C" {
void __real__ZN4Game22pauseIfGameplayPlayingEv(Game* game);
void __real__ZN4Game23resumeIfGameplayPlayingEv(Game* game);
void __wrap__ZN4Game22pauseIfGameplayPlayingEv(Game* game)
{
    ++gameplayPauses;
    __real__ZN4Game22pauseIfGameplayPlayingEv(game);
}
void __wrap__ZN4Game23resumeIfGameplayPlayingEv(Game* game)
{
    ++gameplayResumes;
    __real__ZN4Game23resumeIfGameplayPlayingEv(game);
}
}

namespace
{

using game::console::DebugConsole;

lyr::input::KeyPressEvent press(int key, const char* text = nullptr)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    if (text) {
        event.readableKey = lyr::Maybe<lyr::String>(lyr::String(text));
    }
    return event;
}

/// A font whose "W" measures 11.2 by 22.6 whatever its size.
class MeasuredFont : public lyr::freetype::Font
{
public:
    lyr::Size2D size(const lyr::String& text, int flags) override
    {
        return text == "W" ? lyr::Size2D(11.2, 22.6) : lyr::freetype::Font::size(text, flags);
    }
};

class DebugConsoleTest : public screentesting::ScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        ScreenTest::SetUpTestSuite();
        gametesting::registerEngineTypesOnce();
    }

    void SetUp() override
    {
        // Before the game: the console's timers take the clock they are made with.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gameplayPauses = 0;
        gameplayResumes = 0;
        DebugConsole::setFont("DejaVu Sans Mono", 16);
        game = std::make_unique<Game>(renderer);
        console = game->debugConsole();
        console->init();
    }

    void TearDown() override
    {
        game.reset();
        DebugConsole::setFont("Deja Vu Sans Mono", 20);
        DebugConsole::setOpeningTime(500);
        DebugConsole::setRotationTime(3000);
        ScreenTest::TearDown();
        scopedClock.reset();
    }

    /// Advances the clock, then runs a frame.
    void after(double milliseconds)
    {
        clock.advance(milliseconds);
        frame();
    }
    void type(const std::string& letters)
    {
        for (char c : letters) {
            console->handleKeyPress(press(lyr::A, std::string(1, c).c_str()));
        }
    }
    /// Opens and lets the opening slide end.
    void openFully()
    {
        console->toggle();
        frame();
        after(DebugConsole::openingTime());
        ASSERT_TRUE(console->isDisplayed());
        ASSERT_FALSE(console->isOpening());
    }
    std::string text() const { return console->textEdit().text(); }
    std::string line(unsigned int i) const { return console->labels().at(i)->string(); }
    double labelY(unsigned int i) const { return console->labels().at(i)->point().y(); }

    // The process's renderer keeps timers made with it: it outlives every test.
    static inline lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    DebugConsole* console = nullptr;
};

TEST_F(DebugConsoleTest, GeometryFollowsTheMeasuredFontAndTheWindow)
{
    auto* font = new MeasuredFont();
    ASSERT_TRUE(font->load("resources/fonts/DejaVuSansMono.ttf"));
    ASSERT_TRUE(renderer->tree("")->root()->addResource("Measured Mono", font, true));
    DebugConsole::setFont("Measured Mono", 20);

    console->open();
    ASSERT_TRUE(console->isDisplayed());
    EXPECT_EQ(console->characterWidth(), 12.0);
    EXPECT_EQ(console->lineHeight(), 23.0);
    EXPECT_EQ(console->lineLength(), 66u);
    EXPECT_EQ(console->panelHeight(), 263.0);
    EXPECT_EQ(console->textEdit().textLimit(), 66u);
    // The opening starts with the panel just above the window.
    const double y0 = console->bottomEdge();
    EXPECT_EQ(y0, Height);
    EXPECT_EQ(labelY(0), y0 + 263);
    EXPECT_EQ(labelY(9), y0 + 56);
    EXPECT_EQ(labelY(10), y0 + 27);
    EXPECT_EQ(labelY(11), y0 + 27);
    EXPECT_EQ(console->labels().at(0)->point().x(), 4.0);
    EXPECT_EQ(console->computeYOffset(500, true), Height - 263.0);
    EXPECT_EQ(console->computeYOffset(500, false), Height);
    // Not drawn with a font that has no renderer of its own.
    console->setCanBeDisplayed(false);
}

TEST_F(DebugConsoleTest, SlidesTurnBackFromWhereTheyAreAndHoldThePauseUntilTheClosingEnds)
{
    ASSERT_FALSE(game->isPaused());
    console->toggle();
    EXPECT_TRUE(game->isPaused());
    EXPECT_EQ(gameplayPauses, 1);
    frame();
    const double h = console->panelHeight();
    ASSERT_GT(h, 0.0);
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height);
    after(200);
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height - 0.4 * h);

    // 200 ms into the opening the closing turns back from there and ends 200 ms later.
    console->toggle();
    EXPECT_EQ(gameplayResumes, 1);
    EXPECT_TRUE(console->isClosing());
    frame();
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height - 0.4 * h);

    // 100 ms into that closing an opening continues from there and is fully open 400 ms later.
    after(100);
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height - 0.2 * h);
    console->toggle();
    EXPECT_EQ(gameplayPauses, 2);
    frame();
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height - 0.2 * h);
    after(399);
    EXPECT_TRUE(console->isOpening());
    after(1);
    EXPECT_FALSE(console->isOpening());
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height - h);
    EXPECT_TRUE(game->isPaused());

    // A full close takes the whole opening time; the game is paused until its end.
    console->toggle();
    frame();
    after(499);
    EXPECT_TRUE(console->isDisplayed());
    EXPECT_TRUE(game->isPaused());
    after(1);
    EXPECT_FALSE(console->isDisplayed());
    EXPECT_FALSE(game->isPaused());
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height);
    EXPECT_EQ(gameplayPauses, 2);
    EXPECT_EQ(gameplayResumes, 2);
}

TEST_F(DebugConsoleTest, TilesCoverTheWindowAndScrollRightByOneTileAPeriod)
{
    openFully();
    const double w = console->tileWidth();
    ASSERT_EQ(w, 64.0);
    ASSERT_EQ(console->tiles().size(), 14u);  // ceil(800 / 64) + 1
    const auto left = [&] { return console->tiles().front()->area()[0].x(); };
    const double start = left();
    // The opening's 500 ms have moved them by a sixth of a tile.
    EXPECT_NEAR(start, -w * (3000 - 500) / 3000, 1e-9);
    after(1500);
    EXPECT_NEAR(left(), -w * (3000 - 2000) / 3000, 1e-9);
    after(1000);
    EXPECT_NEAR(left(), 0.0, 1e-9);
    // The wrap jumps back by one tile, however long a frame took.
    after(1500);
    EXPECT_NEAR(left(), -w / 2, 1e-9);
    after(3000 * 7 + 750);
    EXPECT_NEAR(left(), -w / 4, 1e-9);
    EXPECT_NEAR(console->tiles().back()->area()[2].x(), left() + 14 * w, 1e-9);

    // The tiles survive a closing and a new opening.
    const lyr::Sprite2D* first = console->tiles().front();
    console->toggle();
    after(500);
    openFully();
    EXPECT_EQ(console->tiles().front(), first);
    EXPECT_EQ(console->scene()->objectCount(), 14u + 12u);
}

TEST_F(DebugConsoleTest, EnterEvaluatesTheLineAndTheLogComesBackInTheLines)
{
    openFully();
    // The lines shown, oldest first, joined: the labels fill from the top.
    const auto shown = [&] {
        std::string all;
        for (unsigned int i = 0; i < DebugConsole::TOTAL_DISPLAYED_LINES; ++i) {
            all += line(i) + "|";
        }
        return all;
    };
    type("1+1");
    console->handleKeyPress(press(lyr::Enter));
    EXPECT_EQ(text(), "");
    EXPECT_NE(shown().find("[CONSOLE]> 1+1|[CONSOLE]2|"), std::string::npos) << shown();
    type("nosuchname");
    console->handleKeyPress(press(lyr::Enter));
    // The error may take more than one line of the panel.
    const std::string joined = [&] {
        std::string all;
        for (unsigned int i = 0; i < DebugConsole::TOTAL_DISPLAYED_LINES; ++i) {
            all += line(i);
        }
        return all;
    }();
    const size_t echo = joined.find("[CONSOLE]> nosuchname[CONSOLE]Failed to evaluate script : ");
    EXPECT_NE(echo, std::string::npos) << joined;
    EXPECT_NE(joined.find("nosuchname", echo + 21), std::string::npos) << joined;
    // An empty line evaluates nothing.
    const std::string before = shown();
    console->handleKeyPress(press(lyr::Enter));
    EXPECT_EQ(shown(), before);
    // No history maximum was set: nothing is kept.
    EXPECT_TRUE(console->history().commands().empty());
}

TEST_F(DebugConsoleTest, KeysWalkTheHistoryEditTheLineAndDoNothingWhileSliding)
{
    console->setHistoryMaxCommands(10);
    console->toggle();
    frame();
    // Sliding: typing, Up and Enter do nothing.
    type("zz");
    console->handleKeyPress(press(lyr::Enter));
    EXPECT_EQ(text(), "");
    after(500);
    for (const char* command : {"1+1", "2+2"}) {
        type(command);
        console->handleKeyPress(press(lyr::Enter));
    }
    type("x");
    console->handleKeyPress(press(lyr::KeyUp));
    EXPECT_EQ(text(), "2+2");
    console->handleKeyPress(press(lyr::KeyUp));
    EXPECT_EQ(text(), "1+1");
    console->handleKeyPress(press(lyr::KeyDown));
    console->handleKeyPress(press(lyr::KeyDown));
    EXPECT_EQ(text(), "x");
    // Tilde is the toggle's; the other keys reach the line.
    console->handleKeyPress(press(lyr::Tilde, "~"));
    EXPECT_EQ(text(), "x");
    type("yz");
    console->handleKeyPress(press(lyr::KeyLeft));
    console->handleKeyPress(press(lyr::Backspace));
    EXPECT_EQ(text(), "xz");
    console->handleKeyPress(press(lyr::KeyLeft));
    console->handleKeyPress(press(lyr::Delete));
    EXPECT_EQ(text(), "z");
    EXPECT_EQ(console->history().commands().size(), 2u);

    // While closing, keys do nothing either.
    console->toggle();
    type("q");
    EXPECT_EQ(text(), "z");
}

TEST_F(DebugConsoleTest, AMissingFontOpensNothingAndPausesNothing)
{
    DebugConsole::setFont("No Such Font", 16);
    for (int i = 0; i < 2; ++i) {
        console->toggle();
        frame();
        EXPECT_FALSE(console->isDisplayed());
        EXPECT_FALSE(game->isPaused());
    }
    EXPECT_EQ(gameplayPauses, 0);
    EXPECT_EQ(gameplayResumes, 0);
}

TEST_F(DebugConsoleTest, AGamePausedBeforeTheOpeningStaysPausedAfterTheClosing)
{
    // As under the pause menu.
    game->pause();
    openFully();
    console->toggle();
    after(500);
    EXPECT_FALSE(console->isDisplayed());
    EXPECT_FALSE(game->isDisplayingDebugConsole());
    EXPECT_TRUE(game->isPaused());
    EXPECT_EQ(gameplayPauses, 0);
    EXPECT_EQ(gameplayResumes, 0);

    // A reopening during the closing keeps that: the game was paused before the fresh opening.
    game->unpause();
    openFully();
    console->toggle();
    after(100);
    console->toggle();
    after(500);
    console->toggle();
    after(500);
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(gameplayPauses, 2);
    EXPECT_EQ(gameplayResumes, 2);
}

TEST_F(DebugConsoleTest, SwitchedOffItClosesAtOnceAndOpensAfreshWhenSwitchedOn)
{
    openFully();
    game->disableDisplayDebugConsole();
    EXPECT_FALSE(console->isDisplayed());
    EXPECT_FALSE(console->isOpening());
    console->toggle();
    EXPECT_FALSE(console->isDisplayed());
    game->enableDisplayDebugConsole();
    EXPECT_FALSE(console->isDisplayed());
    console->toggle();
    EXPECT_TRUE(console->isOpening());
    frame();
    EXPECT_DOUBLE_EQ(console->bottomEdge(), Height);
}

TEST_F(DebugConsoleTest, AWorkerThreadsMessagesShowAfterTheNextFrame)
{
    openFully();
    std::thread worker([] {
        for (int i = 0; i < 1000; ++i) {
            lyr::log::Log::ref()->debug("worker " + std::to_string(i));
        }
    });
    worker.join();
    EXPECT_NE(line(9), "[DEBUG]worker 999");
    frame();
    for (unsigned int i = 0; i < 10; ++i) {
        EXPECT_EQ(line(i), "[DEBUG]worker " + std::to_string(990 + i));
    }
}

TEST_F(DebugConsoleTest, DrawsTheTilesTheLinesAndTheYellowFrame)
{
    lyr::log::Log::ref()->message("A line for the panel");
    openFully();
    type("1+1");
    frame();
    screenshot("debugconsole_open");
    const int top = static_cast<int>(Height - console->panelHeight());
    const int frameTop = top + 2 * 2 + 2 * 2 + static_cast<int>(console->lineHeight());
    // The outlines fall between pixel rows: their yellow is spread over two.
    const auto yellow = [](const screentesting::Rgb& p) { return p.r > 100 && p.g > 100 && p.r - p.b > 80; };
    // The outer outline runs along the panel's bottom and up both sides of the input box.
    EXPECT_GT(count(lyr::Rect2D(10, top - 1, Width - 10, top + 2), yellow), Width / 2);
    EXPECT_GT(count(lyr::Rect2D(10, frameTop - 2, Width - 10, frameTop + 1), yellow), Width / 2);
    EXPECT_GT(count(lyr::Rect2D(0, top + 3, 2, frameTop - 3), yellow), 5);
    // The panel is dark over the window's top; the log lines write on it.
    const lyr::Rect2D panel(0, frameTop + 2, Width, Height - 1);
    EXPECT_LT(brightness(panel), 200.0);
    EXPECT_GT(count(panel, [](const screentesting::Rgb& p) { return p.sum() > 600; }), 50);
    // Below the panel nothing of it is drawn.
    EXPECT_EQ(count(lyr::Rect2D(0, 0, Width, top - 3), yellow), 0);
}

TEST_F(DebugConsoleTest, TheGameGoesWithThePanelOpenAndTakesItsTargetOutOfTheLog)
{
    openFully();
    lyr::log::Log* log = renderer->log();
    game::console::ConsoleTarget* target = console->target();
    const auto targets = log->targets();
    ASSERT_NE(std::find(targets.begin(), targets.end(), target), targets.end());
    game.reset();
    const auto remaining = log->targets();
    EXPECT_EQ(std::find(remaining.begin(), remaining.end(), target), remaining.end());
    // Logging and drawing go on without it.
    log->message("after the game");
    frame();
}

} // namespace
