#pragma once

#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jshandler.h"

#include "jsglue/compiledfunction.h"

#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "input/events.h"
#include "input/handlers.h"

#include <algorithm>
#include <type_traits>

namespace lyr
{
class Renderer;
}

namespace lyr::jsglue
{

/// Script input handlers: an enabled flag and, per input event type, named script handlers in binding order.
/// Installed in a renderer's controls through one event handler per type, each holding a reference on it.
class JSControls : public lyr::RefCountable
{
public:
    using Handlers = lyr::Vector<lyr::Pair<lyr::String, JSHandler*>>;

    JSControls() = default;
    JSControls(const JSControls&) = delete;
    JSControls& operator=(const JSControls&) = delete;
    /// Deletes every handler, bound or waiting for release.
    ~JSControls() override;

    /// Installs one event handler per event type (0 to 12) in the renderer's controls.
    void addToRenderer(lyr::Renderer* renderer);
    /// Takes every event handler of this object out of the renderer's controls (after the delivery in progress,
    /// if any); each releases its reference, which may delete this object.
    void removeFromRenderer(lyr::Renderer* renderer);

    /// Binds a function to the event type; returns the binding's name, or "" when the type is not 0 to 12.
    lyr::String onEvent(int type, Context* context, const ::jsglue::CompiledFunction& function);
    /// Removes every binding with the name; a handler removed during a dispatch is deleted when it ends.
    void unbind(const lyr::String& name);

    bool enabled() const { return m_enabled; }
    void enable() { m_enabled = true; }
    void disable() { m_enabled = false; }

    /// The bindings of one event type, in binding order.
    const Handlers& handlers(lyr::input::EventType type) const { return m_handlers[type]; }

    /// Calls every function bound to E's type, in binding order, each with its own copy of the event. A function
    /// bound during the dispatch runs in it too; one unbound before its turn does not.
    template <typename E>
    void invoke(const E& event);

    template <typename E>
    class EventHandler;

private:
    /// What every event handler is, whatever its event class.
    class Link
    {
    public:
        explicit Link(JSControls* controls) : m_controls(controls) { m_controls->addRef(); }
        virtual ~Link() { m_controls->delRef(); }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        JSControls* controls() const { return m_controls; }

    protected:
        JSControls* m_controls;
    };

    template <typename E>
    static constexpr lyr::input::EventType eventTypeOf();

    void endDispatch();

    bool m_enabled = true;
    Handlers m_handlers[lyr::input::EventTypeCount];
    /// Nesting depth of dispatches; handlers unbound meanwhile wait in m_released.
    int m_dispatching = 0;
    lyr::Vector<JSHandler*> m_released;
};

template <typename E>
constexpr lyr::input::EventType JSControls::eventTypeOf()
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
    else {
        static_assert(std::is_same_v<E, ResizeEvent>, "not an input event class");
        return ET_Resize;
    }
}

template <typename E>
void JSControls::invoke(const E& event)
{
    Handlers& list = m_handlers[EventHandler<E>::type];
    if (list.empty()) {
        return;
    }
    struct Dispatch
    {
        JSControls* controls;
        ~Dispatch() { controls->endDispatch(); }
    };
    ++m_dispatching;
    Dispatch dispatch{this};
    // Functions may bind and unbind during the dispatch: each time, the first binding not yet called is next.
    // Unbound handlers are released only after the dispatch, so no address is reused meanwhile.
    lyr::Vector<JSHandler*> called;
    for (size_t i = 0; i < list.size();) {
        JSHandler* handler = list[i].second;
        if (std::find(called.begin(), called.end(), handler) != called.end()) {
            ++i;
            continue;
        }
        called.push_back(handler);
        handler->invoke(event);
        i = i < list.size() && list[i].second == handler ? i + 1 : 0;
    }
}

/// The controls' handler for events of class E: forwards them to its JSControls while it is enabled.
template <typename E>
class JSControls::EventHandler : public lyr::input::AbstractHandlerForType<E>, public JSControls::Link
{
public:
    static constexpr lyr::input::EventType type = eventTypeOf<E>();

    explicit EventHandler(JSControls* controls) : Link(controls) {}

    using lyr::input::AbstractHandlerForType<E>::invoke;
    void invoke(const E& event) override
    {
        if (m_controls->enabled()) {
            m_controls->invoke(event);
        }
    }
};

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::JSControls", false, lyr::jsglue::JSControls);
