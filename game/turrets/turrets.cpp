/*
 * Keeps the turret kinds that scripts register, places a level's turrets from the database and
 * passes the battle's calls on to them. A kind built by the script callable lands in m_kinds,
 * where init() finds it by the schema name of a level object, so kinds have to be registered
 * before init() runs. Turrets stay in m_pool for reuse from level to level, while m_active holds
 * just those placed last; starting, pausing, processing and saving go through that list.
 */
#include "game/turrets/turrets.h"

#include "game/firstnamed.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/levelobjects.h"
#include "game/progressstatus.h"

#include "custom/customobject.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "scene/scene.h"
#include "scene/way.h"

#include <algorithm>

namespace game::turrets
{

namespace
{

using Texts = lyr::Vector<lyr::String>;

} // namespace

Turrets::Turrets() = default;

Turrets::~Turrets()
{
    // m_active points into the pool, so deleting through the pool alone frees each turret once.
    for (Turret* turret : m_pool) {
        delete turret;
    }
    for (auto& entry : m_kinds) {
        delete entry.second;
    }
    deleteReplacedKinds();
}

// Emptying the list matters as much as the deletes: init() and the destructor both come here, and
// a pointer left behind would be deleted twice.
void Turrets::deleteReplacedKinds()
{
    for (TurretOptions* kind : m_replaced) {
        delete kind;
    }
    m_replaced.clear();
}

bool Turrets::tryInitContext(lyr::jsglue::Context& context, std::string&)
{
    // The callable keeps this object's address, so the manager must outlive any script call made
    // through the context.
    context.registerCallable(
        "_turrets_add_turret_options",
        new jsglue::VoidLambda<lyr::String, Texts, double, Texts, double, lyr::Point2D, lyr::Point2D, double, double,
                               double, lyr::String>(
            [this](lyr::String schema, Texts idleFrames, double idleTime, Texts fireFrames, double fireTime,
                   lyr::Point2D collisionOffset, lyr::Point2D fireOffset, double radius, double shootDelay,
                   double soundTime, lyr::String sound) {
                auto* kind = new TurretOptions();
                kind->setIdleAnimationProperties(idleFrames, idleTime);
                kind->setFireAnimationProperties(fireFrames, fireTime);
                kind->setCollisionOffset(collisionOffset);
                kind->setFireOffset(fireOffset);
                kind->setCollisionRadius(radius);
                kind->setShootDelay(shootDelay);
                kind->setSoundTime(soundTime);
                kind->setShootSound(sound);
                // Ownership of the new kind passes to m_kinds here; it is filled in completely
                // before it becomes visible to init().
                addTurretOptions(schema, kind);
            }),
        true);
    return true;
}

void Turrets::addTurretOptions(const lyr::String& schema, TurretOptions* kind)
{
    // Registering one schema twice leaves the second kind in m_kinds and the first in m_replaced,
    // so a kind is in one list or the other and the destructor deletes it once.
    if (TurretOptions* old = m_kinds[schema]) {
        // Turrets placed with it may still be in play: it goes at the next placing.
        m_replaced.push_back(old);
    }
    m_kinds.insert(schema, kind);
}

lyr::Vector<lyr::db::custom::Object*> Turrets::fetchObjects(lyr::db::Table* table, unsigned long long sceneId) const
{
    return fetchLevelObjects<lyr::db::custom::Object>(table, sceneId, "turret_");
}

void Turrets::init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world,
                   game::ProgressStatus* status)
{
    // The turrets of the previous level leave play, and let go of their kinds, before any is placed again.
    for (Turret* turret : m_pool) {
        turret->setParent(this);
        turret->leave();
    }
    // From here on m_active is rebuilt from nothing; pooled turrets that get no object this time
    // have left play and stay in the pool unused.
    m_active.clear();
    lyr::Scene* main = database ? firstNamed<lyr::Scene>(database, "main") : nullptr;
    lyr::db::Table* table = database ? database->table("scenenodes") : nullptr;
    if (main && table) {
        lyr::Way* way = firstNamed<lyr::Way>(database, "pivot_points_for_cards");
        size_t j = 0;
        for (lyr::db::custom::Object* object : fetchObjects(table, main->majorId())) {
            // With a saved game, a turret missing from its table is not placed, so an empty table
            // gives a level without turrets. Without one, every object with a kind is placed.
            if (status && !status->m_turrets.contains(object->objectName())) {
                continue;
            }
            TurretOptions* kind = m_kinds[object->schemaName()];
            if (!kind) {
                continue;
            }
            const lyr::Rect2D area = object->area();
            const lyr::Point2D position = anchorToNearestWayPoint((area[0] + area[2]) * 0.5, way);
            // j counts turrets placed, not objects seen, since skipped objects never get here.
            // With 2 turrets pooled and 3 to place, indices 0 and 1 are reused and the third is
            // created.
            if (j == m_pool.size()) {
                m_pool.push_back(new Turret());
            }
            Turret* turret = m_pool[j++];
            turret->init(object, world, this, scene, position, kind);
            // The saved state is loaded after init(), which sets the turret up for its new object.
            if (status) {
                turret->load(status->m_turrets[object->objectName()]);
            }
            m_active.push_back(turret);
        }
    }
    // No turret in play refers to a replaced kind any more.
    deleteReplacedKinds();
}

void Turrets::start()
{
    m_fire_sound_timer.start();
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->start();
    }
}

void Turrets::pause()
{
    // The flag only answers isPaused(); process() does not look at it, so the halt itself rests on
    // each turret's own pause().
    m_paused = true;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->pause();
    }
}

void Turrets::resume()
{
    m_paused = false;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->resume();
    }
}

void Turrets::process()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->process();
    }
}

void Turrets::renderDebugShapes()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->tryRenderDebugOverlay();
    }
}

void Turrets::reset()
{
    for (Turret* turret : m_pool) {
        turret->reset();
    }
    for (auto& entry : m_kinds) {
        entry.second->reset();
    }
    // Replaced kinds are included because turrets still in play may be showing their animations.
    for (TurretOptions* kind : m_replaced) {
        kind->reset();
    }
}

void Turrets::save(game::ProgressStatus& status) const
{
    // Cleared first so that turrets saved earlier but no longer active drop out, and init() will
    // not place them again from this table.
    status.m_turrets.clear();
    for (const Turret* turret : m_active) {
        status.m_turrets.insert(turret->name(), game::TurretState{turret->save()});
    }
}

void Turrets::playTurretFireSound(const lyr::String& name, double gap)
{
    // Until the first sound there is nothing to measure from, so that one plays whatever the gap.
    // A refused call does not restart the timer: with a gap of 100, a sound at 0 blocks a call at
    // 60 but not one at 120.
    if (m_fire_sound_played) {
        m_fire_sound_timer.stop();
        if (m_fire_sound_timer.elapsed() < gap) {
            return;
        }
    }
    if (m_game) {
        m_game->playSound(name, false, false);
    }
    m_fire_sound_played = true;
    m_fire_sound_timer.start();
}

} // namespace game::turrets
