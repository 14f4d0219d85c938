#include "animations/animationsanimations.h"

#include "animations/registration.h"
#include "core/refcountable.h"
#include "render/renderer.h"

#include <algorithm>
#include <stdexcept>

namespace lyr::animations
{

namespace
{

const char* const copyRefused = "lyr::animations::Animations cannot be copied";

} // namespace

Animations::Animations()
{
    m_entering.reserve(4);
}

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
    {
        // A change a cancelled process asks for meanwhile acts at once, as in any turn, and does not run the queue.
        const Turn turn(this, false);
        clearNowInTurn();
    }
    // Queued commands are dropped without running; destroying them releases what they hold.
    std::deque<Queued> queued;
    {
        lyr::ScopedLock guard(&m_command_queue_lock);
        std::swap(queued, m_command_queue);
        m_control_tickets.clear();
    }
    queued.clear();
}

// --- turns -----------------------------------------------------------------------------------

Animations::Turn::Turn(Animations* animations, bool queueDuringWalk)
    : m_animations(animations), m_alive(animations->m_alive), m_held(false)
{
    lyr::ScopedLock guard(&animations->m_list_lock);
    const std::thread::id self = std::this_thread::get_id();
    if (animations->m_turns > 0 && animations->m_turn_thread != self) {
        return;
    }
    if (queueDuringWalk && animations->containerLocked()) {
        return;
    }
    m_fresh = animations->m_turns == 0;
    animations->m_turn_thread = self;
    ++animations->m_turns;
    m_held = true;
}

Animations::Turn::~Turn()
{
    // Not when the code run in the turn destroyed the animations process.
    if (m_held && !m_alive.expired()) {
        m_animations->endTurn();
    }
}

void Animations::endTurn()
{
    lyr::ScopedLock guard(&m_list_lock);
    if (m_turns > 0 && --m_turns == 0) {
        m_turn_thread = std::thread::id();
    }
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

template <class Change>
void Animations::ask(Asked kind, Change change)
{
    const Turn turn(this, kind == Asked::Queued);
    if (!turn) {
        push(Command(std::move(change)), kind == Asked::Control);
        return;
    }
    if (!turn.fresh()) {
        // The thread whose turn it is asks again. From a process's code while its own run goes on, the change is part
        // of the change running: a queued form joins the run, after what was asked before it; the rest acts at once.
        if (kind == Asked::Queued && pushIntoOwnRun(change)) {
            return;
        }
        if (walking() && !inOwnRun() && queuedCount() > 0) {
            // During the walk: what was asked before it goes first. What the change itself queues waits for the
            // walk's end, as any change asked during the walk.
            const Run run(this);
            if (!runQueued(Hold::None)) {
                return;
            }
        }
        change();
        return;
    }
    // A fresh turn: what was queued before this change first, then the change, then what came of it.
    const Run run(this);
    if (!runQueued(Hold::None)) {
        return;
    }
    change();
    if (!run.alive()) {
        return;
    }
    extendRun();
    runQueued(Hold::None);
}

template <class Change>
bool Animations::pushIntoOwnRun(Change& change)
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    if (m_run_thread != std::this_thread::get_id()) {
        return false;
    }
    push(Command(std::move(change)), false);
    return true;
}

void Animations::performOrQueue(Command command)
{
    ask(Asked::Queued, std::move(command));
}

void Animations::pushCommand(Command command)
{
    push(std::move(command), false);
}

void Animations::push(Command command, bool control)
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    const std::thread::id self = std::this_thread::get_id();
    const bool ownRun = self == m_run_thread;
    const unsigned long long ticket = m_next_ticket++;
    if (ownRun) {
        // Asked from the run going on: it runs in that run, after what was queued before it.
        m_run_limit = std::max(m_run_limit, ticket + 1);
    }
    m_command_queue.push_back(Queued{ticket, std::move(command), self, control});
    if (control) {
        m_control_tickets.push_back(ticket);
    }
}

Animations::Run::Run(Animations* animations) : m_animations(animations), m_alive(animations->m_alive)
{
    lyr::ScopedLock guard(&animations->m_command_queue_lock);
    m_outer_thread = animations->m_run_thread;
    m_outer_limit = animations->m_run_limit;
    animations->m_run_thread = std::this_thread::get_id();
    animations->m_run_limit = animations->m_next_ticket;
}

Animations::Run::~Run()
{
    if (!alive()) {
        return;
    }
    lyr::ScopedLock guard(&m_animations->m_command_queue_lock);
    m_animations->m_run_thread = m_outer_thread;
    m_animations->m_run_limit = m_outer_limit;
}

void Animations::extendRun()
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    m_run_limit = m_next_ticket;
}

bool Animations::inOwnRun() const
{
    lyr::ScopedLock guard(&m_command_queue_lock);
    return m_run_thread == std::this_thread::get_id();
}

bool Animations::runQueued(Hold hold)
{
    const std::weak_ptr<const void> alive = m_alive;
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        // Only the thread whose turn it is pauses and resumes: this one.
        const bool held = hold == Hold::WhilePaused && paused();
        Queued next;
        {
            lyr::ScopedLock guard(&m_command_queue_lock);
            // The queue is in ticket order: the run takes its changes from the front, and none overtakes another.
            if (m_command_queue.empty() || m_command_queue.front().ticket >= m_run_limit) {
                return true;
            }
            if (held && !controlWithinRun()) {
                // Held until a pause or resume asked after them, or a change asked at once, takes them along.
                return true;
            }
            next = std::move(m_command_queue.front());
            m_command_queue.pop_front();
            if (next.control) {
                m_control_tickets.pop_front();
            }
        }
        // Without the queue lock: the processes it reaches run their own code.
        next.command();
        next.command = nullptr;
        if (alive.expired()) {
            return false;
        }
        if (next.by == self) {
            // The thread's own change: what was queued while it ran (another thread it waited for) follows it.
            extendRun();
        }
    }
}

bool Animations::walking() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return m_walking;
}

bool Animations::controlWithinRun() const
{
    // Both queues are in ticket order: the first pause or resume queued is the one a run would reach first.
    return !m_control_tickets.empty() && m_control_tickets.front() < m_run_limit;
}

void Animations::performQueuedActions()
{
    // The thread whose turn it is runs them (another thread's call leaves them to it).
    const Turn turn(this, false);
    if (!turn) {
        return;
    }
    const Run run(this);
    runQueued(Hold::WhilePaused);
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
    // At once, a command is made only when it has to wait: adding then allocates nothing.
    ask(Asked::Queued, [this, held = Held(process)]() { addNow(held.get()); });
}

void Animations::remove(Process* process)
{
    if (!process) {
        return;
    }
    ask(Asked::Queued, [this, held = Held(process)]() { removeNow(held.get()); });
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

void Animations::enter(Process* process, const std::function<size_t()>& where)
{
    if (!process) {
        return;
    }
    {
        lyr::ScopedLock guard(&m_list_lock);
        if (find(process) >= 0 || std::find(m_entering.begin(), m_entering.end(), process) != m_entering.end()) {
            return;
        }
        m_entering.push_back(process);
    }
    // Told without the lock; an add of the same process meanwhile (from its own notification) does nothing.
    struct Entering
    {
        Animations* animations;
        Process* process;
        ~Entering()
        {
            lyr::ScopedLock guard(&animations->m_list_lock);
            auto& entering = animations->m_entering;
            entering.erase(std::find(entering.begin(), entering.end(), process));
        }
    };
    {
        const Entering entering{this, process};
        process->addedToPipeline();
    }
    lyr::ScopedLock guard(&m_list_lock);
    if (find(process) >= 0) {
        return;
    }
    process->addRef();
    const size_t index = where();
    if (index < m_list.size()) {
        m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(index), process);
        if (m_walking && index <= m_walk_index) {
            ++m_walk_index;
        }
    } else {
        m_list.push_back(process);
    }
}

void Animations::addNow(Process* process)
{
    if (!process) {
        return;
    }
    ask(Asked::AtOnce, [this, held = Held(process)]() { enter(held.get(), [] { return npos; }); });
}

void Animations::insertAtNow(unsigned int index, Process* process)
{
    if (!process) {
        return;
    }
    ask(Asked::AtOnce, [this, index, held = Held(process)]() {
        enter(held.get(), [index] { return static_cast<size_t>(index); });
    });
}

void Animations::eraseAt(size_t index)
{
    lyr::ScopedLock guard(&m_list_lock);
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_walking) {
        if (index < m_walk_index) {
            --m_walk_index;
        } else if (index == m_walk_index) {
            m_walk_current_removed = true;
        }
    }
}

void Animations::leave(const std::function<size_t()>& where)
{
    Process* process = nullptr;
    {
        lyr::ScopedLock guard(&m_list_lock);
        const size_t index = where();
        if (index >= m_list.size()) {
            return;
        }
        process = m_list[index];
        eraseAt(index);
    }
    // The list's reference, given up last: cancelling may release every other one.
    process->cancel(this);
    process->removedFromPipeline();
    process->delRef();
}

void Animations::removeNow(Process* process)
{
    if (!process) {
        return;
    }
    ask(Asked::AtOnce, [this, held = Held(process)]() {
        Process* process = held.get();
        leave([this, process] { return indexOf(process); });
    });
}

void Animations::notifyProcessRemoval(Process* process)
{
    removeNow(process);
}

void Animations::removeAtNow(unsigned int index)
{
    ask(Asked::AtOnce, [this, index]() { leave([index] { return static_cast<size_t>(index); }); });
}

void Animations::clearNow()
{
    ask(Asked::AtOnce, [this]() { clearNowInTurn(); });
}

void Animations::clearNowInTurn()
{
    // Taken out first, so that cancelling cannot reach a process being cleared.
    lyr::Vector<Process*> cleared;
    {
        lyr::ScopedLock guard(&m_list_lock);
        std::swap(cleared, m_list);
        if (m_walking) {
            m_walk_index = 0;
            m_walk_current_removed = true;
        }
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

size_t Animations::indexOf(Process* process) const
{
    const int index = find(process);
    return index >= 0 ? static_cast<size_t>(index) : npos;
}

lyr::Vector<Animations::Held> Animations::heldList() const
{
    lyr::ScopedLock guard(&m_list_lock);
    lyr::Vector<Held> held;
    held.reserve(m_list.size());
    for (Process* process : m_list) {
        held.push_back(Held(process));
    }
    return held;
}

Animations::Held Animations::firstMatch(const Predicate& predicate) const
{
    for (const Held& process : heldList()) {
        if (predicate(process.get())) {
            return process;
        }
    }
    return Held();
}

Animations::Held Animations::lastMatch(const Predicate& predicate) const
{
    Held last;
    for (const Held& process : heldList()) {
        if (predicate(process.get())) {
            last = process;
        }
    }
    return last;
}

int Animations::findFirst(const Predicate& predicate) const
{
    const Held match = firstMatch(predicate);
    return match ? find(match.get()) : -1;
}

int Animations::findLast(const Predicate& predicate) const
{
    const Held match = lastMatch(predicate);
    return match ? find(match.get()) : -1;
}

lyr::Vector<Process*> Animations::list() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return m_list;
}

void Animations::pause()
{
    setPaused(true);
}

void Animations::resume()
{
    setPaused(false);
}

void Animations::setPaused(bool paused)
{
    ask(Asked::Control, [this, paused]() {
        {
            lyr::ScopedLock guard(&m_list_lock);
            m_paused = paused;
        }
        for (const Held& process : heldList()) {
            if (paused) {
                process->pause();
            } else {
                process->resume();
            }
        }
    });
}

bool Animations::paused() const
{
    lyr::ScopedLock guard(&m_list_lock);
    return m_paused;
}

// --- look-up and control by key --------------------------------------------------------------

lyr::Vector<Process*> Animations::queryProcesses(const Predicate& predicate) const
{
    lyr::Vector<Process*> result;
    for (const Held& process : heldList()) {
        if (predicate(process.get())) {
            result.push_back(process.get());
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
    lyr::Vector<lyr::Ref<Process>> snapshot;
    for (Process* process : animations->list()) {
        snapshot.push_back(lyr::Ref<Process>(process));
    }
    for (const lyr::Ref<Process>& process : snapshot) {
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
    if (!process) {
        return;
    }
    ask(Asked::AtOnce, [this, predicate, held = Held(process)]() {
        const Held key = firstMatch(predicate);
        enter(held.get(), [this, &key] { return key ? indexOf(key.get()) : npos; });
    });
}

void Animations::insertAfterLastMatched(const Predicate& predicate, Process* process)
{
    if (!process) {
        return;
    }
    ask(Asked::AtOnce, [this, predicate, held = Held(process)]() {
        const Held key = lastMatch(predicate);
        enter(held.get(), [this, &key] {
            const size_t index = key ? indexOf(key.get()) : npos;
            return index == npos ? npos : index + 1;
        });
    });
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
        const Held a = firstMatch(first);
        const Held b = lastMatch(second);
        if (a && b) {
            swap(a.get(), b.get());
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
        const size_t i = indexOf(first.get());
        const size_t j = indexOf(second.get());
        if (i != npos && j != npos) {
            std::swap(m_list[i], m_list[j]);
        }
    });
}

// --- the frame -------------------------------------------------------------------------------

void Animations::_process()
{
    {
        lyr::ScopedLock guard(&m_list_lock);
        if (m_walking || m_turns > 0) {
            // Called again from inside the frame or a change, or from another thread meanwhile: that frame or
            // change goes on, and this frame is skipped.
            return;
        }
        m_walking = true;
        m_turn_thread = std::this_thread::get_id();
        m_turns = 1;
    }
    const std::weak_ptr<const void> alive = m_alive;
    // The frame's turn, from its first queued command to its last.
    struct FrameTurn
    {
        Animations* animations;
        const std::weak_ptr<const void>& alive;
        ~FrameTurn()
        {
            if (!alive.expired()) {
                animations->endTurn();
            }
        }
    } frameTurn{this, alive};
    {
        // Ends the walk however it ends (a process may throw), unless a callback destroyed this.
        struct Walk
        {
            Animations* animations;
            const std::weak_ptr<const void>& alive;
            ~Walk()
            {
                if (alive.expired()) {
                    return;
                }
                {
                    lyr::ScopedLock guard(&animations->m_list_lock);
                    animations->m_walking = false;
                }
                animations->unlockChanges();
            }
        } walk{this, alive};

        {
            const Run run(this);
            if (!runQueued(Hold::WhilePaused)) {
                return;
            }
        }
        lockChanges();
        {
            lyr::ScopedLock guard(&m_list_lock);
            m_walk_index = 0;
        }
        for (;;) {
            Held process;
            {
                lyr::ScopedLock guard(&m_list_lock);
                if (m_walk_index >= m_list.size()) {
                    break;
                }
                process = Held(m_list[m_walk_index]);
                m_walk_current_removed = false;
            }
            // Without the list lock: the process's frame and its callbacks take other locks.
            process->process(this);
            if (alive.expired()) {
                return;
            }
            const bool finished = process->finished();
            {
                lyr::ScopedLock guard(&m_list_lock);
                if (m_walk_current_removed) {
                    // It left the list meanwhile; the next entry moved into this index.
                    continue;
                }
                if (!finished) {
                    ++m_walk_index;
                    continue;
                }
                eraseAt(m_walk_index);
            }
            process->removedFromPipeline();
            process->delRef();
            if (alive.expired()) {
                return;
            }
        }
    }
    const Run run(this);
    runQueued(Hold::WhilePaused);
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
