#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "pipeline/delegate.h"
#include "threads/timer.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace lyr::os
{
class Clock;
}

namespace lyr::pipeline
{

enum StepSource : int32_t
{
    SS_System = 0,
    SS_User = 1
};

/// One entry of a pipeline: enabled, optionally marked, from the system or the user.
class Step
{
public:
    Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    virtual ~Step();

    /// Runs _process when the step is enabled.
    virtual void process();
    virtual void enable();
    virtual void disable();
    virtual bool enabled() const;
    /// Replaces the object the step calls; does nothing by default.
    virtual void changeObject(void* object);
    virtual bool shouldBeDestroyedAfterProcessing() = 0;
    virtual void _process() = 0;

    Maybe<String> mark() const { return m_mark; }
    void mark(const String& mark);
    /// Whether the step carries exactly this mark.
    bool hasMark(const String& mark) const;

    StepSource source() const { return m_source; }
    void setSource(StepSource source) { m_source = source; }

    /// A number no other step of this process ever gets; tells a step from a later one at the same address.
    uint64_t serial() const { return m_serial; }

private:
    /// Switched by enableByMark/disableByMark from any thread while the pipeline's thread reads it.
    std::atomic<bool> m_enabled{true};
    Maybe<String> m_mark;
    StepSource m_source = SS_User;
    uint64_t m_serial;
};

/// A step that runs every frame until it is removed.
class AbstractProcess : public Step
{
public:
    bool shouldBeDestroyedAfterProcessing() override { return false; }
};

/// A process calling a delegate, which it owns.
class Process : public AbstractProcess
{
public:
    explicit Process(Delegate* delegate) : m_delegate(delegate) {}
    ~Process() override;

    void changeObject(void* object) override;
    void _process() override;

private:
    Delegate* m_delegate;
};

/// A step that runs once and is then destroyed.
class AbstractTask : public Step
{
public:
    bool shouldBeDestroyedAfterProcessing() override { return true; }
};

/// A one-shot task calling a delegate, which it owns.
class Task : public AbstractTask
{
public:
    explicit Task(Delegate* delegate) : m_delegate(delegate) {}
    ~Task() override;

    void changeObject(void* object) override;
    void _process() override;

private:
    Delegate* m_delegate;
};

/// A task that calls its delegate in the first frame at least `delay` milliseconds after it was made.
class DelayedTask : public AbstractTask
{
public:
    /// The clock is the timers' default clock unless one is given.
    DelayedTask(Delegate* delegate, double delay, const os::Clock* clock = nullptr);
    ~DelayedTask() override;

    bool shouldBeDestroyedAfterProcessing() override { return m_fired; }
    void changeObject(void* object) override;
    void _process() override;

    double delay() const { return m_delay; }
    bool fired() const { return m_fired; }

private:
    Delegate* m_delegate;
    double m_delay;
    bool m_fired = false;
    Timer m_timer;
};

class PausableDelayedTaskList;

/// A delayed task whose clock can be paused; time spent paused does not count toward the delay.
class PausableDelayedTask : public AbstractTask
{
public:
    PausableDelayedTask(Delegate* delegate, double delay, const os::Clock* clock = nullptr);
    /// Leaves its parent list, so that the list never holds a deleted task.
    ~PausableDelayedTask() override;

    bool shouldBeDestroyedAfterProcessing() override { return m_fired; }
    void changeObject(void* object) override;
    void _process() override;

    void pause();
    void resume();
    /// The list the task leaves when it fires (or is destroyed); null for none.
    void setParent(PausableDelayedTaskList* parent);
    PausableDelayedTaskList* parent() const { return m_parent; }

    double delay() const { return m_delay; }
    bool fired() const { return m_fired; }

protected:
    /// The call made when the delay has passed: the delegate's, when there is one.
    virtual void fire();

private:
    Delegate* m_delegate;
    double m_delay;
    bool m_fired = false;
    PausableTimer m_timer;
    PausableDelayedTaskList* m_parent = nullptr;
};

/// A pausable delayed task that holds its callable itself: one allocation per task, none for a delegate.
template <typename F>
class PausableDelayedCall : public PausableDelayedTask
{
public:
    PausableDelayedCall(F function, double delay, const os::Clock* clock = nullptr)
        : PausableDelayedTask(nullptr, delay, clock), m_function(std::move(function))
    {
    }

protected:
    void fire() override { m_function(); }

private:
    F m_function;
};

template <typename F>
PausableDelayedTask* makePausableDelayedCall(F function, double delay, const os::Clock* clock = nullptr)
{
    return new PausableDelayedCall<F>(std::move(function), delay, clock);
}

/// Pausable delayed tasks that pause and resume together. Does not own them.
class PausableDelayedTaskList
{
public:
    PausableDelayedTaskList() = default;
    PausableDelayedTaskList(const PausableDelayedTaskList&) = delete;
    PausableDelayedTaskList& operator=(const PausableDelayedTaskList&) = delete;
    /// Tasks still in the list forget it.
    ~PausableDelayedTaskList();

    /// Appends the task and makes this list its parent.
    void add(PausableDelayedTask* task);
    void pause();
    void resume();
    /// Takes every occurrence of the task out of the list.
    void remove(PausableDelayedTask* task);
    /// Forgets all tasks without stopping or deleting them.
    void clear();
    size_t count() const { return m_tasks.size(); }
    const Vector<PausableDelayedTask*>& tasks() const { return m_tasks; }

private:
    Vector<PausableDelayedTask*> m_tasks;
};

} // namespace lyr::pipeline
