#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "db/dbtypename.h"

namespace lyr
{
class SceneBase;
class ShaderFunction;

/// Draws outlines in a scene's coordinates: lines, rectangle edges and circles as closed polygons.
class PrimitiveRenderer
{
public:
    virtual ~PrimitiveRenderer() = default;

    virtual void line(SceneBase* scene, const Point2D& p1, const Point2D& p2, const AColor& color,
                      ShaderFunction* shader_function = nullptr, bool skip_shader_setup = false);
    virtual void rectangle(SceneBase* scene, const Rect2D& rect, const AColor& color,
                           ShaderFunction* shader_function = nullptr);
    /// Nothing for 2 segments or fewer.
    virtual void circle(SceneBase* scene, const Point2D& center, double radius, const AColor& color,
                        unsigned int segments, ShaderFunction* shader_function = nullptr);
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::PrimitiveRenderer", false, lyr::PrimitiveRenderer);
