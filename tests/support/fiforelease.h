#pragma once

// Opening a FIFO waits until its other end is opened. A FifoRelease guards a call that must not wait: unless
// finish() comes within the deadline, a child process opens the other end (again and again, until finish()), so the
// waiting call goes on and the test fails instead of hanging. A process, not a thread: the guarded program starts
// no thread of its own for it.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lyrtest
{

class FifoRelease
{
public:
    /// Who would wait on the FIFO: a writer gets a reader that drains it, a reader a writer that ends at once.
    enum class Waiting
    {
        Writer,
        Reader,
    };

    explicit FifoRelease(const std::string& fifo, Waiting waiting = Waiting::Writer,
                         std::chrono::seconds deadline = std::chrono::seconds(10))
    {
        int control[2];
        if (::pipe2(control, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0)
        {
            ::close(control[1]);
            watch(fifo, waiting, control[0], static_cast<int>(deadline.count() * 1000));
        }
        ::close(control[0]);
        m_control = control[1];
    }
    ~FifoRelease() { finish(); }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    /// Ends the watch; true when the deadline passed and the FIFO had to be opened.
    bool finish()
    {
        if (m_control >= 0)
        {
            ::close(m_control);
            m_control = -1;
        }
        if (m_child > 0)
        {
            int status = 0;
            while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR)
            {
            }
            m_child = -1;
            m_released = WIFEXITED(status) && WEXITSTATUS(status) == 1;
            // The released writer may write on after the test is done with the FIFO: a failed write, not the end.
            if (m_released)
                ::signal(SIGPIPE, SIG_IGN);
        }
        return m_released;
    }

private:
    // In the child: only calls that are safe after a fork of a program with threads.
    [[noreturn]] static void watch(const std::string& fifo, Waiting waiting, int control, int deadlineMs)
    {
        pollfd done{control, POLLIN, 0};
        if (::poll(&done, 1, deadlineMs) != 0)
            ::_exit(0);
        int reader = -1;
        do
        {
            if (waiting == Waiting::Reader)
            {
                // A writer that ends at once: the reader reads to the end.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                continue;
            }
            if (reader < 0)
                reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // Read what the writer sends, so that it never waits on a full pipe.
            char buffer[4096];
            while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0)
            {
            }
        } while (::poll(&done, 1, 10) == 0);
        ::_exit(1);
    }

    pid_t m_child = -1;
    int m_control = -1;
    bool m_released = false;
};

}
