#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "threads/timer.h"

#include <cstdint>

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Callback;
class Instance;
}
namespace db::custom
{
class Object;
}
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
struct TurretState;
}

namespace game::turrets
{

class TurretOptions;
class Turrets;

/// A gun of the level: it idles with its kind's looping animation and, every shoot interval, plays its fire
/// animation and sound and a shoot delay later fires a fan of bullets at the player. Its circle body in "turret"
/// takes no hits.
class Turret
{
public:
    /// The most bullets a level's turret fires in one volley (ten times the game's content).
    static constexpr unsigned int MaxBulletCount = 30;

    /// Makes the body, the sprite and both animation instances.
    Turret();
    Turret(const Turret&) = delete;
    Turret& operator=(const Turret&) = delete;
    ~Turret();

    void setParent(Turrets* parent) { m_parent = parent; }
    /// Places the turret of the level's object at the position with the kind's look and body, and reads the
    /// object's firing values; a bullet count above MaxBulletCount is refused with a WARNING and reads as 0.
    void init(lyr::db::custom::Object* object, lyr::p2d::World* world, Turrets* parent, lyr::Scene* scene,
              const lyr::Point2D& position, TurretOptions* kind);
    /// Takes the sprite, the animations and the body out of play, quietly (placing again).
    void leave();
    /// The battle starts: not firing, the shoot timer from 0.
    void start();
    void pause();
    void resume();
    /// The firing schedule of one gameplay step.
    void process();
    /// The time counted towards the next volley, ms.
    double save() const;
    void load(const game::TurretState& state);
    /// The sprite lets go of its texture and options links, and both instances of their animations.
    void reset();
    /// The body's circle in red, 8 segments, when the sprite is in a scene.
    void tryRenderDebugOverlay() const;

    const lyr::String& name() const;
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::p2d::Body* body() const { return m_body; }
    lyr::animations::Instance* currentInstance() const { return m_current; }
    lyr::animations::Instance* idleInstance() const { return m_idle; }
    lyr::animations::Instance* fireInstance() const { return m_fire; }
    TurretOptions* kind() const { return m_kind; }
    bool isFiring() const { return m_firing; }
    double initialTime() const { return m_initial_time; }
    double shootInterval() const { return m_shoot_interval; }
    double shootSpeed() const { return m_shoot_speed; }
    double shootSpread() const { return m_shoot_spread; }
    uint32_t bulletCount() const { return m_bullet_count; }
    int32_t bulletType() const { return m_bullet_type; }
    const lyr::String& shootSound() const { return m_shoot_sound; }

private:
    void startFiring();
    void fireVolley();
    void backToIdle();
    lyr::Renderer* renderer() const;

    Turrets* m_parent = nullptr;
    lyr::PausableTimer m_shoot_timer;
    lyr::PausableTimer m_delay_timer;
    double m_initial_time = 0.0;
    lyr::p2d::Body* m_body = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::animations::Instance* m_idle = nullptr;
    lyr::animations::Instance* m_fire = nullptr;
    /// The fire instance's end callback, owned by the instance; compared only, never dereferenced.
    const lyr::animations::Callback* m_back_to_idle = nullptr;
    lyr::animations::Instance* m_current = nullptr;
    bool m_firing = false;
    double m_shoot_interval = 0.0;
    double m_shoot_speed = 0.0;
    double m_shoot_spread = 0.0;
    uint32_t m_bullet_count = 0;
    int32_t m_bullet_type = 0;
    lyr::String m_shoot_sound;
    TurretOptions* m_kind = nullptr;
};

} // namespace game::turrets
