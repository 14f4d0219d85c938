// Stand-in until subsystem 14: the graze tuning read by init (the most graze sounds at once from "game.GameplayProcess.grazeMaxSounds", the sound from "game.GameplayProcess.grazeSound", the hold time from "game.GameplayProcess.grazeScoreBonus"); it leaves out the rest of the bullets' settings.
#pragma once

#include "core/lyrstring.h"

class GameplayProcess;

namespace game::bullets
{

/// The settings shared by the bullets of every level.
class BulletSettings
{
public:
    BulletSettings();
    BulletSettings(const BulletSettings&) = delete;
    BulletSettings& operator=(const BulletSettings&) = delete;
    ~BulletSettings();

    /// Reads the graze tuning from the scripts; a value missing or of another kind keeps the one held.
    void init(GameplayProcess* process);

    /// The most graze sounds playing at once.
    unsigned int maxGrazeSounds() const { return m_max_graze_sounds; }
    const lyr::String& grazeSound() const { return m_graze_sound; }
    /// How long a played graze sound counts as playing, ms.
    double grazeSoundHoldTime() const { return m_graze_sound_hold_time; }

private:
    unsigned int m_max_graze_sounds = 0;
    lyr::String m_graze_sound;
    double m_graze_sound_hold_time = 0.0;
};

} // namespace game::bullets
