/*
 * Keeps the ordered list of scenes and draws it, holding back changes that arrive during the
 * drawing. Public changes become commands: queueOrRun() runs them at once, or stores them while
 * renderScenes() walks the list. setLayer() works on the list directly, and swaps wait for the
 * next frame. References are taken when an addition is requested, not when it runs, so each
 * requested addition must end as a list entry or as a release.
 */
#include "gl/scenelayers.h"

#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "gl/scenebase.h"

#include <algorithm>

namespace lyr
{

SceneLayers::SceneLayers(GLHost* renderer) : m_renderer(renderer) {}

SceneLayers::~SceneLayers()
{
    for (SceneBase* scene : m_scenes) {
        if (scene) {
            scene->clearRenderer();
            scene->delRef();
        }
    }
    // Queued additions hold references too.
    for (const Command& command : m_commands) {
        // Remove and Clear commands took no reference, so they have none to give back.
        if ((command.kind == Kind::Add || command.kind == Kind::Insert) && command.scene) {
            command.scene->delRef();
        }
    }
}

void SceneLayers::retain(SceneBase* scene)
{
    scene->setRenderer(m_renderer);
    scene->addRef();
}

void SceneLayers::queueOrRun(const Command& command)
{
    {
        ScopedLock guard(&m_command_lock);
        // The flag is read under the same lock that renderScenes() holds to change it, so the
        // decision and the push form one step.
        if (m_iterating) {
            m_commands.push_back(command);
            return;
        }
    }
    ScopedLock guard(&m_container_lock);
    run(command);
}

void SceneLayers::run(const Command& command)
{
    switch (command.kind) {
    case Kind::Add:
        addNow(command.scene);
        break;
    case Kind::Remove:
        removeNow(command.scene);
        break;
    case Kind::Clear:
        clearNow();
        break;
    case Kind::Insert:
        insertNow(command.scene, command.position);
        break;
    }
}

void SceneLayers::add(SceneBase* scene)
{
    // A null scene passes through and is dropped by addNow(), so setScene(nullptr) just empties
    // the list.
    if (scene) {
        retain(scene);
    }
    queueOrRun({Kind::Add, scene, 0});
}

void SceneLayers::insert(SceneBase* scene, unsigned int position)
{
    if (!scene) {
        return;
    }
    retain(scene);
    queueOrRun({Kind::Insert, scene, position});
}

void SceneLayers::remove(SceneBase* scene)
{
    queueOrRun({Kind::Remove, scene, 0});
}

void SceneLayers::clear()
{
    queueOrRun({Kind::Clear, nullptr, 0});
}

void SceneLayers::setScene(SceneBase* scene)
{
    clear();
    add(scene);
}

void SceneLayers::addNow(SceneBase* scene)
{
    if (!scene) {
        return;
    }
    if (layer(scene) != -1) {
        // Gives back the reference add() took for this request; the existing entry keeps its own.
        scene->delRef();
        return;
    }
    m_scenes.push_back(scene);
}

void SceneLayers::insertNow(SceneBase* scene, unsigned int position)
{
    if (!scene) {
        return;
    }
    if (layer(scene) != -1) {
        scene->delRef();
        return;
    }
    m_scenes.insert(scene, position);
}

void SceneLayers::unbind(SceneBase* scene)
{
    // The buffer is freed while the scene still has its renderer, since cameraBufferObject() may
    // need to ask it. Clearing the pointer afterwards lets the scene get a new buffer if it is
    // added again.
    if (GPUObjects* objects = m_renderer ? m_renderer->gpuObjects() : nullptr) {
        objects->freeCameraBufferObject(scene->cameraBufferObject());
    }
    scene->setCameraBufferObject(nullptr);
    scene->clearRenderer();
}

void SceneLayers::removeNow(SceneBase* scene)
{
    // Unlist first: the scene may be deleted by the release.
    const bool listed = std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end();
    m_scenes.removeAll(scene);
    // Only a listed scene is dereferenced; for others the pointer is merely compared, so removing
    // an unknown or null scene does nothing.
    if (scene && listed) {
        unbind(scene);
        scene->delRef();
    }
}

void SceneLayers::clearNow()
{
    Vector<SceneBase*> scenes;
    // The list is already empty when the releases below run, so a scene's destructor never finds
    // itself or its neighbours in it.
    scenes.swap(m_scenes);
    for (SceneBase* scene : scenes) {
        if (scene) {
            unbind(scene);
            scene->delRef();
        }
    }
}

void SceneLayers::performQueuedActions()
{
    ScopedLock guard(&m_command_lock);
    // A command may queue more (a scene released here may remove others): read the count each time.
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const Command command = m_commands[i];
        run(command);
    }
    m_commands.clear();
}

int SceneLayers::layer(SceneBase* scene) const
{
    const auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    return it == m_scenes.end() ? -1 : static_cast<int>(it - m_scenes.begin());
}

void SceneLayers::setLayer(SceneBase* scene, unsigned int target)
{
    const int current = layer(scene);
    long position = target;
    if (current == -1) {
        if (!scene) {
            return;
        }
        // A scene not listed yet is inserted, with the reference an inserted scene holds.
        retain(scene);
    } else {
        // The scene keeps the reference its list entry holds while it is taken out and put back,
        // so retain() would count it twice.
        scene->setRenderer(m_renderer);
        m_scenes.removeAt(static_cast<unsigned long>(current));
        if (position > current) {
            --position;
        }
    }
    m_scenes.insert(scene, static_cast<unsigned long>(position));
}

void SceneLayers::swapNow(SceneBase* a, SceneBase* b, int la, int lb)
{
    const int size = static_cast<int>(m_scenes.size());
    if (la < 0 || lb < 0 || la >= size || lb >= size) {
        return;
    }
    // Only while both still sit where they were: otherwise a removed (maybe freed) scene would come
    // back and another one would be lost.
    if (m_scenes[static_cast<size_t>(la)] != a || m_scenes[static_cast<size_t>(lb)] != b) {
        return;
    }
    m_scenes[static_cast<size_t>(la)] = b;
    m_scenes[static_cast<size_t>(lb)] = a;
}

void SceneLayers::swapLayers(SceneBase* a, SceneBase* b)
{
    const int la = layer(a);
    const int lb = layer(b);
    if (la == -1 || lb == -1) {
        return;
    }
    // The positions are those of now, not of the time the task runs. Two swaps of A at 0 and B at
    // 1 requested in the same frame exchange them once: the second finds B at 0 and does nothing.
    std::function<void()> task = [this, a, b, la, lb] { swapNow(a, b, la, lb); };
    if (m_scheduler) {
        m_scheduler(std::move(task));
    } else {
        ScopedLock guard(&m_command_lock);
        m_pending_frame_tasks.push_back(std::move(task));
    }
}

unsigned int SceneLayers::totalSceneObjects() const
{
    // Inactive scenes count as well; only the drawing asks active().
    unsigned int total = 0;
    for (const SceneBase* scene : m_scenes) {
        if (scene) {
            total += scene->nodeCount();
        }
    }
    return total;
}

void SceneLayers::renderScenes()
{
    // Held through swaps, queued changes and drawing, so another thread in lockRendering() waits
    // for the whole frame.
    ScopedLock rendering(&m_rendering_lock);
    Vector<std::function<void()>> tasks;
    {
        ScopedLock guard(&m_command_lock);
        // The tasks are taken out under the lock and run without it; a swap requested by one of
        // them waits for the next frame.
        tasks.swap(m_pending_frame_tasks);
    }
    for (auto& task : tasks) {
        task();
    }
    performQueuedActions();
    {
        ScopedLock guard(&m_command_lock);
        m_iterating = true;
    }
    // Removals requested by a scene's render() are queued, so the list keeps its reference until
    // the loop is over.
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        SceneBase* scene = m_scenes[i];
        if (scene && scene->active()) {
            scene->render();
        }
    }
    {
        ScopedLock guard(&m_command_lock);
        m_iterating = false;
    }
    performQueuedActions();
}

} // namespace lyr
