#pragma once

#include "game/bosses/ombraskattackframe.h"

namespace game::bosses
{

/// The female form's waves of two falling bullets that slide towards each other, so that their paths cross.
class OmbraskFemaleAttackCrossed : public OmbraskAttackFrame
{
public:
    OmbraskFemaleAttackCrossed();

    void init(GameplayProcess* process, double delay, double speed, const lyr::String& type, uint32_t waveCount,
              double waveDelay, double spread, const lyr::Point2D& offset, double hSpeedMultiplier);
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    void process() override;

    uint32_t waveCounter() const { return m_wave; }

protected:
    void resetRun() override { m_wave = 0; }
    void saveRun(picojson::object& object) const override;
    void loadRun(const picojson::value& saved) override;

private:
    void fireWave();

    double m_delay = 0.0;
    double m_speed = 0.0;
    double m_spread = 0.0;
    uint32_t m_wave_count = 0;
    double m_wave_delay = 0.0;
    uint32_t m_wave = 0;
    double m_h_speed_multiplier = 0.0;
};

} // namespace game::bosses
