#pragma once

#include "game/bullets/bullet.h"
#include "game/bullets/bullettypesettings.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"

class GameplayProcess;

namespace lyr::p2d
{
class Body;
}

namespace game::bullets
{

/// Every enemy bullet of the game: the registered types by index, a pool of ready bullets per type, the live
/// ("active") bullets in the order they were taken, and the bullet of each body. Types live as long as the
/// registry; bullets are made 40 per type at registration and on demand, and never freed before the registry.
class BulletRegistry
{
public:
    /// A live bullet and its type index.
    using ActiveBullet = lyr::Pair<int, Bullet*>;

    BulletRegistry() = default;
    BulletRegistry(const BulletRegistry&) = delete;
    BulletRegistry& operator=(const BulletRegistry&) = delete;
    /// Deletes every bullet and every type's settings.
    ~BulletRegistry();

    void setParent(GameplayProcess* process) { m_parent = process; }

    /// Registers a type under the next index, takes the settings and makes its pool of 40 bullets; a name
    /// registered already throws std::logic_error ("<name> is already registered") and changes nothing.
    unsigned int addBulletType(const lyr::String& name, BulletTypeSettings* settings);
    /// The index of the named type; INT_MIN for an unknown name.
    int bulletHash(const lyr::String& name) const;
    unsigned int typeCount() const { return static_cast<unsigned int>(m_types.size()); }
    /// The settings of the type with that index; null for none.
    const BulletTypeSettings* typeSettings(int type) const;

    /// A live bullet of the type, not placed (init, then start, before the next frame); null for an unknown index.
    Bullet* takeBullet(int type);
    /// A bullet placed at the position, flying at the constant velocity, started; null while spawning is disabled
    /// or for an unknown index.
    Bullet* spawnBullet(int type, const lyr::Point2D& position, const lyr::Point2D& velocity);
    /// count bullets from the source aimed at the target, fanned evenly over the spread angle.
    void spawnBulletSpreadPointedToPoint(int type, unsigned int count, const lyr::Point2D& source, double spreadAngle,
                                         double speed, const lyr::Point2D& target);
    /// The same fan, each bullet moved on by its velocity over the time the wave is late (ms).
    void spawnBulletSpreadPointedToPointWithCorrection(int type, unsigned int count, const lyr::Point2D& source,
                                                       double spreadAngle, double speed, const lyr::Point2D& target,
                                                       double currentTime, double scheduledTime);

    /// The live bullet of the body; null for any other body.
    Bullet* bulletByBody(lyr::p2d::Body* body) const;
    /// Kills the live bullet of the body and pools it; nothing for any other body.
    void killByBody(lyr::p2d::Body* body);
    /// Kills every live bullet and pools it.
    void killAllBullets();
    /// Spawns and spreads are refused until the next reset (taking still works).
    void disableBulletSpawn() { m_spawn_disabled = true; }
    bool isBulletSpawnDisabled() const { return m_spawn_disabled; }
    /// Allows spawning; every live bullet goes back to its pool, its sprites and body left where they are.
    void reset();

    void start();
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();

    /// The live bullets in the order they were taken.
    const lyr::Vector<ActiveBullet>& activeBullets() const { return m_active; }
    /// The idle bullets of a type; empty for an unknown index.
    const lyr::Vector<Bullet*>& pool(int type) const;

private:
    /// Every bullet ever made, by its body.
    struct Entry
    {
        int type = 0;
        Bullet* bullet = nullptr;
        bool active = false;
    };

    Bullet* makeBullet(int type);
    Entry* entryOf(lyr::p2d::Body* body);
    /// The spread's angles and velocities, each bullet spawned at source + velocity * lateness / 1000.
    void spread(int type, unsigned int count, const lyr::Point2D& source, double spreadAngle, double speed,
                const lyr::Point2D& target, double lateness);

    lyr::Hash<lyr::String, int> m_type_indices;
    lyr::Vector<BulletTypeSettings*> m_types;
    lyr::Vector<lyr::Vector<Bullet*>> m_pools;
    lyr::Vector<ActiveBullet> m_active;
    lyr::Hash<lyr::p2d::Body*, Entry> m_entries;
    GameplayProcess* m_parent = nullptr;
    bool m_spawn_disabled = false;
    bool m_paused = false;
};

} // namespace game::bullets
