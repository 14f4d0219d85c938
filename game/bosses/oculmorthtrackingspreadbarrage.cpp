/*
 * Turns the waves of a barrage into bullets. fireWave and fireCycleEnd choose between the normal
 * and the closing bullet record and hand it to emitBullets, which looks up the bullet type and the
 * player's position once and then spawns a fan from each usable emitting eye.
 */
#include "game/bosses/oculmorthtrackingspreadbarrage.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/gameplayprocess.h"

#include "scene/sprite2d.h"

namespace game::bosses
{

OculMorthTrackingSpreadBarrage::OculMorthTrackingSpreadBarrage(const lyr::String& name, int optionsIndex)
    : OculMorthBarrageCycle(name, optionsIndex, "game.OculMorthBossFight.toggleYellowState();")
{
}

bool OculMorthTrackingSpreadBarrage::fireCycleEnd(double)
{
    // The last wave is never lost to a long frame.
    if (m_last_wave.exists() && m_last_wave.value() == m_options->waveCount) {
        // With a waveCount of 4, a recorded last wave of 4 means that fireWave has already sent
        // the closing record, so it is not sent twice.
        return false;
    }
    playWaveSound();
    emitBullets(m_options->lastWaveBullets);
    return true;
}

void OculMorthTrackingSpreadBarrage::fireWave(unsigned int wave, double)
{
    emitBullets(wave == m_options->waveCount ? m_options->lastWaveBullets : m_options->bullets);
}

void OculMorthTrackingSpreadBarrage::emitBullets(const BulletAttackOptions& options)
{
    bullets::BulletRegistry* bullets = registry();
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (!bullets || !statics || !m_options) {
        return;
    }
    const lyr::Point2D target = m_process->playerBodyPosition();
    const int type = bullets->bulletHash(options.bulletType);
    if (type < 0) {
        return;
    }
    const lyr::Vector<lyr::Sprite2D*>& eyes = statics->eyes();
    for (unsigned int eye : m_options->emittingEyes) {
        if (eye >= eyes.size() || !eyes[eye]) {
            // A bad index or an empty slot drops only that eye; the others still fire.
            continue;
        }
        bullets->spawnBulletSpreadPointedToPoint(type, options.count, eyes[eye]->middle(), options.spreadAngle,
                                                 options.speed, target);
    }
}

} // namespace game::bosses
