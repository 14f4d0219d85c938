#pragma once

#include "game/leveltransition.h"
#include "game/story/commonscreen.h"

#include "db/dblink.h"
#include "threads/mutex.h"

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Thread;
class Way;
} // namespace lyr

class Game;

namespace game::story
{

/// The story's fourth screen: Tavri walks up the slope along the way "MainWay"; at its top the scripted cut scene
/// begins. The scripts play sounds through the screen and ask it to load the cut scene's tree, which it does on a
/// thread of its own over a cleared screen, then lets them go on over a fresh scene. A key press skips the cut scene.
class Story3 : public CommonScreen
{
public:
    Story3();
    /// Waits for a load still running, then stops and releases the sounds still kept.
    ~Story3() override;

    /// Gives the player the main way as its ground and registers the way's end.
    void initializeLinks() override;
    /// Resets the flags and runs the scripts' set-up hooks.
    void start() override;
    /// Resets the flags again and lets go of the kept sounds, which play to their end.
    void init() override;
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    /// Skips once the cut scene has begun; before that the player walks. The system's repeats of a key still held
    /// (the walking key held past the way's end) skip nothing.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;
    void keyReleased(const lyr::input::KeyReleaseEvent& event) override;
    /// At most one: the x of the main way's last point, which begins the cut scene.
    PositionCallbacks callbacks() override;
    bool hasPlayer() override { return true; }

    /// Keys skip from now on; runs the scripts' start hook (on every step at the way's end while Tavri moves).
    void startPlayingCutscene();
    /// Stops the sounds, clicks, tells the scripts, and proceeds at once unless a load runs; once only.
    void trySkipCutscene();
    /// Plays the sound once at the sound volume and keeps it with a reference of its own; an unknown name keeps
    /// nothing.
    void queueSound(const lyr::String& name);
    /// Stops and releases every kept sound.
    void stopAllCurrentSounds();
    /// Clears the screen and loads the cut scene's tree on the loader thread; the main thread polls for its end.
    /// Does nothing while a load runs.
    void startLoadingCutscene();
    /// The loader thread's body: drops the story's databases, unloads the story's tree, loads the cut scene's.
    void tryLoadCutscene();
    /// Polls the load every 50 ms; once it has ended, shows its error, skips or lets the scripts go on.
    void tryContinuePlayingCutscene();
    /// Blocks until a load still running has ended (the game's shut-down).
    void waitForCutsceneLoad();
    /// Whether the loader thread still runs.
    bool isLoaderRunning() const;

    bool isPlaying() const { return m_playing; }
    bool isSkipping() const { return m_skipping; }
    bool isLoadFinished() const;
    const lyr::Vector<irrklang::ISound*>& currentSounds() const { return m_sounds; }

private:
    Game* game() const;

    lyr::db::TypedLink<lyr::Way> m_main_way;
    bool m_playing = false;
    bool m_skipping = false;
    /// The keys pressed on this screen and not released yet.
    lyr::Vector<int32_t> m_held_keys;
    lyr::Vector<irrklang::ISound*> m_sounds;
    lyr::Thread* m_loader = nullptr;
    /// Guarded by m_mutex: the loader thread writes it.
    bool m_load_finished = true;
    mutable lyr::Mutex m_mutex;
    game::PrefetchTaskResult m_load_result = game::PrefetchTaskResult::success();
};

} // namespace game::story
