/*
 * Owns the enemy bullets and their type settings, and recycles bullets instead of freeing them.
 * Each bullet is either idle in its type's pool or in the live list, and the entry keyed by its
 * body records which, so all three must change together. A spawn takes a bullet from the pool,
 * making one if the pool is empty, then places and starts it; a kill or reset sends it back. The
 * parent process must be set before bullets are spawned or started, as it is handed to them there.
 */
#include "game/bullets/bulletregistry.h"

#include "core/geometry2d.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace game::bullets
{

namespace
{

// A starting size, not a cap: takeBullet makes more when a pool runs dry, and those join the pool
// when they are killed.
constexpr unsigned int kPoolSize = 40;

} // namespace

BulletRegistry::~BulletRegistry()
{
    // The entries hold every bullet once, idle or live, so deleting through them frees each
    // exactly once; the pools and the live list only repeat these pointers. Bullets go before the
    // settings they were set up from.
    for (auto& [body, entry] : m_entries) {
        delete entry.bullet;
    }
    m_entries.clear();
    m_active.clear();
    m_pools.clear();
    for (BulletTypeSettings* settings : m_types) {
        delete settings;
    }
    m_types.clear();
}

unsigned int BulletRegistry::addBulletType(const lyr::String& name, BulletTypeSettings* settings)
{
    if (m_type_indices.contains(name)) {
        throw std::logic_error(std::string(name) + " is already registered");
    }
    const int index = static_cast<int>(m_types.size());
    // The type's index is its position in both m_types and m_pools, so the two must grow together.
    // The settings have to be stored before the loop, since makeBullet reads them by index.
    m_type_indices.insert(name, index);
    m_types.push_back(settings);
    m_pools.push_back(lyr::Vector<Bullet*>());
    m_pools.back().reserve(kPoolSize);
    for (unsigned int i = 0; i < kPoolSize; ++i) {
        m_pools.back().push_back(makeBullet(index));
    }
    return static_cast<unsigned int>(index);
}

// INT_MIN is negative, so an unknown name can be passed straight to typeSettings, pool or
// takeBullet, which all turn it down by their range check.
int BulletRegistry::bulletHash(const lyr::String& name) const
{
    const auto it = m_type_indices.find(name);
    return it == m_type_indices.end() ? INT_MIN : it->second;
}

const BulletTypeSettings* BulletRegistry::typeSettings(int type) const
{
    return type >= 0 && static_cast<size_t>(type) < m_types.size() ? m_types[type] : nullptr;
}

const lyr::Vector<Bullet*>& BulletRegistry::pool(int type) const
{
    static const lyr::Vector<Bullet*> none;
    return type >= 0 && static_cast<size_t>(type) < m_pools.size() ? m_pools[type] : none;
}

Bullet* BulletRegistry::makeBullet(int type)
{
    auto* bullet = new Bullet();
    bullet->initFromSettings(m_types[type]);
    // The body is the lookup key for the bullet's whole life, so a bullet must keep the same body.
    m_entries.insert(bullet->body(), Entry{type, bullet, false});
    return bullet;
}

BulletRegistry::Entry* BulletRegistry::entryOf(lyr::p2d::Body* body)
{
    const auto it = m_entries.find(body);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Takes the bullet pooled last. The entry lookup needs no null check, as makeBullet registers
// every bullet it makes.
Bullet* BulletRegistry::takeBullet(int type)
{
    if (type < 0 || static_cast<size_t>(type) >= m_types.size()) {
        return nullptr;
    }
    lyr::Vector<Bullet*>& pool = m_pools[type];
    Bullet* bullet = nullptr;
    if (pool.empty()) {
        bullet = makeBullet(type);
    } else {
        bullet = pool.back();
        pool.pop_back();
    }
    m_active.push_back(ActiveBullet{type, bullet});
    entryOf(bullet->body())->active = true;
    return bullet;
}

Bullet* BulletRegistry::spawnBullet(int type, const lyr::Point2D& position, const lyr::Point2D& velocity)
{
    if (m_spawn_disabled) {
        return nullptr;
    }
    Bullet* bullet = takeBullet(type);
    if (!bullet) {
        return nullptr;
    }
    BulletSpeed speed;
    speed.constant_part = velocity;
    // A period of 1 rather than 0 keeps both axes on the wave formula of BulletSpeed::compute.
    speed.period_part = lyr::Point2D(1, 1);
    bullet->init(m_parent, position, speed, 0);
    bullet->start(m_parent);
    return bullet;
}

void BulletRegistry::spread(int type, unsigned int count, const lyr::Point2D& source, double spreadAngle, double speed,
                            const lyr::Point2D& target, double lateness)
{
    if (m_spawn_disabled || count == 0) {
        return;
    }
    const double aim = lyr::angleOf(target.x() - source.x(), target.y() - source.y());
    // Both edges of the fan get a bullet. Three bullets over 90 degrees (passed in radians) fly at
    // -45, 0 and +45 degrees from the aim. A single bullet flies straight at the target, and its
    // case also avoids dividing by count - 1 = 0.
    const double first = count == 1 ? aim : aim - spreadAngle / 2;
    const double step = count == 1 ? 0.0 : spreadAngle / (count - 1);
    for (unsigned int i = 0; i < count; ++i) {
        const double angle = first + i * step;
        const lyr::Point2D velocity(speed * std::cos(angle), speed * std::sin(angle));
        // Lateness is in milliseconds and velocity in units per second: 50 ms late at (200, 0)
        // starts the bullet 10 units ahead. A negative lateness starts it behind the source.
        spawnBullet(type, source + velocity * (lateness / 1000.0), velocity);
    }
}

void BulletRegistry::spawnBulletSpreadPointedToPoint(int type, unsigned int count, const lyr::Point2D& source,
                                                     double spreadAngle, double speed, const lyr::Point2D& target)
{
    spread(type, count, source, spreadAngle, speed, target, 0.0);
}

void BulletRegistry::spawnBulletSpreadPointedToPointWithCorrection(int type, unsigned int count,
                                                                   const lyr::Point2D& source, double spreadAngle,
                                                                   double speed, const lyr::Point2D& target,
                                                                   double currentTime, double scheduledTime)
{
    spread(type, count, source, spreadAngle, speed, target, currentTime - scheduledTime);
}

Bullet* BulletRegistry::bulletByBody(lyr::p2d::Body* body) const
{
    const auto it = m_entries.find(body);
    return it != m_entries.end() && it->second.active ? it->second.bullet : nullptr;
}

void BulletRegistry::killByBody(lyr::p2d::Body* body)
{
    Entry* entry = entryOf(body);
    // An idle bullet must be skipped here: pooling it a second time would let two takes hand out
    // the same bullet.
    if (!entry || !entry->active) {
        return;
    }
    entry->bullet->kill();
    entry->active = false;
    m_pools[entry->type].push_back(entry->bullet);
    for (size_t i = 0; i < m_active.size(); ++i) {
        if (m_active[i].second == entry->bullet) {
            // Erasing in place keeps the live list in the order the bullets were taken.
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

// The list is emptied only after the walk, so nothing called from kill() may add to or remove from
// it meanwhile.
void BulletRegistry::killAllBullets()
{
    for (const ActiveBullet& active : m_active) {
        active.second->kill();
        entryOf(active.second->body())->active = false;
        m_pools[active.first].push_back(active.second);
    }
    m_active.clear();
}

void BulletRegistry::reset()
{
    m_spawn_disabled = false;
    for (const ActiveBullet& active : m_active) {
        // Calls the bullet's reset where killAllBullets calls kill; the bookkeeping is the same.
        active.second->reset();
        entryOf(active.second->body())->active = false;
        m_pools[active.first].push_back(active.second);
    }
    m_active.clear();
}

void BulletRegistry::start()
{
    for (const ActiveBullet& active : m_active) {
        active.second->start(m_parent);
    }
}

// The size is read again on every step, so a bullet taken during the walk is appended and
// processed in the same frame.
void BulletRegistry::process()
{
    // By index: a frame that takes or kills a bullet must not leave the walk on a moved element.
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i].second->process();
    }
}

void BulletRegistry::pause()
{
    // The flag is only a record for isPaused: process does not look at it, and a bullet spawned
    // later is started as usual.
    m_paused = true;
    for (const ActiveBullet& active : m_active) {
        active.second->pause();
    }
}

void BulletRegistry::resume()
{
    m_paused = false;
    for (const ActiveBullet& active : m_active) {
        active.second->resume();
    }
}

void BulletRegistry::renderDebugShapes()
{
    for (const ActiveBullet& active : m_active) {
        active.second->tryRenderDebugOverlay();
    }
}

} // namespace game::bullets
