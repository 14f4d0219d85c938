/*
 * Keeps a level's bosses alive by one counted reference each and passes processing, pausing,
 * resuming and debug drawing on to them in the order they were added. A second map leads from a
 * physics body to its boss, so a hit on a body reaches the owner. A death comes back through
 * notifyBossDead, which takes the boss out of both containers and asks the process for the
 * completion popup once none is left. Saving writes one object per boss, and loading rebuilds the
 * bosses by name through the factory.
 */
#include "game/bosses/bosslist.h"

#include "game/bosses/bossfactory.h"
#include "game/gameplayprocess.h"

#include "db/jsonreaders.h"

#include "p2d/body.h"
#include "p2d/world.h"
#include "log/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::bosses
{

BossList::BossList() = default;

BossList::~BossList()
{
    clear();
}

void BossList::startFillingBossList()
{
    clear();
}

void BossList::addBoss(Boss* boss)
{
    if (boss) {
        boss->addRef();
        m_bosses.push_back(boss);
    }
}

void BossList::clear()
{
    // A boss released here may reach the list again from its destructor: the list is empty by then.
    lyr::Vector<Boss*> bosses;
    bosses.swap(m_bosses);
    m_bodies.clear();
    for (Boss* boss : bosses) {
        boss->delRef();
    }
}

void BossList::process()
{
    // The size is read again on each pass and the boss is held by a reference of its own, because
    // a boss may leave the list during its own call.
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        boss->process();
    }
}

void BossList::start()
{
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        if (boss->life() <= 0) {
            lyr::log::Log::ref()->warning(
                fmt::format("Boss {0} starts with life {1}", std::string(boss->name()), boss->life()));
        }
        boss->start();
    }
}

void BossList::pause()
{
    m_paused = true;
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        boss->pause();
    }
}

void BossList::resume()
{
    m_paused = false;
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        boss->resume();
    }
}

void BossList::renderDebugShapes()
{
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        boss->renderDebugShapes();
    }
}

void BossList::releaseSprites(Game* game)
{
    for (size_t i = 0; i < m_bosses.size(); ++i) {
        lyr::Ref<Boss> boss(m_bosses[i]);
        boss->releaseSprites(game);
    }
}

int BossList::totalLife() const
{
    int total = 0;
    for (const Boss* boss : m_bosses) {
        total += boss->life();
    }
    return total;
}

void BossList::registerBodyToBoss(lyr::p2d::Body* body, Boss* boss)
{
    m_bodies.insert(body, boss);
}

void BossList::unregisterBody(lyr::p2d::Body* body)
{
    const auto it = m_bodies.find(body);
    if (it == m_bodies.end()) {
        return;
    }
    // The world's group is left before the entry is erased; a body without a world has no group to
    // leave.
    if (body && body->world()) {
        // Queued while the world steps.
        body->world()->removeBodyFromGroup("boss", body);
    }
    m_bodies.erase(body);
}

Boss* BossList::getByBody(lyr::p2d::Body* body) const
{
    const auto it = m_bodies.find(body);
    return it == m_bodies.end() ? nullptr : it->second;
}

bool BossList::onBossHit(lyr::p2d::Body* body)
{
    Boss* owner = getByBody(body);
    if (owner == nullptr) {
        return false;
    }
    // The owner may die inside its own hit and be released by the list: it goes only after its hit returned.
    lyr::Ref<Boss> held(owner);
    return held->onBossHit(body);
}

void BossList::notifyBossDead(GameplayProcess* process, Boss* boss)
{
    // This runs before the listed check, so an unlisted boss loses its bodies too and no later hit
    // can find it.
    for (auto it = m_bodies.begin(); it != m_bodies.end();) {
        if (it->second == boss) {
            it = m_bodies.erase(it);
        } else {
            ++it;
        }
    }
    // An unlisted boss has no reference from this list to give back, so a second report of the
    // same death ends here and cannot give the completion score twice.
    if (std::find(m_bosses.begin(), m_bosses.end(), boss) == m_bosses.end()) {
        return;
    }
    // From here on only the pointer value is compared: the release may destroy the boss.
    boss->delRef();
    m_bosses.removeAll(boss);
    if (m_bosses.empty() && process) {
        process->giveCompletionScoreAndDisplayCompletionPopup();
    }
}

picojson::value BossList::serialize() const
{
    picojson::array saved;
    for (const Boss* boss : m_bosses) {
        picojson::value object = boss->serialize();
        // A boss's own "name" stays.
        picojson::insert(object, "name", picojson::value(std::string(boss->name())));
        saved.push_back(object);
    }
    return picojson::value(saved);
}

void BossList::deserialize(const picojson::value& value, BossFactory* factory, GameplayProcess* process,
                           const lyr::Size2D& savedScreenSize)
{
    // Clearing comes before the checks, so a value that is not an array leaves an empty list
    // rather than the bosses of the earlier game.
    clear();
    if (!value.is<picojson::array>() || factory == nullptr) {
        return;
    }
    for (const picojson::value& element : value.get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            continue;
        }
        const lyr::String name = picojson::get_property_or_default<lyr::String>(element, "name", lyr::String());
        Boss* boss = factory->tryMake(name);
        if (boss == nullptr) {
            lyr::log::Log::ref()->warning(fmt::format("No boss named \"{0}\" to restore", std::string(name)),
                                          "game/bosses/bosslist.cpp", __LINE__);
            continue;
        }
        boss->deserialize(element, process, savedScreenSize);
        addBoss(boss);
    }
}

} // namespace game::bosses
