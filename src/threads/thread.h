#pragma once

#include "os/threadfunction.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace lyr
{

namespace os
{
class ThreadImpl;
}

namespace util
{

/// Runs nothing and returns 0.
class EmptyThreadExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    int execute() override { return 0; }
    AbstractThreadExecutableFunction* clone() const override { return new EmptyThreadExecutableFunction(); }
};

/// Calls a free function without arguments or result; returns 0.
class FreeZeroArgVoidExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    explicit FreeZeroArgVoidExecutableFunction(void (*f)()) : m_f(f) {}
    int execute() override
    {
        m_f();
        return 0;
    }
    AbstractThreadExecutableFunction* clone() const override { return new FreeZeroArgVoidExecutableFunction(m_f); }

private:
    void (*m_f)();
};

/// Calls a free function without arguments and returns its result.
class FreeZeroArgIntExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    explicit FreeZeroArgIntExecutableFunction(int (*f)()) : m_f(f) {}
    int execute() override { return m_f(); }
    AbstractThreadExecutableFunction* clone() const override { return new FreeZeroArgIntExecutableFunction(m_f); }

private:
    int (*m_f)();
};

/// Calls a function object and returns its result; an empty one throws std::bad_function_call.
class FreeZeroArgStdIntExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    explicit FreeZeroArgStdIntExecutableFunction(std::function<int()> f) : m_f(std::move(f)) {}
    int execute() override { return m_f(); }
    AbstractThreadExecutableFunction* clone() const override { return new FreeZeroArgStdIntExecutableFunction(m_f); }

private:
    std::function<int()> m_f;
};

/// Calls a copy of any function object without arguments (a lambda, for example); returns its result, or 0 when
/// it returns nothing.
template <typename F>
class CallableExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    explicit CallableExecutableFunction(F f) : m_f(std::move(f)) {}
    int execute() override
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
        {
            m_f();
            return 0;
        }
        else
        {
            return static_cast<int>(m_f());
        }
    }
    AbstractThreadExecutableFunction* clone() const override { return new CallableExecutableFunction(m_f); }

private:
    F m_f;
};

/// Calls a member function without arguments or result on an object; returns 0.
template <typename T, typename D>
class FreeZeroArgVoidMethodExecutableFunction : public AbstractThreadExecutableFunction
{
public:
    FreeZeroArgVoidMethodExecutableFunction(T* object, void (D::*method)()) : m_object(object), m_method(method) {}
    int execute() override
    {
        (m_object->*m_method)();
        return 0;
    }
    AbstractThreadExecutableFunction* clone() const override
    {
        return new FreeZeroArgVoidMethodExecutableFunction(m_object, m_method);
    }

private:
    T* m_object;
    void (D::*m_method)();
};

}

/// Runs one function on a system thread of its own. Copies share the system thread and hold a clone of the
/// function. stop() is cooperative: the function sees it through Thread::currentStopRequested().
/// Destroying a Thread whose system thread still runs is safe: the running thread keeps its function alive.
class Thread
{
public:
    static const int Cancelled;

    Thread();
    explicit Thread(void (*f)());
    explicit Thread(int (*f)());
    explicit Thread(std::function<int()> f);
    /// Any other function object without arguments that returns nothing or a number, such as a lambda.
    template <typename F>
        requires(!std::same_as<std::remove_cvref_t<F>, Thread> && std::copy_constructible<std::decay_t<F>> &&
                 std::invocable<std::decay_t<F>&> &&
                 (std::is_void_v<std::invoke_result_t<std::decay_t<F>&>> ||
                  std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, int>))
    explicit Thread(F&& f)
    {
        initialize(new util::CallableExecutableFunction<std::decay_t<F>>(std::forward<F>(f)));
    }
    template <typename T, typename D>
    Thread(T* object, void (D::*method)())
    {
        initialize(new util::FreeZeroArgVoidMethodExecutableFunction<T, D>(object, method));
    }
    Thread(const Thread& other);
    /// Stops this thread when it runs, then takes a copy of other's.
    Thread& operator=(const Thread& other);
    virtual ~Thread();

    /// Takes ownership of f; called once by each constructor.
    void initialize(AbstractThreadExecutableFunction* f);

    /// Starts the function on a new system thread; false when running or when no thread can be created.
    bool run();
    /// Asks a running function to end; the run then reports Cancelled. An ended thread is left alone.
    void stop();
    /// Blocks until the thread has ended; returns at once when it was never started.
    void wait();
    /// The same with a limit; -1 (as unsigned) waits without limit.
    void wait(int milliseconds);
    /// Cancelled for a thread never started; otherwise waits for the end and returns the function's result,
    /// or Cancelled after stop().
    int exitCode() const;
    bool running() const;

    /// On a thread started by a lyr::Thread: whether its owner asked it to stop.
    static bool currentStopRequested();

private:
    os::ThreadImpl* m_impl = nullptr;
};

}
