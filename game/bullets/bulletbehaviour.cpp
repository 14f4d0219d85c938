/*
 * Adds movement rules on top of a bullet's own speed: sideways drift toward the player, an x tied
 * to height, and a timed circle that ends in an aimed shot. The bullet hands each rule its
 * velocity by reference every frame, and the rule edits that velocity, moves the bullet directly,
 * or does both. For saving, a rule writes its fields to a JSON object; for loading, the factory
 * builds a blank rule from its name and restore fills it. The readers at the top turn absent or
 * mistyped values into zeros, so a damaged record still loads.
 */
#include "game/bullets/bulletbehaviour.h"

#include "game/bullets/bullet.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"

#include "p2d/vectorgeometry.h"

#include <cmath>

namespace game::bullets
{

namespace
{

constexpr double kFullTurn = 6.283185307179586;

double savedNumber(const picojson::object& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->second.is<double>() ? it->second.get<double>() : 0.0;
}

// All or nothing: a point with a valid x but no y reads as (0, 0), not as (x, 0).
lyr::Point2D savedPoint(const picojson::object& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->second.is<picojson::object>()) {
        return lyr::Point2D(0, 0);
    }
    const picojson::object& p = it->second.get<picojson::object>();
    const auto x = p.find("x");
    const auto y = p.find("y");
    if (x == p.end() || y == p.end() || !x->second.is<double>() || !y->second.is<double>()) {
        return lyr::Point2D(0, 0);
    }
    return lyr::Point2D(x->second.get<double>(), y->second.get<double>());
}

// The result refers into state itself, or to a shared empty object when state is not an object, so
// it must not outlive state. With the empty object every key lookup simply misses, and the callers
// need no separate check.
const picojson::object& savedObject(const picojson::value& state)
{
    static const picojson::object empty;
    return state.is<picojson::object>() ? state.get<picojson::object>() : empty;
}

picojson::value pointJson(const lyr::Point2D& p)
{
    picojson::object object;
    object["x"] = picojson::value(p.x());
    object["y"] = picojson::value(p.y());
    return picojson::value(object);
}

// Without a process the player counts as standing at the origin, so the rules still have a point
// to steer by.
lyr::Point2D playerAt(const GameplayProcess* parent)
{
    return parent ? parent->playerBodyPosition() : lyr::Point2D(0, 0);
}

} // namespace

void BulletBehaviour::process(lyr::Point2D&, Bullet*)
{
}

// Homing.

HomingBehaviour::HomingBehaviour(GameplayProcess* parent, double sidewaysSpeed)
    : m_parent(parent), m_sideways_speed(sidewaysSpeed)
{
}

// The same string is what makeBulletBehaviour compares against, so changing it makes records saved
// under the old name come back as null.
const lyr::String& HomingBehaviour::globalName()
{
    static const lyr::String name("HomingBehaviour");
    return name;
}

// Only x changes; the fall or climb stays with the bullet's own speed. With a sideways speed of 30
// and a velocity of (0, 100), a bullet at x 400 and a player at x 250 give (-30, 100). At equal x
// the bullet takes the plus branch, so it is pushed one way or the other even when lined up.
void HomingBehaviour::process(lyr::Point2D& speed, Bullet* bullet)
{
    if (bullet->position().x() > playerAt(m_parent).x()) {
        speed.setX(speed.x() - m_sideways_speed);
    } else {
        speed.setX(speed.x() + m_sideways_speed);
    }
}

picojson::value HomingBehaviour::serialize()
{
    picojson::object object;
    object["speed_x"] = picojson::value(m_sideways_speed);
    return picojson::value(object);
}

void HomingBehaviour::restore(const picojson::value& state, const lyr::Size2D&)
{
    m_sideways_speed = savedNumber(savedObject(state), "speed_x");
}

// Crossing.

CrossedBehaviour::CrossedBehaviour(GameplayProcess* parent) : m_parent(parent)
{
}

CrossedBehaviour::CrossedBehaviour(GameplayProcess* parent, const lyr::Point2D& spawnPoint, double horizontalRange)
    : m_parent(parent), m_range(horizontalRange), m_spawn(spawnPoint)
{
}

const lyr::String& CrossedBehaviour::globalName()
{
    static const lyr::String name("CrossedBehaviour");
    return name;
}

// The velocity is left alone and still drives y; x is overwritten from y each frame, so any
// sideways motion of the speed law is lost.
void CrossedBehaviour::process(lyr::Point2D&, Bullet* bullet)
{
    // A spawn height of 0 (a record restored from absent keys) has no line to follow: the speed alone moves it.
    if (m_spawn.y() == 0.0) {
        return;
    }
    const lyr::Point2D p = bullet->position();
    // With a spawn at (100, 200) and a range of 50, height 200 gives x 100, height 100 gives (1 -
    // 0.5) * 50 + 100 = 125, and height 0 gives 150.
    bullet->setCurrentPosition(lyr::Point2D((1 - p.y() / m_spawn.y()) * m_range + m_spawn.x(), p.y()));
}

picojson::value CrossedBehaviour::serialize()
{
    picojson::object object;
    object["x_range"] = picojson::value(m_range);
    object["spawn_x"] = picojson::value(m_spawn.x());
    object["spawn_y"] = picojson::value(m_spawn.y());
    return picojson::value(object);
}

void CrossedBehaviour::restore(const picojson::value& state, const lyr::Size2D& savedScreenSize)
{
    const picojson::object& object = savedObject(state);
    m_range = savedNumber(object, "x_range");
    m_spawn = game::rescaleSavedPosition(lyr::Point2D(savedNumber(object, "spawn_x"), savedNumber(object, "spawn_y")),
                                         savedScreenSize);
}

// Circle and latch.

CircleAndLatchBehaviour::CircleAndLatchBehaviour(GameplayProcess* parent) : m_parent(parent)
{
    m_timer.start();
}

CircleAndLatchBehaviour::CircleAndLatchBehaviour(GameplayProcess* parent, const lyr::Point2D& spawnPoint,
                                                 double radius, double timeLimit, double shotSpeed)
    : m_spawn(spawnPoint), m_radius(radius), m_time_limit(timeLimit), m_parent(parent), m_shot_speed(shotSpeed)
{
    // The circle's time runs from construction, not from the first process call.
    m_timer.start();
}

const lyr::String& CircleAndLatchBehaviour::globalName()
{
    static const lyr::String name("CircleAndLatchBehaviour");
    return name;
}

void CircleAndLatchBehaviour::pause()
{
    m_timer.pause();
}

void CircleAndLatchBehaviour::resume()
{
    m_timer.resume();
}

// Has two phases, split by m_latched. Until the time limit the position is set outright each frame
// and the speed is ignored; at the limit the shot is aimed once, and from then on this method does
// nothing.
void CircleAndLatchBehaviour::process(lyr::Point2D& speed, Bullet* bullet)
{
    if (m_latched) {
        return;
    }
    // m_start_time carries the time flown before a save, as the timer itself restarts from zero on
    // restore.
    const double t = m_timer.elapsed() + m_start_time;
    // Being tested before the angle is worked out, this also covers a time limit of 0: the bullet
    // latches on its first frame and the division below is never reached.
    if (t >= m_time_limit) {
        bullet->setCurrentPosition(m_spawn);
        m_latched = true;
        // Aimed from the spawn point, where the bullet has just been put, at the player's place in
        // this one frame; later player moves do not bend the shot.
        const lyr::Point2D direction = lyr::p2d::unit(playerAt(m_parent) - m_spawn);
        speed = direction * m_shot_speed;
        // The local speed serves this frame only. The bullet must hold the value too, because
        // later calls return early without setting it.
        bullet->setConstantSpeed(speed);
        return;
    }
    // At 1500 ms of a 2000 ms limit the angle is three quarters of a turn, which puts the bullet
    // at the spawn point plus (0, -radius).
    const double a = kFullTurn * t / m_time_limit;
    bullet->setCurrentPosition(m_spawn + lyr::Point2D(m_radius * std::cos(a), m_radius * std::sin(a)));
}

picojson::value CircleAndLatchBehaviour::serialize()
{
    picojson::object object;
    object["spawn_point"] = pointJson(m_spawn);
    // Stores the total, so repeated saves add up: restored at 1500 ms and run for 200 more, it
    // saves 1700.
    object["time"] = picojson::value(time());
    object["radius"] = picojson::value(m_radius);
    object["time_limit"] = picojson::value(m_time_limit);
    object["latched"] = picojson::value(m_latched);
    object["speed"] = picojson::value(m_shot_speed);
    return picojson::value(object);
}

void CircleAndLatchBehaviour::restore(const picojson::value& state, const lyr::Size2D& savedScreenSize)
{
    const picojson::object& object = savedObject(state);
    m_spawn = game::rescaleSavedPosition(savedPoint(object, "spawn_point"), savedScreenSize);
    m_start_time = savedNumber(object, "time");
    m_radius = savedNumber(object, "radius");
    m_time_limit = savedNumber(object, "time_limit");
    m_shot_speed = savedNumber(object, "speed");
    // The flag is accepted as a boolean or as a number, where anything further than 1e-6 from 0
    // means latched. A missing key or another kind leaves it false.
    const auto latched = object.find("latched");
    m_latched = false;
    if (latched != object.end()) {
        if (latched->second.is<bool>()) {
            m_latched = latched->second.get<bool>();
        } else if (latched->second.is<double>()) {
            m_latched = std::fabs(latched->second.get<double>()) > 1e-6;
        }
    }
    // It runs again when the bullet starts with the battle.
    m_timer.start();
    // Started and paused at once, the timer stands near zero, so time() gives the saved time until
    // resume is called.
    m_timer.pause();
}

// The caller owns the result. The rule comes with zeroed fields and does nothing useful until
// restore has run on it.
BulletBehaviour* makeBulletBehaviour(const std::string& name, GameplayProcess* parent)
{
    if (name == HomingBehaviour::globalName()) {
        return new HomingBehaviour(parent, 0);
    }
    if (name == CircleAndLatchBehaviour::globalName()) {
        return new CircleAndLatchBehaviour(parent);
    }
    if (name == CrossedBehaviour::globalName()) {
        return new CrossedBehaviour(parent);
    }
    return nullptr;
}

} // namespace game::bullets
