#include "game/story/story3.h"

#include "game/game.h"
#include "game/storyscreen.h"

#include "os/irrklang/irrklang.h"

namespace game::story
{

Story3::~Story3()
{
    stopAllCurrentSounds();
}

lyr::Pair<lyr::String, lyr::String> Story3::filenameAndName()
{
    return {resolutionFile("story3"), "story3"};
}

void Story3::keyPressed(const lyr::input::KeyPressEvent&)
{
    if (m_left || !storyScreen()) {
        return;
    }
    m_left = true;
    storyScreen()->proceedToNextLevel();
}

Game* Story3::game() const
{
    return storyScreen() ? storyScreen()->game() : nullptr;
}

void Story3::queueSound(const lyr::String& name)
{
    Game* g = game();
    if (!g) {
        return;
    }
    if (irrklang::ISound* sound = g->playSound(name, false, false)) {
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
