#pragma once

#include "animations/animationsanimation.h"
#include "animations/animationskeys.h"
#include "animations/animationsprocess.h"
#include "animations/savedobjectstate.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "pipeline/step.h"
#include "threads/mutex.h"

#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace lyr::animations
{

/// The renderer's once-a-frame runner of animation work: an ordered list of processes (instances,
/// groups, game processes), each holding one reference, advanced in order every frame; finished
/// ones leave. It owns the saved-state cache of its instances.
///
/// Turns: one thread at a time runs process code through the list (a process's frame and callbacks,
/// its notifications, cancelling, pausing), the thread whose turn it is: a frame holds the turn from
/// its first queued command to its last, and a change made at once holds it while it runs. A change
/// asked for meanwhile from another thread (add, remove, clear, the immediate forms, pause, resume)
/// is queued and applied by the thread whose turn it is; a frame asked for meanwhile from another
/// thread is skipped. So the saved-state cache and the processes are reached by one thread at a time.
/// Changes asked for on the frame's own thread during the walk are queued too; outside the walk they
/// are applied at once.
///
/// Order: every change, pause and resume takes effect in the order it was asked for, whichever thread
/// asked; what a change's own code asks for while it runs is part of that change. The queue holds
/// changes, pauses and resumes alike, numbered as asked, and is always applied from its front. A
/// change that takes effect at once (outside the walk, or an immediate form, a pause or a resume
/// during it) first applies everything queued before it, also while paused, and is followed by what
/// it queued (during the walk: at the walk's end). A frame's run takes only what was queued when it
/// began and what is queued while one of its own thread's changes runs (another thread that change
/// waits for); what other threads queue meanwhile waits for the next run, so they cannot hold a frame.
/// While paused, a frame's run applies nothing but a pause or resume in the queue and what was queued
/// before it. Look-ups read the list under its lock from any thread; those that call processes (a
/// predicate on their objects or animations) belong to the thread that runs the frames.
///
/// Locks (all re-entrant): m_list_lock guards the list, the walk's position and the turn,
/// m_command_queue_lock the queues, m_container_locked_lock the walking flag. The rule: none of
/// these is held while a process's own code runs (its frame, its notifications, an instance's or a
/// group's callbacks). A group's own lock is held while its instances play, so that another
/// thread's group operation waits for the play, and let go around every callback (the group's and
/// its instances'): no lock is held while a callback runs. That code takes locks of its own (a
/// scene's, a script context's, a world's), which other threads take before they reach this list,
/// and a change it asks for at once may first apply another thread's queued change. The walk holds a
/// reference on the process it runs, and lets the list change meanwhile: a removal never skips an
/// entry nor touches a freed process, and the walk ends at once when the animations process is
/// destroyed from inside it.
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

    // Queued changes: run at once, or after the walk when asked during it (or when asked from another
    // thread during another thread's turn, or by the turn's thread while it runs queued changes). The
    // caller may release its own reference as soon as the call returns.
    void add(Process* process);
    void remove(Process* process);
    void clear();
    void insertAt(unsigned int index, Process* process);
    void removeAt(unsigned int index);

    // Immediate forms: at once, also during the walk; queued only when asked from another thread during
    // another thread's turn.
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

    /// Pauses every process; frames then hold the queued commands until resume. From another thread
    /// while it is not this thread's turn, queued in order with the changes.
    void pause();
    void resume();
    bool paused() const;

    /// Runs the command now or queues it as add does; the immediate forms it calls take the list lock
    /// themselves. The command is moved, never copied.
    void performOrQueue(Command command);
    void pushCommand(Command command);
    /// Runs the queued commands in order, as a frame's run (see the class comment); nothing when it is
    /// another thread's turn.
    void performQueuedActions();
    void lockChanges();
    void unlockChanges();
    bool containerLocked() const;
    /// Number of queued commands (a queued pause or resume included).
    size_t queuedCount() const;

    /// The list lock, for look-ups built on the primitives here.
    lyr::Mutex& listLock() const { return m_list_lock; }

    // Look-up and control by key. Every operation below is one of a few templates (query, stop,
    // remove, insert before/after, swap) applied to a key made into a predicate (animationskeys.h):
    // on the process itself, on the object it animates or on the animation it plays.
    using ObjectPredicate = Process::ObjectPredicate;
    using AnimationPredicate = Process::AnimationPredicate;

    /// The processes the predicate accepts, in list order (no references taken).
    lyr::Vector<Process*> queryProcesses(const Predicate& predicate) const;
    lyr::Vector<Process*> queryProcessesRelatedToMatchedObject(const ObjectPredicate& predicate) const;
    lyr::Vector<Process*> queryProcessesRelatedToMatchedAnimation(const AnimationPredicate& predicate) const;
    /// Queued: on a snapshot of the list (each held while the loop runs), each process's stop of that kind.
    void stopMatchedProcesses(const Predicate& predicate, lyr::Ref<lyr::RefCountable> key = {});
    void stopProcessesRelatedToMatchedObject(const ObjectPredicate& predicate, lyr::Ref<lyr::RefCountable> key = {});
    void stopProcessesRelatedToMatchedAnimation(const AnimationPredicate& predicate,
                                                lyr::Ref<lyr::RefCountable> key = {});
    /// Queued: removes (cancels) every list entry the predicate accepts, in list order.
    void removeMatched(const Predicate& predicate);
    /// At once: before the first (after the last) entry the predicate accepts, else appended.
    void insertBeforeFirstMatched(const Predicate& predicate, Process* process);
    void insertAfterLastMatched(const Predicate& predicate, Process* process);
    /// Queued forms, holding the process and the key until they run.
    void insertBeforeMatched(const Predicate& predicate, Process* process, lyr::Ref<lyr::RefCountable> key = {});
    void insertAfterMatched(const Predicate& predicate, Process* process, lyr::Ref<lyr::RefCountable> key = {});
    /// Queued: the first entry the first predicate accepts and the last the second accepts change places.
    void swapMatched(const Predicate& first, const Predicate& second);

    // By the process itself.
    unsigned int countProcesses(Process* p) const { return size(queryProcesses(keys::pointer<Process>(p))); }
    bool hasProcesses(Process* p) const { return countProcesses(p) != 0; }
    void stopProcess(Process* p) { if (p) stopMatchedProcesses(keys::pointer<Process>(p), held(p)); }
    void insertBefore(Process* key, Process* p) { insertBeforeMatched(keys::pointer<Process>(key), p, held(key)); }
    void insertAfter(Process* key, Process* p) { insertAfterMatched(keys::pointer<Process>(key), p, held(key)); }
    void insertBeforeNow(Process* key, Process* p) { insertBeforeFirstMatched(keys::pointer<Process>(key), p); }
    void insertAfterNow(Process* key, Process* p) { insertAfterLastMatched(keys::pointer<Process>(key), p); }
    /// Queued: both must be in the list; they exchange places.
    void swap(Process* a, Process* b);

    lyr::Vector<Process*> queryProcessesByName(const lyr::String& n) const { return queryProcesses(keys::name<Process>(n)); }
    unsigned int countProcessesByName(const lyr::String& n) const { return size(queryProcessesByName(n)); }
    bool hasProcessesByName(const lyr::String& n) const { return countProcessesByName(n) != 0; }
    void stopProcessByName(const lyr::String& n) { stopMatchedProcesses(keys::name<Process>(n)); }
    void removeByName(const lyr::String& n) { removeMatched(keys::name<Process>(n)); }
    void insertBefore(const lyr::String& n, Process* p) { insertBeforeMatched(keys::name<Process>(n), p); }
    void insertAfter(const lyr::String& n, Process* p) { insertAfterMatched(keys::name<Process>(n), p); }
    void insertBeforeNow(const lyr::String& n, Process* p) { insertBeforeFirstMatched(keys::name<Process>(n), p); }
    void insertAfterNow(const lyr::String& n, Process* p) { insertAfterLastMatched(keys::name<Process>(n), p); }
    void swap(const lyr::String& a, const lyr::String& b) { swapMatched(keys::name<Process>(a), keys::name<Process>(b)); }

    lyr::Vector<Process*> queryProcessesByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return queryProcesses(keys::typeAndName<Process>(t, n));
    }
    unsigned int countProcessesByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return size(queryProcessesByTypeAndName(t, n));
    }
    bool hasProcessesByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return countProcessesByTypeAndName(t, n) != 0;
    }
    void stopProcessByTypeAndName(const lyr::String& t, const lyr::String& n)
    {
        stopMatchedProcesses(keys::typeAndName<Process>(t, n));
    }
    /// The type comes first, whatever the name says.
    void removeByNameAndType(const lyr::String& t, const lyr::String& n) { removeMatched(keys::typeAndName<Process>(t, n)); }
    void insertBefore(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertBeforeMatched(keys::typeAndName<Process>(t, n), p);
    }
    void insertAfter(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertAfterMatched(keys::typeAndName<Process>(t, n), p);
    }
    void insertBeforeNow(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertBeforeFirstMatched(keys::typeAndName<Process>(t, n), p);
    }
    void insertAfterNow(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertAfterLastMatched(keys::typeAndName<Process>(t, n), p);
    }
    void swap(const lyr::String& t1, const lyr::String& n1, const lyr::String& t2, const lyr::String& n2)
    {
        swapMatched(keys::typeAndName<Process>(t1, n1), keys::typeAndName<Process>(t2, n2));
    }

    lyr::Vector<Process*> queryProcessesByMajorId(unsigned long long id) const { return queryProcesses(keys::majorId<Process>(id)); }
    unsigned int countProcessesByMajorId(unsigned long long id) const { return size(queryProcessesByMajorId(id)); }
    bool hasProcessesByMajorId(unsigned long long id) const { return countProcessesByMajorId(id) != 0; }
    void stopProcessByMajorId(unsigned long long id) { stopMatchedProcesses(keys::majorId<Process>(id)); }
    void removeByMajorId(unsigned long long id) { removeMatched(keys::majorId<Process>(id)); }
    void insertBefore(unsigned long long id, Process* p) { insertBeforeMatched(keys::majorId<Process>(id), p); }
    void insertAfter(unsigned long long id, Process* p) { insertAfterMatched(keys::majorId<Process>(id), p); }
    void insertBeforeNow(unsigned long long id, Process* p) { insertBeforeFirstMatched(keys::majorId<Process>(id), p); }
    void insertAfterNow(unsigned long long id, Process* p) { insertAfterLastMatched(keys::majorId<Process>(id), p); }
    void swap(unsigned long long a, unsigned long long b) { swapMatched(keys::majorId<Process>(a), keys::majorId<Process>(b)); }

    // By the object a process animates.
    lyr::Vector<Process*> queryProcessesRelatedToObject(lyr::db::Object* o) const
    {
        return queryProcessesRelatedToMatchedObject(keys::pointer<lyr::db::Object>(o));
    }
    lyr::Vector<Process*> queryProcessesRelatedToObjectByName(const lyr::String& n) const
    {
        return queryProcessesRelatedToMatchedObject(keys::name<lyr::db::Object>(n));
    }
    lyr::Vector<Process*> queryProcessesRelatedToObjectByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return queryProcessesRelatedToMatchedObject(keys::typeAndName<lyr::db::Object>(t, n));
    }
    lyr::Vector<Process*> queryProcessesRelatedToObjectByMajorId(unsigned long long id) const
    {
        return queryProcessesRelatedToMatchedObject(keys::majorId<lyr::db::Object>(id));
    }
    unsigned int countProcessesRelatedToObject(lyr::db::Object* o) const { return size(queryProcessesRelatedToObject(o)); }
    unsigned int countProcessesRelatedToObjectByName(const lyr::String& n) const
    {
        return size(queryProcessesRelatedToObjectByName(n));
    }
    unsigned int countProcessesRelatedToObjectByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return size(queryProcessesRelatedToObjectByTypeAndName(t, n));
    }
    unsigned int countProcessesRelatedToObjectByMajorId(unsigned long long id) const
    {
        return size(queryProcessesRelatedToObjectByMajorId(id));
    }
    bool hasProcessesRelatedToObject(lyr::db::Object* o) const { return countProcessesRelatedToObject(o) != 0; }
    bool hasProcessesRelatedToObjectByName(const lyr::String& n) const { return countProcessesRelatedToObjectByName(n) != 0; }
    bool hasProcessesRelatedToObjectByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return countProcessesRelatedToObjectByTypeAndName(t, n) != 0;
    }
    bool hasProcessesRelatedToObjectByMajorId(unsigned long long id) const
    {
        return countProcessesRelatedToObjectByMajorId(id) != 0;
    }
    void stopProcessesRelatedToObject(lyr::db::Object* o)
    {
        if (o) stopProcessesRelatedToMatchedObject(keys::pointer<lyr::db::Object>(o), held(o));
    }
    void stopProcessesRelatedToObjectWithName(const lyr::String& n)
    {
        stopProcessesRelatedToMatchedObject(keys::name<lyr::db::Object>(n));
    }
    void stopProcessesRelatedToObjectWithTypeAndName(const lyr::String& t, const lyr::String& n)
    {
        stopProcessesRelatedToMatchedObject(keys::typeAndName<lyr::db::Object>(t, n));
    }
    void stopProcessesRelatedToObjectWithMajorId(unsigned long long id)
    {
        stopProcessesRelatedToMatchedObject(keys::majorId<lyr::db::Object>(id));
    }
    void insertBeforeInstanceWithObject(lyr::db::Object* o, Process* p)
    {
        insertBeforeMatched(relatedToObject(keys::pointer<lyr::db::Object>(o)), p, held(o));
    }
    void insertBeforeInstanceWithObject(const lyr::String& n, Process* p)
    {
        insertBeforeMatched(relatedToObject(keys::name<lyr::db::Object>(n)), p);
    }
    void insertBeforeInstanceWithObject(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertBeforeMatched(relatedToObject(keys::typeAndName<lyr::db::Object>(t, n)), p);
    }
    void insertBeforeInstanceWithObject(unsigned long long id, Process* p)
    {
        insertBeforeMatched(relatedToObject(keys::majorId<lyr::db::Object>(id)), p);
    }
    void insertAfterInstanceWithObject(lyr::db::Object* o, Process* p)
    {
        insertAfterMatched(relatedToObject(keys::pointer<lyr::db::Object>(o)), p, held(o));
    }
    void insertAfterInstanceWithObject(const lyr::String& n, Process* p)
    {
        insertAfterMatched(relatedToObject(keys::name<lyr::db::Object>(n)), p);
    }
    void insertAfterInstanceWithObject(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertAfterMatched(relatedToObject(keys::typeAndName<lyr::db::Object>(t, n)), p);
    }
    void insertAfterInstanceWithObject(unsigned long long id, Process* p)
    {
        insertAfterMatched(relatedToObject(keys::majorId<lyr::db::Object>(id)), p);
    }

    // By the animation a process plays.
    lyr::Vector<Process*> queryProcessesRelatedToAnimation(Animation* a) const
    {
        return queryProcessesRelatedToMatchedAnimation(keys::pointer<Animation>(a));
    }
    lyr::Vector<Process*> queryProcessesRelatedToAnimationByName(const lyr::String& n) const
    {
        return queryProcessesRelatedToMatchedAnimation(keys::name<Animation>(n));
    }
    lyr::Vector<Process*> queryProcessesRelatedToAnimationByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return queryProcessesRelatedToMatchedAnimation(keys::typeAndName<Animation>(t, n));
    }
    lyr::Vector<Process*> queryProcessesRelatedToAnimationByMajorId(unsigned long long id) const
    {
        return queryProcessesRelatedToMatchedAnimation(keys::majorId<Animation>(id));
    }
    unsigned int countProcessesRelatedToAnimation(Animation* a) const { return size(queryProcessesRelatedToAnimation(a)); }
    unsigned int countProcessesRelatedToAnimationByName(const lyr::String& n) const
    {
        return size(queryProcessesRelatedToAnimationByName(n));
    }
    unsigned int countProcessesRelatedToAnimationByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return size(queryProcessesRelatedToAnimationByTypeAndName(t, n));
    }
    unsigned int countProcessesRelatedToAnimationByMajorId(unsigned long long id) const
    {
        return size(queryProcessesRelatedToAnimationByMajorId(id));
    }
    bool hasProcessesRelatedToAnimation(Animation* a) const { return countProcessesRelatedToAnimation(a) != 0; }
    bool hasProcessesRelatedToAnimationByName(const lyr::String& n) const
    {
        return countProcessesRelatedToAnimationByName(n) != 0;
    }
    bool hasProcessesRelatedToAnimationByTypeAndName(const lyr::String& t, const lyr::String& n) const
    {
        return countProcessesRelatedToAnimationByTypeAndName(t, n) != 0;
    }
    bool hasProcessesRelatedToAnimationByMajorId(unsigned long long id) const
    {
        return countProcessesRelatedToAnimationByMajorId(id) != 0;
    }
    void stopProcessesRelatedToAnimation(Animation* a)
    {
        if (a) stopProcessesRelatedToMatchedAnimation(keys::pointer<Animation>(a), held(a));
    }
    void stopProcessesRelatedToAnimationWithName(const lyr::String& n)
    {
        stopProcessesRelatedToMatchedAnimation(keys::name<Animation>(n));
    }
    void stopProcessesRelatedToAnimationWithTypeAndName(const lyr::String& t, const lyr::String& n)
    {
        stopProcessesRelatedToMatchedAnimation(keys::typeAndName<Animation>(t, n));
    }
    void stopProcessesRelatedToAnimationWithMajorId(unsigned long long id)
    {
        stopProcessesRelatedToMatchedAnimation(keys::majorId<Animation>(id));
    }
    void insertBeforeInstanceWithAnimation(Animation* a, Process* p)
    {
        insertBeforeMatched(relatedToAnimation(keys::pointer<Animation>(a)), p, held(a));
    }
    void insertBeforeInstanceWithAnimation(const lyr::String& n, Process* p)
    {
        insertBeforeMatched(relatedToAnimation(keys::name<Animation>(n)), p);
    }
    void insertBeforeInstanceWithAnimation(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertBeforeMatched(relatedToAnimation(keys::typeAndName<Animation>(t, n)), p);
    }
    void insertBeforeInstanceWithAnimation(unsigned long long id, Process* p)
    {
        insertBeforeMatched(relatedToAnimation(keys::majorId<Animation>(id)), p);
    }
    void insertAfterInstanceWithAnimation(Animation* a, Process* p)
    {
        insertAfterMatched(relatedToAnimation(keys::pointer<Animation>(a)), p, held(a));
    }
    void insertAfterInstanceWithAnimation(const lyr::String& n, Process* p)
    {
        insertAfterMatched(relatedToAnimation(keys::name<Animation>(n)), p);
    }
    void insertAfterInstanceWithAnimation(const lyr::String& t, const lyr::String& n, Process* p)
    {
        insertAfterMatched(relatedToAnimation(keys::typeAndName<Animation>(t, n)), p);
    }
    void insertAfterInstanceWithAnimation(unsigned long long id, Process* p)
    {
        insertAfterMatched(relatedToAnimation(keys::majorId<Animation>(id)), p);
    }

private:
    using Held = lyr::Ref<Process>;
    static constexpr size_t npos = static_cast<size_t>(-1);
    /// The calling thread's turn for as long as it lives, when it can have it (see the class comment):
    /// false when another thread's turn runs, or, with queueDuringWalk, while the list is walked.
    class Turn
    {
    public:
        Turn(Animations* animations, bool queueDuringWalk);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        explicit operator bool() const { return m_held; }
        /// Held, and not held by this thread before.
        bool fresh() const { return m_held && m_fresh; }

    private:
        Animations* m_animations;
        std::weak_ptr<const void> m_alive;
        bool m_held;
        bool m_fresh = false;
    };
    /// Gives one level of the calling thread's turn back.
    void endTurn();
    /// A change as it was asked for: a queued form, an immediate form, or a pause or resume.
    enum class Asked
    {
        Queued,
        AtOnce,
        Control,
    };
    /// A change waiting in the queue, numbered in the order it was asked for.
    struct Queued
    {
        unsigned long long ticket = 0;
        Command command;
        std::thread::id by;
        // A pause or resume: a frame's run takes it, and what was asked before it, while the list is paused.
        bool control = false;
    };
    /// A run of queued changes on the calling thread for as long as it lives, which takes what was queued when it
    /// began, what it asks for itself, and what is queued while one of its own thread's changes runs; the rest waits
    /// for a later run. A run inside another puts the outer one back when it ends.
    class Run
    {
    public:
        explicit Run(Animations* animations);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        bool alive() const { return !m_alive.expired(); }

    private:
        Animations* m_animations;
        std::weak_ptr<const void> m_alive;
        std::thread::id m_outer_thread;
        unsigned long long m_outer_limit = 0;
    };
    /// Applies the change in the order asked: queued when another thread's turn runs (or, for a queued form, during
    /// the walk); in the run going on when the turn's own thread asks a queued form again; otherwise at once, in a
    /// fresh turn after what was queued before it and followed by what it queued.
    template <class Change>
    void ask(Asked kind, Change change);
    /// Queues the change for the run going on on this thread; false when there is none.
    template <class Change>
    bool pushIntoOwnRun(Change& change);
    void push(Command command, bool control);
    /// What is queued now joins the run going on.
    void extendRun();
    /// Whether a run holds its changes while the list is paused: a frame's run does, one that comes before or after a
    /// change asked at once does not.
    enum class Hold
    {
        None,
        WhilePaused,
    };
    /// Runs the changes of the run going on, in ticket order; false when one destroyed the animations process.
    /// Held while paused, it stops at the first change unless a pause or resume of the run comes after it.
    bool runQueued(Hold hold);
    /// A pause or resume queued within the run going on; under the queue lock. Reads only the first one queued.
    bool controlWithinRun() const;
    /// Whether the run going on is this thread's.
    bool inOwnRun() const;
    /// Whether a frame step is going on.
    bool walking() const;
    /// pause() or resume(): at once in this thread's turn, else queued for the thread whose turn it is.
    void setPaused(bool paused);
    void clearNowInTurn();
    /// Lists the process (unless it is listed) at the index where() gives under the list lock,
    /// appended when that is past the end; addedToPipeline runs first, without the lock.
    void enter(Process* process, const std::function<size_t()>& where);
    /// Takes the process at the index where() gives under the list lock (none: npos) out of the list,
    /// then, without the lock, cancels it, tells it and releases the list's reference.
    void leave(const std::function<size_t()>& where);
    /// Erases the entry at the index under the list lock, keeping the walk's position on the next one.
    void eraseAt(size_t index);
    /// The processes of the list, each held, in list order.
    lyr::Vector<Held> heldList() const;
    /// The first (last) process the predicate accepts, held; the predicate runs without the list lock.
    Held firstMatch(const Predicate& predicate) const;
    Held lastMatch(const Predicate& predicate) const;
    /// The index of the process, or npos; under the list lock.
    size_t indexOf(Process* process) const;
    static unsigned int size(const lyr::Vector<Process*>& list) { return static_cast<unsigned int>(list.size()); }
    /// A reference on a pointer key for a queued command (none for null).
    static lyr::Ref<lyr::RefCountable> held(lyr::RefCountable* key) { return lyr::Ref<lyr::RefCountable>(key); }
    static Predicate relatedToObject(const ObjectPredicate& predicate)
    {
        return [predicate](Process* p) { return p->isRelatedToMatchedObject(predicate); };
    }
    static Predicate relatedToAnimation(const AnimationPredicate& predicate)
    {
        return [predicate](Process* p) { return p->isRelatedToMatchedAnimation(predicate); };
    }

    lyr::Vector<Process*> m_list;
    SavedObjectStateCache m_cache;
    mutable lyr::Mutex m_list_lock;
    // Every change that waits, pauses and resumes included, in the order asked for.
    std::deque<Queued> m_command_queue;
    // The tickets of the pauses and resumes in m_command_queue, in the same order.
    std::deque<unsigned long long> m_control_tickets;
    mutable lyr::Mutex m_command_queue_lock;
    // Guarded by m_command_queue_lock; the run going on belongs to the thread whose turn it is.
    unsigned long long m_next_ticket = 0;
    std::thread::id m_run_thread;
    unsigned long long m_run_limit = 0;
    bool m_container_locked = false;
    mutable lyr::Mutex m_container_locked_lock;
    bool m_paused = false;  // guarded by m_list_lock
    // The thread whose turn it is and how many times it holds it (0: nobody's). Guarded by m_list_lock.
    std::thread::id m_turn_thread;
    unsigned int m_turns = 0;
    // Processes being told addedToPipeline before they are listed: another add of one meanwhile does nothing.
    lyr::Vector<Process*> m_entering;  // guarded by m_list_lock

    // The walk's position; immediate removals during the walk adjust it so no entry is skipped.
    // Guarded by m_list_lock; m_walking is set for the whole frame step.
    bool m_walking = false;
    size_t m_walk_index = 0;
    bool m_walk_current_removed = false;
    // Expires when the animations process is destroyed: a walk that a callback destroyed it from ends.
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

/// Makes every renderer own an animations process with its frame step after the scene drawing.
/// Runs by itself when this unit is linked; safe to call again.
void installIntoRenderers();

} // namespace lyr::animations
