#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "pipeline/step.h"
#include "resource/folder.h"
#include "threads/mutex.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace lyr
{
class Renderer;
class Texture;
namespace irrklang
{
class Sound;
}
namespace resource
{
class Tree;
}
} // namespace lyr

namespace utils
{

/// The direction of a transfer process.
enum ResourceTransferTaskType
{
    RTTT_Upload = 0,
    RTTT_Unload = 1
};

/// One queued tree: the paths of its textures (and, for unloading, its sounds) still to be handled.
struct ResourceTransferTask
{
    /// The name under which the renderer knows the tree.
    lyr::String TreeName;
    lyr::Vector<lyr::String> TextureNames;
    /// Filled only by an unloading process.
    lyr::Vector<lyr::String> SoundNames;
};

/// Hands the textures (and sounds) of whole resource trees between loading threads and the main thread: other
/// threads queue a tree, and as a pipeline step the process uploads or unloads at most a fixed number of
/// them per frame on the main thread, which owns the OpenGL context.
class ResourceTransferProcess : public lyr::pipeline::AbstractProcess
{
public:
    ResourceTransferProcess(ResourceTransferTaskType type, lyr::Renderer* renderer);
    /// Deletes the tasks still queued; their names are never handled.
    ~ResourceTransferProcess() override;

    /// The most uploads, unloads or drops one frame performs; 0 is taken as 1.
    void setAmountTasksPerFrame(unsigned int amount);
    unsigned int amountTasksPerFrame() const { return m_amount_per_frame; }
    ResourceTransferTaskType type() const { return m_type; }
    lyr::Renderer* renderer() const { return m_renderer; }

    /// Whether a task is queued (under the queue's lock).
    bool hasTasks();
    /// For threads other than the main thread: returns once the queue is empty, looking every 100 ms (at once
    /// when a frame empties the queue or the process is closed). False when the process was closed, or when a
    /// name was dropped after failing repeatedly since a wait last returned; true otherwise.
    bool waitForTasksToFinish();
    /// Lists the tree the renderer knows by that name and queues it; nothing when there is no such tree, it
    /// has nothing to transfer or the process is closed. Any thread.
    void addTaskForTreeFromOtherThread(const lyr::String& treeName);
    /// Texture names uploaded from now on get repeat wrapping in both directions. Takes no lock.
    void markTextureAsRepeatable(const lyr::String& textureName);
    bool isRepeatable(const lyr::String& textureName) const;

    /// Appends to the task the paths of the folder's textures (and sounds, when unloading), then of its
    /// subfolders, each path under prefix.
    void fillTaskFromTree(const lyr::String& prefix, lyr::resource::Folder* folder, ResourceTransferTask* task) const;
    /// Appends the entry's path under prefix to names when its resource is an instance of className.
    void tryAddTaskItemOfSpecificResource(lyr::Vector<lyr::String>& names,
                                          const lyr::resource::Folder::ResourceTable::value_type& entry,
                                          const lyr::String& prefix, const lyr::String& className) const;

    /// For shutting down: wakes every waiting thread (waits then return false at once, now and later), drops
    /// the queued tasks and makes later queue requests queue nothing.
    void close();
    bool isClosed();

    /// The frame's work (main thread).
    void _process() override;

    /// Frames in a row on which a name may fail before it is dropped.
    static constexpr int MaximalFailuresInARow = 3;

protected:
    // The transfers themselves: the seams where tests make a transfer fail.
    virtual void uploadTexture(lyr::Texture* texture);
    virtual void unloadTexture(lyr::Texture* texture);
    virtual void dropSound(lyr::irrklang::Sound* sound);

private:
    /// The frame's work on the queue; the caller holds the queue's lock. Throws what a transfer throws.
    void processQueue(unsigned int& counter);
    /// What handling one name came to: nothing needed, a transfer (counted), or a transfer left for a later frame.
    enum class Step
    {
        Skipped,
        Transferred,
        Waiting
    };
    /// Handles names from the last: transfers while the budget lasts, and discards names that need nothing.
    template <typename Transfer>
    void handleNames(lyr::Vector<lyr::String>& names, unsigned int& counter, Transfer transfer);
    /// The name being handled failed on this frame: counts it, and drops it (with the CRITICAL line naming
    /// it and the error) once it has failed MaximalFailuresInARow times without a success between.
    void onFailure(const std::string& error);
    /// Identifies a name of the current task across frames.
    lyr::String failureKey(const lyr::String& name) const;
    void wakeWaiters();

    lyr::Renderer* m_renderer;
    ResourceTransferTaskType m_type;
    unsigned int m_amount_per_frame = 1;
    lyr::Mutex m_mutex;
    lyr::Vector<ResourceTransferTask*> m_tasks;     // guarded by m_mutex
    bool m_closed = false;                          // guarded by m_mutex
    uint64_t m_dropped_names = 0;                   // guarded by m_mutex; names dropped since a wait returned
    // Guarded by m_mutex: the task and list being handled, and the failures in a row per name.
    ResourceTransferTask* m_current_task = nullptr;
    lyr::Vector<lyr::String>* m_current_list = nullptr;
    lyr::Hash<lyr::String, int> m_failures;
    // Marked by scripts on the loader thread or the main thread, read by _process on the main thread; not
    // guarded, as the game's callers never overlap.
    lyr::Hash<lyr::String, bool> m_repeatable;
    // Wakes waiting threads when the queue empties or the process closes; the generation is guarded by
    // m_wake_mutex.
    std::mutex m_wake_mutex;
    std::condition_variable m_wake;
    uint64_t m_wake_generation = 0;
};

} // namespace utils
