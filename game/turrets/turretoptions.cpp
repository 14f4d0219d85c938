/*
 * Stores the settings of one turret kind and builds its idle and fire animations on first request.
 * Later requests return the same object, so turrets of one kind share it. Copies take the settings
 * only, and each builds animations of its own.
 */
#include "game/turrets/turretoptions.h"

#include "animations/animationstexture.h"

namespace game::turrets
{

namespace
{

lyr::animations::Animation* build(const lyr::Vector<lyr::String>& frames, double time, bool looped)
{
    auto* animation = new lyr::animations::OptionList();
    animation->setList(frames);
    animation->setTime(time);
    animation->setLooped(looped);
    // This reference belongs to the options object, which gives it back in reset().
    animation->addRef();
    return animation;
}

} // namespace

TurretOptions::TurretOptions() = default;

TurretOptions::TurretOptions(const TurretOptions& other)
{
    copySettings(other);
}

TurretOptions& TurretOptions::operator=(const TurretOptions& other)
{
    if (this != &other) {
        // Dropping the built animations makes the next request build from the copied settings. The
        // self-assignment check above avoids discarding them for nothing.
        reset();
        copySettings(other);
    }
    return *this;
}

TurretOptions::~TurretOptions()
{
    reset();
}

void TurretOptions::copySettings(const TurretOptions& other)
{
    // The built animations are left out on purpose: with a shared pointer, both objects would
    // release the same single reference.
    m_idle_frames = other.m_idle_frames;
    m_fire_frames = other.m_fire_frames;
    m_idle_time = other.m_idle_time;
    m_fire_time = other.m_fire_time;
    m_collision_offset = other.m_collision_offset;
    m_fire_offset = other.m_fire_offset;
    m_collision_radius = other.m_collision_radius;
    m_shoot_delay = other.m_shoot_delay;
    m_sound_time = other.m_sound_time;
    m_shoot_sound = other.m_shoot_sound;
}

void TurretOptions::setIdleAnimationProperties(const lyr::Vector<lyr::String>& frames, double time)
{
    // An animation that is already built keeps its old frames and time; new values take effect at
    // the first request after reset().
    m_idle_frames = frames;
    m_idle_time = time;
}

void TurretOptions::setFireAnimationProperties(const lyr::Vector<lyr::String>& frames, double time)
{
    m_fire_frames = frames;
    m_fire_time = time;
}

lyr::animations::Animation* TurretOptions::idleAnimation()
{
    if (!m_idle_animation) {
        m_idle_animation = build(m_idle_frames, m_idle_time, true);
    }
    return m_idle_animation;
}

lyr::animations::Animation* TurretOptions::fireAnimation()
{
    if (!m_fire_animation) {
        m_fire_animation = build(m_fire_frames, m_fire_time, false);
    }
    return m_fire_animation;
}

void TurretOptions::reset()
{
    if (m_idle_animation) {
        m_idle_animation->delRef();
        // The null lets the getter build again and makes a second reset() harmless.
        m_idle_animation = nullptr;
    }
    if (m_fire_animation) {
        m_fire_animation->delRef();
        m_fire_animation = nullptr;
    }
}

} // namespace game::turrets
