#pragma once

#include "core/vector.h"
#include "threads/mutex.h"

#include <functional>

namespace lyr
{
class GLHost;
class SceneBase;

/// The renderer's scenes in layer order (layer 0 drawn first), one reference held per scene. Changes
/// asked for while the scenes are drawn are queued and applied when the drawing ends.
class SceneLayers
{
public:
    /// Runs a function once at the start of the next frame (the renderer posts it as a one-shot step).
    using FrameScheduler = std::function<void(std::function<void()>)>;

    explicit SceneLayers(GLHost* renderer);
    virtual ~SceneLayers();
    SceneLayers(const SceneLayers&) = delete;
    SceneLayers& operator=(const SceneLayers&) = delete;

    /// Binds the scene to the renderer, takes a reference and appends it (a scene already listed keeps
    /// one entry and one reference).
    virtual void add(SceneBase* scene);
    /// As add, placed before `position` (appended past the end); null is ignored.
    virtual void insert(SceneBase* scene, unsigned int position);
    /// Frees the scene's camera buffer, unbinds and releases it.
    virtual void remove(SceneBase* scene);
    virtual void clear();
    /// clear() then add(scene).
    void setScene(SceneBase* scene);

    virtual void addNow(SceneBase* scene);
    virtual void insertNow(SceneBase* scene, unsigned int position);
    virtual void removeNow(SceneBase* scene);
    virtual void clearNow();
    virtual void performQueuedActions();

    const Vector<SceneBase*>& scenes() const { return m_scenes; }
    /// Position of the scene, -1 when it is not listed.
    int layer(SceneBase* scene) const;
    /// Moves (or inserts) the scene to `layer` at once.
    void setLayer(SceneBase* scene, unsigned int layer);
    /// Exchanges the layers of two listed scenes at the start of the next frame.
    void swapLayers(SceneBase* a, SceneBase* b);
    /// Sum of the scenes' node counts.
    unsigned int totalSceneObjects() const;

    /// Draws the active scenes in layer order under the rendering lock.
    void renderScenes();
    void lockRendering() { m_rendering_lock.lock(); }
    void unlockRendering() { m_rendering_lock.unlock(); }

    /// Installs how swaps reach the next frame; without one they run at the start of the next renderScenes.
    void setFrameScheduler(FrameScheduler scheduler) { m_scheduler = std::move(scheduler); }

private:
    enum class Kind
    {
        Add,
        Remove,
        Clear,
        Insert
    };
    struct Command
    {
        Kind kind;
        SceneBase* scene;
        unsigned int position;
    };

    void retain(SceneBase* scene);
    void queueOrRun(const Command& command);
    void run(const Command& command);
    void unbind(SceneBase* scene);
    void swapNow(SceneBase* a, SceneBase* b, int la, int lb);

    GLHost* m_renderer;
    Vector<SceneBase*> m_scenes;
    Vector<Command> m_commands;
    Mutex m_command_lock;
    Mutex m_container_lock;
    Mutex m_rendering_lock;
    bool m_iterating = false;
    FrameScheduler m_scheduler;
    Vector<std::function<void()>> m_pending_frame_tasks;
};

} // namespace lyr
