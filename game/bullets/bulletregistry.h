// Stand-in until subsystem 14: the bullet types registered by name under the next index (a repeated name is refused with std::logic_error), paused and resumed with the level; it spawns no bullet.
#pragma once

#include "game/bullets/bullet.h"
#include "game/bullets/bullettypesettings.h"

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

/// The bullet types and the live bullets of the running level.
class BulletRegistry
{
public:
    /// A live bullet and its type number.
    using LiveBullet = lyr::Pair<Bullet*, int>;

    BulletRegistry();
    BulletRegistry(const BulletRegistry&) = delete;
    BulletRegistry& operator=(const BulletRegistry&) = delete;
    /// Deletes the types' settings.
    ~BulletRegistry();

    void setParent(GameplayProcess* process) { m_parent = process; }
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();

    /// Registers a type under the next index and takes the settings; throws std::logic_error with the name
    /// followed by " is already registered" when the name exists (the settings are then deleted).
    unsigned int addBulletType(const lyr::String& name, BulletTypeSettings* settings);
    /// The number of a registered name; -1 for none.
    int typeNumber(const lyr::String& name) const;
    unsigned int typeCount() const { return m_type_names.size(); }
    /// The settings of the type with that number; null for none.
    const BulletTypeSettings* typeSettings(int type) const
    {
        return type >= 0 && static_cast<size_t>(type) < m_types.size() ? m_types[type] : nullptr;
    }
    /// A bullet of that type from its pool, appended to the live list; null for a type not registered.
    Bullet* takeBullet(int type);
    const lyr::Vector<LiveBullet>& liveBullets() const { return m_live; }
    Bullet* bulletByBody(lyr::p2d::Body* body) const;
    /// The bullet with that body dies and returns to its pool.
    void killByBody(lyr::p2d::Body* body);
    /// Every live bullet dies and returns to its pool.
    void killAllBullets();
    /// Every spawn is refused until the registry is reset.
    void disableBulletSpawn() { m_spawn_disabled = true; }
    bool isBulletSpawnDisabled() const { return m_spawn_disabled; }

private:
    GameplayProcess* m_parent = nullptr;
    bool m_paused = false;
    bool m_spawn_disabled = false;
    lyr::Vector<lyr::String> m_type_names;
    lyr::Vector<BulletTypeSettings*> m_types;
    lyr::Vector<LiveBullet> m_live;
};

} // namespace game::bullets
