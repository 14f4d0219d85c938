/*
 * Holds the state shared by the whole sound layer: one lock, the log handler, the manual-rendering
 * flag and the set of orphaned sounds. The flag is read when createIrrKlangDevice builds a device,
 * so a later setManualRendering leaves existing devices as they are.
 */
#include "os/irrklang/control.h"
#include "os/irrklang/detail.h"
#include "os/irrklang/irrklang.h"

#include <atomic>
#include <cstdio>

namespace irrklang {

namespace detail {

namespace {

void logToStderr(const char* message)
{
    std::fprintf(stderr, "irrklang: %s\n", message);
}

std::atomic<LogHandler> g_logHandler{&logToStderr};
std::atomic<bool> g_manualRendering{false};

}  // namespace

// Recursive because locked methods call each other: SoundImpl::stop() holds it while drop() takes
// it again.
std::recursive_mutex& layerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void logMessage(const std::string& text)
{
    g_logHandler.load()(text.c_str());
}

std::unordered_set<SoundImpl*>& orphans()
{
    // Never destroyed: orphaned instances stay reachable (and valid) until their last reference goes.
    static auto* set = new std::unordered_set<SoundImpl*>();
    return *set;
}

}  // namespace detail

void setLogHandler(LogHandler handler)
{
    // Null restores the stderr logger, so logMessage never calls through a null pointer.
    detail::g_logHandler.store(handler ? handler : &detail::logToStderr);
}

void setManualRendering(bool on)
{
    detail::g_manualRendering.store(on);
}

std::vector<float> renderFrames(ISoundEngine* engine, std::size_t frames)
{
    // A null engine also gives null here, and so an empty result.
    auto* device = dynamic_cast<detail::DeviceImpl*>(engine);
    if (!device || device->mode() != detail::DeviceImpl::Mode::Manual)
        return {};
    return device->render(frames);
}

ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver, int /*options*/, const char* deviceID,
                                   const char* /*sdkVersion*/)
{
    return new detail::DeviceImpl(driver, deviceID, detail::g_manualRendering.load());
}

}  // namespace irrklang
