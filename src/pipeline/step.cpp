/*
 * Runs the units of work a pipeline holds, calling owned delegates on every pass, once, or after a
 * delay. Control enters through process(), which checks the enabled flag and passes on to
 * _process(). Delayed tasks poll their timer there and raise a fired flag, which then marks them
 * for destruction. A pausable task and its list point at each other without ownership, so each
 * side cuts the link when it goes.
 */
#include "pipeline/step.h"

#include <atomic>

namespace lyr::pipeline
{

namespace
{

uint64_t nextSerial()
{
    static std::atomic<uint64_t> counter{0};
    // The first step gets 1, and the atomic increment keeps numbers distinct when several threads
    // create steps.
    return ++counter;
}

} // namespace

Step::Step() : m_serial(nextSerial()) {}

Step::~Step() = default;

void Step::process()
{
    // Disabling does not stop a delayed task's timer, so one enabled after its delay has passed
    // fires on the next pass.
    if (m_enabled) {
        _process();
    }
}

void Step::enable()
{
    m_enabled = true;
}

void Step::disable()
{
    m_enabled = false;
}

bool Step::enabled() const
{
    return m_enabled;
}

void Step::changeObject(void*) {}

void Step::mark(const String& mark)
{
    m_mark.setValue(mark);
}

bool Step::hasMark(const String& mark) const
{
    // A step that was never marked matches nothing, not even an empty string.
    return m_mark.exists() && m_mark.value() == mark;
}

Process::~Process()
{
    delete m_delegate;
}

void Process::changeObject(void* object)
{
    if (m_delegate) {
        m_delegate->changeObject(object);
    }
}

void Process::_process()
{
    if (m_delegate) {
        m_delegate->call();
    }
}

Task::~Task()
{
    delete m_delegate;
}

void Task::changeObject(void* object)
{
    if (m_delegate) {
        m_delegate->changeObject(object);
    }
}

void Task::_process()
{
    if (m_delegate) {
        m_delegate->call();
    }
}

DelayedTask::DelayedTask(Delegate* delegate, double delay, const os::Clock* clock)
    : m_delegate(delegate), m_delay(delay), m_timer(clock)
{
}

DelayedTask::~DelayedTask()
{
    delete m_delegate;
}

void DelayedTask::changeObject(void* object)
{
    if (m_delegate) {
        m_delegate->changeObject(object);
    }
}

void DelayedTask::_process()
{
    if (m_fired) {
        return;
    }
    m_timer.stop();
    if (m_timer.elapsed() >= m_delay) {
        // Set before the call, so a delegate that throws or re-enters is not called twice.
        m_fired = true;
        if (m_delegate) {
            m_delegate->call();
        }
    }
}

PausableDelayedTask::PausableDelayedTask(Delegate* delegate, double delay, const os::Clock* clock)
    : m_delegate(delegate), m_delay(delay), m_timer(clock)
{
    m_timer.start();
}

PausableDelayedTask::~PausableDelayedTask()
{
    if (m_parent) {
        m_parent->remove(this);
    }
    delete m_delegate;
}

void PausableDelayedTask::changeObject(void* object)
{
    if (m_delegate) {
        m_delegate->changeObject(object);
    }
}

void PausableDelayedTask::_process()
{
    if (m_fired) {
        return;
    }
    if (m_timer.elapsed() >= m_delay) {
        m_fired = true;
        // Leaving the list first means a callback that pauses or clears the list no longer meets
        // this task.
        if (m_parent) {
            m_parent->remove(this);
        }
        fire();
    }
}

void PausableDelayedTask::fire()
{
    if (m_delegate) {
        m_delegate->call();
    }
}

void PausableDelayedTask::pause()
{
    m_timer.pause();
}

void PausableDelayedTask::resume()
{
    m_timer.resume();
}

void PausableDelayedTask::setParent(PausableDelayedTaskList* parent)
{
    m_parent = parent;
}

PausableDelayedTaskList::~PausableDelayedTaskList()
{
    clear();
}

void PausableDelayedTaskList::add(PausableDelayedTask* task)
{
    if (!task) {
        return;
    }
    m_tasks.push_back(task);
    task->setParent(this);
}

void PausableDelayedTaskList::pause()
{
    for (PausableDelayedTask* task : m_tasks) {
        task->pause();
    }
}

void PausableDelayedTaskList::resume()
{
    for (PausableDelayedTask* task : m_tasks) {
        task->resume();
    }
}

void PausableDelayedTaskList::remove(PausableDelayedTask* task)
{
    // add() does not check for duplicates, so every entry has to go.
    m_tasks.removeAll(task);
    if (task && task->parent() == this) {
        task->setParent(nullptr);
    }
}

void PausableDelayedTaskList::clear()
{
    // Without this, a task outliving the list would call remove() on a dead parent when it fires
    // or is destroyed.
    for (PausableDelayedTask* task : m_tasks) {
        if (task->parent() == this) {
            task->setParent(nullptr);
        }
    }
    m_tasks.clear();
}

} // namespace lyr::pipeline
