#pragma once

#include "core/refcountable.h"
#include "db/dbtypename.h"

namespace irrklang
{
class ISound;
}

namespace lyr::irrklang
{

class Sound;

/// Plays sounds one at a time (theme music): starting another sound stops the one held. Main thread only.
/// Holds a reference on the instance it remembers, so that instance stays valid while held.
class SingleSound : public lyr::RefCountable
{
public:
    SingleSound() = default;
    SingleSound(const SingleSound&) = delete;
    SingleSound& operator=(const SingleSound&) = delete;
    /// Lets the held instance play on and gives back its reference.
    ~SingleSound() override;

    /// Null changes nothing and gives null. The held sound, still playing its held instance, is not
    /// restarted: its instance comes back unchanged. Another sound stops the held instance first.
    ::irrklang::ISound* play2D(Sound* sound, double volume, bool looped);
    /// Sets the held instance's volume, if any.
    void setVolume(double volume);
    /// Stops the held instance, if any, and forgets it and its sound.
    void stop();

    Sound* sound() const { return m_sound; }
    ::irrklang::ISound* instance() const { return m_instance; }

private:
    void release();

    Sound* m_sound = nullptr; // not owned; compared, never used once replaced
    ::irrklang::ISound* m_instance = nullptr;
};

} // namespace lyr::irrklang

LYR_DB_TYPENAME("lyr::irrklang::SingleSound", false, lyr::irrklang::SingleSound);
