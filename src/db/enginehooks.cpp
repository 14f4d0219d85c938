/*
 * Stores function hooks for the renderer and the scene graph behind one mutex, so this layer can
 * call them without depending on either. Setters replace a whole set, and getters return a copy.
 */
#include "db/enginehooks.h"

#include "os/executablepath.h"

#include <mutex>

namespace lyr::db
{

namespace
{

struct Hooks
{
    std::mutex lock;
    RendererHooks renderer;   // guarded by lock
    SceneGraphHooks sceneGraph; // guarded by lock
};

Hooks& hooks()
{
    static Hooks instance;
    return instance;
}

} // namespace

void setRendererHooks(const RendererHooks& value)
{
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().renderer = value;
}

RendererHooks rendererHooks()
{
    std::lock_guard<std::mutex> guard(hooks().lock);
    return hooks().renderer;
}

void setSceneGraphHooks(const SceneGraphHooks& value)
{
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().sceneGraph = value;
}

SceneGraphHooks sceneGraphHooks()
{
    std::lock_guard<std::mutex> guard(hooks().lock);
    return hooks().sceneGraph;
}

lyr::Renderer* defaultRenderer()
{
    // Works on a copy, so the lock is already free when the hook runs and the hook may itself read
    // or replace hooks.
    RendererHooks h = rendererHooks();
    return h.defaultRenderer ? h.defaultRenderer() : nullptr;
}

lyr::String executableFolder(lyr::Renderer* renderer)
{
    RendererHooks h = rendererHooks();
    // Without a hook the operating system's answer is used and renderer is ignored.
    if (h.executableFolder) {
        return h.executableFolder(renderer);
    }
    return lyr::String(lyr::os::executable_folder());
}

} // namespace lyr::db
