#include "plugins/jsglue/api.h"

// Input events, keyboard functions and script input controls.
namespace lyr::jsglue
{

void exposeInputEvents(Context*) {}
void exposeKeyboardFunctions(Context*) {}
void exposeJSControls(Context*) {}

} // namespace lyr::jsglue
