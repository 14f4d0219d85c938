/*
 * Registrations are kept in one list per event type, each entry pairing a handler with its
 * conditions. A delivery walks the list of its type and calls the handlers whose conditions all
 * hold. A handler may register or remove handlers while it runs: the outermost delivery locks the
 * controls, such requests are queued, and they are applied after the last handler has returned.
 * The lists store bare pointers that several entries may share, so the freeing code compares
 * addresses to delete an object once and to spare what a remaining entry still needs.
 */
#include "input/controls.h"

#include <algorithm>

namespace lyr::input
{

Controls::~Controls()
{
    // The queue is applied first so that handlers in pending registrations reach the lists and are
    // freed by clearNow with the rest.
    m_changes_locked = false;
    performQueuedActions();
    clearNow();
}

AbstractHandler* Controls::add(const HandlerTypeAndConditions& typeAndConditions, AbstractHandler* handler)
{
    Base::add(HandlerRegistration{typeAndConditions, handler});
    return handler;
}

void Controls::addNow(HandlerRegistration registration)
{
    const int type = registration.first.type();
    if (type < 0 || type >= EventTypeCount) {
        // No list to keep it in: the registration still belongs to the controls.
        HandlerEntry entry{registration.first.conditions(), registration.second};
        // A handler that another entry still points to must survive; with the pointer nulled, only
        // the conditions are deleted.
        if (isHandlerUsed(entry.second)) {
            entry.second = nullptr;
        }
        freeHandlerAndConditions(entry);
        return;
    }
    m_handlers[type].push_back(HandlerEntry{registration.first.conditions(), registration.second});
}

void Controls::removeNow(AbstractHandler* handler)
{
    // addNow accepts a null handler, so without this test a null argument would match and erase
    // such entries.
    if (!handler) {
        return;
    }
    Vector<HandlerEntry> removed;
    for (Vector<HandlerEntry>& list : m_handlers) {
        // After an erase the next entry moves to index i, so i advances only when nothing was
        // erased.
        for (size_t i = 0; i < list.size();) {
            if (list[i].second == handler) {
                removed.push_back(std::move(list[i]));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    // A handler found in no list is not deleted, so removing the same pointer a second time does
    // nothing.
    if (removed.empty()) {
        return;
    }
    delete handler;
    // A condition object shared with a registration that stays is left to that registration.
    Vector<AbstractHandlerCondition*> freed;
    // The removed entries have already left the lists, so isConditionUsed sees only the remaining
    // registrations. A condition shared by two removed entries is collected once.
    for (HandlerEntry& entry : removed) {
        for (AbstractHandlerCondition* condition : entry.first) {
            if (condition && !isConditionUsed(condition) &&
                std::find(freed.begin(), freed.end(), condition) == freed.end()) {
                freed.push_back(condition);
            }
        }
    }
    for (AbstractHandlerCondition* condition : freed) {
        delete condition;
    }
}

void Controls::clearNow()
{
    Vector<AbstractHandler*> handlers;
    Vector<AbstractHandlerCondition*> conditions;
    for (Vector<HandlerEntry>& list : m_handlers) {
        for (HandlerEntry& entry : list) {
            // The same object may sit in several entries: delete each once.
            if (entry.second && std::find(handlers.begin(), handlers.end(), entry.second) == handlers.end()) {
                handlers.push_back(entry.second);
            }
            for (AbstractHandlerCondition* condition : entry.first) {
                if (condition && std::find(conditions.begin(), conditions.end(), condition) == conditions.end()) {
                    conditions.push_back(condition);
                }
            }
        }
        // The lists are emptied before anything is deleted, so no entry ever points to a freed
        // object.
        list.clear();
    }
    for (AbstractHandler* handler : handlers) {
        delete handler;
    }
    for (AbstractHandlerCondition* condition : conditions) {
        delete condition;
    }
}

void Controls::postEvent(EventType type, const AbstractEvent& event)
{
    if (type < 0 || type >= EventTypeCount) {
        return;
    }
    // Only the outermost delivery locks and unlocks: a delivery started from a handler runs inside it.
    const bool outermost = m_delivery_depth == 0;
    // If a handler posts another event, the depth goes from 1 to 2 and back, and the inner call
    // leaves the lock alone. Unlocking there would let changes reach the list that the outer loop
    // is still walking.
    if (outermost) {
        startReceivingEvents();
    }
    struct Depth
    {
        int& depth;
        // The destructor also runs when a handler throws, so the next delivery counts as outermost
        // again.
        ~Depth() { --depth; }
    } depth{++m_delivery_depth};
    // The list does not change while the controls are locked: every change waits in the queue.
    const Vector<HandlerEntry>& list = m_handlers[type];
    for (size_t i = 0; i < list.size(); ++i) {
        tryInvokeHandler(list[i], event);
    }
    // An exception leaves the controls locked; the next delivery applies what was queued meanwhile.
    if (outermost) {
        finishReceivingEvents();
    }
}

void Controls::startReceivingEvents()
{
    performQueuedActions();
    lockChanges();
}

void Controls::finishReceivingEvents()
{
    unlockChanges();
    // Removed handlers are deleted here, after the loop, which lets a handler remove itself while
    // it is running.
    performQueuedActions();
}

void Controls::tryInvokeHandler(const HandlerEntry& entry, const AbstractEvent& event)
{
    for (AbstractHandlerCondition* condition : entry.first) {
        // A null condition counts as holding, and an entry without conditions always calls its
        // handler.
        if (condition && !condition->check(event)) {
            return;
        }
    }
    if (entry.second) {
        entry.second->invoke(event);
    }
}

void Controls::freeHandlerAndConditions(HandlerEntry& entry)
{
    delete entry.second;
    entry.second = nullptr;
    for (AbstractHandlerCondition* condition : entry.first) {
        delete condition;
    }
    entry.first.clear();
}

bool Controls::isHandlerUsed(const AbstractHandler* handler) const
{
    for (const Vector<HandlerEntry>& list : m_handlers) {
        for (const HandlerEntry& entry : list) {
            if (entry.second == handler) {
                return true;
            }
        }
    }
    return false;
}

bool Controls::isConditionUsed(const AbstractHandlerCondition* condition) const
{
    for (const Vector<HandlerEntry>& list : m_handlers) {
        for (const HandlerEntry& entry : list) {
            for (const AbstractHandlerCondition* used : entry.first) {
                if (used == condition) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace lyr::input
