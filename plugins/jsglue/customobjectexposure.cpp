#include "plugins/jsglue/context.h"

// Custom objects for scripts.
namespace lyr::jsglue
{

void Context::exposeCustomObject() {}

} // namespace lyr::jsglue
