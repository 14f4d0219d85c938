#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "threads/timer.h"

#include <functional>

class Game;

namespace lyr
{
class Sprite2D;
namespace animations
{
class Instance;
}
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::cards
{

class CardGlobalOptions;
class CardSettings;
class CardSpriteOptions;

/// A target of the level: a sprite with a rectangle body in "cards", a life and a kind giving one face per damage
/// stage. It floats around its place while it lives; a hit it survives spins it once around its vertical axis, the
/// fatal one spins it while it fades out, and only then does it leave the scene, start its bursts and its strike
/// and call its on-death function.
class Card
{
public:
    using Callback = std::function<void(Card*)>;

    Card();
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;
    ~Card();

    /// Builds the card again from the settings; the sprite, body and frame animation of an earlier init are kept.
    /// Without a front face or its texture the card is dead at once.
    void init(const CardSettings& settings, const CardGlobalOptions& options);
    /// The sprite lets go of its texture and options links.
    void reset() const;
    void setOnDeathCallback(const Callback& callback) { m_on_death = callback; }
    void setOnHitCallback(const Callback& callback) { m_on_hit = callback; }

    bool isDead() const { return m_dead; }
    bool isDying() const { return m_dying; }
    bool isSpinning() const { return m_spinning; }
    /// The current centre: the place plus the idle float.
    const lyr::Point2D& center() const { return m_center; }
    const lyr::Point2D& originalCenter() const { return m_original_center; }
    const lyr::String& name() const { return m_name; }
    /// The idle float's time, ms: the initial time plus the idle timer's.
    double time() const;
    lyr::p2d::Body* body() const { return m_body; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::animations::Instance* frameAnimation() const { return m_frame_animation; }
    const lyr::String& currentFaceName() const { return m_current_face; }
    /// 0 when dead or dying, else the life left.
    unsigned int lives() const;
    unsigned int maxLife() const { return m_max_life; }
    unsigned int damageTaken() const { return m_damage_taken; }
    const lyr::String& bulletBurstTemplate() const { return m_bullet_burst_template; }
    bool emitsLightningOnDeath() const { return m_emit_lightning; }
    void setInitialTime(double time) { m_initial_time = time; }

    /// Ignored while spinning, dying or dead; otherwise the on-hit function, then a spin or the death.
    void takeDamage(unsigned int amount);
    void trySpin(unsigned int amount);
    void die(unsigned int amount);

    void process();
    void processIdleAnimation();
    void processSpinAnimation();
    void processDeathAnimation();
    /// The running clock of the state: the death's, the spin's, or the idle float's with the frame animation.
    void pause();
    void resume();
    /// Dead at once, silently: no animation, no enemy life, no on-death call.
    void markAsDead();
    /// Lets go of the sprite, the body and the frame animation.
    void clearReferences();

private:
    struct Face;
    Face findFace(const lyr::String& name) const;
    void applyFace(const Face& face, bool withArea);
    /// What a spin and the death start with: the frame animation stops, the enemy life drops by the amount, the
    /// front of the stage shows and a hit sound may play.
    void startHitAnimation(unsigned int amount, unsigned int stage);
    void moveSpriteTo(const lyr::Point2D& point);
    void placeBody(const lyr::Point2D& point);
    /// Shows the face at that name, swapping the texture when the name changed; false when the face is missing.
    bool showFrameFace(const lyr::String& name);
    void drawFlip(double phase, double amplitude);
    void removeFrameAnimation();

    lyr::Sprite2D* m_sprite = nullptr;
    lyr::String m_current_face;
    lyr::String m_initial_front;
    lyr::String m_initial_back;
    lyr::p2d::Body* m_body = nullptr;
    lyr::animations::Instance* m_frame_animation = nullptr;
    lyr::PausableTimer m_idle_timer;
    lyr::PausableTimer m_death_timer;
    lyr::PausableTimer m_spin_timer;
    lyr::Point2D m_original_center{0.0, 0.0};
    lyr::Point2D m_center{0.0, 0.0};
    bool m_dying = false;
    bool m_dead = false;
    double m_initial_time = 0.0;
    bool m_spinning = false;
    unsigned int m_max_life = 1;
    unsigned int m_damage_taken = 0;
    Callback m_on_death;
    Callback m_on_hit;
    Game* m_game = nullptr;
    const CardGlobalOptions* m_options = nullptr;
    CardSpriteOptions* m_kind = nullptr;
    lyr::String m_name;
    lyr::String m_bullet_burst_template;
    bool m_emit_lightning = false;
};

} // namespace game::cards
