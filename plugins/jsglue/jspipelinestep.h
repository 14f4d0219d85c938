#pragma once

#include "plugins/jsglue/jshandler.h"

#include "pipeline/step.h"
#include "threads/timer.h"

namespace lyr::jsglue
{

/// When a script pipeline step runs its function.
enum JSPipelineStepType
{
    /// At every processing.
    JSPST_EachFrame = 0,
    /// When at least the interval has passed since the end of the previous call (or since construction).
    JSPST_EachMS = 1,
    /// At the first processing; the pipeline then deletes the step.
    JSPST_OneShot = 2
};

/// A user step of the frame pipeline that runs a stored script function with no arguments.
template <JSPipelineStepType Type>
class JSPipelineStep : public lyr::pipeline::Step, public JSHandler
{
public:
    JSPipelineStep(Context* context, ::jsglue::CompiledFunction function)
        requires(Type != JSPST_EachMS)
        : JSHandler(context, std::move(function))
    {
        setSource(lyr::pipeline::SS_User);
    }
    /// interval: milliseconds; the timer starts last.
    JSPipelineStep(double interval, Context* context, ::jsglue::CompiledFunction function)
        requires(Type == JSPST_EachMS)
        : JSHandler(context, std::move(function)), m_interval(interval)
    {
        setSource(lyr::pipeline::SS_User);
        m_timer.start();
    }

    bool shouldBeDestroyedAfterProcessing() override { return Type == JSPST_OneShot && m_executed; }

    void _process() override
    {
        if constexpr (Type == JSPST_EachMS) {
            m_timer.stop();
            if (m_timer.elapsed() < m_interval) {
                return;
            }
            run(__FILE__, __LINE__);
            // Measured from the end of this call; frames that came late are not made up.
            m_timer.start();
        } else {
            run(__FILE__, __LINE__);
            m_executed = true;
        }
    }

    double interval() const { return m_interval; }

private:
    lyr::Timer m_timer;
    double m_interval = 0;
    bool m_executed = false;
};

} // namespace lyr::jsglue
