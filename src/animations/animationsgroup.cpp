/*
 * Keeps an ordered list of links to instances and, while a run is on, a second list of the
 * instances still to play, with a reference on each. clearFinished() fills the second list from
 * the links when it is empty; process() plays from it frame by frame and drops what has finished,
 * and the run ends when a frame empties it. Finished sequential steps move to m_finished, so that
 * their object states are given back together at the end. Operations that end a run early raise
 * m_operations, which process() compares with its own copy after callbacks may have run.
 */
#include "animations/animationsgroup.h"

#include "animations/animationsanimations.h"
#include "db/dbtable.h"
#include "db/schema.h"

#include <algorithm>

namespace lyr::animations
{

namespace
{

// The list is emptied before the first reference goes: delRef() may destroy an instance, whose
// destructor runs its end hooks, and code reached from there must not find half-released entries
// in the member.
void releaseAll(lyr::Vector<Instance*>& instances)
{
    lyr::Vector<Instance*> list;
    std::swap(list, instances);
    for (Instance* instance : list) {
        instance->delRef();
    }
}

} // namespace

Group::Group() = default;

Group::Group(const Group& other) : Process()
{
    // There are no links to clear in a new group; copyState() only appends them, which is why
    // assignment calls clearLinks() first.
    copyState(other);
}

Group& Group::operator=(const Group& other)
{
    // Assigning a group to itself would delete the very links, and clear the very callbacks, that
    // are about to be copied.
    if (this != &other) {
        clearLinks();
        copyState(other);
    }
    return *this;
}

Group::~Group()
{
    // Without the lock: nobody else holds the group any more, and taking it would order it after whatever the
    // destroying thread holds (the script heap's lock, when a script let the group go).
    clearRunning();
    // Only the references go here; no object state is given back, since that takes the Animations
    // whose cache counted it.
    releaseAll(m_finished);
    releaseAll(m_kept);
    lyr::Vector<Link*> links;
    std::swap(links, m_instance_links);
    for (Link* link : links) {
        delete link;
    }
}

void Group::copyState(const Group& other)
{
    lyr::ScopedLock source(&other.m_lock);
    lyr::ScopedLock guard(&m_lock);
    // Settings, links and clones of the callbacks are taken over, but not the run: the copy starts
    // with empty lists and waits for its own first frame. m_operations, m_pipelines and m_run_owed
    // stay as they are, because they describe what happens to this group and not to the other.
    m_sequential = other.m_sequential;
    m_looped = other.m_looped;
    m_current = other.m_current;
    clearRunning();
    releaseAll(m_finished);
    releaseAll(m_kept);
    m_callbacks_on_end.clear();
    m_callbacks_on_end.appendClonesOf(other.m_callbacks_on_end);
    m_callbacks_on_start.clear();
    m_callbacks_on_start.appendClonesOf(other.m_callbacks_on_start);
    // A copy of each link: one that held an instance given directly still finds it.
    for (Link* link : other.m_instance_links) {
        auto* copy = new Link();
        copy->copyFrom(*link);
        m_instance_links.push_back(copy);
    }
    m_start_pending = true;
    m_animations = nullptr;
}

void Group::setLooped(bool looped)
{
    lyr::ScopedLock guard(&m_lock);
    // A change in the middle of a run counts when that run ends, as process() reads the flag again
    // there.
    m_looped = looped;
}

// The caller owns the link and has to put it into m_instance_links, from where it is later
// deleted. Without a table the link gets no database yet; setTable() hands it one.
Group::Link* Group::newLink(unsigned long long majorId)
{
    auto* link = new Link();
    if (lyr::db::Table* own = table()) {
        link->setDatabase(own->database());
    }
    link->setTableName("animationinstances");
    link->setMajorId(majorId);
    return link;
}

unsigned int Group::count() const
{
    lyr::ScopedLock guard(&m_lock);
    return static_cast<unsigned int>(m_instance_links.size());
}

Instance* Group::get(int index)
{
    lyr::ScopedLock guard(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_instance_links.size()) {
        return nullptr;
    }
    // Resolves the link if need be, which getMajorId() and findInstance() avoid by reading the
    // stored id alone. The pointer comes without a reference for the caller.
    return m_instance_links[static_cast<size_t>(index)]->value();
}

unsigned long long Group::getMajorId(int index) const
{
    lyr::ScopedLock guard(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_instance_links.size()) {
        return 0;
    }
    return m_instance_links[static_cast<size_t>(index)]->link().majorId();
}

int Group::findInstance(unsigned long long majorId) const
{
    lyr::ScopedLock guard(&m_lock);
    for (size_t i = 0; i < m_instance_links.size(); ++i) {
        if (m_instance_links[i]->link().majorId() == majorId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

lyr::Vector<unsigned long long> Group::instances() const
{
    lyr::ScopedLock guard(&m_lock);
    lyr::Vector<unsigned long long> ids;
    for (Link* link : m_instance_links) {
        // These ids are what the schema stores under "instances"; links that do not resolve are
        // listed as well, so storing loses none of them.
        ids.push_back(link->link().majorId());
    }
    return ids;
}

void Group::getInstances(lyr::Vector<Instance*>& out)
{
    lyr::ScopedLock guard(&m_lock);
    // Earlier contents of out are dropped. The pointers carry no references, so setRunning() takes
    // its own, and out may be shorter than count() when some links do not resolve.
    out.clear();
    for (Link* link : m_instance_links) {
        if (Instance* instance = link->value()) {
            out.push_back(instance);
        }
    }
}

void Group::setTable(lyr::db::Table* table)
{
    lyr::ScopedLock guard(&m_lock);
    Process::setTable(table);
    for (Link* link : m_instance_links) {
        link->setTable(table);
        // A null table takes the database away from the links too, so that they do not go on
        // looking in the one the group has left.
        link->setDatabase(table ? table->database() : nullptr);
    }
}

// --- the running list (references held) -------------------------------------------------------

void Group::setRunning(lyr::Vector<Instance*> instances)
{
    // The new references are taken before the old list lets go of its own: an instance in both
    // lists would otherwise drop to zero in between and be destroyed.
    for (Instance* instance : instances) {
        instance->addRef();
    }
    clearRunning();
    m_running = std::move(instances);
}

void Group::fillRunning()
{
    lyr::Vector<Instance*> found;
    getInstances(found);
    setRunning(found);
}

// The index must be below m_running.size(). The entry is erased before the reference goes, because
// delRef() may destroy the instance and its end hooks must not meet a dangling pointer in the
// list.
void Group::dropRunningAt(size_t index)
{
    Instance* instance = m_running[index];
    m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(index));
    instance->delRef();
}

void Group::clearRunning()
{
    releaseAll(m_running);
}

lyr::Vector<Instance*> Group::running() const
{
    lyr::ScopedLock guard(&m_lock);
    // A copy of the list without extra references: the pointers last only as long as something
    // else holds the instances.
    return m_running;
}

// --- membership ------------------------------------------------------------------------------

void Group::insert(int pos, Instance* instance)
{
    if (!instance) {
        return;
    }
    lyr::ScopedLock guard(&m_lock);
    Link* link = newLink(instance->majorId());
    // The link gets the instance itself, so it finds it without a record in the table;
    // insertAsLink() leaves the link to resolve by major id.
    link->setObject(instance);
    link->value();
    // A negative position means the front here, while insertAsLink() takes it as the end. With
    // three links, -1 puts the new one at index 0 here and at index 3 there.
    if (pos < 0) {
        pos = 0;
    }
    if (static_cast<size_t>(pos) < m_instance_links.size()) {
        m_instance_links.insert(m_instance_links.begin() + pos, link);
    } else {
        m_instance_links.push_back(link);
    }
    // An instance joins a run in progress at its end, whatever pos says. With no run on, the list
    // stays empty, because an entry would make clearFinished() skip filling it from the links and
    // the others would not play.
    if (!m_running.empty()) {
        instance->addRef();
        m_running.push_back(instance);
    }
}

void Group::add(Instance* instance)
{
    insert(static_cast<int>(count()), instance);
}

void Group::insertAsLink(int pos, Instance* instance)
{
    if (!instance) {
        return;
    }
    lyr::ScopedLock guard(&m_lock);
    Link* link = newLink(instance->majorId());
    if (pos >= 0 && static_cast<size_t>(pos) < m_instance_links.size()) {
        m_instance_links.insert(m_instance_links.begin() + pos, link);
    } else {
        m_instance_links.push_back(link);
    }
    // As in insert(), only a run in progress is extended, but here at the same index where it has
    // one. Finished instances have left m_running, so the index need not point at the same
    // neighbour as in the links.
    if (!m_running.empty()) {
        instance->addRef();
        if (pos >= 0 && static_cast<size_t>(pos) < m_running.size()) {
            m_running.insert(m_running.begin() + pos, instance);
        } else {
            m_running.push_back(instance);
        }
    }
}

void Group::addAsLink(Instance* instance)
{
    // A position of -1 appends.
    insertAsLink(-1, instance);
}

void Group::setInstances(const lyr::Vector<unsigned long long>& ids)
{
    lyr::ScopedLock guard(&m_lock);
    // Only the links are replaced; a run in progress goes on with the instances it already holds.
    // Ids 5, 7, 5 give two links, 5 and then 7.
    clearLinks();
    lyr::Vector<unsigned long long> seen;
    for (unsigned long long id : ids) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            continue;
        }
        seen.push_back(id);
        m_instance_links.push_back(newLink(id));
    }
}

void Group::remove(Instance* instance)
{
    if (!instance) {
        return;
    }
    lyr::ScopedLock guard(&m_lock);
    for (size_t i = 0; i < m_running.size();) {
        if (m_running[i] == instance) {
            // The cancel comes first, while the running list still holds its reference: dropping
            // that may destroy the instance. The index stays put after a drop, since the next
            // entry has moved into its place.
            instance->cancel(m_animations);
            dropRunningAt(i);
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < m_instance_links.size();) {
        // Links are compared by the instance they resolve to, so two links to the same instance
        // both go. removeAsLink() compares ids instead and resolves nothing.
        if (m_instance_links[i]->value() == instance) {
            delete m_instance_links[i];
            m_instance_links.erase(m_instance_links.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Group::removeAsLink(Instance* instance)
{
    if (!instance) {
        return;
    }
    lyr::ScopedLock guard(&m_lock);
    // The id is read before dropRunningAt(), which may let go of the last reference. Unlike
    // remove(), this does not cancel the instance: it leaves the run as it is.
    const unsigned long long id = instance->majorId();
    const auto it = std::find(m_running.begin(), m_running.end(), instance);
    if (it != m_running.end()) {
        dropRunningAt(static_cast<size_t>(it - m_running.begin()));
    }
    for (size_t i = 0; i < m_instance_links.size();) {
        if (m_instance_links[i]->link().majorId() == id) {
            delete m_instance_links[i];
            m_instance_links.erase(m_instance_links.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Group::clearLinks()
{
    lyr::ScopedLock guard(&m_lock);
    lyr::Vector<Link*> links;
    // The member is emptied before the links are deleted, so whatever deleting them sets off finds
    // no deleted link in the group.
    std::swap(links, m_instance_links);
    for (Link* link : links) {
        delete link;
    }
}

void Group::clear()
{
    lyr::ScopedLock guard(&m_lock);
    // The order matters: this looks at m_running to see whether a run was on, so it comes before
    // the list is cleared, and an ending step has to be in m_finished before restoreSteps()
    // empties that list.
    endRunByOperation();
    keepEndingStep();
    restoreSteps(m_animations);
    for (Instance* instance : m_running) {
        instance->cancel(m_animations);
    }
    clearRunning();
    clearLinks();
}

// --- callbacks -------------------------------------------------------------------------------

Callback* Group::addCallbackOnStart(Callback* callback)
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_start.add(callback);
    return callback;
}

Callback* Group::addCallbackOnEnd(Callback* callback)
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_end.add(callback);
    return callback;
}

void Group::removeCallbackOnStart(Callback* callback)
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_start.remove(callback);
}

void Group::removeCallbackOnEnd(Callback* callback)
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_end.remove(callback);
}

void Group::removeCallback(Callback* callback)
{
    removeCallbackOnStart(callback);
    removeCallbackOnEnd(callback);
}

void Group::clearCallbacksOnStart()
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_start.clear();
}

void Group::clearCallbacksOnEnd()
{
    lyr::ScopedLock guard(&m_lock);
    m_callbacks_on_end.clear();
}

void Group::clearCallbacks()
{
    clearCallbacksOnStart();
    clearCallbacksOnEnd();
}

void Group::fireOnStartCallbacks()
{
    lyr::ScopedLock guard(&m_lock);
    // The hold taken here is let go around the callbacks. process() calls this with no hold of its
    // own, so that other threads can get at the group while they run.
    m_callbacks_on_start.fireUnlocked(m_lock);
}

// --- running ---------------------------------------------------------------------------------

bool Group::finished() const
{
    lyr::ScopedLock guard(&m_lock);
    // An empty list alone is not enough: after a restart, cancel or clear inside a pipeline it is
    // empty too, yet the group has to stay for the run it still owes.
    return m_running.empty() && !m_run_owed;
}

void Group::endRunByOperation()
{
    ++m_operations;
    // A run is owed only when one was cut short and an animations process holds the group to give
    // it another frame. The next frame clears the flag, as do joining a pipeline and leaving the
    // last one.
    if (m_pipelines > 0 && !m_running.empty()) {
        m_run_owed = true;
    }
}

// The instance whose frame runs now, when it is in its end callbacks. Sequential: it counts as a finished step of the
// run (its states stay held until the steps give theirs back), as it would once its frame was done.
Instance* Group::keepEndingStep()
{
    // m_playing is set only while process() has an instance's frame under way, and
    // Instance::finish() sets its finished flag before firing the end callbacks; both together
    // mean that those callbacks are running now.
    Instance* ending = m_playing && m_playing->finished() ? m_playing : nullptr;
    if (ending && m_sequential && std::find(m_finished.begin(), m_finished.end(), ending) == m_finished.end()) {
        ending->addRef();
        m_finished.push_back(ending);
    }
    return ending;
}

// The finished steps give their states back, in the order they finished, then those an earlier run kept (a step that
// played again has given them already).
void Group::restoreSteps(Animations* animations)
{
    // Both lists are taken out before restoring, as that may run other code that comes back to the
    // group. The references are kept until all states are back, since restoreObjectState() needs
    // the instances alive.
    lyr::Vector<Instance*> finishedSteps;
    lyr::Vector<Instance*> kept;
    std::swap(finishedSteps, m_finished);
    std::swap(kept, m_kept);
    for (Instance* instance : finishedSteps) {
        instance->restoreObjectState(animations);
    }
    for (Instance* instance : kept) {
        instance->restoreObjectState(animations);
    }
    releaseAll(finishedSteps);
    releaseAll(kept);
}

void Group::clearFinished()
{
    lyr::ScopedLock guard(&m_lock);
    // Instances still in the list stay there, so a run in progress is reset and not filled a
    // second time.
    if (m_running.empty()) {
        fillRunning();
    }
    if (m_sequential) {
        // Only the first step is made ready; process() clears each later one when the step before
        // it has finished.
        m_current = 0;
        if (!m_running.empty()) {
            m_running[0]->clearFinished();
        }
        // Steps a restart left holding their states keep them for this run: they give them back with its steps.
        for (Instance* instance : m_finished) {
            // m_kept holds one reference for each instance. A step that is new there brings its
            // reference along from m_finished; one already there has a reference too many, which
            // is released.
            if (std::find(m_kept.begin(), m_kept.end(), instance) == m_kept.end()) {
                m_kept.push_back(instance);
            } else {
                instance->delRef();
            }
        }
        m_finished.clear();
    } else {
        for (Instance* instance : m_running) {
            instance->clearFinished();
        }
    }
}

void Group::addedToPipeline()
{
    {
        // Joining starts afresh, so a run owed from before is settled by the clearFinished()
        // below, which takes the lock for itself.
        lyr::ScopedLock guard(&m_lock);
        ++m_pipelines;
        m_run_owed = false;
    }
    clearFinished();
}

void Group::removedFromPipeline()
{
    lyr::ScopedLock guard(&m_lock);
    // The count never falls below zero. An owed run is forgotten only with the last pipeline,
    // because another one may still give the group its frame.
    if (m_pipelines > 0) {
        --m_pipelines;
    }
    if (m_pipelines == 0) {
        m_run_owed = false;
    }
}

void Group::process(Animations* animations)
{
    // The lock is held in steps, each taking it once, and let go while a callback runs: the group's own, or an
    // instance's (an instance plays under the lock, named for its callbacks: the one hold taken here is let go around
    // them). What changes the group meanwhile, on this thread or another, is seen when the lock is taken again: a
    // restart, cancel or clear has ended the run then, and the frame stops.
    struct Playing
    {
        // Declared ahead of the locks below, so on an early return it runs after they are
        // released, and m_playing never outlasts the frame.
        Group* group;
        ~Playing()
        {
            lyr::ScopedLock guard(&group->m_lock);
            group->m_playing = nullptr;
        }
    } const playing{this};
    bool idle = false;
    bool looped = false;
    {
        lyr::ScopedLock guard(&m_lock);
        m_animations = animations;
        m_run_owed = false;
        idle = m_running.empty();
        looped = m_looped;
    }
    // Fired only for a group that is idle and not looped; a looped one refills its list at the end
    // of each pass and goes straight on.
    if (idle && !looped) {
        fireOnStartCallbacks();
    }
    size_t before = 0;
    uint64_t operations = 0;
    {
        lyr::ScopedLock guard(&m_lock);
        if (idle && (looped || m_start_pending)) {
            clearFinished();
            m_start_pending = false;
        }
        // What the start callbacks did found the group idle: this run starts from it.
        m_run_owed = false;
        // Read after the start callbacks, so a restart or cancel made in them does not stop this
        // frame; only those made from here on do.
        operations = m_operations;
        // Kept to tell at the end whether this frame emptied the list or found it empty: with 0
        // here, no end callbacks fire.
        before = m_running.size();
    }
    if (m_sequential) {
        // Held for the call (and let go after the lock): a callback of the instance may remove it from the group or
        // clear the group.
        lyr::Ref<Instance> current;
        lyr::ScopedLock guard(&m_lock);
        // The lock was free for a moment since the count was read, so both the operation count and
        // the index are checked again before the list is used.
        if (m_operations != operations || m_current >= m_running.size()) {
            return;
        }
        current = lyr::Ref<Instance>(m_running[m_current]);
        m_playing = current.get();
        {
            const CallbacksOutside outside(&m_lock);
            // False leaves the step's object states counted when it finishes; restoreSteps() gives
            // them back once the whole sequence is done.
            current->process(animations, false);
        }
        m_playing = nullptr;
        if (m_operations != operations) {
            return;
        }
        if (current->finished()) {
            // A finished step holds its states until the run ends, also when a callback took it out of the group.
            current->addRef();
            m_finished.push_back(current.get());
            // Looked up anew, as a callback may have moved or removed the step. Dropping it brings
            // the next one to the same index, so m_current does not advance: with A, B, C and
            // m_current 0, B is at 0 once A is gone and starts on the next frame.
            const auto at = std::find(m_running.begin(), m_running.end(), current.get());
            if (at != m_running.end()) {
                dropRunningAt(static_cast<size_t>(at - m_running.begin()));
            }
            if (m_current < m_running.size()) {
                m_running[m_current]->clearFinished();
            }
        }
    } else {
        if (before == 0) {
            return;
        }
        for (size_t i = 0;;) {
            // Held for the call (and let go after the lock), and looked up again after it: its callbacks may change the
            // running list.
            lyr::Ref<Instance> instance;
            lyr::ScopedLock guard(&m_lock);
            if (m_operations != operations) {
                return;
            }
            if (i >= m_running.size()) {
                break;
            }
            instance = lyr::Ref<Instance>(m_running[i]);
            m_playing = instance.get();
            {
                const CallbacksOutside outside(&m_lock);
                instance->process(animations);
            }
            m_playing = nullptr;
            if (m_operations != operations) {
                return;
            }
            const auto at = std::find(m_running.begin(), m_running.end(), instance.get());
            // The instance was taken out by its own callback, so the one after it now stands at i
            // and i must not move on.
            if (at == m_running.end()) {
                continue;
            }
            if (instance->finished()) {
                dropRunningAt(static_cast<size_t>(at - m_running.begin()));
            } else {
                // Counted from where the instance is now. If B at index 1 of A, B, C removes A in
                // a callback, B is at 0 and i becomes 1, which is C; plain counting would go to 2
                // and skip it.
                i = static_cast<size_t>(at - m_running.begin()) + 1;
            }
        }
    }
    lyr::ScopedLock guard(&m_lock);
    // True only when this frame took the last instance out. A list that was empty from the start
    // or was emptied by a counted operation does not end a run here.
    if (m_operations == operations && m_running.empty() && m_running.size() != before) {
        if (m_sequential) {
            // Comes before clearFinished(), which would otherwise move the finished steps to
            // m_kept and hold their states through the next pass.
            restoreSteps(animations);
        }
        if (m_looped) {
            // A looped group only gets its list filled again; the end callbacks are left to a run
            // that really stops.
            clearFinished();
        } else {
            m_callbacks_on_end.fireUnlocked(m_lock);
        }
    }
}

void Group::restart(Animations* animations)
{
    lyr::ScopedLock guard(&m_lock);
    // Called before clearRunning(), while the list still shows whether a run was on. Finished
    // steps do not give their states back here as they do in cancel(); clearFinished() moves them
    // to m_kept for the new run.
    endRunByOperation();
    // An instance in its end callbacks has ended: it is neither cancelled nor restarted (the run after plays it anew).
    Instance* ending = keepEndingStep();
    if (m_sequential) {
        // Later steps have not started in this run, so the current one is the only one with
        // something to undo.
        if (m_current < m_running.size() && m_running[m_current] != ending) {
            m_running[m_current]->cancel(animations);
            m_running[m_current]->restart(animations);
        }
    } else {
        for (Instance* instance : m_running) {
            instance->cancel(animations);
        }
        for (Instance* instance : m_running) {
            if (instance != ending) {
                instance->restart(animations);
            }
        }
    }
    clearRunning();
    m_start_pending = true;
}

void Group::cancel(Animations* animations)
{
    lyr::ScopedLock guard(&m_lock);
    endRunByOperation();
    // Puts a step that is in its end callbacks among the finished ones, so that restoreSteps()
    // gives back its states too; the cancel further down would skip it, as it is no longer
    // started.
    keepEndingStep();
    restoreSteps(animations);
    if (m_sequential) {
        if (m_current < m_running.size()) {
            m_running[m_current]->cancel(animations);
        }
    } else {
        for (Instance* instance : m_running) {
            instance->cancel(animations);
        }
    }
    clearRunning();
    m_start_pending = true;
}

void Group::pause()
{
    lyr::ScopedLock guard(&m_lock);
    // Only the current step has a running timer in a sequence. An instance that has not started
    // ignores the call, and so plays normally when its turn comes.
    if (m_sequential) {
        if (m_current < m_running.size()) {
            m_running[m_current]->pause();
        }
    } else {
        for (Instance* instance : m_running) {
            instance->pause();
        }
    }
}

void Group::resume()
{
    lyr::ScopedLock guard(&m_lock);
    if (m_sequential) {
        if (m_current < m_running.size()) {
            m_running[m_current]->resume();
        }
    } else {
        for (Instance* instance : m_running) {
            instance->resume();
        }
    }
}

// --- matching and stopping -------------------------------------------------------------------

bool Group::isRelatedToMatchedObject(const ObjectPredicate& predicate)
{
    lyr::ScopedLock guard(&m_lock);
    // An idle group matches nothing, as only the running list is asked; in a sequence the steps
    // still waiting in it count as well.
    for (Instance* instance : m_running) {
        if (instance->isRelatedToMatchedObject(predicate)) {
            return true;
        }
    }
    return false;
}

bool Group::isRelatedToMatchedAnimation(const AnimationPredicate& predicate)
{
    lyr::ScopedLock guard(&m_lock);
    for (Instance* instance : m_running) {
        if (instance->isRelatedToMatchedAnimation(predicate)) {
            return true;
        }
    }
    return false;
}

bool Group::isRelatedToMatchedProcess(const ProcessPredicate& predicate)
{
    lyr::ScopedLock guard(&m_lock);
    // The predicate is put to the instances and not to the group itself.
    for (Instance* instance : m_running) {
        if (instance->isRelatedToMatchedProcess(predicate)) {
            return true;
        }
    }
    return false;
}

void Group::stopMatching(const std::function<bool(Instance*)>& related, Animations* animations)
{
    lyr::ScopedLock guard(&m_lock);
    // A null argument keeps the process remembered from before, which remove() and clear() use for
    // their cancels.
    if (animations) {
        m_animations = animations;
    }
    // A group that is not running is filled from its links first, so the predicate gets to see its
    // instances too.
    if (m_running.empty()) {
        fillRunning();
    }
    for (size_t i = 0; i < m_running.size();) {
        Instance* instance = m_running[i];
        if (related(instance)) {
            instance->cancel(animations);
            // Cancelling runs the instance's end hooks, which may change the list, so its position
            // is looked up again. m_operations is not raised: a frame in progress goes on with the
            // instances left.
            const auto at = std::find(m_running.begin(), m_running.end(), instance);
            if (at != m_running.end()) {
                dropRunningAt(static_cast<size_t>(at - m_running.begin()));
            }
        } else {
            ++i;
        }
    }
}

void Group::stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate, Animations* animations)
{
    // Capturing by reference is enough, as stopMatching() uses the function only during the call.
    stopMatching([&predicate](Instance* i) { return i->isRelatedToMatchedObject(predicate); }, animations);
}

void Group::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate, Animations* animations)
{
    stopMatching([&predicate](Instance* i) { return i->isRelatedToMatchedAnimation(predicate); }, animations);
}

void Group::stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate, Animations* animations)
{
    stopMatching([&predicate](Instance* i) { return i->isRelatedToMatchedProcess(predicate); }, animations);
}

lyr::db::schema::Schema* Group::basicSchema()
{
    // Built once, on the first call, and shared by all groups from then on. Of the three fields
    // only "sequential" gets a default, false; "instances" goes through setInstances(), so reading
    // a record replaces the links.
    static lyr::db::schema::Schema* const schema = [] {
        auto* sequential = new lyr::db::MethodPair<Group, bool>(&Group::isSequential, &Group::toggleIsSequential);
        sequential->makeNonRequiredWithDefaultValue(new lyr::db::Variant(false));
        return lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(),
            {{"looped", new lyr::db::MethodPair<Group, bool>(&Group::looped, &Group::setLooped)},
             {"instances", new lyr::db::MethodPair<Group, lyr::Vector<unsigned long long>>(&Group::instances,
                                                                                           &Group::setInstances)},
             {"sequential", sequential}});
    }();
    return schema;
}

lyr::db::schema::Schema* Group::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
