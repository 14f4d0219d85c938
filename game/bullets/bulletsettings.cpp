/*
 * Holds the graze sound tuning shared by bullets and loads it from script values by name.
 */
#include "game/bullets/bulletsettings.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

namespace game::bullets
{

BulletSettings::BulletSettings() = default;

BulletSettings::~BulletSettings() = default;

void BulletSettings::init(GameplayProcess* process)
{
    // Without a process or a game there are no scripts to ask, and all values stay as they were;
    // init can be called again to refresh them.
    Game* game = process ? process->game() : nullptr;
    if (!game) {
        return;
    }
    // A value missing or of another kind keeps the one held.
    m_max_graze_sounds =
        game->evalAndGet<unsigned int>("game.GameplayProcess.grazeMaxSounds").valueOr(m_max_graze_sounds);
    m_graze_sound = game->evalAndGet<lyr::String>("game.GameplayProcess.grazeSound").valueOr(m_graze_sound);
    m_graze_sound_hold_time =
        game->evalAndGet<double>("game.GameplayProcess.grazeScoreBonus").valueOr(m_graze_sound_hold_time);
}

} // namespace game::bullets
