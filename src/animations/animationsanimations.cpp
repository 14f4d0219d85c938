#include "animations/animationsanimations.h"

#include "animations/registration.h"
#include "core/refcountable.h"
#include "render/renderer.h"

#include <stdexcept>

namespace lyr::animations
{

namespace
{

// A process held by a queued command: the caller may let go as soon as add returns.
using Held = lyr::Ref<Process>;

const char* const copyRefused = "lyr::animations::Animations cannot be copied";

} // namespace

Animations::Animations() = default;

Animations::Animations(const Animations&) : lyr::pipeline::AbstractProcess()
{
    throw std::logic_error(copyRefused);
}

Animations& Animations::operator=(const Animations&)
{
    throw std::logic_error(copyRefused);
}

Animations::~Animations()
{
    clearNow();
    // Queued commands are dropped without running; destroying them releases what they hold.
    lyr::Vector<Command> queued;
    {
        lyr::ScopedLock guard(&m_command_queue_lock);
        std::swap(queued, m_command_queue);
    }
    queued.clear();
}

// --- commands --------------------------------------------------------------------------------

void Animations::lockChanges()
{
    lyr::ScopedLock guard(&m_container_locked_lock);
    m_container_locked = true;
}

void Animations::unlockChanges()
{
    lyr::ScopedLock guard(&m_container_locked_lock);
    m_container_locked = false;
}

bool Animations::containerLocked() const
{
    lyr::ScopedLock guard(&m_container_locked_lock);
    return m_container_locked;
}

void Animations::performOrQueue(Command command)
{
    if (containerLocked()) {
        lyr::ScopedLock guard(&m_command_queue_lock);
        pushCommand(std::move(command));
        return;
    }
    lyr::ScopedLock guard(&m_list_lock);
    command();
    command = nullptr;
}

void Animations::pushCommand(Command command)
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    m_command_queue.push_back(std::move(command));
}

void Animations::performQueuedActions()
{
    // The commands are taken out under the queue lock and run without it: a running command takes
    // the list lock, and the walk takes the queue lock under the list lock, so holding both in the
    // other order here could deadlock with another thread. Commands queued meanwhile run in this
    // call too.
    for (;;) {
        if (paused()) {
            return;
        }
        lyr::Vector<Command> batch;
        {
            lyr::ScopedLock guard(&m_command_queue_lock);
            std::swap(batch, m_command_queue);
        }
        if (batch.empty()) {
            return;
        }
        for (Command& command : batch) {
            command();
            command = nullptr;
        }
    }
}

size_t Animations::queuedCount() const
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    return m_command_queue.size();
}

void Animations::add(Process* process)
{
    if (!process) {
        return;
    }
    // Outside the walk at once, without a command: adding then allocates nothing.
    if (!containerLocked()) {
        lyr::ScopedLock guard(&m_list_lock);
        addNow(process);
        return;
    }
    pushCommand([this, held = Held(process)]() { addNow(held.get()); });
}

void Animations::remove(Process* process)
{
    if (!process) {
        return;
    }
    // As with add: outside the walk at once, so that a removal allocates nothing.
    if (!containerLocked()) {
        lyr::ScopedLock guard(&m_list_lock);
        removeNow(process);
        return;
    }
    pushCommand([this, held = Held(process)]() { removeNow(held.get()); });
}

void Animations::clear()
{
    performOrQueue([this]() { clearNow(); });
}

void Animations::insertAt(unsigned int index, Process* process)
{
    if (!process) {
        return;
    }
    performOrQueue([this, index, held = Held(process)]() { insertAtNow(index, held.get()); });
}

void Animations::removeAt(unsigned int index)
{
    performOrQueue([this, index]() { removeAtNow(index); });
}

// --- immediate forms -------------------------------------------------------------------------

void Animations::addNow(Process* process)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (!process || find(process) >= 0) {
        return;
    }
    process->addRef();
    process->addedToPipeline();
    m_list.push_back(process);
}

void Animations::insertAtNow(unsigned int index, Process* process)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (!process || find(process) >= 0) {
        return;
    }
    process->addRef();
    process->addedToPipeline();
    // The call above may have changed the list: the index is checked against it now.
    if (index < m_list.size()) {
        m_list.insert(m_list.begin() + index, process);
        if (m_walking && index <= m_walk_index) {
            ++m_walk_index;
        }
    } else {
        m_list.push_back(process);
    }
}

void Animations::eraseAndRelease(Process* process, bool cancelIt)
{
    // Held for the calls: cancelling may release the caller's last reference.
    Held held(process);
    if (cancelIt) {
        process->cancel(this);
    }
    process->removedFromPipeline();
    // Erased by identity: the calls above may have moved it.
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i] != process) {
            continue;
        }
        m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_walking) {
            if (i < m_walk_index) {
                --m_walk_index;
            } else if (i == m_walk_index) {
                m_walk_current_removed = true;
            }
        }
        process->delRef();
        break;
    }
}

void Animations::removeNow(Process* process)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (process && find(process) >= 0) {
        eraseAndRelease(process, true);
    }
}

void Animations::notifyProcessRemoval(Process* process)
{
    removeNow(process);
}

void Animations::removeAtNow(unsigned int index)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (index < m_list.size()) {
        eraseAndRelease(m_list[index], true);
    }
}

void Animations::clearNow()
{
    lyr::ScopedLock guard(&m_list_lock);
    // Taken out first, so that cancelling cannot reach a process being cleared.
    lyr::Vector<Process*> cleared;
    std::swap(cleared, m_list);
    if (m_walking) {
        m_walk_index = 0;
        m_walk_current_removed = true;
    }
    for (Process* process : cleared) {
        process->cancel(this);
        process->removedFromPipeline();
        process->delRef();
    }
    // What is left is counted by instances that never give it back (restoring disabled): deleted
    // without restoring, so the objects it keys do not outlive the screen that played them.
    m_cache.clear();
}

// --- look-ups --------------------------------------------------------------------------------

unsigned int Animations::count() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return static_cast<unsigned int>(m_list.size());
}

int Animations::find(Process* process) const
{
    lyr::ScopedLock guard(&m_list_lock);
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i] == process) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Animations::findFirst(const Predicate& predicate) const
{
    lyr::ScopedLock guard(&m_list_lock);
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (predicate(m_list[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Animations::findLast(const Predicate& predicate) const
{
    lyr::ScopedLock guard(&m_list_lock);
    int last = -1;
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (predicate(m_list[i])) {
            last = static_cast<int>(i);
        }
    }
    return last;
}

lyr::Vector<Process*> Animations::list() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return m_list;
}

void Animations::pause()
{
    lyr::ScopedLock guard(&m_list_lock);
    m_paused = true;
    for (size_t i = 0; i < m_list.size(); ++i) {
        m_list[i]->pause();
    }
}

void Animations::resume()
{
    lyr::ScopedLock guard(&m_list_lock);
    m_paused = false;
    for (size_t i = 0; i < m_list.size(); ++i) {
        m_list[i]->resume();
    }
}

bool Animations::paused() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return m_paused;
}

// --- look-up and control by key --------------------------------------------------------------

lyr::Vector<Process*> Animations::queryProcesses(const Predicate& predicate) const
{
    lyr::ScopedLock guard(&m_list_lock);
    lyr::Vector<Process*> result;
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (predicate(m_list[i])) {
            result.push_back(m_list[i]);
        }
    }
    return result;
}

lyr::Vector<Process*> Animations::queryProcessesRelatedToMatchedObject(const ObjectPredicate& predicate) const
{
    return queryProcesses(relatedToObject(predicate));
}

lyr::Vector<Process*> Animations::queryProcessesRelatedToMatchedAnimation(const AnimationPredicate& predicate) const
{
    return queryProcesses(relatedToAnimation(predicate));
}

namespace
{

// Runs stop on every process of a snapshot of the list; each is held until the loop ends, so one
// that leaves the list (and is released there) stays valid for the rest of the loop.
void stopOnSnapshot(Animations* animations, const std::function<void(Process*)>& stop)
{
    lyr::Vector<Held> snapshot;
    for (Process* process : animations->list()) {
        snapshot.push_back(Held(process));
    }
    for (const Held& process : snapshot) {
        stop(process.get());
    }
}

} // namespace

void Animations::stopMatchedProcesses(const Predicate& predicate, lyr::Ref<lyr::RefCountable> key)
{
    performOrQueue([this, predicate, key]() {
        stopOnSnapshot(this, [this, &predicate](Process* p) { p->stopInstancesRelatedToMatchedProcess(predicate, this); });
    });
}

void Animations::stopProcessesRelatedToMatchedObject(const ObjectPredicate& predicate, lyr::Ref<lyr::RefCountable> key)
{
    performOrQueue([this, predicate, key]() {
        stopOnSnapshot(this, [this, &predicate](Process* p) { p->stopInstancesRelatedToMatchedObject(predicate, this); });
    });
}

void Animations::stopProcessesRelatedToMatchedAnimation(const AnimationPredicate& predicate,
                                                        lyr::Ref<lyr::RefCountable> key)
{
    performOrQueue([this, predicate, key]() {
        stopOnSnapshot(this,
                       [this, &predicate](Process* p) { p->stopInstancesRelatedToMatchedAnimation(predicate, this); });
    });
}

void Animations::removeMatched(const Predicate& predicate)
{
    performOrQueue([this, predicate]() {
        for (int index = findFirst(predicate); index >= 0; index = findFirst(predicate)) {
            removeAtNow(static_cast<unsigned int>(index));
        }
    });
}

void Animations::insertBeforeFirstMatched(const Predicate& predicate, Process* process)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (!process) {
        return;
    }
    const int index = findFirst(predicate);
    if (index >= 0) {
        insertAtNow(static_cast<unsigned int>(index), process);
    } else {
        addNow(process);
    }
}

void Animations::insertAfterLastMatched(const Predicate& predicate, Process* process)
{
    lyr::ScopedLock guard(&m_list_lock);
    if (!process) {
        return;
    }
    const int index = findLast(predicate);
    if (index >= 0 && static_cast<size_t>(index) + 1 < m_list.size()) {
        insertAtNow(static_cast<unsigned int>(index + 1), process);
    } else {
        addNow(process);
    }
}

void Animations::insertBeforeMatched(const Predicate& predicate, Process* process, lyr::Ref<lyr::RefCountable> key)
{
    if (!process) {
        return;
    }
    performOrQueue([this, predicate, held = Held(process), key]() { insertBeforeFirstMatched(predicate, held.get()); });
}

void Animations::insertAfterMatched(const Predicate& predicate, Process* process, lyr::Ref<lyr::RefCountable> key)
{
    if (!process) {
        return;
    }
    performOrQueue([this, predicate, held = Held(process), key]() { insertAfterLastMatched(predicate, held.get()); });
}

void Animations::swapMatched(const Predicate& first, const Predicate& second)
{
    performOrQueue([this, first, second]() {
        lyr::ScopedLock guard(&m_list_lock);
        const int a = findFirst(first);
        const int b = findLast(second);
        if (a >= 0 && b >= 0) {
            std::swap(m_list[static_cast<size_t>(a)], m_list[static_cast<size_t>(b)]);
        }
    });
}

void Animations::swap(Process* a, Process* b)
{
    if (!a || !b) {
        return;
    }
    performOrQueue([this, first = Held(a), second = Held(b)]() {
        lyr::ScopedLock guard(&m_list_lock);
        const int i = find(first.get());
        const int j = find(second.get());
        if (i >= 0 && j >= 0) {
            std::swap(m_list[static_cast<size_t>(i)], m_list[static_cast<size_t>(j)]);
        }
    });
}

// --- the frame -------------------------------------------------------------------------------

void Animations::_process()
{
    {
        lyr::ScopedLock guard(&m_list_lock);
        if (m_walking) {
            // Called again from inside the walk: the running frame goes on.
            return;
        }
    }
    performQueuedActions();
    lockChanges();
    {
        lyr::ScopedLock guard(&m_list_lock);
        m_walking = true;
        m_walk_index = 0;
        while (m_walk_index < m_list.size()) {
            Process* process = m_list[m_walk_index];
            // Held for the call: the process may be removed, by itself or another, while it runs.
            Held held(process);
            m_walk_current_removed = false;
            process->process(this);
            if (m_walk_current_removed) {
                // It left the list (cancelled and released); the next entry moved into this index.
                continue;
            }
            if (process->finished()) {
                eraseAndRelease(process, false);
                continue;
            }
            ++m_walk_index;
        }
        m_walking = false;
    }
    unlockChanges();
    performQueuedActions();
}

// --- renderer wiring -------------------------------------------------------------------------

namespace
{

const lyr::Renderer::AnimationsProvider provider{
    []() -> Animations* { return new Animations(); },
    [](Animations* animations) { delete animations; },
    [](Animations* animations) -> lyr::pipeline::Step* { return animations; },
};

// Any program that uses the animations process links this unit, and with it the provider.
const bool installed = (lyr::Renderer::setAnimationsProvider(&provider), registerDefaultClasses(), true);

} // namespace

void installIntoRenderers()
{
    (void)installed;
    lyr::Renderer::setAnimationsProvider(&provider);
    registerDefaultClasses();
}

} // namespace lyr::animations
