/*
 * Spawns waves of motionless bullets at random points of an area around the boss and hands each to
 * a behaviour that moves it from there. The wave counter starts at -1 in start, and process passes
 * the number from takeDueMaleWave to fireWave, where it also picks the sound. The random source is
 * a member, so successive waves draw from one sequence.
 */
#include "game/bosses/ombraskmaleattackcircled.h"

#include "game/bosses/boss.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"

#include <limits>

namespace game::bosses
{

// Converts a count to the signed type the wave counter uses. Larger values stop at the maximum
// instead of turning negative: 3000000000 becomes 2147483647. The field attack uses it too.
int32_t signedWaveCount(uint32_t waveCount)
{
    const auto most = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(waveCount < most ? waveCount : most);
}

OmbraskMaleAttackCircled::OmbraskMaleAttackCircled()
    : OmbraskAttackFrame("m_attack_circled", "ombrask/m_attack_circled", "ombrask/m_attack_circled_underlay",
                         "game.OmbraskBossFight.maleFormSprite", "game.OmbraskBossFight.maleFormSpriteUnderlay")
{
}

void OmbraskMaleAttackCircled::init(GameplayProcess* process, double delay, double speed, const lyr::String& type,
                                    uint32_t waveCount, double waveDelay, double radius, uint32_t bulletCount,
                                    const lyr::Rect2D& borders, double timeLimit, bool hasBulletSound)
{
    // This attack takes no offset; the borders place its bullets instead.
    initFrame(process, lyr::Point2D());
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    m_wave_count = signedWaveCount(waveCount);
    m_wave_delay = waveDelay;
    m_radius = radius;
    m_bullet_count = bulletCount;
    m_borders = borders;
    m_time_limit = timeLimit;
    m_has_bullet_sound = hasBulletSound;
}

void OmbraskMaleAttackCircled::start(Ombrask* boss, const OnFinish& onFinish)
{
    // The counter is signed because a run that has not fired yet stands at -1, not 0.
    m_wave = -1;
    beginRun(boss, onFinish);
}

void OmbraskMaleAttackCircled::process()
{
    // Zero means that no wave is due, so the wave numbers that reach fireWave are nonzero.
    if (const int32_t wave = takeDueMaleWave(m_delay, m_wave_delay, m_wave, m_wave_count)) {
        fireWave(wave);
    }
}

void OmbraskMaleAttackCircled::fireWave(int32_t wave)
{
    // Made once: names this long would be allocated at every wave.
    static const lyr::String BulletSound("sounds/ombrask_ci_atk_b");
    static const lyr::String LastWaveSound("sounds/ombrask_ci_atk_fa");
    static const lyr::String WaveSound("sounds/ombrask_ci_atk_wa");
    Game* game = this->game();
    if (m_has_bullet_sound) {
        playSound(game, BulletSound, false);
    }
    // With a wave count of 3, wave 3 gets the last wave's sound and the others the usual one.
    playSound(game, wave == m_wave_count ? LastWaveSound : WaveSound, false);
    const int type = bulletType();
    if (type < 0 || m_bullet_count == 0) {
        return;
    }
    // The spawn area is taken around the boss where it stands at this wave.
    const lyr::Point2D middle = spawnCentre();
    // The borders are relative to the centre: corners (-100, -50) and (100, 50) around (400, 300)
    // give x from 300 to 500 and y from 250 to 350.
    const lyr::Point2D from = middle + m_borders.p0();
    const lyr::Point2D to = middle + m_borders.p2();
    for (uint32_t i = 0; i < m_bullet_count; ++i) {
        const double y = m_random.uniform(from.y(), to.y());
        const double x = m_random.uniform(from.x(), to.x());
        const lyr::Point2D at(x, y);
        // The velocity is zero because the speed goes to the behaviour, which also gets the spawn
        // point.
        if (bullets::Bullet* bullet = registry()->spawnBullet(type, at, lyr::Point2D(0, 0))) {
            bullet->setBehaviour(new bullets::CircleAndLatchBehaviour(m_process, at, m_radius, m_time_limit, m_speed));
        }
    }
}

void OmbraskMaleAttackCircled::saveRun(picojson::object& object) const
{
    object["current_wave"] = picojson::value(static_cast<double>(m_wave));
}

void OmbraskMaleAttackCircled::loadRun(const picojson::value& saved)
{
    m_wave = static_cast<int32_t>(savedCounter(saved, "current_wave", -1, std::numeric_limits<int32_t>::min()));
}

} // namespace game::bosses
