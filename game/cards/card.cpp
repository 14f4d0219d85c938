#include "game/cards/card.h"

#include "game/cards/cards.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/world.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game::cards
{

Card::Card(Cards* parent, const lyr::String& name, lyr::Sprite2D* sprite, lyr::p2d::Body* body)
    : m_parent(parent), m_name(name), m_sprite(sprite), m_body(body)
{
    if (m_sprite) {
        m_center = m_sprite->middle();
    }
    m_idle_timer.start();
}

Card::~Card() = default;

double Card::time() const
{
    return m_initial_time + m_idle_timer.elapsed();
}

unsigned int Card::lives() const
{
    if (m_dead || m_dying || m_damage_taken >= m_max_life) {
        return 0;
    }
    return m_max_life - m_damage_taken;
}

void Card::takeDamage(unsigned int amount)
{
    if (m_dying || m_dead || amount == 0) {
        return;
    }
    // The hit takes at most what is left.
    const unsigned int taken = std::min(amount, m_max_life - std::min(m_damage_taken, m_max_life));
    m_damage_taken += taken;
    if (m_damage_taken < m_max_life) {
        return;
    }
    m_dead = true;
    m_idle_timer.pause();
    if (m_sprite) {
        m_sprite->setVisible(false);
    }
    if (m_body && m_body->world()) {
        m_body->world()->removeBody(m_body.get());
    }
    Game* game = m_parent ? m_parent->game() : nullptr;
    if (game) {
        if (taken > 0) {
            game->gameplayProcess()->decrementEnemyLife(taken, true);
        }
        m_parent->tryPlayCardHitSound();
    }
    // A copy: the callback may replace itself.
    const std::function<void(Card*)> onDeath = m_on_death;
    if (onDeath) {
        onDeath(this);
    }
}

void Card::pause()
{
    if (!m_dead) {
        m_idle_timer.pause();
    }
}

void Card::resume()
{
    if (!m_dead) {
        m_idle_timer.resume();
    }
}

} // namespace game::cards
