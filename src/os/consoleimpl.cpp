#include "os/consoleimpl.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace lyr::os
{

namespace
{
// Console colours name intensity and red, green, blue bits in that order (BGR); ANSI colours order them RGB.
// Indexed by log::Color.
constexpr int AnsiTextCodes[] = {
    0,   // NONE
    91,  // LIGHT_RED
    92,  // LIGHT_GREEN
    94,  // LIGHT_BLUE
    31,  // RED
    32,  // GREEN
    34,  // BLUE
    97,  // WHITE
    37,  // GRAY
    90,  // DARK_GRAY
    30,  // BLACK
    93,  // YELLOW
    33,  // DARK_YELLOW
    95,  // LIGHT_MAGENTA
    35,  // MAGENTA
    96,  // LIGHT_CYAN
    36,  // CYAN
};

const char Reset[] = "\x1b[0m";
}

ConsoleImpl::ConsoleImpl()
{
    initConsole(STDOUT_FILENO);
}

ConsoleImpl::ConsoleImpl(int fd)
{
    initConsole(fd);
}

ConsoleImpl::~ConsoleImpl()
{
    if (m_colors_set)
        clearColorMode();
}

void ConsoleImpl::initConsole(int fd)
{
    if (fd >= 0 && ::fcntl(fd, F_GETFD) != -1)
    {
        m_output = fd;
        m_terminal = ::isatty(fd) == 1;
    }
}

int ConsoleImpl::ansiCode(log::Color c)
{
    const int index = static_cast<int>(c);
    if (index < 0 || index >= static_cast<int>(sizeof(AnsiTextCodes) / sizeof(AnsiTextCodes[0])))
        return 0;
    return AnsiTextCodes[index];
}

void ConsoleImpl::createConsole()
{
}

void ConsoleImpl::setColorMode(log::Color text, log::Color background)
{
    if (!valid() || !m_terminal)
        return;
    std::string escape = Reset;
    const int textCode = ansiCode(text);
    const int backgroundCode = ansiCode(background);
    if (textCode != 0 || backgroundCode != 0)
    {
        escape += "\x1b[";
        if (textCode != 0)
            escape += std::to_string(textCode);
        if (backgroundCode != 0)
        {
            if (textCode != 0)
                escape += ';';
            escape += std::to_string(backgroundCode + 10);
        }
        escape += 'm';
    }
    write(escape.data(), escape.size());
    m_colors_set = true;
}

void ConsoleImpl::clearColorMode()
{
    if (!valid() || !m_terminal)
        return;
    write(Reset, sizeof(Reset) - 1);
    m_colors_set = false;
}

void ConsoleImpl::print(const char* text)
{
    if (!valid() || text == nullptr)
        return;
    std::string line = text;
    line += '\n';
    write(line.data(), line.size());
}

void ConsoleImpl::write(const char* data, unsigned long size)
{
    // A closed reader (`zelt | head`) must not end the process: SIGPIPE is blocked on this thread for the
    // write, and one the write raised is taken off the thread again. Other threads and the process-wide
    // disposition are left alone.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previousMask;
    const bool blocked = ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previousMask) == 0;
    sigset_t pending;
    sigemptyset(&pending);
    const bool alreadyPending = blocked && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    bool brokenPipe = false;
    while (size > 0)
    {
        const ssize_t n = ::write(m_output, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            brokenPipe = true;
        if (n <= 0)
            break;
        data += n;
        size -= static_cast<unsigned long>(n);
    }
    if (!blocked)
        return;
    if (brokenPipe && !alreadyPending)
    {
        const timespec now{0, 0};
        while (::sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR)
        {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

}
