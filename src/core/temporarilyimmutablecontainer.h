#pragma once

#include "core/vector.h"
#include "threads/mutex.h"

#include <cstdint>
#include <utility>

namespace lyr
{

/// Base of containers that their owner iterates while the code it calls may ask to change them.
/// While the owner has locked changes, add, remove, clear and insert are queued and applied in order by
/// performQueuedActions; otherwise they apply at once. T is the value added or inserted, R the value removed.
///
/// Locking: the contents mutex guards the changes-locked flag and every direct change, so a change from
/// another thread either completes before the owner locks or lands in the queue; the queue mutex guards the
/// queue. Both are re-entrant and always taken in that order (contents, then queue).
template <typename T, typename R>
class TemporarilyImmutableContainerWithHeterogeneousCommands
{
public:
    enum CommandKind : int32_t
    {
        CK_Add = 0,
        CK_Remove = 1,
        CK_Clear = 2,
        CK_Insert = 3
    };

    struct QueuedCommand
    {
        int32_t kind = CK_Add;
        T value{};
        R removed{};
        unsigned int position = 0;
    };

    TemporarilyImmutableContainerWithHeterogeneousCommands() = default;
    TemporarilyImmutableContainerWithHeterogeneousCommands(const TemporarilyImmutableContainerWithHeterogeneousCommands&) = delete;
    TemporarilyImmutableContainerWithHeterogeneousCommands& operator=(const TemporarilyImmutableContainerWithHeterogeneousCommands&) = delete;

    /// Adds a value now, or queues the addition while changes are locked.
    virtual void add(const T& value)
    {
        ScopedLock lock(&m_contents_mutex);
        if (m_changes_locked) {
            enqueue(QueuedCommand{CK_Add, value, R{}, 0});
        } else {
            addNow(value);
        }
    }

    /// Removes a value now, or queues the removal while changes are locked.
    virtual void remove(const R& value)
    {
        ScopedLock lock(&m_contents_mutex);
        if (m_changes_locked) {
            enqueue(QueuedCommand{CK_Remove, T{}, value, 0});
        } else {
            removeNow(value);
        }
    }

    /// Clears now, or queues the clearing while changes are locked.
    virtual void clear()
    {
        ScopedLock lock(&m_contents_mutex);
        if (m_changes_locked) {
            enqueue(QueuedCommand{CK_Clear, T{}, R{}, 0});
        } else {
            clearNow();
        }
    }

    /// Queued commands are discarded without being applied.
    virtual ~TemporarilyImmutableContainerWithHeterogeneousCommands() = default;

    /// Inserts a value at a position now, or queues it while changes are locked.
    virtual void insert(const T& value, unsigned int position)
    {
        ScopedLock lock(&m_contents_mutex);
        if (m_changes_locked) {
            enqueue(QueuedCommand{CK_Insert, value, R{}, position});
        } else {
            insertNow(value, position);
        }
    }

    virtual void addNow(T value) = 0;
    virtual void removeNow(R value) = 0;
    /// Does nothing: a container that does not override it ignores insertions.
    virtual void insertNow(T, unsigned int) {}
    virtual void clearNow() = 0;

    /// Applies the queued commands in the order they were queued, then empties the queue.
    virtual void performQueuedActions()
    {
        ScopedLock contents(&m_contents_mutex);
        ScopedLock queue(&m_queue_mutex);
        // The length is read again after every command: a "Now" operation may queue more on this thread.
        for (size_t i = m_queue_taken; i < m_queue.size(); ++i) {
            apply(std::move(m_queue[i]));
        }
        m_queue.clear();
        m_queue_taken = 0;
    }

    /// Whether changes are currently queued instead of applied.
    bool changesLocked() const
    {
        ScopedLock lock(&m_contents_mutex);
        return m_changes_locked;
    }

    /// Number of commands waiting to be applied.
    size_t queuedCount() const
    {
        ScopedLock lock(&m_queue_mutex);
        return m_queue.size() - m_queue_taken;
    }

protected:
    /// The owner calls this before iterating its members.
    void lockChanges()
    {
        ScopedLock lock(&m_contents_mutex);
        m_changes_locked = true;
    }

    /// The owner calls this after iterating, then performQueuedActions.
    void unlockChanges()
    {
        ScopedLock lock(&m_contents_mutex);
        m_changes_locked = false;
    }

    /// Calls the "Now" operation of the command's kind.
    void apply(QueuedCommand command)
    {
        switch (command.kind) {
        case CK_Add:
            addNow(std::move(command.value));
            break;
        case CK_Remove:
            removeNow(std::move(command.removed));
            break;
        case CK_Clear:
            clearNow();
            break;
        case CK_Insert:
            insertNow(std::move(command.value), command.position);
            break;
        default:
            break;
        }
    }

    /// Takes the first waiting command out of the queue, for an owner that applies them one at a time without the
    /// queue lock; false when none waits. Each take costs the same however long the queue: the taken commands stay
    /// in front until the last one goes, then the queue is emptied.
    bool takeQueued(QueuedCommand& command)
    {
        ScopedLock lock(&m_queue_mutex);
        if (m_queue_taken == m_queue.size()) {
            return false;
        }
        command = std::move(m_queue[m_queue_taken++]);
        if (m_queue_taken == m_queue.size()) {
            m_queue.clear();
            m_queue_taken = 0;
        }
        return true;
    }

    void enqueue(QueuedCommand command)
    {
        ScopedLock lock(&m_queue_mutex);
        m_queue.push_back(std::move(command));
    }

    /// Queued commands; guarded by m_queue_mutex.
    Vector<QueuedCommand> m_queue;
    /// How many commands at the front of m_queue takeQueued has taken already; guarded by m_queue_mutex.
    size_t m_queue_taken = 0;
    mutable Mutex m_queue_mutex;
    mutable Mutex m_contents_mutex;
    /// Guarded by m_contents_mutex.
    bool m_changes_locked = false;
};

/// The homogeneous case: pointers to T are added and removed.
template <typename T>
class TemporarilyImmutableContainer : public TemporarilyImmutableContainerWithHeterogeneousCommands<T*, T*>
{
};

} // namespace lyr
