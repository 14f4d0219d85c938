#include "log/filetarget.h"

#include "os/regularfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool FileTarget::open(const String& path, bool follow_links)
{
    close();
    m_open_failure.clear();
    // Only a regular file (through links too) or a new one: opening a FIFO or a device may wait for ever or act.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        m_open_failure = std::string("it is ") + os::kind_of_file(info.st_mode);
        return false;
    }
    // Without waiting, should a FIFO have taken the file's place since.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                             (follow_links ? 0 : O_NOFOLLOW),
                          0666);
    if (fd < 0)
    {
        m_open_failure = std::strerror(errno);
        return false;
    }
    const bool measured = ::fstat(fd, &info) == 0;
    if (!measured || !S_ISREG(info.st_mode))
    {
        m_open_failure = measured ? std::string("it is ") + os::kind_of_file(info.st_mode) : std::strerror(errno);
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (m_file = ::fdopen(fd, "wb")) == nullptr)
    {
        m_open_failure = std::strerror(errno);
        ::close(fd);
        return false;
    }
    return true;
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
