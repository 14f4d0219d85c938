// Stand-in until subsystem 17: plays one sound looped at a volume and fades it out over the decay time (a new theme stops a running fade-out; a null sound is ignored); it leaves out nothing the game calls but the real class's own timing details.
#pragma once

namespace irrklang
{
class ISound;
}

namespace lyr::irrklang
{
class Sound;
}

namespace game
{

/// The music that plays behind the screens.
class MainTheme
{
public:
    MainTheme();
    MainTheme(const MainTheme&) = delete;
    MainTheme& operator=(const MainTheme&) = delete;
    ~MainTheme();

    /// Plays the sound looped at the volume; a running fade-out stops first. A null sound is ignored.
    void play(lyr::irrklang::Sound* sound, double volume);
    /// Starts the fade-out when a theme plays.
    void stop();
    void setVolume(double volume);
    double volume() const { return m_volume; }
    /// Advances the fade-out; called once a frame.
    void processDecay();
    /// The length of the fade-out, ms.
    void setDecayTime(double milliseconds);
    double decayTime() const { return m_decay_time; }

private:
    double m_volume = 0.0;
    double m_decay_time = 0.0;
};

} // namespace game
