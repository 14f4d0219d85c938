#include "game/bullets/bullet.h"

namespace game::bullets
{

Bullet::Bullet() = default;

Bullet::~Bullet() = default;

void Bullet::init(GameplayProcess*, const lyr::Point2D&, const BulletSpeed&, double angle)
{
    m_angle = angle;
}

bool Bullet::isDeflectable() const
{
    return false;
}

game::BulletState Bullet::currentState() const
{
    return game::BulletState();
}

picojson::value Bullet::serializeInnerState() const
{
    return picojson::value();
}

void Bullet::restoreInnerState(GameplayProcess*, const picojson::value&, const lyr::Size2D&)
{
}

} // namespace game::bullets
