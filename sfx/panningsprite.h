#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

#include <array>

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace sfx
{

/// Stretches the picture of named sprite options over an area and scrolls it without end along a direction,
/// one cycle per period: what leaves one side comes back on the other. Four inner sprites draw the four
/// quadrants around the moving split point; they share the node's scene without being in its list.
class PanningSprite : public lyr::SceneNode
{
public:
    PanningSprite();
    ~PanningSprite() override;

    LYR_CLASS_METADATA("sfx::PanningSprite", lyr::SceneNode)

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;
    void render() override;
    void rendererChanged() override;
    /// The node's scene first, then the four sprites'.
    void setScene(lyr::Scene* scene) override;
    /// Starts the scroll's clock anew.
    void onAddedToScene() override;

    /// Stores the period, then applies the options found by name in the renderer's default tree with the area
    /// and the direction (made a unit vector); an unknown name changes nothing else.
    void init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area,
              const lyr::Point2D& direction, double period);
    /// Only in a scene with a renderer; area, direction and period stay.
    void setOptions(const lyr::String& options);
    const lyr::String& options() const { return m_options; }
    void setArea(const lyr::Rect2D& area) { m_area = area; }
    const lyr::Rect2D& area() const { return m_area; }
    void setColor(const lyr::AColor& color);
    const lyr::AColor& color() const;
    const lyr::Rect2D& textureRectangle() const { return m_texture_rectangle; }
    const lyr::Point2D& direction() const { return m_direction; }
    double period() const { return m_period; }

    /// The quadrant sprites: upper-left, upper-right, lower-left, lower-right.
    std::array<lyr::Sprite2D*, 4> quadrants() const
    {
        return {m_upper_left.get(), m_upper_right.get(), m_lower_left.get(), m_lower_right.get()};
    }

private:
    /// In the order they are drawn: upper-left, lower-left, upper-right, lower-right.
    std::array<lyr::Sprite2D*, 4> inTurn() const
    {
        return {m_upper_left.get(), m_lower_left.get(), m_upper_right.get(), m_lower_right.get()};
    }
    void apply(lyr::Renderer* renderer, const lyr::String& name);

    lyr::Rect2D m_area;
    lyr::Rect2D m_texture_rectangle;
    lyr::Point2D m_direction;
    double m_period = 0.0;
    lyr::Timer m_timer;
    lyr::Ref<lyr::Sprite2D> m_upper_left;
    lyr::Ref<lyr::Sprite2D> m_upper_right;
    lyr::Ref<lyr::Sprite2D> m_lower_left;
    lyr::Ref<lyr::Sprite2D> m_lower_right;
    lyr::String m_options;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::PanningSprite", true, sfx::PanningSprite);
