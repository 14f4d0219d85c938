// Stand-in until subsystem 18: the cut-scene screen shows its picture and Tavri and passes on at the first key, with the cut scene's sounds played through Game::playSound and kept (one reference each) until they are stopped; it leaves out the cut scene and its loading.
#pragma once

#include "game/story/commonscreen.h"

namespace irrklang
{
class ISound;
}

class Game;

namespace game::story
{

/// The story's fourth screen, a cut scene with queued sounds.
class Story3 : public CommonScreen
{
public:
    Story3() = default;
    /// Stops and releases the sounds still kept.
    ~Story3() override;

    void initializeLinks() override {}
    void start() override { m_left = false; }
    void init() override {}
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    /// The first key press leaves the screen.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Loads nothing: the stand-in has no cut scene.
    void startLoadingCutscene() {}
    /// Plays the sound once through Game::playSound and keeps it with a reference of its own; an unknown name
    /// plays and keeps nothing.
    void queueSound(const lyr::String& name);
    /// Stops and releases every kept sound.
    void stopAllCurrentSounds();
    const lyr::Vector<irrklang::ISound*>& currentSounds() const { return m_sounds; }

private:
    Game* game() const;

    bool m_left = false;
    lyr::Vector<irrklang::ISound*> m_sounds;
};

} // namespace game::story
