/*
 * Connects script functions to the renderer's input events. addToRenderer puts one link per
 * supported event type into the renderer's controls, each pointing back here. onEvent stores a
 * script handler under a unique name and unbind takes it out by that name. While a dispatch is
 * running, unbound handlers are only set aside; endDispatch deletes them once the outermost
 * dispatch is over.
 */
#include "plugins/jsglue/jscontrols.h"

#include "input/controls.h"
#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace lyr::jsglue
{

namespace
{

using namespace lyr::input;

// The condition is built from the link's own event type, so a link cannot be registered under a
// type other than the one it handles.
template <typename E>
void install(Controls* controls, JSControls* target)
{
    controls->add(HandlerTypeAndConditions(JSControls::EventHandler<E>::type), new JSControls::EventHandler<E>(target));
}

} // namespace

// Handlers set aside by unbind are no longer in the lists, so both places have to be emptied.
JSControls::~JSControls()
{
    for (Handlers& list : m_handlers) {
        for (auto& binding : list) {
            delete binding.second;
        }
    }
    for (JSHandler* handler : m_released) {
        delete handler;
    }
}

void JSControls::addToRenderer(lyr::Renderer* renderer)
{
    if (!renderer) {
        return;
    }
    Controls* controls = renderer->controls();
    install<QuitEvent>(controls, this);
    install<ActivateEvent>(controls, this);
    install<DeactivateEvent>(controls, this);
    install<MouseEnterEvent>(controls, this);
    install<MouseLeaveEvent>(controls, this);
    install<KeyPressEvent>(controls, this);
    install<KeyReleaseEvent>(controls, this);
    install<MouseMoveEvent>(controls, this);
    install<MousePressEvent>(controls, this);
    install<MouseReleaseEvent>(controls, this);
    install<MouseDoubleClickEvent>(controls, this);
    install<MouseWheelEvent>(controls, this);
    install<ResizeEvent>(controls, this);
}

void JSControls::removeFromRenderer(lyr::Renderer* renderer)
{
    if (!renderer) {
        return;
    }
    Controls* controls = renderer->controls();
    // Links are collected before any is removed, so the controls' lists do not change while they
    // are walked. The search in own keeps a link found under several types from being removed
    // twice.
    lyr::Vector<AbstractHandler*> own;
    for (int type = 0; type < EventTypeCount; ++type) {
        for (const HandlerEntry& entry : controls->handlers(static_cast<EventType>(type))) {
            auto* link = dynamic_cast<const Link*>(entry.second);
            if (link && link->controls() == this && std::find(own.begin(), own.end(), entry.second) == own.end()) {
                own.push_back(entry.second);
            }
        }
    }
    // The last removal may delete this object: nothing of it is touched from here on.
    for (AbstractHandler* handler : own) {
        controls->remove(handler);
    }
}

lyr::String JSControls::onEvent(int type, Context* context, const ::jsglue::CompiledFunction& function)
{
    // The unsigned comparison also rejects negative types, which would otherwise index outside
    // m_handlers. The empty name tells the caller that nothing was bound.
    if (static_cast<unsigned int>(type) >= static_cast<unsigned int>(EventTypeCount)) {
        return lyr::String();
    }
    auto* handler = new JSHandler(context, function);
    // The address alone could name a later binding at a freed address: a serial keeps every name unique.
    static std::atomic<uint64_t> serial{0};
    std::ostringstream name;
    name << static_cast<const void*>(handler) << '/' << ++serial;
    m_handlers[type].push_back(lyr::Pair<lyr::String, JSHandler*>{lyr::String(name.str()), handler});
    return name.str();
}

void JSControls::unbind(const lyr::String& name)
{
    for (Handlers& list : m_handlers) {
        // The index advances only past entries that stay: after erasing entry 0 of [a, b], b sits
        // at 0 and is looked at next.
        for (size_t i = 0; i < list.size();) {
            if (list[i].first != name) {
                ++i;
                continue;
            }
            JSHandler* handler = list[i].second;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // A running dispatch may be inside this very handler.
            if (m_dispatching > 0) {
                m_released.push_back(handler);
            } else {
                delete handler;
            }
        }
    }
}

void JSControls::endDispatch()
{
    // Dispatches can nest. With a depth of 2 the inner end leaves 1 and deletes nothing, as the
    // outer one may still be inside a released handler.
    if (--m_dispatching > 0) {
        return;
    }
    // The swap empties m_released before the first delete, so the loop walks a list that no other
    // method can change.
    lyr::Vector<JSHandler*> released;
    released.swap(m_released);
    for (JSHandler* handler : released) {
        delete handler;
    }
}

} // namespace lyr::jsglue
