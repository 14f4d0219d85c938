#pragma once

#include "core/lyrstring.h"
#include "db/dbtypename.h"
#include "threads/mutex.h"

#include <atomic>
#include <cstdint>

namespace irrklang
{
class ISoundEngine;
class ISoundSource;
} // namespace irrklang

namespace lyr::irrklang
{

/// Holds one reference on a sound device. The process-wide holder (ref/eref) owns the device that sound
/// resources load into; freeInstance destroys it, and a later ref creates a new one.
class Engine
{
public:
    /// The process-wide holder, created on first use.
    static Engine* ref();
    /// The process-wide device, created on first use.
    static ::irrklang::ISoundEngine* eref();
    /// Destroys the process-wide holder, if any, and forgets it. Also runs at process exit.
    static void freeInstance();
    /// Whether the process-wide holder exists now (does not create it).
    static bool hasInstance();
    /// Changes with every freeInstance: a source loaded under another value belongs to a destroyed device.
    static uint64_t generation();
    /// Polls the process-wide device, if there is one, so that natural ends reach their receivers. Call it
    /// once a frame on the main thread (UpdateProcess does); it never creates the device.
    static void update();

    /// A holder with a device of its own, created with the process-wide holder's arguments.
    Engine();
    /// Shares the other holder's device with one more reference; the lock is the copy's own.
    Engine(const Engine& other);
    Engine& operator=(const Engine& other);
    /// Releases the holder's reference on the device.
    virtual ~Engine();

    ::irrklang::ISoundEngine* get() const { return m_engine; }
    /// A source for the file, checked by starting it once paused; a relative path that fails is tried again
    /// in the executable's folder. Null when the file cannot be loaded or played.
    ::irrklang::ISoundSource* tryLoad(const lyr::String& path);
    /// A new source that shares the samples of `source` under another name; null for an unknown source.
    ::irrklang::ISoundSource* addAsAlias(::irrklang::ISoundSource* source, const lyr::String& name);

private:
    // Adds the source and checks that it plays; removes it again when it does not. Under m_lock.
    ::irrklang::ISoundSource* tryLoadAt(const lyr::String& path);

    ::irrklang::ISoundEngine* m_engine = nullptr;
    lyr::Mutex m_lock;

    static std::atomic<Engine*> m_instance;
};

} // namespace lyr::irrklang

LYR_DB_TYPENAME("lyr::irrklang::Engine", false, lyr::irrklang::Engine);
