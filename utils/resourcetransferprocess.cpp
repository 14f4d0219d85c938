/*
 * Moves textures to or from the GPU, and drops sounds, in small portions per frame from a queue
 * that other threads fill. A queuing thread lists a tree's paths into a task and pushes it under
 * m_mutex; _process then takes the newest task, looks the tree and its resources up again by name,
 * and works through the paths from the back until the frame's budget is spent. An exception from a
 * transfer ends that frame's work and is counted against the failing name. Waiting threads sleep
 * on a second mutex with a generation counter, and the two mutexes are not held together.
 */
#include "utils/resourcetransferprocess.h"

#include "log/log.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "resource/tree.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <chrono>
#include <exception>
#include <new>

namespace utils
{

namespace
{

const lyr::String TextureClass = "lyr::Texture";
const lyr::String SoundClass = "lyr::irrklang::Sound";

// An empty prefix adds no slash, so "a" in the root folder stays "a", while "a" under "ui" becomes
// "ui/a". The lookups later use these same strings.
lyr::String joinPath(const lyr::String& prefix, const lyr::String& name)
{
    return prefix.empty() ? name : prefix + "/" + name;
}

// The resource at the path in the tree's root folder when it is a T, else the first subtree's.
template <typename T>
T* findInTree(lyr::resource::Tree* tree, const lyr::String& path, const lyr::String& className)
{
    if (lyr::resource::Resource* resource = tree->root() ? tree->root()->resource(path) : nullptr) {
        // A resource of another class at this path does not end the search; the subtrees are still
        // asked.
        if (resource->isInstanceOf(className)) {
            if (T* found = dynamic_cast<T*>(resource)) {
                return found;
            }
        }
    }
    for (lyr::resource::Tree* subtree : tree->subtrees()) {
        if (T* found = subtree->get<T>(path)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

ResourceTransferProcess::ResourceTransferProcess(ResourceTransferTaskType type, lyr::Renderer* renderer)
    : m_renderer(renderer), m_type(type)
{
}

ResourceTransferProcess::~ResourceTransferProcess()
{
    // No lock is taken here, so other threads must have finished with the process before it is
    // destroyed.
    for (ResourceTransferTask* task : m_tasks) {
        delete task;
    }
}

void ResourceTransferProcess::setAmountTasksPerFrame(unsigned int amount)
{
    // With a budget of 0 the loop in processQueue would not start, and threads waiting for an
    // empty queue would wait on.
    m_amount_per_frame = amount == 0 ? 1 : amount;
}

bool ResourceTransferProcess::hasTasks()
{
    lyr::ScopedLock lock(&m_mutex);
    return !m_tasks.empty();
}

bool ResourceTransferProcess::waitForTasksToFinish()
{
    for (;;) {
        // The generation is read before the queue is checked. If the queue empties between the
        // check and the wait, the generation already differs from the one seen and the wait
        // returns at once instead of missing the wake.
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> wake(m_wake_mutex);
            seen = m_wake_generation;
        }
        {
            lyr::ScopedLock lock(&m_mutex);
            if (m_closed) {
                return false;
            }
            if (m_tasks.empty()) {
                const bool succeeded = m_dropped_names == 0;
                // Reporting the drops resets their count, so the next wait starts from a clean
                // count.
                m_dropped_names = 0;
                return succeeded;
            }
        }
        std::unique_lock<std::mutex> wake(m_wake_mutex);
        // Waking proves nothing by itself: the loop checks the queue again, since a new task may
        // have been pushed meanwhile.
        m_wake.wait_for(wake, std::chrono::milliseconds(100), [&] { return m_wake_generation != seen; });
    }
}

void ResourceTransferProcess::addTaskForTreeFromOtherThread(const lyr::String& treeName)
{
    if (isClosed()) {
        return;
    }
    auto* task = new ResourceTransferTask();
    // The calling thread owns the tree (it has just loaded it, or is about to unload it): listed without the lock.
    if (lyr::resource::Tree* tree = m_renderer ? m_renderer->tree(treeName) : nullptr) {
        task->TreeName = treeName;
        fillTaskFromTree(lyr::String(), tree->root(), task);
    }
    // An unknown tree ends here too, as its task was left without names.
    if (task->TextureNames.empty() && task->SoundNames.empty()) {
        delete task;
        return;
    }
    lyr::ScopedLock lock(&m_mutex);
    // Checked a second time because close() may have run while the tree was being listed; a task
    // pushed after that would stay queued.
    if (m_closed) {
        delete task;
        return;
    }
    try {
        m_tasks.push_back(task);
    } catch (const std::bad_alloc&) {
        lyr::log::Log::ref()->critical("ERROR IN utils::ResourceTransferProcess::addTaskForTreeFromOtherThread");
        delete task;
    }
}

void ResourceTransferProcess::markTextureAsRepeatable(const lyr::String& textureName)
{
    m_repeatable.insert(textureName, true);
}

bool ResourceTransferProcess::isRepeatable(const lyr::String& textureName) const
{
    return m_repeatable.contains(textureName);
}

// Walks the folders depth first, extending the prefix at each level. A null folder adds nothing,
// so a tree without a root is accepted.
void ResourceTransferProcess::fillTaskFromTree(const lyr::String& prefix, lyr::resource::Folder* folder,
                                               ResourceTransferTask* task) const
{
    if (!folder || !task) {
        return;
    }
    for (auto it = folder->resourceListBegin(); it != folder->resourceListEnd(); ++it) {
        tryAddTaskItemOfSpecificResource(task->TextureNames, *it, prefix, TextureClass);
        if (m_type == RTTT_Unload) {
            tryAddTaskItemOfSpecificResource(task->SoundNames, *it, prefix, SoundClass);
        }
    }
    for (auto it = folder->folderListBegin(); it != folder->folderListEnd(); ++it) {
        fillTaskFromTree(joinPath(prefix, it->first), it->second, task);
    }
}

void ResourceTransferProcess::tryAddTaskItemOfSpecificResource(
    lyr::Vector<lyr::String>& names, const lyr::resource::Folder::ResourceTable::value_type& entry,
    const lyr::String& prefix, const lyr::String& className) const
{
    if (entry.second && entry.second->isInstanceOf(className)) {
        names.push_back(joinPath(prefix, entry.first));
    }
}

void ResourceTransferProcess::close()
{
    {
        lyr::ScopedLock lock(&m_mutex);
        m_closed = true;
        for (ResourceTransferTask* task : m_tasks) {
            delete task;
        }
        m_tasks.clear();
        m_failures.clear();
    }
    // Called after m_mutex is released, because a woken waiter needs that mutex to see that the
    // process is closed.
    wakeWaiters();
}

bool ResourceTransferProcess::isClosed()
{
    lyr::ScopedLock lock(&m_mutex);
    return m_closed;
}

void ResourceTransferProcess::uploadTexture(lyr::Texture* texture)
{
    texture->upload();
}

void ResourceTransferProcess::unloadTexture(lyr::Texture* texture)
{
    texture->unload();
}

void ResourceTransferProcess::dropSound(lyr::irrklang::Sound* sound)
{
    sound->drop();
}

void ResourceTransferProcess::_process()
{
    {
        // A frame with an empty queue leaves here, without raising the generation or waking
        // anyone.
        lyr::ScopedLock lock(&m_mutex);
        if (m_tasks.empty()) {
            return;
        }
    }
    bool emptied = false;
    {
        lyr::ScopedLock lock(&m_mutex);
        unsigned int counter = 0;
        try {
            processQueue(counter);
        } catch (const std::exception& e) {
            // The name was not removed: it is tried again on the next frame.
            lyr::log::Log::ref()->critical(lyr::String("ERROR IN utils::ResourceTransferProcess::_process: ") +
                                           e.what());
            onFailure(e.what());
        }
        // The task these point to may have been deleted during this frame, so they must not
        // outlive it.
        m_current_task = nullptr;
        m_current_list = nullptr;
        emptied = m_tasks.empty();
        if (emptied) {
            // With nothing queued, old failure counts are forgotten and do not count against a
            // tree queued later.
            m_failures.clear();
        }
    }
    if (emptied) {
        wakeWaiters();
    }
}

// Each pass either removes the newest task or leaves it with a name waiting, which happens only
// once the budget is spent, so the loop ends. With a budget of 2 and three textures to upload, the
// first frame uploads two and the second uploads the last one and deletes the task.
void ResourceTransferProcess::processQueue(unsigned int& counter)
{
    while (!m_tasks.empty() && counter < m_amount_per_frame) {
        // The most recently queued tree is served first.
        ResourceTransferTask* task = m_tasks.back();
        // Looked up anew on each pass, since the tree may have gone after it was queued. Such a
        // task is discarded without using any budget.
        lyr::resource::Tree* tree = m_renderer ? m_renderer->tree(task->TreeName) : nullptr;
        if (!tree) {
            delete task;
            m_tasks.pop_back();
            continue;
        }
        m_current_task = task;
        if (m_type == RTTT_Upload) {
            handleNames(task->TextureNames, counter, [&](const lyr::String& name, bool budgetLeft) {
                lyr::Texture* texture = findInTree<lyr::Texture>(tree, name, TextureClass);
                // A texture already on the GPU costs no budget, so queuing the same tree twice
                // does not upload it twice.
                if (!texture || texture->isOnGPU()) {
                    return Step::Skipped;
                }
                if (!budgetLeft) {
                    return Step::Waiting;
                }
                uploadTexture(texture);
                // The mark is looked up by the full path within the tree and read only at this
                // point, so marking a texture after its upload does not change it.
                if (m_repeatable.contains(name)) {
                    texture->setRepeat(true, true);
                }
                return Step::Transferred;
            });
        } else {
            handleNames(task->TextureNames, counter, [&](const lyr::String& name, bool budgetLeft) {
                lyr::Texture* texture = findInTree<lyr::Texture>(tree, name, TextureClass);
                if (!texture || !texture->isOnGPU()) {
                    return Step::Skipped;
                }
                if (!budgetLeft) {
                    return Step::Waiting;
                }
                unloadTexture(texture);
                return Step::Transferred;
            });
            // Runs even when textures are still waiting. With the budget spent it only discards
            // sounds that are no longer found, up to the first one that is.
            handleNames(task->SoundNames, counter, [&](const lyr::String& name, bool budgetLeft) {
                lyr::irrklang::Sound* sound = findInTree<lyr::irrklang::Sound>(tree, name, SoundClass);
                if (!sound) {
                    return Step::Skipped;
                }
                if (!budgetLeft) {
                    return Step::Waiting;
                }
                dropSound(sound);
                return Step::Transferred;
            });
        }
        // An upload does not work through SoundNames, so its tasks end only because
        // fillTaskFromTree lists no sounds for them.
        if (task->TextureNames.empty() && task->SoundNames.empty()) {
            delete task;
            m_tasks.pop_back();
        }
    }
}

template <typename Transfer>
void ResourceTransferProcess::handleNames(lyr::Vector<lyr::String>& names, unsigned int& counter, Transfer transfer)
{
    // Recorded before the first transfer so that onFailure can tell which name was in hand: it is
    // still the last in this list when a transfer throws.
    m_current_list = &names;
    // Names that need nothing are discarded even once the budget is spent, so that a task ends in the frame of
    // its last real transfer.
    while (!names.empty()) {
        const Step step = transfer(names.back(), counter < m_amount_per_frame);
        if (step == Step::Waiting) {
            return;
        }
        if (step == Step::Transferred) {
            ++counter;
        }
        // A name that was handled or needed nothing ends its run of failures. The key is built
        // from the last name, so this comes before the pop.
        if (!m_failures.empty()) {
            m_failures.erase(failureKey(names.back()));
        }
        names.pop_back();
    }
}

// Joins tree, kind and path, such as "level", "texture" and "ui/a" on three lines. The kind keeps
// a texture and a sound with the same path apart.
lyr::String ResourceTransferProcess::failureKey(const lyr::String& name) const
{
    const char* kind = m_current_task && m_current_list == &m_current_task->SoundNames ? "sound" : "texture";
    return (m_current_task ? m_current_task->TreeName : lyr::String()) + "\n" + kind + "\n" + name;
}

void ResourceTransferProcess::onFailure(const std::string& error)
{
    if (!m_current_task || !m_current_list || m_current_list->empty()) {
        return;
    }
    const lyr::String name = m_current_list->back();
    const lyr::String key = failureKey(name);
    int failures = m_failures[key] + 1;
    // With a limit of 3, the first and second failures are stored and the name stays queued; the
    // third goes on to drop it.
    if (failures < MaximalFailuresInARow) {
        m_failures.insert(key, failures);
        return;
    }
    // A name that always fails would hold every thread waiting for its tree until the game ends.
    lyr::log::Log::ref()->critical(lyr::String("utils::ResourceTransferProcess dropped ") + name + " of the tree \"" +
                                   m_current_task->TreeName + "\" after " + std::to_string(failures) +
                                   " failed frames: " + error);
    m_failures.erase(key);
    m_current_list->pop_back();
    ++m_dropped_names;
    // The exception left processQueue before its own check for a finished task, so a task emptied
    // by this drop has to be removed here.
    if (m_current_task->TextureNames.empty() && m_current_task->SoundNames.empty()) {
        m_tasks.removeAll(m_current_task);
        delete m_current_task;
    }
    m_current_task = nullptr;
    m_current_list = nullptr;
}

void ResourceTransferProcess::wakeWaiters()
{
    {
        std::lock_guard<std::mutex> wake(m_wake_mutex);
        // Changed under the mutex the waiters sleep on, so the change cannot fall between a
        // waiter's test and its sleep.
        ++m_wake_generation;
    }
    m_wake.notify_all();
}

} // namespace utils
