/*
 * Controls one playing sound through an OpenAL voice, with the public controls serialized by the
 * layer-wide lock. A voice of 0 means that none is assigned. Until the voice first starts, a seek
 * is kept in m_pendingFrame; from then on OpenAL holds the position. Whether the sound still runs
 * is decided by playing(), which combines m_state with the state of the voice and makes the
 * device's context current on the way.
 */
#include "os/irrklang/detail.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cmath>

namespace irrklang::detail {

SoundImpl::SoundImpl(DeviceImpl* device, SourceImpl* source, bool looped, bool paused, float volume)
    : m_device(device), m_source(source), m_looped(looped), m_paused(paused), m_volume(volume)
{
}

void SoundImpl::grab()
{
    std::lock_guard guard(layerLock());
    ++m_refs;
}

bool SoundImpl::drop()
{
    std::lock_guard guard(layerLock());
    // The last reference takes the object out of whichever registry holds it, the device's or the
    // orphan set, before deleting it. True means that the object is gone.
    if (--m_refs > 0)
        return false;
    if (m_device)
        m_device->forget(this);
    else
        orphans().erase(this);
    delete this;
    return true;
}

ALint SoundImpl::voiceState() const
{
    // Returns before touching m_device, which is null for an orphaned sound.
    if (m_voice == 0)
        return AL_INITIAL;
    m_device->makeCurrent();
    ALint state = AL_INITIAL;
    alGetSourcei(m_voice, AL_SOURCE_STATE, &state);
    return state;
}

bool SoundImpl::playing() const
{
    // A voice that ran out counts as finished before update() recycles it.
    return m_state == State::Playing && voiceState() != AL_STOPPED;
}

uint64_t SoundImpl::positionFrames() const
{
    const ALint state = voiceState();
    if (m_voice == 0 || state == AL_INITIAL)
        return m_pendingFrame;
    // A voice that ran out stands at the end of the buffer, so its offset is not asked for.
    if (state == AL_STOPPED)
        return m_source ? m_source->buffer()->frames : 0;
    ALint offset = 0;
    alGetSourcei(m_voice, AL_SAMPLE_OFFSET, &offset);
    return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

void SoundImpl::applyPaused(bool paused)
{
    if (!playing())
        return;
    // Recorded even without a voice, so that getIsPaused() reflects the request.
    m_paused = paused;
    if (m_voice == 0)
        return;
    const ALint state = voiceState();
    if (paused) {
        if (state == AL_PLAYING)
            alSourcePause(m_voice);
    } else if (state == AL_INITIAL) {
        // First start: samples are attached if the voice has none yet, and a seek made earlier is
        // applied before alSourcePlay, so that playback begins there and not at frame 0.
        ALint bound = 0;
        alGetSourcei(m_voice, AL_BUFFER, &bound);
        if (bound == 0 && m_source && m_device->ensureSamples(*m_source->buffer()))
            alSourcei(m_voice, AL_BUFFER, static_cast<ALint>(bound = static_cast<ALint>(m_source->buffer()->id)));
        if (bound != 0)
            alSourcei(m_voice, AL_SAMPLE_OFFSET, static_cast<ALint>(m_pendingFrame));
        // Without samples the voice stops at once, and the sound ends at the next update().
        alSourcePlay(m_voice);
    } else if (state == AL_PAUSED) {
        alSourcePlay(m_voice);
    }
}

void SoundImpl::setIsPaused(bool paused)
{
    std::lock_guard guard(layerLock());
    applyPaused(paused);
}

bool SoundImpl::getIsPaused()
{
    std::lock_guard guard(layerLock());
    return m_state == State::Playing && m_paused;
}

void SoundImpl::stop()
{
    std::lock_guard guard(layerLock());
    if (m_state != State::Playing || !m_device)
        return;
    // The device may drop the last other reference; keep this one alive until we return.
    ++m_refs;
    m_device->endInstance(this, voiceState() == AL_STOPPED);
    // May delete this object, so no member may be touched afterwards. The guard stays valid
    // because the lock belongs to the layer, not to the sound.
    drop();
}

void SoundImpl::setVolume(float volume)
{
    std::lock_guard guard(layerLock());
    if (!std::isfinite(volume))
        return;
    m_volume = volume < 0.0f ? 0.0f : volume;
    if (m_voice != 0) {
        // Needed here because this method, unlike the other setters, does not go through playing()
        // or voiceState().
        m_device->makeCurrent();
        alSourcef(m_voice, AL_GAIN, m_volume);
    }
}

float SoundImpl::getVolume()
{
    std::lock_guard guard(layerLock());
    return m_volume;
}

bool SoundImpl::isFinished()
{
    std::lock_guard guard(layerLock());
    return !playing();
}

unsigned int SoundImpl::getPlayPosition()
{
    std::lock_guard guard(layerLock());
    if (m_state != State::Playing || !m_source)
        return m_endPosition;
    const Buffer& buffer = *m_source->buffer();
    // Multiplied before dividing to keep the fraction of a second: 22050 frames at a rate of 44100
    // give 500 ms.
    return static_cast<unsigned int>(positionFrames() * 1000 / buffer.rate);
}

bool SoundImpl::setPlayPosition(unsigned int position)
{
    std::lock_guard guard(layerLock());
    if (!playing() || !m_source)
        return false;
    const Buffer& buffer = *m_source->buffer();
    // Widened to 64 bits because the product soon outgrows 32: at a rate of 44100, 100000 ms give
    // 4410000000 before the division and frame 4410000 after it.
    const uint64_t frame = uint64_t(position) * buffer.rate / 1000;
    if (frame >= buffer.frames)
        return false;
    // A voice that has not started only notes the frame; applyPaused() hands it over at the start.
    if (m_voice == 0 || voiceState() == AL_INITIAL)
        m_pendingFrame = frame;
    else
        alSourcei(m_voice, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    return true;
}

float SoundImpl::getPlaybackSpeed()
{
    std::lock_guard guard(layerLock());
    return m_speed;
}

bool SoundImpl::setPlaybackSpeed(float speed)
{
    std::lock_guard guard(layerLock());
    // With a voice assigned, playing() has also made the context current, which the alSourcef call
    // below relies on.
    if (!std::isfinite(speed) || speed <= 0.0f || !playing())
        return false;
    m_speed = speed;
    if (m_voice != 0)
        alSourcef(m_voice, AL_PITCH, speed);
    return true;
}

ISoundSource* SoundImpl::getSoundSource()
{
    std::lock_guard guard(layerLock());
    return m_source;
}

bool SoundImpl::isLooped()
{
    std::lock_guard guard(layerLock());
    return m_looped;
}

bool SoundImpl::setIsLooped(bool looped)
{
    std::lock_guard guard(layerLock());
    if (!playing())
        return false;
    m_looped = looped;
    if (m_voice != 0)
        alSourcei(m_voice, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    return true;
}

void SoundImpl::setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData)
{
    std::lock_guard guard(layerLock());
    if (!m_device)
        return;
    m_receiver = receiver;
    m_userData = receiver ? userData : nullptr;
}

}  // namespace irrklang::detail
