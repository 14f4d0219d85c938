#pragma once

#include "game/bosses/ombraskattackframe.h"

namespace game::bosses
{

/// The female form's fan of bullets aimed at the player, fired once per run after a prepare sound.
class OmbraskFemaleAttackLaser : public OmbraskAttackFrame
{
public:
    OmbraskFemaleAttackLaser();

    void init(GameplayProcess* process, double delay, double speed, const lyr::String& type, double spreadAngle,
              uint32_t laserCount, const lyr::Point2D& offset);
    /// Leaves the fired flag as it is; the end, cancel and init clear it.
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    void process() override;

    bool bulletsFired() const { return m_fired; }
    uint32_t laserCount() const { return m_laser_count; }

protected:
    void resetRun() override { m_fired = false; }
    void saveRun(picojson::object& object) const override;
    void loadRun(const picojson::value& saved) override;
    const char* startSound() const override { return "sounds/ombrask_laser_prepare"; }

private:
    double m_delay = 0.0;
    double m_speed = 0.0;
    double m_spread_angle = 0.0;
    uint32_t m_laser_count = 0;
    bool m_fired = false;
};

} // namespace game::bosses
