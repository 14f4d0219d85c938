/*
 * Keeps the bodies, groups and collision handlers of a simulation and advances them step by step.
 * A step builds the body caches, tests the pairs of groups that have handlers, calls those
 * handlers in order of collision time, and then moves the bodies. Changes asked for while the
 * world is locked are stored as QueuedCommand entries, which hold references to their body and
 * handler, and are performed at the start or end of a step. The world lock guards the containers,
 * while the locked flag and stepping thread, under their own lock, decide between acting at once
 * and queueing.
 */
#include "p2d/world.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisiondetector.h"
#include "p2d/convexhull.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lyr::p2d
{

namespace
{
// A step whose length is not a finite number would make every position NaN for good: refused, with a warning.
bool refusedStep(double dt)
{
    // Catches NaN and both infinities; zero and negative steps pass.
    if (std::isfinite(dt)) {
        return false;
    }
    lyr::log::Log::ref()->warning(lyr::String("lyr::p2d::World: a step of ") + lyr::String(std::to_string(dt)) +
                                  " refused: the time step is not a finite number");
    return true;
}

// Takes a free slot (the most recently freed first) or appends one; returns its index.
template <typename Slot>
unsigned int takeSlot(lyr::Vector<Slot>& slots, lyr::Vector<unsigned int>& freeSlots, const Slot& value)
{
    // An entry keeps its index as long as it lives, which lets other containers refer to it by
    // number. With slots 0 to 2 and slot 1 freed before slot 0, the next three calls return 0, 1
    // and 3.
    if (!freeSlots.empty()) {
        const unsigned int index = freeSlots.back();
        freeSlots.pop_back();
        slots[index] = value;
        return index;
    }
    slots.push_back(value);
    return static_cast<unsigned int>(slots.size() - 1);
}

// Freed slots stay in the vector with m_active false, so they have to be skipped. The pointers are
// returned without an added reference.
lyr::Vector<Body*> activeIn(const lyr::Vector<World::BodyWithActivityFlag>& slots)
{
    lyr::Vector<Body*> result;
    for (const auto& slot : slots) {
        if (slot.m_active) {
            result.push_back(slot.m_body);
        }
    }
    return result;
}

unsigned int countActive(const auto& slots)
{
    unsigned int n = 0;
    for (const auto& slot : slots) {
        n += slot.m_active ? 1 : 0;
    }
    return n;
}

void releaseBody(Body* body)
{
    static_cast<lyr::Object*>(body)->delRef();
}
} // namespace

// Group

unsigned int World::Group::add(Body* body)
{
    // Adding a body twice returns the slot it already has and takes no second reference.
    if (auto it = m_slot_by_body.find(body); it != m_slot_by_body.end()) {
        return it->second;
    }
    body->addRef();
    const unsigned int index = takeSlot(m_slots, m_free_slots, BodyWithActivityFlag{body, true});
    // A map node kept by an earlier remove is reused when there is one. Its key and value are
    // stale, so both must be overwritten before it goes back into the map.
    if (m_spare_entries.nodes.empty()) {
        m_slot_by_body.insert(body, index);
    } else {
        auto entry = std::move(m_spare_entries.nodes.back());
        m_spare_entries.nodes.pop_back();
        entry.key() = body;
        entry.mapped() = index;
        m_slot_by_body.insert(std::move(entry));
    }
    return index;
}

void World::Group::remove(Body* body)
{
    auto it = m_slot_by_body.find(body);
    if (it == m_slot_by_body.end()) {
        return;
    }
    const unsigned int index = it->second;
    m_spare_entries.nodes.push_back(m_slot_by_body.extract(it));
    m_free_slots.push_back(index);
    if (m_slots[index].m_active) {
        // The slot is marked free before the reference goes, since releasing the last one can
        // destroy the body and run the code of its destructor.
        m_slots[index].m_active = false;
        releaseBody(body);
    }
}

void World::Group::clear()
{
    lyr::Vector<BodyWithActivityFlag> slots;
    // The slots are moved out and the tables emptied first, so code that runs when a body is
    // destroyed finds an empty group and cannot disturb the loop below.
    slots.swap(m_slots);
    m_slot_by_body.clear();
    m_spare_entries.nodes.clear();
    m_free_slots.clear();
    for (const auto& slot : slots) {
        if (slot.m_active) {
            releaseBody(slot.m_body);
        }
    }
}

lyr::Maybe<unsigned int> World::Group::getLocation(Body* body) const
{
    if (auto it = m_slot_by_body.find(body); it != m_slot_by_body.end()) {
        return it->second;
    }
    return {};
}

lyr::Vector<Body*> World::Group::activeBodies() const
{
    return activeIn(m_slots);
}

unsigned int World::Group::bodyCount() const
{
    return countActive(m_slots);
}

// GroupContainer

unsigned int World::GroupContainer::add(const lyr::String& name)
{
    // A known name keeps its index, so the handler lists and body locations that store the number
    // stay valid.
    if (auto it = m_index_by_name.find(name); it != m_index_by_name.end()) {
        return it->second;
    }
    const unsigned int index = takeSlot(m_slots, m_free_slots, GroupWithActivityFlag{Group(), true});
    m_index_by_name.insert(name, index);
    return index;
}

// Frees the slot for reuse under another name. Handler lists that still mention the index are not
// touched here; removeGroupNow drops them after this call.
void World::GroupContainer::remove(const lyr::String& name)
{
    auto it = m_index_by_name.find(name);
    if (it == m_index_by_name.end()) {
        return;
    }
    const unsigned int index = it->second;
    m_index_by_name.erase(it);
    m_free_slots.push_back(index);
    if (m_slots[index].m_active) {
        m_slots[index].m_group.clear();
        m_slots[index].m_active = false;
    }
}

lyr::Maybe<unsigned int> World::GroupContainer::getLocation(const lyr::String& name) const
{
    if (auto it = m_index_by_name.find(name); it != m_index_by_name.end()) {
        return it->second;
    }
    return {};
}

// Creates the group when the name is new, then records the membership on both sides: the body in
// the group's slots and the group's index in the body's location. For a body already in the group
// both stay as they are, so an index occurs once in a location.
void World::GroupContainer::makeGroupAndAddBody(const lyr::String& name, Body* body, BodyLocation& location)
{
    const unsigned int index = add(name);
    Group& g = m_slots[index].m_group;
    if (!g.getLocation(body).exists()) {
        g.add(body);
        location.m_group_indexes.push_back(index);
    }
}

void World::GroupContainer::clear()
{
    clearBodies();
    m_index_by_name.clear();
    m_free_slots.clear();
    m_slots.clear();
}

// Empties the groups but keeps their names and indexes, so handlers registered for them go on
// matching bodies added later.
void World::GroupContainer::clearBodies()
{
    for (auto& slot : m_slots) {
        if (slot.m_active) {
            slot.m_group.clear();
        }
    }
}

unsigned int World::GroupContainer::groupCount() const
{
    return countActive(m_slots);
}

lyr::Vector<lyr::String> World::GroupContainer::existingGroups() const
{
    lyr::Vector<lyr::Pair<unsigned int, lyr::String>> byIndex;
    for (const auto& entry : m_index_by_name) {
        byIndex.push_back({entry.second, entry.first});
    }
    // Sorting by index gives the names in slot order, not in the order of the map. After adding a,
    // b and c, removing b and adding d, the result is a, d, c, as d takes over slot 1.
    std::sort(byIndex.begin(), byIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lyr::Vector<lyr::String> names;
    for (const auto& entry : byIndex) {
        names.push_back(entry.second);
    }
    return names;
}

// GlobalBodyContainer

World::BodyLocation& World::GlobalBodyContainer::add(Body* body)
{
    if (auto it = m_location_by_body.find(body); it != m_location_by_body.end()) {
        return it->second;
    }
    // This reference is the world's own; each group the body joins takes another one, so a body in
    // two groups is held three times.
    body->addRef();
    const unsigned int index = takeSlot(m_slots, m_free_slots, BodyWithActivityFlag{body, true});
    if (m_spare_entries.nodes.empty()) {
        BodyLocation location;
        location.m_index = index;
        m_location_by_body.insert(body, std::move(location));
    } else {
        auto entry = std::move(m_spare_entries.nodes.back());
        m_spare_entries.nodes.pop_back();
        entry.key() = body;
        entry.mapped().m_index = index;
        // The reused node still lists the groups of the body it last belonged to.
        entry.mapped().m_group_indexes.clear();
        m_location_by_body.insert(std::move(entry));
    }
    // The reference returned leads into the map entry, so it must not be used once the body has
    // been removed.
    return m_location_by_body.find(body)->second;
}

// Takes the body out of the world's own list. The groups are not touched, so taking it out of them
// is the caller's task.
void World::GlobalBodyContainer::remove(Body* body)
{
    auto it = m_location_by_body.find(body);
    if (it == m_location_by_body.end()) {
        return;
    }
    const unsigned int index = it->second.m_index;
    m_spare_entries.nodes.push_back(m_location_by_body.extract(it));
    m_free_slots.push_back(index);
    if (m_slots[index].m_active) {
        m_slots[index].m_active = false;
        // The body must forget the world before the release, which may destroy it.
        forgetWorld(body);
        releaseBody(body);
    }
}

void World::GlobalBodyContainer::forgetWorld(Body* body) const
{
    // The world's transformer goes with it too; a body in another world keeps that one's.
    if (body->world() == m_world) {
        body->setWorld(nullptr);
    }
}

// A body stays in the world only as long as it is in some group. With group indexes 0 and 3,
// removing 3 leaves it in place, and removing 0 as well takes it out of the world.
void World::GlobalBodyContainer::removeFromGroup(Body* body, unsigned int index)
{
    BodyLocation* loc = location(body);
    if (!loc) {
        return;
    }
    loc->m_group_indexes.removeAll(index);
    if (loc->m_group_indexes.empty()) {
        remove(body);
    }
}

// The result is a reference, so an unknown body is answered with a shared empty vector that
// outlives the call.
const lyr::Vector<unsigned int>& World::GlobalBodyContainer::getGroupLocations(Body* body) const
{
    static const lyr::Vector<unsigned int> none;
    auto it = m_location_by_body.find(body);
    return it == m_location_by_body.end() ? none : it->second.m_group_indexes;
}

World::BodyLocation* World::GlobalBodyContainer::location(Body* body)
{
    auto it = m_location_by_body.find(body);
    return it == m_location_by_body.end() ? nullptr : &it->second;
}

// Works like Group::clear, but each body also forgets this world before its reference is given
// back.
void World::GlobalBodyContainer::clear()
{
    lyr::Vector<BodyWithActivityFlag> slots;
    slots.swap(m_slots);
    m_location_by_body.clear();
    m_spare_entries.nodes.clear();
    m_free_slots.clear();
    for (const auto& slot : slots) {
        if (slot.m_active) {
            forgetWorld(slot.m_body);
            releaseBody(slot.m_body);
        }
    }
}

lyr::Vector<Body*> World::GlobalBodyContainer::activeBodies() const
{
    return activeIn(m_slots);
}

unsigned int World::GlobalBodyContainer::bodyCount() const
{
    return countActive(m_slots);
}

void World::GlobalBodyContainer::setSamplingCount(int count)
{
    performAction([count](Body* b) { b->setSamplingCount(count); });
}

void World::GlobalBodyContainer::trySetTransformer()
{
    performAction([](Body* b) { b->trySetTransformer(); });
}

void World::GlobalBodyContainer::buildBodyCaches(double dt)
{
    performAction([dt](Body* b) { b->buildCaches(dt); });
}

void World::GlobalBodyContainer::stepPositionsAndVelocities(double dt)
{
    performAction([dt](Body* b) { b->stepPositionsAndVelocities(dt); });
}

void World::GlobalBodyContainer::stepDiscreteChangingValues(double dt)
{
    performAction([dt](Body* b) { b->stepDiscreteChangingValues(dt); });
}

// GlobalHandlerList

template <typename Drop>
void World::GlobalHandlerList::deleteListsIf(Drop drop)
{
    // The index advances only when nothing was removed, since the next list moves into the freed
    // place.
    for (size_t i = 0; i < m_lists.size();) {
        if (drop(m_lists[i])) {
            HandlerVector* handlers = m_lists[i].m_handlers;
            // The entry leaves m_lists before its handlers are released, so code run by a
            // handler's destructor does not meet a list that is half released.
            m_lists.removeAt(i);
            for (BasicCollisionHandler* h : *handlers) {
                h->delRef();
            }
            delete handlers;
        } else {
            ++i;
        }
    }
}

// Lists are keyed by the ordered pair of indexes: (1, 2) and (2, 1) are separate lists. A handler
// occurs at most once in a list and is referenced once for each list that holds it.
void World::GlobalHandlerList::add(unsigned int index1, unsigned int index2, BasicCollisionHandler* handler)
{
    for (HandlerList& list : m_lists) {
        if (list.m_group1 == index1 && list.m_group2 == index2) {
            if (std::find(list.m_handlers->begin(), list.m_handlers->end(), handler) != list.m_handlers->end()) {
                return;
            }
            handler->addRef();
            list.m_handlers->push_back(handler);
            return;
        }
    }
    handler->addRef();
    // A list is created together with its first handler and deleted with its last one, so no empty
    // list stays behind.
    m_lists.push_back(HandlerList{index1, index2, new HandlerVector{handler}});
}

void World::GlobalHandlerList::remove(unsigned int index1, unsigned int index2, BasicCollisionHandler* handler)
{
    for (size_t i = 0; i < m_lists.size(); ++i) {
        HandlerList& list = m_lists[i];
        if (list.m_group1 != index1 || list.m_group2 != index2) {
            continue;
        }
        auto it = std::find(list.m_handlers->begin(), list.m_handlers->end(), handler);
        if (it != list.m_handlers->end()) {
            list.m_handlers->erase(it);
            handler->delRef();
            if (list.m_handlers->empty()) {
                delete list.m_handlers;
                m_lists.removeAt(i);
            }
        }
        // There is at most one list for a pair, so the search ends at the first match whether or
        // not the handler was in it.
        return;
    }
}

// Gives back one reference for each list the handler was in. Once the last of them is gone, the
// pointer is only compared in the remaining lists, not followed.
void World::GlobalHandlerList::remove(BasicCollisionHandler* handler)
{
    for (size_t i = 0; i < m_lists.size();) {
        HandlerList& list = m_lists[i];
        auto it = std::find(list.m_handlers->begin(), list.m_handlers->end(), handler);
        if (it != list.m_handlers->end()) {
            list.m_handlers->erase(it);
            handler->delRef();
            if (list.m_handlers->empty()) {
                delete list.m_handlers;
                m_lists.removeAt(i);
                continue;
            }
        }
        ++i;
    }
}

void World::GlobalHandlerList::clear()
{
    deleteListsIf([](const HandlerList&) { return true; });
}

void World::GlobalHandlerList::clearForGroups(unsigned int index1, unsigned int index2)
{
    // The order of the indexes matters: handlers registered for (2, 1) survive a call for (1, 2).
    deleteListsIf([=](const HandlerList& l) { return l.m_group1 == index1 && l.m_group2 == index2; });
}

void World::GlobalHandlerList::removeHandlersFor(unsigned int index)
{
    deleteListsIf([=](const HandlerList& l) { return l.m_group1 == index || l.m_group2 == index; });
}

// A handler registered for two pairs counts twice here, while handlers() lists it once.
unsigned int World::GlobalHandlerList::totalHandlerCount() const
{
    unsigned int n = 0;
    for (const HandlerList& list : m_lists) {
        n += static_cast<unsigned int>(list.m_handlers->size());
    }
    return n;
}

unsigned int World::GlobalHandlerList::totalHandlerCount(unsigned int index1, unsigned int index2) const
{
    unsigned int n = 0;
    for (const HandlerList& list : m_lists) {
        if (list.m_group1 == index1 && list.m_group2 == index2) {
            n += static_cast<unsigned int>(list.m_handlers->size());
        }
    }
    return n;
}

unsigned int World::GlobalHandlerList::totalHandlerOccurrences(BasicCollisionHandler* handler) const
{
    unsigned int n = 0;
    for (const HandlerList& list : m_lists) {
        n += std::find(list.m_handlers->begin(), list.m_handlers->end(), handler) != list.m_handlers->end() ? 1 : 0;
    }
    return n;
}

unsigned int World::GlobalHandlerList::totalHandlerOccurrences(unsigned int index1, unsigned int index2,
                                                               BasicCollisionHandler* handler) const
{
    unsigned int n = 0;
    for (const HandlerList& list : m_lists) {
        if (list.m_group1 == index1 && list.m_group2 == index2 &&
            std::find(list.m_handlers->begin(), list.m_handlers->end(), handler) != list.m_handlers->end()) {
            ++n;
        }
    }
    return n;
}

World::HandlerVector World::GlobalHandlerList::handlers(unsigned int index1, unsigned int index2) const
{
    for (const HandlerList& list : m_lists) {
        if (list.m_group1 == index1 && list.m_group2 == index2) {
            return *list.m_handlers;
        }
    }
    return {};
}

World::HandlerVector World::GlobalHandlerList::handlers() const
{
    HandlerVector result;
    for (const HandlerList& list : m_lists) {
        for (BasicCollisionHandler* h : *list.m_handlers) {
            // The search through the result keeps the order of first occurrence and drops the
            // repeats of a handler shared by several pairs.
            if (std::find(result.begin(), result.end(), h) == result.end()) {
                result.push_back(h);
            }
        }
    }
    return result;
}

// Locking

/// An immediate change: the world lock and the locked flag for its duration, both restored on any way out.
class World::ChangeBracket
{
public:
    explicit ChangeBracket(World* world) : m_world(world), m_lock(&world->m_world_lock)
    {
        lyr::ScopedLock flagLock(&world->m_is_locked_lock);
        // Restoring the old value rather than false lets brackets nest: an inner one leaves the
        // flag set for the outer one.
        m_previous = world->m_is_locked;
        world->m_is_locked = true;
    }
    // Runs before m_lock is destroyed, so the flag is reset while the world lock is still held.
    ~ChangeBracket() { m_world->setIsLockedFlag(m_previous); }
    ChangeBracket(const ChangeBracket&) = delete;
    ChangeBracket& operator=(const ChangeBracket&) = delete;

private:
    World* m_world;
    lyr::ScopedLock m_lock;
    bool m_previous = false;
};

/// A running step: the world lock, the locked flag and the stepping thread, all given back on any way out
/// (a handler or the solver may throw). begin() queues the step instead when another one is running.
class World::StepScope
{
public:
    // Takes the world lock only; the flag is left alone until begin has made sure that no other
    // step is running.
    explicit StepScope(World* world) : m_world(world), m_lock(&world->m_world_lock) {}
    bool begin(const QueuedCommand& step)
    {
        if (m_world->deferredDuringStep(step)) {
            return false;
        }
        lyr::ScopedLock flagLock(&m_world->m_is_locked_lock);
        m_world->m_is_locked = true;
        // The thread id is what makes deferredDuringStep queue a change; the flag alone only
        // steers queuedOr.
        m_world->m_stepping_thread = std::this_thread::get_id();
        m_begun = true;
        return true;
    }
    // When a handler throws, Unlocked has already taken the world lock back by the time this runs,
    // so the events are cleared under it.
    ~StepScope()
    {
        // A scope whose begin queued the step must not reset the flag and thread of the step that
        // is running.
        if (!m_begun) {
            return;
        }
        m_world->m_events.clear();
        lyr::ScopedLock flagLock(&m_world->m_is_locked_lock);
        m_world->m_is_locked = false;
        m_world->m_stepping_thread = std::thread::id();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    World* m_world;
    lyr::ScopedLock m_lock;
    bool m_begun = false;
};

namespace
{
/// Lets a held lock go for a block and takes it back on any way out.
class Unlocked
{
public:
    // The calling thread has to hold the mutex exactly once; with a nested hold, one unlock would
    // not let other threads in.
    explicit Unlocked(lyr::Mutex* mutex) : m_mutex(mutex) { m_mutex->unlock(); }
    ~Unlocked() { m_mutex->lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    lyr::Mutex* m_mutex;
};
} // namespace

// The answer can be out of date as soon as this returns, so the immediate methods test for a
// running step again under the world lock.
bool World::isLockedForChanges()
{
    lyr::ScopedLock lock(&m_is_locked_lock);
    return m_is_locked;
}

void World::setIsLockedFlag(bool flag)
{
    lyr::ScopedLock lock(&m_is_locked_lock);
    m_is_locked = flag;
}

// Takes no references itself. retainCommand must come first, since another thread may perform and
// release the command as soon as it is in the queue.
void World::addCommand(const QueuedCommand& command)
{
    lyr::ScopedLock lock(&m_queued_commands_lock);
    m_queued_commands->push_back(command);
}

namespace
{
// The references keep the body and handler alive until the command has been performed or dropped,
// when releaseCommand gives them back.
void retainCommand(const World::QueuedCommand& c)
{
    if (c.m_body) {
        static_cast<lyr::Object*>(c.m_body)->addRef();
    }
    if (c.m_handler) {
        c.m_handler->addRef();
    }
}

World::QueuedCommand command(World::QueuedCommandType type, Body* body = nullptr,
                             BasicCollisionHandler* handler = nullptr, const lyr::String& g1 = lyr::String(),
                             const lyr::String& g2 = lyr::String(), double dt = 0.0)
{
    World::QueuedCommand c;
    c.m_type = type;
    c.m_body = body;
    c.m_handler = handler;
    c.m_group1 = g1;
    c.m_group2 = g2;
    c.m_time_step = dt;
    return c;
}
} // namespace

void World::releaseCommand(const QueuedCommand& c)
{
    if (c.m_body) {
        releaseBody(c.m_body);
    }
    if (c.m_handler) {
        c.m_handler->delRef();
    }
}

// Returns true when the change is in the queue and the caller must do nothing more. Callers hold
// the world lock, which a step needs in order to begin, so after a false answer no step can start
// until they let that lock go.
bool World::deferredDuringStep(const QueuedCommand& c)
{
    {
        lyr::ScopedLock lock(&m_is_locked_lock);
        // A default thread id means that no step is running.
        if (m_stepping_thread == std::thread::id()) {
            return false;
        }
    }
    // A step is running its handlers (on this thread or another): acting now would clear the step's flag
    // or free the handler lists and bodies its events point to.
    retainCommand(c);
    addCommand(c);
    return true;
}

template <typename Now>
void World::queuedOr(const QueuedCommand& c, Now now)
{
    // The flag is set by changes as well as by steps, so a call made from a destructor in the
    // middle of a change is queued too. If a step begins between this test and now(), the method
    // called there queues the command itself.
    if (!isLockedForChanges()) {
        now();
        return;
    }
    retainCommand(c);
    addCommand(c);
}

void World::performQueuedCommands()
{
    lyr::Vector<QueuedCommand> commands;
    {
        lyr::ScopedLock lock(&m_queued_commands_lock);
        if (m_queued_commands->empty()) {
            return;
        }
        commands.swap(*m_queued_commands);
    }
    // Run without the queue lock: commands queued meanwhile, from any thread, wait for the next run.
    size_t i = 0;
    try {
        for (; i < commands.size(); ++i) {
            perform(commands[i]);
            releaseCommand(commands[i]);
        }
    } catch (...) {
        // The command that threw and those after it are dropped, but their references still have
        // to be given back; the earlier ones were released as they finished.
        for (size_t j = i; j < commands.size(); ++j) {
            releaseCommand(commands[j]);
        }
        throw;
    }
}

// Calls the immediate forms, which take the world lock one at a time, so another thread can act
// between two queued commands.
void World::perform(const QueuedCommand& c)
{
    switch (c.m_type) {
    case WQCT_AddBody: addBodyNow(c.m_body); break;
    case WQCT_RemoveBody: removeBodyNow(c.m_body); break;
    case WQCT_ClearBodies: clearBodiesNow(); break;
    case WQCT_AddBodyToGroup: addBodyToGroupNow(c.m_group1, c.m_body); break;
    case WQCT_RemoveBodyFromGroup: removeBodyFromGroupNow(c.m_group1, c.m_body); break;
    case WQCT_AddGroup: addGroupNow(c.m_group1); break;
    case WQCT_RemoveGroup: removeGroupNow(c.m_group1); break;
    case WQCT_ClearGroup: clearGroupNow(c.m_group1); break;
    case WQCT_ClearGroups: clearGroupsNow(); break;
    case WQCT_AddHandler: addHandlerNow(c.m_group1, c.m_group2, c.m_handler); break;
    case WQCT_RemoveHandlerFromGroups: removeHandlerFromGroupsNow(c.m_group1, c.m_group2, c.m_handler); break;
    case WQCT_RemoveHandler: removeHandlerNow(c.m_handler); break;
    case WQCT_ClearHandlers: clearHandlersNow(); break;
    case WQCT_ClearHandlersForGroups: clearHandlersForGroupsNow(c.m_group1, c.m_group2); break;
    case WQCT_Clear: clearNow(); break;
    case WQCT_Step: stepNow(c.m_time_step); break;
    }
}

// Construction

World::World()
    : m_transformer(new CircleToHullTransformer(*CircleToHullTransformer::ref())),
      m_detector(new SimpleCollisionDetector()), m_bodies(this), m_queued_commands(new lyr::Vector<QueuedCommand>())
{
    // The detector is shared by reference counting, while the transformer is a copy that belongs
    // to this world and is freed with delete.
    m_detector->addRef();
}

World::~World()
{
    delete m_transformer;
    m_transformer = nullptr;
    m_detector->delRef();
    m_groups.clear();
    m_handler_lists.clear();
    m_bodies.clear();
    // Commands still waiting are not performed, but the references taken when they were queued
    // must be returned.
    for (const QueuedCommand& c : *m_queued_commands) {
        releaseCommand(c);
    }
    delete m_queued_commands;
}

// Immediate changes

void World::addGroupNow(const lyr::String& group)
{
    // The world lock comes before the test for a running step, so that none can begin between the
    // test and the change; the other immediate methods keep the same order. The bracket takes the
    // lock a second time, so the mutex has to allow nested locking by one thread.
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_AddGroup, nullptr, nullptr, group))) {
        return;
    }
    ChangeBracket bracket(this);
    m_groups.add(group);
}

void World::removeGroupNow(const lyr::String& group)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_RemoveGroup, nullptr, nullptr, group))) {
        return;
    }
    // Clearing first takes the bodies that are in no other group out of the world. m_groups.remove
    // alone would leave the freed index in their locations.
    clearGroupNow(group);
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    if (index.exists()) {
        m_groups.remove(group);
        // The index may be given to the next new group, which would otherwise inherit these
        // handlers.
        m_handler_lists.removeHandlersFor(index.value());
    }
}

void World::clearGroupNow(const lyr::String& group)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_ClearGroup, nullptr, nullptr, group))) {
        return;
    }
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    if (!index.exists()) {
        return;
    }
    Group& g = m_groups.group(index.value());
    lyr::Vector<BodyWithActivityFlag> slots;
    slots.swap(g.m_slots);
    g.m_slot_by_body.clear();
    g.m_free_slots.clear();
    for (const auto& slot : slots) {
        if (slot.m_active) {
            // The group's reference is given back after this call, so the body is still alive
            // while its location is updated.
            m_bodies.removeFromGroup(slot.m_body, index.value());
            releaseBody(slot.m_body);
        }
    }
}

void World::clearGroupsNow()
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_ClearGroups))) {
        return;
    }
    ChangeBracket bracket(this);
    // The three are emptied together: handler lists and body locations refer to groups by index,
    // and the indexes start again from 0 afterwards.
    m_groups.clear();
    m_bodies.clear();
    m_handler_lists.clear();
}

void World::clearNow()
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_Clear))) {
        return;
    }
    clearGroupsNow();
}

void World::addBodyToGroupNow(const lyr::String& group, Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!body || deferredDuringStep(command(WQCT_AddBodyToGroup, body, nullptr, group))) {
        return;
    }
    ChangeBracket bracket(this);
    BodyLocation* location = m_bodies.location(body);
    // A new body gets the detector's sampling count and its world once, on entering its first
    // group; further groups only add an index.
    if (!location) {
        location = &m_bodies.add(body);
        body->setSamplingCount(m_detector->sampleCount());
        body->setWorld(this);
    }
    m_groups.makeGroupAndAddBody(group, body, *location);
}

void World::addBodyNow(Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!body || deferredDuringStep(command(WQCT_AddBody, body))) {
        return;
    }
    // Each body joins this common group and, if it has a user object, the group named after that
    // object's class, so handlers can be registered for pairs of class names.
    addBodyToGroupNow("p2d::Body", body);
    if (lyr::Object* user = body->userObject()) {
        addBodyToGroupNow(user->metaData()->name(), body);
    }
}

void World::removeBodyFromGroupNow(const lyr::String& group, Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!body || deferredDuringStep(command(WQCT_RemoveBodyFromGroup, body, nullptr, group))) {
        return;
    }
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    if (!index.exists() || !m_bodies.location(body)) {
        return;
    }
    // The world's own reference keeps the body alive after the group lets it go, until
    // removeFromGroup has dealt with its location.
    m_groups.group(index.value()).remove(body);
    m_bodies.removeFromGroup(body, index.value());
}

void World::removeBodyNow(Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!body || deferredDuringStep(command(WQCT_RemoveBody, body))) {
        return;
    }
    ChangeBracket bracket(this);
    BodyLocation* location = m_bodies.location(body);
    if (!location) {
        return;
    }
    // The groups come first because m_bodies.remove takes the location away, and with it the list
    // of indexes being read here.
    for (unsigned int index : location->m_group_indexes) {
        m_groups.group(index).remove(body);
    }
    m_bodies.remove(body);
}

void World::clearBodiesNow()
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_ClearBodies))) {
        return;
    }
    ChangeBracket bracket(this);
    // The groups still hold their references at this point, so the bodies last at least until the
    // next line. Group names and handlers stay registered.
    m_bodies.clear();
    m_groups.clearBodies();
}

void World::addHandlerNow(const lyr::String& group1, const lyr::String& group2, BasicCollisionHandler* handler)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!handler || deferredDuringStep(command(WQCT_AddHandler, nullptr, handler, group1, group2))) {
        return;
    }
    // Keep the handler alive across the three brackets even if it starts without owners.
    lyr::Ref<BasicCollisionHandler> keep(handler);
    {
        ChangeBracket bracket(this);
        // A missing group is created empty, so a handler can be registered before the first body
        // arrives.
        m_groups.add(group1);
    }
    {
        ChangeBracket bracket(this);
        m_groups.add(group2);
    }
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    if (i1.exists() && i2.exists()) {
        m_handler_lists.add(i1.value(), i2.value(), handler);
    }
}

void World::removeHandlerFromGroupsNow(const lyr::String& group1, const lyr::String& group2,
                                       BasicCollisionHandler* handler)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!handler ||
        deferredDuringStep(command(WQCT_RemoveHandlerFromGroups, nullptr, handler, group1, group2))) {
        return;
    }
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    if (i1.exists() && i2.exists()) {
        m_handler_lists.remove(i1.value(), i2.value(), handler);
    }
}

void World::removeHandlerNow(BasicCollisionHandler* handler)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (!handler || deferredDuringStep(command(WQCT_RemoveHandler, nullptr, handler))) {
        return;
    }
    ChangeBracket bracket(this);
    m_handler_lists.remove(handler);
}

void World::clearHandlersForGroupsNow(const lyr::String& group1, const lyr::String& group2)
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_ClearHandlersForGroups, nullptr, nullptr, group1, group2))) {
        return;
    }
    ChangeBracket bracket(this);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    if (i1.exists() && i2.exists()) {
        m_handler_lists.clearForGroups(i1.value(), i2.value());
    }
}

void World::clearHandlersNow()
{
    lyr::ScopedLock lock(&m_world_lock);
    if (deferredDuringStep(command(WQCT_ClearHandlers))) {
        return;
    }
    ChangeBracket bracket(this);
    m_handler_lists.clear();
}

// Queued changes

void World::addGroup(const lyr::String& group)
{
    // The lambda may capture by reference because queuedOr calls it before returning or not at
    // all; a queued call is replayed from the command alone. The methods below follow the same
    // pattern.
    queuedOr(command(WQCT_AddGroup, nullptr, nullptr, group), [&] { addGroupNow(group); });
}

void World::removeGroup(const lyr::String& group)
{
    queuedOr(command(WQCT_RemoveGroup, nullptr, nullptr, group), [&] { removeGroupNow(group); });
}

void World::clearGroup(const lyr::String& group)
{
    queuedOr(command(WQCT_ClearGroup, nullptr, nullptr, group), [&] { clearGroupNow(group); });
}

void World::clearGroups()
{
    queuedOr(command(WQCT_ClearGroups), [&] { clearGroupsNow(); });
}

void World::clear()
{
    queuedOr(command(WQCT_Clear), [&] { clearNow(); });
}

void World::addBodyToGroup(const lyr::String& group, Body* body)
{
    queuedOr(command(WQCT_AddBodyToGroup, body, nullptr, group), [&] { addBodyToGroupNow(group, body); });
}

void World::addBody(Body* body)
{
    queuedOr(command(WQCT_AddBody, body), [&] { addBodyNow(body); });
}

void World::removeBodyFromGroup(const lyr::String& group, Body* body)
{
    queuedOr(command(WQCT_RemoveBodyFromGroup, body, nullptr, group), [&] { removeBodyFromGroupNow(group, body); });
}

void World::removeBody(Body* body)
{
    queuedOr(command(WQCT_RemoveBody, body), [&] { removeBodyNow(body); });
}

void World::clearBodies()
{
    queuedOr(command(WQCT_ClearBodies), [&] { clearBodiesNow(); });
}

BasicCollisionHandler* World::addHandler(const lyr::String& group1, const lyr::String& group2,
                                         BasicCollisionHandler* handler)
{
    queuedOr(command(WQCT_AddHandler, nullptr, handler, group1, group2), [&] { addHandlerNow(group1, group2, handler); });
    // Returned at once, though the handler may still be waiting in the queue and not yet be found
    // by queries.
    return handler;
}

BasicCollisionHandler* World::addHandler(const lyr::String& group1, const lyr::String& group2,
                                         const CollisionCallback& callback)
{
    return addHandler(group1, group2, new UntypedCollisionHandler(callback));
}

void World::removeHandlerFromGroups(const lyr::String& group1, const lyr::String& group2,
                                    BasicCollisionHandler* handler)
{
    queuedOr(command(WQCT_RemoveHandlerFromGroups, nullptr, handler, group1, group2), [&] { removeHandlerFromGroupsNow(group1, group2, handler); });
}

void World::removeHandler(BasicCollisionHandler* handler)
{
    queuedOr(command(WQCT_RemoveHandler, nullptr, handler), [&] { removeHandlerNow(handler); });
}

void World::clearHandlersForGroups(const lyr::String& group1, const lyr::String& group2)
{
    queuedOr(command(WQCT_ClearHandlersForGroups, nullptr, nullptr, group1, group2), [&] { clearHandlersForGroupsNow(group1, group2); });
}

void World::clearHandlers()
{
    queuedOr(command(WQCT_ClearHandlers), [&] { clearHandlersNow(); });
}

void World::step(double dt)
{
    // Tested here as well as in stepNow, so that a bad length is reported at the call and does not
    // enter the queue.
    if (refusedStep(dt)) {
        return;
    }
    queuedOr(command(WQCT_Step, nullptr, nullptr, lyr::String(), lyr::String(), dt), [&] { stepNow(dt); });
}

// The step

void World::stepNow(double dt)
{
    if (refusedStep(dt)) {
        return;
    }
    const QueuedCommand step = command(WQCT_Step, nullptr, nullptr, lyr::String(), lyr::String(), dt);
    if (m_world_lock.heldByCurrentThread()) {
        // Asked for by code the world runs under its lock (a released handler's or body's destructor, in the
        // middle of a change): it waits for the next step, as the handlers run without the world lock and the
        // lock's holder has not finished.
        retainCommand(step);
        addCommand(step);
        return;
    }
    {
        // A handler that asks for a step gets here without holding the world lock; its step is
        // queued and performed once the current one has ended.
        lyr::ScopedLock lock(&m_world_lock);
        if (deferredDuringStep(step)) {
            return;
        }
    }
    // Both runs of the queue lie outside the StepScope, since inside it deferredDuringStep would
    // put the commands straight back. This run lets pending changes take part in the step; the one
    // at the end deals with what was asked for meanwhile.
    performQueuedCommands();
    {
        // This is the thread's only hold on the world lock, because a caller that already held it
        // was turned away above. Unlocked depends on that.
        StepScope scope(this);
        if (!scope.begin(step)) {
            return;
        }
        m_time_step = dt;
        m_bodies.buildBodyCaches(dt);
        m_events.clear();
        findEvents(m_events);
        // std::sort does not keep the order of equal elements, so m_index decides ties. Events
        // found at times 0.5, 0.2 and 0.5 are handled in the order 1, 0, 2.
        std::sort(m_events.begin(), m_events.end(), [](const EventWithCallback& a, const EventWithCallback& b) {
            if (a.m_event.m_time != b.m_event.m_time) {
                return a.m_event.m_time < b.m_event.m_time;
            }
            return a.m_index < b.m_index;
        });
        {
            // The handlers run script code, whose lock other threads hold while they query or change this world:
            // they run without the world lock. Every change meanwhile, from any thread, is queued until the step
            // ends, so the events' bodies and handler lists stay as they are.
            Unlocked unlocked(&m_world_lock);
            for (const EventWithCallback& e : m_events) {
                for (size_t i = 0; i < e.m_handlers->size(); ++i) {
                    (*e.m_handlers)[i]->invoke(e.m_event);
                }
            }
        }
        m_events.clear();
        // The bodies move after the handlers have run, so the handlers see them as they were
        // before the movement.
        m_bodies.stepPositionsAndVelocities(dt);
        m_bodies.stepDiscreteChangingValues(dt);
    }
    performQueuedCommands();
}

void World::findEvent(lyr::Vector<EventWithCallback>& events, HandlerList& list)
{
    if (list.m_group1 >= m_groups.m_slots.size() || list.m_group2 >= m_groups.m_slots.size()) {
        return;
    }
    GroupWithActivityFlag& g1 = m_groups.m_slots[list.m_group1];
    GroupWithActivityFlag& g2 = m_groups.m_slots[list.m_group2];
    if (!g1.m_active || !g2.m_active || g1.m_group.m_slots.empty()) {
        return;
    }
    const double dt = m_time_step;
    const bool same = list.m_group1 == list.m_group2;
    for (size_t i = 0; i < g1.m_group.m_slots.size(); ++i) {
        // Within one group j starts after i, so three bodies give the pairs (0, 1), (0, 2) and (1,
        // 2). For two groups all combinations are tried, and two bodies that are both in both
        // groups are tested in either order.
        for (size_t j = same ? i + 1 : 0; j < g2.m_group.m_slots.size(); ++j) {
            const BodyWithActivityFlag& s1 = g1.m_group.m_slots[i];
            const BodyWithActivityFlag& s2 = g2.m_group.m_slots[j];
            if (!s1.m_active || !s2.m_active || s1.m_body == s2.m_body) {
                continue;
            }
            Body* b1 = s1.m_body;
            Body* b2 = s2.m_body;
            if (b1->isGhost() || b2->isGhost()) {
                continue;
            }
            b1->setTimeStep(dt);
            b2->setTimeStep(dt);
            const lyr::Maybe<double> t = m_detector->collides(b1, b2, dt);
            if (t.exists()) {
                EventWithCallback e;
                e.m_event = BasicCollisionEvent(b1, b2, t.value());
                // Borrowed from the list, not copied. The pointer stays good because changes to
                // the lists are queued while the step runs.
                e.m_handlers = list.m_handlers;
                e.m_index = events.size();
                events.push_back(e);
            }
        }
    }
}

void World::findEvents(lyr::Vector<EventWithCallback>& events)
{
    for (HandlerList& list : m_handler_lists.m_lists) {
        if (list.m_handlers) {
            findEvent(events, list);
        }
    }
}

// Queries

unsigned int World::totalBodyCount()
{
    // Queries take the world lock and ignore the locked flag, so handlers and other threads can
    // call them while the handlers run, when the step has let that lock go.
    lyr::ScopedLock lock(&m_world_lock);
    return m_bodies.bodyCount();
}

unsigned int World::totalGroupCount()
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_groups.groupCount();
}

bool World::isBodyInWorld(Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_bodies.location(body) != nullptr;
}

bool World::doesGroupExists(const lyr::String& group)
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_groups.getLocation(group).exists();
}

bool World::isInGroup(const lyr::String& group, Body* body)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    return index.exists() && m_groups.group(index.value()).getLocation(body).exists();
}

unsigned int World::amountOfBodiesInGroup(const lyr::String& group)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    return index.exists() ? m_groups.group(index.value()).bodyCount() : 0;
}

lyr::Vector<Body*> World::allBodies()
{
    lyr::ScopedLock lock(&m_world_lock);
    // These are bare pointers: a caller that keeps them needs references of its own, as a later
    // removal may destroy the bodies.
    return m_bodies.activeBodies();
}

lyr::Vector<Body*> World::allBodiesInGroup(const lyr::String& group)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> index = m_groups.getLocation(group);
    return index.exists() ? m_groups.group(index.value()).activeBodies() : lyr::Vector<Body*>();
}

lyr::Vector<lyr::String> World::existingGroups()
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_groups.existingGroups();
}

unsigned int World::amountOfHandlers()
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_handler_lists.totalHandlerCount();
}

unsigned int World::amountOfHandlersForGroups(const lyr::String& group1, const lyr::String& group2)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    return i1.exists() && i2.exists() ? m_handler_lists.totalHandlerCount(i1.value(), i2.value()) : 0;
}

unsigned int World::totalHandlerOccurrences(BasicCollisionHandler* handler)
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_handler_lists.totalHandlerOccurrences(handler);
}

bool World::isHandlerInWorld(BasicCollisionHandler* handler)
{
    return totalHandlerOccurrences(handler) != 0;
}

unsigned int World::totalHandlerOccurrencesInGroups(const lyr::String& group1, const lyr::String& group2,
                                                    BasicCollisionHandler* handler)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    if (!i1.exists() || !i2.exists()) {
        return 0;
    }
    return m_handler_lists.totalHandlerOccurrences(i1.value(), i2.value(), handler) != 0 ? 1 : 0;
}

bool World::isHandlerInGroups(const lyr::String& group1, const lyr::String& group2, BasicCollisionHandler* handler)
{
    return totalHandlerOccurrencesInGroups(group1, group2, handler) != 0;
}

lyr::Vector<BasicCollisionHandler*> World::allHandlers()
{
    lyr::ScopedLock lock(&m_world_lock);
    return m_handler_lists.handlers();
}

lyr::Vector<BasicCollisionHandler*> World::allHandlersForGroups(const lyr::String& group1, const lyr::String& group2)
{
    lyr::ScopedLock lock(&m_world_lock);
    const lyr::Maybe<unsigned int> i1 = m_groups.getLocation(group1);
    const lyr::Maybe<unsigned int> i2 = m_groups.getLocation(group2);
    if (!i1.exists() || !i2.exists()) {
        return {};
    }
    return m_handler_lists.handlers(i1.value(), i2.value());
}

// Settings

void World::setDetector(CollisionDetector* detector)
{
    if (!detector || detector == m_detector) {
        return;
    }
    // The new detector is referenced before the old one is released. Bodies already in the world
    // then get its sampling count, as new ones do in addBodyToGroupNow.
    detector->addRef();
    m_detector->delRef();
    m_detector = detector;
    m_bodies.setSamplingCount(m_detector->sampleCount());
}

// The world takes ownership and later frees the transformer with delete, so it must come from new
// and belong to no other world. Passing the current one changes nothing, which keeps it from being
// deleted while still in use.
void World::setTransformer(CircleToHullTransformer* transformer)
{
    if (!transformer || transformer == m_transformer) {
        return;
    }
    delete m_transformer;
    m_transformer = transformer;
    m_bodies.trySetTransformer();
}

} // namespace lyr::p2d
