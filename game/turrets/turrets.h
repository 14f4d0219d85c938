#pragma once

#include "game/turrets/turret.h"
#include "game/turrets/turretoptions.h"

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "threads/timer.h"

#include <string>

class Game;

namespace lyr
{
class Scene;
namespace db
{
class Database;
class Table;
namespace custom
{
class Object;
}
} // namespace db
namespace jsglue
{
class Context;
}
namespace p2d
{
class World;
}
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::turrets
{

/// The turrets of the running level, the turret kinds by custom schema name, the shared fire sound throttle and the
/// turrets' saved table.
class Turrets
{
public:
    Turrets();
    Turrets(const Turrets&) = delete;
    Turrets& operator=(const Turrets&) = delete;
    /// Deletes every pooled turret and every kind, replaced ones included.
    ~Turrets();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Registers the global "_turrets_add_turret_options"; always true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// Places the level's turrets: the "turret_" custom objects of the scene "main" whose schema is a kind, by
    /// layer, each anchored to its nearest pivot point (only that point carried to the window). With a saved game
    /// only those its table names, with their time towards the next volley. Turrets are reused by index.
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    /// The custom objects of the table in the scene whose names start with "turret_", lowest cached layer first.
    lyr::Vector<lyr::db::custom::Object*> fetchObjects(lyr::db::Table* table, unsigned long long sceneId) const;

    /// The battle starts: the fire sound throttle restarts, then every active turret starts.
    void start();
    void pause();
    void resume();
    /// Between pause() and resume().
    bool isPaused() const { return m_paused; }
    void process();
    void renderDebugShapes();
    /// Every pooled turret lets go of its look, then every kind of its animations.
    void reset();
    /// Replaces the saved game's turret table with the active turrets' times.
    void save(game::ProgressStatus& status) const;
    /// Plays the sound unless a turret fire sound played less than gap ms ago.
    void playTurretFireSound(const lyr::String& name, double gap);

    /// Registers a kind under the schema name. A kind it replaces stays alive for the turrets placed with it until
    /// the next placing.
    void addTurretOptions(const lyr::String& schema, TurretOptions* kind);
    TurretOptions* turretOptions(const lyr::String& schema) const { return m_kinds[schema]; }
    const lyr::Vector<Turret*>& activeTurrets() const { return m_active; }
    const lyr::Vector<Turret*>& allTurrets() const { return m_pool; }
    size_t replacedKindCount() const { return m_replaced.size(); }

private:
    void deleteReplacedKinds();

    Game* m_game = nullptr;
    lyr::Vector<Turret*> m_active;
    lyr::Vector<Turret*> m_pool;
    bool m_fire_sound_played = false;
    lyr::Timer m_fire_sound_timer;
    lyr::Hash<lyr::String, TurretOptions*> m_kinds;
    // Kinds replaced while turrets placed with them may still be in play; deleted at the next placing.
    lyr::Vector<TurretOptions*> m_replaced;
    bool m_paused = false;
};

} // namespace game::turrets
