#pragma once

#include "game/bosses/bossrandom.h"
#include "game/bosses/ombraskattackframe.h"

namespace game::bosses
{

/// The male form's waves of bullets flying outward from a ring over the lower half of a circle around him, one at
/// a random place in each of equal sectors.
class OmbraskMaleAttackField : public OmbraskAttackFrame
{
public:
    OmbraskMaleAttackField();

    void init(GameplayProcess* process, double delay, double speed, const lyr::String& type, uint32_t waveCount,
              double waveDelay, double radius, double angleOffset, uint32_t bulletCount, const lyr::Point2D& offset,
              bool hasBulletSound);
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    void process() override;

    int32_t waveCounter() const { return m_wave; }
    uint32_t bulletCount() const { return m_bullet_count; }
    BossRandom& random() { return m_random; }

protected:
    void resetRun() override { m_wave = -1; }
    void saveRun(picojson::object& object) const override;
    void loadRun(const picojson::value& saved) override;
    const char* startSound() const override { return "sounds/ombrask_fi_atk_wd"; }

private:
    void fireWave(int32_t wave);

    double m_delay = 0.0;
    double m_speed = 0.0;
    double m_radius = 0.0;
    double m_angle_offset = 0.0;
    uint32_t m_bullet_count = 0;
    int32_t m_wave_count = 0;
    double m_wave_delay = 0.0;
    int32_t m_wave = -1;
    BossRandom m_random;
    bool m_has_bullet_sound = true;
};

} // namespace game::bosses
