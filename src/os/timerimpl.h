#pragma once

#include <cstdint>

namespace lyr::os
{

class Clock;

/// Start and stop samples of a clock; elapsed() is the span between the last start and the last stop.
class TimerImpl
{
public:
    /// A null clock means Clock::current() at each reading, so that the timer never keeps a clock that a test
    /// installed and has since destroyed. Starts the timer; the stop samples equal the start samples, so elapsed()
    /// is 0 until the first stop.
    explicit TimerImpl(const Clock* clock = nullptr);

    void start();
    void stop();
    /// (stop counter - start counter) / largest frequency sample * 1000, in milliseconds.
    double elapsed() const;
    /// Makes the last stop the new start (no time lost between the two).
    void restartFromStop();
    /// The clock the next reading takes.
    const Clock* clock() const;

private:
    const Clock* m_clock;  // null: the default clock
    int64_t m_start_frequency = 0;
    int64_t m_stop_frequency = 0;
    mutable int64_t m_elapsed_frequency = 0;
    int64_t m_start_counter = 0;
    int64_t m_stop_counter = 0;
};

}
