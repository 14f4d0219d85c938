/*
 * Ties a subsystem push to construction and the matching pop to destruction. The constructors
 * settle the log and share open; internal scopes also switch the log's internal mode around each
 * step.
 */
#include "log/scope.h"

#include "log/log.h"

namespace lyr::log
{

Scope::Scope(const char* name, const char* file, int line, Log* log, bool internal)
    : m_log(log ? log : Log::ref()), m_internal(internal)
{
    open(String(name ? name : ""), file, line);
}

Scope::Scope(const String& name, const char* file, int line, Log* log, bool internal)
    : m_log(log ? log : Log::ref()), m_internal(internal)
{
    open(name, file, line);
}

Scope::Scope(const std::string& name, const char* file, int line, Log* log, bool internal)
    : m_log(log ? log : Log::ref()), m_internal(internal)
{
    open(String(name), file, line);
}

void Scope::open(const String& name, const char* file, int line)
{
    if (!m_internal)
    {
        m_log->pushSubsystem(name, file, line);
        return;
    }
    // Under the log's lock, so another thread's scope never sees this one's internal mode.
    ScopedLock lock(m_log->mutex());
    // The old mode is put back rather than false, so a log already in internal mode stays in it.
    const bool previous = m_log->internalMode();
    m_log->setInternalMode(true);
    m_log->pushSubsystem(name, file, line);
    m_log->setInternalMode(previous);
}

// Pops whatever is on top for the calling thread, so a scope must end on the thread that opened
// it, in reverse order of opening, and before its log is destroyed.
Scope::~Scope()
{
    if (!m_internal)
    {
        m_log->popSubsystem();
        return;
    }
    ScopedLock lock(m_log->mutex());
    const bool previous = m_log->internalMode();
    m_log->setInternalMode(true);
    m_log->popSubsystem();
    m_log->setInternalMode(previous);
}

}
