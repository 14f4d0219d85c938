#include "game/tasks/lightningstrike.h"

namespace game::tasks
{

LightningStrike::LightningStrike() = default;

LightningStrike::~LightningStrike() = default;

} // namespace game::tasks
