// The loader screen on a real Game and renderer with the staged "loader_base", its worker scripted through the
// recorded Game::performInitialization: the log's colours and scrolling, the percentage, the petals, the hand-over,
// quitting during loading, missing pieces, and the picture it draws.

#include "gamecallspy.h"
#include "gamewindowtesting.h"

#include "game/leveltransition.h"
#include "game/loaderscreen.h"

#include "font/font.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/keys.h"
#include "pipeline/pipeline.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using gametesting::GameCall;
using gametesting::GameCallSpy;
using gametesting::RGB;

// The colours are compared whole with a label's colour below, so the fourth component has to match
// as well as the red, green and blue.
const lyr::AColor White(255, 255, 255, 0);
const lyr::AColor Yellow(255, 255, 0, 0);
const lyr::AColor Red(255, 0, 0, 0);

/// The sprites and labels of the loader's scene, by what they are.
struct Pieces
{
    // These three vectors keep the order of the scene's object list, and the accessors below index
    // into them. Adding a piece to the screen ahead of the petals or the ribbon shifts those
    // indices.
    std::vector<lyr::Sprite2D*> textured;    // background, portrait, panel, then the petals
    std::vector<lyr::Sprite2D*> untextured;  // scroll thumb, ribbon, ribbon fill
    std::vector<lyr::Label*> labels;         // caption, log lines, percentage
};

// The fixture runs two threads: the test's main thread, which drives frames, and the screen's
// worker, which sits in the scripted initialisation. They meet through m_mutex, m_changed and the
// m_ flags. A test calls start(), then either lets the worker finish with release() or makes the
// screen quit.
class LoaderScreenTest : public gametesting::GameWindowTest
{
public:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp() returns only from that function, so it is checked
        // for here before anything uses the renderer or the game.
        GameWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadList("loader_base", "resources/base/loader_base.json");
        scriptInitialization();
    }

    /// The scripted initialisation: it waits until the test releases it or the screen quits.
    void scriptInitialization()
    {
        m_released = false;
        m_then = nullptr;
        m_saw_quitting = false;
        m_worker_returned = false;
        // The function runs on the worker thread and captures the fixture, so the screen has to be
        // destroyed, and its worker finished, while the fixture's members still exist.
        GameCallSpy::instance().initialization = [this](Game*) {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_released && !m_screen->isQuitting()) {
                // Nothing notifies m_changed when the screen starts quitting, so the wait is cut
                // into slices of 1 ms and isQuitting() is asked again after each one.
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
            }
            m_saw_quitting = m_screen->isQuitting();
            if (m_then) {
                // This is called with m_mutex still locked: a function given to release() must not
                // call release() itself, or the worker would block on its own lock.
                m_then(m_screen);
            }
            // This is set last, so a true value shows that the whole script has run, the function
            // of release() included.
            m_worker_returned = true;
        };
    }

    /// A new game on the same renderer, for the next row of a table. The game that goes takes every tree but an
    /// empty default one and the renderer's controls with it, so "loader_base" is loaded again.
    void restart()
    {
        // The screen holds a pointer to the game from setGame(), so it goes first, and the game
        // only after it.
        loader.reset();
        game.reset();
        renderer->animations()->clearNow();
        renderer->clearScenes();
        frame(0);
        GameCallSpy::instance().reset();
        // The script is installed after the spy's reset, which would otherwise be free to drop it,
        // and before start() can launch a worker that calls it.
        scriptInitialization();
        countQuits();
        game = std::make_unique<Game>(renderer);
        loadList("loader_base", "resources/base/loader_base.json");
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, so left alone the loader would go
        // after m_changed and m_mutex, which a waiting worker still uses. Resetting it here ends
        // the worker while both exist, and before the base class takes the game down.
        loader.reset();
        GameWindowTest::TearDown();
    }

    /// A loader screen of the game, built for the language, its worker started.
    void start(unsigned int language = 0)
    {
        loader = std::make_unique<game::LoaderScreen>();
        // The worker reads m_screen as soon as it runs, so the pointer is stored before init()
        // starts it.
        m_screen = loader.get();
        loader->setGame(game.get());
        ASSERT_TRUE(loader->init(language));
        ASSERT_FALSE(renderer->scenes().empty());
        // The screen's scene is taken to be the last one the renderer holds, which is why start()
        // looks it up right after init().
        scene = dynamic_cast<lyr::Scene*>(renderer->scenes().back());
        ASSERT_NE(scene, nullptr);
    }

    /// Lets the scripted initialisation end, after running then on the worker.
    void release(std::function<void(game::LoaderScreen*)> then = nullptr)
    {
        // Both values change under one lock, so the worker cannot see m_released without the
        // function that belongs to it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_then = std::move(then);
        m_released = true;
        m_changed.notify_all();
    }

    /// Frames until the screen handed over (it calls the Game on either path), at most 5 s of real time.
    void runUntilHandedOver()
    {
        // The limit is real time, not the milliseconds passed to frame(), because the worker runs
        // in real time. A screen that never hands over then fails the test's expectations instead
        // of hanging it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (GameCallSpy::instance().callsOf({"initRendererControls", "quit"}).empty() &&
               std::chrono::steady_clock::now() < limit) {
            frame(16);
        }
    }

    Pieces pieces() const
    {
        // A sprite with a texture goes to one list and a sprite without to the other, labels go to
        // the third, and other nodes are passed over. The pointers belong to the scene and are
        // good only as long as its nodes are.
        Pieces found;
        for (lyr::SceneNode* node : scene->objects()) {
            if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(node)) {
                (sprite->texture() ? found.textured : found.untextured).push_back(sprite);
            } else if (auto* label = dynamic_cast<lyr::Label*>(node)) {
                found.labels.push_back(label);
            }
        }
        return found;
    }

    /// The log line labels, top to bottom.
    std::vector<lyr::Label*> logLines() const
    {
        // The log lines are told from the caption and the percentage by their font alone, so those
        // two must not use "New Computer Modern Bold". The tree "loader_base" has to exist when
        // this is called.
        std::vector<lyr::Label*> lines;
        lyr::Font* logFont = renderer->tree("loader_base")->get<lyr::Font>("New Computer Modern Bold");
        for (lyr::Label* label : pieces().labels) {
            if (label->font() == logFont) {
                lines.push_back(label);
            }
        }
        return lines;
    }

    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        for (lyr::Label* line : logLines()) {
            texts.push_back(line->string());
        }
        return texts;
    }

    // The percentage is the last label of the scene. back() needs a non-empty list, so this is
    // only for a screen that was built with its fonts; the sprite accessors below use at(), which
    // throws when a piece is absent.
    lyr::Label* percentLabel() const { return pieces().labels.back(); }
    lyr::Sprite2D* panel() const { return pieces().textured.at(2); }
    lyr::Sprite2D* thumb() const { return pieces().untextured.at(0); }
    lyr::Sprite2D* ribbon() const { return pieces().untextured.at(1); }
    lyr::Sprite2D* fill() const { return pieces().untextured.at(2); }

    static lyr::input::KeyPressEvent key(int code)
    {
        lyr::input::KeyPressEvent event;
        event.Key = code;
        return event;
    }

    // This owns the screen. The worker must not go through it, since reset() empties the pointer
    // before the destructor runs; it uses m_screen instead.
    std::unique_ptr<game::LoaderScreen> loader;
    lyr::Scene* scene = nullptr;
    // Written by the worker before it returns; read once the main thread waited for it.
    bool m_saw_quitting = false;
    bool m_worker_returned = false;

private:
    // Guards m_released and m_then, which the main thread writes in release() while the worker
    // waits on m_changed.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::function<void(game::LoaderScreen*)> m_then;
    /// The screen the worker runs for (the owning pointer is already null while the screen is destroyed).
    game::LoaderScreen* m_screen = nullptr;
};

// Colour depends on the words found in an entry. "warning" is looked for ahead of "fatal" and
// "error": "a warning about a FATAL error" holds both kinds and comes out yellow. Parts of words
// do not count, so "Warn and err" stays white.
TEST_F(LoaderScreenTest, EntriesAreColouredByTheirWordsInAnyCase)
{
    start();
    struct Row
    {
        const char* text;
        lyr::AColor color;
    };
    const Row rows[] = {
        {"Loading sounds.json...", White},
        {"WARNING: no theme", Yellow},
        {"a warning about a FATAL error", Yellow},
        {"Warning then Error", Yellow},
        {"Fatal: no book", Red},
        {"an error in lower case", Red},
        {"FaTaL", Red},
        {"Warn and err", White},
        {"", White},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        loader->addEntry(row.text);
        // Updating directly spares the test the twenty frames the screen lets pass between two
        // updates of its labels.
        loader->updateText();
        const std::vector<lyr::Label*> lines = logLines();
        lyr::Label* shown = nullptr;
        for (lyr::Label* line : lines) {
            if (line->string() == row.text) {
                shown = line;
            }
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->color(), row.color);
    }
}

TEST_F(LoaderScreenTest, ThePercentageAndTheRibbonFill)
{
    start();
    // The ribbon is the fixed frame of the progress bar, so its left edge and width, measured
    // once, serve every row.
    const double left = ribbon()->area().p0().x();
    const double width = ribbon()->area().width();
    ASSERT_GT(width, 100.0);
    EXPECT_EQ(percentLabel()->string(), "0%");
    struct Row
    {
        double fraction;
        const char* text;
        double fill;
    };
    // The shown percentage is cut down, not rounded, and the fill follows the cut value rather
    // than the fraction. On a ribbon 500 wide, 0.999 gives "99%" and floor(0.99 * 500) = 495, not
    // 499. The rows go down, up and down again, so the fill must be able to shrink too.
    const Row rows[] = {
        {0.999, "99%", std::floor(0.99 * width)},
        {0.5, "50%", std::floor(0.5 * width)},
        {1.0, "100%", width},
        {0.0, "0%", 0.0},
    };
    lyr::Font* font = percentLabel()->font();
    // The font measures text with its current state, so size 32 and scale 1 are set for the
    // measuring only. The lambda ends that scope before the screen draws its own labels.
    const double fullWidth = [&] {
        lyr::Font::ScopedState state(font, 32, 1.0f);
        return font->size("100%", 0).width;
    }();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        loader->setPercent(row.fraction);
        loader->updatePercents();
        EXPECT_EQ(percentLabel()->string(), row.text);
        EXPECT_DOUBLE_EQ(fill()->area().p0().x(), left);
        EXPECT_DOUBLE_EQ(fill()->area().width(), row.fill);
        EXPECT_DOUBLE_EQ(fill()->area().height(), ribbon()->area().height());
        // The label's right edge stays where the one of "100%" is.
        lyr::Font::ScopedState state(font, 32, 1.0f);
        // The left edge moves so that the right edge stands still. If "100%" were 80 wide and "0%"
        // 40, the label "0%" would start 40 to the right of the panel's left edge.
        EXPECT_NEAR(percentLabel()->point().x() + font->size(row.text, 0).width,
                    panel()->area().p0().x() + fullWidth, 1e-6);
    }
}

TEST_F(LoaderScreenTest, LabelsChangeOnlyEveryTwentiethFrame)
{
    start();
    loader->setPercent(0.25);
    // The new fraction is stored at once, but frames 1 to 19 must still show the old labels; only
    // the twentieth brings them up to date.
    for (int i = 1; i < 20; ++i) {
        frame(16);
        ASSERT_EQ(logTexts().at(0), "") << "frame " << i;
        ASSERT_EQ(percentLabel()->string(), "0%") << "frame " << i;
    }
    frame(16);
    EXPECT_EQ(logTexts().at(0), "Game initialization started...");
    EXPECT_EQ(percentLabel()->string(), "25%");

    // The entry arrives just after an update, so it has to wait a full round of twenty frames
    // again.
    loader->addEntry("Loading fonts.json...");
    for (int i = 1; i < 20; ++i) {
        frame(16);
        ASSERT_EQ(logTexts().at(1), "") << "frame " << i;
    }
    frame(16);
    EXPECT_EQ(logTexts().at(1), "Loading fonts.json...");
}

TEST_F(LoaderScreenTest, TheThumbAndTheViewFollowTheLogUntilTheUserScrollsUp)
{
    start();
    // The number of lines is read from the screen, and the entry numbers below are worked out from
    // it, so the test holds for another panel height or font size.
    const size_t lines = logLines().size();
    ASSERT_GE(lines, 4u);
    const lyr::Rect2D panelArea = panel()->area();
    auto entry = [](size_t i) { return "entry " + std::to_string(i); };

    // Fewer entries than lines: the rest stay empty and the thumb keeps the panel's height.
    for (size_t i = 1; i < lines - 1; ++i) {
        // With the screen's own opening entry this makes lines - 1 entries, one fewer than there
        // are lines, so exactly the last line is left empty.
        loader->addEntry(entry(i));
    }
    loader->updateText();
    EXPECT_EQ(logTexts().back(), "");
    EXPECT_DOUBLE_EQ(thumb()->area().height(), panelArea.height());

    // More entries than lines: the view shows the last ones and the thumb sits at the panel's bottom.
    for (size_t i = lines - 1; i < lines + 3; ++i) {
        // Four more entries make lines + 3 in all. The view can then start at entry 0, 1, 2 or 3,
        // which is four positions, so the thumb takes a quarter of the panel. With 10 lines, 13
        // entries leave 13 - 10 + 1 = 4.
        loader->addEntry(entry(i));
    }
    loader->updateText();
    EXPECT_EQ(logTexts().back(), entry(lines + 2));
    EXPECT_NEAR(thumb()->area().height(), panelArea.height() / 4, 1e-9) << "four scroll positions";
    // The y axis points up, so p0 is the lower edge and p2 the upper one. Equal p0 values mean the
    // thumb rests on the panel's bottom.
    EXPECT_NEAR(thumb()->area().p0().y(), panelArea.p0().y(), 1e-9);
    EXPECT_NEAR(thumb()->area().p0().x(), Width - 35, 1e-9);

    // Scrolled up by one: new entries leave the view where it is.
    const lyr::KeyboardKey up = game->config().m_key_mapping.value(game::KMCE_Up);
    const lyr::KeyboardKey down = game->config().m_key_mapping.value(game::KMCE_Down);
    loader->keyPressed(key(up));
    // No updateText() comes between the key and this reading: a scroll key refreshes the lines by
    // itself.
    const std::vector<std::string> scrolled = logTexts();
    EXPECT_EQ(scrolled.back(), entry(lines + 1));
    loader->addEntry(entry(lines + 3));
    loader->addEntry(entry(lines + 4));
    loader->updateText();
    EXPECT_EQ(logTexts(), scrolled);
    // Two entries more make six positions, while the view still starts at entry 2. The thumb is
    // now a sixth of the panel high, and its top lies two such heights below the panel's top.
    EXPECT_NEAR(thumb()->area().p2().y(), panelArea.p2().y() - 2 * panelArea.height() / 6, 1e-9)
        << "the third of six positions";

    // Back to the end: the view follows again.
    for (int i = 0; i < 3; ++i) {
        // Three presses take the view from position 2 to position 5, the last of the six. Reaching
        // it is what turns following on again, as the entry added further down shows.
        loader->keyPressed(key(down));
    }
    EXPECT_EQ(logTexts().back(), entry(lines + 4));
    loader->keyPressed(key(down));
    EXPECT_EQ(logTexts().back(), entry(lines + 4)) << "no further than the end";
    loader->addEntry(entry(lines + 5));
    loader->updateText();
    EXPECT_EQ(logTexts().back(), entry(lines + 5));
    EXPECT_NEAR(thumb()->area().p0().y(), panelArea.p0().y(), 1e-9);
}

TEST_F(LoaderScreenTest, PetalsEnterOneByOneAtMostOneEvery900Milliseconds)
{
    start();
    const Pieces all = pieces();
    // The first three textured sprites are the background, the portrait and the panel; the rest of
    // the list is petals.
    std::vector<lyr::Sprite2D*> petals(all.textured.begin() + 3, all.textured.end());
    ASSERT_EQ(petals.size(), 8u);
    auto entered = [&] {
        int count = 0;
        for (lyr::Sprite2D* petal : petals) {
            // A petal counts as entered once its upper edge is above y = 0, the lower border of
            // the window. The comparison gives 0 or 1, which is added to the count.
            count += petal->middle().y() + petal->size().height / 2 > 0;
        }
        return count;
    };
    EXPECT_EQ(entered(), 0) << "all start below the screen";

    frame(0);
    frame(5000);
    EXPECT_EQ(entered(), 1) << "one long frame recycles one petal";
    // The 900 ms run from the frame in which the last petal entered, not from multiples of 900.
    // The time goes from 5000 to 5899 here and passes 5400, yet no petal comes; the next
    // millisecond completes the interval.
    frame(899);
    EXPECT_EQ(entered(), 1);
    frame(1);
    EXPECT_EQ(entered(), 2);
    for (int period = 3; period <= 8; ++period) {
        // 18 frames of 50 ms make exactly one interval of 900 ms, so each round brings in one more
        // petal until all eight are up.
        for (int i = 0; i < 18; ++i) {
            frame(50);
        }
        EXPECT_EQ(entered(), period);
    }
    for (lyr::Sprite2D* petal : petals) {
        const double half = petal->size().width / 2;
        // A petal may hang over the left or right border by at most 50 pixels. The 1e-9 only
        // absorbs rounding.
        EXPECT_GE(petal->middle().x(), half - 50 - 1e-9);
        EXPECT_LE(petal->middle().x(), Width - half + 50 + 1e-9);
        EXPECT_LE(petal->middle().y(), Height + petal->size().height / 2);
    }
    // The petals show the 27 frames of "loader/petal_1" to "loader/petal_27", 100 ms each.
    frame(50);
    // The frames add up to 5000 + 900 + 5400 + 50 = 11350 ms. The animation repeats after 27 * 100
    // = 2700 ms, which leaves 550, so picture 6 is due. The last 50 ms put the check in the middle
    // of a picture instead of on the change at 500.
    const double time = std::fmod(5000 + 900 + 6 * 18 * 50 + 50, 2700);
    const std::string shown = "loader/petal_" + std::to_string(static_cast<int>(time / 100) + 1);
    const lyr::Sprite2D::Options* options = renderer->tree("loader_base")->get<lyr::Sprite2D::Options>(shown);
    ASSERT_NE(options, nullptr) << shown;
    EXPECT_EQ(petals[0]->textureCoordinates(), options->TextureRectangle) << shown;
}

struct HandOverCase
{
    // A null fatal stands for loading that ended well. The calls are those expected of the Game,
    // in order.
    const char* name;
    const char* fatal;
    std::vector<GameCall> calls;
};

TEST_F(LoaderScreenTest, TheHandOverInstallsTheGameOrShowsTheFatalErrorAndQuits)
{
    const HandOverCase cases[] = {
        {"without a fatal error", nullptr, {{"initRendererControls", ""}, {"initRendererPipeline", ""}}},
        {"with a fatal error", "Cannot load chapters.json", {{"quit", ""}}},
    };
    for (const HandOverCase& row : cases) {
        SCOPED_TRACE(row.name);
        restart();
        // The game's steps would start the title screen's transition in the same frame: not what is tried here.
        GameCallSpy::instance().skip({"initRendererPipeline"});
        // The skip is set before the worker exists, so the hand-over cannot reach the real
        // pipeline step first.
        start();
        // The function keeps a reference to row and runs on the worker. That holds because
        // runUntilHandedOver() stays inside this round of the loop.
        release([&row](game::LoaderScreen* screen) {
            screen->addEntry("Done");
            screen->setPercent(1.0);
            if (row.fatal) {
                screen->setFatalError(row.fatal);
            }
        });
        // The fatal error's message is read from stderr, so capturing has to start before the
        // frame that hands over and end after it.
        testing::internal::CaptureStderr();
        runUntilHandedOver();
        const std::string box = testing::internal::GetCapturedStderr();

        EXPECT_EQ(GameCallSpy::instance().callsOf({"initRendererControls", "initRendererPipeline", "quit"}),
                  row.calls);
        EXPECT_EQ(game->isExitOnError(), row.fatal != nullptr);
        if (row.fatal) {
            EXPECT_NE(box.find(std::string("Error!: ") + row.fatal), std::string::npos) << box;
        }
        // The labels show the end, the step and the petals are gone, the two tasks wait on the transition.
        EXPECT_EQ(logTexts().at(1), "Done");
        EXPECT_EQ(percentLabel()->string(), "100%");
        frame(16);
        EXPECT_FALSE(renderer->pipeline()->contains("game::LoaderScreen::process"));
        EXPECT_EQ(renderer->animations()->count(), 0u);
        ASSERT_TRUE(game->transition()->hasTasksToExecutedAfterClear());
        // The scene pointer is only searched for in the renderer's list and not followed, so the
        // check would hold up even if the scene were gone.
        EXPECT_TRUE(std::find(renderer->scenes().begin(), renderer->scenes().end(), scene) !=
                    renderer->scenes().end())
            << "the screen leaves its scene to the first transition";

        // The record is emptied so that the comparison below sees only what the two waiting tasks
        // do. They are run directly, without playing a transition.
        GameCallSpy::instance().reset();
        game->transition()->executeAfterClearTasks();
        // The whole record is compared, so the order counts: the screen goes first, and only then
        // the tree its fonts and pictures came from.
        EXPECT_EQ(GameCallSpy::instance().calls(),
                  (std::vector<GameCall>{{"runOnMainThread", "main thread"},
                                         {"killLoaderScreen", ""},
                                         {"performUnloadingTree", "loader_base"}}));
    }
}

TEST_F(LoaderScreenTest, LeavingDuringLoadingStopsTheWorkerAndWaitsForIt)
{
    struct Row
    {
        const char* name;
        lyr::input::EventType type;
        bool quitsTheGame;
    };
    const Row rows[] = {
        {"Esc", lyr::input::ET_KeyPress, true},
        {"the window closed", lyr::input::ET_Quit, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        // The worker is never released in this test, so quitting is the only thing that can end
        // its wait.
        start();
        EXPECT_FALSE(loader->isQuitting());
        if (row.type == lyr::input::ET_KeyPress) {
            renderer->controls()->postEvent(row.type, key(lyr::Esc));
        } else {
            renderer->controls()->postEvent(row.type, lyr::input::QuitEvent());
        }
        EXPECT_TRUE(loader->isQuitting());
        // No frame is run between the event and these checks, so the event's handler itself must
        // have waited for the worker.
        EXPECT_TRUE(m_worker_returned) << "the main thread waited for the worker";
        EXPECT_TRUE(m_saw_quitting);
        // Esc has to ask the Game to quit. When the window is closed the event itself ends the
        // loop, and the screen makes no such call.
        EXPECT_EQ(GameCallSpy::instance().callsOf({"quit"}).size(), row.quitsTheGame ? 1u : 0u);
        // The frames until the loop ends find the worker finished: the game, on its way out, is not handed over.
        frame(16);
        frame(16);
        EXPECT_TRUE(GameCallSpy::instance().callsOf({"initRendererControls", "initRendererPipeline"}).empty());
        EXPECT_EQ(GameCallSpy::instance().callsOf({"quit"}).size(), row.quitsTheGame ? 1u : 0u);
        EXPECT_FALSE(game->isExitOnError());
    }
}

TEST_F(LoaderScreenTest, AScreenDestroyedDuringLoadingStopsItsWorkerAndLeavesNothingThatCallsIntoIt)
{
    start();
    loader.reset();
    EXPECT_TRUE(m_worker_returned) << "the worker was told to quit and waited for";
    EXPECT_TRUE(m_saw_quitting);
    // Its input handlers stay in the controls until they are cleared, and do nothing.
    renderer->controls()->postEvent(lyr::input::ET_KeyPress, key(lyr::Esc));
    renderer->controls()->postEvent(lyr::input::ET_Quit, lyr::input::QuitEvent());
    // 25 frames reach past the twentieth, on which a living screen would update its labels, so a
    // step left in the pipeline would have its chance to run.
    for (int i = 0; i < 25; ++i) {
        frame(50);
    }
    EXPECT_TRUE(GameCallSpy::instance().callsOf({"quit"}).empty());
    EXPECT_FALSE(renderer->pipeline()->contains("game::LoaderScreen::process"));
}

TEST_F(LoaderScreenTest, AMissingFontOrPictureLeavesThatPieceOut)
{
    struct Row
    {
        const char* name;
        const char* list;  // loaded into a fresh "loader_base"; none: no such tree
        size_t textured;
        size_t labels;
    };
    // With pictures but no fonts there are 3 fixed sprites and 8 petals, 11 in all. The label
    // count 0 in the row "no pictures" is not compared; that row is checked apart below.
    const Row rows[] = {
        {"no fonts",
         "[{\"type\": \"lyr::resource::TextureAtlasFile\", \"filename\": \"resources/atlases/loader.json\"}]", 11,
         0},
        {"no pictures",
         "[{\"type\": \"lyr::freetype::Font\", \"filename\": \"resources/fonts/DejaVuSans-Bold.ttf\", \"name\": "
         "\"Barcade Brawl Regular\"}, {\"type\": \"lyr::freetype::Font\", \"filename\": "
         "\"resources/fonts/cmunbx.ttf\", \"name\": \"New Computer Modern Bold\"}]",
         0, 0},
        {"no tree", nullptr, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        renderer->removeTree("loader_base");
        if (row.list) {
            lyr::resource::Tree* tree = new lyr::resource::Tree(renderer);
            // The list names the type "lyr::freetype::Font", so its creator is registered with the
            // tree's factory before the list is loaded.
            tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                                 new lyr::resource::CreatorFor<lyr::freetype::Font>());
            renderer->addTree("loader_base", tree);
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromString(row.list);
            ASSERT_FALSE(errors.exists()) << errors.value();
        }
        start();
        const Pieces found = pieces();
        EXPECT_EQ(found.textured.size(), row.textured);
        if (row.list && std::string(row.name) == "no pictures") {
            EXPECT_GT(found.labels.size(), 2u) << "caption, log lines and percentage";
        } else {
            EXPECT_EQ(found.labels.size(), row.labels);
        }
        EXPECT_EQ(found.untextured.size(), 3u) << "the thumb and the ribbon need no picture";
        // These 1250 ms cover a label update on the twentieth frame and a petal interval of 900
        // ms, so both run with their pieces absent.
        for (int i = 0; i < 25; ++i) {
            frame(50);
        }
        release();
        runUntilHandedOver();
        EXPECT_EQ(GameCallSpy::instance().callsOf({"initRendererControls"}).size(), 1u);
    }
}

TEST_F(LoaderScreenTest, PictureOfTheScreen)
{
    start();
    loader->addEntry("Loading fonts.json...");
    loader->addEntry("WARNING: sounds.json has no theme");
    loader->addEntry("ERROR: chapters.json is broken");
    loader->setPercent(0.42);
    frame(0);
    for (int i = 0; i < 80; ++i) {
        // 80 frames give four label updates and 4 seconds of petals.
        frame(50);  // petals come down and the labels follow the log
    }
    screenshotOfNextFrame("loader");

    const lyr::Rect2D panelArea = panel()->area();
    const lyr::Rect2D ribbonArea = ribbon()->area();
    const lyr::Sprite2D* portrait = pieces().textured.at(1);
    const double panelMiddle = (panelArea.p0().y() + panelArea.p2().y()) / 2;
    EXPECT_DOUBLE_EQ(portrait->middle().y(), panelMiddle) << "level with the middle of the log panel";
    EXPECT_DOUBLE_EQ(portrait->area().p0().x(), 20.0) << "at the left";
    // The panel starts after a margin of 20, the portrait's 160 and a gap of 20, so at x = 200.
    EXPECT_DOUBLE_EQ(panelArea.p0().x(), 20 * 2 + 160.0);

    const int ribbonY = static_cast<int>((ribbonArea.p0().y() + ribbonArea.p2().y()) / 2);
    const double fillRight = fill()->area().p2().x();
    // The eyes of the portrait: a uniform block around texel (60, 83) of its 160 x 160 picture, shown 1:1.
    const int eyeX = static_cast<int>(portrait->area().p0().x()) + 60;
    // Picture rows count down from the top while window rows count up. Row 83 lies between 83 and
    // 84 below the upper edge, so its pixel row starts at the edge minus 84.
    const int eyeY = static_cast<int>(portrait->area().p2().y()) - 84;
    expectNear(pixelOfNextFrame(4, 4), {255, 223, 239}, 4, "the background");
    expectNear(pixelOfNextFrame(eyeX, eyeY), {132, 44, 92}, 6, "an eye of the portrait");
    // x = Width - 50 lies left of the thumb, which starts at Width - 35, so the panel's own colour
    // is read.
    expectNear(pixelOfNextFrame(Width - 50, static_cast<int>(panelArea.p0().y()) + 10), {0, 0, 0}, 4,
               "the log panel under its last empty line");
    // The two ribbon pixels lie 3 to either side of the fill's right edge, so they also pin down
    // where the fill ends.
    expectNear(pixelOfNextFrame(static_cast<int>(fillRight) - 3, ribbonY), {255, 255, 255}, 4, "the filled ribbon");
    expectNear(pixelOfNextFrame(static_cast<int>(fillRight) + 3, ribbonY), {0, 0, 0}, 4, "the empty ribbon");
    // Four short entries do not fill the lines, so the thumb is as high as the panel and the
    // middle of the panel is sure to hit it.
    expectNear(pixelOfNextFrame(Width - 30, static_cast<int>(panelMiddle)), {255, 255, 255}, 4, "the thumb");
}

} // namespace
