#include "sound/sound.h"

#include "resource/factory.h"
#include "resource/resourcefile.h"
#include "sound/engine.h"

namespace lyr::irrklang
{

Sound::Sound() = default;

Sound::~Sound()
{
    releaseSource();
    // Instances stay valid objects after their source or device is gone: giving back the handles is safe.
    for (::irrklang::ISound* instance : m_instances)
        instance->drop();
}

::irrklang::ISoundSource* Sound::liveSource() const
{
    return m_source && m_generation == Engine::generation() ? m_source : nullptr;
}

void Sound::releaseSource()
{
    if (::irrklang::ISoundSource* source = liveSource())
        Engine::eref()->removeSoundSource(source);
    m_source = nullptr;
}

bool Sound::load(lyr::resource::ResourceFile& file, lyr::Renderer*, const picojson::value&)
{
    // Read before the device is reached: a device freed in between leaves the new source unused.
    const uint64_t generation = Engine::generation();
    ::irrklang::ISoundSource* source = Engine::ref()->tryLoad(file.name());
    if (!source)
        return false;
    releaseSource();
    m_source = source;
    m_generation = generation;
    return true;
}

::irrklang::ISound* Sound::play2D(double volume, bool looped)
{
    ::irrklang::ISoundSource* source = liveSource();
    if (!source)
        return nullptr;
    source->setDefaultVolume(static_cast<float>(volume));
    ::irrklang::ISound* instance = Engine::eref()->play2D(source, looped, false, true, false);
    if (instance)
    {
        instance->setSoundStopEventReceiver(this, nullptr);
        m_instances.push_back(instance);
    }
    return instance;
}

bool Sound::isPlaying() const
{
    ::irrklang::ISoundSource* source = liveSource();
    return source && Engine::eref()->isCurrentlyPlaying(source);
}

void Sound::setDefaultVolume(double volume)
{
    if (::irrklang::ISoundSource* source = liveSource())
        source->setDefaultVolume(static_cast<float>(volume));
}

::irrklang::ISoundSource* Sound::s() const
{
    return liveSource();
}

void Sound::drop()
{
    releaseSource();
}

void Sound::addCallback(lyr::util::PointerCallback<Sound>* callback)
{
    if (callback)
        m_callbacks.push_back(callback);
}

void Sound::OnSoundStopped(::irrklang::ISound*, ::irrklang::E_STOP_EVENT_CAUSE cause, void*)
{
    if (cause != ::irrklang::ESEC_SOUND_FINISHED_PLAYING)
        return;
    // A callback may release the last reference that others hold (a script unloading its tree): a counted
    // sound then goes once every callback has run.
    lyr::Ref<Sound> keep(refsCount() > 0 ? this : nullptr);
    // By index: a callback may add callbacks, which run from the next end on.
    const size_t count = m_callbacks.size();
    for (size_t i = 0; i < count; ++i)
        m_callbacks[i]->call(this);
}

namespace
{

lyr::resource::Resource* makeSound()
{
    return new Sound();
}

} // namespace

void registerSoundType()
{
    lyr::resource::builtins::registerCreator(Sound::globalMetaData()->name(), &makeSound);
}

void registerSoundType(lyr::resource::Factory& factory)
{
    factory.add(Sound::globalMetaData()->name(), new lyr::resource::CreatorFor<Sound>());
    factory.registerFileTypeFor<Sound, lyr::resource::ResourceFile>();
}

} // namespace lyr::irrklang
