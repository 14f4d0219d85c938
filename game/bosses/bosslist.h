#pragma once

#include "game/bosses/boss.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/vector.h"
#include "db/json.h"

class Game;
class GameplayProcess;

namespace lyr::p2d
{
class Body;
}

namespace game::bosses
{

class BossFactory;

/// The level's live bosses, one reference each, and the map from the bosses' bodies to their owners.
class BossList
{
public:
    BossList();
    BossList(const BossList&) = delete;
    BossList& operator=(const BossList&) = delete;
    /// Releases every boss.
    ~BossList();

    /// Whether the list holds a boss.
    bool hasActiveBosses() const { return !m_bosses.empty(); }
    const lyr::Vector<Boss*>& bosses() const { return m_bosses; }
    /// Empties the list before a level adds its bosses.
    void startFillingBossList();
    /// Appends the boss and takes a reference; null is ignored.
    void addBoss(Boss* boss);
    /// Releases every boss and empties the body map.
    void clear();
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    /// Each boss releases its sprites.
    void releaseSprites(Game* game);
    /// The sum of the bosses' lives.
    int totalLife() const;

    /// Maps the body to the boss, replacing an earlier owner.
    void registerBodyToBoss(lyr::p2d::Body* body, Boss* boss);
    /// Takes a mapped body out of the map and out of its world's group "boss"; an unmapped body is left alone.
    void unregisterBody(lyr::p2d::Body* body);
    /// The owner of the body, or null.
    Boss* getByBody(lyr::p2d::Body* body) const;
    /// False when no boss has the body; otherwise the owner's answer whether the hit counts.
    bool onBossHit(lyr::p2d::Body* body);
    /// A boss without an on-death script died: its bodies leave the map and, when listed, it is released and
    /// removed; the last one gone ends the level. The boss may be destroyed here.
    void notifyBossDead(GameplayProcess* process, Boss* boss);

    /// The "bosses" array of the saved game.
    picojson::value serialize() const;
    void deserialize(const picojson::value& value, BossFactory* factory, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize);

private:
    lyr::Vector<Boss*> m_bosses;
    lyr::Hash<lyr::p2d::Body*, Boss*> m_bodies;
    bool m_paused = false;
};

} // namespace game::bosses
