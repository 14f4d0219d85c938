#include "game/config.h"

#include "game/game.h"

#include "render/renderer.h"

namespace game
{

void Config::reset(Game* game)
{
    // The options menu takes a backup each time it opens; without one there is nothing to go back to.
    if (m_backup == nullptr) {
        return;
    }
    const Config& saved = *m_backup;
    m_music_volume = saved.m_music_volume;
    m_sound_volume = saved.m_sound_volume;
    if (saved.m_fullscreen != m_fullscreen) {
        game->renderer()->toggleFullscreen();
    }
    m_fullscreen = saved.m_fullscreen;
    m_language = saved.m_language;
    game->setThemeVolume(m_music_volume);
    m_life_count = saved.m_life_count;
    m_bomb_count = saved.m_bomb_count;
    m_key_mapping = saved.m_key_mapping;
    m_key_mapping.rekeyAll();
}

} // namespace game
