/*
 * Runs timed waves of two bullets that drop while each slides sideways towards the other's side. A
 * run begins in start, process asks takeDueWave on each call whether a wave is due, and fireWave
 * then spawns the pair. The wave counter is the only run state kept here, and saveRun and loadRun
 * carry it across a save.
 */
#include "game/bosses/ombraskfemaleattackcrossed.h"

#include "game/bosses/boss.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"

namespace game::bosses
{

// The crossed waves play the homing attack's animations.
OmbraskFemaleAttackCrossed::OmbraskFemaleAttackCrossed()
    : OmbraskAttackFrame("f_attack_crossed", "ombrask/f_attack_homing", "ombrask/f_attack_homing_underlay",
                         "game.OmbraskBossFight.femaleFormSprite", "game.OmbraskBossFight.femaleFormSpriteUnderlay")
{
}

void OmbraskFemaleAttackCrossed::init(GameplayProcess* process, double delay, double speed, const lyr::String& type,
                                      uint32_t waveCount, double waveDelay, double spread, const lyr::Point2D& offset,
                                      double hSpeedMultiplier)
{
    initFrame(process, offset);
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    m_wave_count = waveCount;
    m_wave_delay = waveDelay;
    m_spread = spread;
    m_h_speed_multiplier = hSpeedMultiplier;
}

void OmbraskFemaleAttackCrossed::start(Ombrask* boss, const OnFinish& onFinish)
{
    // Zeroed before beginRun, so that a repeated run counts its waves afresh.
    m_wave = 0;
    beginRun(boss, onFinish);
}

void OmbraskFemaleAttackCrossed::process()
{
    if (takeDueWave(m_delay, m_wave_delay, m_wave, m_wave_count)) {
        fireWave();
    }
}

void OmbraskFemaleAttackCrossed::fireWave()
{
    playSound(game(), "sounds/bullet", false);
    const lyr::Point2D o = spawnCentre();
    const int type = bulletType();
    // A negative type spawns nothing, though the wave's sound has already played.
    if (type < 0) {
        return;
    }
    // The range has the opposite sign to the side the bullet starts on. With a spread of 100 and a
    // multiplier of 0.5, the left bullet starts at -50 with range 50 and the right one at 50 with
    // range -50.
    const double range = m_spread * m_h_speed_multiplier;
    const struct
    {
        double dx;
        double range;
    } sides[] = {{-m_spread * 0.5, range}, {m_spread * 0.5, -range}};
    for (const auto& side : sides) {
        const lyr::Point2D at(o.x() + side.dx, o.y());
        if (bullets::Bullet* bullet = registry()->spawnBullet(type, at, lyr::Point2D(0, -m_speed))) {
            bullet->setBehaviour(new bullets::CrossedBehaviour(m_process, at, side.range));
        }
    }
}

void OmbraskFemaleAttackCrossed::saveRun(picojson::object& object) const
{
    object["current_wave"] = picojson::value(static_cast<double>(m_wave));
}

void OmbraskFemaleAttackCrossed::loadRun(const picojson::value& saved)
{
    m_wave = static_cast<uint32_t>(savedCounter(saved, "current_wave", 0, 0));
}

} // namespace game::bosses
