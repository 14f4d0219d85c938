/*
 * Fills one Context with the script API by running the registration functions one after another,
 * passing the same pointer to each. A new group needs its declaration in api.h and a call here;
 * otherwise exposeAPI does not register it.
 */
#include "plugins/jsglue/api.h"
#include "plugins/jsglue/context.h"

namespace lyr::jsglue
{

void exposeAPI(Context* context)
{
    exposeSettings(context);
    exposeTimer(context);
    exposeThread(context);
    exposeWindow(context);
    exposeLog(context);
    exposeLogConsoleTarget(context);
    exposeLogFileTarget(context);
    exposeLogTargetFunctions(context);
    exposeMutex(context);
    exposeSemaphore(context);
    exposeMouseCursor(context);
    exposeOpenGL(context);
    exposeResourceTree(context);
    exposeResourceFile(context);
    exposeDatabase(context);
    exposeTable(context);
    exposeInputEvents(context);
    exposeKeyboardFunctions(context);
    exposeJSControls(context);
    exposePipeline(context);
    exposePipelineHooks(context);
    exposeWay(context);
}

} // namespace lyr::jsglue
