#include "plugins/jsglue/jspipelinedelayedtask.h"

#include "pipeline/delegate.h"

#include <functional>

namespace lyr::jsglue
{

JSPipelineDelayedTask::JSPipelineDelayedTask(double delay, Context* context, ::jsglue::CompiledFunction function)
    // The delegate only runs once the task is processed, long after construction.
    : DelayedTask(new lyr::pipeline::Function<std::function<void()>>([this] { run(__FILE__, __LINE__); }), delay),
      JSHandler(context, std::move(function))
{
}

} // namespace lyr::jsglue
