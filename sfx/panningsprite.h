// Stand-in until subsystem 20: a scene node keeping the options, area, direction and period it is given; it draws nothing.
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

/// Pans the texture of named sprite options across an area.
class PanningSprite : public lyr::SceneNode
{
public:
    PanningSprite();
    ~PanningSprite() override;

    LYR_CLASS_METADATA("sfx::PanningSprite", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    /// Keeps the options name, area, direction and period (the stand-in looks nothing up).
    void init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area,
              const lyr::Point2D& direction, double period);
    const lyr::String& options() const { return m_options; }
    const lyr::Rect2D& area() const { return m_area; }

private:
    lyr::String m_options;
    lyr::Rect2D m_area;
    lyr::Point2D m_direction;
    double m_period = 0.0;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::PanningSprite", true, sfx::PanningSprite);
