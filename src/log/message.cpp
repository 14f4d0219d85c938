/*
 * Turns the parts of one logged message into display text: priority name, local time and source
 * position.
 */
#include "log/message.h"

#include <cstring>
#include <string>

namespace lyr::log
{

const char* priorityName(Priority priority)
{
    static const char* const names[] = {"LYRIX", "USER", "DEBUG", "MESSAGE", "WARNING", "CRITICAL", "FATAL"};
    const int index = static_cast<int>(priority);
    // An enum variable can hold a number outside its named values, so the index is checked before
    // the table is read. The table must follow the order of Priority.
    if (index < 0 || index > 6)
        return "UNKNOWN";
    return names[index];
}

Message::Message(const String& subsystem, const String& message, std::time_t time, Priority priority,
                 const String& userPriority, const char* file, int line)
    : m_time_buffer{}, m_subsystem(subsystem), m_message(message), m_time(time), m_priority(priority),
      m_user_priority(userPriority), m_file(file), m_line(line)
{
}

const char* Message::priorityAsString() const
{
    // Both results that can be returned are borrowed: the user name lives as long as the message,
    // the built-in names are static.
    if (m_priority == USER && !m_user_priority.empty())
        return m_user_priority.c_str();
    return priorityName(m_priority);
}

const char* Message::timeAsString() const
{
    std::tm local{};
    // Emptied first, so a time that cannot be converted gives an empty text instead of the
    // previous contents.
    m_time_buffer[0] = '\0';
    if (::localtime_r(&m_time, &local) != nullptr)
        std::strftime(m_time_buffer, sizeof m_time_buffer, "%Y-%m-%d %H:%M:%S", &local);
    return m_time_buffer;
}

String Message::fileline() const
{
    if (m_file == nullptr)
        return String();
    const std::string file = m_file;
    const size_t separator = file.find_last_of("/\\");
    const std::string base = separator == std::string::npos ? file : file.substr(separator + 1);
    return String(base + "," + std::to_string(m_line));
}

}
