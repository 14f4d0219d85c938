// Stand-in until subsystem 17: one looped theme at a time, faded out linearly over the decay time when stopped (a new theme cuts a running fade-out off; a null sound is ignored; the theme already playing is not restarted); it leaves out nothing the game calls.
#pragma once

#include "core/refcountable.h"
#include "threads/timer.h"

namespace irrklang
{
class ISound;
}

namespace lyr::irrklang
{
class SingleSound;
class Sound;
} // namespace lyr::irrklang

namespace game
{

/// The music that plays behind the screens: idle, playing or fading. Main thread only.
class MainTheme
{
public:
    /// Idle; decay time 200 ms. Its timer takes the clock installed now.
    MainTheme();
    MainTheme(const MainTheme&) = delete;
    MainTheme& operator=(const MainTheme&) = delete;
    /// Lets a playing theme play on.
    ~MainTheme();

    /// Plays the sound looped at the volume; a running fade-out stops its sound first. The sound already playing
    /// keeps playing at its loudness (the stored volume changes). A null sound is ignored.
    void play(lyr::irrklang::Sound* sound, double volume);
    /// Starts the fade-out; only while playing and not fading.
    void stop();
    /// Changes the playing theme's volume; only while playing and not fading.
    void setVolume(double volume);
    /// The volume the theme was started with or last set to.
    double volume() const { return m_volume; }
    /// Advances the fade-out; called once a frame. When the decay time has passed the sound stops.
    void processDecay();
    /// The length of the fade-out, ms; any value is kept, the fade lasts at least 0.1 ms.
    void setDecayTime(double milliseconds);
    double decayTime() const { return m_decay_time; }

    bool isPlaying() const { return m_playing; }
    bool isFading() const { return m_fading; }
    /// The playing instance, or null.
    ::irrklang::ISound* instance() const;

private:
    lyr::Ref<lyr::irrklang::SingleSound> m_player;
    bool m_fading = false;
    double m_decay_time = 200.0;
    double m_volume = 0.0;
    lyr::Timer m_decay_timer;
    bool m_playing = false;
};

} // namespace game
