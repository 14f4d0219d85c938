#include "game/bosses/bossstatics.h"

namespace game::bosses
{

BossStatics::BossStatics() = default;

BossStatics::~BossStatics() = default;

void BossStatics::reset()
{
    // The second boss's settings start afresh, without an eye-sync process.
    m_sync_eyes = nullptr;
}

bool BossStatics::tryInitContext(Game*, lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::bosses
