#pragma once

namespace lyr
{

namespace os
{
class Clock;
class TimerImpl;
}

/// Measures the span between start() and stop() in milliseconds. Timers read lyr::os::Clock::current() at each
/// reading unless given a clock; tests install a lyr::os::ManualClock.
class Timer
{
public:
    /// Starts the timer; elapsed() is 0 until the first stop.
    explicit Timer(const os::Clock* clock = nullptr);
    Timer(const Timer& other);
    Timer& operator=(const Timer& other);
    ~Timer();

    void start();
    void stop();
    /// Milliseconds between the last start and the last stop (negative when that stop came first).
    double elapsed() const;
    /// The last stop becomes the new start, so consecutive spans lose no time between them.
    void restartFromStop();

private:
    os::TimerImpl& impl();
    const os::TimerImpl& impl() const;

    // The implementation lives inside the timer: every delayed task, animation instance and pausable timer has
    // one, and a heap block each would cost an allocation per task or shot.
    alignas(8) unsigned char m_impl[48];
};

/// A timer that can pause and resume: new, running, paused or stopped.
class PausableTimer
{
public:
    explicit PausableTimer(const os::Clock* clock = nullptr);

    /// Accumulated time 0; a new span begins now.
    void start();
    /// Ends the running span and adds it; starts a new timer first.
    void pause();
    /// Begins a new span when not running; a span ended by stop() is dropped.
    void resume();
    /// Ends the running span without adding it (it still counts in elapsed()); nothing when paused.
    void stop();
    /// Running: accumulated time up to now. Paused: accumulated time. Stopped: accumulated time plus the last span.
    double elapsed() const;

    bool running() const { return m_running; }
    bool started() const { return m_started; }

private:
    bool m_running = false;
    bool m_started = false;
    mutable double m_accumulated = 0.0;
    bool m_stopped = false;  // not running and the last span is not in m_accumulated
    mutable Timer m_timer;
};

}
