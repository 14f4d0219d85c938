// Stand-in until subsystem 15: the boss list, kept as bosses are added (one reference each) and emptied, paused and resumed with the level; no hit counts, the total life is 0 and it saves an empty list.
#pragma once

#include "game/bosses/boss.h"

#include "core/geometry2d.h"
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

/// The bosses of the running level.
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
    /// Releases every boss.
    void clear();
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    /// Each boss releases its sprites.
    void releaseSprites(Game* game);
    /// False when no boss has the body; otherwise the boss's own answer whether the hit counts.
    bool onBossHit(lyr::p2d::Body* body);
    unsigned int totalLife() const;
    /// The "bosses" array of the saved game.
    picojson::value serialize() const;
    void deserialize(const picojson::value& value, BossFactory* factory, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize);

private:
    lyr::Vector<Boss*> m_bosses;
    bool m_paused = false;
};

} // namespace game::bosses
