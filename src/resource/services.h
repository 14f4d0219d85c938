#pragma once

#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
}

namespace lyr::resource
{

class Tree;

/// What the resource layer asks of a renderer. The renderer area installs its answers at start-up
/// (the resource layer sits below it and does not link it); until then there is no default
/// renderer, the executable folder comes from the platform layer and no tree is registered.
/// Tests install their own.
struct RendererHooks
{
    /// The process-wide renderer used where a caller passes none.
    lyr::Renderer* (*defaultRenderer)() = nullptr;
    /// The folder of the running executable for that renderer.
    lyr::String (*executableFolder)(lyr::Renderer* renderer) = nullptr;
    /// The tree the renderer registers under a name, or null.
    Tree* (*tree)(lyr::Renderer* renderer, const lyr::String& name) = nullptr;
};

/// Replaces the hooks; safe from any thread.
void setRendererHooks(const RendererHooks& hooks);
RendererHooks rendererHooks();

lyr::Renderer* defaultRenderer();
lyr::String executableFolder(lyr::Renderer* renderer);
Tree* rendererTree(lyr::Renderer* renderer, const lyr::String& name);

} // namespace lyr::resource
