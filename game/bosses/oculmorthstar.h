#pragma once

#include "core/geometry2d.h"
#include "core/vector.h"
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

/// The second boss's lightning star: five pivot balls on a circle joined by five lightnings along the pentagram's
/// diagonals, whose frames cycle a fifth apart on a pausable timer. Owns its ten sprites.
class OculMorthStar : public lyr::SceneNode
{
public:
    OculMorthStar();
    ~OculMorthStar() override;

    LYR_CLASS_METADATA("game::bosses::OculMorthStar", lyr::SceneNode)

    /// The star's points: its pivot balls.
    static constexpr unsigned int SIDES_COUNT = 5;

    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// The balls take the star eye look, lightning k the frame k fifths into the list; then the layout.
    void setStatics(OculMorthStatics* statics);
    /// Each recomputes the layout when a statics is set.
    void setPivotPoint(const lyr::Point2D& point);
    void setRadius(double radius);
    void setAngle(double angle);
    const lyr::Point2D& pivotPoint() const { return m_pivot; }
    double radius() const { return m_radius; }
    double angle() const { return m_angle; }

    /// Restarts the frame cycle.
    void start();
    void pause() { m_timer.pause(); }
    void resume() { m_timer.resume(); }

    /// The middle of pivot ball i; (0, 0) for an index out of range.
    lyr::Point2D centerForPivotBall(unsigned int i) const;
    /// The full side (the larger of width and height) of ball 0's drawn area.
    double pivotBallRadius() const;
    /// Lightning i's drawn (rotated) rectangle; all zero for an index out of range.
    lyr::Rect2D collisionAreaForLightning(unsigned int i) const;
    static unsigned int diagonalCount() { return 5; }

    /// Places the balls on the circle and stretches the lightnings between them.
    void recompute();

    const lyr::Vector<lyr::Sprite2D*>& pivotBalls() const { return m_balls; }
    const lyr::Vector<lyr::Sprite2D*>& lightnings() const { return m_lightnings; }

private:
    lyr::Vector<lyr::Sprite2D*> m_balls;
    lyr::Vector<lyr::Sprite2D*> m_lightnings;
    OculMorthStatics* m_statics = nullptr;
    lyr::Point2D m_pivot = lyr::Point2D(0, 0);
    double m_angle = 0.0;
    double m_radius = 0.0;
    lyr::PausableTimer m_timer;
};

} // namespace game::bosses

LYR_DB_TYPENAME("game::bosses::OculMorthStar", true, game::bosses::OculMorthStar);
