#include "game/bosses/bossstatics.h"

namespace game::bosses
{

BossStatics::BossStatics() = default;

BossStatics::~BossStatics() = default;

void BossStatics::reset()
{
}

bool BossStatics::tryInitContext(Game*, lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::bosses
