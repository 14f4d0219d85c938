#include "plugins/jsglue/context.h"

// Renderer, cameras, scenes, scene nodes and the clipboard for scripts.
namespace lyr::jsglue
{

void Context::exposeRenderer() {}
void Context::exposeCamera() {}
void Context::exposeOrthographicCamera() {}
void Context::exposeScene() {}
void Context::exposeSceneNode() {}
void Context::exposeClipboard() {}

} // namespace lyr::jsglue
