// Stand-in until subsystem 13: one card with one life whose hit kills it (its sprite hidden, its body out of the world, its on-death callback run) and its idle time; it leaves out the card's animations and spins.
#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "threads/timer.h"

#include <functional>

namespace lyr
{
class Sprite2D;
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::cards
{

class Cards;

/// A card of the level: an enemy the ball takes life from.
class Card
{
public:
    /// Holds a reference on the sprite and the body; the idle timer starts.
    Card(Cards* parent, const lyr::String& name, lyr::Sprite2D* sprite, lyr::p2d::Body* body);
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;
    ~Card();

    const lyr::String& name() const { return m_name; }
    lyr::Sprite2D* sprite() const { return m_sprite.get(); }
    lyr::p2d::Body* body() const { return m_body.get(); }
    bool isDying() const { return m_dying; }
    bool isDead() const { return m_dead; }
    /// Takes that much life unless the card spins, dies or is dead. The fatal hit hides the sprite, takes the body
    /// out of the world (queued while the world steps), lowers the enemy life through
    /// GameplayProcess::decrementEnemyLife and then runs the on-death callback.
    void takeDamage(unsigned int amount);
    /// Called with the dying card; replaces an earlier one.
    void setOnDeathCallback(std::function<void(Card*)> callback) { m_on_death = std::move(callback); }
    /// The card's centre: the middle of its stored area.
    lyr::Point2D center() const { return m_center; }
    /// The card's idle animation time, ms: the initial time plus the idle timer's unpaused time.
    double time() const;
    /// The idle time already played before a restore, ms.
    void setInitialTime(double time) { m_initial_time = time; }
    unsigned int damageTaken() const { return m_damage_taken; }
    void setDamageTaken(unsigned int damage) { m_damage_taken = damage; }
    /// 0 when dead or dying, else the maximum life minus the damage taken.
    unsigned int lives() const;
    /// The idle timer of a card that is not dead.
    void pause();
    void resume();

private:
    Cards* m_parent;
    lyr::String m_name;
    lyr::Ref<lyr::Sprite2D> m_sprite;
    lyr::Ref<lyr::p2d::Body> m_body;
    lyr::Point2D m_center;
    bool m_dying = false;
    bool m_dead = false;
    double m_initial_time = 0.0;
    lyr::PausableTimer m_idle_timer;
    unsigned int m_max_life = 1;
    unsigned int m_damage_taken = 0;
    std::function<void(Card*)> m_on_death;
};

} // namespace game::cards
