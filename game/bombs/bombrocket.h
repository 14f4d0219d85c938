#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/vector.h"
#include "threads/timer.h"

namespace lyr
{
class Scene;
class Sprite2D;
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game::bombs
{

class Bombs;

/// One part of a rocket: a sprite drawn over its underlay. The rocket holds a reference on both.
struct SpriteWithUnderlay
{
    lyr::Sprite2D* sprite = nullptr;
    lyr::Sprite2D* underlay = nullptr;
};

/// One rocket of a bomb's volley: a head over a turning underlay and a trail of parts on the head's recent positions.
/// It flies a cubic Bezier curve to its target at the manager's speed, explodes near it (the head flashes, the trail
/// goes) and then reports its death. Its circle body in the group "rocket" is what hurts cards and bosses. The
/// manager owns it and reuses it for every bomb; the settings are read from the manager when needed.
class BombRocket
{
public:
    BombRocket() = default;
    BombRocket(const BombRocket&) = delete;
    BombRocket& operator=(const BombRocket&) = delete;
    /// Releases the body and both sprites of every part (taken out of their scenes and world first).
    ~BombRocket();

    void setParent(Bombs* parent) { m_parent = parent; }
    Bombs* parent() const { return m_parent; }
    void setTarget(const lyr::Point2D& target) { m_target = target; }
    const lyr::Point2D& target() const { return m_target; }
    lyr::p2d::Body* body() const { return m_body; }

    /// Colours the part sprites: brightening from the colour to white over the first quarter, darkening back after.
    void setColor(const lyr::AColor& color);
    /// Rebuilds the parts and the body's circle from the manager's part counts and looks. With fewer looks than the
    /// groups need, nothing changes and a warning is logged.
    void updateSprites();
    /// Launches the rocket from the position; the direction's sign tells the side the curve bows out to.
    void spawn(lyr::Scene* scene, lyr::p2d::World* world, const lyr::Point2D& position, const lyr::Point2D& direction);
    /// One frame: flight or explosion. Nothing while dead or while the game is paused.
    void process();
    /// Dies at once (a boss hit); nothing when not alive.
    void kill();
    /// Stops processing without reporting a death or taking anything away.
    void markAsDead();
    void pause();
    void resume();
    /// The body's circle in green while alive.
    void renderDebugShape();

    lyr::Point2D bezierPoint(double t) const;
    lyr::Point2D bezierDerivativePoint(double t) const;
    /// The control points from the start, the target and the manager's pivot vectors.
    void buildBezierCurve(const lyr::Point2D& direction);
    /// Simpson's rule with 8 intervals over the speed along the curve.
    double getBezierLength() const;

    bool isAlive() const { return m_alive; }
    bool isExploding() const { return m_exploding; }
    double flightTime() const { return m_flight_time; }
    const lyr::Vector<SpriteWithUnderlay>& parts() const { return m_parts; }
    const lyr::Vector<lyr::Point2D>& trail() const { return m_trail; }
    /// P0 to P3.
    const lyr::Point2D& startPoint() const { return m_p0; }
    const lyr::Point2D& firstControlPoint() const { return m_p1; }
    const lyr::Point2D& secondControlPoint() const { return m_p2; }
    /// For tests: the curve's four points.
    void setCurve(const lyr::Point2D& p0, const lyr::Point2D& p1, const lyr::Point2D& p2, const lyr::Point2D& p3);

private:
    /// Report to the manager, leave the world and (all parts or only the head) the scenes, clear both flags.
    void die(bool allParts);
    void startExplosion();
    /// Moves the first count parts to their trail points.
    void placeParts(size_t count);

    Bombs* m_parent = nullptr;
    lyr::Point2D m_target;
    lyr::Point2D m_p0;
    lyr::Point2D m_p1;
    lyr::Point2D m_p2;
    lyr::Vector<SpriteWithUnderlay> m_parts;
    lyr::Vector<lyr::Point2D> m_trail;
    lyr::p2d::Body* m_body = nullptr;
    bool m_exploding = false;
    bool m_alive = false;
    lyr::PausableTimer m_flight_timer;
    lyr::PausableTimer m_explosion_timer;
    double m_flight_time = 0.0;
    /// The head's look (the second part look) as the last rebuild found it: the manager's list may shrink since.
    lyr::Rect2D m_head_rect;
};

} // namespace game::bombs
