#pragma once

#include "game/bosses/oculmorthbarragecycle.h"

namespace game::bosses
{

/// The second boss's barrage that fires, wave after wave, one fan from every configured eye at the player's body.
/// A late frame fires only the current wave.
class OculMorthTrackingSpreadBarrage : public OculMorthBarrageCycle
{
public:
    OculMorthTrackingSpreadBarrage(const lyr::String& name, int optionsIndex);

    /// One fan of the record from each emitting eye at the player's body; nothing for an unregistered type.
    void emitBullets(const BulletAttackOptions& options);

protected:
    bool fireCycleEnd(double t) override;
    void fireWave(unsigned int wave, double t) override;
};

} // namespace game::bosses
