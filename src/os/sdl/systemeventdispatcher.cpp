/*
 * Translates SDL events into engine input events and delivers them in two stages. pumpSystemEvents
 * drains SDL's queue, pairs key presses with their typed text and passes each window event to a
 * route function. dispatch translates one such event, stores the result and pushes one delivery
 * call to the host's main loop; deliverNext later posts the oldest stored event to the controls.
 * Mouse tracking and held-key state change during translation, while a resize is recorded only on
 * delivery.
 */
#include "os/sdl/systemeventdispatcher.h"

#include "input/controls.h"
#include "input/events.h"
#include "os/sdl/keydecoder.h"
#include "os/sdl/platformhost.h"
#include "os/sdl/windowimpl.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

namespace lyr {
namespace os {

namespace {

// Gives 0 for event types without a case here; pumpSystemEvents drops those, except quit.
uint32_t windowIdOf(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return 0;
    }
}

}  // namespace

SystemEventDispatcher::SystemEventDispatcher()
    : m_press_decoder(new KeyDecoder()), m_release_decoder(new KeyDecoder())
{
    // Room for the events of a busy frame; kept, so that later frames allocate nothing.
    m_pending.reserve(64);
}

template <typename E>
void SystemEventDispatcher::queueEvent(lyr::input::EventType type, const E& event)
{
    if (m_host == nullptr) {
        return;
    }
    // Stored before the call is pushed, and one call is pushed for each event, so three stored
    // events get three calls and each call takes the oldest one left.
    m_pending.push_back(PendingEvent{type, AnyEvent(event)});
    // Captures one pointer: the function keeps it in place, without a heap block.
    m_host->pushDispatch([this] { deliverNext(); });
}

void SystemEventDispatcher::deliverNext()
{
    if (m_next_pending >= m_pending.size()) {
        return;
    }
    // Copied out: a handler may run a nested pass that queues more events.
    const PendingEvent pending = m_pending[m_next_pending++];
    // After the last event the index returns to 0 and the vector is emptied but keeps its
    // capacity. With three events waiting, the third call moves the index to 3, which equals the
    // size. This is done before posting, so that events queued by a handler start again at index
    // 0.
    if (m_next_pending == m_pending.size()) {
        m_pending.clear();
        m_next_pending = 0;
    }
    // The host can be unset between queueing and delivery; the event is then used up without being
    // posted. The local copy also keeps the reshape below on the same host if a handler changes
    // m_host.
    PlatformHost* host = m_host;
    if (host == nullptr) {
        return;
    }
    std::visit([&](const auto& event) { host->controls()->postEvent(pending.type, event); }, pending.event);
    // The controls get the resize first, then the viewport is reshaped, and only then is the size
    // recorded that processResize compares with.
    if (const auto* resize = std::get_if<lyr::input::ResizeEvent>(&pending.event)) {
        host->reshape(resize->NewSize.width, resize->NewSize.height);
        m_window_size[0] = static_cast<unsigned int>(resize->NewSize.width);
        m_window_size[1] = static_cast<unsigned int>(resize->NewSize.height);
    }
}

SystemEventDispatcher::~SystemEventDispatcher()
{
    delete m_press_decoder;
    delete m_release_decoder;
}

void SystemEventDispatcher::setHost(PlatformHost* host) { m_host = host; }
PlatformHost* SystemEventDispatcher::host() const { return m_host; }

void SystemEventDispatcher::reset()
{
    // Without a host or window the tracking state and the recorded size stay as they were.
    if (m_host == nullptr || m_host->platformWindow() == nullptr) {
        return;
    }
    lyr::Maybe<lyr::Point3D> position = m_host->cursorPosition();
    m_mouse_tracked = position.exists();
    if (m_mouse_tracked) {
        lyr::input::MouseEnterEvent enter;
        enter.Point3D = position.value();
        enter.Point = lyr::Point2D(position.value().x(), position.value().y());
        queueEvent(lyr::input::ET_MouseEnter, enter);
    }
    const lyr::Rect2I outer = m_host->platformWindow()->rect();
    m_window_size[0] = static_cast<unsigned int>(outer.width());
    m_window_size[1] = static_cast<unsigned int>(outer.height());
    // Forgets keys held from before, so a release whose press was not seen since then reports
    // empty text and no AltGr.
    for (lyr::String& text : m_pressed_texts) {
        text.clear();
    }
    m_altgr_pressed.fill(false);
}

lyr::Point2D SystemEventDispatcher::toClient(const lyr::Point2D& p) const
{
    WindowImpl* window = m_host != nullptr ? m_host->platformWindow() : nullptr;
    if (window == nullptr || !window->valid()) {
        return p;
    }
    // Adds the frame's left and top border: with borders of 4 and 30, the client point (10, 20)
    // becomes (14, 50). Without a valid window the point comes back unchanged.
    const lyr::Point2I offset = window->clientOffset();
    return lyr::Point2D(p.x() + offset.x(), p.y() + offset.y());
}

void SystemEventDispatcher::dispatch(SystemWindowEvent& event)
{
    // The process functions use the host and the window without testing them, so this check has to
    // stay ahead of them all.
    if (m_host == nullptr || m_host->platformWindow() == nullptr || event.event == nullptr) {
        return;
    }
    const SDL_Event& e = *event.event;
    switch (e.type) {
    case SDL_QUIT:
        processQuit();
        break;
    case SDL_WINDOWEVENT:
        processWindowEvent(event);
        break;
    case SDL_KEYDOWN:
        processKeyPress(event);
        break;
    case SDL_KEYUP:
        processKeyRelease(event);
        break;
    case SDL_MOUSEMOTION:
        processMouseMove(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        processMouseButton(event, true);
        break;
    case SDL_MOUSEBUTTONUP:
        processMouseButton(event, false);
        break;
    case SDL_MOUSEWHEEL:
        processMouseWheel(event);
        break;
    default:
        break;
    }
}

void SystemEventDispatcher::processWindowEvent(const SystemWindowEvent& event)
{
    const SDL_WindowEvent& w = event.event->window;
    WindowImpl* window = m_host->platformWindow();
    switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        window->setMinimized(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->setMinimized(false);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A window that gets a new size is no longer minimized, even if no restore event came.
        window->setMinimized(false);
        processResize(static_cast<unsigned int>(w.data1), static_cast<unsigned int>(w.data2));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        processActivate();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        processDeactivate();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        processMouseLeave();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        processQuit();
        break;
    default:
        break;
    }
}

void SystemEventDispatcher::processQuit()
{
    // A close or quit event outside the main loop is dropped, since there is no loop to end.
    if (!m_host->running()) {
        return;
    }
    // Queued before the stop request, so the event is already waiting when the loop is told to end
    // after its current pass.
    queueEvent(lyr::input::ET_Quit, lyr::input::QuitEvent());
    m_host->stopMainLoop();
}

void SystemEventDispatcher::processActivate()
{
    WindowImpl* window = m_host->platformWindow();
    // The window's flag changes here and not on delivery, so a second focus gain in the same pass
    // queues nothing for a visible window.
    if (!window->active()) {
        queueEvent(lyr::input::ET_Activate, lyr::input::ActivateEvent());
        window->setActive(true);
    }
}

void SystemEventDispatcher::processDeactivate()
{
    WindowImpl* window = m_host->platformWindow();
    if (window->active()) {
        queueEvent(lyr::input::ET_Deactivate, lyr::input::DeactivateEvent());
        window->setActive(false);
    }
}

void SystemEventDispatcher::processMouseMove(const SystemWindowEvent& event)
{
    const lyr::Point2D p(event.event->motion.x, event.event->motion.y);
    lyr::input::MouseMoveEvent move;
    // The scene point is worked out on arrival, with the mapping valid at that moment, and not
    // when the event is delivered.
    move.Point3D = m_host->mapToViewport(p);
    move.Point = toClient(p);
    // SDL's own enter event is ignored by processWindowEvent, so the first motion after a leave
    // stands for it. The enter event is queued ahead of the move and carries the same points.
    if (!m_mouse_tracked) {
        m_mouse_tracked = true;
        lyr::input::MouseEnterEvent enter;
        enter.Point3D = move.Point3D;
        enter.Point = move.Point;
        queueEvent(lyr::input::ET_MouseEnter, enter);
    }
    queueEvent(lyr::input::ET_MouseMove, move);
}

void SystemEventDispatcher::processMouseLeave()
{
    m_mouse_tracked = false;
    queueEvent(lyr::input::ET_MouseLeave, lyr::input::MouseLeaveEvent());
}

void SystemEventDispatcher::processMouseWheel(const SystemWindowEvent& event)
{
    const SDL_MouseWheelEvent& w = event.event->wheel;
    // The wheel event carries the cursor in client coordinates, like the other mouse events.
    const lyr::Point2D p(w.mouseX, w.mouseY);
    lyr::input::MouseWheelEvent wheel;
    wheel.Point3D = m_host->mapToViewport(p);
    wheel.Point = toClient(p);
    // SDL marks a reversed wheel as flipped, and the sign is turned back here: y = -1 with the
    // flipped direction gives a Delta of 1.
    const double notches = w.y;
    wheel.Delta = (w.direction == SDL_MOUSEWHEEL_FLIPPED) ? -notches : notches;
    queueEvent(lyr::input::ET_MouseWheel, wheel);
}

void SystemEventDispatcher::processMouseButton(const SystemWindowEvent& event, bool pressed)
{
    const SDL_MouseButtonEvent& b = event.event->button;
    int32_t button;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        button = lyr::MouseLeft;
        break;
    case SDL_BUTTON_RIGHT:
        button = lyr::MouseRight;
        break;
    case SDL_BUTTON_MIDDLE:
        button = lyr::MouseMiddle;
        break;
    default:
        // Other buttons, such as the side buttons, leave before anything is mapped or queued.
        return;
    }
    const lyr::Point2D p(b.x, b.y);
    const lyr::Point3D scene = m_host->mapToViewport(p);
    const lyr::Point2D window_point = toClient(p);
    auto fill = [&](lyr::input::MouseEvent& e) {
        e.Point3D = scene;
        e.Point = window_point;
        e.Button = button;
    };
    // Releases are handled first, so the click count matters only for presses: counts 1, 2, 3 and
    // 4 give press, double click, press, double click. The release after a double click is an
    // ordinary release.
    if (!pressed) {
        lyr::input::MouseReleaseEvent release;
        fill(release);
        queueEvent(lyr::input::ET_MouseRelease, release);
    } else if (b.clicks >= 2 && b.clicks % 2 == 0) {
        // The second press of a pair is reported as a double click only, never as a press.
        lyr::input::MouseDoubleClickEvent doubleClick;
        fill(doubleClick);
        queueEvent(lyr::input::ET_MouseDoubleClick, doubleClick);
    } else {
        lyr::input::MousePressEvent press;
        fill(press);
        queueEvent(lyr::input::ET_MousePress, press);
    }
}

void SystemEventDispatcher::processResize(unsigned int width, unsigned int height)
{
    // A size equal to the recorded one queues nothing, which also spares the viewport a needless
    // reshape.
    if (width == m_window_size[0] && height == m_window_size[1]) {
        return;
    }
    // The old size is the one recorded when the message arrived, so that two size changes queued
    // in one pass both report it.
    lyr::input::ResizeEvent resize;
    // With 800x600 recorded, changes to 900x700 and then 1000x800 in one pass both carry 800x600
    // here, because deliverNext updates the record later.
    resize.OldSize = lyr::Size2I(m_window_size[0], m_window_size[1]);
    resize.NewSize = lyr::Size2I(width, height);
    queueEvent(lyr::input::ET_Resize, resize);
}

void SystemEventDispatcher::processKeyPress(const SystemWindowEvent& event)
{
    processKey(event, true);
}

void SystemEventDispatcher::processKeyRelease(const SystemWindowEvent& event)
{
    processKey(event, false);
}

// Handles both directions of a key. A press stores its text and its AltGr state under the
// scancode; the matching release reads them back and clears them. The order matters: AltGr has to
// be recognised before system keys are filtered out.
void SystemEventDispatcher::processKey(const SystemWindowEvent& event, bool pressed)
{
    const SDL_Keysym& keysym = event.event->key.keysym;
    bool alt = (keysym.mod & KMOD_ALT) != 0;
    bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const int scancode = keysym.scancode;
    // Guards the index into both per-key arrays, which have 512 entries each. A key outside that
    // range is still posted, but nothing is remembered for its release.
    const bool tracked = scancode >= 0 && static_cast<size_t>(scancode) < m_pressed_texts.size();
    // X11 sends AltGr as right Alt without Control. A key typed with it (its press is paired with text)
    // is posted with Alt and Control held, as AltGr arrives on Windows; so is the release of such a press.
    const bool right_alt_only = (keysym.mod & KMOD_ALT) == KMOD_RALT;
    const bool altgr = right_alt_only && tracked &&
                       (pressed ? event.text != nullptr && event.text[0] != '\0' : m_altgr_pressed[scancode]);
    // Setting ctrl lets the key pass the filter below. Right Alt with a key that types "@" is
    // posted with Alt and Control; right Alt with a key that types nothing keeps ctrl as it was
    // and, without a real Control key, is dropped.
    if (altgr) {
        ctrl = true;
    }
    // System keys make no key events: Alt itself, F10, and keys pressed while Alt (without Control)
    // is held.
    if (keysym.scancode == SDL_SCANCODE_LALT || keysym.scancode == SDL_SCANCODE_RALT ||
        keysym.scancode == SDL_SCANCODE_F10 || (alt && !ctrl)) {
        return;
    }
    KeyDecoder* decoder = pressed ? m_press_decoder : m_release_decoder;
    // The source is a parameter because a release is decoded from a substitute event that carries
    // the remembered text.
    const auto fillKey = [&](lyr::input::KeyEvent& key, const SystemWindowEvent* source) {
        key.Key = decoder->decode(source);
        key.readableKey = decoder->convert(source);
        key.altHeld = alt;
        key.shiftHeld = shift;
        key.ctrlHeld = ctrl;
    };
    if (pressed) {
        lyr::input::KeyPressEvent press;
        fillKey(press, &event);
        if (tracked) {
            // An unreadable key has no text value, so an empty string is stored. Repeated presses
            // of a held key are not filtered: each one is posted and overwrites this entry.
            m_pressed_texts[scancode] = press.readableKey.exists() ? press.readableKey.value() : lyr::String();
            m_altgr_pressed[scancode] = altgr;
        }
        queueEvent(lyr::input::ET_KeyPress, press);
        return;
    }
    // A release types nothing itself: it reports the text its press typed.
    SystemWindowEvent with_text(event.window, event.event, tracked ? m_pressed_texts[scancode].c_str() : "");
    lyr::input::KeyReleaseEvent release;
    fillKey(release, &with_text);
    // Cleared only after fillKey, because with_text points into this very string. A release
    // dropped by the filter above leaves the entry in place until the next press of that key
    // overwrites it.
    if (tracked) {
        m_pressed_texts[scancode].clear();
        m_altgr_pressed[scancode] = false;
    }
    queueEvent(lyr::input::ET_KeyRelease, release);
}

void pumpSystemEvents(const std::function<void(SystemWindowEvent&)>& route)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    // Kept between frames, so that a frame with input allocates nothing once the buffer has grown.
    static thread_local std::vector<SDL_Event> events;
    // The loop below reads this buffer while it calls route, so route must not pump again on the
    // same thread. The dispatcher meets this by queueing its events instead of running handlers
    // here.
    events.clear();
    SDL_Event e;
    // Everything is drained before anything is routed, so that a key press can look at the event
    // after it.
    while (SDL_PollEvent(&e)) {
        events.push_back(e);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& current = events[i];
        if (current.type == SDL_TEXTINPUT) {
            continue;  // only the text that follows a key press is used, with that press
        }
        const uint32_t id = windowIdOf(current);
        // Only quit may go on without a window id.
        if (id == 0 && current.type != SDL_QUIT) {
            continue;
        }
        // Only the very next event counts, and only for the same window: key down, text "a", key
        // up gives a press with "a" and a release with null. The pointer leads into the buffer, so
        // it is good only until the next pump.
        const char* text = nullptr;
        if (current.type == SDL_KEYDOWN && i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT &&
            events[i + 1].text.windowID == id) {
            text = events[i + 1].text.text;
        }
        SystemWindowEvent event(id, &current, text);
        route(event);
    }
}

}  // namespace os
}  // namespace lyr
