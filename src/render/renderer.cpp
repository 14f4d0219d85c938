#include "render/renderer.h"

#include "log/log.h"
#include "os/executablepath.h"
#include "render/mainloop.h"
#include "threads/mutex.h"

#include <atomic>
#include <cstdlib>

namespace lyr
{

namespace
{
std::atomic<Renderer*> instance{nullptr};

Mutex& instanceLock()
{
    static Mutex* const lock = new Mutex();  // outlives every static destructor
    return *lock;
}

log::Log* rendererLog()
{
    return Renderer::ref()->log();
}

// Log::ref() reaches the renderer's log from here on; the log library itself knows nothing of the renderer.
const bool log_source_installed = (log::Log::setProcessLogSource(rendererLog), true);
}

Renderer* Renderer::ref()
{
    Renderer* r = instance.load(std::memory_order_acquire);
    if (r != nullptr)
        return r;
    ScopedLock lock(&instanceLock());
    r = instance.load(std::memory_order_relaxed);
    if (r == nullptr)
    {
        (void)log_source_installed;
        log::Log::setProcessLogSource(rendererLog);
        r = new Renderer();
        instance.store(r, std::memory_order_release);
        std::atexit(destroyInstance);
    }
    return r;
}

void Renderer::destroyInstance()
{
    ScopedLock lock(&instanceLock());
    delete instance.exchange(nullptr, std::memory_order_acq_rel);
}

Renderer::Renderer()
    : m_log(new log::Log()), m_main_loop(new MainLoop()), m_executable_path(os::executable_folder()),
      m_thread_id(os::current_thread_id())
{
    m_main_loop->setRenderer(this);
}

Renderer::~Renderer()
{
    delete m_main_loop;
    delete m_log;
}

bool Renderer::running() const
{
    return m_main_loop->running();
}

bool Renderer::isOwnThread() const
{
    return os::current_thread_id() == m_thread_id;
}

}
