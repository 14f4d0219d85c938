/*
 * Holds one process-wide set of renderer callbacks and answers queries through it, with a default
 * where a callback is not set. The set is swapped and copied whole under a mutex, so readers do
 * not see a mix of two sets.
 */
#include "resource/services.h"

#include "os/executablepath.h"

#include <mutex>

namespace lyr::resource
{

namespace
{

std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

RendererHooks& installedHooks()
{
    static RendererHooks hooks; // guarded by hooksMutex()
    return hooks;
}

} // namespace

void setRendererHooks(const RendererHooks& hooks)
{
    std::lock_guard<std::mutex> lock(hooksMutex());
    installedHooks() = hooks;
}

RendererHooks rendererHooks()
{
    std::lock_guard<std::mutex> lock(hooksMutex());
    return installedHooks();
}

lyr::Renderer* defaultRenderer()
{
    // The hook runs on a copy after the lock is released, so it may call back into these functions
    // without deadlock.
    const RendererHooks hooks = rendererHooks();
    return hooks.defaultRenderer ? hooks.defaultRenderer() : nullptr;
}

lyr::String executableFolder(lyr::Renderer* renderer)
{
    const RendererHooks hooks = rendererHooks();
    if (hooks.executableFolder)
        return hooks.executableFolder(renderer);
    return lyr::String(lyr::os::executable_folder());
}

Tree* rendererTree(lyr::Renderer* renderer, const lyr::String& name)
{
    const RendererHooks hooks = rendererHooks();
    return hooks.tree ? hooks.tree(renderer, name) : nullptr;
}

} // namespace lyr::resource
