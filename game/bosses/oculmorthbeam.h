#pragma once

#include "core/geometry2d.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "threads/timer.h"

namespace lyr
{
class Sprite2D;
}

namespace game::bosses
{

class OculMorthStatics;

/// The second boss's laser: a head at the eye and a body frame tiled along the beam to the edge of the screen, with
/// a collision rectangle along the same line. Angle 0 points down (negative y); the beam leaves from an ellipse
/// around the eye centre. Owns its two sprites; its body frames cycle on a pausable timer.
class OculMorthBeam : public lyr::SceneNode
{
public:
    OculMorthBeam();
    ~OculMorthBeam() override;

    LYR_CLASS_METADATA("game::bosses::OculMorthBeam", lyr::SceneNode)

    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// The looks and measures come from the statics' animations; the width becomes the first body frame's.
    void setStatics(OculMorthStatics* statics);
    void setPivotPoint(const lyr::Point2D& point) { m_pivot = point; }
    void setWidth(double width) { m_width = width; }
    void setAngle(double angle) { m_angle = angle; }
    const lyr::Point2D& pivotPoint() const { return m_pivot; }
    double width() const { return m_width; }
    double angle() const { return m_angle; }

    void start() { m_timer.start(); }
    void pause() { m_timer.pause(); }
    void resume() { m_timer.resume(); }

    /// The w-wide rectangle from the beam's origin along the beam, long enough to cross the screen; the rectangle
    /// is left as it is without a statics or without a scene with a renderer.
    const lyr::Rect2D& boundingAreaWithWidth(double w, lyr::Rect2D& out) const;
    /// The area at the collision width; the last one computed when there is no statics.
    const lyr::Rect2D& collisionArea() const;

    /// The point the beam leaves from and its direction.
    lyr::Point2D origin() const;
    lyr::Point2D direction() const;

    lyr::Sprite2D* head() const { return m_head; }
    lyr::Sprite2D* body() const { return m_body; }

private:
    lyr::Sprite2D* m_head = nullptr;
    lyr::Sprite2D* m_body = nullptr;
    OculMorthStatics* m_statics = nullptr;
    lyr::Point2D m_pivot = lyr::Point2D(0, 0);
    double m_width = 0.0;
    double m_angle = 0.0;
    lyr::PausableTimer m_timer;
    mutable lyr::Rect2D m_collision_area = lyr::Rect2D(0, 0, 0, 0);
};

} // namespace game::bosses

LYR_DB_TYPENAME("game::bosses::OculMorthBeam", true, game::bosses::OculMorthBeam);
