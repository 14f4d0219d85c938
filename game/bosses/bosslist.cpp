#include "game/bosses/bosslist.h"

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
    lyr::Vector<Boss*> bosses;
    bosses.swap(m_bosses);
    for (Boss* boss : bosses) {
        boss->delRef();
    }
}

void BossList::process()
{
}

void BossList::start()
{
}

void BossList::pause()
{
    m_paused = true;
}

void BossList::resume()
{
    m_paused = false;
}

void BossList::renderDebugShapes()
{
}

void BossList::releaseSprites(Game*)
{
}

bool BossList::onBossHit(lyr::p2d::Body*)
{
    return false;
}

unsigned int BossList::totalLife() const
{
    return 0;
}

picojson::value BossList::serialize() const
{
    return picojson::value(picojson::array());
}

void BossList::deserialize(const picojson::value&, BossFactory*, GameplayProcess*, const lyr::Size2D&)
{
}

} // namespace game::bosses
