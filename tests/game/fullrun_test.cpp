// The whole game on a copy of the staged runtime folder: the program's start-up, main loop and shut-down, driven
// by key events pushed into the window's event queue and read back through the state machine, the gameplay process
// and the files the run leaves. Each run has a folder of its own, so files written at exit start every run clean.
#include "gametesting.h"
#include "gamewindowtesting.h"
#include "tests/support/buildpaths.h"
#include "tests/support/stagegame.h"

#include "game/game.h"
#include "game/story/disclaimerscreen.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/credits.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/keymapping.h"
#include "game/loaderscreen.h"
#include "game/mainmenu.h"
#include "game/menu/buttonmenunode.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/pausemenu.h"
#include "game/menu/resolutionsetting.h"
#include "game/optionsmenu.h"
#include "game/player/player.h"
#include "widgets/commondialoguestate.h"
#include "widgets/dialogue.h"
#include "widgets/dialoguewidget.h"
#include "widgets/fpswidget.h"

#include "db/dbdatabase.h"
#include "db/json.h"
#include "hfsm/machine.h"
#include "imageformats/decoders.h"
#include "os/executablepath.h"
#include "p2d/body.h"
#include "os/sdl/windowimpl.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "sound/updatestep.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A tag for gametesting::Expose. Its type is the exact pointer-to-member type of the field, and
// the explicit instantiation below binds it to the real member. The language does not apply access
// checks to names in an explicit instantiation, so a private field can be named there and then
// read through Exposed<Tag>::member. If the field's declared type changes, this type must change
// with it or the instantiation stops compiling.
struct LoaderPercent
{
    using type = double game::LoaderScreen::*;
};
// Goes with LoaderPercent: runGame holds this mutex while it samples the percentage, because the
// loader's worker can be running at that moment.
struct LoaderPercentMutex
{
    using type = lyr::Mutex game::LoaderScreen::*;
};
// The loader's log as pairs of colour and text. The test with the endless script looks through the
// texts to learn how far the worker has come.
struct LoaderEntries
{
    using type = lyr::Vector<lyr::Pair<lyr::AColor, lyr::String>> game::LoaderScreen::*;
};
// Guards the entries above. It has to be held for a whole walk over them, since an entry appended
// meanwhile could move the vector's storage.
struct LoaderLogMutex
{
    using type = lyr::Mutex game::LoaderScreen::*;
};

} // namespace

// An explicit instantiation has to stand in a namespace that encloses the template's own. The
// unnamed namespace is therefore closed before these four lines and opened again after them.
template struct gametesting::Expose<LoaderPercent, &game::LoaderScreen::m_percent>;
template struct gametesting::Expose<LoaderPercentMutex, &game::LoaderScreen::m_percent_mutex>;
template struct gametesting::Expose<LoaderEntries, &game::LoaderScreen::m_entries>;
template struct gametesting::Expose<LoaderLogMutex, &game::LoaderScreen::m_log_mutex>;

namespace
{

namespace fs = std::filesystem;
using gametesting::readFile;
using gametesting::writeFile;

// The files that the first test expects in bin/ once the game has ended. The staged folder is made
// afresh for each run, so finding them there means that this run wrote them.
const char* const SaveNames[] = {"config.json", "highscores.json", "progressstatus.json"};

/// A step of a road: once reached holds (checked at the start of a frame), then runs.
struct Stage
{
    // Copied into Outcome::reached when the stage is passed, and printed as "not reached: ..."
    // when the run waits too long for it.
    const char* name;
    // Polled once a frame while this stage is the next one, and not before or after. It may
    // therefore keep state of its own: some conditions count frames through countdown, and
    // selectRow even presses keys from here.
    std::function<bool()> reached;
    // May be null for a stage that only marks a point on the way. runGame tests it before the
    // call.
    std::function<void()> then;
};

/// What a run of the game showed.
struct Outcome
{
    /// The states the machine went through, each change once.
    std::vector<std::string> states;
    /// The stages reached, in order.
    std::vector<std::string> reached;
    /// The message boxes, as "[error] caption: text" lines.
    std::string boxes;
    // Set as soon as one frame finds a loader screen, and never taken back, so it still tells of
    // the loader after the title has replaced it.
    bool loaderSeen = false;
    /// Whether a frame drew the title menu.
    bool titleShown = false;
    // The largest percentage sampled at the start of a frame. A value that the loader holds only
    // between two samples does not show here, so 1.0 means that a frame really began with the
    // loader at its full value.
    double highestPercent = 0.0;
    // Read from the game after its main loop has returned and before the game is destroyed.
    bool exitOnError = false;
    std::string log;
};

// The fixture for running a whole game inside the test process. A test calls stage() for a fresh
// folder, may then change files in it, and hands runGame a road of stages. The helpers that look
// into the game use current, which is set only while runGame is working, so they belong inside a
// stage's functions. What a test wants to check afterwards has to be copied out to its own
// variables, because the game is destroyed before runGame returns.
class FullRun : public ::testing::Test
{
public:
    // Done for the suite rather than for each test, as the registration is meant to happen once in
    // the process.
    static void SetUpTestSuite() { gametesting::registerEngineTypesOnce(); }

    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        // stage() makes the copy's bin/ the working folder of the whole process, so the folder to
        // come back to is remembered before that.
        m_previous_folder = fs::current_path();
    }

    void TearDown() override
    {
        // Leaves the copy before it is deleted. Otherwise the process would stand in a folder that
        // no longer exists, and the next test's fs::current_path() would fail.
        fs::current_path(m_previous_folder);
        lyr::os::set_executable_folder("");
        // The path is still empty when a test never called stage(), and then there is nothing to
        // delete.
        if (!root.empty()) {
            fs::remove_all(root);
        }
    }

    /// A fresh copy of the staged runtime folder, without the executable and without any file of an earlier run;
    /// its bin/ is the executable's folder and the working folder.
    void stage()
    {
        // A test with a table of rows calls stage() once per row. From the second call on, the
        // working folder is the bin/ of the copy about to be removed, so the process steps out of
        // it first.
        fs::current_path(m_previous_folder);
        if (root.empty()) {
            // The process id keeps test processes that run side by side apart, and the test's name
            // keeps tests of one process apart. The path is worked out once per test, so each row
            // of a table reuses the same folder after it has been emptied.
            root = fs::temp_directory_path() / ("zelt_fullrun_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        }
        // Removes what the row before left, such as config.json or a deliberately damaged file.
        // Without this a row's result would depend on the rows above it.
        fs::remove_all(root);
        fs::create_directories(bin());
        lyrtest::stageGame(root, bin());
        // Both the executable's folder and the working folder point to the copy, so that paths
        // resolved either way end up there and not in the build's own folder.
        lyr::os::set_executable_folder(bin().string());
        fs::current_path(bin());
    }

    /// Runs the program's body on the copy, as main does, with the arguments after the program's name. Every frame
    /// the clock moves on by 50 ms and the road's next stage is checked; the last stage ends the run, or the game
    /// ends by itself. A run that does not reach its next stage, or end, within a minute is closed and fails.
    Outcome runGame(const std::vector<const char*>& arguments, std::vector<Stage> road)
    {
        // Filled by reference from the hook below. The hook also refers to the parameter road;
        // both live until this function returns, and the frames that use them run inside
        // runWithArguments.
        Outcome result;
        // Each run gets a new Game, while the renderer is shared by the runs. That is why the
        // renderer has to be brought back to its starting condition at the end.
        auto game = std::make_unique<Game>(renderer);
        current = game.get();
        Game* g = current;
        // The index of the stage waited for. It and the deadline are held by shared pointers that
        // the hook copies, so every frame changes the same two values and they last as long as the
        // hook does.
        auto next = std::make_shared<size_t>(0);
        auto deadline = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now() +
                                                                                 std::chrono::seconds(60));
        // Put in front of the pipeline, so the hook sees the game as the last frame left it and
        // its key events are queued before the rest of this frame runs. It is a Process because it
        // must run in each frame; work for a single frame, as in screenshot(), is a Task.
        renderer->pipeline()->prepend(
            new lyr::pipeline::Process(lyr::pipeline::makeFunction([this, g, next, deadline, &road, &result] {
                // Game time follows the frames and not the machine's speed: 20 frames make a
                // second, and countdown(40) waits two seconds of game time. The one-minute
                // deadline uses the real steady clock instead, since a stuck game would go on
                // moving this one.
                clock.advance(50);
                const std::string state = g->machine()->currentState();
                // An empty name means that the machine has entered no state yet. Only a name that
                // differs from the last one is added, so a hundred frames on the title give one
                // "titlescreen", while coming back to it later gives another.
                if (!state.empty() && (result.states.empty() || result.states.back() != state)) {
                    result.states.push_back(state);
                }
                if (titleOnScreen()) {
                    result.titleShown = true;
                }
                if (game::LoaderScreen* loader = g->loaderScreen()) {
                    result.loaderSeen = true;
                    // Held to the end of this block, which covers the read of the percentage
                    // below.
                    lyr::ScopedLock lock(&(loader->*gametesting::Exposed<LoaderPercentMutex>::member));
                    result.highestPercent =
                        std::max(result.highestPercent, loader->*gametesting::Exposed<LoaderPercent>::member);
                }
                // The road is done, or was empty from the start as in the broken-file test, and
                // the game is expected to end on its own. This branch only watches the time.
                if (*next >= road.size()) {
                    if (std::chrono::steady_clock::now() > *deadline) {
                        // The deadline is then moved to the far end of the clock, so that further
                        // frames before the game closes do not report the same failure again.
                        ADD_FAILURE() << "the game did not end";
                        *deadline = std::chrono::steady_clock::time_point::max();
                        renderer->quit();
                    }
                    return;
                }
                // At most one stage is passed in a frame. Keys pushed by one stage's action can
                // therefore be handled before the next stage's condition is looked at, even when
                // that condition is simply true.
                if (road[*next].reached()) {
                    // Noted before the action runs, so a last stage that closes the game still
                    // counts as reached.
                    result.reached.push_back(road[*next].name);
                    if (road[*next].then) {
                        road[*next].then();
                    }
                    // Moves on after the action and gives the next stage a full minute of its own.
                    // A long road may so take far more than a minute altogether.
                    ++*next;
                    *deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                } else if (std::chrono::steady_clock::now() > *deadline) {
                    // Jumping to the road's end keeps the later actions from running in a
                    // situation they were not written for. The test's check on reached.size() then
                    // fails as well and shows how far the run came.
                    ADD_FAILURE() << "not reached: " << road[*next].name;
                    *next = road.size();
                    renderer->quit();
                }
            })));

        // The arguments as main would get them, with the program's name first: {"--skip-loader"}
        // gives an argc of 2. The casts are there because argv is an array of non-const pointers.
        std::vector<char*> argv{const_cast<char*>("zelt")};
        for (const char* argument : arguments) {
            argv.push_back(const_cast<char*>(argument));
        }
        // The message boxes are read back from the standard error stream. GoogleTest allows one
        // such capture at a time, so it is closed right after the game returns and before another
        // run can start.
        testing::internal::CaptureStderr();
        // Blocks until the game ends. The hook and all stage functions run inside this call.
        g->runWithArguments(static_cast<int>(argv.size()), argv.data());
        result.boxes = testing::internal::GetCapturedStderr();
        // Has to come before game.reset() below, as the flag belongs to the game.
        result.exitOnError = g->isExitOnError();
        current = nullptr;
        // The game goes before the renderer is reset, and the log file is read after both, so it
        // also holds what was written while they shut down.
        game.reset();
        // As the program does between two games: a reset renderer, which needs the sound step again.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        // The test's clock is taken out of use for the reset and put back straight after it, so
        // that the next run is again driven by the frames.
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
        lyr::irrklang::installUpdateStep(renderer->pipeline());
        result.log = readFile(bin() / "log.txt");
        return result;
    }

    /// A key pressed and released, as the window system delivers it in the next frame.
    void pressKey(SDL_Scancode scancode) const
    {
        SDL_Event event{};
        // SDL keyboard events name the window they are meant for; the event carries the game
        // window's id as a real key press would.
        event.key.windowID = renderer->window()->implementation()->handles()->id;
        event.key.keysym.scancode = scancode;
        // The key code is looked up from the scancode through the current keyboard layout, so both
        // fields agree as they do in an event from SDL itself.
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        // SDL copies the event into its queue, so the same object can be changed and pushed again
        // as the release. Press and release are queued together, and several calls in a row keep
        // their order.
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    /// A key pressed with the text it types, then released.
    void typeKey(SDL_Scancode scancode, const char* text) const
    {
        const uint32_t window = renderer->window()->implementation()->handles()->id;
        SDL_Event event{};
        event.key.windowID = window;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        SDL_PushEvent(&event);
        SDL_Event typed{};
        // SDL sends typed text as an event of its own, apart from the key press. A field that
        // takes text gets its letter from this one, which stands between the press and the
        // release.
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = window;
        // The event's text buffer has a fixed size. snprintf cuts longer text off and still ends
        // it with a zero.
        std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", text);
        SDL_PushEvent(&typed);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    /// From then on, the picture of a frame is written as name.bmp into ZELT_TEST_SCREENSHOTS (when it is set)
    /// whenever shoot(name) asked for it; call once the renderer runs.
    void watchFrames()
    {
        auto* probe = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] {
            const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS");
            // Without a request, or without a folder to write to, the frame is left alone. A
            // request is dropped in the second case too, so it cannot come to life in a later
            // frame.
            if (m_shot.empty() || !folder) {
                m_shot.clear();
                return;
            }
            // The size is asked for in each shot because runs differ in resolution: 1280 x 720
            // with three bytes per pixel needs 2,764,800 bytes.
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            std::vector<unsigned char> pixels(static_cast<size_t>(viewport[2]) * viewport[3] * 3);
            // Rows are to follow each other without a gap. The default alignment of 4 would pad a
            // row whose length is not a multiple of four, for example 4098 bytes for a width of
            // 1366, and the picture would no longer fit the buffer.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            lyr::imageformats::dumpToBMP(std::string(folder) + "/" + m_shot + ".bmp", viewport[2], viewport[3], 3,
                                         pixels.data());
            // One request gives one picture. The probe itself stays in the pipeline for the rest
            // of the run.
            m_shot.clear();
        }));
        // Placed after the step that draws the cursor, so the cursor is in the picture. The step
        // is found by its name, so renaming it means changing this text too.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe);
    }
    // Only stores the name; the probe added by watchFrames() does the work in the frame. A second
    // call before that replaces the first name.
    void shoot(const std::string& name) { m_shot = name; }

    bool inState(const char* state) const { return current->machine()->currentState() == state; }

    /// The picture of the next frame, for review, when ZELT_TEST_SCREENSHOTS names a folder: read from the frame
    /// drawn, before it is shown, into name.bmp there.
    void screenshot(const std::string& name) const
    {
        const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS");
        if (!folder) {
            return;
        }
        // Built now and copied into the task, because the task runs later in the frame, when the
        // caller's name may be gone.
        const std::string path = std::string(folder) + "/" + name + ".bmp";
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_BeforeMarkedStep, "lyr::Renderer::finishRendering",
                                         new lyr::pipeline::Task(lyr::pipeline::makeFunction([path] {
                                             // Room for 800 x 600 pixels of three bytes, 1,440,000
                                             // in all. The read below starts at OpenGL's origin,
                                             // the lower left corner.
                                             std::vector<unsigned char> pixels(800 * 600 * 3);
                                             glFinish();
                                             glPixelStorei(GL_PACK_ALIGNMENT, 1);
                                             glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                                             lyr::imageformats::dumpToBMP(path, 800, 600, 3, pixels.data());
                                         })));
    }

    /// The colours at the points of the picture the next frame draws, read before it is shown, into colours.
    void readPixels(const std::vector<std::array<int, 2>>& points, std::vector<gametesting::RGB>* colours) const
    {
        // The colours are not there when this returns: the task fills them later, when the frame
        // has been drawn. Callers empty the vector, ask, and let the next stage wait until it is
        // no longer empty. The vector must live until then, while the points are copied. Points
        // count from the lower left corner, so {20, 580} lies near the top of a window 600 high.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_BeforeMarkedStep, "lyr::Renderer::finishRendering",
                                         new lyr::pipeline::Task(lyr::pipeline::makeFunction([points, colours] {
                                             glFinish();
                                             // A vector used for several reads holds the last read
                                             // only, so its size equals the number of points.
                                             colours->clear();
                                             for (const std::array<int, 2>& point : points) {
                                                 unsigned char rgba[4] = {};
                                                 glReadPixels(point[0], point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                                              rgba);
                                                 colours->push_back({rgba[0], rgba[1], rgba[2]});
                                             }
                                         })));
    }

    /// The title menu is among the scenes drawn.
    bool titleOnScreen() const
    {
        // The scene pointer can be null, and then the answer is no. Otherwise the title counts as
        // shown only while its scene is in the renderer's list, which is stricter than the machine
        // being in "titlescreen": with --load0-0 that state comes up without the menu being drawn.
        const lyr::Scene* title = current->mainMenu()->menuScene();
        const auto& scenes = renderer->scenes();
        return title && std::find(scenes.begin(), scenes.end(), title) != scenes.end();
    }

    /// No screen change under way: the keys reach the state's handlers.
    bool settled() const { return current->isKeyboardEventsEnabled(); }
    /// The story's screen of that index fully shown.
    bool inStory(unsigned int screen) const
    {
        // In the order of play the screens are 0 for the disclaimer, 1 for the road, 2 for the
        // bridge and 3 for the slope. Asking for settled() as well keeps a key from being pushed
        // during a screen change.
        return inState("story") && current->storyScreen()->currentScreen() == screen && settled();
    }
    /// True on the count-th call since the last true.
    bool countdown(int count)
    {
        // One counter serves all stages, which works because one stage is polled at a time. In a
        // chain of conditions this call goes last: && then skips it until the others hold, so only
        // fitting frames are counted. With a count of 4 it gives false three times, then true, and
        // starts over.
        if (++m_countdown < count) {
            return false;
        }
        m_countdown = 0;
        return true;
    }
    game::story::Story3* story3() const { return current->storyScreen()->getStory3Screen(); }
    // The tests see 1, 2 and 3 while the title, body and signature are being revealed, and 4 once
    // the whole text stands.
    unsigned int disclaimerState() const { return current->storyScreen()->disclaimerScreen()->state(); }
    /// A key pressed and kept down (the window system's repeat sends the press again).
    void holdKey(SDL_Scancode scancode) const { sendKey(scancode, true); }
    void releaseKey(SDL_Scancode scancode) const { sendKey(scancode, false); }
    // Queues a single event, so a key that was held stays down for the game until releaseKey sends
    // the other half.
    void sendKey(SDL_Scancode scancode, bool down) const
    {
        SDL_Event event{};
        event.key.windowID = renderer->window()->implementation()->handles()->id;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
    /// The label of that name in the screen's database, or null.
    lyr::Label* screenLabel(const char* database, const std::string& name) const
    {
        // The database can be missing, for example when the screen is not loaded. The loop then
        // runs over an empty vector and the function ends with null.
        lyr::db::Database* db = renderer->database(database);
        for (lyr::db::Object* object : db ? db->queryByName(name.c_str()) : lyr::Vector<lyr::db::Object*>()) {
            // Objects of other kinds may carry the same name. The first one that is a label is
            // taken.
            if (auto* label = dynamic_cast<lyr::Label*>(object)) {
                return label;
            }
        }
        return nullptr;
    }
    bool captionShown(const char* database, int index) const
    {
        // The captions are named by number: index 2 asks for "Label2". A caption that is not
        // loaded counts as not shown, so this can be polled at any time during the run.
        lyr::Label* caption = screenLabel(database, "Label" + std::to_string(index));
        return caption && caption->visible();
    }
    std::string labelText(const char* database, const char* name) const
    {
        lyr::Label* label = screenLabel(database, name);
        // A text in place of a missing label lets the comparison in the test fail with a readable
        // message instead of following a null pointer.
        return label ? std::string(label->string()) : std::string("(no label)");
    }
    void shootAndPress(const std::string& name)
    {
        screenshot(name);
        pressKey(SDL_SCANCODE_Z);
    }

    /// The run's log lines of those priorities.
    static std::vector<std::string> linesOf(const std::string& log, std::initializer_list<const char*> priorities)
    {
        std::vector<std::string> found;
        // Goes through the log line by line without its line ends. For "[INFO] a\n[FATAL] b" and
        // the priority FATAL it cuts out positions 0 to 8, finds nothing, starts again at 9 and
        // keeps the second line.
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            // The last line may lack its line end; it then reaches to the end of the log. The
            // start set below lands one past the log's size, which ends the loop.
            if (end == std::string::npos) {
                end = log.size();
            }
            const std::string line = log.substr(start, end - start);
            for (const char* priority : priorities) {
                // The brackets are part of the search, so the bare word FATAL in a message does
                // not count as a priority.
                if (line.find(std::string("[") + priority + "]") != std::string::npos) {
                    found.push_back(line);
                }
            }
            start = end + 1;
        }
        return found;
    }

    static void expectNoCriticalLine(const Outcome& run)
    {
        // An empty or unread log would hold no critical line either, and the check below would
        // pass without having looked at anything.
        EXPECT_FALSE(run.log.empty());
        EXPECT_EQ(linesOf(run.log, {"CRITICAL", "FATAL"}), std::vector<std::string>{});
    }

    fs::path bin() const { return root / "bin"; }

    // Declared before scopedClock, which takes its address. Members are destroyed in reverse
    // order, so the clock outlives its use as the current one. It is not set back between the runs
    // of one test.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    /// The game of the run under way.
    Game* current = nullptr;
    // Empty until the first stage(), which both stage() and TearDown() use to tell whether there
    // is a copy.
    fs::path root;

private:
    fs::path m_previous_folder;
    // The picture asked for by shoot(); empty when none is wanted.
    std::string m_shot;
    int m_countdown = 0;
};

/// Runs of the program along roads through several screens, which ctest runs apart from the rest (they are long).
class FullRoad : public FullRun
{
};

TEST_F(FullRun, FromTheLoaderThroughTheTitleToTheFirstLevelsBattleAndBackThenClosingSavesTheGame)
{
    stage();
    lyr::Point2D ballAtStart;
    // Fetched at the title and used by the later stages. It belongs to the game, so it must not be
    // followed after runGame has returned.
    GameplayProcess* process = nullptr;
    // A copy and not a pointer, because its values are checked when the game no longer exists.
    game::player::Status status;
    std::string helpLine;
    const auto ballMoved = [&] {
        // Adds the distances along both axes. From (400, 300) to (412, 309) gives 12 + 9 = 21 and
        // counts as moved; tiny shifts do not.
        const lyr::Point2D now = process->ball()->body()->position();
        return std::abs(now.x() - ballAtStart.x()) + std::abs(now.y() - ballAtStart.y()) > 20;
    };
    const Outcome run = runGame(
        {}, {
                {"the loader screen", [&] { return current->loaderScreen() != nullptr; }, nullptr},
                {"the title",
                 [&] {
                     // All four are needed before a key is of use: the machine in the title, its
                     // scene drawn, the menu ready, and the keyboard not held back by a screen
                     // change.
                     return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() &&
                            settled();
                 },
                 [&] {
                     process = current->gameplayProcess();
                     pressKey(SDL_SCANCODE_Z); // "shoot" on "New game"
                 }},
                // The story: a key cuts each of the disclaimer's three reveals, one leaves it, one each screen.
                {"the disclaimer's title", [&] { return inStory(0) && disclaimerState() == 1; },
                 [&] { shootAndPress("story_disclaimer_title"); }},
                {"the disclaimer's body", [&] { return inStory(0) && disclaimerState() == 2; },
                 [&] { shootAndPress("story_disclaimer_body"); }},
                {"the disclaimer's signature", [&] { return inStory(0) && disclaimerState() == 3; },
                 [&] { shootAndPress("story_disclaimer_signature"); }},
                {"the whole disclaimer", [&] { return inStory(0) && disclaimerState() == 4; },
                 [&] { shootAndPress("story_disclaimer_all"); }},
                // The walking screens: the right binding held from the road's start to the slope.
                {"the road", [&] { return inStory(1); },
                 [&] {
                     screenshot("story_road");
                     helpLine = labelText("story1", "Help");
                     // No release follows, so Tavri keeps walking while the next stages only watch
                     // for the captions she passes.
                     holdKey(SDL_SCANCODE_RIGHT);
                 }},
                {"the road's first caption", [&] { return inStory(1) && captionShown("story1", 1); },
                 [&] { screenshot("story_road_caption1"); }},
                {"the road's second caption", [&] { return inStory(1) && captionShown("story1", 2); },
                 [&] { screenshot("story_road_caption2"); }},
                {"the road's third caption", [&] { return inStory(1) && captionShown("story1", 3); },
                 [&] { screenshot("story_road_caption3"); }},
                {"the bridge", [&] { return inStory(2); },
                 [&] {
                     screenshot("story_bridge");
                     // Still held: the window system repeats the press.
                     holdKey(SDL_SCANCODE_RIGHT);
                 }},
                {"the bridge's captions",
                 [&] { return inStory(2) && captionShown("story2", 1) && captionShown("story2", 2); },
                 [&] { screenshot("story_bridge_captions"); }},
                {"the slope", [&] { return inStory(3); },
                 [&] {
                     screenshot("story_slope");
                     holdKey(SDL_SCANCODE_RIGHT);
                 }},
                // At the way's end the cut scene begins: a key skips it.
                {"the cut scene begun", [&] { return inStory(3) && story3()->isPlaying(); },
                 [&] {
                     // The walking key is let go before the skip key is pressed, so it does not
                     // stay down into the level that follows.
                     releaseKey(SDL_SCANCODE_RIGHT);
                     shootAndPress("story_cutscene_begun");
                 }},
                {"the screen before act I",
                 [&] { return inState("playing") && process->isScreenBeforeAct() && settled(); }, nullptr},
                {"the first level running", [&] { return process->isRunning() && settled(); },
                 [&] {
                     // Taken before the battle begins, so the numbers checked below are those of a
                     // new game.
                     status = *process->getPlayerStatus();
                     ballAtStart = process->ball()->body()->position();
                     pressKey(SDL_SCANCODE_X); // "melee"
                 }},
                {"the battle with the ball moving", [&] { return process->isStartedLevelBattle() && ballMoved(); },
                 [&] { pressKey(SDL_SCANCODE_HOME); }},
                {"the title again",
                 [&] { return inState("titlescreen") && titleOnScreen() && !process->isRunning() && settled(); },
                 [&] { renderer->quit(); }},
            });

    // One for each stage of the road. A smaller number means that the run stopped early, and the
    // values read by later stages were then never set.
    EXPECT_EQ(run.reached.size(), 18u);
    EXPECT_EQ(helpLine, std::string(::keyToString(lyr::KeyLeft, 0)) + " " +
                            std::string(::keyToString(lyr::KeyRight, 0)) + ": walk");
    EXPECT_TRUE(run.loaderSeen);
    EXPECT_TRUE(run.titleShown);
    EXPECT_DOUBLE_EQ(run.highestPercent, 1.0);
    // The loader adds no name of its own, as the machine has no state before the title. The second
    // "titlescreen" comes from leaving the battle.
    EXPECT_EQ(run.states, (std::vector<std::string>{"titlescreen", "story", "playing", "titlescreen"}));
    EXPECT_EQ(status.lives, 5u);
    EXPECT_EQ(status.bombs, 3u);
    EXPECT_EQ(status.score, 0u);
    EXPECT_EQ(status.enemy_life, 12u);
    EXPECT_EQ(run.boxes, "");
    EXPECT_FALSE(run.exitOnError);
    for (const char* name : SaveNames) {
        EXPECT_TRUE(fs::exists(bin() / name)) << name;
    }
    EXPECT_NE(readFile(bin() / "progressstatus.json").find(R"("has_played_story":true)"), std::string::npos)
        << readFile(bin() / "progressstatus.json");
    expectNoCriticalLine(run);
}

TEST_F(FullRun, TheStoryWatchedToItsEndPlaysTheCutSceneThenTheFirstLevel)
{
    stage();
    GameplayProcess* process = nullptr;
    size_t sceneCount = 0;
    double loadSeenAt = -1;
    // Starting values that no valid reading gives, so a stage that never ran, or a missing sprite,
    // fails the comparison with the window's middle.
    double tavriAtStart = -1;
    double tavriAfterASecond = -1;
    const auto tavriMiddle = [this] {
        lyr::Sprite2D* sprite = current->player()->sprite();
        return sprite ? sprite->middle().x() : -1.0;
    };
    const Outcome run = runGame(
        {"--skip-loader"},
        {
            {"the title", [&] { return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() &&
                                       settled(); },
             [&] {
                 process = current->gameplayProcess();
                 pressKey(SDL_SCANCODE_Z);
             }},
            {"the disclaimer shown", [&] { return inStory(0) && disclaimerState() == 1; },
             [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the disclaimer's body", [&] { return inStory(0) && disclaimerState() == 2; },
             [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the disclaimer's signature", [&] { return inStory(0) && disclaimerState() == 3; },
             [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the whole disclaimer", [&] { return inStory(0) && disclaimerState() == 4; },
             [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the road", [&] { return inStory(1); }, [&] { holdKey(SDL_SCANCODE_RIGHT); }},
            {"the bridge", [&] { return inStory(2); }, [&] { holdKey(SDL_SCANCODE_RIGHT); }},
            {"the slope", [&] { return inStory(3); }, [&] { holdKey(SDL_SCANCODE_RIGHT); }},
            {"Tavri up the slope", [&] { return inStory(3) && story3()->isPlaying(); },
             [&] {
                 releaseKey(SDL_SCANCODE_RIGHT);
                 screenshot("cutscene_slope_top");
             }},
            {"the dark pause while the cut scene loads", [&] { return !story3()->isLoadFinished(); },
             [&] {
                 // Used as a mark that this stage ran and not as a time.
                 loadSeenAt = 1;
                 // Read here because the picture comes back in the next stages; after the run
                 // there would be nothing left to count.
                 sceneCount = renderer->scenes().size();
                 screenshot("cutscene_dark");
             }},
            {"the gate in light", [&] { return story3()->isLoadFinished() && !renderer->scenes().empty(); },
             [&] { clock.advance(0); }},
            {"the gate fully shown", [&] { return countdown(40); }, [&] { screenshot("cutscene_gate"); }},
            {"the screen before act I", [&] { return inState("playing") && process->isScreenBeforeAct() && settled(); },
             [&] { screenshot("cutscene_before_act"); }},
            {"the first level", [&] { return process->isRunning() && settled(); },
             [&] { tavriAtStart = tavriMiddle(); }},
            {"a second into it", [&] { return countdown(20); },
             [&] {
                 tavriAfterASecond = tavriMiddle();
                 screenshot("story_first_level");
                 renderer->quit();
             }},
        });
    EXPECT_EQ(run.reached.size(), 15u);
    // A new level stands Tavri in the window's middle, wherever the story's walk left her.
    EXPECT_NEAR(tavriAtStart, 400.0, 1.0);
    // The walking key was released on the slope. If the press had been carried over into the
    // level, she would have left the middle within these 20 frames.
    EXPECT_NEAR(tavriAfterASecond, 400.0, 1.0);
    EXPECT_EQ(loadSeenAt, 1);
    EXPECT_EQ(sceneCount, 0u) << "the screen goes dark while the cut scene loads";
    EXPECT_EQ(run.boxes, "");
    expectNoCriticalLine(run);
}

// Level 1-1 reached through the story and left with the pause menu's "Save and return to title"; then the title's
// story entry twice: the second story is skipped while the cut scene's tree loads, the third during the rumble
// before that load. Each time the walking screens look as the first time and Tavri walks through them, and each
// skip returns to the title with the story's trees unloaded.
TEST_F(FullRoad, TheStoryAfterLeavingTheFirstLevelThenSkippedDuringAndBeforeTheCutScenesLoad)
{
    stage();
    GameplayProcess* process = nullptr;
    // Corners of the road and the bridge, away from Tavri and the captions.
    const std::vector<std::array<int, 2>> points = {{20, 580}, {780, 580}, {400, 590}, {20, 300}, {780, 300}};
    std::vector<gametesting::RGB> read;
    // The colours of the first showing, kept at screen - 1: the road at 0 and the bridge at 1.
    std::vector<std::vector<gametesting::RGB>> firstLook(2);
    std::vector<std::string> skips;
    bool loaderStarted = false;
    const auto storyTreesGone = [this] {
        return renderer->tree("story_base") == nullptr && renderer->tree("story_cutscene") == nullptr;
    };
    // The disclaimer's four reveals, each cut short by a key; the walking screens, each read on arrival and
    // compared with its first showing, walked through with the right arrow held.
    const auto story = [&](int time) {
        // Builds the ten stages of one way through the story: four for the disclaimer, two for
        // each of the two walking screens, and two for the slope. They run long after this
        // function has returned, so the loop variables and time are captured by value, while the
        // test's own variables are captured by reference and outlive the run.
        std::vector<Stage> stages;
        for (unsigned int state = 1; state <= 4; ++state) {
            stages.push_back({"the disclaimer", [this, state] { return inStory(0) && disclaimerState() == state; },
                              [this] { pressKey(SDL_SCANCODE_Z); }});
        }
        for (unsigned int screen = 1; screen <= 2; ++screen) {
            stages.push_back({"a walking screen", [this, screen] { return inStory(screen) && countdown(4); },
                              [&, screen, time] {
                                  // Emptied before the request, so that the next stage cannot take
                                  // the colours of an earlier screen for the new ones.
                                  read.clear();
                                  readPixels(points, &read);
                                  screenshot("story_" + std::to_string(time) + "_screen_" + std::to_string(screen));
                              }});
            stages.push_back({"its picture read", [&read] { return !read.empty(); },
                              [&, screen, time] {
                                  if (time == 1) {
                                      firstLook[screen - 1] = read;
                                  } else {
                                      // An ASSERT leaves only this lambda and not the test. It
                                      // stands in front of the loop because the loop uses the same
                                      // index for both vectors.
                                      ASSERT_EQ(read.size(), points.size());
                                      for (size_t i = 0; i < points.size(); ++i) {
                                          for (int c = 0; c < 3; ++c) {
                                              // A difference of up to 6 in a channel of 0 to 255
                                              // is let through; a screen that came back dark or
                                              // with another background is not.
                                              EXPECT_NEAR(read[i][c], firstLook[screen - 1][i][c], 6)
                                                  << "story " << time << ", screen " << screen << ", point " << i;
                                          }
                                      }
                                  }
                                  // Walking begins only after the picture has been read, so that
                                  // Tavri and the view are where the screen put them in every
                                  // showing.
                                  holdKey(SDL_SCANCODE_RIGHT);
                              }});
        }
        stages.push_back({"the slope", [this] { return inStory(3); }, [this] { holdKey(SDL_SCANCODE_RIGHT); }});
        stages.push_back({"Tavri at the top", [this] { return inStory(3) && story3()->isPlaying(); },
                          [this] { releaseKey(SDL_SCANCODE_RIGHT); }});
        return stages;
    };
    std::vector<Stage> road = {
        {"the title", [&] { return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() &&
                                   settled(); },
         [&] {
             process = current->gameplayProcess();
             pressKey(SDL_SCANCODE_Z);
         }},
    };
    const auto append = [&road](std::vector<Stage> stages) {
        // Takes its list by value, so the stages can be moved to the end of the road.
        for (Stage& stage : stages) {
            road.push_back(std::move(stage));
        }
    };
    append(story(1));
    append({
        {"the first level", [&] { return process->isRunning() && settled(); }, [&] { pressKey(SDL_SCANCODE_X); }},
        {"its battle", [&] { return process->isStartedLevelBattle() && countdown(10); },
         [&] { pressKey(SDL_SCANCODE_P); }},
        {"the pause menu", [&] { return process->pauseMenu()->isShown() && !process->pauseMenu()->isOpening(); },
         [&] {
             pressKey(SDL_SCANCODE_DOWN);
             pressKey(SDL_SCANCODE_DOWN);
             pressKey(SDL_SCANCODE_Z);
         }},
        {"the title after saving",
         [&] { return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() && settled(); },
         [&] {
             // Leaving through the pause menu is expected to have stored the game.
             EXPECT_TRUE(current->canBeContinued());
             pressKey(SDL_SCANCODE_DOWN);
             pressKey(SDL_SCANCODE_DOWN);
         }},
        {"the story entry", [&] { return current->mainMenu()->currentIndex() == 2; },
         [&] { pressKey(SDL_SCANCODE_Z); }},
    });
    append(story(2));
    append({
        {"the cut scene's tree loading", [&] { return story3()->isLoaderRunning() || !story3()->isLoadFinished(); },
         [&] {
             // The order of these notes is compared after the run and shows that each of the two
             // skips was made at its own point.
             skips.push_back("during the load");
             pressKey(SDL_SCANCODE_Z);
         }},
        {"the title after the second story",
         [&] { return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() && settled(); },
         [&] {
             EXPECT_TRUE(storyTreesGone());
             // The selection is still on the story entry, so one press starts the third story
             // without moving again.
             EXPECT_EQ(current->mainMenu()->currentIndex(), 2u);
             pressKey(SDL_SCANCODE_Z);
         }},
    });
    append(story(3));
    append({
        {"the rumble before the load", [&] { return story3()->isPlaying(); },
         [&] {
             skips.push_back("before the load");
             pressKey(SDL_SCANCODE_Z);
         }},
        {"the title after the third story",
         [&] {
             // The condition doubles as a watch: in each frame it remembers whether the loader was
             // running. The last part keeps it polling for 40 frames on the title, two seconds of
             // game time, so a load that started late would be noticed too.
             loaderStarted = loaderStarted || story3()->isLoaderRunning();
             return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() && settled() &&
                    countdown(40);
         },
         [&] {
             EXPECT_TRUE(storyTreesGone());
             renderer->quit();
         }},
    });
    // 40 stages in all: the title, three stories of ten, and nine between and after them. The
    // number is taken from the road so that it follows any change to it.
    const size_t stages = road.size();
    const Outcome run = runGame({"--skip-loader"}, road);
    EXPECT_EQ(run.reached.size(), stages) << (run.reached.empty() ? std::string() : run.reached.back());
    EXPECT_EQ(skips, (std::vector<std::string>{"during the load", "before the load"}));
    EXPECT_FALSE(loaderStarted) << "the third story's skip came before the load";
    EXPECT_EQ(run.boxes, "");
    expectNoCriticalLine(run);
}

TEST_F(FullRun, TheCommandLineShortcutsAndLeavingDuringLoading)
{
    // The rows are built before any game exists. Their functions therefore take the fixture and
    // look up current when they are called, not when the table is made.
    const auto loading = [](FullRun* t) { return t->current->loaderScreen() != nullptr; };
    const auto close = [](FullRun* t) { t->renderer->quit(); };
    struct Row
    {
        const char* name;
        std::vector<const char*> arguments;
        /// Reached, then leave runs.
        std::function<bool(FullRun*)> reached;
        std::function<void(FullRun*)> leave;
        // What the run must have shown: whether a loader screen existed, and below it whether the
        // title was drawn.
        bool loader;
        bool title;
        /// The machine starts in "titlescreen" when the game's input is installed.
        std::vector<std::string> states;
    };
    const Row rows[] = {
        {"--load0-0 opens the first level without the title", {"--load0-0"},
         [](FullRun* t) { return t->current->gameplayProcess()->isRunning() && t->settled(); }, close, false, false,
         {"titlescreen", "playing"}},
        {"--skip-loader opens the title without the loader", {"--skip-loader"},
         [](FullRun* t) { return t->inState("titlescreen") && t->titleOnScreen() && t->settled(); }, close, false,
         true, {"titlescreen"}},
        // The worker is still loading when the close or the key arrives: the game ends without entering the title.
        {"the window closed during loading", {}, loading, close, true, false, {}},
        {"Esc during loading", {}, loading, [](FullRun* t) { t->pressKey(SDL_SCANCODE_ESCAPE); }, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from its own copy, so the config.json checked below was written by that
        // row's run, even when it was closed during loading.
        stage();
        const Outcome run = runGame(row.arguments, {{row.name, [this, &row] { return row.reached(this); },
                                                    [this, &row] { row.leave(this); }}});
        EXPECT_EQ(run.reached.size(), 1u);
        EXPECT_EQ(run.loaderSeen, row.loader);
        EXPECT_EQ(run.titleShown, row.title);
        EXPECT_EQ(run.states, row.states);
        EXPECT_EQ(run.boxes, "");
        EXPECT_FALSE(run.exitOnError);
        EXPECT_TRUE(fs::exists(bin() / "config.json"));
        expectNoCriticalLine(run);
    }
}

TEST_F(FullRun, LeavingWhileAStartUpScriptRunsForeverEndsTheGameAtOnce)
{
    // The loader's worker is inside main.js, which never ends: leaving asks the worker to stop, which interrupts
    // the script, instead of waiting for the script time limit (30 s).
    const auto inMainScript = [](FullRun* t) {
        game::LoaderScreen* loader = t->current->loaderScreen();
        // The loader exists for a part of the run only; outside it the answer is no and the poll
        // goes on.
        if (!loader) {
            return false;
        }
        // The worker can add lines while this thread reads them, so the lock is kept over the
        // whole loop, including the early return.
        lyr::ScopedLock lock(&(loader->*gametesting::Exposed<LoaderLogMutex>::member));
        for (const auto& entry : loader->*gametesting::Exposed<LoaderEntries>::member) {
            if (std::string(entry.second.c_str()) == "Loading main.js") {
                return true;
            }
        }
        return false;
    };
    struct Row
    {
        const char* name;
        std::function<void(FullRun*)> leave;
    };
    const Row rows[] = {
        {"Esc", [](FullRun* t) { t->pressKey(SDL_SCANCODE_ESCAPE); }},
        {"the window closed", [](FullRun* t) { t->renderer->quit(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stage();
        // Written after stage(), which would replace it, and before the run that loads it.
        writeFile(root / "scripts" / "main.js", "while (true) {}\n");
        std::chrono::steady_clock::time_point left;
        const Outcome run = runGame({}, {{"the worker in main.js", [&] { return inMainScript(this); },
                                          [&] {
                                              // The time is taken before the leaving action, so
                                              // the measured span includes the handling of the key
                                              // or of the close.
                                              left = std::chrono::steady_clock::now();
                                              row.leave(this);
                                          }}});
        // Runs up to the return of runGame, so it covers the worker's stop, the destruction of the
        // game and the reset of the renderer, and not just the end of the main loop.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - left).count();
        EXPECT_EQ(run.reached.size(), 1u);
        // It ends at once (well within a second on an idle machine); the bound leaves room for a loaded one while
        // still catching a wait for the script's 30-second limit.
        EXPECT_LT(seconds, 5.0) << "the game ended " << seconds << " s after the user left";
        EXPECT_FALSE(run.titleShown);
        EXPECT_EQ(run.boxes, "");
        EXPECT_FALSE(run.exitOnError);
        expectNoCriticalLine(run);
    }
}

picojson::value jsonPoint(double x, double y)
{
    picojson::object point;
    point["x"] = picojson::value(x);
    point["y"] = picojson::value(y);
    return picojson::value(point);
}

/// A game saved at 800 x 600 in the first level with 300 bullets of the four types in rows over the field, falling
/// at several speeds: every third wobbling, and of every ten one homing, one crossing and one circling.
std::string savedGameFullOfBullets()
{
    picojson::array bullets;
    for (int i = 0; i < 300; ++i) {
        picojson::object bullet;
        // 20 bullets to a row and 15 rows. The integer division in y picks the row: bullet 0
        // stands at (30, 590), bullet 20 at (30, 570) and bullet 299 at (742.5, 310), so all of
        // them are inside 800 x 600.
        const double x = 30 + (i % 20) * 37.5;
        const double y = 590 - (i / 20) * 20;
        bullet["type"] = picojson::value(static_cast<double>(i % 4));
        bullet["position"] = jsonPoint(x, y);
        // Spreads the starting times over 0 to 999: bullet 142 has 994 and bullet 143, from 1001,
        // begins again at 1. Bullets side by side are so not in step.
        bullet["initial_time"] = picojson::value(static_cast<double>(i * 7 % 1000));
        // Sideways from -3 to 3 and downwards from -50 to -90. Bullet 13 gets (3, -80): 13 % 7 is
        // 6, less 3, and 13 % 5 is 3.
        bullet["constant_part"] = jsonPoint(i % 7 - 3, -(50 + i % 5 * 10));
        bullet["amplitude"] = i % 3 == 0 ? jsonPoint(40, 0) : jsonPoint(0, 0);
        bullet["period_part"] = jsonPoint(1200, 1);
        bullet["initial_phase_part"] = jsonPoint(0, 0);
        bullet["angle"] = picojson::value(0.0);
        picojson::object state;
        // The three special kinds take 30 bullets each. The other 210 leave this object empty and
        // are stored below with a JSON null as their state.
        if (i % 10 == 1) {
            state["name"] = picojson::value("HomingBehaviour");
            state["speed_x"] = picojson::value(15.0);
        } else if (i % 10 == 5) {
            state["name"] = picojson::value("CrossedBehaviour");
            state["x_range"] = picojson::value(80.0);
            // The spawn point is the bullet's own place, so its path begins where the bullet
            // stands.
            state["spawn_x"] = picojson::value(x);
            state["spawn_y"] = picojson::value(y);
        } else if (i % 10 == 7) {
            state["name"] = picojson::value("CircleAndLatchBehaviour");
            state["spawn_point"] = jsonPoint(x, y);
            state["time"] = picojson::value(0.0);
            state["radius"] = picojson::value(30.0);
            state["time_limit"] = picojson::value(1500.0);
            state["latched"] = picojson::value(false);
            state["speed"] = picojson::value(150.0);
        }
        bullet["state"] = state.empty() ? picojson::value() : picojson::value(state);
        bullets.emplace_back(bullet);
    }
    picojson::object saved;
    saved["valid"] = picojson::value(true);
    saved["has_played_story"] = picojson::value(true);
    saved["level"] = picojson::value(0.0);
    saved["life_count"] = picojson::value(5.0);
    saved["bomb_count"] = picojson::value(3.0);
    saved["score"] = picojson::value(0.0);
    picojson::object resolution;
    resolution["width"] = picojson::value(800.0);
    resolution["height"] = picojson::value(600.0);
    // The positions in this save are meant for this size, and it is stored along with them.
    saved["save_resolution"] = picojson::value(resolution);
    saved["player_position"] = jsonPoint(400, 48);
    picojson::object ball;
    ball["position"] = jsonPoint(150, 200);
    // A speed of 200 in all, as 120 and 160 are the sides of a 3-4-5 triangle.
    ball["speed"] = jsonPoint(120, 160);
    ball["angle"] = picojson::value(0.0);
    ball["angle_speed"] = picojson::value(0.0);
    saved["ball"] = picojson::value(ball);
    saved["bullets"] = picojson::value(bullets);
    return picojson::value(saved).serialize();
}

TEST_F(FullRun, AContinuedLevelFullOfBulletsHoldsThemUntilTheBattleThenTheyFlyAndGraze)
{
    stage();
    // Has to follow stage(), which clears the folder, and come before the run, so that the title
    // already offers the saved game.
    writeFile(bin() / "progressstatus.json", savedGameFullOfBullets());
    GameplayProcess* process = nullptr;
    std::vector<lyr::Point2D> restored;
    size_t restoredCount = 0;
    size_t flying = 0;
    size_t moved = 0;
    uint32_t lives = 0;
    uint32_t score = 0;
    int framesInBattle = 0;
    // The places in the order in which the registry lists the bullets. The comparisons below go by
    // that order and not by any identity of a bullet.
    const auto positions = [&] {
        std::vector<lyr::Point2D> all;
        for (const auto& [type, bullet] : process->bulletRegistry()->activeBullets()) {
            all.push_back(bullet->position());
        }
        return all;
    };
    const Outcome run = runGame(
        {}, {
                {"the title with Continue",
                 [&] {
                     return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() &&
                            settled() && current->canBeContinued();
                 },
                 [&] {
                     process = current->gameplayProcess();
                     pressKey(SDL_SCANCODE_Z); // "shoot" on "Continue"
                 }},
                {"the continued level running", [&] { return process->isRunning() && settled(); },
                 [&] {
                     // Taken in the first frame in which the level runs and takes keys, as the
                     // state to compare with.
                     restored = positions();
                     restoredCount = restored.size();
                 }},
                {"the bullets still before the battle", [&] { return true; },
                 [&] {
                     // This stage is always ready, so it runs exactly one frame after the last.
                     // Comparing the vectors whole also catches a bullet that was added or lost.
                     EXPECT_EQ(positions(), restored) << "restored bullets wait for the battle";
                     lives = process->getPlayerStatus()->lives;
                     pressKey(SDL_SCANCODE_X); // "melee" starts the battle
                 }},
                {"a second of battle",
                 [&] { return process->isStartedLevelBattle() && ++framesInBattle > 20; },
                 [&] {
                     const std::vector<lyr::Point2D> now = positions();
                     flying = now.size();
                     // Bullets may have left the field or joined it by now, so only the length
                     // both lists share is compared.
                     for (size_t i = 0; i < std::min(now.size(), restored.size()); ++i) {
                         moved += now[i] != restored[i] ? 1 : 0;
                     }
                     screenshot("bullets_in_play");
                 }},
                {"a graze or a hit",
                 [&] {
                     // Either event shows that bullets and player meet: a graze raises the score
                     // and a hit costs a life. Which comes first is left open.
                     const game::player::Status* status = process->getPlayerStatus();
                     return status->score > 0 || status->lives < lives;
                 },
                 [&] {
                     score = process->getPlayerStatus()->score;
                     renderer->quit();
                 }},
            });

    EXPECT_EQ(run.reached.size(), 5u);
    // Also holds when a hit ended the wait and the score is still 0.
    EXPECT_EQ(score % 5, 0u) << "5 points a graze";
    EXPECT_EQ(restoredCount, 300u);
    EXPECT_GT(flying, 200u) << "most bullets still fly after a second";
    EXPECT_GT(moved, flying / 2) << "the battle set them flying";
    EXPECT_EQ(run.boxes, "");
    EXPECT_FALSE(run.exitOnError);
    expectNoCriticalLine(run);
}

/// The state of a speech box of the player.
widgets::CommonDialogueState* box(GameplayProcess* process, unsigned int index)
{
    // Null when the widget's state is of another class. It is looked up anew on each call, so no
    // pointer is kept over a change of phrase.
    return dynamic_cast<widgets::CommonDialogueState*>(process->dialogue()->widget(index)->state());
}

TEST_F(FullRun, TheSecondActOpensWithTheKeepersGreetingThatKeysSkipBeforeTheBattle)
{
    stage();
    GameplayProcess* process = nullptr;
    bool typingSound = false;
    lyr::AColor tavriColor;
    const Outcome run = runGame(
        {"--load1-0"},
        {
            {"the Keeper's phrase typing",
             [&] {
                 // The level is opened straight from the command line and no title stage comes
                 // first, so the process is fetched in this first condition.
                 process = current->gameplayProcess();
                 return process->isRunning() && process->dialogue()->phraseIndex() == 0 &&
                        process->dialogue()->widget(0)->phrasePlaying() && box(process, 0)->typingSound();
             },
             [&] {
                 // Kept outside the game because the sound's state is gone by the time it is
                 // checked.
                 typingSound = true;
                 EXPECT_TRUE(process->isInBossCutScene());
             }},
            {"the Keeper's phrase waiting with its cursor", [&] { return box(process, 0)->cursor()->active(); },
             [&] {
                 EXPECT_EQ(box(process, 0)->phraseLabel()->string(),
                           "You climbed the stairs at last. The tower does not like guests.");
                 EXPECT_EQ(box(process, 0)->nameLabel()->string(), "Keeper");
                 screenshot("dialogue_in_play_open");
                 pressKey(SDL_SCANCODE_Z); // "shoot" skips
             }},
            {"Tavri's phrase waiting in the lower box",
             [&] { return process->dialogue()->phraseIndex() == 1 && box(process, 1)->cursor()->active(); },
             [&] {
                 // Copied now, while the label exists; the comparison comes after the run.
                 tavriColor = box(process, 1)->phraseLabel()->color();

                 EXPECT_EQ(box(process, 1)->phraseLabel()->string(), "Then it should not have taken the ball.");
                 screenshot("dialogue_in_play_yellow");
                 pressKey(SDL_SCANCODE_Z);
             }},
            {"the third phrase typing", [&] { return process->dialogue()->phraseIndex() == 2; },
             [&] {
                 EXPECT_FALSE(box(process, 0)->cursor()->active());
                 pressKey(SDL_SCANCODE_LEFT); // any key cuts it short and closes the boxes
             }},
            {"the boxes gone and the flag clear",
             [&] {
                 // The boxes count as gone when the first one is no longer found in its scene, for
                 // which findLayer gives -1. The flag has to be clear as well, and a missing scene
                 // keeps the stage waiting.
                 lyr::Scene* scene = process->dialogue()->widget(0)->scene();
                 return !process->isInBossCutScene() && scene && scene->findLayer(process->dialogue()->widget(0)) == -1;
             },
             [&] {
                 // The key that closed the dialogue must not start the battle as well; that takes
                 // a key of its own.
                 EXPECT_FALSE(process->isStartedLevelBattle());
                 EXPECT_EQ(process->dialogue()->phraseIndex(), 2);
                 pressKey(SDL_SCANCODE_X); // "melee" starts the battle
             }},
            {"the battle", [&] { return process->isStartedLevelBattle(); }, [&] { renderer->quit(); }},
        });
    EXPECT_EQ(run.reached.size(), 6u);
    EXPECT_TRUE(typingSound);
    EXPECT_EQ(tavriColor, lyr::AColor(255, 255, 0, 0)) << "the hint \"yellow\"";
    EXPECT_EQ(run.boxes, "");
    EXPECT_FALSE(run.exitOnError);
    expectNoCriticalLine(run);
}

/// The first half of the file in its place.
void cutInHalf(const fs::path& file)
{
    // The text is read whole before the same file is written. Half of a JSON file lacks its
    // closing brackets and half of a PNG lacks its end, so either can be opened but not fully
    // read.
    const std::string text = readFile(file);
    // Half of an empty file would be the same file, and the row would then test nothing. The check
    // leaves this helper only, and the failure still marks the test.
    ASSERT_FALSE(text.empty()) << file;
    writeFile(file, text.substr(0, text.size() / 2));
}

TEST_F(FullRun, EachBrokenFileEndsTheGameWithItsMessage)
{
    struct Row
    {
        const char* name;
        std::vector<const char*> arguments;
        // Called on the fresh copy between stage() and the run.
        std::function<void(const fs::path& root)> breakIt;
        /// The one message box: its beginning.
        const char* box;
        /// Parts of lines the log holds, in this order.
        std::vector<const char*> logged;
    };
    // The beginning shared by the rows without the loader whose fonts or core images fail. Behind
    // the loader the same damage leads to a different box, which is why several faults have two
    // rows.
    const char* const resources = "[error] Cannot load game resources from sounds.json and resources.json!: ";
    const Row rows[] = {
        {"chapters.json cut in half, without the loader", {"--skip-loader"},
         [](const fs::path& root) { cutInHalf(root / "bin" / "chapters.json"); },
         "[error] Cannot load chapters.json: Unable to start game\n", {"[FATAL] Cannot load chapters.json"}},
        {"chapters.json cut in half, behind the loader", {},
         [](const fs::path& root) { cutInHalf(root / "bin" / "chapters.json"); },
         "[error] Error!: Cannot load chapters.json\n", {"[FATAL] Cannot load chapters.json"}},
        {"fonts.json not JSON, without the loader", {"--skip-loader"},
         [](const fs::path& root) { writeFile(root / "bin" / "fonts.json", "fonts, as a list"); }, resources,
         {}},
        {"fonts.json not JSON, behind the loader", {},
         [](const fs::path& root) { writeFile(root / "bin" / "fonts.json", "fonts, as a list"); },
         "[error] Error!: Failed to load fonts! Check if fonts.json is correct JSON file or does files from it "
         "exist in game directory\n",
         {}},
        {"a PNG of the core list cut in half, without the loader", {"--skip-loader"},
         [](const fs::path& root) { cutInHalf(root / "bin" / "resources" / "images" / "ball.png"); }, resources,
         {"[FATAL] Failed to load resources_core.json: "}},
        {"a PNG of the core list cut in half, behind the loader", {},
         [](const fs::path& root) { cutInHalf(root / "bin" / "resources" / "images" / "ball.png"); },
         "[error] Error!: Failed to load resources_core.json: ", {"[FATAL] Failed to load resources_core.json: "}},
        {"init.js with a syntax error", {"--skip-loader"},
         [](const fs::path& root) { writeFile(root / "scripts" / "init.js", "var game = {;"); },
         "[error] Error: Failed to evaluate init.js: SyntaxError",
         {"[FATAL] Failed to evaluate init.js: SyntaxError"}},
        {"main.js with a syntax error", {"--skip-loader"},
         [](const fs::path& root) { writeFile(root / "scripts" / "main.js", "include(\"hooks.js\""); },
         "[error] Error!: Failed to initialize context\n", {}},
        {"the first level's database cut in half", {"--load0-0"},
         [](const fs::path& root) { cutInHalf(root / "levels" / "1-1.json"); },
         "[error] Loading level error: Failed to load level: ../levels/1-1.json\n",
         {"[CRITICAL] The level ../levels/1-1.json did not load: ../levels/1-1.json is not valid JSON",
          "[CRITICAL] Game::run(): Loading level error: Failed to load level: ../levels/1-1.json\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stage();
        row.breakIt(root);
        // The road is empty: no stage closes the game, so it has to end by itself. If it stays
        // open, runGame reports that after a minute.
        const Outcome run = runGame(row.arguments, {});

        // rfind with position 0 looks at the very beginning only, so this is a test for a prefix.
        // What follows it, such as the details of a syntax error, may vary.
        EXPECT_EQ(run.boxes.rfind(row.box, 0), 0u) << run.boxes;
        // Searching from position 1 skips the beginning of the first box, so any find is a second
        // one.
        EXPECT_EQ(run.boxes.find("[error] ", 1), std::string::npos) << "one box: " << run.boxes;
        size_t from = 0;
        size_t criticalExpected = 0;
        for (const char* line : row.logged) {
            // Each search starts where the last line was found, which checks the order as well as
            // the presence. After a miss the position stays, so the remaining lines are still
            // looked for.
            const size_t at = run.log.find(line, from);
            EXPECT_NE(at, std::string::npos) << line;
            from = at == std::string::npos ? from : at;
            // Counts how many of the row's lines are CRITICAL: two for the broken level and none
            // for the rows that log FATAL or nothing.
            criticalExpected += std::string(line).rfind("[CRITICAL]", 0) == 0 ? 1 : 0;
        }
        EXPECT_FALSE(run.titleShown);
        // The CRITICAL lines are those the row expects.
        EXPECT_EQ(linesOf(run.log, {"CRITICAL"}).size(), criticalExpected) << run.log;
    }
}

} // namespace

TEST_F(FullRun, AScoreThatEarnsARowIsNamedOnTheHighscoreScreenThenTheScreenLeavesForTheTitle)
{
    struct Row
    {
        const char* name;
        const char* resolution;
        std::vector<const char*> arguments;
    };
    const Row rows[] = {
        {"800x600", "800X600", {"--skip-loader"}},
        {"1280x720", "1280X720", {"--skip-loader"}},
        {"800x600_keyboard", "800X600", {"--skip-loader", "--use-virtual-keyboard"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stage();
        // The game reads its size at the start, so the file is written before the run. The row for
        // 1280 x 720 gives {"resolution":"1280X720"}.
        writeFile(bin() / "config.json", std::string(R"({"resolution":")") + row.resolution + R"("})");
        const std::string prefix = std::string("fullrun_highscores_") + row.name;
        int frames = 0;
        // Makes a condition that counts frames in the shared variable, which an earlier stage sets
        // to 0. Without a reset the count goes on: after(8) is met in the eighth frame, and
        // after(9) in the very next one.
        const auto after = [&frames](int count) {
            return [&frames, count] { return ++frames >= count; };
        };
        const Outcome run = runGame(
            row.arguments,
            {
                {"the title", [&] { return inState("titlescreen") && titleOnScreen() && settled(); },
                 [&] {
                     watchFrames();
                     // The score is handed in directly and the screen opened by a call, so no
                     // level has to be played to get here.
                     current->highscore()->submitHighscore(75);
                     current->enterHighscoreScreen();
                 }},
                {"the highscore screen", [&] { return inState("highscores") && settled(); },
                 [&] {
                     frames = 0;
                     shoot(prefix + "_typing");
                 }},
                {"400 ms later", after(8), [&] { shoot(prefix + "_typing_400ms"); }},
                {"typed", after(9),
                 [&] {
                     if (row.arguments.size() > 1) {
                         // The on-screen keyboard from its first key with the arrows and shoot (Z): Caps Lock,
                         // T, A, V, R, I, then Enter.
                         const auto go = [this](SDL_Scancode key, int times) {
                             // One press and release per step; the 36 presses of the whole list
                             // are queued within a single frame and handled in this order.
                             for (int i = 0; i < times; ++i) {
                                 pressKey(key);
                             }
                         };
                         // The moves follow the rows of a QWERTY keyboard. T is four to the right
                         // of the first letter in its row; one down and four left is A; one down
                         // and three right is V; two up is R in the same column; four right is I.
                         // Three down then leads to Enter. A change in the keyboard's layout needs
                         // other numbers here.
                         const struct
                         {
                             SDL_Scancode key;
                             int times;
                         } steps[] = {{SDL_SCANCODE_DOWN, 4}, {SDL_SCANCODE_Z, 1},  {SDL_SCANCODE_UP, 3},
                                      {SDL_SCANCODE_RIGHT, 4}, {SDL_SCANCODE_Z, 1},  {SDL_SCANCODE_DOWN, 1},
                                      {SDL_SCANCODE_LEFT, 4},  {SDL_SCANCODE_Z, 1},  {SDL_SCANCODE_DOWN, 1},
                                      {SDL_SCANCODE_RIGHT, 3}, {SDL_SCANCODE_Z, 1},  {SDL_SCANCODE_UP, 2},
                                      {SDL_SCANCODE_Z, 1},     {SDL_SCANCODE_RIGHT, 4}, {SDL_SCANCODE_Z, 1},
                                      {SDL_SCANCODE_DOWN, 3},  {SDL_SCANCODE_Z, 1}};
                         for (const auto& step : steps) {
                             go(step.key, step.times);
                         }
                         return;
                     }
                     for (const auto& [key, text] : {std::pair{SDL_SCANCODE_T, "T"}, std::pair{SDL_SCANCODE_A, "A"},
                                                     std::pair{SDL_SCANCODE_V, "V"}, std::pair{SDL_SCANCODE_R, "R"},
                                                     std::pair{SDL_SCANCODE_I, "I"}}) {
                         // Sends the key press as well as the text, because the name is made from
                         // the typed text and not from the key.
                         typeKey(key, text);
                     }
                     pressKey(SDL_SCANCODE_RETURN);
                 }},
                {"named", [&] { return !current->highscore()->isEditing(); },
                 [&] {
                     // Starts the count for the next stage, which lets a frame with the finished
                     // name be drawn before the key that leaves the screen.
                     frames = 0;
                     shoot(prefix + "_named");
                 }},
                {"a frame later", after(2), [&] { pressKey(SDL_SCANCODE_X); }},
                {"the title again", [&] { return inState("titlescreen") && titleOnScreen() && settled(); },
                 [&] { renderer->quit(); }},
            });
        EXPECT_EQ(run.reached.size(), 7u);
        EXPECT_EQ(run.states, (std::vector<std::string>{"titlescreen", "highscores", "titlescreen"}));
        EXPECT_EQ(run.boxes, "");
        const std::string file = readFile(bin() / "highscores.json");
        const size_t named = file.find("\"TAVRI\"");
        // Ends the test if the name is missing, since the count below needs its position.
        ASSERT_NE(named, std::string::npos) << file;
        // Fifth: four rows' names above its own.
        size_t namesUpToIt = 0;
        // Counts the "name" keys that stand before the player's own value, his key included: the
        // first row would give 1, the fifth gives 5. When no key is left, find returns npos, which
        // is larger than any position, and the loop ends.
        for (size_t at = file.find("\"name\""); at < named; at = file.find("\"name\"", at + 1)) {
            ++namesUpToIt;
        }
        EXPECT_EQ(namesUpToIt, 5u) << file;
        EXPECT_NE(file.find("\"score\": 75"), std::string::npos) << file;
        expectNoCriticalLine(run);
    }
}

TEST_F(FullRoad, AfterARestartAtAnotherResolutionTheTitleShowsItsSelectedEntry)
{
    // The bar under the selected first entry, and the same place on the second entry's row, which has none.
    const auto barPoints = [this] {
        // Read from the menu at the time of the call, because the entries lie elsewhere at another
        // resolution. A fixed pair of points would miss the bar in the second run.
        const auto& entries = current->mainMenu()->entries();
        const lyr::Rect2D bar = entries[0]->underlay()->area();
        const lyr::Rect2D next = entries[1]->label()->area();
        const auto middleY = [](const lyr::Rect2D& area) { return (area[0].y() + area[2].y()) / 2; };
        // Six pixels in from the bar's left edge, whichever of the two opposite corners holds it:
        // corners at 300 and 500 give 306. The same x is used on the second row, so the two points
        // differ only in height.
        const int x = static_cast<int>(std::min(bar[0].x(), bar[2].x())) + 6;
        return std::vector<std::array<int, 2>>{{x, static_cast<int>(middleY(bar))},
                                               {x, static_cast<int>(middleY(next))}};
    };
    const auto distinct = [](const std::vector<gametesting::RGB>& colours) {
        // An empty or partial read is no proof of a bar.
        if (colours.size() != 2) {
            return false;
        }
        int difference = 0;
        for (int c = 0; c < 3; ++c) {
            difference += std::abs(colours[0][c] - colours[1][c]);
        }
        // The differences of the three channels are added up. (200, 100, 50) and (180, 90, 40)
        // give 20 + 10 + 10 = 40, which is not yet enough.
        return difference > 40;
    };
    const auto titleSettled = [this] {
        return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() && settled() &&
               countdown(10);
    };
    // Moves the selection of the menu to the row, a key every other frame; true once there.
    const auto selectRow = [this](game::menu::Menu* menu, unsigned int row) {
        if (menu->currentIndex() == row) {
            return true;
        }
        // Between two presses lies a frame without one, so the menu can handle a key before its
        // row is read again. With a press in every frame the selection could run past the row.
        if (countdown(2)) {
            pressKey(menu->currentIndex() < row ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
        }
        return false;
    };
    stage();
    std::vector<gametesting::RGB> colours;
    // Both rows are found once the options menu is open. The later conditions read them by
    // reference and so see the values found there.
    unsigned int resolutionRow = 0;
    unsigned int saveRow = 0;
    const Outcome first = runGame(
        {"--skip-loader"},
        {
            {"the title at 800 x 600", titleSettled,
             [&] {
                 colours.clear();
                 readPixels(barPoints(), &colours);
             }},
            {"its bar read", [&] { return !colours.empty(); },
             [&] {
                 EXPECT_EQ(current->mainMenu()->currentIndex(), 0u);
                 EXPECT_TRUE(distinct(colours)) << "the selected entry's bar at 800 x 600";
             }},
            {"Options selected", [&] { return selectRow(current->mainMenu(), 3); }, [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the options", [&] { return inState("options") && settled(); },
             [&] {
                 game::OptionsMenu* options = current->optionsMenu();
                 for (unsigned int i = 0; i < options->itemCount(); ++i) {
                     // Goes by the item's class and not by its text or a fixed place, so the row
                     // is found even if items are added above it.
                     resolutionRow = dynamic_cast<game::menu::ResolutionSetting*>(options->item(i)) ? i : resolutionRow;
                 }
                 saveRow = options->itemCount() - 2;
             }},
            {"the resolution row", [&] { return selectRow(current->optionsMenu(), resolutionRow); },
             [&] {
                 // The first press of Z opens the row for changing, the two to the right move on
                 // to the wanted size, and the last Z keeps it. The next stage waits for the
                 // result instead of trusting the presses.
                 pressKey(SDL_SCANCODE_Z);
                 pressKey(SDL_SCANCODE_RIGHT);
                 pressKey(SDL_SCANCODE_RIGHT);
                 pressKey(SDL_SCANCODE_Z);
             }},
            {"1280 x 720 chosen", [&] { return current->optionsMenu()->currentResolution() == "1280X720"; }, nullptr},
            {"Save and return", [&] { return selectRow(current->optionsMenu(), saveRow); },
             [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the confirmation",
             [&] {
                 // The menu has to be fully open before the key is sent. This is the road's last
                 // stage and it does not close the game: accepting the new resolution must end the
                 // run.
                 const game::menu::ButtonPopupMenu* popup = current->gameplayProcess()->resolutionConfirmMenu();
                 return popup->isShown() && !popup->isOpening();
             },
             [&] { pressKey(SDL_SCANCODE_Z); }},
        });
    EXPECT_EQ(first.reached.size(), 8u);
    EXPECT_NE(readFile(bin() / "config.json").find("1280X720"), std::string::npos) << readFile(bin() / "config.json");

    // The program's next game, as after a restart.
    const Outcome second = runGame(
        {"--skip-loader"},
        {
            {"the title at 1280 x 720", titleSettled,
             [&] {
                 // stage() is not called between the two runs, so the second one starts with the
                 // config.json that the first one saved.
                 EXPECT_EQ(renderer->settings()->width(), 1280);
                 EXPECT_EQ(renderer->settings()->height(), 720);
                 colours.clear();
                 readPixels(barPoints(), &colours);
                 screenshot("restart_title_1280");
             }},
            {"its bar read", [&] { return !colours.empty(); },
             [&] {
                 EXPECT_EQ(current->mainMenu()->currentIndex(), 0u);
                 EXPECT_TRUE(distinct(colours)) << "the selected entry's bar at 1280 x 720";
                 renderer->quit();
             }},
        });
    EXPECT_EQ(second.reached.size(), 2u);
    for (const Outcome* run : {&first, &second}) {
        EXPECT_EQ(run->boxes, "");
        expectNoCriticalLine(*run);
    }
}

// A game over with a score that earns a row, through the window's keys: on the highscore screen F8 shows the frame
// rate over the screen's picture, a second F8 hides it, and the keys still type the name and leave for the title.
TEST_F(FullRoad, F8OnTheHighscoreScreenAfterAGameOverKeepsThePictureAndTheKeys)
{
    stage();
    GameplayProcess* process = nullptr;
    const std::vector<std::array<int, 2>> points = {{100, 100}, {400, 300}, {200, 500}, {600, 200}, {700, 400}};
    std::vector<gametesting::RGB> colours;
    std::vector<std::vector<gametesting::RGB>> seen;
    // Builds the action of a stage that keeps the colours of the last request, empties the vector,
    // asks for new ones and then presses the given key. The key is captured by value, as the
    // parameter is gone when the stage runs.
    const auto readAndKeep = [&](SDL_Scancode then) {
        return [&, then] {
            // Has to come before the vector is emptied for the next request.
            seen.push_back(colours);
            colours.clear();
            readPixels(points, &colours);
            if (then != SDL_SCANCODE_UNKNOWN) {
                pressKey(then);
            }
        };
    };
    const Outcome run = runGame(
        {"--load0-0"},
        {
            {"the first level", [&] { return (process = current->gameplayProcess())->isRunning() && settled(); },
             [&] { pressKey(SDL_SCANCODE_X); }},
            {"its battle", [&] { return process->isStartedLevelBattle(); },
             [&] {
                 // Gives the run enough points for a row in the table, so the defeat leads on to
                 // the highscore screen.
                 current->evalInContext("increment_score(500);");
                 // With no continue left, losing the last life leads to the defeat screen.
                 process->getPlayerStatus()->continues_left = 0;
                 // Takes all the lives there are, and the next call takes one more from zero.
                 process->decrementLife(process->getPlayerStatus()->lives);
                 process->decrementLife(1);
             }},
            {"the defeat screen", [&] { return inState("defeat") && settled(); }, [&] { pressKey(SDL_SCANCODE_X); }},
            {"the highscore screen", [&] { return inState("highscores") && settled() && countdown(20); },
             [&] {
                 EXPECT_TRUE(current->highscore()->isEditing());
                 readPixels(points, &colours);
             }},
            {"read before F8", [&] { return !colours.empty(); }, readAndKeep(SDL_SCANCODE_F8)},
            {"the frame rate shown",
             [&] { return !colours.empty() && current->fpsWidget()->isShown() && countdown(5); },
             readAndKeep(SDL_SCANCODE_F8)},
            {"the frame rate hidden",
             [&] { return !colours.empty() && !current->fpsWidget()->isShown() && countdown(5); },
             [&] {
                 // The third and last read; no further one is requested, so seen ends with three
                 // entries.
                 seen.push_back(colours);
                 typeKey(SDL_SCANCODE_T, "T");
                 pressKey(SDL_SCANCODE_RETURN);
             }},
            {"named", [&] { return !current->highscore()->isEditing(); }, [&] { pressKey(SDL_SCANCODE_Z); }},
            {"the title", [&] { return inState("titlescreen") && titleOnScreen() && settled(); },
             [&] { renderer->quit(); }},
        });
    EXPECT_EQ(run.reached.size(), 9u) << (run.reached.empty() ? std::string() : run.reached.back());
    // Three reads are expected, one kept by each of the three stages that store one. The loop
    // below compares the later two with the first.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i].size(), points.size());
        for (size_t p = 0; p < points.size(); ++p) {
            for (int c = 0; c < 3; ++c) {
                // Wider than the limit used for the story screens, yet a picture that turned black
                // would fail at any point where the first read had a channel above 40.
                EXPECT_NEAR(seen[i][p][c], seen[0][p][c], 40) << "read " << i << ", point " << p;
            }
        }
    }
    EXPECT_EQ(run.boxes, "");
    expectNoCriticalLine(run);
}

TEST_F(FullRun, TheCreditsOpenFromTheTitleScrollOpenAChosenLinkAndReturnLeavingNoTree)
{
    stage();
    // A recording URL opener first on the PATH: the chosen link is written down, no browser starts.
    const fs::path opener = root / "opener";
    fs::create_directories(opener);
    const fs::path opened = root / "opened.txt";
    // The script adds its first argument as a line to the file. Because it appends, a link opened
    // twice would leave two lines and the check at the end would fail.
    writeFile(opener / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    // A program is found through the PATH only if it may be executed, and a newly written file
    // lacks that permission.
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string, since the pointer from getenv may no longer hold the old value once
    // setenv has replaced it.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (opener.string() + ":" + savedPath).c_str(), 1);
    int frames = 0;
    const auto after = [&frames](int count) {
        return [&frames, count] { return ++frames >= count; };
    };
    // Kept from inside the run and afterwards only compared with null, as the screen it points to
    // is destroyed with the game.
    game::Credits* credits = nullptr;
    unsigned int offsetAfterFive = 0;
    bool chosen = false;
    // Begins as true, so the final check can pass only if the last stage ran and found the tree
    // gone.
    bool treeLeft = true;
    const Outcome run = runGame(
        {"--skip-loader"},
        {
            {"the title",
             [&] {
                 return inState("titlescreen") && titleOnScreen() && current->mainMenu()->isReady() && settled();
             },
             [&] {
                 watchFrames();
                 // Continue is left out without a saved game: Credits is the fifth entry.
                 for (int i = 0; i < 4; ++i) {
                     pressKey(SDL_SCANCODE_DOWN);
                 }
                 pressKey(SDL_SCANCODE_Z);
             }},
            {"the credits", [&] { return inState("credits") && settled(); },
             [&] {
                 credits = current->credits();
                 frames = 0;
                 shoot("fullrun_credits_first_line");
                 // All five presses are queued in one frame; the next stage waits two frames
                 // before it reads how far the list has moved.
                 for (int i = 0; i < 5; ++i) {
                     pressKey(SDL_SCANCODE_DOWN);
                 }
             }},
            {"five lines down", after(2),
             [&] {
                 frames = 0;
                 offsetAfterFive = credits->scrollOffset();
                 pressKey(SDL_SCANCODE_RIGHT);
             }},
            {"a link chosen", after(2),
             [&] {
                 frames = 0;
                 // Read before the key that opens the link is sent, so it shows the effect of the
                 // arrow key alone.
                 chosen = credits->isSelectionActive();
                 shoot("fullrun_credits_chosen");
                 pressKey(SDL_SCANCODE_Z);
             }},
            {"opened", after(30), [&] { pressKey(SDL_SCANCODE_X); }},
            {"the title again", [&] { return inState("titlescreen") && titleOnScreen() && settled(); },
             [&] {
                 // Looked up while the renderer still belongs to this run. After runGame the
                 // renderer has been reset and the question would mean nothing.
                 treeLeft = current->renderer()->tree("credits_base") != nullptr;
                 renderer->quit();
             }},
        });
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(run.reached.size(), 6u);
    EXPECT_EQ(run.states, (std::vector<std::string>{"titlescreen", "credits", "titlescreen"}));
    EXPECT_EQ(run.boxes, "");
    expectNoCriticalLine(run);
    ASSERT_NE(credits, nullptr);
    // The roll and its links came from the staged texts; the first link is the one opened.
    EXPECT_EQ(offsetAfterFive, 5u);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(readFile(opened), "https://www.libsdl.org/\n");
    EXPECT_FALSE(treeLeft);
}
