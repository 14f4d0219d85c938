/*
 * Implements the tree of states and the handler lists that states and transitions run. References
 * go downwards: a State holds its children and its Shared data, while the links to parent and
 * machine are watched pointers, so they form no cycle that keeps a tree alive. enter() and leave()
 * hand over to a HandlerList, which must bear handlers that append, remove or run handlers on the
 * same list in mid-walk. For that, m_walking counts the walks under way and m_doomed collects
 * handlers whose deletion has to wait.
 */
#include "hfsm/state.h"

#include "hfsm/machine.h"
#include "hfsm/transition.h"

#include <algorithm>

namespace lyr::hfsm
{

// A state decides alone once set: when its machine is gone the result is null, and the transition
// is not asked.
Machine* AbstractHandler::machine() const
{
    if (m_state) {
        return m_state->machine();
    }
    if (m_transition) {
        return m_transition->machine();
    }
    return nullptr;
}

void Shared::setVariable(const String& name, const db::Variant& value)
{
    m_variables.insert(name, value);
}

Maybe<db::Variant> Shared::getVariable(const String& name) const
{
    Maybe<db::Variant> result;
    const auto it = m_variables.find(name);
    if (it != m_variables.end()) {
        result.setValue(it->second);
    }
    return result;
}

HandlerList::~HandlerList()
{
    for (AbstractHandler* handler : m_handlers) {
        delete handler;
    }
    for (AbstractHandler* handler : m_doomed) {
        delete handler;
    }
}

void HandlerList::append(AbstractHandler* handler)
{
    if (handler) {
        m_handlers.push_back(handler);
    }
}

void HandlerList::remove(AbstractHandler* handler)
{
    if (!handler) {
        return;
    }
    // With A, B, C in the list and A removing itself at index 0, erasing would move B to index 0
    // and the walk would go on with C; blanking leaves B at index 1. A must also outlive its own
    // invoke().
    if (m_walking > 0) {
        // Keep the positions of the walk: blank the entries now, drop them when the walk ends.
        std::replace(m_handlers.begin(), m_handlers.end(), handler, static_cast<AbstractHandler*>(nullptr));
        // A second remove() in the same walk must not list the handler twice, or it would be
        // deleted twice.
        if (std::find(m_doomed.begin(), m_doomed.end(), handler) == m_doomed.end()) {
            m_doomed.push_back(handler);
        }
        return;
    }
    m_handlers.removeAll(handler);
    delete handler;
}

void HandlerList::run()
{
    // A count and not a flag, because a handler may run the same list again; only the outermost
    // walk cleans up.
    ++m_walking;
    struct EndWalk
    {
        HandlerList& list;
        // Being a destructor, this also runs when invoke() throws, so the count falls back then
        // too.
        ~EndWalk()
        {
            if (--list.m_walking == 0 && !list.m_doomed.empty()) {
                list.m_handlers.removeAll(nullptr);
                Vector<AbstractHandler*> doomed;
                doomed.swap(list.m_doomed);
                for (AbstractHandler* handler : doomed) {
                    delete handler;
                }
            }
        }
    } endWalk{*this};
    // The length is read again after every call: a handler appended meanwhile runs in this walk.
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        if (AbstractHandler* handler = m_handlers[i]) {
            handler->invoke();
        }
    }
}

size_t HandlerList::size() const
{
    // Blanked entries are not counted: during a walk over null, B, C the size is 3 - 1 = 2.
    return m_handlers.size() - static_cast<size_t>(std::count(m_handlers.begin(), m_handlers.end(), nullptr));
}

State::State(const State& other)
    : lyr::Object(other),
      m_shared(other.m_shared),
      m_parent(other.m_parent),
      m_children(other.m_children),
      m_machine(other.m_machine),
      m_variables(other.m_variables)
{
    // The copy needs references of its own on the shared data and the children, to match the
    // delRef() calls in its destructor.
    if (m_shared) {
        m_shared->addRef();
    }
    for (auto& [name, child] : m_children) {
        if (child) {
            child->addRef();
        }
    }
}

State::~State()
{
    if (m_shared) {
        m_shared->delRef();
    }
    // The member map is emptied before the release, so code run by a child's destruction finds no
    // dying child in it.
    const Hash<String, State*> children = m_children;
    m_children.clear();
    for (auto& [name, child] : children) {
        if (child) {
            child->delRef();
        }
    }
}

void State::setParent(State* parent)
{
    m_parent = parent ? WatchedPtr<State>(parent, parent->liveness()) : WatchedPtr<State>();
}

void State::setMachine(Machine* machine)
{
    m_machine = machine ? WatchedPtr<Machine>(machine, machine->liveness()) : WatchedPtr<Machine>();
}

void State::handleEnterWith(AbstractHandler* handler)
{
    m_enter.append(handler);
}

void State::handleLeaveWith(AbstractHandler* handler)
{
    m_leave.append(handler);
}

void State::enter()
{
    m_enter.run();
}

void State::leave()
{
    m_leave.run();
}

void State::setShared(Shared* shared)
{
    // Hold the new one first: it may be the one already held.
    if (shared) {
        shared->addRef();
    }
    if (m_shared) {
        m_shared->delRef();
    }
    m_shared = shared;
}

void State::removeEnterHandler(AbstractHandler* handler)
{
    m_enter.remove(handler);
}

void State::removeLeaveHandler(AbstractHandler* handler)
{
    m_leave.remove(handler);
}

void State::setVariable(const String& name, const db::Variant& value)
{
    m_variables.insert(name, value);
}

Maybe<db::Variant> State::getVariable(const String& name) const
{
    Maybe<db::Variant> result;
    const auto it = m_variables.find(name);
    if (it != m_variables.end()) {
        result.setValue(it->second);
    }
    return result;
}

State* State::child(const String& name) const
{
    const auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second;
}

void State::addChild(const String& name, State* state)
{
    if (!state) {
        state = new State();
    }
    // Comes before the release below: adding the same state again under its name must not destroy
    // it.
    state->addRef();
    const auto it = m_children.find(name);
    if (it != m_children.end()) {
        State* previous = it->second;
        it->second = state;
        if (previous) {
            previous->delRef();
        }
    } else {
        m_children.insert(name, state);
    }
    state->setMachine(machine());
    state->setParent(this);
}

void State::removeChild(const String& name)
{
    const auto it = m_children.find(name);
    if (it == m_children.end()) {
        return;
    }
    State* child = it->second;
    m_children.erase(it);
    if (child) {
        child->delRef();
    }
}

} // namespace lyr::hfsm
