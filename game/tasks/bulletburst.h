// Stand-in until subsystem 14: a bullet burst's settings, kept as given; it fires nothing.
#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "db/dbtypename.h"
#include "core/lyrstring.h"

namespace game::tasks
{

/// A ring of bullets fired from a point.
class BulletBurst : public Task
{
public:
    BulletBurst();
    ~BulletBurst() override;

    void init(const lyr::Point2D& centre, unsigned int count, double initialAngle, double speed,
              const lyr::String& bulletType, const lyr::String& sound);

    const lyr::Point2D& centre() const { return m_centre; }
    unsigned int count() const { return m_count; }
    double initialAngle() const { return m_initial_angle; }
    double speed() const { return m_speed; }
    const lyr::String& bulletType() const { return m_bullet_type; }
    const lyr::String& sound() const { return m_sound; }

private:
    lyr::Point2D m_centre;
    unsigned int m_count = 0;
    double m_initial_angle = 0.0;
    double m_speed = 0.0;
    lyr::String m_bullet_type;
    lyr::String m_sound;
};

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::BulletBurst", false, game::tasks::BulletBurst);
