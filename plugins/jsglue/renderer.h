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

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::Renderer", false, lyr::jsglue::Renderer);
