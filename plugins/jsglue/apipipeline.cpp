#include "plugins/jsglue/api.h"

// The frame pipeline and its script hooks.
namespace lyr::jsglue
{

void exposePipeline(Context*) {}
void exposePipelineHooks(Context*) {}

} // namespace lyr::jsglue
