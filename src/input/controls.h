#pragma once

#include "core/temporarilyimmutablecontainer.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "input/conditions.h"
#include "input/events.h"
#include "input/handlers.h"

namespace lyr::input
{

using HandlerRegistration = Pair<HandlerTypeAndConditions, AbstractHandler*>;
using HandlerEntry = Pair<Vector<AbstractHandlerCondition*>, AbstractHandler*>;

/// The registry through which every input event reaches its handlers, in registration order.
/// Owns every registered handler and the conditions of its registration. Changes requested while an
/// event is delivered wait for the end of the delivery.
class Controls : public TemporarilyImmutableContainerWithHeterogeneousCommands<HandlerRegistration, AbstractHandler*>
{
public:
    using Base = TemporarilyImmutableContainerWithHeterogeneousCommands<HandlerRegistration, AbstractHandler*>;

    Controls() = default;
    /// Applies the queued commands, then deletes every handler and condition.
    ~Controls() override;

    using Base::add;
    /// Registers the handler for the type when its conditions hold; returns the handler.
    AbstractHandler* add(const HandlerTypeAndConditions& typeAndConditions, AbstractHandler* handler);

    void addNow(HandlerRegistration registration) override;
    /// Frees and erases every entry of the handler; it is deleted once however often it was registered.
    void removeNow(AbstractHandler* handler) override;
    void clearNow() override;

    /// Delivers the event to every handler of the type whose conditions hold.
    void postEvent(EventType type, const AbstractEvent& event);
    /// Applies the queued commands, then locks the controls.
    void startReceivingEvents();
    /// Unlocks the controls, then applies the queued commands.
    void finishReceivingEvents();

    /// Asks the entry's conditions in order, stopping at the first false one; calls the handler when all hold.
    static void tryInvokeHandler(const HandlerEntry& entry, const AbstractEvent& event);
    /// Deletes the handler and the conditions of the entry and empties it.
    static void freeHandlerAndConditions(HandlerEntry& entry);

    void setWheelTickSensitivity(double value) { m_wheel_tick_sensitivity = value; }
    double wheelTickSensitivity() const { return m_wheel_tick_sensitivity; }
    void setDoubleClickSensitivity(double value) { m_double_click_sensitivity = value; }
    double doubleClickSensitivity() const { return m_double_click_sensitivity; }

    /// The registrations of one event type, in registration order.
    const Vector<HandlerEntry>& handlers(EventType type) const { return m_handlers[type]; }

private:
    bool isHandlerUsed(const AbstractHandler* handler) const;
    bool isConditionUsed(const AbstractHandlerCondition* condition) const;

    Vector<HandlerEntry> m_handlers[EventTypeCount];
    double m_wheel_tick_sensitivity = 1.0;
    double m_double_click_sensitivity = 500.0;
    /// Nesting depth of postEvent (and of nothing else); only the outermost delivery locks and applies queued
    /// commands.
    int m_delivery_depth = 0;
};

} // namespace lyr::input
