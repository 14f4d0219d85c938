/*
 * Fires a single fan of bullets around the direction to the player once the delay has passed. The
 * fired flag is what keeps process from firing again on later calls, and it is saved so that a
 * loaded run does not repeat the shot.
 */
#include "game/bosses/ombraskfemaleattacklaser.h"

#include "game/bosses/boss.h"
#include "game/bullets/bulletregistry.h"
#include "game/gameplayprocess.h"

#include "p2d/vectorgeometry.h"

#include <cmath>

namespace game::bosses
{

OmbraskFemaleAttackLaser::OmbraskFemaleAttackLaser()
    : OmbraskAttackFrame("f_attack_laser", "ombrask/f_attack_laser", "ombrask/f_attack_laser_underlay",
                         "game.OmbraskBossFight.femaleFormSprite", "game.OmbraskBossFight.femaleFormSpriteUnderlay")
{
}

void OmbraskFemaleAttackLaser::init(GameplayProcess* process, double delay, double speed, const lyr::String& type,
                                    double spreadAngle, uint32_t laserCount, const lyr::Point2D& offset)
{
    initFrame(process, offset);
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    m_spread_angle = spreadAngle;
    m_laser_count = laserCount;
}

void OmbraskFemaleAttackLaser::start(Ombrask* boss, const OnFinish& onFinish)
{
    beginRun(boss, onFinish);
}

void OmbraskFemaleAttackLaser::process()
{
    if (!canFire() || m_fired || attackTime() < m_delay) {
        return;
    }
    // Set before the checks below, so a run with no lasers or a negative type also counts as fired
    // and its sound plays once.
    m_fired = true;
    playSound(game(), "sounds/laser", false);
    const lyr::Point2D s = spawnCentre();
    const lyr::Point2D u = lyr::p2d::unit(m_process->playerBodyPosition() - s);
    const lyr::Maybe<double> found = lyr::findAngle(u.y(), u.x());
    // Without a usable direction the fan is centred on angle 0, the positive x axis.
    const double aim = found.exists() ? found.value() : 0.0;
    const int type = bulletType();
    if (m_laser_count == 0 || type < 0) {
        return;
    }
    // The fan starts half the spread before the aim and steps by spread / count, so it leans below the aim.
    const double step = m_spread_angle / m_laser_count;
    // With a spread of 0.9 radians and 3 lasers the step is 0.3, and the bullets leave at -0.45,
    // -0.15 and 0.15 from the aim.
    double theta = aim - m_spread_angle * 0.5;
    for (uint32_t i = 0; i < m_laser_count; ++i) {
        registry()->spawnBullet(type, s, lyr::Point2D(std::cos(theta) * m_speed, std::sin(theta) * m_speed));
        theta += step;
    }
}

void OmbraskFemaleAttackLaser::saveRun(picojson::object& object) const
{
    object["are_bullets_fired"] = picojson::value(m_fired);
}

// The flag may be stored as a boolean or as a number, where 1 reads as fired and 0, or anything
// within 1e-6 of it, as not fired. A missing key or another type leaves it false.
void OmbraskFemaleAttackLaser::loadRun(const picojson::value& saved)
{
    m_fired = false;
    if (!saved.is<picojson::object>() || !saved.contains("are_bullets_fired")) {
        return;
    }
    const picojson::value& value = saved.get("are_bullets_fired");
    if (value.is<bool>()) {
        m_fired = value.get<bool>();
    } else if (value.is<double>()) {
        m_fired = value.get<double>() > 1e-6 || value.get<double>() < -1e-6;
    }
}

} // namespace game::bosses
