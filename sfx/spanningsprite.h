// Stand-in until subsystem 20: a scene node keeping the options, colour, area, offset and layouts scripts give it; it draws nothing.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
class Texture;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace sfx
{

/// Tiles the texture of named sprite options over an area.
class SpanningSprite : public lyr::SceneNode
{
public:
    SpanningSprite();
    ~SpanningSprite() override;

    LYR_CLASS_METADATA("sfx::SpanningSprite", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    /// Keeps the options name and area (the stand-in looks nothing up).
    void init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area);
    void setOptions(const lyr::String& options) { m_options = options; }
    lyr::String options() const { return m_options; }
    void setColor(const lyr::AColor& color) { m_color = color; }
    lyr::AColor color() const { return m_color; }
    void setArea(const lyr::Rect2D& area) { m_area = area; }
    const lyr::Rect2D& area() const { return m_area; }
    void setBasicOffset(const lyr::Point2D& offset) { m_basic_offset = offset; }
    lyr::Point2D basicOffset() const { return m_basic_offset; }
    /// 0, 1 or 2.
    void setHorizontalLayout(int layout) { m_horizontal_layout = layout; }
    void setVerticalLayout(int layout) { m_vertical_layout = layout; }
    int horizontalLayout() const { return m_horizontal_layout; }
    int verticalLayout() const { return m_vertical_layout; }

private:
    lyr::String m_options;
    lyr::AColor m_color;
    lyr::Rect2D m_area;
    lyr::Point2D m_basic_offset;
    int m_horizontal_layout = 0;
    int m_vertical_layout = 0;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::SpanningSprite", true, sfx::SpanningSprite);
