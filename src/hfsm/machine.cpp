/*
 * Finds states by path and runs the change from one state to another. A path is trimmed, split at
 * slashes and followed from m_root one child() at a time. enterState() records the new path first,
 * then runs leave handlers, transition and enter handlers in that order. The machine holds one
 * reference on the root and owns its TransitionRepository, whose keys are path texts and not State
 * pointers, so removing a state must drop its keys too.
 */
#include "hfsm/machine.h"

#include "core/refcountable.h"

namespace lyr::hfsm
{

namespace
{

String trimmed(const String& path)
{
    String result = path;
    result.trimSpaces();
    return result;
}

// Empty parts are skipped: "a//b/" gives a and b, while "/" gives an empty list.
Vector<String> parts(const String& trimmedPath)
{
    return trimmedPath.split('/', String::SkipEmpty);
}

} // namespace

Machine::Machine() : m_root(new State()), m_transitions(new TransitionRepository())
{
    m_root->addRef();
    // setMachine() reads liveness(), which works here because all members exist before the
    // constructor body runs.
    m_root->setMachine(this);
    m_transitions->setMachine(this);
}

Machine::Machine(const Machine& other)
    : lyr::Object(other),
      m_current(other.m_current),
      m_previous(other.m_previous),
      m_root(new State(*other.m_root)),
      m_transitions(new TransitionRepository(*other.m_transitions))
{
    m_root->addRef();
    m_root->setMachine(this);
    m_transitions->setMachine(this);
}

Machine::~Machine()
{
    m_root->delRef();
    delete m_transitions;
}

State* Machine::state(const String& path) const
{
    State* current = m_root;
    for (const String& part : parts(trimmed(path))) {
        current = current->child(part);
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

void Machine::enterState(const String& path)
{
    const String target = trimmed(path);
    State* oldState = state(m_current);
    State* newState = state(target);
    if (target == m_current || !newState) {
        return;
    }
    // Both paths change before a handler runs, so even a leave handler sees the target as
    // currentState().
    m_previous = m_current;
    m_current = target;
    // A handler may remove either state: keep both alive until their walks end.
    Ref<State> holdOld(oldState);
    Ref<State> holdNew(newState);
    // A copy, because a leave handler that calls enterState() overwrites m_previous before the
    // lookup below.
    const String from = m_previous;
    if (oldState) {
        oldState->leave();
    }
    m_transitions->invoke(from, target);
    newState->enter();
}

bool Machine::addState(const String& path, State* state, bool force)
{
    // Only a state made here is deleted on failure; one passed in stays with the caller.
    const bool made = state == nullptr;
    if (made) {
        state = new State();
    }
    const String text = trimmed(path);
    if (text.empty()) {
        // Taking the new reference first keeps the state alive when it is the present root or
        // hangs below it.
        state->addRef();
        m_root->delRef();
        m_root = state;
        m_root->setMachine(this);
        return true;
    }
    const Vector<String> names = parts(text);
    if (names.empty()) {
        // Only slashes: no part to add the state under.
        if (made) {
            delete state;
        }
        return false;
    }
    State* parent = m_root;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        State* next = parent->child(names[i]);
        if (!next) {
            if (!force) {
                if (made) {
                    delete state;
                }
                return false;
            }
            parent->addChild(names[i]);
            next = parent->child(names[i]);
        }
        parent = next;
    }
    parent->addChild(names.back(), state);
    return true;
}

void Machine::removeState(const String& path)
{
    const String text = trimmed(path);
    if (text.empty()) {
        State* fresh = new State();
        fresh->addRef();
        fresh->setMachine(this);
        m_root->delRef();
        m_root = fresh;
        return;
    }
    const Vector<String> names = parts(text);
    if (names.empty()) {
        return;
    }
    State* parent = m_root;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        parent = parent->child(names[i]);
        if (!parent) {
            return;
        }
    }
    parent->removeChild(names.back());
    // The match is exact: removing "a" drops pairs naming "a" but keeps those naming "a/b".
    m_transitions->removeStateMentions(text);
}

void Machine::addTransition(const String& from, const String& to, Transition* transition)
{
    m_transitions->addTransition(from, to, transition);
}

void Machine::removeTransition(const String& from, const String& to)
{
    m_transitions->removeTransition(from, to);
}

Transition* Machine::transition(const String& from, const String& to) const
{
    return m_transitions->transition(from, to);
}

bool Machine::isInState(const String& path) const
{
    // With "a/b/c" current, the tries are "a/b/c", "a/b" and "a". The empty path never matches,
    // not even at the root.
    Vector<String> names = parts(m_current);
    while (!names.empty()) {
        if (join(names, "/") == path) {
            return true;
        }
        names.pop_back();
    }
    return false;
}

} // namespace lyr::hfsm
