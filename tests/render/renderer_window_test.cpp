/*
 * Drives the renderer through real SDL windows and OpenGL contexts and checks what comes out:
 * event lines, step order, pixels read back and state after closing. The fixture opens the shared
 * renderer's window before each test and closes it afterwards, so state left on that renderer
 * reaches the next test. Input tests push made-up SDL events, run one pass of the loop and compare
 * the recorded lines. Drawing tests put a red quad scene into the renderer and sample the frame
 * from a pipeline step. Tests that delete or reset a renderer build their own, and the one that
 * exits the process runs in a child.
 */
#include "gl/extensionfunctions.h"
#include "gl/fpsinterpolation.h"
#include "gl/geometries.h"
#include "gl/gpuobjects.h"
#include "gl/opengl.h"
#include "gl/scenebase.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"
#include "gl/ubo.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "os/sdl/closesignals.h"
#include "os/sdl/glcontextimpl.h"
#include "os/sdl/sdlvideo.h"
#include "os/sdl/systemeventdispatcher.h"
#include "os/sdl/windowimpl.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/glcontext.h"
#include "render/mainloop.h"
#include "render/renderer.h"
#include "render/window.h"
#include "resource/folder.h"
#include "resource/resource.h"
#include "resource/tree.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes every delivered event as one line of text, so expectations read as a table.
class Recorder : public lyr::input::AbstractHandler {
public:
    explicit Recorder(std::vector<std::string>* out, lyr::input::EventType type) : m_out(out), m_type(type) {}
    void invoke(const lyr::input::AbstractEvent& event) override
    {
        using namespace lyr::input;
        // Indexed by the value of the event type, so the order has to follow the enum from ET_Quit
        // to ET_Resize; a type added in between shifts the names after it.
        static const char* names[] = {"Quit", "Activate", "Deactivate", "MouseEnter", "MouseLeave", "KeyPress",
                                      "KeyRelease", "MouseMove", "MousePress", "MouseRelease", "MouseDoubleClick",
                                      "MouseWheel", "Resize"};
        std::string line = names[m_type];
        // An event that matches none of these casts is written as its bare name, as in "Quit" or
        // "MouseMove". The wheel is tried before MouseEvent, so an event that is both is written
        // with its delta.
        if (auto* key = dynamic_cast<const KeyEvent*>(&event)) {
            line += " " + std::to_string(key->key());
            // A key without text gets a dash, which keeps it apart from a key with text: "KeyPress
            // 261 -" against "KeyPress 88 'x'".
            line += key->readableKey.exists() ? " '" + key->readableKey.value() + "'" : " -";
            line += key->shiftHeld ? " shift" : "";
            line += key->altHeld ? " alt" : "";
            line += key->ctrlHeld ? " ctrl" : "";
        } else if (auto* wheel = dynamic_cast<const MouseWheelEvent*>(&event)) {
            // to_string() writes six decimals and the first four characters are kept: 2.000000
            // becomes "2.00" and -1.000000 becomes "-1.0", so a sign costs one decimal.
            line += " " + std::to_string(wheel->Delta).substr(0, 4);
        } else if (auto* mouse = dynamic_cast<const MouseEvent*>(&event)) {
            line += " " + std::to_string(mouse->button()) + " " + std::to_string(static_cast<int>(mouse->Point.x())) +
                    "," + std::to_string(static_cast<int>(mouse->Point.y()));
        } else if (auto* resize = dynamic_cast<const ResizeEvent*>(&event)) {
            line += " " + std::to_string(resize->OldSize.width) + "x" + std::to_string(resize->OldSize.height) + "->" +
                    std::to_string(resize->NewSize.width) + "x" + std::to_string(resize->NewSize.height);
        }
        m_out->push_back(line);
    }

private:
    std::vector<std::string>* m_out;
    lyr::input::EventType m_type;
};

// Mesa reports the version named in this variable. The match is exact, so another override, or
// none, selects the expectations for a driver of version 3 or later.
bool forcedLegacyDriver()
{
    const char* override_version = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return override_version != nullptr && std::strcmp(override_version, "2.1") == 0;
}

std::vector<std::string> marks(const lyr::Vector<lyr::pipeline::Step*>& steps)
{
    std::vector<std::string> result;
    for (const lyr::pipeline::Step* step : steps) {
        // A step without a mark still takes its place in the result, so a stray unmarked step
        // makes the comparison fail instead of going unseen.
        result.push_back(step->mark().exists() ? step->mark().value() : "-");
    }
    return result;
}

// Gives each test an open window on the process renderer, with one recorder per event type. The
// renderer outlives the fixture object, so all that points into the fixture has to be unregistered
// in TearDown().
class RendererWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_renderer = lyr::Renderer::ref();
        m_renderer->init(lyr::Settings());
        // A failure here makes the test framework skip the test body but still call TearDown(),
        // which then finds no handlers to remove.
        ASSERT_TRUE(m_renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        for (int type = lyr::input::ET_Quit; type <= lyr::input::ET_Resize; ++type) {
            auto t = static_cast<lyr::input::EventType>(type);
            // The pointer that add() returns is kept because TearDown() needs it to remove the
            // handler.
            m_handlers.push_back(
                m_renderer->controls()->add(lyr::input::HandlerTypeAndConditions(t), new Recorder(&m_events, t)));
        }
        m_renderer->runOnce();  // settles the window's own start-up events
        m_events.clear();
    }
    void TearDown() override
    {
        // The recorders write into m_events, which dies with this fixture object; one left
        // registered would write through a dangling pointer in a later test.
        for (auto* handler : m_handlers) {
            m_renderer->controls()->remove(handler);
        }
        m_renderer->deinitRendererAfterLoop();
    }

    // Events delivered by one pass, without the MouseEnter that every start of the loop posts.
    std::vector<std::string> pass()
    {
        m_events.clear();
        m_renderer->runOnce();
        std::vector<std::string> result;
        for (const std::string& line : m_events) {
            // rfind() with position 0 can match at the start of the line only, so this is a prefix
            // test.
            if (line.rfind("MouseEnter", 0) != 0) {
                result.push_back(line);
            }
        }
        return result;
    }
    uint32_t windowId() const { return m_renderer->window()->handles()->id; }

    lyr::Renderer* m_renderer = nullptr;
    std::vector<lyr::input::AbstractHandler*> m_handlers;
    std::vector<std::string> m_events;
};

TEST_F(RendererWindow, OpensWithTheRequestedClientAreaAndContext)
{
    const lyr::Rect2I rect = m_renderer->window()->rect();
    int w = 0, h = 0;
    SDL_GetWindowSize(m_renderer->window()->handles()->window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // SDL_GetWindowSize() gives the client area, which must be exactly 800x600; rect() is only
    // required to be no smaller than that.
    EXPECT_GE(rect.width(), 800);
    EXPECT_GE(rect.height(), 600);
    EXPECT_TRUE(m_renderer->hasValidContext());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);

    int major = 0, minor = 0;
    ASSERT_TRUE(lyr::os::GLContextImpl::parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), major, minor));
    if (forcedLegacyDriver()) {
        // Both numbers are folded into one: 2 * 10 + 1 = 21.
        EXPECT_EQ(major * 10 + minor, 21);
        EXPECT_FALSE(m_renderer->context()->isOpenGL3compatible());
    } else {
        EXPECT_GE(major, 3);
        EXPECT_TRUE(m_renderer->context()->isOpenGL3compatible());
    }
}

TEST(GLContextVersion, ParsesMajorAndMinor)
{
    const struct {
        const char* text;
        bool ok;
        int major, minor;
    } cases[] = {
        {"2.1 Mesa 22.3.6", true, 2, 1},
        {"3.0", true, 3, 0},
        {"4.6.0 NVIDIA 535.54", true, 4, 6},
        {"4", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        int major = 0, minor = 0;
        EXPECT_EQ(lyr::os::GLContextImpl::parseVersion(c.text, major, minor), c.ok);
        // The numbers are compared for accepted texts only; what a refused text such as "4", which
        // lacks a minor number, leaves in them is not laid down.
        if (c.ok) {
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
        }
    }
}

TEST_F(RendererWindow, OnePassRunsThePipelineBetweenClearAndSwap)
{
    std::vector<std::string> order;
    // The tear-down's cleanPipeline deletes this user step.
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&order] { order.push_back("user step"); }));
    step->mark("test::record");
    // append() places the step behind renderScenes among the user steps, so it runs after the
    // scenes are drawn and before finishRendering.
    m_renderer->pipeline()->append(step);
    lyr::pipeline::Pipeline* p = m_renderer->pipeline();
    EXPECT_EQ(marks(p->systemStepsBeforeUser()),
              (std::vector<std::string>{"lyr::FPSInterpolation::start", "lyr::Renderer::startRendering"}));
    EXPECT_EQ(marks(p->userSteps()), (std::vector<std::string>{"lyr::Renderer::renderScenes", "test::record"}));
    EXPECT_EQ(marks(p->systemStepsAfterUser()),
              (std::vector<std::string>{"lyr::MouseCursor::renderCursorIfNeedTo", "lyr::Renderer::finishRendering",
                                        "lyr::FPSInterpolation::stop"}));
    m_renderer->runOnce();
    EXPECT_EQ(order, std::vector<std::string>{"user step"});
    EXPECT_FALSE(m_renderer->running());
}

TEST_F(RendererWindow, DispatchQueuedByDispatchRunsInTheSamePass)
{
    std::vector<int> calls;
    lyr::MainLoop* loop = m_renderer->mainLoop();
    // The inner call is queued while the queue is being worked off. Both lambdas refer to locals
    // of the test, which is fine because runOnce() returns before those go away.
    loop->pushDispatch([&] {
        calls.push_back(1);
        loop->pushDispatch([&] { calls.push_back(2); });
    });
    m_renderer->runOnce();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(RendererWindow, RunAndQuitStopTheLoopWithOneQuitEvent)
{
    // Queued before run(), because run() does not return until something stops the loop; without
    // this call the test would hang.
    m_renderer->mainLoop()->pushDispatch([this] { m_renderer->quit(); });
    m_events.clear();
    m_renderer->mainLoop()->run(false);
    int quits = 0;
    for (const std::string& line : m_events) {
        // The comparison counts as 1 or 0, so a second "Quit" line would show up as 2.
        quits += line == "Quit";
    }
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(m_renderer->running());
}

TEST_F(RendererWindow, FullScreenRoundTripRestoresTheRect)
{
    lyr::Window* window = m_renderer->window();
    const lyr::Rect2I before = window->rect();
    m_renderer->toggleFullscreen();
    EXPECT_TRUE(window->fullscreen());
    // A pass after each switch lets the loop handle the window system's events before the next
    // step or the final comparison.
    pass();
    m_renderer->toggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    pass();
    EXPECT_EQ(window->rect(), before);
}

TEST_F(RendererWindow, WindowStateOperations)
{
    lyr::Window* window = m_renderer->window();
    window->setTitle("Zelt");
    EXPECT_EQ(window->title(), lyr::String("Zelt"));
    // The y axis is turned over: the top edge of the window, y = 0, lies at 600 in client
    // coordinates of a 600 high area.
    EXPECT_EQ(window->toClient(lyr::Point2D(10, 0)).y(), 600.0);
    window->makeFixedSize();
    EXPECT_TRUE(window->fixed());
    // The flag is read back from SDL as well, so the test fails if only the wrapper's own note of
    // the state changes.
    EXPECT_EQ(SDL_GetWindowFlags(window->handles()->window) & SDL_WINDOW_RESIZABLE, 0u);
    window->makeResizeable();
    EXPECT_NE(SDL_GetWindowFlags(window->handles()->window) & SDL_WINDOW_RESIZABLE, 0u);
    window->popRect();  // empty stack: nothing happens
    EXPECT_TRUE(window->valid());
    EXPECT_TRUE(window->create());  // already valid
}

// Builds a key event as SDL would queue it. Only the scancode and modifiers are filled in; the key
// symbol stays zero, so the engine's key code has to come from the scancode or the text.
SDL_Event keyEvent(uint32_t window, uint32_t type, SDL_Scancode scancode, uint16_t mod)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event textEvent(uint32_t window, const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    // Copies at most one byte less than the array holds; the event was zeroed before, so the text
    // always ends with a zero.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

SDL_Event buttonEvent(uint32_t window, uint32_t type, uint8_t button, uint8_t clicks, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = button;
    // SDL counts clicks in the event itself: 1 for a single press, 2 for the second press of a
    // double click.
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event wheelEvent(uint32_t window, int notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The two data fields carry the new width and height for size changes; the other kinds used here
// leave them at zero.
SDL_Event windowEvent(uint32_t window, uint8_t kind, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

TEST_F(RendererWindow, SyntheticEventsBecomeEngineEvents)
{
    const uint32_t id = windowId();
    // Each row is one pass over its events. SDL reports a key press and the text it types as two
    // events, and the engine is expected to join them into one KeyPress; the release repeats that
    // text although no text event comes with it.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        // With Alt held, text decides. Right Alt+Q followed by "@" is delivered with alt and ctrl,
        // right Alt+F4 without text gives nothing, and with left Alt down even text gives nothing.
        // Modifiers on a release are those of the release itself: the 8 let go after AltGr keeps
        // its '[' but has neither alt nor ctrl.
        std::vector<std::string> expected;
    } cases[] = {
        {"X types x",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_NONE), textEvent(id, "x"),
          keyEvent(id, SDL_KEYUP, SDL_SCANCODE_X, KMOD_NONE)},
         {"KeyPress 88 'x'", "KeyRelease 88 'x'"}},
        {"Shift+X types X",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LSHIFT), textEvent(id, "X")},
         {"KeyPress 88 'X' shift"}},
        {"keypad 5 with Num Lock",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_KP_5, KMOD_NUM), textEvent(id, "5")},
         {"KeyPress 53 '5'"}},
        {"right Shift", {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT)}, {"KeyPress 290 - shift"}},
        {"Alt+X gives nothing",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT), keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT),
          keyEvent(id, SDL_KEYUP, SDL_SCANCODE_X, KMOD_LALT)},
         {}},
        {"F5 has no text", {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_NONE)}, {"KeyPress 261 -"}},
        // X11 sends AltGr as right Alt without Control; what it types arrives as on Windows.
        {"AltGr+Q types @",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_RALT, KMOD_RALT), keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT),
          textEvent(id, "@"), keyEvent(id, SDL_KEYUP, SDL_SCANCODE_Q, KMOD_RALT),
          keyEvent(id, SDL_KEYUP, SDL_SCANCODE_RALT, KMOD_NONE)},
         {"KeyPress 81 '@' alt ctrl", "KeyRelease 81 '@' alt ctrl"}},
        {"AltGr+8 released after AltGr",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_8, KMOD_RALT), textEvent(id, "["),
          keyEvent(id, SDL_KEYUP, SDL_SCANCODE_8, KMOD_NONE)},
         {"KeyPress 56 '[' alt ctrl", "KeyRelease 56 '['"}},
        {"right Alt+F4 types nothing: no event", {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT)}, {}},
        {"left Alt+X with text: no event",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT), textEvent(id, "x"),
          keyEvent(id, SDL_KEYUP, SDL_SCANCODE_X, KMOD_LALT)},
         {}},
        {"both Alts+X with text: no event",
         {keyEvent(id, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT | KMOD_RALT), textEvent(id, "x")}, {}},
        {"double click",
         {buttonEvent(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20),
          buttonEvent(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20),
          buttonEvent(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 10, 20),
          buttonEvent(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 10, 20)},
         {"MousePress -16535 10,20", "MouseRelease -16535 10,20", "MouseDoubleClick -16535 10,20",
          "MouseRelease -16535 10,20"}},
        {"right and middle buttons",
         {buttonEvent(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 2),
          buttonEvent(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1, 2)},
         {"MousePress -16533 1,2", "MousePress -16534 1,2"}},
        {"two wheel notches", {wheelEvent(id, 2)}, {"MouseWheel 2.00"}},
        {"one notch toward the user", {wheelEvent(id, -1)}, {"MouseWheel -1.0"}},
        {"leave, then a move enters again",
         {windowEvent(id, SDL_WINDOWEVENT_LEAVE), [&] {
              // Built in place because no helper makes motion events. The expected line has no
              // position since the recorder writes just the name for a move, and a MouseEnter
              // caused by the move is dropped by pass().
              SDL_Event e{};
              e.type = SDL_MOUSEMOTION;
              e.motion.windowID = id;
              e.motion.x = 5;
              e.motion.y = 6;
              return e;
          }()},
         {"MouseLeave", "MouseMove"}},
        {"minimise posts nothing", {windowEvent(id, SDL_WINDOWEVENT_MINIMIZED)}, {}},
        {"events of another window are ignored", {keyEvent(id + 100, SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_NONE)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken by value because SDL_PushEvent() wants a pointer to a non-const event and the
        // table is const.
        for (SDL_Event e : c.events) {
            // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative
            // number on failure, so anything else would make the expected lines meaningless.
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        EXPECT_EQ(pass(), c.expected);
        // All rows share one window, so a minimised state left by a row is undone before the next
        // one.
        m_renderer->window()->setMinimized(false);
    }
}

TEST_F(RendererWindow, ResizeCarriesTheOldSizeAndReshapesTheViewport)
{
    const uint32_t id = windowId();
    // These events only claim a new size; the SDL window itself keeps its 800x600.
    SDL_Event first = windowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    SDL_Event second = windowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
    SDL_PushEvent(&first);
    SDL_PushEvent(&second);
    // Both compare against the size recorded before the queue ran.
    EXPECT_EQ(pass(), (std::vector<std::string>{"Resize 800x600->640x480", "Resize 800x600->320x200"}));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The events are handled in order, so the viewport ends up with the size of the second one.
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);

    SDL_Event zero = windowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
    SDL_PushEvent(&zero);
    pass();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1);  // a collapsed client area still gets a valid projection
    EXPECT_EQ(viewport[3], 1);
    // The real window never changed, so the viewport is set back to match it.
    m_renderer->reshape(800, 600);
}

TEST_F(RendererWindow, MapToViewportWithoutSceneGivesDeviceCoordinatesOnTheShaderPath)
{
    // The expected numbers hold for the shader path only, so on an older context the test is
    // skipped rather than failed.
    if (!m_renderer->context()->isOpenGL3compatible()) {
        GTEST_SKIP() << "fixed-function path";
    }
    // The window's top-left pixel column, bottom row: x = -1, y = -1 in device coordinates.
    const lyr::Point3D p = m_renderer->mapToViewport(lyr::Point2D(0, 600));
    // For the 800x600 window x is 2 * 0 / 800 - 1 = -1, and y, counted downwards in window points,
    // is 1 - 2 * 600 / 600 = -1.
    EXPECT_NEAR(p.x(), -1.0, 1e-5);
    EXPECT_NEAR(p.y(), -1.0, 1e-5);
    EXPECT_NEAR(p.z(), 0.6, 1e-5);
}

// The renderer keeps its emergency callbacks as long as the program: the test's is added once and counts into the
// running test's counter only.
int* g_emergency_calls = nullptr;

TEST_F(RendererWindow, CloseSignalShutsDownOnTheLoopThread)
{
    // A static local is initialised once per process, so repeating the test does not add a second
    // callback, which would make the count 2. The callback captures nothing and so does not hold
    // on to this fixture object.
    static const bool added = [this] {
        m_renderer->addEmergencyShutdownCallback([] {
            if (g_emergency_calls != nullptr) {
                ++*g_emergency_calls;
            }
        });
        return true;
    }();
    ASSERT_TRUE(added);
    int calls = 0;
    g_emergency_calls = &calls;
    // This only raises the flag; the shutdown itself takes place in the following pass, on the
    // thread that runs the loop.
    lyr::os::raiseCloseSignalFlag();
    m_renderer->runOnce();
    // The callback stays registered, so the pointer is cleared before the local counter goes out
    // of scope.
    g_emergency_calls = nullptr;
    EXPECT_EQ(calls, 1);
    // The window is already closed here, and TearDown() still runs afterwards, so its calls have
    // to work on a renderer without window or context.
    EXPECT_FALSE(m_renderer->hasValidContext());
    EXPECT_FALSE(m_renderer->window()->valid());
    EXPECT_FALSE(m_renderer->running());
}

TEST(RendererWithoutWindow, MapToViewportIsOriginAndQuitDoesNothing)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    // The renderer is the one the fixture tests use, so this also requires that they closed its
    // window. The window object exists even then, and only valid() tells the difference.
    ASSERT_FALSE(renderer->window()->valid());
    const lyr::Point3D p = renderer->mapToViewport(lyr::Point2D(10, 10));
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
    EXPECT_EQ(p.z(), 0.0);
    renderer->quit();
    EXPECT_FALSE(renderer->running());
    EXPECT_EQ(lyr::Renderer::ref(), renderer);
}

}  // namespace

namespace {

const lyr::AColor Red(255, 0, 0);
// A camera buffer without a GL buffer reports this id.
const unsigned int kNoBuffer = static_cast<unsigned int>(-1);

// Draws a red 100x100 quad centred on (400, 300) with its renderer's shared GPU objects, on either path.
class RedQuadScene : public lyr::SceneBase {
public:
    void renderContents() override
    {
        // Counted before the callback runs, so on_render sees 1 during the first frame.
        ++renders;
        if (on_render) {
            on_render(this);
        }
        const lyr::Rect2D area(lyr::Point2D(350, 250), lyr::Point2D(450, 350));
        lyr::GPUObjects* objects = renderer()->gpuObjects();
        if (renderer()->drawsWithShaders()) {
            lyr::ShaderFunction* function = objects->defaultShaderFunctionWithoutTextures2d();
            // The quad is borrowed from the shared pool and has to go back through storeGeometry()
            // once it is drawn.
            lyr::os::GLUntexturedGeometry2D* quad = objects->takeUntextured2D();
            quad->loadToGPU();
            quad->setVertices(area);
            function->apply(this, &Red);
            quad->drawIndexedQuad();
            function->disable();
            objects->storeGeometry(quad);
        } else {
            glColor4ub(255, 0, 0, 255);
            glBegin(GL_QUADS);
            // GL_QUADS joins the vertices in the order given, so the corners have to go round the
            // rectangle; crosswise they would give a bow tie.
            for (const lyr::Point2D& p : {area.p0(), area.p1(), area.p2(), area.p3()}) {
                glVertex2d(p.x(), p.y());
            }
            glEnd();
        }
    }
    int renders = 0;
    std::function<void(RedQuadScene*)> on_render;
};

// Reads pixels after the scenes are drawn and before the buffers are swapped.
struct FrameProbe {
    explicit FrameProbe(lyr::Renderer* renderer)
    {
        // The step captures this and stays in the pipeline until it is cleaned. The probe must
        // therefore not be copied or moved, and may go out of scope only if no frame is drawn
        // before that cleaning.
        auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] {
            glFinish();
            for (auto& probe : probes) {
                unsigned char rgba[4] = {};
                glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                // Red allows for some rounding, while black has to be exact. A pixel can be
                // neither, so tests check the flag they expect instead of negating the other.
                probe.red = rgba[0] > 200 && rgba[1] < 50 && rgba[2] < 50;
                probe.black = rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0;
            }
        }));
        step->mark("test::probe");
        renderer->pipeline()->append(step);
    }
    struct Probe {
        int x, y;
        bool red = false;
        bool black = false;
    };
    // The first point is the quad's centre, the second lies far outside, and the third is 10
    // pixels right of its edge at x = 450, which catches a quad drawn too wide. OpenGL counts y
    // from the bottom, but none of the three answers changes if y is turned over.
    std::vector<Probe> probes{{400, 300}, {100, 100}, {460, 300}};
};

TEST_F(RendererWindow, SceneAddedToTheRendererIsDrawnByOnePass)
{
    auto* scene = new RedQuadScene();
    // Keeps the scene alive past clear(), so that its renderer() can still be checked for null.
    scene->addRef();
    m_renderer->add(scene);
    EXPECT_EQ(scene->renderer(), static_cast<lyr::GLHost*>(m_renderer));
    FrameProbe probe(m_renderer);
    m_renderer->runOnce();
    EXPECT_EQ(scene->renders, 1);
    EXPECT_TRUE(probe.probes[0].red) << "centre";
    EXPECT_TRUE(probe.probes[1].black);
    EXPECT_TRUE(probe.probes[2].black);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The first scene's camera maps window points on the shader path.
    if (m_renderer->context()->isOpenGL3compatible()) {
        const lyr::Point3D p = m_renderer->mapToViewport(lyr::Point2D(400, 300));
        // With a scene the result is in the camera's coordinates, not the range from -1 to 1 used
        // without one; a difference of one unit is allowed.
        EXPECT_NEAR(p.x(), 400.0, 1.0);
        EXPECT_NEAR(p.y(), 300.0, 1.0);
    }
    m_renderer->clear();
    EXPECT_EQ(scene->renderer(), nullptr);
    EXPECT_TRUE(m_renderer->scenes().empty());
    scene->delRef();
}

TEST_F(RendererWindow, SceneAddedWhileDrawingAppearsInTheNextFrame)
{
    auto* first = new RedQuadScene();
    auto* added = new RedQuadScene();
    added->addRef();
    first->on_render = [this, added](RedQuadScene* self) {
        // Only the first frame adds the scene, as later frames call this again with the scene
        // already in place.
        if (self->renders == 1) {
            m_renderer->add(added);
        }
    };
    // The test takes no reference to this scene, unlike to the added one, so it must not be
    // touched after clear().
    m_renderer->add(first);
    m_renderer->runOnce();
    // The new scene has its layer at once but is not drawn in the frame that was already under
    // way.
    EXPECT_EQ(added->renders, 0);
    EXPECT_EQ(m_renderer->layer(added), 1);
    m_renderer->runOnce();
    EXPECT_EQ(added->renders, 1);
    EXPECT_EQ(first->renders, 2);

    // A swap asked for between frames is made by a one-shot step of the next frame.
    m_renderer->swapLayers(first, added);
    EXPECT_EQ(m_renderer->layer(first), 0);
    m_renderer->runOnce();
    EXPECT_EQ(m_renderer->layer(first), 1);
    EXPECT_EQ(m_renderer->layer(added), 0);
    EXPECT_EQ(m_renderer->pipeline()->userSteps().size(), 1u) << "the swap task is gone";
    m_renderer->clear();
    added->delRef();
}

// Counts how often its GL objects are given up.
class GPUResource : public lyr::resource::Resource {
public:
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
    // Only counts, so the test can tell a single unload from none or from two.
    void unloadFromGPU() override { ++unloads; }
    int unloads = 0;
};

TEST_F(RendererWindow, TearDownUnloadsGPUObjectsAndTheNextRunDrawsAgain)
{
    auto* resource = new GPUResource();
    ASSERT_TRUE(m_renderer->tree("")->root()->addResource("gpu", resource, true));
    auto* scene = new RedQuadScene();
    scene->addRef();
    m_renderer->add(scene);
    {
        // The probe ends with this block while its step is still in the pipeline. That holds
        // because no frame runs before deinitRendererAfterLoop() cleans the pipeline.
        FrameProbe probe(m_renderer);
        m_renderer->runOnce();
        EXPECT_TRUE(probe.probes[0].red);
    }
    const bool shaders = m_renderer->context()->isOpenGL3compatible();
    if (shaders) {
        EXPECT_TRUE(m_renderer->gpuObjects()->defaultShaders()[3]->isOnGPU());
        EXPECT_NE(scene->cameraBufferObject()->id(), kNoBuffer);
    }
    // From here until the next init there is no context, so the checks ask the objects for their
    // state and make no GL calls.
    m_renderer->deinitRendererAfterLoop();
    for (lyr::Shader* shader : m_renderer->gpuObjects()->defaultShaders()) {
        // Entries may be null, and those pass; an entry that exists must no longer be on the GPU.
        EXPECT_FALSE(shader != nullptr && shader->isOnGPU());
    }
    if (shaders) {
        // The scene keeps its buffer object; only its GL name is gone with the context.
        EXPECT_EQ(scene->cameraBufferObject()->id(), kNoBuffer);
    }
    // Closing the window keeps the scenes in their layers, whereas clear() and reset() detach
    // them; that is why the scene is drawn below without being added again.
    EXPECT_EQ(m_renderer->layer(scene), 0);
    EXPECT_EQ(resource->unloads, 1) << "resources in the trees upload again in the next context";
    // The tree belongs to the process renderer, so the test's resource is taken out again before
    // other tests use it.
    m_renderer->tree("")->root()->removeResource("gpu", true);

    // A new window and context: programs, buffers and geometries are made again.
    ASSERT_TRUE(m_renderer->initRendererBeforeLoop());
    // A new probe is needed because the step of the first one was deleted with the old pipeline
    // contents.
    FrameProbe probe(m_renderer);
    m_renderer->runOnce();
    EXPECT_TRUE(probe.probes[0].red);
    EXPECT_TRUE(probe.probes[1].black);
    m_renderer->clear();
    scene->delRef();
}

// A renderer deleted or reset with its window and context open, after drawing a scene with programs, pooled
// quads and a camera buffer: nothing may read what is already gone (the window under the context, the
// entry-point table under the programs). A reset renderer runs again.
TEST(RendererTearDown, DeleteAndResetWithAnOpenWindow)
{
    struct Case {
        const char* name;
        bool reset;
    };
    // The reset row runs a second time after its reset and then also ends in delete, so both rows
    // delete a renderer whose window is open.
    for (const Case& c : {Case{"delete", false}, Case{"reset", true}}) {
        SCOPED_TRACE(c.name);
        auto* renderer = new lyr::Renderer();
        ASSERT_TRUE(renderer->initRendererBeforeLoop());
        auto* scene = new RedQuadScene();
        // The test's own reference lets the scene outlive reset() and delete, which drop the
        // renderer's hold on it.
        scene->addRef();
        renderer->add(scene);
        renderer->runOnce();
        EXPECT_EQ(scene->renders, 1);
        if (c.reset) {
            renderer->reset();
            EXPECT_FALSE(renderer->hasValidContext());
            EXPECT_EQ(scene->renderer(), nullptr);
            ASSERT_TRUE(renderer->initRendererBeforeLoop());
            // reset() has taken the scene out, so it has to be added again; being the same object,
            // it goes on counting from 1 to 2.
            renderer->add(scene);
            renderer->runOnce();
            EXPECT_EQ(scene->renders, 2);
        }
        delete renderer;
        scene->delRef();
    }
}

// A frame step that ends the process inside run(): the exit handler deletes the process renderer with its
// window and context open, and the process ends cleanly (no crash, no sanitizer report).
TEST(RendererTearDown, ExitInsideAFrameStepEndsCleanly)
{
    // The program connects to the display before its child does, and stays connected: a virtual server that ends with
    // its last client (tests/support/owndisplay.sh) would end with a child that was its only one, and the windows of
    // the tests after this one would open on no display.
    ASSERT_TRUE(lyr::os::acquireVideo());
    lyr::os::releaseVideo();
    // In this style the child starts the program afresh and runs only this test up to the
    // statement, instead of continuing a fork that shares the parent's display connection and
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The step exits with 0 from inside the frame. Should run() return instead, the exit with 1
    // after it makes the test fail.
    EXPECT_EXIT(
        {
            lyr::Renderer* renderer = lyr::Renderer::ref();
            renderer->init(lyr::Settings());
            auto* scene = new RedQuadScene();
            renderer->add(scene);
            renderer->pipeline()->append(
                new lyr::pipeline::Process(lyr::pipeline::makeFunction([] { std::exit(0); })));
            renderer->run();
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RendererWithoutWindow, DriverTextsComeFromATemporaryContext)
{
    lyr::Renderer renderer;
    ASSERT_FALSE(renderer.hasValidContext());
    // Nothing has opened a window, so the query has to bring up a context by itself; the last two
    // checks show that it leaves neither a window nor a current context behind.
    EXPECT_GE(renderer.opengl()->version().first, 2);
    EXPECT_FALSE(renderer.opengl()->versionAsString().empty());
    EXPECT_FALSE(renderer.window()->valid());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "the temporary context is gone";
}

// Records what the frame steps and the loop ask of the counter.
class RecordingCounter : public lyr::FPSInterpolation {
public:
    explicit RecordingCounter(std::vector<std::string>* calls) : m_calls(calls) {}
    void reset() override { m_calls->push_back("reset"); }
    void start() override { m_calls->push_back("start"); }
    void stop() override { m_calls->push_back("stop"); }
    void resetTimer() override { m_calls->push_back("resetTimer"); }
    // A fixed number that shows fps() of the renderer passes on the answer of the installed
    // counter.
    double fps() override { return 42.0; }

private:
    // Not owned: the counter has to be replaced before this vector goes away.
    std::vector<std::string>* m_calls;
};

TEST_F(RendererWindow, FrameRateCounterFollowsFramesRunsAndIdlePasses)
{
    std::vector<std::string> calls;
    m_renderer->setFPSInterpolation(new RecordingCounter(&calls));
    EXPECT_EQ(m_renderer->fps(), 42.0);
    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> expected;
    } cases[] = {
        {"one pass draws one frame", [this] { m_renderer->runOnce(); }, {"start", "stop"}},
        {"a run starts with a reset",
         [this] {
             // Stops the loop from within its first frame. The frame is still finished, so "stop"
             // is recorded, and run() then returns; "reset" comes from run() and is absent when
             // runOnce() is called directly.
             m_renderer->pipeline()->append(new lyr::pipeline::Task(
                 lyr::pipeline::makeFunction([this] { m_renderer->mainLoop()->stop(); })));
             m_renderer->mainLoop()->run(false);
         },
         {"reset", "start", "stop"}},
        {"a minimised window draws nothing",
         [this] {
             // The state is set on the window object and put back in the same row, since a frame
             // that is not drawn calls only resetTimer().
             m_renderer->window()->setMinimized(true);
             m_renderer->runOnce();
             m_renderer->window()->setMinimized(false);
         },
         {"resetTimer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier rows, or installing the counter, may have recorded.
        calls.clear();
        c.act();
        EXPECT_EQ(calls, c.expected);
    }
    // Replaces the recording counter while the vector it writes to still exists; the renderer
    // lives on, and TearDown() still works with it.
    m_renderer->setFPSInterpolation(new lyr::FPSInterpolation());
}

TEST_F(RendererWindow, EntryPointsAreLoadedAndTheRendererIsTheDefaultHost)
{
    EXPECT_TRUE(m_renderer->opengl()->extensionFunctions()->initialized());
    EXPECT_EQ(lyr::GLHost::instance(), static_cast<lyr::GLHost*>(m_renderer));
    // Scenes choose their drawing path by drawsWithShaders(), so it has to agree with what the
    // open context can do.
    EXPECT_EQ(m_renderer->drawsWithShaders(), m_renderer->context()->isOpenGL3compatible());
    EXPECT_GE(m_renderer->opengl()->version().first, 2);
}

}  // namespace
