// Stand-in until subsystem 13: one card with one life whose hit kills it (its sprite hidden, its body out of the world, its on-death callback run) and its idle time; it leaves out the card's animations and spins.
#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"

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
    Card(Cards* parent, const lyr::String& name, lyr::Sprite2D* sprite, lyr::p2d::Body* body);
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;
    ~Card();

    const lyr::String& name() const { return m_name; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::p2d::Body* body() const { return m_body; }
    bool isDying() const { return m_dying; }
    bool isDead() const { return m_dead; }
    /// Takes that much life unless the card spins, dies or is dead.
    void takeDamage(unsigned int amount);
    /// Called with the dying card; replaces an earlier one.
    void setOnDeathCallback(std::function<void(Card*)> callback) { m_on_death = std::move(callback); }
    lyr::Point2D center() const;
    /// The card's idle animation time, ms.
    double time() const { return m_time; }
    unsigned int damageTaken() const { return m_damage_taken; }

private:
    Cards* m_parent;
    lyr::String m_name;
    lyr::Sprite2D* m_sprite;
    lyr::p2d::Body* m_body;
    bool m_dying = false;
    bool m_dead = false;
    double m_time = 0.0;
    unsigned int m_damage_taken = 0;
    std::function<void(Card*)> m_on_death;
};

} // namespace game::cards
