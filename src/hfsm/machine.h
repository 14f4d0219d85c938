#pragma once

#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "hfsm/state.h"
#include "hfsm/transition.h"

namespace lyr::hfsm
{

/// A hierarchical state machine: states form a tree below a root and are addressed by "/"-separated paths.
/// A change runs the leave handlers of the state left, the transition registered between the two paths,
/// and the enter handlers of the state entered; no other state takes part.
class Machine : public lyr::Object
{
public:
    Machine();
    /// Takes the paths, a copy of the root (a state's copy: the same children, each with a reference of its own,
    /// and no handlers) and a repository of its own holding the same transitions.
    Machine(const Machine& other);
    Machine& operator=(const Machine&) = delete;
    /// Releases the root and deletes the transition repository.
    ~Machine() override;

    LYR_CLASS_METADATA("lyr::hfsm::Machine", lyr::Object)

    /// Changes the current state; nothing when the path is the current one or names no state.
    virtual void enterState(const String& path);
    /// The state at the path, or null; the empty path and a path of slashes give the root.
    virtual State* state(const String& path) const;
    /// Puts a state (a new empty one for null) at the path. Missing intermediate states are created with
    /// force, otherwise the call returns false. The empty path replaces the root.
    virtual bool addState(const String& path, State* state = nullptr, bool force = false);
    /// Takes the state at the path out of the tree, releases it and drops the transitions from and to the path.
    virtual void removeState(const String& path);
    virtual TransitionRepository* transitions() const { return m_transitions; }
    virtual void addTransition(const String& from, const String& to, Transition* transition);
    virtual void removeTransition(const String& from, const String& to);
    virtual Transition* transition(const String& from, const String& to) const;

    bool stateExists(const String& path) const { return state(path) != nullptr; }
    const String& currentState() const { return m_current; }
    const String& previousState() const { return m_previous; }
    /// True when the path is the current path or one of its leading parts ('a' and 'a/b' in 'a/b/c').
    bool isInState(const String& path) const;
    State* root() const { return m_root; }

    /// Expires when the machine is destroyed.
    std::weak_ptr<const void> liveness() const { return m_liveness.record(); }

private:
    String m_current;
    String m_previous;
    State* m_root;
    TransitionRepository* m_transitions;
    Liveness m_liveness;
};

} // namespace lyr::hfsm

LYR_DB_TYPENAME("lyr::hfsm::Machine", true, lyr::hfsm::Machine);
