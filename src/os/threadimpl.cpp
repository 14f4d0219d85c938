/*
 * Runs a function object on a detached system thread and lets its owners wait for it, ask it to
 * stop and read its exit code. Owner and thread meet in a shared Run record, whose mutex guards
 * the outcome and whose condition variable announces the end. A successful start makes a fresh
 * Run, so copies made earlier keep the one they hold. A stop is only a flag: the function has to
 * poll for it and return by itself.
 */
#include "os/threadimpl.h"

#include "os/threadfunction.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace lyr::os
{

struct ThreadImpl::Run
{
    std::mutex mutex;
    std::condition_variable ended;
    bool running = true;                // guarded by mutex
    int exitCode = ThreadImpl::Cancelled;  // guarded by mutex
    std::atomic<bool> stopRequested{false};
};

namespace
{
thread_local ThreadImpl::Run* current_run = nullptr;

void thread_implementation_function(std::shared_ptr<AbstractThreadExecutableFunction> function,
                                    std::shared_ptr<ThreadImpl::Run> run)
{
    // Set before execute() so that currentStopRequested(), which has no object to ask, finds this
    // thread's run; other threads keep null.
    current_run = run.get();
    int code = ThreadImpl::Cancelled;
    try
    {
        code = function->execute();
    }
    catch (const std::exception& e)
    {
        // An exception must not take the whole process down from a worker thread.
        std::fprintf(stderr, "lyr::Thread: the thread function threw: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "lyr::Thread: the thread function threw a value that is not a standard exception\n");
    }
    current_run = nullptr;
    {
        std::lock_guard<std::mutex> guard(run->mutex);
        // A stop request outranks the function's own result: a code of 7 becomes Cancelled if
        // stop() took this lock first.
        run->exitCode = run->stopRequested.load() ? ThreadImpl::Cancelled : code;
        run->running = false;
    }
    run->ended.notify_all();
}
}

ThreadId current_thread_id()
{
    // A serial, not an address: a new thread may get a dead thread's thread-local storage, never its serial.
    static std::atomic<ThreadId> last{0};
    thread_local const ThreadId id = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}

ThreadImpl::ThreadImpl(AbstractThreadExecutableFunction* f) : m_function(f)
{
}

ThreadImpl::ThreadImpl(const ThreadImpl& other) : m_function(other.m_function->clone()), m_run(other.m_run)
{
}

ThreadImpl::~ThreadImpl() = default;

bool ThreadImpl::run()
{
    if (running())
        return false;
    auto run = std::make_shared<Run>();
    try
    {
        // The thread receives its own shared pointers to the function and the run, so both outlive
        // this object if they must; once detached, the thread needs no join.
        std::thread(thread_implementation_function, m_function, run).detach();
    }
    catch (const std::system_error&)
    {
        // A failed start also forgets the previous run, so started() turns false and exitCode()
        // gives Cancelled.
        m_run.reset();
        return false;
    }
    m_run = run;
    return true;
}

void ThreadImpl::stop()
{
    if (!m_run)
        return;
    // Decided under the run's lock, so a run that already ended keeps its exit code.
    std::lock_guard<std::mutex> guard(m_run->mutex);
    if (m_run->running)
        m_run->stopRequested = true;
}

void ThreadImpl::wait()
{
    wait(Infinite);
}

void ThreadImpl::wait(unsigned int milliseconds)
{
    if (!m_run)
        return;
    std::unique_lock<std::mutex> guard(m_run->mutex);
    // Infinite needs its own branch: as an ordinary duration, 0xFFFFFFFF ms would run out after
    // about 49.7 days.
    if (milliseconds == Infinite)
        m_run->ended.wait(guard, [this] { return !m_run->running; });
    else
        m_run->ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return !m_run->running; });
}

int ThreadImpl::exitCode() const
{
    if (!m_run)
        return Cancelled;
    std::unique_lock<std::mutex> guard(m_run->mutex);
    m_run->ended.wait(guard, [this] { return !m_run->running; });
    return m_run->exitCode;
}

bool ThreadImpl::running() const
{
    if (!m_run)
        return false;
    std::lock_guard<std::mutex> guard(m_run->mutex);
    return m_run->running;
}

bool ThreadImpl::started() const
{
    return m_run != nullptr;
}

bool ThreadImpl::stopRequested() const
{
    return m_run && m_run->stopRequested.load();
}

bool ThreadImpl::currentStopRequested()
{
    return current_run != nullptr && current_run->stopRequested.load();
}

}
