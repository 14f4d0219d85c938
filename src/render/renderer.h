#pragma once

#include "core/lyrstring.h"
#include "os/threadimpl.h"

namespace lyr
{

namespace log
{
class Log;
}

class MainLoop;

/// The engine's central object and service locator; one per process, reached through ref().
/// Owns the log and the main loop (and, as the engine grows, the window, context, scenes and registries).
class Renderer
{
public:
    /// The process-wide renderer, created on first use under a lock and deleted at exit. Never null.
    static Renderer* ref();
    /// Deletes the process-wide renderer (registered with atexit by ref()).
    static void destroyInstance();

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();

    /// The renderer's log (no targets until the game adds them).
    log::Log* log() const { return m_log; }
    virtual MainLoop* mainLoop() const { return m_main_loop; }
    /// Whether the main loop runs.
    virtual bool running() const;

    /// Folder of the running executable, without a trailing separator.
    const String& executablePath() const { return m_executable_path; }
    /// True on the rendering thread (the constructing thread until a context is created elsewhere).
    bool isOwnThread() const;

protected:
    log::Log* m_log = nullptr;
    MainLoop* m_main_loop = nullptr;
    // Filled at construction from the platform layer: every renderer of the process has the same folder,
    // and reading it once up front keeps const readers on other threads race-free.
    String m_executable_path;
    os::ThreadId m_thread_id;
};

}
