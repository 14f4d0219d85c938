#include "game/bullets/bulletsettings.h"

namespace game::bullets
{

BulletSettings::BulletSettings() = default;

BulletSettings::~BulletSettings() = default;

void BulletSettings::init(GameplayProcess*)
{
}

} // namespace game::bullets
