#include "plugins/jsglue/api.h"

// Settings, timer, window, log and its targets, mouse cursor and OpenGL information for scripts.
namespace lyr::jsglue
{

void exposeSettings(Context*) {}
void exposeTimer(Context*) {}
void exposeWindow(Context*) {}
void exposeLog(Context*) {}
void exposeLogConsoleTarget(Context*) {}
void exposeLogFileTarget(Context*) {}
void exposeLogTargetFunctions(Context*) {}
void exposeMouseCursor(Context*) {}
void exposeOpenGL(Context*) {}

} // namespace lyr::jsglue
