// Stand-in until subsystem 13: the level's bonus manager, which spawns nothing but keeps every spawn it was asked for, and is paused and resumed with the level; it leaves out the bonuses, their fall, bounces and prizes.
#pragma once

#include "game/bonus/bonus.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr::p2d
{
class Body;
class Bound;
} // namespace lyr::p2d

namespace game::bonus
{

/// The bonuses falling in the running level; made anew for every level.
class Bonuses
{
public:
    Bonuses();
    Bonuses(const Bonuses&) = delete;
    Bonuses& operator=(const Bonuses&) = delete;
    /// Deletes the bonuses.
    ~Bonuses();

    void setGame(Game* game) { m_game = game; }
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    const lyr::Vector<Bonus*>& activeBonuses() const { return m_bonuses; }
    /// A bonus of that definition at the position with that velocity and bounce count ("random" picks a random
    /// kind, "life_or_bomb" a random life or bomb kind).
    void spawnBonus(const game::BonusState& state);
    /// A bonus of that kind falling from the point.
    void spawnBonus(const lyr::String& name, const lyr::Point2D& point);
    /// A falling bonus touches a wall.
    void onWallHit(lyr::p2d::Body* bonus, lyr::p2d::Bound* wall);
    /// The bonus is caught.
    void onPlayerHit(lyr::p2d::Body* bonus);

    /// Every spawn asked for, in order.
    const lyr::Vector<game::BonusState>& requestedSpawns() const { return m_requested; }

private:
    Game* m_game = nullptr;
    bool m_paused = false;
    lyr::Vector<Bonus*> m_bonuses;
    lyr::Vector<game::BonusState> m_requested;
};

} // namespace game::bonus
