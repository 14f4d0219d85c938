#include "game/bosses/bossfactory.h"

namespace game::bosses
{

BossFactory::BossFactory() = default;

BossFactory::~BossFactory() = default;

Boss* BossFactory::tryMake(const lyr::String&) const
{
    return nullptr;
}

void BossFactory::registerMaker(const lyr::String& name, Maker maker)
{
    m_makers.insert(name, std::move(maker));
}

} // namespace game::bosses
