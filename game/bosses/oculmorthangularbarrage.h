#pragma once

#include "game/bosses/oculmorthbarragecycle.h"

namespace game::bosses
{

/// The second boss's barrage that sweeps two eyes and their fans' directions between configured angles as the
/// waves of a cycle go on. A late frame fires every wave it skipped, each where its bullets would already be.
class OculMorthAngularBarrage : public OculMorthBarrageCycle
{
public:
    OculMorthAngularBarrage(const lyr::String& name, int optionsIndex);

    /// A fan from each of the first two emitting eyes along their bullet angles at the progress, moved on by the
    /// time now is past due (ms).
    void emitBullets(const BulletAttackOptions& options, double progress, double now, double due);
    /// Every wave after the last fired one up to wave, in order, each with its own progress and due time.
    void emitSkippedWaves(unsigned int wave, double now);
    /// Turns the first two emitting eyes to their angles at the progress.
    void updateEyes(double progress);

protected:
    bool fireCycleEnd(double t) override;
    void fireWave(unsigned int wave, double t) override;
    void turnEyes(double progress) override { updateEyes(progress); }
};

} // namespace game::bosses
