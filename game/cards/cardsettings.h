/*
 * Carries what one card needs for its initialisation, written through setters and read through
 * getters of the same names. Six setters return the object and can be chained; the last four
 * return nothing and need statements of their own. Cards::init() copies one such object and
 * rewrites the fields of the single card before each placement.
 */
#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"

class Game;

namespace lyr
{
class Scene;
namespace p2d
{
class World;
}
} // namespace lyr

namespace game::cards
{

/// What one card is initialised from: the level's game, scene and world, and the card's own place, kind, name,
/// life, bullet-burst template and lightning flag.
class CardSettings
{
public:
    CardSettings() = default;

    CardSettings& game(Game* game)
    {
        m_game = game;
        return *this;
    }
    CardSettings& scene(lyr::Scene* scene)
    {
        m_scene = scene;
        return *this;
    }
    CardSettings& world(lyr::p2d::World* world)
    {
        m_world = world;
        return *this;
    }
    // Cards::init() passes a centre already anchored in window coordinates; nothing is converted
    // here.
    CardSettings& center(const lyr::Point2D& center)
    {
        m_center = center;
        return *this;
    }
    /// The kind's name, looked up in the card global options.
    CardSettings& options(const lyr::String& options)
    {
        m_options = options;
        return *this;
    }
    // Serves as the key in the lookup by name and in the saved game's card table.
    CardSettings& name(const lyr::String& name)
    {
        m_name = name;
        return *this;
    }
    // Stored unchecked: the range of a level's value is enforced by Cards::init() before it gets
    // here.
    void maxLife(unsigned int life) { m_max_life = life; }
    void damageTaken(unsigned int damage) { m_damage_taken = damage; }
    void bulletBurstTemplate(const lyr::String& name) { m_bullet_burst_template = name; }
    void emitLightningOnDeath(bool emit) { m_emit_lightning_on_death = emit; }

    Game* game() const { return m_game; }
    lyr::Scene* scene() const { return m_scene; }
    lyr::p2d::World* world() const { return m_world; }
    const lyr::Point2D& center() const { return m_center; }
    const lyr::String& options() const { return m_options; }
    const lyr::String& name() const { return m_name; }
    unsigned int maxLife() const { return m_max_life; }
    unsigned int damageTaken() const { return m_damage_taken; }
    const lyr::String& bulletBurstTemplate() const { return m_bullet_burst_template; }
    bool emitLightningOnDeath() const { return m_emit_lightning_on_death; }

private:
    // The three pointers are borrowed: nothing here deletes them, and copies share them. With a
    // null game Cards::init() places no cards.
    Game* m_game = nullptr;
    lyr::Scene* m_scene = nullptr;
    lyr::p2d::World* m_world = nullptr;
    lyr::Point2D m_center{0.0, 0.0};
    lyr::String m_options;
    lyr::String m_name;
    unsigned int m_max_life = 1;
    unsigned int m_damage_taken = 0;
    lyr::String m_bullet_burst_template;
    bool m_emit_lightning_on_death = false;
};

} // namespace game::cards
