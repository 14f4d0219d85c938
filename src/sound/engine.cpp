#include "sound/engine.h"

#include "io/paths.h"
#include "log/log.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "resource/services.h"

#include <cstdlib>

namespace lyr::irrklang
{

std::atomic<Engine*> Engine::m_instance{nullptr};

namespace
{

lyr::Mutex& lyr_irrklang_engine_instance()
{
    static lyr::Mutex mutex;
    return mutex;
}

std::atomic<uint64_t> g_generation{0};

// The audio layer's own messages (files it cannot decode, no output device) go to the engine log.
void toEngineLog(const char* message)
{
    lyr::log::Log::ref()->warning(lyr::String("Audio: ") + message);
}

::irrklang::ISoundEngine* createDevice()
{
    return ::irrklang::createIrrKlangDevice(::irrklang::ESOD_AUTO_DETECT, 0x3D, nullptr, "1.5.0");
}

void freeAtExit()
{
    Engine::freeInstance();
}

} // namespace

Engine* Engine::ref()
{
    Engine* engine = m_instance.load(std::memory_order_acquire);
    if (engine)
        return engine;
    lyr::ScopedLock lock(&lyr_irrklang_engine_instance());
    engine = m_instance.load(std::memory_order_acquire);
    if (!engine)
    {
        static bool atExitRegistered = false;
        ::irrklang::setLogHandler(&toEngineLog);
        engine = new Engine();
        m_instance.store(engine, std::memory_order_release);
        if (!atExitRegistered)
        {
            atExitRegistered = true;
            std::atexit(&freeAtExit);
        }
    }
    return engine;
}

::irrklang::ISoundEngine* Engine::eref()
{
    return ref()->get();
}

void Engine::freeInstance()
{
    lyr::ScopedLock lock(&lyr_irrklang_engine_instance());
    Engine* engine = m_instance.exchange(nullptr, std::memory_order_acq_rel);
    if (!engine)
        return;
    // Bumped before the device goes, so that no sound trusts a source of it from here on.
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    delete engine;
}

bool Engine::hasInstance()
{
    return m_instance.load(std::memory_order_acquire) != nullptr;
}

uint64_t Engine::generation()
{
    return g_generation.load(std::memory_order_acquire);
}

void Engine::update()
{
    ::irrklang::ISoundEngine* device = nullptr;
    {
        lyr::ScopedLock lock(&lyr_irrklang_engine_instance());
        Engine* engine = m_instance.load(std::memory_order_acquire);
        device = engine ? engine->get() : nullptr;
        if (device)
            device->grab();
    }
    if (!device)
        return;
    // Receivers run without the instance lock and may free the holder meanwhile; our reference keeps the
    // device alive until the poll is over.
    device->update();
    device->drop();
}

Engine::Engine() : m_engine(createDevice())
{
}

Engine::Engine(const Engine& other) : m_engine(other.m_engine)
{
    if (m_engine)
        m_engine->grab();
}

Engine& Engine::operator=(const Engine& other)
{
    if (other.m_engine)
        other.m_engine->grab();
    if (m_engine)
        m_engine->drop();
    m_engine = other.m_engine;
    return *this;
}

Engine::~Engine()
{
    if (m_engine)
        m_engine->drop();
}

::irrklang::ISoundSource* Engine::tryLoadAt(const lyr::String& path)
{
    ::irrklang::ISoundSource* source = m_engine->addSoundSourceFromFile(path.c_str(), ::irrklang::ESM_AUTO_DETECT, false);
    if (!source)
        return nullptr;
    ::irrklang::ISound* probe = m_engine->play2D(source, false, true, true, false);
    if (probe)
    {
        probe->stop();
        probe->drop();
        return source;
    }
    m_engine->removeSoundSource(source);
    return nullptr;
}

::irrklang::ISoundSource* Engine::tryLoad(const lyr::String& path)
{
    lyr::ScopedLock lock(&m_lock);
    if (!m_engine)
        return nullptr;
    // A relative name missing from the working folder is taken from the executable's folder, as other resources
    // are; the device is asked only for a file that exists, so a game started elsewhere logs no false failure.
    if (!lyr::util::isAbsolutePath(path) && !lyr::util::fileExists(path.c_str()))
    {
        const lyr::String folder = lyr::resource::executableFolder(lyr::resource::defaultRenderer());
        const lyr::String beside = folder.empty() ? lyr::String() : lyr::util::concatPaths(folder, path);
        if (!beside.empty() && lyr::util::fileExists(beside.c_str()))
            return tryLoadAt(beside);
    }
    return tryLoadAt(path);
}

::irrklang::ISoundSource* Engine::addAsAlias(::irrklang::ISoundSource* source, const lyr::String& name)
{
    lyr::ScopedLock lock(&m_lock);
    return m_engine ? m_engine->addSoundSourceAlias(source, name.c_str()) : nullptr;
}

} // namespace lyr::irrklang
