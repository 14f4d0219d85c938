/*
 * Drives three rings from one timer as a pipeline task. set gives the rings their duration and
 * ratios and belongs before start, which places them in the last scene and inserts the task;
 * _process then moves them until the time is up, hides them and runs the callback. m_ended links
 * that last run to shouldBeDestroyedAfterProcessing.
 */
#include "sfx/whiteringanimation.h"

#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/scene.h"

namespace sfx
{

WhiteRingAnimation::WhiteRingAnimation(lyr::Renderer* renderer)
    : m_ring1(renderer), m_ring2(renderer), m_ring3(renderer), m_renderer(renderer)
{
}

WhiteRingAnimation::~WhiteRingAnimation() = default;

void WhiteRingAnimation::set(double duration, double middleWay1, double middleWay2, double middleWay3,
                             double width1, double width2, double width3)
{
    m_duration = duration;
    m_ring1.setDuration(duration);
    m_ring2.setDuration(duration);
    m_ring3.setDuration(duration);
    m_ring1.setMiddleWayRatio(middleWay1);
    m_ring2.setMiddleWayRatio(middleWay2);
    m_ring3.setMiddleWayRatio(middleWay3);
    m_ring1.setWidthRatio(width1);
    m_ring2.setWidthRatio(width2);
    m_ring3.setWidthRatio(width3);
}

void WhiteRingAnimation::start()
{
    lyr::pipeline::Pipeline* pipeline = m_renderer->pipeline();
    start([pipeline](lyr::pipeline::PipelineInsertionType type, const lyr::String& mark,
                     lyr::pipeline::Step* step) { pipeline->insertStep(type, mark, step); });
}

void WhiteRingAnimation::start(const Insertion& insert)
{
    m_timer.start();
    // The time is read after a stop, here and in _process; this first pair gives a reading close
    // to 0.
    m_timer.stop();
    const lyr::Vector<lyr::SceneBase*>& scenes = m_renderer->scenes();
    if (!scenes.empty()) {
        // Without a suitable last scene the rings are not shown, but the task still goes in and
        // its callback still comes after the duration.
        if (auto* scene = dynamic_cast<lyr::Scene*>(scenes.back())) {
            for (const WhiteRing* ring : {&m_ring1, &m_ring2, &m_ring3}) {
                ring->addToScene(scene);
                // animate places nothing when the duration is near zero, so the starting square
                // has to be set first.
                ring->setup();
                ring->animate(m_timer.elapsed());
            }
        }
    }
    setSource(lyr::pipeline::SS_User);
    // Comes last because the pipeline may delete the task during this call; no member may be
    // touched afterwards.
    insert(lyr::pipeline::PIT_AfterMarkedStep, "lyr::animations::Animations::process", this);
}

void WhiteRingAnimation::hideRings()
{
    m_ring1.hide();
    m_ring2.hide();
    m_ring3.hide();
}

bool WhiteRingAnimation::shouldBeDestroyedAfterProcessing()
{
    // Decided by the frame that ran the callback: a second reading of the clock here could end the task in a
    // frame whose _process still saw time left, and the callback would never run.
    return m_ended;
}

void WhiteRingAnimation::_process()
{
    if (m_ended) {
        return;
    }
    m_timer.stop();
    const double elapsed = m_timer.elapsed();
    if (elapsed >= m_duration) {
        // Set before the callback, so that a call of _process from inside it returns at once and
        // the callback is not run twice.
        m_ended = true;
        hideRings();
        if (m_on_end) {
            m_on_end();
        }
        return;
    }
    m_ring1.animate(elapsed);
    m_ring2.animate(elapsed);
    m_ring3.animate(elapsed);
}

} // namespace sfx
