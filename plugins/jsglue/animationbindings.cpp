#include "plugins/jsglue/context.h"

// The animations for scripts.
namespace lyr::jsglue
{

void exposeAnimations(Context*) {}

} // namespace lyr::jsglue
