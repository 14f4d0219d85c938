#pragma once

#include <cstdint>
#include <memory>

namespace lyr
{
class AbstractThreadExecutableFunction;
}

namespace lyr::os
{

/// Identifies the calling thread: equal on one thread, never given to another thread of the process, even after
/// the first has ended.
using ThreadId = std::uintptr_t;
ThreadId current_thread_id();

/// One system thread over std::thread. Copies share the run (the same system thread) and hold a clone of the
/// function. The running thread keeps its function object alive itself, so destroying the owner while the
/// thread runs never leaves the thread with freed memory.
class ThreadImpl
{
public:
    static constexpr int Cancelled = static_cast<int>(0x80000000u);
    /// Passed to wait() as an unsigned value: waits without limit.
    static constexpr unsigned int Infinite = 0xFFFFFFFFu;

    /// Takes ownership of f (never null).
    explicit ThreadImpl(AbstractThreadExecutableFunction* f);
    ThreadImpl(const ThreadImpl& other);
    ThreadImpl& operator=(const ThreadImpl&) = delete;
    ~ThreadImpl();

    /// Starts a new system thread; false when running or when the system refuses a thread.
    bool run();
    /// Asks the running function to stop (cooperative) and makes the run report Cancelled.
    void stop();
    void wait();
    void wait(unsigned int milliseconds);
    /// Waits for the end of the run; Cancelled when never started or stopped.
    int exitCode() const;
    bool running() const;
    bool started() const;
    /// Whether stop() was called on the current run.
    bool stopRequested() const;

    /// For code running on a thread started here: whether its owner called stop().
    /// False on threads not started by a ThreadImpl.
    static bool currentStopRequested();

    struct Run;

private:
    std::shared_ptr<AbstractThreadExecutableFunction> m_function;
    std::shared_ptr<Run> m_run;  // null while not started; shared with copies
};

}
