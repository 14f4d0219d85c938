#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/dbtypename.h"

namespace game::tasks
{

/// After its interval: plays its sound and fires a ring of bullets of one type from its centre, count bullets at
/// equal angles from the initial angle, all at one speed. It fires once and finishes in that frame.
class BulletBurst : public Task
{
public:
    BulletBurst();
    ~BulletBurst() override;
    LYR_CLASS_METADATA("game::tasks::BulletBurst", game::tasks::Task)

    void init(const lyr::Point2D& centre, unsigned int count, double initialAngle, double speed,
              const lyr::String& bulletType, const lyr::String& sound);

    void process() override;
    /// The interval is below the time the last process saw.
    bool finished() override;
    picojson::value serialize() override;
    void deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize) override;

    const lyr::Point2D& centre() const { return m_centre; }
    unsigned int count() const { return m_count; }
    double initialAngle() const { return m_initial_angle; }
    double speed() const { return m_speed; }
    const lyr::String& bulletType() const { return m_bullet_type; }
    const lyr::String& sound() const { return m_sound; }
    double currentTime() const { return m_current_time; }

    /// The most bullets a restored burst fires; a larger saved count is cut to it with a warning.
    static constexpr unsigned int MaxRestoredCount = 4096;

private:
    lyr::Point2D m_centre;
    unsigned int m_count = 0;
    double m_initial_angle = 0.0;
    double m_speed = 0.0;
    lyr::String m_bullet_type;
    lyr::String m_sound;
    double m_current_time = 0.0;
};

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::BulletBurst", true, game::tasks::BulletBurst);
