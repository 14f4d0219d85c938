#pragma once

#include "core/vector.h"
#include "threads/mutex.h"

#include <atomic>
#include <functional>

namespace lyr {

class Renderer;
namespace os {
class SystemEventDispatcher;
struct SystemWindowEvent;
}  // namespace os

/// Runs the engine's frames: each pass drains the system events, runs the queued dispatch functions
/// and then runs the renderer's pipeline once (or sleeps while the window is hidden or minimised).
class MainLoop {
public:
    MainLoop();
    /// Destroys queued functions without calling them.
    virtual ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    virtual void setRenderer(Renderer* renderer);
    virtual Renderer* renderer() const;
    /// Runs passes until stopped; with once exactly one pass.
    virtual void run(bool once);
    virtual os::SystemEventDispatcher* dispatcher() const;
    /// Priority, close-signal handling and window registration, before the first run.
    virtual void initMainLoop();
    virtual void deinitMainLoop();
    /// Priority changes are not made on this platform.
    virtual void tryElevatePriority();
    virtual void registerRenderer();
    virtual void unregisterRenderer();
    virtual void initKeyboardInput();

    /// The loop ends after the current pass.
    void stop();
    bool running() const;
    /// Whether run(false) is going: frames keep coming without anyone driving them one at a time.
    bool looping() const;
    /// Appends a copy of the function to the queue; safe from any thread. An empty function is refused.
    void pushDispatch(const std::function<void()>& function);
    /// Runs the queued functions in order on the calling thread, including those queued while they run,
    /// then empties the queue.
    void runAndCleanDispatches();
    /// Functions waiting in the queue.
    unsigned long pendingDispatches();
    /// Installs the close-signal handling alone.
    void trySetEmergencyShutdownHandler();
    /// Sleeps 50 ms.
    void forceSchedulerSwitchToOtherProcesses();

    /// Hands a system event to the dispatcher of the renderer registered for its window.
    static void routeSystemEvent(os::SystemWindowEvent& event);
    /// Runs the emergency shut-down of every registered renderer when a close signal arrived.
    static void handlePendingCloseSignal();

protected:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_looping{false};
    Renderer* m_renderer = nullptr;
    os::SystemEventDispatcher* m_dispatcher;
    lyr::Vector<std::function<void()>> m_dispatches;        // guarded by m_dispatches_lock
    lyr::Vector<std::function<void()>> m_spare_dispatches;  // empty storage for the queue; guarded likewise
    Mutex m_dispatches_lock;
};

}  // namespace lyr
