#pragma once

#include "core/vector.h"
#include "threads/mutex.h"

#include <atomic>
#include <functional>

namespace lyr
{

class Renderer;

/// Runs the engine's frames on the main thread; holds the queue of functions that other threads (and the
/// event dispatcher) hand to the main thread.
class MainLoop
{
public:
    MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;
    /// Destroys queued functions without calling them.
    virtual ~MainLoop();

    virtual void setRenderer(Renderer* renderer);
    virtual Renderer* renderer() const;

    /// The loop ends after the current pass. Safe from any thread.
    void stop();
    bool running() const;

    /// Appends a copy of f to the queue; safe from any thread. An empty function is refused.
    void pushDispatch(const std::function<void()>& f);
    /// Runs the queued functions in order on the calling thread, including those queued while they run,
    /// then empties the queue.
    void runAndCleanDispatches();
    /// Functions waiting in the queue.
    unsigned long pendingDispatches();

protected:
    std::atomic<bool> m_running{false};
    Renderer* m_renderer = nullptr;
    Vector<std::function<void()>> m_dispatches;  // guarded by m_dispatches_lock
    Mutex m_dispatches_lock;
};

}
