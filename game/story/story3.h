// Stand-in until subsystem 18: the third story screen's sounds, played through Game::playSound and kept (one reference each) until they are stopped; it leaves out the cut scene itself.
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace irrklang
{
class ISound;
}

namespace game::story
{

/// The third story screen, a cut scene with queued sounds.
class Story3
{
public:
    Story3();
    Story3(const Story3&) = delete;
    Story3& operator=(const Story3&) = delete;
    /// Stops and releases the sounds still kept.
    ~Story3();

    void setGame(Game* game) { m_game = game; }
    /// Plays the sound once through Game::playSound and keeps it with a reference of its own; an unknown name
    /// plays and keeps nothing.
    void queueSound(const lyr::String& name);
    /// Stops and releases every kept sound.
    void stopAllCurrentSounds();
    const lyr::Vector<irrklang::ISound*>& currentSounds() const { return m_sounds; }

private:
    Game* m_game = nullptr;
    lyr::Vector<irrklang::ISound*> m_sounds;
};

} // namespace game::story
