#include "game/tasks/bulletburst.h"

namespace game::tasks
{

BulletBurst::BulletBurst() = default;

BulletBurst::~BulletBurst() = default;

void BulletBurst::init(const lyr::Point2D& centre, unsigned int count, double initialAngle, double speed,
                       const lyr::String& bulletType, const lyr::String& sound)
{
    m_centre = centre;
    m_count = count;
    m_initial_angle = initialAngle;
    m_speed = speed;
    m_bullet_type = bulletType;
    m_sound = sound;
}

} // namespace game::tasks
