/*
 * Fires fans of bullets from two boss eyes while turning those eyes, with one progress value
 * setting both the bullet and the eye angles. The base class keeps the clock and calls in:
 * turnEyes and fireWave as waves fall due, fireCycleEnd when a cycle runs out. Both firing paths
 * end in emitSkippedWaves, which reads the last fired wave but leaves it to the base to update
 * afterwards.
 */
#include "game/bosses/oculmorthangularbarrage.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bullets/bulletregistry.h"

#include "scene/sprite2d.h"

#include <cmath>

namespace game::bosses
{

namespace
{

// Progress 0 gives the first angle and 1 the second; a range from 1.0 to 3.0 at 0.25 gives 1.5.
double along(const AngularBarrageOptions::Range& range, double progress)
{
    return range.first + (range.second - range.first) * progress;
}

} // namespace

OculMorthAngularBarrage::OculMorthAngularBarrage(const lyr::String& name, int optionsIndex)
    : OculMorthBarrageCycle(name, optionsIndex, "game.OculMorthBossFight.togglePurpleState();")
{
}

bool OculMorthAngularBarrage::fireCycleEnd(double t)
{
    updateEyes(1.0);
    // The last wave has already gone out, so false leaves the wave sound to process(), should a
    // wave of the new cycle fall due in this same frame.
    if (m_last_wave.exists() && m_last_wave.value() == m_options->waveCount) {
        return false;
    }
    playWaveSound();
    emitSkippedWaves(m_options->waveCount, t);
    return true;
}

void OculMorthAngularBarrage::fireWave(unsigned int wave, double t)
{
    emitSkippedWaves(wave, t);
}

void OculMorthAngularBarrage::emitSkippedWaves(unsigned int wave, double now)
{
    if (!m_options) {
        return;
    }
    const unsigned int count = m_options->waveCount;
    // With wave 2 fired, wave 4 asked for, an interval of 200 and now at 850, wave 3 goes out as
    // due at 600 and wave 4 as due at 800.
    for (unsigned int i = m_last_wave.valueOr(0); i < wave;) {
        ++i;
        const double due = i * m_options->waveInterval;
        if (i == count) {
            emitBullets(m_options->lastWaveBullets, 1.0, now, due);
        } else {
            // Without the cast this would be an integer division, giving 0 for the waves before
            // the last.
            emitBullets(m_options->bullets, static_cast<double>(i) / count, now, due);
        }
    }
}

void OculMorthAngularBarrage::emitBullets(const BulletAttackOptions& options, double progress, double now, double due)
{
    bullets::BulletRegistry* bullets = registry();
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (!bullets || !statics || !m_options || !statics->angularBarrageOptions()) {
        return;
    }
    const int type = bullets->bulletHash(options.bulletType);
    if (type < 0) {
        return;
    }
    const AngularBarrageOptions& angles = *statics->angularBarrageOptions();
    const lyr::Vector<lyr::Sprite2D*>& eyes = statics->eyes();
    for (size_t k = 0; k < 2 && k < m_options->emittingEyes.size(); ++k) {
        const unsigned int eye = m_options->emittingEyes[k];
        if (eye >= eyes.size() || !eyes[eye]) {
            continue;
        }
        // The slot k, not the eye's number, picks the range, so skipping the first eye leaves the
        // second on its own angles.
        const double a = along(k == 0 ? angles.firstBulletAngles : angles.secondBulletAngles, progress);
        const lyr::Point2D source = eyes[eye]->middle();
        const lyr::Point2D target = source + lyr::Point2D(100.0 * std::cos(a), 100.0 * std::sin(a));
        bullets->spawnBulletSpreadPointedToPointWithCorrection(type, options.count, source, options.spreadAngle,
                                                               options.speed, target, now, due);
    }
}

void OculMorthAngularBarrage::updateEyes(double progress)
{
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (!statics || !m_options || !statics->angularBarrageOptions()) {
        return;
    }
    const AngularBarrageOptions& angles = *statics->angularBarrageOptions();
    const size_t eyeCount = statics->eyes().size();
    for (size_t k = 0; k < 2 && k < m_options->emittingEyes.size(); ++k) {
        const unsigned int eye = m_options->emittingEyes[k];
        if (eye >= eyeCount) {
            continue;
        }
        const double angle = along(k == 0 ? angles.firstEyeAngles : angles.secondEyeAngles, progress);
        turnEye(m_boss, eye, EyeBehaviourState{false, static_cast<float>(angle), false});
    }
}

} // namespace game::bosses
