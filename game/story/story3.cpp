#include "game/story/story3.h"

#include "game/game.h"

#include "os/irrklang/irrklang.h"

namespace game::story
{

Story3::Story3() = default;

Story3::~Story3()
{
    stopAllCurrentSounds();
}

void Story3::queueSound(const lyr::String& name)
{
    if (!m_game) {
        return;
    }
    if (irrklang::ISound* sound = m_game->playSound(name, false, false)) {
        // Kept beyond the sound resource's own hold on it.
        sound->grab();
        m_sounds.push_back(sound);
    }
}

void Story3::stopAllCurrentSounds()
{
    lyr::Vector<irrklang::ISound*> sounds;
    sounds.swap(m_sounds);
    for (irrklang::ISound* sound : sounds) {
        sound->stop();
        sound->drop();
    }
}

} // namespace game::story
