#pragma once

#include "game/bosses/ombraskattackframe.h"

namespace game::bosses
{

/// The female form's waves of two parallel bullets aimed from the wave's centre at the player, which then drift
/// sideways towards the player.
class OmbraskFemaleAttackHoming : public OmbraskAttackFrame
{
public:
    OmbraskFemaleAttackHoming();

    void init(GameplayProcess* process, double delay, const lyr::Point2D& speed, const lyr::String& type,
              uint32_t waveCount, double waveDelay, double spread, const lyr::Point2D& offset);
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
    lyr::Point2D m_speed;
    double m_spread = 0.0;
    uint32_t m_wave_count = 0;
    double m_wave_delay = 0.0;
    uint32_t m_wave = 0;
};

} // namespace game::bosses
