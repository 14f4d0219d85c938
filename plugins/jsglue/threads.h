#pragma once

#include "jsglue/compiledfunction.h"

#include "core/refcountable.h"
#include "db/dbtypename.h"
#include "threads/mutex.h"
#include "threads/semaphore.h"
#include "threads/thread.h"

#include <atomic>

namespace lyr::jsglue
{

class Context;

/// A script function run on a system thread of its own, on a new interpreter thread of its context's heap. The
/// function runs holding the context's lock, which its blocking natives give up while they wait; stop() ends
/// it at the interpreter's next periodic check, and the run then reports lyr::Thread::Cancelled.
/// Destroying a running thread stops it and waits for it: at once when the destroying thread does not hold the
/// context's lock, else (a finalizer) once that thread has given the lock up.
class Thread : public lyr::Thread, public lyr::RefCountable
{
public:
    /// The body: the compiled function and a reference on its context.
    class CompiledFunctionExecutor : public lyr::AbstractThreadExecutableFunction
    {
    public:
        /// Copies the function and takes a reference on context.
        CompiledFunctionExecutor(Context* context, ::jsglue::CompiledFunction function);
        ~CompiledFunctionExecutor() override;

        /// 0 when the function returns nothing (or is empty), 1 for any other value, -6 when it throws or returns
        /// an Error object. Nothing is logged.
        int execute() override;
        /// The same context (one more reference) and a copy of the function.
        AbstractThreadExecutableFunction* clone() const override;

        Context* context() const { return m_context.load(); }
        /// Hands the context reference to the caller; the executor then holds none.
        Context* takeContext() { return m_context.exchange(nullptr); }

    private:
        std::atomic<Context*> m_context;
        ::jsglue::CompiledFunction m_function;
    };

    /// Created stopped.
    Thread(Context* context, ::jsglue::CompiledFunction function);
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Waits without limit for the end of the run.
    void join();
    /// Waits at most ms milliseconds (a negative value waits without limit).
    void waitFor(int ms);

private:
    CompiledFunctionExecutor* m_executor;  // owned by the lyr::Thread base
};

/// The engine's re-entrant mutex, held by reference.
class Mutex : public lyr::Mutex, public lyr::RefCountable
{
public:
    Mutex() = default;
    ~Mutex() override = default;
};

/// The engine's counting semaphore, held by reference.
class Semaphore : public lyr::Semaphore, public lyr::RefCountable
{
public:
    static constexpr unsigned int DefaultMaximum = 0x7fff;

    explicit Semaphore(unsigned int initial = 0, unsigned int maximum = DefaultMaximum)
        : lyr::Semaphore(initial, maximum)
    {
    }
    ~Semaphore() override = default;
};

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::Thread", false, lyr::jsglue::Thread);
LYR_DB_TYPENAME("lyr::jsglue::Mutex", false, lyr::jsglue::Mutex);
LYR_DB_TYPENAME("lyr::jsglue::Semaphore", false, lyr::jsglue::Semaphore);
