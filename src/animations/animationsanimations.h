#pragma once

#include "animations/animationsprocess.h"
#include "animations/savedobjectstate.h"
#include "core/vector.h"
#include "pipeline/step.h"
#include "threads/mutex.h"

#include <functional>

namespace lyr::animations
{

/// The renderer's once-a-frame runner of animation work: an ordered list of processes (instances,
/// groups, game processes), each holding one reference, advanced in order every frame; finished
/// ones leave. List changes requested while the list is walked (from callbacks or other threads)
/// are queued and applied right after the walk. It owns the saved-state cache of its instances.
///
/// Locks (all re-entrant): m_list_lock guards the list, taken for the walk, every immediate change
/// and look-up; m_command_queue_lock guards the queue; m_container_locked_lock the walking flag.
class Animations : public lyr::pipeline::AbstractProcess
{
public:
    using Command = std::function<void()>;
    using Predicate = std::function<bool(Process*)>;

    Animations();
    /// Refused: throws std::logic_error("lyr::animations::Animations cannot be copied").
    Animations(const Animations& other);
    Animations& operator=(const Animations& other);
    /// Cancels and releases every process, then drops queued commands (releasing what they hold).
    ~Animations() override;

    /// The per-frame step: queued changes, the walk, queued changes again.
    void _process() override;

    // Queued changes: run at once, or after the walk when asked during it. The caller may release
    // its own reference as soon as the call returns.
    void add(Process* process);
    void remove(Process* process);
    void clear();
    void insertAt(unsigned int index, Process* process);
    void removeAt(unsigned int index);

    // Immediate forms.
    void addNow(Process* process);
    void removeNow(Process* process);
    void clearNow();
    void insertAtNow(unsigned int index, Process* process);
    void removeAtNow(unsigned int index);
    /// removeNow at once, also during the walk (a process stopping itself).
    void notifyProcessRemoval(Process* process);

    unsigned int count() const;
    /// Index of the process, or -1.
    int find(Process* process) const;
    /// Index of the first (last) process the predicate accepts, or -1.
    int findFirst(const Predicate& predicate) const;
    int findLast(const Predicate& predicate) const;
    /// A copy of the list (no references taken).
    lyr::Vector<Process*> list() const;
    SavedObjectStateCache* cache() { return &m_cache; }

    /// Pauses every process and holds the queued commands until resume.
    void pause();
    void resume();
    bool paused() const;

    /// Runs the command now (under the list lock) or queues it while the list is walked. The command
    /// is moved, never copied, and destroyed under the lock that guards it, so the references it
    /// holds change only there.
    void performOrQueue(Command command);
    void pushCommand(Command command);
    /// Runs the queued commands in order (also those queued meanwhile); nothing while paused.
    void performQueuedActions();
    void lockChanges();
    void unlockChanges();
    bool containerLocked() const;
    /// Number of queued commands.
    size_t queuedCount() const;

    /// The list lock, for look-ups built on the primitives here.
    lyr::Mutex& listLock() const { return m_list_lock; }

private:
    void eraseAndRelease(Process* process, bool cancelIt);

    lyr::Vector<Process*> m_list;
    SavedObjectStateCache m_cache;
    mutable lyr::Mutex m_list_lock;
    lyr::Vector<Command> m_command_queue;
    mutable lyr::Mutex m_command_queue_lock;
    bool m_container_locked = false;
    mutable lyr::Mutex m_container_locked_lock;
    bool m_paused = false;  // guarded by m_list_lock

    // The walk's position; immediate removals during the walk adjust it so no entry is skipped.
    bool m_walking = false;
    size_t m_walk_index = 0;
    bool m_walk_current_removed = false;
};

/// Makes every renderer own an animations process with its frame step after the scene drawing.
/// Runs by itself when this unit is linked; safe to call again.
void installIntoRenderers();

} // namespace lyr::animations
