// Stand-in until subsystem 20: a scene node keeping its colour, move vector and the values of init (not its sprites); it draws nothing.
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
class MovingHieroglyphsProcess;
/// Hieroglyph sprites drifting and turning over the second boss's background.
class MovingHieroglyphs : public lyr::SceneNode
{
public:
    MovingHieroglyphs();
    ~MovingHieroglyphs() override;

    LYR_CLASS_METADATA("sfx::MovingHieroglyphs", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    void init(MovingHieroglyphsProcess* process, const lyr::Point2D& point, const lyr::Vector<double>& values1,
              const lyr::Vector<double>& values2, const lyr::Vector<lyr::Point2D>& points,
              const lyr::Vector<lyr::Sprite2D*>& sprites1, const lyr::Vector<lyr::Sprite2D*>& sprites2);
    void setColor(const lyr::AColor& color) { m_color = color; }
    const lyr::AColor& color() const { return m_color; }
    void setMoveVector(const lyr::Point2D& vector) { m_move_vector = vector; }

private:
    MovingHieroglyphsProcess* m_process = nullptr;
    lyr::Point2D m_point;
    lyr::Vector<double> m_values1;
    lyr::Vector<double> m_values2;
    lyr::Vector<lyr::Point2D> m_points;
    lyr::AColor m_color;
    lyr::Point2D m_move_vector;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::MovingHieroglyphs", true, sfx::MovingHieroglyphs);
