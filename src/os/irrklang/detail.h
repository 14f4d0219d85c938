#pragma once

// Inside of the audio layer: shared by its sources only.

#include "core/liveness.h"
#include "os/irrklang/irrklang.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace irrklang::detail {

// Guards every object of the layer, on every device.
std::recursive_mutex& layerLock();
void logMessage(const std::string& text);

// Decoded samples, always interleaved stereo 16-bit.
struct Pcm {
    std::vector<int16_t> samples;
    unsigned int rate = 0;
    uint64_t frames = 0;
};

// Reads a WAV, OGG Vorbis or FLAC file; false with a reason when it cannot be used. A file longer than
// wholeUpToSeconds is only checked: its rate and length are set, its samples left empty.
bool decodeFile(const char* path, Pcm& out, std::string& error,
                double wholeUpToSeconds = std::numeric_limits<double>::infinity());

// Samples on the device, shared by a source and its aliases. Deleted with the device's context current.
struct Buffer {
    ALuint id = 0;
    unsigned int rate = 0;
    uint64_t frames = 0;
    // A long sound is decoded when first played: until then only its file is known (empty again once
    // decoded, or when decoding failed).
    std::string deferredPath;
    ~Buffer();
    uint64_t lengthMs() const { return rate ? frames * 1000 / rate : 0; }
};

class SourceImpl final : public ISoundSource {
public:
    SourceImpl(std::string name, std::shared_ptr<Buffer> buffer)
        : m_name(std::move(name)), m_buffer(std::move(buffer)), m_liveness(static_cast<ISoundSource*>(this)) {}
    ~SourceImpl() override = default;

    unsigned int getPlayLength() override;
    float getDefaultVolume() override;
    void setDefaultVolume(float volume) override;
    float getDefaultMinDistance() override;
    void setDefaultMinDistance(float distance) override;
    float getDefaultMaxDistance() override;
    void setDefaultMaxDistance(float distance) override;

    const std::string& name() const { return m_name; }
    const std::shared_ptr<Buffer>& buffer() const { return m_buffer; }

private:
    std::string m_name;
    std::shared_ptr<Buffer> m_buffer;
    float m_volume = 1.0f;
    float m_minDistance = 1.0f;
    float m_maxDistance = 1000000000.0f;
    // Holders of an interface pointer (script values) find by it whether the source still exists.
    lyr::RegisteredLiveness m_liveness;
};

class DeviceImpl;

class SoundImpl final : public ISound {
public:
    enum class State {
        Playing,   // the device holds a reference
        Ending,    // ended by itself; the device holds a reference until the event is delivered
        Finished,  // the device holds none
    };

    SoundImpl(DeviceImpl* device, SourceImpl* source, bool looped, bool paused, float volume);

    void grab() override;
    bool drop() override;
    void setIsPaused(bool paused = true) override;
    bool getIsPaused() override;
    void stop() override;
    void setVolume(float volume) override;
    float getVolume() override;
    bool isFinished() override;
    unsigned int getPlayPosition() override;
    bool setPlayPosition(unsigned int position) override;
    float getPlaybackSpeed() override;
    bool setPlaybackSpeed(float speed = 1.0f) override;
    ISoundSource* getSoundSource() override;
    bool isLooped() override;
    bool setIsLooped(bool looped) override;
    void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData = nullptr) override;

private:
    friend class DeviceImpl;
    ~SoundImpl() override = default;

    // The voice's state; AL_INITIAL when there is none.
    ALint voiceState() const;
    bool playing() const;
    uint64_t positionFrames() const;
    void applyPaused(bool paused);

    int m_refs = 1;
    DeviceImpl* m_device;
    SourceImpl* m_source;
    State m_state = State::Playing;
    ALuint m_voice = 0;
    bool m_looped;
    bool m_paused;
    float m_volume;
    float m_speed = 1.0f;
    uint64_t m_pendingFrame = 0;  // where a voice that has not started yet will start
    unsigned int m_endPosition = 0;
    ISoundStopEventReceiver* m_receiver = nullptr;
    void* m_userData = nullptr;
};

class DeviceImpl final : public ISoundEngine {
public:
    enum class Mode {
        Output,  // a real (or OpenAL null-backend) device
        Clocked, // loopback device mixed from update() as time passes, output discarded
        Manual,  // loopback device mixed by renderFrames
        Silent,  // no OpenAL at all
    };

    // Opens the device; never fails (falls back to Clocked, then Silent).
    DeviceImpl(E_SOUND_OUTPUT_DRIVER driver, const char* deviceID, bool manual);

    void grab() override;
    bool drop() override;
    ISoundSource* addSoundSourceFromFile(const char* fileName, E_STREAM_MODE mode, bool preload) override;
    ISoundSource* addSoundSourceAlias(ISoundSource* baseSource, const char* soundName) override;
    void removeSoundSource(ISoundSource* source) override;
    ISound* play2D(ISoundSource* source, bool playLooped, bool startPaused, bool track,
                   bool enableSoundEffects) override;
    ISound* play2D(const char* soundFileName, bool playLooped, bool startPaused, bool track,
                   E_STREAM_MODE streamMode, bool enableSoundEffects) override;
    bool isCurrentlyPlaying(ISoundSource* source) override;
    bool isCurrentlyPlaying(const char* soundName) override;
    void stopAllSounds() override;
    void setAllSoundsPaused(bool paused) override;
    float getSoundVolume() override;
    void setSoundVolume(float volume) override;
    void update() override;

    Mode mode() const { return m_mode; }
    std::vector<float> render(std::size_t frames);

    // Under the layer lock, before any OpenAL call: makes this device's context current and, for a clocked
    // device, mixes the time passed since it last did.
    void makeCurrent();
    // Ends a playing instance: a natural end waits for update() to tell its receiver; any other end drops
    // the device's reference at once (which may delete the instance).
    void endInstance(SoundImpl* sound, bool natural);
    void forget(SoundImpl* sound) { m_instances.erase(sound); }
    // Under the layer lock, context current: decodes and uploads a long sound's samples at its first play;
    // false, logged once, when it cannot be played.
    bool ensureSamples(Buffer& buffer);

private:
    ~DeviceImpl() override;

    bool openLoopback();
    // Creates the buffer's samples on the device (context current); false, logged, when OpenAL refuses.
    bool upload(Buffer& buffer, const Pcm& pcm, const std::string& fileName);
    SourceImpl* findSource(ISoundSource* source) const;
    ALuint acquireVoice();
    void releaseVoice(ALuint voice);
    // Finds playing instances whose voice stopped by itself and ends them.
    void pollEnds();
    void mixElapsed();

    int m_refs = 1;
    Mode m_mode = Mode::Silent;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::vector<std::unique_ptr<SourceImpl>> m_sources;
    std::unordered_set<SoundImpl*> m_instances;  // every live instance of this device
    std::vector<SoundImpl*> m_playing;           // State::Playing
    std::vector<SoundImpl*> m_ended;             // State::Ending, in the order they ended
    std::vector<ALuint> m_freeVoices;
    std::vector<ALuint> m_allVoices;
    float m_volume = 1.0f;
    bool m_voiceLimitLogged = false;
    std::chrono::steady_clock::time_point m_lastMix;
    double m_mixCarry = 0.0;
    std::vector<float> m_scratch;
};

// Instances whose device is gone but that are still referenced.
std::unordered_set<SoundImpl*>& orphans();

}  // namespace irrklang::detail
