#pragma once

#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jshandler.h"

#include "jsglue/values.h"

#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "input/events.h"
#include "input/handlers.h"

namespace lyr::jsglue
{

/// The script input handlers: an enabled flag and, per input event type, the handlers in registration order.
/// Its event handlers (one per type, installed in the renderer's controls) each hold one reference on it.
class JSControls : public lyr::RefCountable
{
public:
    using Handlers = lyr::Vector<lyr::Pair<lyr::String, JSHandler>>;

    bool enabled() const { return m_enabled; }
    void enable() { m_enabled = true; }
    void disable() { m_enabled = false; }

    /// The handlers of one event type (0 to 12).
    Handlers& handlers(lyr::input::EventType type) { return m_handlers[type]; }

    /// Hands an event of class E to every script handler of E's type, each with its own wrapped copy.
    template <typename E>
    class EventHandler;

private:
    bool m_enabled = true;
    Handlers m_handlers[lyr::input::EventTypeCount];
};

/// The event type of an event class.
template <typename E>
constexpr lyr::input::EventType eventTypeOf()
{
    using namespace lyr::input;
    if constexpr (std::is_same_v<E, QuitEvent>) return ET_Quit;
    else if constexpr (std::is_same_v<E, ActivateEvent>) return ET_Activate;
    else if constexpr (std::is_same_v<E, DeactivateEvent>) return ET_Deactivate;
    else if constexpr (std::is_same_v<E, MouseEnterEvent>) return ET_MouseEnter;
    else if constexpr (std::is_same_v<E, MouseLeaveEvent>) return ET_MouseLeave;
    else if constexpr (std::is_same_v<E, KeyPressEvent>) return ET_KeyPress;
    else if constexpr (std::is_same_v<E, KeyReleaseEvent>) return ET_KeyRelease;
    else if constexpr (std::is_same_v<E, MouseMoveEvent>) return ET_MouseMove;
    else if constexpr (std::is_same_v<E, MousePressEvent>) return ET_MousePress;
    else if constexpr (std::is_same_v<E, MouseReleaseEvent>) return ET_MouseRelease;
    else if constexpr (std::is_same_v<E, MouseDoubleClickEvent>) return ET_MouseDoubleClick;
    else if constexpr (std::is_same_v<E, MouseWheelEvent>) return ET_MouseWheel;
    else return ET_Resize;
}

template <typename E>
class JSControls::EventHandler : public lyr::input::AbstractHandlerForType<E>
{
public:
    explicit EventHandler(JSControls* controls) : m_controls(controls) { m_controls->addRef(); }
    ~EventHandler() override { m_controls->delRef(); }
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    using lyr::input::AbstractHandlerForType<E>::invoke;
    void invoke(const E& event) override
    {
        if (!m_controls->enabled()) {
            return;
        }
        Handlers& list = m_controls->handlers(eventTypeOf<E>());
        // The length is read again after every handler: a handler may add or remove handlers.
        for (size_t i = 0; i < list.size(); ++i) {
            JSHandler& handler = list[i].second;
            if (!handler.context || handler.function.empty()) {
                continue;
            }
            ::jsglue::CallbackCall call(handler.context);
            ::jsglue::PushValue<E>::perform(handler.context, event);
            call.call(handler.function, "include/jsglue/jshandler", 38);
        }
    }

private:
    JSControls* m_controls;
};

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::JSControls", false, lyr::jsglue::JSControls);
