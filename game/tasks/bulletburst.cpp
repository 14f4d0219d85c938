/*
 * Fires a ring of bullets when a task's interval has run out, and carries the burst through a
 * saved game. init() or deserialize() fills the fields, process() plays the sound and launches the
 * bullets, and finished() reports the end from the time process() stored. Nothing here remembers
 * that the burst has fired, so firing once depends on the caller dropping the task as soon as
 * finished() turns true.
 */
#include "game/tasks/bulletburst.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bulletspeed.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"
#include "game/tasks/tasklist.h"

#include "log/log.h"

#include <fmt/format.h>

#include <cmath>

namespace game::tasks
{

namespace
{

// Radians in a full circle, shared out among the bullets of a burst.
constexpr double kFullTurn = 6.283185307179586;

// Yields a default point when the record is no object or the key is missing or holds something
// else. The type tests come first because picojson's get must not be called for a type the value
// does not hold.
lyr::Point2D savedPoint(const picojson::value& record, const char* key)
{
    if (!record.is<picojson::object>()) {
        return lyr::Point2D();
    }
    const picojson::object& object = record.get<picojson::object>();
    const auto found = object.find(key);
    if (found == object.end() || !found->second.is<picojson::object>()) {
        return lyr::Point2D();
    }
    return lyr::Point2D(savedNumber(found->second, "x"), savedNumber(found->second, "y"));
}

lyr::String savedText(const picojson::value& record, const char* key)
{
    if (!record.is<picojson::object>()) {
        return lyr::String();
    }
    const picojson::object& object = record.get<picojson::object>();
    const auto found = object.find(key);
    return found != object.end() && found->second.is<std::string>() ? lyr::String(found->second.get<std::string>())
                                                                      : lyr::String();
}

/// A count: the whole part of a number not below -0.000001, else 0; capped at the most a burst fires.
unsigned int savedCount(const picojson::value& record)
{
    if (!record.is<picojson::object>()) {
        return 0;
    }
    const picojson::object& object = record.get<picojson::object>();
    const auto found = object.find("count");
    if (found == object.end() || !found->second.is<double>()) {
        return 0;
    }
    const double value = found->second.get<double>();
    // Written as a negated comparison so that NaN also gives 0.
    if (!(value >= -0.000001)) {
        return 0;
    }
    // The limit is one above the cap because the cast drops the fraction: 4096.7 still becomes
    // 4096 without a warning, while 4097 is cut. It also keeps the cast within the range of
    // unsigned int.
    if (value >= BulletBurst::MaxRestoredCount + 1.0) {
        lyr::log::Log::ref()->warning(fmt::format("A saved bullet burst of {0} bullets fires {1}", value,
                                                  BulletBurst::MaxRestoredCount));
        return BulletBurst::MaxRestoredCount;
    }
    return static_cast<unsigned int>(value);
}

} // namespace

BulletBurst::BulletBurst() = default;

BulletBurst::~BulletBurst() = default;

void BulletBurst::init(const lyr::Point2D& centre, unsigned int count, double initialAngle, double speed,
                       const lyr::String& bulletType, const lyr::String& sound)
{
    m_centre = centre;
    m_count = count;
    m_initial_angle = initialAngle;
    m_speed = speed;
    m_bullet_type = bulletType;
    m_sound = sound;
}

void BulletBurst::process()
{
    // Stored before the early returns: past the interval, a burst without a gameplay process then
    // still counts as finished.
    m_current_time = time();
    if (!(m_current_time > interval())) {
        return;
    }
    GameplayProcess* process = parent() ? parent()->parent() : nullptr;
    if (!process) {
        return;
    }
    // The sound comes before the bullet checks, so a burst without a type or with count 0 can
    // still be heard.
    if (!m_sound.empty() && process->game()) {
        process->game()->playSound(m_sound, false, false);
    }
    if (m_bullet_type.empty() || m_count == 0) {
        return;
    }
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    const int type = registry->bulletHash(m_bullet_type);
    // With count 4 and initial angle 0 the angles are 0, a quarter, a half and three quarters of a
    // turn; the full turn is left out because it would repeat the first direction.
    const double step = kFullTurn / m_count;
    for (unsigned int i = 0; i < m_count; ++i) {
        const double angle = i * step + m_initial_angle;
        game::bullets::Bullet* bullet = registry->takeBullet(type);
        // A bullet the registry can't give leaves a gap in the ring. The others keep their
        // directions, since each angle comes from i.
        if (!bullet) {
            continue;
        }
        game::bullets::BulletSpeed speed;
        // Splits the speed along the angle: speed 2 at angle 0 gives (2, 0), at a quarter turn (0,
        // 2).
        speed.constant_part = lyr::Point2D(std::cos(angle) * m_speed, std::sin(angle) * m_speed);
        speed.period_part = lyr::Point2D(1, 1);
        bullet->init(process, m_centre, speed, angle);
        bullet->start(process);
    }
}

bool BulletBurst::finished()
{
    // Compares the stored time, not a fresh time(), so the task can't end between two frames
    // before process() has had its chance to fire.
    return interval() < m_current_time;
}

picojson::value BulletBurst::serialize()
{
    picojson::value record = Task::serialize();
    // A reference into the record, so the burst's fields join those the base class wrote. The keys
    // must match the ones deserialize() reads.
    picojson::object& object = record.get<picojson::object>();
    picojson::object centre;
    centre["x"] = picojson::value(m_centre.x());
    centre["y"] = picojson::value(m_centre.y());
    object["center"] = picojson::value(std::move(centre));
    object["count"] = picojson::value(static_cast<double>(m_count));
    object["initial_angle"] = picojson::value(m_initial_angle);
    object["speed"] = picojson::value(m_speed);
    object["bullet_type"] = picojson::value(static_cast<const std::string&>(m_bullet_type));
    object["sound"] = picojson::value(static_cast<const std::string&>(m_sound));
    return record;
}

void BulletBurst::deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize)
{
    Task::deserialize(record, savedScreenSize);
    // The centre alone is adjusted for the saved screen size; angle and speed return as they were
    // written.
    m_centre = game::rescaleSavedPosition(savedPoint(record, "center"), savedScreenSize);
    m_count = savedCount(record);
    m_initial_angle = savedNumber(record, "initial_angle");
    m_speed = savedNumber(record, "speed");
    m_bullet_type = savedText(record, "bullet_type");
    m_sound = savedText(record, "sound");
}

} // namespace game::tasks
