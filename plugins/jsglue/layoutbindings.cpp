#include "plugins/jsglue/context.h"

// Layout grids and cells for scripts.
namespace lyr::jsglue
{

void exposeLayouts(Context*) {}

} // namespace lyr::jsglue
