#include "log/filetarget.h"

namespace lyr::log
{

FileTarget::FileTarget(const String& format, int minimalPriority)
    : m_minimal_priority(minimalPriority), m_format(format)
{
}

FileTarget::~FileTarget()
{
    close();
}

bool FileTarget::open(const String& path)
{
    close();
    m_file = std::fopen(path.c_str(), "wb");
    return m_file != nullptr;
}

void FileTarget::close()
{
    if (m_file != nullptr)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void FileTarget::receive(const Message& message)
{
    if (static_cast<int>(message.priority()) < m_minimal_priority || m_file == nullptr)
        return;
    std::string fault;
    const std::string line = m_format.format(message, formatSubsystem(message), formatFileLine(message), fault);
    if (!fault.empty())
        writeLine(fault);
    writeLine(line);
}

void FileTarget::writeLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    // Through to the file at once, so the last lines before a crash are kept.
    std::fflush(m_file);
}

std::string FileTarget::formatSubsystem(const Message& message)
{
    return defaultSubsystemPart(message);
}

std::string FileTarget::formatFileLine(const Message& message)
{
    return defaultFileLinePart(message);
}

}
