#include "render/mainloop.h"

#include "core/hash.h"
#include "gl/fpsinterpolation.h"
#include "log/log.h"
#include "os/sdl/closesignals.h"
#include "os/sdl/systemeventdispatcher.h"
#include "os/sdl/windowimpl.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/window.h"
#include "threads/sleep.h"

#include <iterator>

namespace lyr {

namespace {

// The renderer of each engine window (by SDL window id) while its loop is set up.
// Both outlive every static destructor: the process renderer is deleted at exit and leaves the table then.
lyr::Hash<uint32_t, Renderer*>& registeredRenderers()
{
    static auto* const table = new lyr::Hash<uint32_t, Renderer*>();
    return *table;
}

Mutex& registeredRenderersLock()
{
    static Mutex* const lock = new Mutex();
    return *lock;
}

const int kIdleSleepMs = 50;

}  // namespace

MainLoop::MainLoop() : m_dispatcher(new os::SystemEventDispatcher()) {}

MainLoop::~MainLoop()
{
    delete m_dispatcher;
}

void MainLoop::setRenderer(Renderer* renderer)
{
    m_renderer = renderer;
    m_dispatcher->setHost(renderer);
}

Renderer* MainLoop::renderer() const { return m_renderer; }
os::SystemEventDispatcher* MainLoop::dispatcher() const { return m_dispatcher; }

void MainLoop::stop() { m_running = false; }
bool MainLoop::running() const { return m_running; }
bool MainLoop::looping() const { return m_looping; }

void MainLoop::pushDispatch(const std::function<void()>& f)
{
    if (!f) {
        (m_renderer ? m_renderer->log() : log::Log::ref())->critical("MainLoop::pushDispatch: an empty function "
                                                                     "cannot be dispatched");
        return;
    }
    ScopedLock lock(&m_dispatches_lock);
    m_dispatches.push_back(f);
}

void MainLoop::runAndCleanDispatches()
{
    // The functions run without the queue's lock: a queued script callback waits for the script heap, whose holder
    // (a script thread) may be queueing meanwhile. Those queued during the pass run in it too, after the others.
    for (;;)
    {
        Vector<std::function<void()>> batch;
        {
            ScopedLock lock(&m_dispatches_lock);
            if (m_dispatches.empty())
                return;
            // The queue goes on in the storage the previous batch left, so a steady pass allocates nothing.
            std::swap(batch, m_dispatches);
            std::swap(m_dispatches, m_spare_dispatches);
        }
        size_t done = 0;
        try
        {
            while (done < batch.size())
                batch[done++]();
        }
        catch (...)
        {
            // Whatever happens in a call, the functions that ran leave the queue and the others keep their place.
            ScopedLock lock(&m_dispatches_lock);
            const auto rest = batch.begin() + static_cast<std::ptrdiff_t>(done);
            m_dispatches.insert(m_dispatches.begin(), std::make_move_iterator(rest),
                                std::make_move_iterator(batch.end()));
            throw;
        }
        batch.clear();
        ScopedLock lock(&m_dispatches_lock);
        if (batch.capacity() > m_spare_dispatches.capacity())
            std::swap(batch, m_spare_dispatches);
    }
}

unsigned long MainLoop::pendingDispatches()
{
    ScopedLock lock(&m_dispatches_lock);
    return m_dispatches.size();
}

void MainLoop::run(bool once)
{
    m_running = true;
    if (m_renderer == nullptr) {
        m_running = false;
        return;
    }
    m_renderer->window()->setActive(true);
    if (!once) {
        m_renderer->fpsInterpolation()->reset();
        m_looping = true;
    }
    m_dispatcher->reset();
    while (m_running) {
        os::pumpSystemEvents(&MainLoop::routeSystemEvent);
        handlePendingCloseSignal();
        runAndCleanDispatches();
        Window* window = m_renderer->window();
        if (window->hidden() || window->minimized() || !m_running) {
            // The time slept is no frame time.
            m_renderer->fpsInterpolation()->resetTimer();
            forceSchedulerSwitchToOtherProcesses();
        } else {
            m_renderer->pipeline()->run();
        }
        if (once) {
            m_running = false;
        }
    }
    m_renderer->window()->setActive(false);
    m_running = false;
    m_looping = false;
}

void MainLoop::initMainLoop()
{
    tryElevatePriority();
    trySetEmergencyShutdownHandler();
    registerRenderer();
    initKeyboardInput();
}

void MainLoop::deinitMainLoop()
{
    unregisterRenderer();
    if (registeredRenderers().empty()) {
        os::removeCloseSignalHandlers();
    }
}

void MainLoop::tryElevatePriority() {}

void MainLoop::registerRenderer()
{
    if (m_renderer == nullptr) {
        return;
    }
    ScopedLock lock(&registeredRenderersLock());
    registeredRenderers().insert(m_renderer->window()->handles()->id, m_renderer);
}

void MainLoop::unregisterRenderer()
{
    if (m_renderer == nullptr) {
        return;
    }
    ScopedLock lock(&registeredRenderersLock());
    // The window may already be gone (emergency shut-down): drop every entry of this renderer.
    auto& table = registeredRenderers();
    for (auto it = table.begin(); it != table.end();) {
        if (it->second == m_renderer) {
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

void MainLoop::initKeyboardInput() {}

void MainLoop::trySetEmergencyShutdownHandler()
{
    os::installCloseSignalHandlers();
}

void MainLoop::forceSchedulerSwitchToOtherProcesses()
{
    lyr::sleep(kIdleSleepMs);
}

void MainLoop::routeSystemEvent(os::SystemWindowEvent& event)
{
    ScopedLock lock(&registeredRenderersLock());
    auto& table = registeredRenderers();
    if (event.window == 0) {
        for (auto& entry : table) {
            entry.second->mainLoop()->dispatcher()->dispatch(event);
        }
        return;
    }
    const auto it = table.find(event.window);
    if (it != table.end()) {
        it->second->mainLoop()->dispatcher()->dispatch(event);
    }
}

void MainLoop::handlePendingCloseSignal()
{
    if (!os::takeCloseSignal()) {
        return;
    }
    ScopedLock lock(&registeredRenderersLock());
    // Copied first: the shut-down does not change the table, but a callback might.
    lyr::Vector<Renderer*> renderers;
    for (auto& entry : registeredRenderers()) {
        renderers.push_back(entry.second);
    }
    for (Renderer* renderer : renderers) {
        renderer->emergencyShutdown();
    }
}

}  // namespace lyr
