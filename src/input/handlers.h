#pragma once

#include "input/events.h"

#include <functional>

namespace lyr::input
{

/// What the controls call for an event whose registration's conditions hold.
class AbstractHandler
{
public:
    virtual void invoke(const AbstractEvent& event) = 0;
    virtual ~AbstractHandler() = default;
};

/// Calls a free function; ignores the event.
class VoidFreeFunctionHandler : public AbstractHandler
{
public:
    using Function = void (*)();

    explicit VoidFreeFunctionHandler(Function function) : m_function(function) {}
    void invoke(const AbstractEvent&) override { m_function(); }

private:
    Function m_function;
};

/// Calls a std::function; ignores the event. An empty function throws std::bad_function_call.
class VoidStdFunctionHandler : public AbstractHandler
{
public:
    explicit VoidStdFunctionHandler(std::function<void()> function) : m_function(std::move(function)) {}
    void invoke(const AbstractEvent&) override { m_function(); }

private:
    std::function<void()> m_function;
};

/// A handler for one concrete event class E. Registered under E's event type, it receives only E.
template <typename E>
class AbstractHandlerForType : public AbstractHandler
{
public:
    void invoke(const AbstractEvent& event) override
    {
        // A registration under the wrong type must not read past the event: check before converting.
        if (const E* typed = dynamic_cast<const E*>(&event)) {
            invoke(*typed);
        }
    }
    virtual void invoke(const E& event) = 0;
};

/// Calls a member function of T (or of a base of T) taking the typed event. Does not own the object.
template <typename E, typename T, typename M = void (T::*)(const E&)>
class MethodHandler : public AbstractHandlerForType<E>
{
public:
    MethodHandler(T* object, M method) : m_object(object), m_method(method) {}

    using AbstractHandlerForType<E>::invoke;
    void invoke(const E& event) override { (m_object->*m_method)(event); }

private:
    T* m_object;
    M m_method;
};

/// Calls a member function without arguments; ignores the event. Does not own the object.
template <typename T, typename M = void (T::*)()>
class VoidMethodHandler : public AbstractHandler
{
public:
    VoidMethodHandler(T* object, M method) : m_object(object), m_method(method) {}
    void invoke(const AbstractEvent&) override { (m_object->*m_method)(); }

private:
    T* m_object;
    M m_method;
};

template <typename E, typename T, typename M>
AbstractHandler* makeMethodHandler(T* object, M method)
{
    return new MethodHandler<E, T, M>(object, method);
}

template <typename T, typename M>
AbstractHandler* makeVoidMethodHandler(T* object, M method)
{
    return new VoidMethodHandler<T, M>(object, method);
}

} // namespace lyr::input
