#pragma once

#include "sfx/whitering.h"

#include "core/lyrstring.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "threads/timer.h"

#include <functional>

namespace lyr
{
class Renderer;
}

namespace sfx
{

/// Runs three white rings and calls its end callback when they are done. The pipeline owns it once started.
class WhiteRingAnimation : public lyr::pipeline::AbstractTask
{
public:
    /// Three rings built on the renderer; duration 0, no end callback. The timer takes the clock current now.
    explicit WhiteRingAnimation(lyr::Renderer* renderer);
    ~WhiteRingAnimation() override;

    /// The duration (ms) of every ring; ring i gets middle way ratio i and width ratio i.
    void set(double duration, double middleWay1, double middleWay2, double middleWay3, double width1, double width2,
             double width3);
    void onEnd(const std::function<void()>& callback) { m_on_end = callback; }
    /// How the task goes into the renderer's pipeline: (insertion type, mark, task).
    using Insertion = std::function<void(lyr::pipeline::PipelineInsertionType, const lyr::String&,
                                         lyr::pipeline::Step*)>;
    /// Starts the timer, adds the rings to the renderer's last scene and inserts the task as a user step right
    /// after the animations' step. The pipeline owns the task from then on; it deletes it at once when the
    /// pipeline has no such step.
    void start();
    /// The same, the task inserted through insert (the game's parts insert through the game, which remembers it).
    void start(const Insertion& insert);
    void hideRings();
    double duration() const { return m_duration; }
    const WhiteRing& ring(int index) const { return index == 0 ? m_ring1 : (index == 1 ? m_ring2 : m_ring3); }

    /// True once the end callback has run.
    bool shouldBeDestroyedAfterProcessing() override;
    /// Once the duration has passed: hides the rings and runs the end callback, a single time.
    void _process() override;

private:
    lyr::Timer m_timer;
    double m_duration = 0.0;
    WhiteRing m_ring1;
    WhiteRing m_ring2;
    WhiteRing m_ring3;
    std::function<void()> m_on_end;
    lyr::Renderer* m_renderer;
    bool m_ended = false;
};

} // namespace sfx
