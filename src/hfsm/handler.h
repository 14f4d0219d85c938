#pragma once

#include "db/dbtypename.h"

#include <functional>

namespace lyr::hfsm
{

class Machine;
class State;
class Transition;

/// Base of every enter, leave and transition handler. The state and transition pointers are not owned.
class AbstractHandler
{
public:
    AbstractHandler() = default;
    AbstractHandler(const AbstractHandler&) = delete;
    AbstractHandler& operator=(const AbstractHandler&) = delete;

    virtual void invoke() = 0;
    virtual ~AbstractHandler() = default;
    virtual void setState(State* state) { m_state = state; }
    virtual void setTransition(Transition* transition) { m_transition = transition; }
    virtual State* state() const { return m_state; }
    virtual Transition* transition() const { return m_transition; }
    /// The machine of its state, else of its transition, else null.
    virtual Machine* machine() const;

private:
    State* m_state = nullptr;
    Transition* m_transition = nullptr;
};

/// A handler that calls a callable; an empty std::function throws std::bad_function_call.
class FunctionHandler : public AbstractHandler
{
public:
    explicit FunctionHandler(std::function<void()> function) : m_function(std::move(function)) {}
    void invoke() override { m_function(); }

private:
    std::function<void()> m_function;
};

} // namespace lyr::hfsm

LYR_DB_TYPENAME("lyr::hfsm::AbstractHandler", false, lyr::hfsm::AbstractHandler);
