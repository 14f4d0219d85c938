#include "sound/singlesound.h"

#include "os/irrklang/irrklang.h"
#include "sound/sound.h"

namespace lyr::irrklang
{

SingleSound::~SingleSound()
{
    release();
}

void SingleSound::release()
{
    if (m_instance)
        m_instance->drop();
    m_instance = nullptr;
}

::irrklang::ISound* SingleSound::play2D(Sound* sound, double volume, bool looped)
{
    if (!sound)
        return nullptr;
    if (m_sound && m_instance)
    {
        // The held instance is asked too: another instance of the same source may be what plays.
        if (sound == m_sound && sound->isPlaying() && !m_instance->isFinished())
            return m_instance;
        // The held sound may be gone by now: only its instance, which we hold, is touched.
        if (sound != m_sound)
            m_instance->stop();
    }
    release();
    m_sound = sound;
    m_instance = sound->play2D(volume, looped);
    if (m_instance)
        m_instance->grab();
    return m_instance;
}

void SingleSound::setVolume(double volume)
{
    if (m_instance)
        m_instance->setVolume(static_cast<float>(volume));
}

void SingleSound::stop()
{
    if (m_instance)
        m_instance->stop();
    release();
    m_sound = nullptr;
}

} // namespace lyr::irrklang
