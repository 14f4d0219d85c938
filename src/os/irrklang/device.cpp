/*
 * Runs a sound device over an OpenAL context: sources own or share sample buffers, and playing
 * instances borrow voices from a pool that is kept until the device is destroyed. An instance
 * starts in m_playing; a natural end moves it to m_ended, where it waits for update() to tell its
 * receiver, while any other end finishes it and drops the device's reference at once. The layer
 * lock guards this state and is recursive, so methods that hold it can call each other. OpenAL
 * contexts are switched per device, so makeCurrent() comes before work on voices and buffers.
 */
#include "os/irrklang/detail.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "os/irrklang/control.h"

namespace irrklang::detail {

namespace {

// A clocked device never mixes more than this at once (after a long stall the rest is skipped).
constexpr double kMaxMixSeconds = 0.5;
// Frames per render call of a clocked device. The output is thrown away, so one stereo scratch
// block of 2048 floats serves for a stretch of any length.
constexpr std::size_t kMixChunk = 1024;
// No effect sends: the layer plays no effects, and each voice would keep room for them.
constexpr ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
// Sounds longer than this are decoded when first played rather than when added.
constexpr double kDecodeAtPlaySeconds = 2.0;

// One flag serves every fallback message in the process. When "no audio device" has been logged, a
// loopback failure right after it adds nothing, and of two threads arriving together the exchange
// lets only one log.
void logFallbackOnce(const std::string& text)
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        logMessage(text);
}

}  // namespace

// Tries the modes in order: a real device, then a clocked loopback, then silent. ESOD_NULL skips
// the first step; a manual device goes straight from loopback to silent.
DeviceImpl::DeviceImpl(E_SOUND_OUTPUT_DRIVER driver, const char* deviceID, bool manual)
{
    std::lock_guard guard(layerLock());
    // Set before any fallback, so that the first mix of a clocked device counts from its creation.
    m_lastMix = std::chrono::steady_clock::now();
    if (manual) {
        m_mode = Mode::Manual;
        if (!openLoopback()) {
            m_mode = Mode::Silent;
            logFallbackOnce("cannot open a loopback device: running silent");
        }
        return;
    }
    if (driver != ESOD_NULL) {
        m_device = alcOpenDevice(deviceID);
        if (m_device) {
            m_context = alcCreateContext(m_device, kContextAttributes);
            if (m_context && alcMakeContextCurrent(m_context)) {
                m_mode = Mode::Output;
                return;
            }
            if (m_context)
                alcDestroyContext(m_context);
            alcCloseDevice(m_device);
            // openLoopback() tests m_context even when it has created none, so a stale handle here
            // would be taken for a usable context.
            m_context = nullptr;
            m_device = nullptr;
        }
        logFallbackOnce(std::string("no audio device") + (deviceID ? std::string(" '") + deviceID + "'" : "") +
                        " could be opened: sounds play silently");
    }
    m_mode = Mode::Clocked;
    if (!openLoopback()) {
        m_mode = Mode::Silent;
        logFallbackOnce("cannot open a loopback device: running silent");
    }
}

// On success the new context is current; on failure both handles are null again, which the silent
// mode relies on.
bool DeviceImpl::openLoopback()
{
    m_device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!m_device)
        return false;
    // Pairs of attribute and value: the first of the two closing zeros is the value for
    // ALC_MAX_AUXILIARY_SENDS, the second ends the list.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, static_cast<ALCint>(kManualRate), ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (alcIsRenderFormatSupportedSOFT(m_device, kManualRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        m_context = alcCreateContext(m_device, attributes);
    if (!m_context || !alcMakeContextCurrent(m_context)) {
        if (m_context)
            alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return false;
    }
    return true;
}

DeviceImpl::~DeviceImpl()
{
    // Called with the layer lock held, from the last drop().
    makeCurrent();
    // Dropping a reference may delete the instance, so the ones the device still holds (playing,
    // or waiting for their event) are collected first and dropped after the walk over m_instances.
    std::vector<SoundImpl*> referenced;
    for (SoundImpl* sound : m_instances) {
        if (sound->m_voice != 0)
            releaseVoice(sound->m_voice);
        sound->m_voice = 0;
        sound->m_receiver = nullptr;
        sound->m_userData = nullptr;
        sound->m_source = nullptr;
        sound->m_device = nullptr;
        if (sound->m_state != SoundImpl::State::Finished) {
            sound->m_state = SoundImpl::State::Finished;
            referenced.push_back(sound);
        }
        orphans().insert(sound);
    }
    m_instances.clear();
    for (SoundImpl* sound : referenced)
        sound->drop();

    // Comes after the voices let go of their buffers, because OpenAL refuses to delete a buffer
    // that is still attached, and before the context goes.
    m_sources.clear();
    if (!m_allVoices.empty())
        alDeleteSources(static_cast<ALsizei>(m_allVoices.size()), m_allVoices.data());
    if (m_context) {
        // A context must not be current when it is destroyed. Another device's context is left in
        // place.
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device)
        alcCloseDevice(m_device);
}

void DeviceImpl::grab()
{
    std::lock_guard guard(layerLock());
    ++m_refs;
}

bool DeviceImpl::drop()
{
    // The lock is not a member of the device, so the guard can still release it after the delete
    // below.
    std::lock_guard guard(layerLock());
    if (--m_refs > 0)
        return false;
    delete this;
    return true;
}

// Mixing here can bring voices to their end but leaves m_playing and m_ended alone; only
// pollEnds() and endInstance() act on a stopped voice.
void DeviceImpl::makeCurrent()
{
    if (m_context && alcGetCurrentContext() != m_context)
        alcMakeContextCurrent(m_context);
    // A clocked device catches up whenever it is used, so that sounds end in time even without update().
    if (m_mode == Mode::Clocked)
        mixElapsed();
}

// Compares addresses and never reads through `source`, so null is simply not found.
SourceImpl* DeviceImpl::findSource(ISoundSource* source) const
{
    // Sources from elsewhere (another device, a removed one) are refused rather than used.
    for (const auto& own : m_sources)
        if (own.get() == source)
            return own.get();
    return nullptr;
}

// When the samples are refused, buffer.id stays set: freeing it is left to the caller or to the
// end of the Buffer.
bool DeviceImpl::upload(Buffer& buffer, const Pcm& pcm, const std::string& fileName)
{
    // Clears an error left by earlier calls, which the check below would otherwise blame on this
    // one.
    alGetError();
    alGenBuffers(1, &buffer.id);
    if (alGetError() != AL_NO_ERROR) {
        buffer.id = 0;
        logMessage("cannot create a buffer for '" + fileName + "'");
        return false;
    }
    // The byte count fits a signed 32-bit size: the decoder's limit of 2^27 frames, at 4 bytes
    // each, is 2^29.
    alBufferData(buffer.id, AL_FORMAT_STEREO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), static_cast<ALsizei>(pcm.rate));
    if (alGetError() != AL_NO_ERROR) {
        logMessage("cannot upload the samples of '" + fileName + "'");
        return false;
    }
    // For a deferred sound this replaces the length read from the file header with the number of
    // frames really decoded.
    buffer.rate = pcm.rate;
    buffer.frames = pcm.frames;
    return true;
}

// A set id means ready, a path without an id means not decoded yet, and neither means that it
// failed. Without a context there is nothing to upload to, so the answer is true and the path
// stays.
bool DeviceImpl::ensureSamples(Buffer& buffer)
{
    if (!m_context || buffer.id != 0)
        return true;
    if (buffer.deferredPath.empty())
        return false;  // decoding failed at an earlier play, which said why
    // Taken out before decoding, so that a failure leaves the path empty and later plays do not
    // try the file again. The clear() is needed because a moved-from string may hold anything.
    const std::string fileName = std::move(buffer.deferredPath);
    buffer.deferredPath.clear();
    Pcm pcm;
    std::string error;
    if (!decodeFile(fileName.c_str(), pcm, error)) {
        logMessage("cannot load sound '" + fileName + "': " + error);
        return false;
    }
    if (upload(buffer, pcm, fileName))
        return true;
    // The Buffer lives on in its source and aliases, so the id is freed and zeroed here for all of
    // them to see.
    if (buffer.id != 0)
        alDeleteBuffers(1, &buffer.id);
    buffer.id = 0;
    return false;
}

ISoundSource* DeviceImpl::addSoundSourceFromFile(const char* fileName, E_STREAM_MODE, bool)
{
    if (!fileName || !*fileName)
        return nullptr;
    // Decoding can take a while: other threads keep playing meanwhile. A long sound (music, mostly) is only
    // checked here and decoded at its first play, so that only what has played takes memory, as sources added
    // without preloading do.
    Pcm pcm;
    std::string error;
    if (!decodeFile(fileName, pcm, error, kDecodeAtPlaySeconds)) {
        logMessage(std::string("cannot load sound '") + fileName + "': " + error);
        return nullptr;
    }
    auto buffer = std::make_shared<Buffer>();
    // Set in every mode, so that the play length is known before the first play and without
    // OpenAL.
    buffer->rate = pcm.rate;
    buffer->frames = pcm.frames;
    std::lock_guard guard(layerLock());
    // Empty only for a file over the limit, since the decoder fails on one without samples. At
    // 44.1 kHz the limit is 88,200 frames: a 3 s file of 132,300 is deferred, a 1.5 s file of
    // 66,150 is uploaded now.
    if (pcm.samples.empty()) {
        buffer->deferredPath = fileName;
    } else if (m_context) {
        makeCurrent();
        if (!upload(*buffer, pcm, fileName))
            return nullptr;
    }
    m_sources.push_back(std::make_unique<SourceImpl>(fileName, std::move(buffer)));
    return m_sources.back().get();
}

// The alias shares the Buffer itself, so a deferred sound is decoded once for all its names. The
// default volume is copied as it is now; later changes to either source do not reach the other.
ISoundSource* DeviceImpl::addSoundSourceAlias(ISoundSource* baseSource, const char* soundName)
{
    std::lock_guard guard(layerLock());
    SourceImpl* base = findSource(baseSource);
    if (!base || !soundName)
        return nullptr;
    m_sources.push_back(std::make_unique<SourceImpl>(soundName, base->buffer()));
    m_sources.back()->setDefaultVolume(base->getDefaultVolume());
    return m_sources.back().get();
}

void DeviceImpl::removeSoundSource(ISoundSource* source)
{
    std::lock_guard guard(layerLock());
    SourceImpl* own = findSource(source);
    if (!own)
        return;
    makeCurrent();
    // Walks a copy, because endInstance() erases from m_playing. The pointers still to come stay
    // valid, as the device holds a reference to each playing instance.
    for (SoundImpl* sound : std::vector<SoundImpl*>(m_playing))
        if (sound->m_source == own)
            endInstance(sound, false);
    // Removal tells no receiver, also of instances that ended by themselves and wait for update().
    for (SoundImpl* sound : m_instances) {
        if (sound->m_source == own) {
            sound->m_source = nullptr;
            sound->m_receiver = nullptr;
            sound->m_userData = nullptr;
        }
    }
    // Last, since this deletes the source: no instance points to it any more. Its samples stay
    // while an alias shares them.
    m_sources.erase(std::find_if(m_sources.begin(), m_sources.end(), [own](const auto& s) { return s.get() == own; }));
}

// Returns 0 when no voice can be had. Voices go back to the free list rather than to OpenAL, so
// their number follows the most sounds ever held at once.
ALuint DeviceImpl::acquireVoice()
{
    if (m_freeVoices.empty()) {
        ALuint voice = 0;
        alGetError();
        alGenSources(1, &voice);
        if (alGetError() == AL_NO_ERROR && voice != 0) {
            m_allVoices.push_back(voice);
            return voice;
        }
        // Out of voices: take back those whose sound ended since the last update().
        pollEnds();
        if (m_freeVoices.empty())
            return 0;
    }
    const ALuint voice = m_freeVoices.back();
    m_freeVoices.pop_back();
    return voice;
}

void DeviceImpl::releaseVoice(ALuint voice)
{
    alSourceStop(voice);
    alSourceRewind(voice);  // back to AL_INITIAL, so that a reused voice is not taken for an ended one
    // Detaching works only on a voice that is not playing or paused, hence after the stop. Without
    // it the buffer could not be deleted when its source is removed.
    alSourcei(voice, AL_BUFFER, 0);
    m_freeVoices.push_back(voice);
}

ISound* DeviceImpl::play2D(ISoundSource* source, bool playLooped, bool startPaused, bool track, bool)
{
    std::lock_guard guard(layerLock());
    SourceImpl* own = findSource(source);
    if (!own)
        return nullptr;
    makeCurrent();
    ALuint voice = 0;
    if (m_context) {
        // A sound started paused is decoded when it is resumed (the resource loader starts each one so).
        Buffer& buffer = *own->buffer();
        // A paused start is refused only when decoding has already failed; a sound still waiting
        // to be decoded gets a voice with no buffer attached yet.
        if (startPaused ? buffer.id == 0 && buffer.deferredPath.empty() : !ensureSamples(buffer))
            return nullptr;
        voice = acquireVoice();
        if (voice == 0) {
            if (!m_voiceLimitLogged)
                logMessage("all voices are playing: a sound was not started");
            m_voiceLimitLogged = true;
            return nullptr;
        }
        if (buffer.id != 0)
            alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer.id));
        // A reused voice keeps the settings of its last sound, so each one is set again. Relative
        // to the listener, at the origin and without rolloff, the sound does not change with
        // distance, and direct channels send left and right straight to their speakers.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcef(voice, AL_GAIN, own->getDefaultVolume());
        alSourcef(voice, AL_PITCH, 1.0f);
        alSourcei(voice, AL_LOOPING, playLooped ? AL_TRUE : AL_FALSE);
        if (!startPaused)
            alSourcePlay(voice);
    }
    // The initial reference belongs to the device, until the instance is ended by force or
    // update() has delivered its event.
    auto* sound = new SoundImpl(this, own, playLooped, startPaused, own->getDefaultVolume());
    sound->m_voice = voice;
    m_instances.insert(sound);
    m_playing.push_back(sound);
    if (!track)
        return nullptr;
    // A second reference, for the caller, who must drop it.
    sound->m_refs++;
    return sound;
}

ISound* DeviceImpl::play2D(const char* soundFileName, bool playLooped, bool startPaused, bool track,
                           E_STREAM_MODE streamMode, bool enableSoundEffects)
{
    if (!soundFileName)
        return nullptr;
    ISoundSource* source = nullptr;
    {
        // The lock is given up before a missing file is loaded, so that decoding does not block
        // other threads. Two threads may thus add the same name; later plays then use the source
        // added first.
        std::lock_guard guard(layerLock());
        for (const auto& own : m_sources)
            if (own->name() == soundFileName) {
                source = own.get();
                break;
            }
    }
    if (!source)
        source = addSoundSourceFromFile(soundFileName, streamMode, false);
    // A source removed meanwhile by another thread is refused by the overload.
    return source ? play2D(source, playLooped, startPaused, track, enableSoundEffects) : nullptr;
}

// Being listed is not enough: a sound whose voice has stopped stays in m_playing until pollEnds()
// next runs.
bool DeviceImpl::isCurrentlyPlaying(ISoundSource* source)
{
    std::lock_guard guard(layerLock());
    for (SoundImpl* sound : m_playing)
        if (sound->m_source == source && sound->playing())
            return true;
    return false;
}

bool DeviceImpl::isCurrentlyPlaying(const char* soundName)
{
    std::lock_guard guard(layerLock());
    if (!soundName)
        return false;
    for (SoundImpl* sound : m_playing)
        if (sound->m_source && sound->m_source->name() == soundName && sound->playing())
            return true;
    return false;
}

void DeviceImpl::stopAllSounds()
{
    std::lock_guard guard(layerLock());
    makeCurrent();
    for (SoundImpl* sound : std::vector<SoundImpl*>(m_playing))
        endInstance(sound, sound->voiceState() == AL_STOPPED);
}

void DeviceImpl::setAllSoundsPaused(bool paused)
{
    std::lock_guard guard(layerLock());
    for (SoundImpl* sound : m_playing)
        sound->applyPaused(paused);
}

float DeviceImpl::getSoundVolume()
{
    std::lock_guard guard(layerLock());
    return m_volume;
}

void DeviceImpl::setSoundVolume(float volume)
{
    std::lock_guard guard(layerLock());
    // NaN would pass the comparison below unnoticed. Negative values become 0, while values above
    // 1 are kept.
    if (!std::isfinite(volume))
        return;
    m_volume = volume < 0.0f ? 0.0f : volume;
    if (m_context) {
        makeCurrent();
        alListenerf(AL_GAIN, m_volume);
    }
}

// Does nothing for an instance that has already ended, so the device's reference is not given up
// twice.
void DeviceImpl::endInstance(SoundImpl* sound, bool natural)
{
    if (sound->m_state != SoundImpl::State::Playing)
        return;
    if (sound->m_source) {
        // Read before the voice is released, as rewinding loses the position. A natural end counts
        // as the full length: 66,150 frames at 44.1 kHz give 1500 ms. The product needs 64 bits,
        // and the rate is never 0 because the decoder refuses such a file.
        const uint64_t frame = natural ? sound->m_source->buffer()->frames : sound->positionFrames();
        sound->m_endPosition = static_cast<unsigned int>(frame * 1000 / sound->m_source->buffer()->rate);
    }
    if (sound->m_voice != 0)
        releaseVoice(sound->m_voice);
    sound->m_voice = 0;
    m_playing.erase(std::find(m_playing.begin(), m_playing.end(), sound));
    if (natural) {
        sound->m_state = SoundImpl::State::Ending;
        m_ended.push_back(sound);
        return;
    }
    sound->m_state = SoundImpl::State::Finished;
    sound->m_receiver = nullptr;
    sound->m_userData = nullptr;
    // May delete the instance, so nothing may touch it afterwards.
    sound->drop();
}

// Only queues the ended sounds and calls no receiver, which lets acquireVoice() use it in the
// middle of a play2D().
void DeviceImpl::pollEnds()
{
    makeCurrent();
    // Runs every frame: walked in place (no copy of the list); an ended sound leaves it at the index.
    for (std::size_t i = 0; i < m_playing.size();) {
        SoundImpl* sound = m_playing[i];
        // Without OpenAL a sound that is not looped ends at the first update.
        const bool ended = sound->m_voice != 0 ? sound->voiceState() == AL_STOPPED
                                               : (m_mode == Mode::Silent && !sound->m_looped && !sound->m_paused);
        if (ended)
            endInstance(sound, true);
        // Moves on only if the sound is still in its place. With A, B, C playing and B ended at
        // index 1, C slides to index 1 and is looked at next.
        if (i < m_playing.size() && m_playing[i] == sound)
            ++i;
    }
}

void DeviceImpl::mixElapsed()
{
    const auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - m_lastMix).count();
    // Set to now even when the stretch is cut below, so the skipped time is not made up at the
    // next call.
    m_lastMix = now;
    if (seconds > kMaxMixSeconds)
        seconds = kMaxMixSeconds;
    // The fraction of a frame is carried over, or frequent short calls would run slow. At 44,100
    // frames a second, 10.01 ms make 441.441 frames: 441 are mixed and 0.441 waits.
    m_mixCarry += seconds * kManualRate;
    auto frames = static_cast<std::size_t>(m_mixCarry);
    m_mixCarry -= static_cast<double>(frames);
    m_scratch.resize(kMixChunk * 2);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kMixChunk);
        alcRenderSamplesSOFT(m_device, m_scratch.data(), static_cast<ALCsizei>(n));
        frames -= n;
    }
}

std::vector<float> DeviceImpl::render(std::size_t frames)
{
    std::lock_guard guard(layerLock());
    // Interleaved stereo, so 480 frames give 960 floats. They start at zero, which is what a
    // silent device returns.
    std::vector<float> out(frames * 2);
    if (m_device && frames > 0)
        alcRenderSamplesSOFT(m_device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

void DeviceImpl::update()
{
    std::vector<SoundImpl*> ended;
    {
        std::lock_guard guard(layerLock());
        ++m_refs;  // a receiver may drop the device's last other reference
        pollEnds();
        // Taken out as a whole: a receiver that plays or stops sounds may add to m_ended, and
        // those wait for the next update().
        ended.swap(m_ended);
    }
    for (SoundImpl* sound : ended) {
        ISoundStopEventReceiver* receiver = nullptr;
        void* userData = nullptr;
        {
            // Looked up anew for each sound, because a receiver told earlier in this loop may have
            // removed the source and so cleared this one. Clearing it before the call makes sure
            // it is told once.
            std::lock_guard guard(layerLock());
            receiver = sound->m_receiver;
            userData = sound->m_userData;
            sound->m_receiver = nullptr;
            sound->m_userData = nullptr;
            sound->m_state = SoundImpl::State::Finished;
        }
        // Told without the lock, so that the receiver may use the layer from any thread it hands work to.
        if (receiver)
            receiver->OnSoundStopped(sound, ESEC_SOUND_FINISHED_PLAYING, userData);
        // The device's reference, kept until now so that the instance exists throughout the call.
        sound->drop();
    }
    // Gives back the reference taken at the top and may delete the device, so it has to stay the
    // last statement.
    drop();
}

}  // namespace irrklang::detail
