/*
 * Runs the portals of a level and moves balls through them. Scripts describe the kinds through the
 * natives, init places portals from the level's objects, and fetchLinkedPortals then joins them.
 * tryStartTeleporting adds a State to m_running, and process advances it frame by frame: shrink at
 * the entry, jump, grow at the destination, then set the velocity picked by the entry's strategy.
 * Kinds must be set up before init, which skips objects of an unknown schema. Portal objects are
 * pooled in m_all, while m_active and the two maps cover the current level.
 */
#include "game/portals/portals.h"

#include "game/ball.h"
#include "game/findindefaulttree.h"
#include "game/firstnamed.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/levelobjects.h"
#include "game/progressstatus.h"
#include "game/randomdraws.h"
#include "game/screenscale.h"

#include "custom/customobject.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/vectorgeometry.h"
#include "plugins/jsglue/context.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "scene/way.h"
#include "texture/texture.h"

#include <fmt/format.h>

#include <cmath>

namespace game::portals
{

namespace
{

// The names on the right must match the natives table in tryInitContext, or the script stops at an
// undefined global.
const char* const GroupingSnippet = "game.Portals = {};\n"
                                    "game.Portals.setSpriteOptions = _portals_set_sprite_options;\n"
                                    "game.Portals.setDefaultPortalAnimation = _portals_set_default_portal_animation;\n"
                                    "game.Portals.setDefaultCloudAnimation = _portals_set_default_cloud_animation;\n"
                                    "game.Portals.setExpandingPortalAnimation = _portals_set_expanding_portal_animation;\n"
                                    "game.Portals.setExpandingCloudAnimation = _portals_set_expanding_cloud_animation;\n"
                                    "game.Portals.setShrinkPortalAnimation = _portals_set_shrink_portal_animation;\n"
                                    "game.Portals.setShrinkCloudAnimation = _portals_set_shrink_cloud_animation;\n"
                                    "game.Portals.setBodyProperties = _portals_set_body_properties;\n"
                                    "game.Portals.setResizeProperties = _portals_set_resize_properties;\n"
                                    "game.Portals.setSounds = _portals_set_sounds;\n"
                                    "game.Portals.setTeleportProperties = _portals_set_teleport_properties;\n";

bool isFinite(const lyr::Point2D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

// Height alone sets the factor, so a wider window of the same height leaves the speeds as they
// are.
double heightFactor()
{
    return screenAxisFactor(ScreenResolution::actualResolution().second, ScreenResolution::defaultResolution().second);
}

} // namespace

const char* Portals::groupingSnippet()
{
    return GroupingSnippet;
}

Portals::Portals()
{
    random_device device;
    // One generator serves both the destination draws and the random strategies.
    m_generator.seed(device());
    // applyStrategy finds these entries by name and falls back on no_change, so that entry must
    // exist. The random strategies capture this and read the tuning when called, so a later
    // setTeleportProperties takes effect without entering them again.
    m_strategies.insert("no_change", [](const lyr::Point2D& v) { return v; });
    m_strategies.insert("invert", [](const lyr::Point2D& v) { return lyr::Point2D(-v.x(), -v.y()); });
    // Keeps the speed and replaces the direction with an angle drawn over a full circle in
    // radians.
    m_strategies.insert("random_direction", [this](const lyr::Point2D& v) {
        const double length = lyr::p2d::modulo(v);
        const double angle = uniformUnit(m_generator) * 6.283185307179586;
        return lyr::Point2D(std::cos(angle) * length, std::sin(angle) * length);
    });
    m_strategies.insert("random_slowdown", [this](const lyr::Point2D& v) {
        double k = m_slow_down;
        // Above 1 only the fraction counts: 2.3 becomes 0.3. With k at 0.3 and a draw of 0.5 the
        // speed is multiplied by 0.3 + 0.5 * 0.7 = 0.65.
        if (k > 1) {
            k -= std::trunc(k);
        }
        double speed = lyr::p2d::modulo(v) * (k + uniformUnit(m_generator) * (1 - k));
        // The floor holds for the result, so a moving ball that came in slower than minSpeed()
        // leaves at minSpeed().
        if (speed < minSpeed()) {
            speed = minSpeed();
        }
        return lyr::p2d::unit(v) * speed;
    });
    m_strategies.insert("random_speedup", [this](const lyr::Point2D& v) {
        double k = m_speed_up;
        // These two steps bring k to at least 1, so that the factor does not slow the ball: 0.5
        // becomes 1.5, and -0.5 becomes 0.51 and then 1.51. With k at 1.5 and a draw of 0.5 the
        // speed is multiplied by 1.25.
        if (k < 0) {
            k = 0.01 - k;
        }
        if (k < 1) {
            k += 1;
        }
        double speed = lyr::p2d::modulo(v) * (1 + (k - 1) * uniformUnit(m_generator));
        // A ball that came in faster than maxSpeed() is brought down to it as well.
        if (speed > maxSpeed()) {
            speed = maxSpeed();
        }
        return lyr::p2d::unit(v) * speed;
    });
}

Portals::~Portals()
{
    deleteRunningTeleports();
    // m_all also holds the active portals, so walking m_active too would delete them twice.
    for (Portal* portal : m_all) {
        delete portal;
    }
}

// A State owns neither its ball nor its portals, so only the records themselves are freed here.
void Portals::deleteRunningTeleports()
{
    for (State* state : m_running) {
        delete state;
    }
    m_running.clear();
}

bool Portals::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    const struct
    {
        const char* name;
        jsglue::Callable* callable;
    } natives[] = {
        {"_portals_set_sprite_options", makeOptionsCallable(&PortalOptions::setSpriteOptions)},
        {"_portals_set_default_portal_animation",
         makeAnimationPropertySetter(&PortalOptions::setDefaultPortalAnimation)},
        {"_portals_set_default_cloud_animation", makeAnimationPropertySetter(&PortalOptions::setDefaultCloudAnimation)},
        {"_portals_set_expanding_portal_animation",
         makeAnimationPropertySetter(&PortalOptions::setExpandPortalAnimation)},
        {"_portals_set_expanding_cloud_animation",
         makeAnimationPropertySetter(&PortalOptions::setExpandCloudAnimation)},
        {"_portals_set_shrink_portal_animation", makeAnimationPropertySetter(&PortalOptions::setShrinkPortalAnimation)},
        {"_portals_set_shrink_cloud_animation", makeAnimationPropertySetter(&PortalOptions::setShrinkCloudAnimation)},
        {"_portals_set_body_properties", makeOptionsCallable(&PortalOptions::setBodyProperties)},
        {"_portals_set_resize_properties", makeOptionsCallable(&PortalOptions::setResizeProperties)},
        {"_portals_set_sounds", makeOptionsCallable(&PortalOptions::setSounds)},
        {"_portals_set_teleport_properties", makeCallable(&Portals::setTeleportProperties)},
    };
    // The snippet reads the natives as globals, so all of them have to be registered before it is
    // evaluated.
    for (const auto& native : natives) {
        context.registerCallable(native.name, native.callable, true);
    }
    lyr::String message;
    const bool evaluated = context.eval(GroupingSnippet, true, &message);
    // On success error is left as the caller passed it.
    if (!evaluated) {
        error = std::string(message);
    }
    return evaluated;
}

PortalOptions* Portals::fetchOrCreateOptions(const lyr::String& schema)
{
    if (PortalOptions* kind = m_kinds[schema]) {
        return kind;
    }
    auto* kind = new PortalOptions();
    // The renderer is handed over once, when the kind is made, so setGame has to come before the
    // first script setter or fetch for a schema.
    kind->setRenderer(m_game ? m_game->renderer() : nullptr);
    m_kinds.insert(schema, kind);
    return kind;
}

lyr::Vector<lyr::db::custom::Object*> Portals::fetchObjects(lyr::db::Table* table, unsigned long long sceneId) const
{
    return fetchLevelObjects<lyr::db::custom::Object>(table, sceneId, "portal_");
}

void Portals::init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world,
                   game::ProgressStatus* status)
{
    // Running teleports point at portals that are about to be reused for other objects, so they go
    // first.
    deleteRunningTeleports();
    // The portals of the previous level leave its scene, animations and world before any is placed again.
    for (Portal* portal : m_all) {
        portal->leave();
    }
    // Cleared before the early return below, so a level without a main scene or node table ends up
    // with no portals rather than the previous ones.
    m_by_body.clear();
    m_by_name.clear();
    m_active.clear();
    lyr::Scene* main = database ? firstNamed<lyr::Scene>(database, "main") : nullptr;
    lyr::db::Table* table = database ? database->table("scenenodes") : nullptr;
    if (!main || !table) {
        return;
    }
    lyr::Way* way = firstNamed<lyr::Way>(database, "pivot_points_for_cards");
    size_t n = 0;
    for (lyr::db::custom::Object* object : fetchObjects(table, main->majorId())) {
        // A plain look-up, unlike fetchOrCreateOptions: an object whose schema no script has
        // described is skipped and makes no empty kind.
        PortalOptions* kind = m_kinds[object->schemaName()];
        if (!kind) {
            continue;
        }
        // Without a status every object passes; with one, the names written by save() decide.
        if (status && !status->m_portals.contains(object->objectName())) {
            continue;
        }
        // A portal needs both looks to take its size from.
        if (!kind->portalOptions() || !kind->cloudOptions()) {
            lyr::log::Log::ref()->warning(fmt::format("Portal {0}: the looks of kind {1} are not found",
                                                      object->objectName(), object->schemaName()));
            continue;
        }
        const lyr::Rect2D area = object->area();
        // The centre is the midpoint of corners 0 and 2: (10, 20) and (50, 60) give (30, 40). The
        // portal then takes the position anchored to the way, not this raw centre.
        const lyr::Point2D position = anchorToNearestWayPoint((area[0] + area[2]) * 0.5, way);
        // n counts the portals used in this level, so the pool grows only when it runs out. With
        // three pooled and five to place, two are made; with one to place, the other two stay in
        // m_all unused.
        if (n == m_all.size()) {
            m_all.push_back(new Portal());
        }
        Portal* portal = m_all[n++];
        portal->init(object, world, this, scene, position, kind);
        // The body and name are read only after init has set the portal up for this object; a
        // reused portal's earlier values would give wrong keys.
        m_by_body.insert(portal->body(), portal);
        m_by_name.insert(portal->name(), portal);
        m_active.push_back(portal);
    }
}

void Portals::fetchLinkedPortals()
{
    // Kept apart from init so that the maps and m_active are complete before any portal resolves
    // its links, whatever the order of placing.
    for (Portal* portal : m_active) {
        portal->fetchLinkedPortals();
    }
}

Portal* Portals::portalByBody(lyr::p2d::Body* body) const
{
    return m_by_body[body];
}

Portal* Portals::portalByName(const lyr::String& name) const
{
    return m_by_name[name];
}

void Portals::tryStartTeleporting(Portal* entry, game::Ball* ball)
{
    if (!entry || !ball) {
        return;
    }
    // A second State for the same ball would fight over its size and position, and would record a
    // half-shrunk diameter as the one to restore.
    for (const State* state : m_running) {
        if (state->ball == ball) {
            return;
        }
    }
    // Drawn before anything is changed, so an entry without a destination plays no sound and
    // leaves the ball where it is.
    Portal* destination = entry->getRandomDestination(m_generator);
    if (!destination) {
        return;
    }
    if (m_game && !entry->teleportStartSound().empty()) {
        m_game->playSound(entry->teleportStartSound(), false, false);
    }
    ball->moveTo(entry->center());
    auto* state = new State();
    state->ball = ball;
    state->entry = entry;
    state->destination = destination;
    state->timer.start();
    state->expanding = false;
    entry->startTeleportAnimations(destination);
    // Diameter and velocity are recorded now because the shrinking changes the first and the end
    // of the teleport sets the second. The resize values are copied as well, so both phases use
    // the entry's settings as they were at the start.
    state->starting_diameter = ball->diameterSize();
    state->starting_velocity = ball->body() ? ball->body()->tangentialVelocity() : lyr::Point2D(0.0, 0.0);
    state->resize_time = entry->resizeTime();
    state->resize_size = entry->resizeSize();
    // pause() has already gone through the running timers, so one started during a pause must be
    // stopped here; resume() starts it with the others.
    if (m_paused) {
        state->timer.pause();
    }
    m_running.push_back(state);
}

void Portals::process()
{
    // The index moves on only when a state stays in the list.
    for (size_t i = 0; i < m_running.size();) {
        State* state = m_running[i];
        game::Ball* ball = state->ball;
        const double t = state->timer.elapsed();
        // A phase of no length shows its end at once and ends at the next frame: nothing divides by it.
        const double length = state->resize_time > 0 ? state->resize_time : 0.0;
        const double fraction = length > 0 ? t / length : 1.0;
        const double d = state->starting_diameter;
        const double s = state->resize_size;
        if (!state->expanding) {
            if (t <= length) {
                // Straight interpolation from d to s: with d 40, s 10 and a length of 200, t = 50
                // gives 40 - 30 * 0.25 = 32.5. Moving the ball to the centre each frame holds it
                // there while it shrinks.
                ball->setDiameterSize(d + (s - d) * fraction);
                ball->moveTo(state->entry->center());
            } else {
                state->expanding = true;
                ball->setDiameterSize(s);
                ball->moveTo(state->destination->center());
                // The second phase counts from zero, so time past the end of the first is dropped:
                // at t = 216 of 200 the extra 16 are not carried over. The state is left until the
                // next call, so the ball is seen at its smallest at the destination.
                state->timer.start();
                if (m_game && !state->destination->teleportEndSound().empty()) {
                    m_game->playSound(state->destination->teleportEndSound(), false, false);
                }
            }
            ++i;
            continue;
        }
        if (t <= length) {
            // The same interpolation run backwards: s 10, d 40 and a quarter of the time give
            // 17.5.
            ball->setDiameterSize(s + (d - s) * fraction);
            ball->moveTo(state->destination->center());
            ++i;
            continue;
        }
        // The last frame seldom falls exactly on the end of the phase, so the recorded diameter is
        // set outright.
        ball->setDiameterSize(d);
        ball->moveTo(state->destination->center());
        ball->markAsTeleported();
        if (lyr::p2d::Body* body = ball->body()) {
            // The strategy belongs to the entry, not the destination, and works on the velocity
            // the ball had when it went in.
            body->setCurrentTangentialVelocity(applyStrategy(state->entry->speedChangeStrategy(),
                                                             state->starting_velocity));
        }
        delete state;
        // The next state slides into index i, so i must stay as it is or that state would miss a
        // frame.
        m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

lyr::Point2D Portals::applyStrategy(const lyr::String& name, const lyr::Point2D& velocity)
{
    auto found = m_strategies.find(name);
    // A misspelt or empty strategy name is no error. The fallback is used without a further check,
    // as the constructor has entered it.
    if (found == m_strategies.end()) {
        found = m_strategies.find("no_change");
    }
    const lyr::Point2D result = found->second(velocity);
    // Tuning of a huge or not-a-number value would send the ball nowhere: it keeps its velocity.
    if (!isFinite(result)) {
        lyr::log::Log::ref()->warning(
            fmt::format("Portals: the speed change {0} gives no finite velocity; the ball keeps its own", name));
        return velocity;
    }
    return result;
}

void Portals::pause()
{
    // Remembered as well as passed on, because tryStartTeleporting reads it for teleports that
    // begin during the pause.
    m_paused = true;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->pause();
    }
    for (size_t i = 0; i < m_running.size(); ++i) {
        m_running[i]->timer.pause();
    }
}

void Portals::resume()
{
    m_paused = false;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->resume();
    }
    // The timers go on from where they stopped, so a teleport paused halfway through a phase
    // continues from the same size.
    for (size_t i = 0; i < m_running.size(); ++i) {
        m_running[i]->timer.resume();
    }
}

void Portals::reset()
{
    // Goes through the whole pool, since portals not used in this level may still hold looks. The
    // kinds follow, once no portal relies on what they found or built; they stay in m_kinds with
    // their settings and resolve again on the next use.
    for (Portal* portal : m_all) {
        portal->reset();
    }
    for (auto& entry : m_kinds) {
        entry.second->reset();
    }
}

void Portals::renderDebugShapes()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->tryRenderDebugOverlay();
    }
}

void Portals::save(game::ProgressStatus& status) const
{
    status.m_portals.clear();
    for (const Portal* portal : m_active) {
        // The name is the whole record: the state is a default one, and init only checks whether
        // the name is present.
        status.m_portals.insert(portal->name(), game::PortalState{});
    }
}

// Each limit is followed by its coefficient. All five are doubles, so the compiler won't notice a
// swapped pair.
void Portals::setTeleportProperties(double unteleportabilityTime, double minSpeed, double slowDownCoefficient,
                                    double maxSpeed, double speedUpCoefficient)
{
    m_unteleportability_time = unteleportabilityTime;
    m_min_speed = minSpeed;
    m_slow_down = slowDownCoefficient;
    m_max_speed = maxSpeed;
    m_speed_up = speedUpCoefficient;
}

double Portals::unteleportabilityTime() const
{
    return m_unteleportability_time;
}

// Scaled on reading, not on storing, so a change of resolution needs no new call from the script.
// A stored 300 at a factor of 1.5 gives 450.
double Portals::minSpeed() const
{
    return m_min_speed * heightFactor();
}

double Portals::maxSpeed() const
{
    return m_max_speed * heightFactor();
}

void Portals::setTextureAndOptionsFromName(lyr::Texture*& texture, lyr::Sprite2D::Options*& options,
                                           const lyr::String& name) const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    lyr::Sprite2D::Options* found = findInDefaultTree<lyr::Sprite2D::Options>(renderer, name);
    lyr::Texture* picture = found ? findInDefaultTree<lyr::Texture>(renderer, found->Texture) : nullptr;
    // The results wait in locals until both are known, so on failure the caller keeps the pair it
    // passed in. Nothing is remembered between calls, unlike in PortalOptionSpriteData.
    if (found && picture) {
        texture = picture;
        options = found;
    }
}

} // namespace game::portals
