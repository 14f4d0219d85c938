#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "log/message.h"
#include "os/threadimpl.h"
#include "threads/mutex.h"

#include <ctime>
#include <sstream>
#include <string>
#include <unordered_map>

namespace lyr::log
{

class Target;

/// The engine log: stamps texts with time, priority and subsystem and hands them to every target.
/// Each thread has its own subsystem stack, so scopes opened on loader threads never mix with the main thread's.
/// Everything runs under the log's re-entrant mutex: a target may log again from receive on the same thread.
class Log
{
public:
    using Source = Log* (*)();
    using TimeSource = std::time_t (*)();

    /// The process-wide log: the renderer's log once the renderer library has installed its source
    /// (the renderer is then created on first use); a log of this library's own otherwise.
    static Log* ref();
    /// Installs the function ref() asks; returns the previous one.
    static Source setProcessLogSource(Source source);

    Log();
    /// A mutex of its own; the same targets (one more reference each), internal mode and subsystem stacks.
    Log(const Log& other);
    Log& operator=(const Log&) = delete;
    virtual ~Log();

    /// Calls receive of every target in list order, under the mutex. A target that throws is reported on
    /// standard error and skipped.
    virtual void broadcast(const Message& message);
    /// Takes a reference to the target and appends it; returns the log.
    virtual Log& addTarget(Target* target);
    /// Removes every entry of the target, giving back one reference per entry; returns the log.
    virtual Log& removeTarget(Target* target);
    /// Logs "Entering " + name (stamped with the enclosing subsystem), then pushes the name.
    virtual void pushSubsystem(const String& name);
    virtual void pushSubsystem(const String& name, const char* file, int line);
    /// Logs "Leaving " + the current subsystem, then pops it; nothing on an empty stack.
    virtual void popSubsystem();
    /// The calling thread's current subsystem, or an empty string.
    virtual String subsystem();
    virtual void createAndBroadcast(const String& text, Priority priority, const char* file, int line,
                                    const String& userPriority);

    /// Logs any value that can be written to an output stream; the text ends at its first zero byte.
    template <typename T>
    void _createAndBroadcast(const T& value, Priority priority, const char* file, int line,
                             const String& userPriority)
    {
        std::ostringstream stream;
        stream << value;
        const std::string text = stream.str();
        createAndBroadcast(String(text.c_str()), priority, file, line, userPriority);
    }

    void lyrixInternal(const char* text, const char* file = nullptr, int line = 0);
    void debug(const char* text, const char* file = nullptr, int line = 0);
    void message(const char* text, const char* file = nullptr, int line = 0);
    void warning(const char* text, const char* file = nullptr, int line = 0);
    void critical(const char* text, const char* file = nullptr, int line = 0);
    void fatal(const char* text, const char* file = nullptr, int line = 0);
    void user(const char* text, const char* file, int line, const String& userPriority);

    template <typename T>
    void lyrixInternal(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, LYRIX_INTERNAL, file, line, String());
    }
    template <typename T>
    void debug(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, DEBUG, file, line, String());
    }
    template <typename T>
    void message(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, MESSAGE, file, line, String());
    }
    template <typename T>
    void warning(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, WARNING, file, line, String());
    }
    template <typename T>
    void critical(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, CRITICAL, file, line, String());
    }
    template <typename T>
    void fatal(const T& value, const char* file = nullptr, int line = 0)
    {
        _createAndBroadcast(value, FATAL, file, line, String());
    }

    /// Scope messages are engine-internal (LYRIX) while on, DEBUG otherwise.
    bool internalMode();
    void setInternalMode(bool on);
    /// The log's re-entrant mutex (scopes hold it around their internal-mode switch).
    Mutex* mutex() { return &m_mutex; }
    /// Where message times come from (tests install a fixed clock); std::time by default.
    void setTimeSource(TimeSource source);

    /// The targets, in order (a snapshot taken under the mutex).
    Vector<Target*> targets();

private:
    Vector<String>& stack();

    Mutex m_mutex;
    bool m_internal = false;                                    // guarded by m_mutex
    Vector<Target*> m_targets;                                  // guarded by m_mutex
    std::unordered_map<os::ThreadId, Vector<String>> m_stacks;  // guarded by m_mutex; one per thread
    TimeSource m_time_source = nullptr;                         // guarded by m_mutex
};

}

LYR_DB_TYPENAME("lyr::log::Log", false, lyr::log::Log);
