#pragma once

// Opening a FIFO waits until its other end is opened. A FifoRelease guards a call that must not wait: unless
// finish() comes within the deadline, it opens the other end (again and again, until finish()), so the waiting call
// goes on and the test fails instead of hanging.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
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

    explicit FifoRelease(std::string fifo, Waiting waiting = Waiting::Writer,
                         std::chrono::seconds deadline = std::chrono::seconds(10))
        : m_fifo(std::move(fifo)), m_waiting(waiting), m_thread([this, deadline] { watch(deadline); })
    {
    }
    ~FifoRelease() { finish(); }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    /// Ends the watch; true when the deadline passed and the FIFO had to be opened.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    void watch(std::chrono::seconds deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_done; }))
            return;
        m_released = true;
        // The released writer may write on after the test is done with the FIFO: a failed write, not the end.
        ::signal(SIGPIPE, SIG_IGN);
        int reader = -1;
        do
        {
            if (m_waiting == Waiting::Reader)
            {
                // A writer that ends at once: the reader reads to the end.
                const int writer = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                continue;
            }
            if (reader < 0)
                reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // Read what the writer sends, so that it never waits on a full pipe.
            char buffer[4096];
            while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0)
            {
            }
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; }));
        if (reader >= 0)
            ::close(reader);
    }

    std::string m_fifo;
    Waiting m_waiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

}
