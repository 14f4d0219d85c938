#pragma once

#include "core/hash.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "hfsm/handler.h"

namespace lyr::hfsm
{

class Machine;

/// Variables that several states can share.
class Shared : public lyr::Object
{
public:
    Shared() = default;

    LYR_CLASS_METADATA("lyr::hfsm::Shared", lyr::Object)

    /// Stores a copy of the value, replacing an earlier one of that name.
    virtual void setVariable(const String& name, const db::Variant& value);
    /// A copy of the value, or no value when nothing is stored under the name.
    virtual Maybe<db::Variant> getVariable(const String& name) const;

private:
    Hash<String, db::Variant> m_variables;
};

/// Handlers run in list order; the list may grow while it runs. A handler removed while its list runs is
/// taken out at once but deleted only when the walk ends.
class HandlerList
{
public:
    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList();

    void append(AbstractHandler* handler);
    /// Removes every occurrence and deletes the handler once (even when it was not in the list).
    void remove(AbstractHandler* handler);
    void run();
    size_t size() const;
    const Vector<AbstractHandler*>& handlers() const { return m_handlers; }

private:
    Vector<AbstractHandler*> m_handlers;
    Vector<AbstractHandler*> m_doomed;
    int m_walking = 0;
};

/// A state of a machine's tree: named children, enter and leave handlers, variables and optional shared data.
class State : public lyr::Object
{
public:
    State() = default;
    /// Takes the variables, shared data, parent, machine and children (with references of its own), but
    /// no handlers: each handler belongs to exactly one state.
    State(const State& other);
    State& operator=(const State&) = delete;
    /// Releases the shared data and the children, deletes the handlers.
    ~State() override;

    LYR_CLASS_METADATA("lyr::hfsm::State", lyr::Object)

    /// Appends an enter handler, which the state then owns; null is ignored.
    virtual void handleEnterWith(AbstractHandler* handler);
    virtual void handleLeaveWith(AbstractHandler* handler);
    /// Runs the enter handlers in order.
    virtual void enter();
    virtual void leave();
    /// Holds the new shared data (null for none) and releases the previous one.
    virtual void setShared(Shared* shared);
    virtual Shared* shared() const { return m_shared; }
    /// The parent is not held: it reads as null once the parent is destroyed.
    virtual void setParent(State* parent);
    virtual State* parent() const { return m_parent.get(); }
    /// Removes every occurrence and deletes the handler, whether or not it was in the list.
    virtual void removeEnterHandler(AbstractHandler* handler);
    virtual void removeLeaveHandler(AbstractHandler* handler);
    virtual void setVariable(const String& name, const db::Variant& value);
    /// Only the state's own variables: neither the parent nor the shared data is consulted.
    virtual Maybe<db::Variant> getVariable(const String& name) const;

    /// The machine is not held: it reads as null once the machine is destroyed.
    void setMachine(Machine* machine);
    Machine* machine() const { return m_machine.get(); }
    const Hash<String, State*>& children() const { return m_children; }
    /// The child stored under exactly that name (one path part), or null.
    State* child(const String& name) const;
    /// Holds the state (a new empty one for null) under the name, releasing one stored there before;
    /// the child gets this state's machine and this state as parent.
    void addChild(const String& name, State* state = nullptr);
    /// Releases the child of that name and forgets it; nothing when there is none.
    void removeChild(const String& name);

    const Vector<AbstractHandler*>& enterHandlers() const { return m_enter.handlers(); }
    const Vector<AbstractHandler*>& leaveHandlers() const { return m_leave.handlers(); }

    /// Expires when the state is destroyed.
    std::weak_ptr<const void> liveness() const { return m_liveness.record(); }

private:
    HandlerList m_enter;
    HandlerList m_leave;
    Shared* m_shared = nullptr;
    WatchedPtr<State> m_parent;
    Hash<String, State*> m_children;
    WatchedPtr<Machine> m_machine;
    Hash<String, db::Variant> m_variables;
    Liveness m_liveness;
};

} // namespace lyr::hfsm

LYR_DB_TYPENAME("lyr::hfsm::State", true, lyr::hfsm::State);
LYR_DB_TYPENAME("lyr::hfsm::Shared", true, lyr::hfsm::Shared);
