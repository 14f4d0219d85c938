/*
 * Plays one animation on one object, both found lazily through links or set directly. The first
 * process() call checks that they fit, saves the object's states in a cache shared through
 * Animations, compiles the state command and applies the start time; later calls turn the timer
 * into an animation time and apply it, until finish() or cancel() ends the run. The flags
 * m_started, m_paused, m_finished and m_valid carry the run from call to call. A finished instance
 * ignores process() until clearFinished() or restart() makes it ready again. Saved states are
 * counted, so each save has to be matched by one restoreObjectState().
 */
#include "animations/animationsinstance.h"

#include "animations/animationsanimations.h"
#include "animations/bodyaccess.h"
#include "animations/setstate.h"
#include "db/dbtable.h"
#include "db/schema.h"

#include <algorithm>

namespace lyr::animations
{

Instance::Instance() = default;

Instance::Instance(const Instance& other) : Process(other)
{
    *this = other;
}

Instance& Instance::operator=(const Instance& other)
{
    // Further down, the old shape, commands and callbacks are let go before the other's are
    // copied, which would destroy the source if both were the same instance. Saved states and end
    // hooks are not taken over: they belong to the run that registered them.
    if (this == &other) {
        return *this;
    }
    // Links resolve again on first use.
    m_object_link = other.m_object_link;
    setObjectCache(other.m_object);
    m_object_needs_resolving = other.m_object_needs_resolving;
    m_animation_resource.link().setTree(other.m_animation_resource.link().renderer(),
                                        other.m_animation_resource.link().treeName());
    m_renderer_keeper = other.m_renderer_keeper;
    // An animation held without a path was set directly and cannot be looked up again, so the copy
    // shares it. With a path, the copy gets the path and resolves it for itself.
    if (Animation* held = other.m_animation_resource.held(); held && other.m_animation_resource.link().path().empty()) {
        m_animation_resource.attach(held);
    } else {
        m_animation_resource.setPath(other.m_animation_resource.link().path());
    }
    m_animation_db.setDatabase(other.m_animation_db.link().database());
    m_animation_db.setMajorId(other.m_animation_db.link().majorId());
    m_animation_by_name = other.m_animation_by_name;
    m_start_time = other.m_start_time;
    m_paused = other.m_paused;
    m_started = other.m_started;
    m_finished = other.m_finished;
    m_valid = other.m_valid;
    m_restore_on_finish = other.m_restore_on_finish;
    // Not setBody(), which would derive a new shape from the body; the shape is copied from the
    // other instance just below.
    setBodyOnly(other.m_body);
    bodyaccess::destroy(m_shape);
    m_shape = bodyaccess::copy(other.m_shape);
    m_basic_area = other.m_basic_area;
    m_basic_center = other.m_basic_center;
    m_basic_string = other.m_basic_string;

    lyr::Vector<setstate::AbstractSetStateCommand*> commands;
    for (setstate::AbstractSetStateCommand* command : other.m_state_commands) {
        // Null entries are kept, so the commands stay at the same indexes as in the source.
        commands.push_back(command ? command->clone() : nullptr);
    }
    setStateCommands(commands);
    // An owned command is cloned, because each owner deletes its own; one that is not owned is
    // shared, and neither instance deletes it.
    if (other.m_owns_state_command && other.m_state_command) {
        setStateCommand(other.m_state_command->clone(), true);
    } else {
        setStateCommand(other.m_state_command, false);
    }
    clearCallbacks();
    m_start_callbacks.appendClonesOf(other.m_start_callbacks);
    m_end_callbacks.appendClonesOf(other.m_end_callbacks);
    // The timer is not copied: the copy of a playing instance counts its own time from here, and
    // that of a paused one does not count yet.
    m_timer = lyr::PausableTimer();
    if (other.m_started && !other.m_paused) {
        m_timer.start();
    }
    return *this;
}

Instance::~Instance()
{
    // The hooks come first, as they are given this instance and need its object, body and commands
    // still in place.
    runEndHooks();
    // A state still held here is never given back: nobody can reach the cache that counted it.
    if (m_saved_object) {
        m_saved_object->delRef();
        m_saved_object = nullptr;
    }
    clearSetState();
    for (setstate::AbstractSetStateCommand* command : m_state_commands) {
        delete command;
    }
    bodyaccess::destroy(m_shape);
    bodyaccess::release(m_body);
    setObjectCache(nullptr);
}

// --- object and animation --------------------------------------------------------------------

void Instance::setObjectCache(lyr::db::Object* object) const
{
    // The new reference is taken before the old one is released, so setting the same object again
    // cannot destroy it. The member is changed before delRef() as well, since that may run a
    // destructor that looks here.
    if (object) {
        object->addRef();
    }
    lyr::db::Object* old = m_object;
    m_object = object;
    m_object_referenced = object != nullptr;
    if (old) {
        old->delRef();
    }
}

lyr::db::Object* Instance::object() const
{
    if (m_object_needs_resolving) {
        lyr::db::Object* found = m_object_link.get();
        // A failed lookup clears the cached object and leaves the flag set, so the next call tries
        // again; a successful one is kept until the link changes. The caller gets no reference of
        // its own.
        setObjectCache(found);
        if (!found) {
            return nullptr;
        }
        m_object_needs_resolving = false;
    }
    return m_object;
}

Animation* Instance::animation() const
{
    // The flag also covers an animation set directly, which goes through the same resource without
    // a path.
    return m_animation_by_name ? m_animation_resource.get() : m_animation_db.value();
}

void Instance::setAnimation(Animation* animation)
{
    // The empty path marks the animation as set directly: assignment then shares it, and
    // setTreeName() does not look it up again.
    m_animation_resource.link().setPath("");
    m_animation_resource.attach(animation);
    dropCommand();
    m_animation_by_name = true;
}

void Instance::setAnimationName(const lyr::String& name)
{
    m_animation_resource.setPath(name);
    // The compiled command was made by the previous animation, so it must not be used with the new
    // one.
    dropCommand();
    // An empty name hands over to the major id. A record with an empty name and id 9 therefore
    // plays animation 9, whichever field is set first.
    m_animation_by_name = !name.empty();
}

lyr::String Instance::animationName() const
{
    if (!m_animation_by_name) {
        return lyr::String();
    }
    return m_animation_resource.link().path();
}

void Instance::setAnimationMajorId(unsigned long long id)
{
    m_animation_db.setMajorId(id);
    // Zero does not switch the source, so a record with a name and id 0 keeps its name in either
    // order.
    if (id != 0) {
        m_animation_by_name = false;
    }
}

unsigned long long Instance::animationMajorId() const
{
    // Only the source in force is reported: this gives 0 while the name counts, and
    // animationName() is empty while the id does. A stored record so names one animation and not
    // two.
    return m_animation_by_name ? 0 : m_animation_db.link().majorId();
}

void Instance::setObject(lyr::db::Object* object)
{
    m_object_link.setObject(object);
    setObjectCache(object);
    // The object is at hand, so object() returns it without asking the link; a null object stays
    // null in the same way.
    m_object_needs_resolving = false;
    dropCommand();
}

void Instance::setObjectId(unsigned long long id)
{
    // The old object is let go at once, and the new one is looked up when object() is first
    // called, so an id can be set before its record can be found.
    setObjectCache(nullptr);
    m_object_link.setMajorId(id);
    m_object_needs_resolving = true;
    dropCommand();
}

unsigned long long Instance::objectId() const
{
    return m_object_link.majorId();
}

void Instance::setTable(lyr::db::Table* table)
{
    Process::setTable(table);
    lyr::db::Database* database = table ? table->database() : nullptr;
    m_object_link.setDatabase(database);
    // The same id may mean another object in the new database, so the cached one no longer counts.
    m_object_needs_resolving = true;
    m_animation_db.setTable(table);
    m_animation_db.setDatabase(database);
}

void Instance::setTreeName(lyr::Renderer* renderer, const lyr::String& treeName)
{
    // Passing no keeper also lets go of one given earlier.
    setTreeName(renderer, treeName, nullptr);
}

void Instance::setTreeName(lyr::Renderer* renderer, const lyr::String& treeName, lyr::RefCountable* keeper)
{
    Process::setTreeName(renderer, treeName);
    m_animation_resource.link().setTree(renderer, treeName);
    // Holds a reference to the keeper until the tree name is set again or the instance goes.
    m_renderer_keeper = lyr::Ref<lyr::RefCountable>(keeper);
    // An animation set directly (no path) stays.
    if (!m_animation_resource.link().path().empty()) {
        m_animation_resource.setDirty(true);
    }
}

lyr::db::schema::Schema* Instance::basicSchema()
{
    // Built on the first call and shared by all instances. The animation is stored in two fields,
    // of which the getters fill only the one in force.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::db::Object::basicSchema(),
        {{"animation", new lyr::db::MethodPair<Instance, lyr::String>(&Instance::animationName,
                                                                      &Instance::setAnimationName)},
         {"animationmajorid", new lyr::db::MethodPair<Instance, unsigned long long>(
                                  &Instance::animationMajorId, &Instance::setAnimationMajorId)},
         {"object",
          new lyr::db::MethodPair<Instance, unsigned long long>(&Instance::objectId, &Instance::setObjectId)},
         {"starttime", new lyr::db::MethodPair<Instance, double>(&Instance::startTime, &Instance::setStartTime)}});
    return schema;
}

lyr::db::schema::Schema* Instance::schema() const
{
    return basicSchema();
}

// --- callbacks -------------------------------------------------------------------------------

void Instance::addCallbackOnStart(Callback* callback)
{
    m_start_callbacks.add(callback);
}

void Instance::addCallbackOnEnd(Callback* callback)
{
    m_end_callbacks.add(callback);
}

void Instance::removeCallbackOnStart(Callback* callback)
{
    m_start_callbacks.remove(callback);
}

void Instance::removeCallbackOnEnd(Callback* callback)
{
    m_end_callbacks.remove(callback);
}

void Instance::removeCallback(Callback* callback)
{
    removeCallbackOnStart(callback);
    removeCallbackOnEnd(callback);
}

void Instance::clearCallbacksOnStart()
{
    m_start_callbacks.clear();
}

void Instance::clearCallbacksOnEnd()
{
    m_end_callbacks.clear();
}

void Instance::clearCallbacks()
{
    clearCallbacksOnStart();
    clearCallbacksOnEnd();
}

lyr::Mutex*& CallbacksOutside::named()
{
    // One slot for each thread, so groups playing on different threads do not see each other's
    // lock. It is returned by reference, for the caller to set as well as read, and is null while
    // no lock is named.
    thread_local lyr::Mutex* mutex = nullptr;
    return mutex;
}

// Outside the lock of the group that plays the instance, if one does.
void Instance::fireOnStartCallbacks()
{
    m_start_callbacks.fireOutsideNamed();
}

void Instance::fireOnEndCallbacks()
{
    m_end_callbacks.fireOutsideNamed();
}

// --- commands, body, basic values ---------------------------------------------------------------

void Instance::setStateCommand(setstate::AbstractSetStateCommand* command, bool owns)
{
    // The same pointer may be passed again to change only who owns it, so it is not deleted then.
    if (m_owns_state_command && m_state_command != command) {
        delete m_state_command;
    }
    m_state_command = command;
    m_owns_state_command = owns;
}

void Instance::clearSetState()
{
    if (m_owns_state_command) {
        delete m_state_command;
    }
    m_state_command = nullptr;
    m_owns_state_command = false;
}

// Called when the object or the animation changes: the command was compiled for the old pair, and
// start() makes a new one when there is none.
void Instance::dropCommand()
{
    clearSetState();
}

void Instance::setStateCommands(const lyr::Vector<setstate::AbstractSetStateCommand*>& commands)
{
    lyr::Vector<setstate::AbstractSetStateCommand*> old;
    std::swap(old, m_state_commands);
    m_state_commands = commands;
    for (setstate::AbstractSetStateCommand* command : old) {
        // The instance owns the commands in its list. One that appears in both lists lives on:
        // going from A, B to B, C deletes only A.
        if (std::find(commands.begin(), commands.end(), command) == commands.end()) {
            delete command;
        }
    }
}

void Instance::setBodyOnly(p2d::AbstractBody* body)
{
    // Retained before the old one is released, so that setting the same body again does not let go
    // of its last reference. The shape is left alone.
    bodyaccess::retain(body);
    bodyaccess::release(m_body);
    m_body = body;
}

void Instance::setBody(p2d::AbstractBody* body)
{
    setBodyOnly(body);
    // The shape follows the body: the old one goes, and without a body there is none.
    bodyaccess::destroy(m_shape);
    m_shape = body ? bodyaccess::centredShapeOf(body) : nullptr;
}

void Instance::setCollisionShape(p2d::CollisionShape* shape)
{
    // The instance owns its shape, so passing the one it has must not destroy it; it is only
    // centred again, as the caller may have changed it.
    if (shape == m_shape) {
        bodyaccess::centre(m_shape);
        return;
    }
    bodyaccess::destroy(m_shape);
    m_shape = shape;
    bodyaccess::centre(m_shape);
}

void Instance::setBasicArea(const lyr::Rect2D& area)
{
    m_basic_area = area;
    // Kept in step with the area, so code that needs the centre does not work it out on every
    // frame.
    m_basic_center = setstate::centerOf(area);
}

// --- running ---------------------------------------------------------------------------------

void Instance::clearFinished()
{
    m_finished = false;
    // A failed check from an earlier run is forgotten as well; start() makes the check anew. The
    // timer and m_started are not touched, for which restart() is there.
    m_valid = true;
}

void Instance::markAsFinished()
{
    // Sets the flag and fires the callbacks, no more: timer, saved states and end hooks are left
    // to finish() or cancel().
    m_finished = true;
    fireOnEndCallbacks();
}

void Instance::pause()
{
    // Before the start there is no time to hold, so a pause then has no effect and the instance
    // starts on its next frame all the same.
    if (m_started) {
        m_paused = true;
        m_timer.pause();
    }
}

void Instance::resume()
{
    if (m_started) {
        m_paused = false;
        m_timer.resume();
    }
}

void Instance::addedToPipeline()
{
    clearFinished();
}

void Instance::removedFromPipeline()
{
}

void Instance::checkIfValid(Animations*)
{
    Animation* played = animation();
    lyr::db::Object* target = object();
    if (!played || !target) {
        m_valid = false;
        return;
    }
    // Comes before the questions below, so that they are answered for the animation as it will be
    // played.
    played->updateBeforePlaying();
    m_valid = played->valid() && played->applicableTo(target);
}

void Instance::start(Animations* animations)
{
    checkIfValid(animations);
    if (!m_valid) {
        // A run that cannot play still ends properly, with end callbacks and hooks, so whoever
        // waits for it is told. No states were saved for it and m_started stays false, so there is
        // nothing to give back.
        m_finished = true;
        fireOnEndCallbacks();
        runEndHooks();
        return;
    }
    Animation* played = animation();
    // Hooks belong to the run that added them (composites add theirs in their start).
    runEndHooks();
    // The states must be saved before setState() below changes the object, or the changed values
    // would be the ones restored.
    saveStateAndCompile(animations);
    played->start(this);
    played->setState(this, m_start_time);
    m_timer.start();
    // Timer and flag are set before the start callbacks, so a callback can pause or cancel the
    // run; both do nothing on an instance that has not started.
    m_started = true;
    fireOnStartCallbacks();
}

void Instance::saveStateAndCompile(Animations* animations)
{
    Animation* played = animation();
    lyr::db::Object* target = object();
    if (!played) {
        return;
    }
    const lyr::Vector<AbstractSavedObjectStateCreator*>& creators = played->creators();
    // The creators are only called for names the cache does not hold yet, so an object that
    // several instances play on is not saved again with values already changed.
    saveStates(
        animations, target, creators.size(), [&creators](size_t i) -> const lyr::String& { return creators[i]->name(); },
        [&creators, target](size_t i) { return creators[i]->create(target); });
    // A command this instance compiled before is bound again when the animation can (no allocation).
    if (!m_owns_state_command || !m_state_command || !played->rebindStateCommand(m_state_command, target)) {
        setStateCommand(played->stateCommand(target), true);
    }
}

void Instance::saveStates(Animations* animations, lyr::db::Object* target, const lyr::Vector<lyr::String>& names,
                          const std::function<SavedObjectState*(size_t)>& make)
{
    saveStates(animations, target, names.size(), [&names](size_t i) -> const lyr::String& { return names[i]; },
               make);
}

void Instance::saveStates(Animations* animations, lyr::db::Object* target, size_t count,
                          const std::function<const lyr::String&(size_t)>& nameAt,
                          const std::function<SavedObjectState*(size_t)>& make)
{
    SavedObjectStateCache* cache = animations ? animations->cache() : nullptr;
    // An instance restarted before it gave its states back keeps counting them once, unless the
    // cache let them go meanwhile.
    if (m_holds_states && m_saved_object == target && cache && cache->epoch() == m_saved_epoch &&
        m_saved_names.size() == count) {
        bool same = true;
        // Names are compared position by position, so the same names in another order count as
        // different and are given back and counted afresh.
        for (size_t i = 0; i < count && same; ++i) {
            same = m_saved_names[i] == nameAt(i);
        }
        if (same) {
            return;
        }
    }
    // What an earlier save counted is given back before the new names are counted, or those counts
    // would never be matched.
    restoreObjectState(animations);
    if (!cache || !target) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const lyr::String& name = nameAt(i);
        // True when the pair of object and name is in the cache already; this instance is then
        // counted in and no new state is made.
        if (cache->increment(target, name)) {
            continue;
        }
        SavedObjectState* state = make(i);
        if (m_body) {
            state->storeBodyState(m_body);
        }
        // When it returns true the cache owns the state; otherwise it is still ours to delete.
        if (!cache->saveState(target, name, state)) {
            // Saved meanwhile by another user, who counts this one in.
            delete state;
        }
    }
    target->addRef();
    // Still set here when m_restore_on_finish is off, as restoreObjectState() then returns without
    // letting go of the object.
    if (m_saved_object) {
        m_saved_object->delRef();
    }
    m_saved_object = target;
    // Assigned in place: the strings kept from an earlier save take the names without allocating.
    m_saved_names.resize(count);
    for (size_t i = 0; i < count; ++i) {
        m_saved_names[i] = nameAt(i);
    }
    m_saved_epoch = cache->epoch();
    m_holds_states = true;
}

void Instance::restoreObjectState(Animations* animations)
{
    // A second call finds m_holds_states false and does nothing, so a state is not given back
    // twice when a cancel follows a finish.
    if (!m_restore_on_finish || !m_holds_states) {
        return;
    }
    SavedObjectStateCache* cache = animations ? animations->cache() : nullptr;
    // Without a cache the states stay marked as held, so a later call that has one can still give
    // them back.
    if (!cache) {
        return;
    }
    lyr::db::Object* saved = m_saved_object;
    // Taken out before restoring (restoring may run code that saves again), and put back afterwards unless that
    // happened: the next save assigns into their storage.
    lyr::Vector<lyr::String> names;
    std::swap(names, m_saved_names);
    m_saved_object = nullptr;
    m_holds_states = false;
    // States counted in a cache that was cleared since are gone; the pair may hold another's now.
    if (cache->epoch() == m_saved_epoch) {
        for (const lyr::String& name : names) {
            cache->restore(saved, name);
        }
    }
    if (!m_holds_states && m_saved_names.empty()) {
        std::swap(names, m_saved_names);
    }
    // Released last, because the restores above still need the object and this may be its last
    // reference.
    if (saved) {
        saved->delRef();
    }
}

// Not a plain calculation: once the time is past the end of an animation that is not looped, this
// finishes the run, callbacks included. With a start time of 0.5 and 1.0 on the timer it gives
// 1.5, if the animation lasts at least that long.
double Instance::computeTime(Animations* animations, bool restoreOnFinish)
{
    const double t = m_timer.elapsed() + m_start_time;
    Animation* played = animation();
    const double d = played ? played->time() : 0.0;
    if (t <= d) {
        return t;
    }
    if (played && played->looped()) {
        // Takes off the whole rounds: at 5.0 in an animation of length 2.0, floor(2.5) is 2, so
        // 4.0 goes and 1.0 is left.
        return t - d * std::floor(t / d);
    }
    return finish(animations, restoreOnFinish) ? t : m_start_time;
}

bool Instance::finish(Animations* animations, bool restoreOnFinish)
{
    m_end_requested = false;
    m_started = false;
    m_timer.stop();
    // Set before the callbacks, so that they see an ended run and a restart in one of them shows
    // as the flag being false again. Group also tells by it that an instance is in its end
    // callbacks.
    m_finished = true;
    // Asked beforehand, as a callback may remove itself from the list while it runs.
    const bool hadCallbacks = !m_end_callbacks.empty();
    fireOnEndCallbacks();
    if (hadCallbacks && !m_finished) {
        // An end callback restarted the instance: the run ended all the same (the states stay counted).
        runEndHooks();
        return false;
    }
    // False comes from a sequential group, which gives the states back itself when all its steps
    // are done.
    if (restoreOnFinish) {
        restoreObjectState(animations);
    }
    runEndHooks();
    return true;
}

void Instance::processTime(Animations*, double time)
{
    if (Animation* played = animation()) {
        played->setState(this, time);
    }
}

void Instance::process(Animations* animations)
{
    process(animations, true);
}

void Instance::process(Animations* animations, bool restoreOnFinish)
{
    // A finished (or cancelled) instance waits to be dropped; it does not start again by itself.
    if (m_finished) {
        return;
    }
    if (!m_paused) {
        if (!m_started) {
            // The first frame only starts the run, at m_start_time; time begins to move with the
            // second.
            start(animations);
            return;
        }
        if (m_valid) {
            const double t = computeTime(animations, restoreOnFinish);
            // An instance that finished (or was restarted from its end callbacks) applies nothing.
            if (m_started && !m_finished) {
                processTime(animations, t);
                // Applying the state may have asked for the end. It is carried out after that
                // state is in place, so the last values are set before the run finishes.
                if (m_end_requested && m_started && !m_finished) {
                    finish(animations, restoreOnFinish);
                }
            }
        }
    }
    // Reached while paused as well: an instance marked as not valid does not wait for resume() to
    // be dropped. No callbacks fire here; start() has its own for a failed check.
    if (!m_valid) {
        m_timer.stop();
        m_finished = true;
    }
}

// Asking for the time can end the run: past the end, computeTime() fires the end callbacks and
// gives the states back.
double Instance::elapsedTime(Animations* animations)
{
    return computeTime(animations, true);
}

void Instance::cancel(Animations* animations)
{
    // An instance that is not playing has nothing to undo, so its flags and hooks stay as they
    // are.
    if (!m_started || !m_valid) {
        return;
    }
    m_paused = false;
    m_timer.stop();
    // The flags are set before restoring, which may run other code, so that code sees the run as
    // over. End callbacks are not fired for a cancel, but the hooks do run.
    m_started = false;
    m_finished = true;
    restoreObjectState(animations);
    runEndHooks();
}

void Instance::restart(Animations* animations)
{
    m_timer.stop();
    // From an end callback this is skipped, as finish() has cleared m_started by then. The states
    // stay counted, and saveStates() takes them over when the new run needs the same ones.
    if (m_started && !m_finished) {
        cancel(animations);
    }
    // Nothing starts here: with both flags false, the next process() call does it.
    m_finished = false;
    m_paused = false;
    m_started = false;
}

// Called at the start, finish and cancel of a run and on destruction. A hook runs once, as the
// list is empty for the next call.
void Instance::runEndHooks()
{
    // Taken out first: a hook may add hooks for a new run, or end the instance again.
    lyr::Vector<EndHook> hooks;
    std::swap(hooks, m_end_hooks);
    for (const EndHook& hook : hooks) {
        hook(this);
    }
}

// --- relations -------------------------------------------------------------------------------

bool Instance::isRelatedToMatchedObject(const ObjectPredicate& predicate)
{
    // The predicate gets null when the object does not resolve, so it has to allow for that.
    return predicate(object());
}

void Instance::stopInstancesRelatedToMatchedObject(const ObjectPredicate& predicate, Animations* animations)
{
    // The instance does not cancel itself but asks the animations process to take it out; with no
    // process given, a match has no effect. A group cancels its matching instances directly
    // instead.
    if (predicate(object()) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

bool Instance::isRelatedToMatchedAnimation(const AnimationPredicate& predicate)
{
    // As with the object, null is passed on when there is no animation to be found.
    return predicate(animation());
}

void Instance::stopInstancesRelatedToMatchedAnimation(const AnimationPredicate& predicate, Animations* animations)
{
    if (predicate(animation()) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

bool Instance::isRelatedToMatchedProcess(const ProcessPredicate& predicate)
{
    return predicate(this);
}

void Instance::stopInstancesRelatedToMatchedProcess(const ProcessPredicate& predicate, Animations* animations)
{
    if (predicate(this) && animations) {
        animations->notifyProcessRemoval(this);
    }
}

} // namespace lyr::animations
