/*
 * Turns counted frames and elapsed milliseconds into a frame rate. The calls start and stop
 * bracket a frame and share the frame count, the interval timer and two flags; a flag raised by
 * reset or stop makes the next start restart the timer. The base class reports its stored rate,
 * while the derived class predicts one from the cost per scene object and the current object
 * count, falling back to the stored rate.
 */
#include "gl/fpsinterpolation.h"

#include "gl/glhost.h"

#include <algorithm>
#include <cmath>

namespace lyr
{

FPSInterpolation::FPSInterpolation(const os::Clock* clock) : m_timer(clock), m_warmup_timer(clock) {}

FPSInterpolation::~FPSInterpolation() = default;

double FPSInterpolation::clamp(double fps)
{
    // A NaN would pass through std::clamp unchanged, so non-finite values are caught first.
    if (!std::isfinite(fps)) {
        return MaxFPS;
    }
    return std::clamp(fps, MinFPS, MaxFPS);
}

Maybe<double> FPSInterpolation::rate(int frames, double elapsed)
{
    if (!(elapsed > 0.0)) {
        return Maybe<double>();
    }
    return Maybe<double>(clamp(frames * 1000.0 / elapsed));
}

void FPSInterpolation::reset()
{
    m_frames = 0;
    m_restart_timer = false;
    m_reset_requested = true;
    m_fps = InitialFPS;
}

void FPSInterpolation::start()
{
    if (m_reset_requested) {
        m_warmup_timer.start();
        m_reset_requested = false;
        m_timer.start();
        m_restart_timer = false;
    } else if (m_restart_timer) {
        m_timer.start();
        m_restart_timer = false;
    }
}

void FPSInterpolation::stop()
{
    ++m_frames;
    m_timer.stop();
    m_warmup_timer.stop();
    const double e = m_timer.elapsed();
    const double w = m_warmup_timer.elapsed();
    // Until 500 ms after a reset, each measurable frame replaces the rate unsmoothed.
    if (w <= WarmupTime) {
        // A frame that took no measurable time keeps the previous rate and keeps counting.
        if (const Maybe<double> r = rate(m_frames, e)) {
            m_fps = r.value();
            m_frames = 0;
            m_restart_timer = true;
        }
    } else if (e > WarmupTime) {
        // The interval exceeds 500 ms here, so rate has a value. For 30 frames in 600 ms and an
        // old rate of 75, 0.8 * 50 + 0.2 * 75 gives 55.
        m_fps = clamp(0.8 * rate(m_frames, e).value() + 0.2 * m_fps);
        m_frames = 0;
        m_restart_timer = true;
    }
}

void FPSInterpolation::resetTimer()
{
    m_timer.start();
}

double FPSInterpolation::fps()
{
    return m_fps;
}

ObjectDependentFPSInterpolation::ObjectDependentFPSInterpolation(const os::Clock* clock) : FPSInterpolation(clock) {}

void ObjectDependentFPSInterpolation::reset()
{
    FPSInterpolation::reset();
    m_max_objects = 0;
    // Zero is present but not positive, so fps falls back to m_fps until stop has measured.
    m_time_per_object = Maybe<double>(0.0);
}

void ObjectDependentFPSInterpolation::start()
{
    if (m_reset_requested || m_restart_timer) {
        m_timer.start();
        m_restart_timer = false;
    }
}

void ObjectDependentFPSInterpolation::stop()
{
    ++m_frames;
    m_timer.stop();
    const double e = m_timer.elapsed();
    if (m_renderer) {
        m_max_objects = std::max(m_max_objects, m_renderer->totalSceneObjects());
    }
    if (m_reset_requested || e > Interval) {
        const Maybe<double> r = rate(m_frames, e);
        if (!r) {
            return;  // no time has passed: measure on
        }
        m_fps = r.value();
        if (m_max_objects == 0) {
            m_time_per_object = Maybe<double>();
        } else {
            // For 200 ms, 10 frames and at most 50 objects this is 0.4 ms; with 100 objects fps
            // then predicts 1000 / (100 * 0.4) = 25.
            m_time_per_object = Maybe<double>(e / m_frames / m_max_objects);
        }
        m_frames = 0;
        m_restart_timer = true;
        m_reset_requested = false;
        m_max_objects = 0;
    }
}

void ObjectDependentFPSInterpolation::resetTimer()
{
    m_timer.start();
}

double ObjectDependentFPSInterpolation::fps()
{
    if (m_renderer && m_time_per_object.exists() && m_time_per_object.value() > 0.0) {
        const unsigned int n = m_renderer->totalSceneObjects();
        if (n != 0) {
            return clamp(1000.0 / (n * m_time_per_object.value()));
        }
    }
    return m_fps;
}

} // namespace lyr
