#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "threads/timer.h"

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Instance;
class OptionList;
} // namespace animations
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
struct PadState;
}

namespace game::pads
{

class Pads;

/// A bumper of the level: a sprite with a fixed body in "pad". A round pad shakes along the ball's line after a
/// hit; a destructible one takes one damage per hit outside its cool-down, plays the animation of its new damage
/// stage and leaves the level when the animation of its final hit has played.
class Pad
{
public:
    /// Makes the sprite, the two animation instances and the body; the pad is placed by init.
    Pad();
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;
    ~Pad();

    /// Sets the pad up from a level sprite at the position (a kind found by the sprite's options name, the record
    /// applied to a pad with a kind) and adds it to the scene, the renderer's animations and the world.
    void init(lyr::Sprite2D* levelSprite, lyr::p2d::World* world, Pads* owner, lyr::Scene* scene,
              const lyr::Point2D& position, const game::PadState* record, lyr::Renderer* renderer);
    /// The shake of a round pad along the push, then, unless invincible or cooling down, one damage.
    void onHit(const lyr::Point2D& push);
    /// Starts the shake along the push's direction ((1, 1) / √2 for a push shorter than 1e-6).
    void startVibrationWithVector(const lyr::Point2D& push);
    /// Moves the sprite along the shake; puts it back on its position when the shake is over.
    void process();
    void pause();
    void resume();
    /// Leaves the level: its animation, the scene, the world and its owner's lists.
    void die();
    /// Takes the sprite, the animation and the body out of what they were added to, quietly (placing again).
    void leave();
    /// The sprite lets go of its texture and options links.
    void reset();
    /// The body's shape in red, when the sprite is in a scene: the rectangle, or the circle of 8 segments.
    void tryRenderDebugOverlay() const;

    /// The stage animation of k damage taken: the last stage beyond the list, the pads' idle animation without
    /// a kind.
    lyr::animations::OptionList* getAnimationForDamageTaken(unsigned int k) const;
    /// The first instance unless it is the current one, then the second.
    lyr::animations::Instance* getNewInstance() const;

    lyr::p2d::Body* body() const { return m_body; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::animations::Instance* currentInstance() const { return m_current; }
    const lyr::String& name() const;
    unsigned int life() const { return m_life; }
    unsigned int damageTaken() const { return m_damage_taken; }
    bool isDying() const { return m_dying; }
    bool isInvincible() const { return m_invincible; }
    bool isRectangular() const { return m_rectangular; }
    bool isVibrating() const { return m_vibrating; }
    bool hasKind() const { return m_stages != nullptr; }
    const lyr::Point2D& position() const { return m_position; }
    const lyr::Point2D& vibrationDirection() const { return m_direction; }

private:
    bool inScene() const;

    Pads* m_owner = nullptr;
    lyr::PausableTimer m_vibration_timer;
    bool m_vibrating = false;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::animations::Instance* m_current = nullptr;
    lyr::animations::Instance* m_first = nullptr;
    lyr::animations::Instance* m_second = nullptr;
    lyr::p2d::Body* m_body = nullptr;
    lyr::Point2D m_direction{0.0, 0.0};
    lyr::Point2D m_position{0.0, 0.0};
    bool m_rectangular = false;
    bool m_invincible = true;
    unsigned int m_life = 0;
    unsigned int m_damage_taken = 0;
    // The kind's stage animations; null for a pad of no kind.
    const lyr::Vector<lyr::animations::OptionList*>* m_stages = nullptr;
    bool m_dying = false;
    bool m_cooldown_running = false;
    lyr::PausableTimer m_cooldown_timer;
    lyr::Renderer* m_renderer = nullptr;
};

} // namespace game::pads
