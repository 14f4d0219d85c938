#include "plugins/jsglue/context.h"
#include "plugins/jsglue/dialoguebindings.h"
#include "plugins/jsglue/hfsmbindings.h"

// The engine script API's areas; each fills its own exposure.
namespace lyr::jsglue
{

void exposeAPI(Context*) {}
void exposeHFSM(Context* context)
{
    registerHFSMBindings(context);
}
void exposeP2D(Context*) {}
void exposeDialogue(Context* context)
{
    registerDialogueBindings(context);
}
void exposeLayouts(Context*) {}
void exposeAnimations(Context*) {}

} // namespace lyr::jsglue
