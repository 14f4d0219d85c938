#include "plugins/jsglue/context.h"
#include "plugins/jsglue/dialoguebindings.h"
#include "plugins/jsglue/hfsmbindings.h"
#include "plugins/jsglue/p2d.h"

// The engine script API's areas; each fills its own exposure.
namespace lyr::jsglue
{

void exposeHFSM(Context* context)
{
    registerHFSMBindings(context);
}
void exposeP2D(Context* context)
{
    exposeP2DScriptAPI(context);
}
void exposeDialogue(Context* context)
{
    registerDialogueBindings(context);
}

} // namespace lyr::jsglue
