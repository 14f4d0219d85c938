/*
 * Maps each boss class's global name to a function that allocates one with new, and answers a
 * lookup with a fresh boss.
 */
#include "game/bosses/bossfactory.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/ombrask.h"

namespace game::bosses
{

BossFactory::BossFactory()
{
    registerMaker(Ombrask::globalName(), &make_boss<Ombrask>::make);
    registerMaker(OculMorth::globalName(), &make_boss<OculMorth>::make);
}

BossFactory::~BossFactory() = default;

Boss* BossFactory::tryMake(const lyr::String& name) const
{
    // An empty function counts as missing, since calling one would throw.
    auto found = m_makers.find(name);
    return found != m_makers.end() && found->second ? found->second() : nullptr;
}

void BossFactory::registerMaker(const lyr::String& name, Maker maker)
{
    m_makers.insert(name, std::move(maker));
}

} // namespace game::bosses
