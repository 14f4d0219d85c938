#pragma once

#include "core/lyrstring.h"

#include <ctime>

namespace lyr::log
{

/// Priorities in rising order of severity.
enum Priority : int
{
    LYRIX_INTERNAL = 0,
    USER = 1,
    DEBUG = 2,
    MESSAGE = 3,
    WARNING = 4,
    CRITICAL = 5,
    FATAL = 6
};

/// "LYRIX", "USER", "DEBUG", "MESSAGE", "WARNING", "CRITICAL", "FATAL"; "UNKNOWN" for other values.
const char* priorityName(Priority priority);

/// One logged text with its time, priority, subsystem and source position.
class Message
{
public:
    Message(const String& subsystem, const String& message, std::time_t time, Priority priority,
            const String& userPriority, const char* file, int line);

    const String& subsystem() const { return m_subsystem; }
    const String& message() const { return m_message; }
    std::time_t time() const { return m_time; }
    Priority priority() const { return m_priority; }
    const String& userPriority() const { return m_user_priority; }
    const char* file() const { return m_file; }
    int line() const { return m_line; }

    /// The user priority name for USER messages that have one, else the priority's display name.
    const char* priorityAsString() const;
    /// Local time as "%Y-%m-%d %H:%M:%S", formatted anew into the message's buffer.
    const char* timeAsString() const;
    /// Base name of the source file, ",", the line; empty without a source file.
    String fileline() const;

private:
    mutable char m_time_buffer[30];
    String m_subsystem;
    String m_message;
    std::time_t m_time;
    Priority m_priority;
    String m_user_priority;
    const char* m_file;
    int m_line;
};

}
