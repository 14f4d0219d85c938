#pragma once

#include <utility>

namespace lyr::animations
{

/// What an animation calls when it reaches the point the callback is attached to.
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void invoke() = 0;
    /// A new heap copy; the caller owns it.
    virtual Callback* clone() const = 0;
};

/// Calls a member function without arguments on an object it does not own.
template <typename O, typename M>
class MethodCall0 : public Callback
{
public:
    MethodCall0(O* object, M method) : m_object(object), m_method(method) {}

    void invoke() override { (m_object->*m_method)(); }
    Callback* clone() const override { return new MethodCall0(m_object, m_method); }

private:
    O* m_object;
    M m_method;
};

/// Calls a member function with the argument stored when the callback was made.
template <typename O, typename M, typename A>
class MethodCall1 : public Callback
{
public:
    MethodCall1(O* object, M method, A argument) : m_object(object), m_method(method), m_argument(std::move(argument)) {}

    void invoke() override { (m_object->*m_method)(m_argument); }
    Callback* clone() const override { return new MethodCall1(m_object, m_method, m_argument); }

private:
    O* m_object;
    M m_method;
    A m_argument;
};

/// Calls a callable; an empty std::function throws std::bad_function_call.
template <typename F>
class FunctionCall : public Callback
{
public:
    explicit FunctionCall(F function) : m_function(std::move(function)) {}

    void invoke() override { m_function(); }
    Callback* clone() const override { return new FunctionCall(m_function); }

private:
    F m_function;
};

template <typename O, typename M>
Callback* makeMethodCall(O* object, M method)
{
    return new MethodCall0<O, M>(object, method);
}

template <typename O, typename M, typename A>
Callback* makeMethodCall(O* object, M method, A argument)
{
    return new MethodCall1<O, M, A>(object, method, std::move(argument));
}

template <typename F>
Callback* makeFunctionCall(F function)
{
    return new FunctionCall<F>(std::move(function));
}

} // namespace lyr::animations
