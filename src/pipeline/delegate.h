#pragma once

#include <utility>

namespace lyr::pipeline
{

/// The call a pipeline step makes.
class Delegate
{
public:
    virtual void call() = 0;
    /// Replaces the object the call is made on; does nothing by default.
    virtual void changeObject(void*) {}
    virtual ~Delegate() = default;
};

/// Calls a member function without arguments on an object it does not own.
template <typename O, typename M>
class MethodCall : public Delegate
{
public:
    MethodCall(O* object, M method) : m_object(object), m_method(method) {}

    void call() override { (m_object->*m_method)(); }
    void changeObject(void* object) override { m_object = static_cast<O*>(object); }

private:
    O* m_object;
    M m_method;
};

/// Calls M1 on the object to get a second object, then M2 on that one (skipped when M1 gives null).
template <typename O, typename M1, typename M2>
class ComposedMethodCall : public Delegate
{
public:
    ComposedMethodCall(O* object, M1 first, M2 second) : m_object(object), m_first(first), m_second(second) {}

    void call() override
    {
        auto* inner = (m_object->*m_first)();
        if (inner) {
            (inner->*m_second)();
        }
    }
    void changeObject(void* object) override { m_object = static_cast<O*>(object); }

private:
    O* m_object;
    M1 m_first;
    M2 m_second;
};

/// Calls a callable; an empty std::function throws std::bad_function_call.
template <typename F>
class Function : public Delegate
{
public:
    explicit Function(F function) : m_function(std::move(function)) {}

    void call() override { m_function(); }

private:
    F m_function;
};

template <typename O, typename M>
Delegate* makeMethodCall(O* object, M method)
{
    return new MethodCall<O, M>(object, method);
}

template <typename O, typename M1, typename M2>
Delegate* makeComposedMethodCall(O* object, M1 first, M2 second)
{
    return new ComposedMethodCall<O, M1, M2>(object, first, second);
}

template <typename F>
Delegate* makeFunction(F function)
{
    return new Function<F>(std::move(function));
}

} // namespace lyr::pipeline
