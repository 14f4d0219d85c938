#include "game/portals/portal.h"

namespace game::portals
{

Portal::Portal() = default;

Portal::~Portal() = default;

} // namespace game::portals
