#pragma once

#include "game/progressstatus.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"

#include <memory>

class Game;

namespace lyr
{
class Scene;
class Sprite2D;
namespace animations
{
class Callback;
class Instance;
} // namespace animations
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::bonus
{

class BonusDefinition;

/// A bonus dropped by a dying card: a sprite playing its kind's animation over a rectangle body that gravity pulls
/// in the world's group "bonus". Caught, it plays the destruction animation and, when that ends, runs its kind's
/// script function.
class Bonus
{
public:
    /// Not built: every pointer null, bounce count 0, not dying, an empty kind name.
    Bonus();
    Bonus(const Bonus&) = delete;
    Bonus& operator=(const Bonus&) = delete;
    ~Bonus();

    /// Builds the bonus of that kind with its middle at the position, beneath the player's sprite in its scene.
    /// False, the bonus left unbuilt, when the kind's sprite options are not in the renderer's default tree.
    bool init(Game* game, lyr::Sprite2D* playerSprite, std::shared_ptr<BonusDefinition> kind,
              const lyr::Point2D& position);
    /// Releases the sprite, the body and both instances, and forgets the game and the kind.
    void free();

    /// The sprite's middle follows the body while the bonus is not dying.
    void process();
    /// The destruction animation's instance while dying; the kind animation keeps running.
    void pause();
    void resume();
    /// Starts the destruction: the body leaves the world, the sound plays and the destruction animation replaces
    /// the kind's, paused when the game is. Nothing when already dying.
    void die();
    /// Takes the current instance out of the animations and the sprite out of its scene.
    void kill();
    /// Runs the kind's script function (the destruction's end).
    void fireOnDeath();
    /// Adds a callback to the destruction's end (owned by the instance).
    void addCallbackOnDeath(lyr::animations::Callback* callback);

    lyr::p2d::Body* body() const { return m_body; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    unsigned int bounceCount() const { return m_bounce_count; }
    void setBounceCount(unsigned int count) { m_bounce_count = count; }
    void incrementBounceCount() { ++m_bounce_count; }
    lyr::animations::Instance* kindInstance() const { return m_kind_instance; }
    lyr::animations::Instance* dyingInstance() const { return m_dying_instance; }
    bool isDying() const { return m_dying; }
    const lyr::String& definitionName() const { return m_definition_name; }
    void setDefinitionName(const lyr::String& name) { m_definition_name = name; }
    const std::shared_ptr<BonusDefinition>& definition() const { return m_definition; }
    lyr::Scene* scene() const;

    /// The kind's values; 0 and false without a kind.
    unsigned int scorePrize() const;
    bool useCombo() const;
    /// Height of the sprite's area.
    double height() const;
    /// Corners p0 (lowest x and y) and p2 (highest) of the sprite's area.
    lyr::Point2D p0() const;
    lyr::Point2D p2() const;
    lyr::Point2D center() const;
    /// Kind name, bounce count, body position and body velocity.
    game::BonusState currentState() const;
    /// The body's rectangle in blue while falling in a scene.
    void renderDebugShape() const;

private:
    void removeFromAnimations(lyr::animations::Instance* instance) const;

    std::shared_ptr<BonusDefinition> m_definition;
    Game* m_game = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::p2d::Body* m_body = nullptr;
    unsigned int m_bounce_count = 0;
    lyr::animations::Instance* m_kind_instance = nullptr;
    bool m_dying = false;
    lyr::animations::Instance* m_dying_instance = nullptr;
    lyr::String m_definition_name;
};

} // namespace game::bonus
