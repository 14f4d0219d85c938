#include "render/mainloop.h"

#include <cassert>

namespace lyr
{

MainLoop::MainLoop() = default;

MainLoop::~MainLoop() = default;

void MainLoop::setRenderer(Renderer* renderer)
{
    m_renderer = renderer;
}

Renderer* MainLoop::renderer() const
{
    return m_renderer;
}

void MainLoop::stop()
{
    m_running = false;
}

bool MainLoop::running() const
{
    return m_running;
}

void MainLoop::pushDispatch(const std::function<void()>& f)
{
    assert(f && "an empty function cannot be dispatched");
    if (!f)
        return;
    ScopedLock lock(&m_dispatches_lock);
    m_dispatches.push_back(f);
}

void MainLoop::runAndCleanDispatches()
{
    ScopedLock lock(&m_dispatches_lock);
    size_t done = 0;
    // Whatever happens in a call, the functions that ran leave the queue.
    struct Cleanup
    {
        Vector<std::function<void()>>& queue;
        size_t& done;
        ~Cleanup() { queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(done)); }
    } cleanup{m_dispatches, done};
    // The size is read again after each call: a function may queue more on this thread (the lock is
    // re-entrant), and those run in this pass too.
    while (done < m_dispatches.size())
    {
        // Called on a copy: queueing from inside may move the stored function while it runs.
        const std::function<void()> f = m_dispatches[done];
        ++done;
        f();
    }
}

unsigned long MainLoop::pendingDispatches()
{
    ScopedLock lock(&m_dispatches_lock);
    return m_dispatches.size();
}

}
