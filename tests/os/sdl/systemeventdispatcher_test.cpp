/*
 * Checks which key events reach the program's handlers when Alt is held, and with which modifiers
 * and text. SDL events are built by hand and given to the dispatcher, which hands its work to the
 * host. The Host here only stores the functions it is given, and the test runs them itself in
 * place of a main loop. Handlers registered in the host's Controls then write one line for each
 * event into a log, which is compared as a whole, so order and missing events count too.
 */
#include "os/sdl/systemeventdispatcher.h"

#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "os/sdl/platformhost.h"
#include "os/sdl/windowimpl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The back-end's host without a renderer: this program links the SDL back-end alone.
class Host : public lyr::os::PlatformHost {
public:
    lyr::log::Log* log() const override { return nullptr; }
    lyr::os::WindowImpl* platformWindow() const override { return &window; }
    bool running() const override { return true; }
    void stopMainLoop() override {}
    void pushDispatch(const std::function<void()>& function) override { queued.push_back(function); }
    lyr::input::Controls* controls() const override { return &input; }
    lyr::Maybe<lyr::Point3D> cursorPosition() const override { return {}; }
    lyr::Point3D mapToViewport(const lyr::Point2D&) override { return lyr::Point3D(); }
    void reshape(int, int) override {}
    bool cameraMatricesForMapping(float*, float*) override { return false; }
    lyr::Point3D translationOffset() const override { return lyr::Point3D(); }

    // Runs the stored functions in the order they came and then forgets them.
    void runQueued()
    {
        for (size_t i = 0; i < queued.size(); ++i) {
            queued[i]();
        }
        queued.clear();
    }

    // Mutable because the const accessors above hand out non-const pointers to these members.
    mutable lyr::os::WindowImpl window;
    mutable lyr::input::Controls input;
    std::vector<std::function<void()>> queued;
};

class KeyLog : public lyr::input::AbstractHandler {
public:
    explicit KeyLog(std::vector<std::string>* out) : m_out(out) {}
    void invoke(const lyr::input::AbstractEvent& event) override
    {
        // The reference cast throws on an event that is not a key event, so a wrongly routed event
        // cannot pass unnoticed.
        const auto& key = dynamic_cast<const lyr::input::KeyEvent&>(event);
        // The pointer cast gives null where the type does not match, which is how a release is
        // told from a press.
        std::string line = dynamic_cast<const lyr::input::KeyPressEvent*>(&event) ? "press " : "release ";
        // A dash stands for a key without readable text, which keeps it apart from one with empty
        // text.
        line += key.readableKey.exists() ? key.readableKey.value() : "-";
        line += key.altHeld ? " alt" : "";
        line += key.ctrlHeld ? " ctrl" : "";
        m_out->push_back(line);
    }

private:
    std::vector<std::string>* m_out;
};

SDL_Event key(uint32_t type, SDL_Scancode scancode, uint16_t mod)
{
    SDL_Event e{};
    e.type = type;
    // The same window number is given to each SystemWindowEvent built from this event.
    e.key.windowID = 1;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// Right Alt with typed text is AltGr (X11 sends no Control with it); left Alt is a system key.
TEST(SystemEventDispatcher, AltGrKeysArePostedWithAltAndControl)
{
    // An empty list means that neither the press nor the release may be posted. In the AltGr row
    // the modifiers hold only right Alt, yet the log must show ctrl as well, as in the row where
    // Control is really held. Right Alt without text is treated like left Alt.
    const struct {
        const char* name;
        uint16_t mod;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain key", KMOD_NONE, "q", {"press q", "release q"}},
        {"AltGr", KMOD_RALT, "@", {"press @ alt ctrl", "release @ alt ctrl"}},
        {"right Alt typing nothing", KMOD_RALT, nullptr, {}},
        {"left Alt", KMOD_LALT, "q", {}},
        {"Control and Alt (AltGr on Windows)", KMOD_LCTRL | KMOD_RALT, "@", {"press @ alt ctrl", "release @ alt ctrl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and dispatcher for each row, so that no key or text remembered from one row
        // can affect the next.
        Host host;
        std::vector<std::string> log;
        host.input.add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_KeyPress), new KeyLog(&log));
        // Both handlers write to the same log, which keeps the order between press and release.
        host.input.add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_KeyRelease), new KeyLog(&log));
        lyr::os::SystemEventDispatcher dispatcher;
        dispatcher.setHost(&host);
        SDL_Event down = key(SDL_KEYDOWN, SDL_SCANCODE_Q, c.mod);
        SDL_Event up = key(SDL_KEYUP, SDL_SCANCODE_Q, c.mod);
        lyr::os::SystemWindowEvent press(1, &down, c.text);
        // The release carries no text, as SDL sends text input for presses only. The expected
        // "release @" therefore needs the text remembered from the press.
        lyr::os::SystemWindowEvent release(1, &up);
        dispatcher.dispatch(press);
        dispatcher.dispatch(release);
        // Work passed to pushDispatch has not run until now, so the log is compared only after
        // this call.
        host.runQueued();
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace
