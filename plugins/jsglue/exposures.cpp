#include "plugins/jsglue/context.h"

// The engine script API's areas; each fills its own exposure.
namespace lyr::jsglue
{

void exposeAPI(Context*) {}
void exposeHFSM(Context*) {}
void exposeP2D(Context*) {}
void exposeDialogue(Context*) {}
void exposeLayouts(Context*) {}
void exposeAnimations(Context*) {}

} // namespace lyr::jsglue
