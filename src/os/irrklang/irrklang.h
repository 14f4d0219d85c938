#pragma once

// The audio layer the engine plays sound through: a sound device with sound sources (decoded files) and
// playing instances. Implemented over OpenAL Soft and libsndfile (WAV, OGG Vorbis, FLAC).
//
// Threads: every call may come from any thread (one layer-wide lock guards the state). Stop events are
// delivered only from ISoundEngine::update(), which the main loop calls once a frame on the main thread.

namespace irrklang {

class ISound;
class ISoundSource;

// Output driver asked for at creation; any driver falls back to silent output when no device opens.
enum E_SOUND_OUTPUT_DRIVER {
    ESOD_AUTO_DETECT = 0,
    ESOD_NULL = 1,  // no output at all: sounds still play and end in time, silently
};

// Creation options, a bit set; the layer always plays from the main thread's update().
enum E_SOUND_ENGINE_OPTIONS {
    ESEO_MULTI_THREADED = 0x01,
    ESEO_LOAD_PLUGINS = 0x04,
    ESEO_USE_3D_BUFFERS = 0x08,
    ESEO_PRINT_DEBUG_INFO = 0x30,  // layer messages go to the log handler
    ESEO_DEFAULT_OPTIONS = 0x3D,
};

// How a file is read: every mode decodes the whole file into memory.
enum E_STREAM_MODE {
    ESM_AUTO_DETECT = 0,
    ESM_STREAMING = 1,
    ESM_NO_STREAMING = 2,
};

// Why an instance stopped. Only ESEC_SOUND_FINISHED_PLAYING is ever delivered to a receiver.
enum E_STOP_EVENT_CAUSE {
    ESEC_SOUND_FINISHED_PLAYING = 0,
    ESEC_SOUND_STOPPED_BY_USER = 1,
    ESEC_SOUND_STOPPED_BY_SOURCE_REMOVAL = 2,
};

// Intrusive reference count: a new object holds one reference for its creator.
class IRefCounted {
public:
    virtual void grab() = 0;
    // Releases one reference; returns true when that was the last one and the object is gone.
    virtual bool drop() = 0;

protected:
    virtual ~IRefCounted() = default;
};

// Told when an instance ends by itself (never when stopped on request or by source removal).
class ISoundStopEventReceiver {
public:
    virtual ~ISoundStopEventReceiver() = default;
    virtual void OnSoundStopped(ISound* sound, E_STOP_EVENT_CAUSE reason, void* userData) = 0;
};

// A decoded sound file (or an alias of one), owned by its device until removed.
class ISoundSource {
public:
    // Length in milliseconds.
    virtual unsigned int getPlayLength() = 0;
    // Volume (0..1) of instances started afterwards.
    virtual float getDefaultVolume() = 0;
    virtual void setDefaultVolume(float volume) = 0;
    // Kept for scripts; 2D playback does not use them.
    virtual float getDefaultMinDistance() = 0;
    virtual void setDefaultMinDistance(float distance) = 0;
    virtual float getDefaultMaxDistance() = 0;
    virtual void setDefaultMaxDistance(float distance) = 0;

protected:
    virtual ~ISoundSource() = default;
};

// A playing (or finished) instance of a source. Stays a valid object while referenced, also after its
// device is gone (then it reports finished and ignores changes).
class ISound : public IRefCounted {
public:
    virtual void setIsPaused(bool paused = true) = 0;
    virtual bool getIsPaused() = 0;
    // Stops at once; the receiver is not told.
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    virtual bool isFinished() = 0;
    // Position in milliseconds; a finished instance reports where it ended.
    virtual unsigned int getPlayPosition() = 0;
    // Moves to a position in milliseconds; false when finished or beyond the end.
    virtual bool setPlayPosition(unsigned int position) = 0;
    virtual float getPlaybackSpeed() = 0;
    // Speed factor (1 normal); false for a value that is not positive and finite.
    virtual bool setPlaybackSpeed(float speed = 1.0f) = 0;
    // The source played, or null once that source was removed or its device destroyed.
    virtual ISoundSource* getSoundSource() = 0;
    virtual bool isLooped() = 0;
    // Returns false when the instance has finished.
    virtual bool setIsLooped(bool looped) = 0;
    // The receiver is told once, from update(), when the instance ends by itself; null clears it.
    virtual void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData = nullptr) = 0;
};

// The sound device. Destroyed when its last reference is dropped; that removes all its sources.
class ISoundEngine : public IRefCounted {
public:
    // Decodes a file into a new source; null when it cannot be read. The same name may be added twice.
    virtual ISoundSource* addSoundSourceFromFile(const char* fileName, E_STREAM_MODE mode = ESM_AUTO_DETECT,
                                                 bool preload = false) = 0;
    // A new source sharing the samples of `baseSource` under another name; null for an unknown source.
    virtual ISoundSource* addSoundSourceAlias(ISoundSource* baseSource, const char* soundName) = 0;
    // Stops the source's instances (receivers are not told) and deletes the source. Unknown sources are ignored.
    virtual void removeSoundSource(ISoundSource* source) = 0;

    // Plays a source of this device. Returns the instance with one reference for the caller when `track` is
    // set, else null (the sound still plays). Null also for an unknown source or when no voice is free.
    virtual ISound* play2D(ISoundSource* source, bool playLooped = false, bool startPaused = false,
                           bool track = false, bool enableSoundEffects = false) = 0;
    // Plays the first source of that name, adding it from the file when there is none.
    virtual ISound* play2D(const char* soundFileName, bool playLooped = false, bool startPaused = false,
                           bool track = false, E_STREAM_MODE streamMode = ESM_AUTO_DETECT,
                           bool enableSoundEffects = false) = 0;

    // Whether an instance of the source (or of any source of that name) has not finished; paused counts.
    virtual bool isCurrentlyPlaying(ISoundSource* source) = 0;
    virtual bool isCurrentlyPlaying(const char* soundName) = 0;
    virtual void stopAllSounds() = 0;
    virtual void setAllSoundsPaused(bool paused = true) = 0;
    // Master volume (0..1).
    virtual float getSoundVolume() = 0;
    virtual void setSoundVolume(float volume) = 0;

    // Once a frame on the main thread: recycles ended voices and tells the receivers of natural ends.
    virtual void update() = 0;
};

// Creates a device; never null: without an audio device it plays silently (logged once).
ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver = ESOD_AUTO_DETECT,
                                   int options = ESEO_DEFAULT_OPTIONS, const char* deviceID = nullptr,
                                   const char* sdkVersion = "1.5.0");

}  // namespace irrklang
