#pragma once

#include "core/pointercallback.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "os/irrklang/irrklang.h"
#include "resource/resource.h"

#include <cstdint>

namespace lyr::resource
{
class Factory;
}

namespace lyr::irrklang
{

/// A sound file of a resource list, loaded as a source of the process-wide device. Used from the main
/// thread; loading may run on a loader thread.
///
/// Instances returned by play2D stay valid objects (finished ones report so) until the sound is destroyed:
/// the sound holds their handles until then. Grab one to keep it longer.
/// Once the process-wide device is freed the sound acts as having no source and never touches a later device.
class Sound : public lyr::resource::Resource, public ::irrklang::ISoundStopEventReceiver
{
public:
    Sound();
    /// Removes the source from the device and deletes the callbacks.
    ~Sound() override;

    LYR_CLASS_METADATA("lyr::irrklang::Sound", lyr::resource::Resource)

    /// Loads the resource file's whole name through Engine::ref()->tryLoad; a source loaded before is
    /// removed once the new one is in. False when the file cannot be loaded.
    bool load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options) override;

    /// Starts the source once at that volume (which becomes its default volume); null without a source.
    /// Natural ends of the instance reach the callbacks.
    ::irrklang::ISound* play2D(double volume, bool looped);
    /// Whether any instance of the source plays (paused counts).
    bool isPlaying() const;
    void setDefaultVolume(double volume);
    /// The source, or null.
    ::irrklang::ISoundSource* s() const;
    /// Removes the source from the device and forgets it.
    void drop();
    /// Runs when an instance ends by itself, with this sound; the sound owns it. Null is ignored.
    void addCallback(lyr::util::PointerCallback<Sound>* callback);

    /// Calls every callback in the order they were added, for natural ends only.
    virtual void OnSoundStopped(::irrklang::ISound* sound, ::irrklang::E_STOP_EVENT_CAUSE cause,
                                void* userData) override;

private:
    // The source, while it belongs to the current process-wide device.
    ::irrklang::ISoundSource* liveSource() const;
    void releaseSource();

    ::irrklang::ISoundSource* m_source = nullptr;
    uint64_t m_generation = 0;
    lyr::PtrVector<lyr::util::PointerCallback<Sound>> m_callbacks;
    // Handles returned by play2D, one reference each, given back by the destructor.
    lyr::Vector<::irrklang::ISound*> m_instances;
};

/// Makes every resource factory created from now on create sounds for "lyr::irrklang::Sound" entries.
void registerSoundType();
/// Registers on that factory the sound creator and the plain resource file for "lyr::irrklang::Sound".
void registerSoundType(lyr::resource::Factory& factory);

} // namespace lyr::irrklang

LYR_DB_TYPENAME("lyr::irrklang::Sound", true, lyr::irrklang::Sound);
