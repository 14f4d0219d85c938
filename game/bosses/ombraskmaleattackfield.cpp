/*
 * Fires waves of bullets outward from an arc below the boss, spread evenly by sector but at random
 * within each. Waves are numbered as in the circled attack: start sets the counter to -1, process
 * passes on each due number, and fireWave compares it with the count to mark the last wave. The
 * bullets get no behaviour here, only a fixed starting velocity.
 */
#include "game/bosses/ombraskmaleattackfield.h"

#include "game/bosses/boss.h"
#include "game/bosses/ombraskmaleattackcircled.h"
#include "game/bullets/bulletregistry.h"

#include <cmath>
#include <limits>

namespace game::bosses
{

OmbraskMaleAttackField::OmbraskMaleAttackField()
    : OmbraskAttackFrame("m_attack_field", "ombrask/m_attack_field", "ombrask/m_attack_field_underlay",
                         "game.OmbraskBossFight.maleFormSprite", "game.OmbraskBossFight.maleFormSpriteUnderlay")
{
}

void OmbraskMaleAttackField::init(GameplayProcess* process, double delay, double speed, const lyr::String& type,
                                  uint32_t waveCount, double waveDelay, double radius, double angleOffset,
                                  uint32_t bulletCount, const lyr::Point2D& offset, bool hasBulletSound)
{
    initFrame(process, offset);
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    // Held as a signed number so that fireWave can compare it with the signed wave number.
    m_wave_count = signedWaveCount(waveCount);
    m_wave_delay = waveDelay;
    m_radius = radius;
    m_angle_offset = angleOffset;
    m_bullet_count = bulletCount;
    m_has_bullet_sound = hasBulletSound;
}

void OmbraskMaleAttackField::start(Ombrask* boss, const OnFinish& onFinish)
{
    m_wave = -1;
    beginRun(boss, onFinish);
}

void OmbraskMaleAttackField::process()
{
    // A result of zero means that nothing is due on this call.
    if (const int32_t wave = takeDueMaleWave(m_delay, m_wave_delay, m_wave, m_wave_count)) {
        fireWave(wave);
    }
}

void OmbraskMaleAttackField::fireWave(int32_t wave)
{
    // Made once: names this long would be allocated at every wave.
    static const lyr::String BulletSound("sounds/ombrask_fi_atk_b");
    static const lyr::String LastWaveSound("sounds/ombrask_fi_atk_fa");
    static const lyr::String WaveSound("sounds/ombrask_fi_atk_wa");
    Game* game = this->game();
    if (m_has_bullet_sound) {
        playSound(game, BulletSound, false);
    }
    // The last wave's sound plays on top of the usual wave sound, not in its place.
    if (wave == m_wave_count) {
        playSound(game, LastWaveSound, false);
    }
    playSound(game, WaveSound, false);
    const int type = bulletType();
    // This also keeps a bullet count of zero out of the division below.
    if (type < 0 || m_bullet_count == 0) {
        return;
    }
    const lyr::Point2D o = spawnCentre();
    const double first = M_PI + m_angle_offset;
    // The arc runs from pi plus the offset to two pi minus it, where the sine is negative, hence
    // below the centre. With no offset and 4 bullets a sector is a quarter of pi, and bullet 0
    // falls between pi and 1.25 pi.
    const double sector = (2.0 * M_PI - m_angle_offset - first) / m_bullet_count;
    for (uint32_t i = 0; i < m_bullet_count; ++i) {
        const double theta = first + i * sector + m_random.unit() * sector;
        const lyr::Point2D direction(std::cos(theta), std::sin(theta));
        // One direction serves both the place on the ring and the velocity, so the bullet flies
        // straight away from the centre.
        registry()->spawnBullet(type, o + direction * m_radius, direction * m_speed);
    }
}

void OmbraskMaleAttackField::saveRun(picojson::object& object) const
{
    object["current_wave"] = picojson::value(static_cast<double>(m_wave));
}

void OmbraskMaleAttackField::loadRun(const picojson::value& saved)
{
    m_wave = static_cast<int32_t>(savedCounter(saved, "current_wave", -1, std::numeric_limits<int32_t>::min()));
}

} // namespace game::bosses
