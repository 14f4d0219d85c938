#pragma once

#include "plugins/jsglue/jshandler.h"

#include "pipeline/step.h"

namespace lyr::jsglue
{

/// A delayed task of the frame pipeline that runs a stored script function once, in the first processing at
/// least the delay (milliseconds) after its construction; the pipeline then deletes it.
class JSPipelineDelayedTask : public lyr::pipeline::DelayedTask, public JSHandler
{
public:
    JSPipelineDelayedTask(double delay, Context* context, ::jsglue::CompiledFunction function);
};

} // namespace lyr::jsglue
