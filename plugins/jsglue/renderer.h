#pragma once

#include "core/refcountable.h"
#include "db/dbtypename.h"
#include "render/renderer.h"

namespace lyr::jsglue
{

/// A renderer that scripts create: a second lyr::Renderer with its own scenes, trees, databases and pipeline,
/// counted so that it lives while script wrappers and other holders keep references. It opens no window until
/// run() is called.
class Renderer : public lyr::Renderer, public lyr::RefCountable
{
public:
    Renderer() = default;
    ~Renderer() override = default;
};

/// Lets a script renderer pass wherever a lyr::Renderer pointer is expected and back (null for a renderer that
/// scripts did not create): converters of the script conversion table, added once per process.
void addRendererConverters();

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::Renderer", false, lyr::jsglue::Renderer);
