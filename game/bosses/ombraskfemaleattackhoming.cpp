/*
 * Runs timed waves of two bullets fired at the place where the player's body is at that moment,
 * after which a behaviour steers them. Control passes from start through process, which fires when
 * takeDueWave reports a wave, to fireWave. Only the wave counter needs saving, because the aim is
 * worked out anew at each wave.
 */
#include "game/bosses/ombraskfemaleattackhoming.h"

#include "game/bosses/boss.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"
#include "game/gameplayprocess.h"

#include "p2d/vectorgeometry.h"

namespace game::bosses
{

OmbraskFemaleAttackHoming::OmbraskFemaleAttackHoming()
    : OmbraskAttackFrame("f_attack_homing", "ombrask/f_attack_homing", "ombrask/f_attack_homing_underlay",
                         "game.OmbraskBossFight.femaleFormSprite", "game.OmbraskBossFight.femaleFormSpriteUnderlay")
{
}

void OmbraskFemaleAttackHoming::init(GameplayProcess* process, double delay, const lyr::Point2D& speed,
                                     const lyr::String& type, uint32_t waveCount, double waveDelay, double spread,
                                     const lyr::Point2D& offset)
{
    initFrame(process, offset);
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    m_wave_count = waveCount;
    m_wave_delay = waveDelay;
    m_spread = spread;
}

void OmbraskFemaleAttackHoming::start(Ombrask* boss, const OnFinish& onFinish)
{
    // Without this a second run would go on from the last run's count.
    m_wave = 0;
    beginRun(boss, onFinish);
}

void OmbraskFemaleAttackHoming::process()
{
    if (takeDueWave(m_delay, m_wave_delay, m_wave, m_wave_count)) {
        fireWave();
    }
}

void OmbraskFemaleAttackHoming::fireWave()
{
    playSound(game(), "sounds/bullet", false);
    const lyr::Point2D o = spawnCentre();
    const int type = bulletType();
    // Nothing is spawned for a negative type, but the sound above has been played.
    if (type < 0) {
        return;
    }
    // Both bullets take the direction from the centre: they fly parallel.
    const lyr::Point2D velocity =
        lyr::p2d::unit(m_process->playerBodyPosition() - o) * lyr::p2d::modulo(m_speed);
    // The speed's length sets the launch velocity, while its x alone goes to the behaviour: a
    // speed of (3, 4) launches at 5 and homes with 3. The bullets start half the spread to either
    // side, so a spread of 80 puts them at -40 and 40.
    for (const double dx : {-m_spread * 0.5, m_spread * 0.5}) {
        if (bullets::Bullet* bullet = registry()->spawnBullet(type, lyr::Point2D(o.x() + dx, o.y()), velocity)) {
            bullet->setBehaviour(new bullets::HomingBehaviour(m_process, m_speed.x()));
        }
    }
}

void OmbraskFemaleAttackHoming::saveRun(picojson::object& object) const
{
    object["current_wave"] = picojson::value(static_cast<double>(m_wave));
}

void OmbraskFemaleAttackHoming::loadRun(const picojson::value& saved)
{
    m_wave = static_cast<uint32_t>(savedCounter(saved, "current_wave", 0, 0));
}

} // namespace game::bosses
