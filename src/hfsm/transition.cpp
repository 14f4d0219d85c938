/*
 * Stores transitions by source and target path and runs the one that fits a change.
 * Machine::enterState() calls TransitionRepository::invoke() with both paths; that finds the
 * Transition, which runs its HandlerList. Each non-null slot of the two-level map stands for one
 * reference, so code that fills, copies or empties a slot must add or drop exactly one. A
 * transition points back to its repository through a watched pointer and reaches the machine
 * through that.
 */
#include "hfsm/transition.h"

#include "core/refcountable.h"

namespace lyr::hfsm
{

Transition::Transition(const Transition& other) : lyr::Object(other), m_repository(other.m_repository) {}

Transition::~Transition() = default;

void Transition::setRepository(TransitionRepository* repository)
{
    m_repository = repository ? WatchedPtr<TransitionRepository>(repository, repository->liveness())
                              : WatchedPtr<TransitionRepository>();
}

void Transition::handleWith(AbstractHandler* handler)
{
    m_handlers.append(handler);
}

Machine* Transition::machine() const
{
    TransitionRepository* repository = m_repository.get();
    return repository ? repository->machine() : nullptr;
}

void Transition::invoke()
{
    m_handlers.run();
}

TransitionRepository::TransitionRepository(const TransitionRepository& other)
    : m_machine(other.m_machine), m_transitions(other.m_transitions)
{
    // A transition stored under two pairs gets two references, one for each slot.
    for (const auto& [from, targets] : m_transitions) {
        for (const auto& [to, transition] : targets) {
            if (transition) {
                transition->addRef();
            }
        }
    }
}

TransitionRepository::~TransitionRepository()
{
    // Emptying the member map first means that code run by a release finds no stale pointers in
    // it.
    const Hash<String, Targets> transitions = m_transitions;
    m_transitions.clear();
    for (const auto& [from, targets] : transitions) {
        clearTransitions(targets);
    }
}

// A null transition still takes a slot but reads like a missing one. Keys are kept as given: a new
// machine's first change looks under the source "", the root's path.
void TransitionRepository::addTransition(const String& from, const String& to, Transition* transition)
{
    if (!m_transitions.contains(from)) {
        m_transitions.insert(from, Targets());
    }
    Targets& targets = m_transitions.find(from)->second;
    if (transition) {
        transition->setRepository(this);
        // Referenced before the old one is released, as both may be the same object.
        transition->addRef();
    }
    const auto it = targets.find(to);
    if (it != targets.end()) {
        Transition* previous = it->second;
        it->second = transition;
        if (previous) {
            previous->delRef();
        }
    } else {
        targets.insert(to, transition);
    }
}

void TransitionRepository::removeTransition(const String& from, const String& to)
{
    const auto source = m_transitions.find(from);
    if (source == m_transitions.end()) {
        return;
    }
    const auto it = source->second.find(to);
    if (it == source->second.end()) {
        return;
    }
    Transition* transition = it->second;
    source->second.erase(it);
    if (transition) {
        transition->delRef();
    }
}

Transition* TransitionRepository::transition(const String& from, const String& to) const
{
    const auto source = m_transitions.find(from);
    if (source == m_transitions.end()) {
        return nullptr;
    }
    const auto it = source->second.find(to);
    return it == source->second.end() ? nullptr : it->second;
}

void TransitionRepository::invoke(const String& from, const String& to)
{
    Transition* found = transition(from, to);
    if (!found) {
        return;
    }
    // A handler may remove the transition: keep it alive until its walk ends.
    Ref<Transition> hold(found);
    found->invoke();
}

void TransitionRepository::removeStateMentions(const String& path)
{
    // For the path "a" this step takes a to a and a to b; the loop below takes b to a, and b to c
    // stays.
    const auto source = m_transitions.find(path);
    if (source != m_transitions.end()) {
        // The copy keeps the pointers past the erase, so they are released once the map no longer
        // shows them.
        const Targets targets = source->second;
        m_transitions.erase(source);
        clearTransitions(targets);
    }
    // Collected first and released after the loop: a release may run handler destructors, and a
    // change to the map from there could break the iteration.
    Vector<Transition*> released;
    for (auto& [from, targets] : m_transitions) {
        const auto it = targets.find(path);
        if (it != targets.end()) {
            released.push_back(it->second);
            targets.erase(it);
        }
    }
    for (Transition* transition : released) {
        if (transition) {
            transition->delRef();
        }
    }
}

void TransitionRepository::clearTransitions(const Targets& transitions)
{
    for (const auto& [to, transition] : transitions) {
        if (transition) {
            transition->delRef();
        }
    }
}

} // namespace lyr::hfsm
