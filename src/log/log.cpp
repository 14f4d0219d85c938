/*
 * Stamps log texts with time, priority and the calling thread's subsystem and hands them to the
 * registered targets. The per-priority calls go through _createAndBroadcast to createAndBroadcast,
 * which builds the Message and gives it to broadcast; entering and leaving a subsystem is logged
 * along the same path. Targets, stacks, mode and time source share m_mutex, which has to be
 * re-entrant because these methods call one another while holding it.
 */
#include "log/log.h"

#include "log/target.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace lyr::log
{

namespace
{
std::atomic<Log::Source> process_log_source{nullptr};
}

Log* Log::ref()
{
    // The acquire load pairs with the exchange in setProcessLogSource, so what the installer wrote
    // before it is visible when source runs. Reading the pointer once keeps a concurrent reset to
    // null from slipping in between the test and the call.
    if (Source source = process_log_source.load(std::memory_order_acquire))
        return source();
    // Kept until exit on purpose: code may still log while static objects are destroyed.
    static Log* const own = new Log();
    return own;
}

Log::Source Log::setProcessLogSource(Source source)
{
    return process_log_source.exchange(source, std::memory_order_acq_rel);
}

Log::Log() = default;

Log::Log(const Log& other) : m_mutex()
{
    Log& source = const_cast<Log&>(other);
    // Only the source needs locking, since no other thread can know the new log yet. The
    // const_cast above exists for this lock.
    ScopedLock lock(&source.m_mutex);
    m_internal = source.m_internal;
    m_targets = source.m_targets;
    for (Target* t : m_targets)
        t->addRef();
    m_stacks = source.m_stacks;
    m_time_source = source.m_time_source;
}

Log::~Log()
{
    // Gives back one reference per list entry, matching addTarget and the copy constructor. The
    // mutex is not taken, so no other thread may still be using the log.
    for (Target* t : m_targets)
        t->delRef();
}

void Log::broadcast(const Message& message)
{
    // Held during the whole delivery: messages from different threads reach the targets one after
    // another, and a slow target delays every other thread that logs.
    ScopedLock lock(&m_mutex);
    // Index loop: a target may add or remove targets from receive on this thread.
    for (size_t i = 0; i < m_targets.size(); ++i)
    {
        // Copied out because receive may change the list and move or drop the entry at i.
        Target* target = m_targets[i];
        // Kept alive while it receives, even if it removes itself.
        target->addRef();
        try
        {
            target->receive(message);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "lyr::log::Log: a target failed to receive a message: %s\n", e.what());
        }
        catch (...)
        {
            // Script targets may throw values that are not standard exceptions.
            std::fprintf(stderr, "lyr::log::Log: a target failed to receive a message\n");
        }
        target->delRef();
    }
}

Log& Log::addTarget(Target* target)
{
    if (target == nullptr)
        return *this;
    ScopedLock lock(&m_mutex);
    target->addRef();
    // Duplicates are not filtered: a target added twice receives each message twice and holds two
    // references.
    m_targets.push_back(target);
    return *this;
}

Log& Log::removeTarget(Target* target)
{
    ScopedLock lock(&m_mutex);
    // Counting first delays the delRef calls until the list has no entry of the target left. For
    // the list A, B, A and target A, the entries at 0 and then at 1 go, removed is 2 and B stays.
    int removed = 0;
    for (size_t i = 0; i < m_targets.size();)
    {
        if (m_targets[i] == target)
        {
            m_targets.removeAt(i);
            ++removed;
        }
        else
        {
            // Advances only past entries that stay; after a removal the next entry has moved into
            // position i.
            ++i;
        }
    }
    for (int i = 0; i < removed; ++i)
        target->delRef();
    return *this;
}

Vector<String>& Log::stack()
{
    // Creates an empty stack on a thread's first use. The caller must hold m_mutex.
    return m_stacks[os::current_thread_id()];
}

void Log::pushSubsystem(const String& name)
{
    pushSubsystem(name, nullptr, 0);
}

void Log::pushSubsystem(const String& name, const char* file, int line)
{
    ScopedLock lock(&m_mutex);
    createAndBroadcast(String("Entering ") + name, m_internal ? LYRIX_INTERNAL : DEBUG, file, line, String());
    // The stack is fetched after the broadcast, because a target that pops on this thread could
    // erase the map entry and leave an earlier reference dangling.
    stack().push_back(name);
}

void Log::popSubsystem()
{
    ScopedLock lock(&m_mutex);
    // Uses find rather than stack(), so a pop on a thread that never pushed adds no map entry.
    const auto it = m_stacks.find(os::current_thread_id());
    if (it == m_stacks.end() || it->second.empty())
        return;
    createAndBroadcast(String("Leaving ") + it->second.back(), m_internal ? LYRIX_INTERNAL : DEBUG, nullptr, 0,
                       String());
    // The broadcast may have pushed or popped on this thread: look the stack up again.
    Vector<String>& current = stack();
    if (!current.empty())
        current.pop_back();
    // Drops empty stacks so that finished threads leave nothing behind in the map. The reference
    // current is dead after the erase.
    if (current.empty())
        m_stacks.erase(os::current_thread_id());
}

String Log::subsystem()
{
    ScopedLock lock(&m_mutex);
    const auto it = m_stacks.find(os::current_thread_id());
    if (it == m_stacks.end() || it->second.empty())
        return String();
    return it->second.back();
}

void Log::createAndBroadcast(const String& text, Priority priority, const char* file, int line,
                             const String& userPriority)
{
    // Covers the clock, the subsystem lookup and the delivery, so messages go out in the order in
    // which their times were taken.
    ScopedLock lock(&m_mutex);
    const std::time_t now = m_time_source ? m_time_source() : std::time(nullptr);
    const Message message(subsystem(), text, now, priority, userPriority, file, line);
    broadcast(message);
}

void Log::lyrixInternal(const char* text, const char* file, int line)
{
    // Null becomes an empty text here because writing a null character pointer to an output stream
    // is undefined; the calls below do the same.
    _createAndBroadcast(String(text ? text : ""), LYRIX_INTERNAL, file, line, String());
}

void Log::debug(const char* text, const char* file, int line)
{
    _createAndBroadcast(String(text ? text : ""), DEBUG, file, line, String());
}

void Log::message(const char* text, const char* file, int line)
{
    _createAndBroadcast(String(text ? text : ""), MESSAGE, file, line, String());
}

void Log::warning(const char* text, const char* file, int line)
{
    _createAndBroadcast(String(text ? text : ""), WARNING, file, line, String());
}

void Log::critical(const char* text, const char* file, int line)
{
    _createAndBroadcast(String(text ? text : ""), CRITICAL, file, line, String());
}

void Log::fatal(const char* text, const char* file, int line)
{
    _createAndBroadcast(String(text ? text : ""), FATAL, file, line, String());
}

void Log::user(const char* text, const char* file, int line, const String& userPriority)
{
    _createAndBroadcast(String(text ? text : ""), USER, file, line, userPriority);
}

bool Log::internalMode()
{
    ScopedLock lock(&m_mutex);
    return m_internal;
}

void Log::setInternalMode(bool on)
{
    ScopedLock lock(&m_mutex);
    m_internal = on;
}

void Log::setTimeSource(TimeSource source)
{
    ScopedLock lock(&m_mutex);
    m_time_source = source;
}

Vector<Target*> Log::targets()
{
    ScopedLock lock(&m_mutex);
    // The copied pointers carry no references of their own, so they stay valid only while the log
    // or someone else holds one.
    return m_targets;
}

}
