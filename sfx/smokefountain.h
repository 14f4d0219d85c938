// Stand-in until subsystem 20: a scene node keeping the settings it is made with; it emits no smoke.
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

/// Smoke puffs rising from a point.
class SmokeFountain : public lyr::SceneNode
{
public:
    SmokeFountain(lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count, const lyr::String& options,
                  const lyr::AColor& color, lyr::animations::Animation* animation, const lyr::Point2D& point,
                  double height, double period, double smallestScale);
    ~SmokeFountain() override;

    LYR_CLASS_METADATA("sfx::SmokeFountain", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    void run();
    void setColor(const lyr::AColor& color) { m_color = color; }
    const lyr::AColor& color() const { return m_color; }
    void setPoint(const lyr::Point2D& point) { m_point = point; }
    void setHeight(double height) { m_height = height; }
    unsigned int count() const { return m_count; }
    const lyr::String& options() const { return m_options; }
    const lyr::Point2D& point() const { return m_point; }
    double height() const { return m_height; }
    double period() const { return m_period; }
    double smallestScale() const { return m_smallest_scale; }

private:
    unsigned int m_count;
    lyr::String m_options;
    lyr::AColor m_color;
    lyr::Point2D m_point;
    double m_height;
    double m_period;
    double m_smallest_scale;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::SmokeFountain", true, sfx::SmokeFountain);
