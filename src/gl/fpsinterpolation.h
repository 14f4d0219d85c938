#pragma once

#include "core/maybe.h"
#include "threads/timer.h"

namespace lyr
{
class GLHost;

namespace os
{
class Clock;
}

/// Frames per second of the frame pipeline: start() opens a frame, stop() closes it. After a 500 ms
/// warm-up that follows every single frame, the rate is recomputed about twice a second and smoothed
/// (0.8 new, 0.2 old). The rate is always finite and positive.
class FPSInterpolation
{
public:
    static constexpr double WarmupTime = 500.0;
    static constexpr double InitialFPS = 75.0;
    /// Bounds of a reported rate: a frame measured as taking no time must not give an infinite rate.
    static constexpr double MinFPS = 0.001;
    static constexpr double MaxFPS = 1000000.0;

    /// Timers read the given clock, or the default one.
    explicit FPSInterpolation(const os::Clock* clock = nullptr);
    virtual ~FPSInterpolation();

    virtual void reset();
    virtual void start();
    virtual void stop();
    /// Starts the interval timer again (after a pass that drew no frame).
    virtual void resetTimer();
    virtual double fps();

protected:
    /// frames * 1000 / elapsed, clamped; absent when no time has passed.
    static Maybe<double> rate(int frames, double elapsed);
    static double clamp(double fps);

    Timer m_timer;
    Timer m_warmup_timer;
    int m_frames = 0;
    bool m_restart_timer = false;
    bool m_reset_requested = true;
    double m_fps = InitialFPS;
};

/// Measures the time per frame per scene node and reports the rate predicted for the current number
/// of nodes; recomputed every 100 ms.
class ObjectDependentFPSInterpolation : public FPSInterpolation
{
public:
    static constexpr double Interval = 100.0;

    explicit ObjectDependentFPSInterpolation(const os::Clock* clock = nullptr);

    void setRenderer(GLHost* renderer) { m_renderer = renderer; }
    void reset() override;
    void start() override;
    void stop() override;
    void resetTimer() override;
    double fps() override;

    const Maybe<double>& timePerObject() const { return m_time_per_object; }

private:
    unsigned int m_max_objects = 0;
    Maybe<double> m_time_per_object = Maybe<double>(0.0);
    GLHost* m_renderer = nullptr;
};

} // namespace lyr
