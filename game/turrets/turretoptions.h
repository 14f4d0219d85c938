#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr::animations
{
class Animation;
}

namespace game::turrets
{

/// A turret kind: its idle and fire frames (built into shared animations on first request), where its collision
/// circle and fire point lie from the sprite area's corner, its shoot delay, how often its fire sound may play and
/// which sound that is.
class TurretOptions
{
public:
    TurretOptions();
    /// Copies every setting; the copy builds its own animations.
    TurretOptions(const TurretOptions& other);
    TurretOptions& operator=(const TurretOptions& other);
    ~TurretOptions();

    /// Stored for the next build; an animation built already stays until reset().
    void setIdleAnimationProperties(const lyr::Vector<lyr::String>& frames, double time);
    void setFireAnimationProperties(const lyr::Vector<lyr::String>& frames, double time);
    const lyr::Vector<lyr::String>& idleFrames() const { return m_idle_frames; }
    const lyr::Vector<lyr::String>& fireFrames() const { return m_fire_frames; }
    double idleTime() const { return m_idle_time; }
    double fireTime() const { return m_fire_time; }
    void setCollisionOffset(const lyr::Point2D& offset) { m_collision_offset = offset; }
    const lyr::Point2D& collisionOffset() const { return m_collision_offset; }
    void setFireOffset(const lyr::Point2D& offset) { m_fire_offset = offset; }
    const lyr::Point2D& fireOffset() const { return m_fire_offset; }
    void setCollisionRadius(double radius) { m_collision_radius = radius; }
    double collisionRadius() const { return m_collision_radius; }
    void setShootDelay(double delay) { m_shoot_delay = delay; }
    double shootDelay() const { return m_shoot_delay; }
    void setSoundTime(double time) { m_sound_time = time; }
    double soundTime() const { return m_sound_time; }
    void setShootSound(const lyr::String& sound) { m_shoot_sound = sound; }
    const lyr::String& shootSound() const { return m_shoot_sound; }

    /// The looped idle animation, built on the first request and shared.
    lyr::animations::Animation* idleAnimation();
    /// The fire animation, played once, built likewise.
    lyr::animations::Animation* fireAnimation();
    /// Lets go of both built animations; the next request builds them again.
    void reset();

private:
    void copySettings(const TurretOptions& other);

    lyr::animations::Animation* m_idle_animation = nullptr;
    lyr::animations::Animation* m_fire_animation = nullptr;
    lyr::Vector<lyr::String> m_idle_frames;
    lyr::Vector<lyr::String> m_fire_frames;
    double m_idle_time = 0.0;
    double m_fire_time = 0.0;
    lyr::Point2D m_collision_offset{0.0, 0.0};
    lyr::Point2D m_fire_offset{0.0, 0.0};
    double m_collision_radius = 0.0;
    double m_shoot_delay = 0.0;
    double m_sound_time = 0.0;
    lyr::String m_shoot_sound;
};

} // namespace game::turrets
