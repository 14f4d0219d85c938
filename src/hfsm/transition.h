#pragma once

#include "core/hash.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "hfsm/handler.h"
#include "hfsm/state.h"

namespace lyr::hfsm
{

class Machine;
class TransitionRepository;

/// Handlers run when the machine changes between the two paths the transition is registered for.
class Transition : public lyr::Object
{
public:
    Transition() = default;
    /// Takes the repository pointer but no handlers: each handler belongs to exactly one transition. The
    /// repository does not hold the copy.
    Transition(const Transition& other);
    Transition& operator=(const Transition&) = delete;
    /// Deletes the handlers.
    ~Transition() override;

    LYR_CLASS_METADATA("lyr::hfsm::Transition", lyr::Object)

    /// The repository is not held: it reads as null once the repository is destroyed.
    virtual void setRepository(TransitionRepository* repository);
    /// Appends a handler, which the transition then owns; null is ignored.
    virtual void handleWith(AbstractHandler* handler);
    /// The repository's machine, or null without a repository.
    virtual Machine* machine() const;
    virtual TransitionRepository* repository() const { return m_repository.get(); }
    /// Runs the handlers in order; one appended meanwhile runs too.
    virtual void invoke();

    const Vector<AbstractHandler*>& handlers() const { return m_handlers.handlers(); }

private:
    HandlerList m_handlers;
    WatchedPtr<TransitionRepository> m_repository;
};

/// Transitions by source path and target path, compared as exact text. Holds one reference on each.
class TransitionRepository
{
public:
    using Targets = Hash<String, Transition*>;

    TransitionRepository() = default;
    /// Holds the same transitions with references of its own; their repository stays the one they name.
    TransitionRepository(const TransitionRepository& other);
    TransitionRepository& operator=(const TransitionRepository&) = delete;
    /// Releases every stored transition.
    virtual ~TransitionRepository();

    virtual void setMachine(Machine* machine) { m_machine = machine; }
    virtual Machine* machine() const { return m_machine; }
    /// Stores the transition (null allowed) for the pair, releasing one stored there before.
    virtual void addTransition(const String& from, const String& to, Transition* transition);
    /// Releases and forgets the pair's transition; the source entry stays.
    virtual void removeTransition(const String& from, const String& to);
    /// The stored transition, or null.
    virtual Transition* transition(const String& from, const String& to) const;
    /// Runs the pair's transition, if any.
    virtual void invoke(const String& from, const String& to);
    /// Releases every transition from the path, then every transition to it.
    virtual void removeStateMentions(const String& path);

    /// Releases every non-null transition of the map without changing the map.
    static void clearTransitions(const Targets& transitions);

    const Hash<String, Targets>& transitions() const { return m_transitions; }

    /// Expires when the repository is destroyed.
    std::weak_ptr<const void> liveness() const { return m_liveness.record(); }

private:
    Machine* m_machine = nullptr;
    Hash<String, Targets> m_transitions;
    Liveness m_liveness;
};

} // namespace lyr::hfsm

LYR_DB_TYPENAME("lyr::hfsm::Transition", true, lyr::hfsm::Transition);
