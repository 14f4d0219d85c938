#include "plugins/jsglue/context.h"

// Sprites, labels and sprite options for scripts.
namespace lyr::jsglue
{

void Context::exposeSprite3D() {}
void Context::exposeLabel() {}
void Context::exposeSprite2D() {}
void Context::exposeSprite2DOptions() {}

} // namespace lyr::jsglue
