/*
 * Builds the text line of a message from a format and ready-made subsystem and source parts.
 * LineFormat calls formatLineOrFallback, which tries formatLine with the given format and then
 * with DefaultFormat.
 */
#include "log/target.h"

#include <fmt/format.h>

namespace lyr::log
{

const char* const DefaultFormat = "{0}: [{1}] {3}{2}{4}";

Target::~Target() = default;

std::string formatLine(const String& format, const Message& message, const std::string& subsystem,
                       const std::string& fileline)
{
    const std::string time = message.timeAsString();
    const std::string priority = message.priorityAsString();
    const std::string& text = message.message();
    // The argument order fixes the meaning of {0} to {4}. The runtime wrapper is needed because
    // the format is unknown at compile time.
    return fmt::format(fmt::runtime(std::string(format)), time, priority, subsystem, fileline, text);
}

std::string defaultSubsystemPart(const Message& message)
{
    if (message.subsystem().empty())
        return std::string();
    // The separator belongs to the part, so a message without a subsystem leaves no stray ": " in
    // the line.
    return message.subsystem() + ": ";
}

std::string defaultFileLinePart(const Message& message)
{
    if (message.file() == nullptr)
        return std::string();
    return "[" + message.fileline() + "] ";
}

}

namespace lyr::log
{

std::string formatLineOrFallback(const String& format, const Message& message, const std::string& subsystem,
                                 const std::string& fileline, std::string& error)
{
    error.clear();
    try
    {
        return formatLine(format, message, subsystem, fileline);
    }
    catch (const fmt::format_error& e)
    {
        // The format can come from scripts: never let it break a broadcast.
        error = "Bad log format \"" + format + "\": " + e.what();
        // Cannot fail the same way: DefaultFormat uses only the indexes 0 to 4, which formatLine
        // supplies.
        return formatLine(DefaultFormat, message, subsystem, fileline);
    }
}

std::string LineFormat::format(const Message& message, const std::string& subsystem, const std::string& fileline,
                               std::string& firstFault)
{
    const std::string line = formatLineOrFallback(m_format, message, subsystem, fileline, firstFault);
    // A bad format is tried and replaced on each line, but only the first failure leaves
    // firstFault set; later ones are cleared here.
    if (m_fault_reported)
        firstFault.clear();
    else if (!firstFault.empty())
        m_fault_reported = true;
    return line;
}

}
