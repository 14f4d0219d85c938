#pragma once

#include "game/bullets/bulletspeed.h"
#include "game/bullets/grazestate.h"
#include "game/progressstatus.h"

#include "core/geometry2d.h"
#include "db/json.h"
#include "threads/timer.h"

class GameplayProcess;

namespace lyr
{
class Sprite2D;
namespace p2d
{
class Body;
template <typename T>
class AbstractMovementDeltaListener;
} // namespace p2d
} // namespace lyr

namespace game::bullets
{

class BulletBehaviour;
class BulletTypeSettings;

/// One enemy bullet: a body in the world group "bullet" with one sprite (simple type) or three (three-part type:
/// top, middle, bottom) that follow it, flying by its speed law and an optional behaviour, grazing the player.
/// Made, pooled and deleted by the bullet registry; its look is given once and kept through every reuse.
class Bullet
{
public:
    /// Dead, without a look: three sprites and a body, one reference held on each.
    Bullet();
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;
    ~Bullet();

    /// Gives the bullet its type's look and shape and makes its sprites follow its body; once per bullet.
    void initFromSettings(BulletTypeSettings* settings);
    /// Places the bullet in the player's scene and the world at the position, turned by the angle, alive.
    void init(GameplayProcess* parent, const lyr::Point2D& position, const BulletSpeed& speed, double angle);
    /// Restarts its clock (held at 0 while the game is paused).
    void start(GameplayProcess* parent);
    /// The frame step: velocity, behaviour, graze and the sprites' placement.
    void process();
    void pause();
    void resume();
    /// Out of its scene and world, dead, behaviour deleted; nothing for a dead bullet.
    void kill();
    /// Dead, behaviour deleted; the sprites and the body stay where they are.
    void reset();

    bool isDead() const { return m_dead; }
    lyr::p2d::Body* body() const { return m_body; }
    lyr::Point2D position() const;
    /// The main sprite's angle (0 for a simple type).
    double angle() const;
    /// The type's flag; false without a type.
    bool isDeflectable() const;
    bool isThreePart() const { return m_three_part; }
    /// Moves the body at once; the sprites follow.
    void setCurrentPosition(const lyr::Point2D& position) const;
    /// Straight flight at the velocity from now on.
    void setConstantSpeed(const lyr::Point2D& velocity);
    const BulletSpeed& speed() const { return m_speed; }
    /// Milliseconds flown before the level was saved, added to the bullet's clock.
    void setStartTime(double time) { m_start_time = time; }
    /// Takes the behaviour, deleting the current one; null removes it.
    void setBehaviour(BulletBehaviour* behaviour);
    BulletBehaviour* behaviour() const { return m_behaviour; }
    const GrazeState& grazeState() const { return m_graze; }
    const BulletTypeSettings* typeSettings() const { return m_settings; }

    lyr::Sprite2D* mainSprite() const { return m_main; }
    lyr::Sprite2D* topSprite() const { return m_top; }
    lyr::Sprite2D* bottomSprite() const { return m_bottom; }

    /// The flown time (clock plus start offset), the body's position and the speed; the rest of the record empty.
    game::BulletState currentState() const;
    /// The behaviour's saved state with its "name"; null without a behaviour.
    picojson::value serializeInnerState() const;
    /// Makes the behaviour the state names and lets it read the state; an empty name keeps the current one, an
    /// unknown one leaves none.
    void restoreInnerState(GameplayProcess* parent, const picojson::value& state, const lyr::Size2D& savedScreenSize);
    void tryRenderDebugOverlay() const;

private:
    /// The sprites of a three-part bullet around the centre, turned by the angle: top, bottom, main.
    void placeParts(const lyr::Point2D& centre, double angle) const;
    void deleteBehaviour();

    GameplayProcess* m_parent = nullptr;
    double m_start_time = 0.0;
    lyr::PausableTimer m_timer;
    lyr::Sprite2D* m_main = nullptr;
    lyr::Sprite2D* m_top = nullptr;
    lyr::Sprite2D* m_bottom = nullptr;
    lyr::p2d::Body* m_body = nullptr;
    bool m_dead = true;
    bool m_three_part = false;
    BulletSpeed m_speed;
    GrazeState m_graze;
    BulletTypeSettings* m_settings = nullptr;
    BulletBehaviour* m_behaviour = nullptr;
    /// Owned by the body once registered.
    lyr::p2d::AbstractMovementDeltaListener<lyr::Point2D>* m_follower = nullptr;
};

} // namespace game::bullets
