/*
 * Exposes animation processes, instances, groups and the renderer's list of running processes to
 * scripts. The central concern is locking: groups and the list have locks of their own, and a
 * thread inside them may run script callbacks that need the script heap. Methods that take such a
 * lock therefore give the heap up while they run, and those that hand out processes from the list
 * hold its lock until the result is pushed. Stops requested by scripts pass through the animations
 * process, which may delay them until its walk ends. Callbacks reach scripts as handles with a
 * liveness check.
 */
#include "plugins/jsglue/animationbindings.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/jsanimationcallback.h"
#include "plugins/jsglue/nodebindings.h"
#include "plugins/jsglue/renderer.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "animations/animationskeys.h"
#include "db/dbtable.h"
#include "render/renderer.h"

#include <functional>

// A null handle reads as an empty value.
LYR_DB_TYPENAME("lyr::jsglue::AnimationCallbackHandle", false, lyr::Maybe<lyr::jsglue::AnimationCallbackHandle>);

// The animations process, processes, instances and groups for scripts.
namespace lyr::jsglue::animationbindings
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using ::jsglue::CompiledFunction;
using ::jsglue::ThisRetLambda;
using ::jsglue::ThisVoidLambda;
using lyr::String;
using lyr::animations::Animation;
using lyr::animations::Animations;
using lyr::animations::Group;
using lyr::animations::Instance;
using lyr::animations::Process;
using nodebindings::addMethods;
using nodebindings::member;
using nodebindings::pick;
using Id = unsigned long long;

// ---- matched relations of a single process

/// The candidate is the key itself (a missing candidate never matches).
template <typename T>
std::function<bool(T*)> identity(T* key)
{
    // A null key matches nothing, because the candidate must be non-null as well as equal. The key
    // is captured as a plain pointer, so whoever keeps the predicate beyond the current call must
    // also keep the key alive.
    return [key](T* candidate) { return candidate && candidate == key; };
}

// A pointer to one of the Process questions that take a predicate. T is the kind of thing
// compared: a database object, an animation or another process.
template <typename T>
using Related = bool (Process::*)(const std::function<bool(T*)>&);
// The matching stop operation, which also receives the animations process, or null when the script
// gave none.
template <typename T>
using Stop = void (Process::*)(const std::function<bool(T*)>&, Animations*);

/// Runs a process's stop now, or after the frame's walk when the animations process is walking its list (a
/// script callback of an animation asked for it): the walk and the group being processed never see their lists
/// change under them. The command holds the process and the key until it runs.
template <typename T>
void stopSafely(Process* process, Animations* animations, std::function<bool(T*)> predicate, Stop<T> stop,
                lyr::Ref<lyr::RefCountable> key = {})
{
    // Without an animations process there is no queue to defer to, so the stop runs at once.
    // Returning here also keeps the code below from calling through a null pointer.
    if (!animations) {
        (process->*stop)(predicate, nullptr);
        return;
    }
    // The lambda never reads key; capturing it keeps the object in existence until the command has
    // run. An identity predicate compares addresses only, so if the key were freed while the
    // command waited, a new object at the same address could match by accident. The process is
    // held by a reference for the same delay, since the script may let go of it meanwhile.
    animations->performOrQueue(
        [held = lyr::Ref<Process>(process), animations, predicate = std::move(predicate), stop,
         key = std::move(key)]() {
            (held.get()->*stop)(predicate, animations);
        });
}

/// The four relation overloads (key, name, type and name, major id) under one name and the four stop overloads
/// (each with the animations process first) under the other.
template <typename T>
void addMatchedMethods(Context* context, PlainBinding* b, const char* related_name, const char* stop_name,
                       Related<T> related, Stop<T> stop)
{
    // A group answers and stops under its own lock, and a stop goes through the animations process's list lock.
    auto ask = [context, related](Process* p, std::function<bool(T*)> predicate) {
        // Capturing by reference is fine here because the question is answered before
        // whileUnlocked returns, so nothing outlives this frame.
        return whileUnlocked(context, [&] { return (p->*related)(predicate); });
    };
    // key stays empty for the overloads that match by name, type or id, since their predicates do
    // not depend on a particular object being alive.
    auto halt = [context, stop](Process* p, Animations* a, std::function<bool(T*)> predicate,
                                lyr::Ref<lyr::RefCountable> key = {}) {
        // The heap is given up around the whole of stopSafely, so both outcomes are covered: a
        // stop that runs now and one that is only queued.
        whileUnlocked(context, [&] { stopSafely<T>(p, a, std::move(predicate), stop, std::move(key)); });
    };
    // One name is added four times and the script's arguments decide: an object, one string, two
    // strings or a number. A call such as isRelatedToMatchedObject("Node", "hero") therefore
    // compares type and name, while a single "hero" compares the name alone. The stop overloads
    // follow the same pattern after their leading animations argument.
    addMethods(b, {
                      {related_name, new ThisRetLambda<bool, Process, T*>([ask](Process* p, T* key) {
                           // The question is answered within this call while the script still
                           // holds the key as an argument, so no extra reference is needed here,
                           // unlike in the stop overload.
                           return ask(p, identity(key));
                       })},
                      {related_name, new ThisRetLambda<bool, Process, String>([ask](Process* p, const String& n) {
                           return ask(p, lyr::animations::keys::name<T>(n));
                       })},
                      {related_name, new ThisRetLambda<bool, Process, String, String>(
                                         [ask](Process* p, const String& t, const String& n) {
                                             return ask(p, lyr::animations::keys::typeAndName<T>(t, n));
                                         })},
                      {related_name, new ThisRetLambda<bool, Process, Id>([ask](Process* p, Id id) {
                           return ask(p, lyr::animations::keys::majorId<T>(id));
                       })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, T*>([halt](Process* p, Animations* a, T* key) {
                           // The reference is taken here, before anything can be queued, so the
                           // key is already held when the script call ends.
                           halt(p, a, identity(key), lyr::Ref<lyr::RefCountable>(key));
                       })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, String>(
                                      [halt](Process* p, Animations* a, const String& n) {
                                          halt(p, a, lyr::animations::keys::name<T>(n));
                                      })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, String, String>(
                                      [halt](Process* p, Animations* a, const String& t, const String& n) {
                                          halt(p, a, lyr::animations::keys::typeAndName<T>(t, n));
                                      })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, Id>([halt](Process* p, Animations* a, Id id) {
                           halt(p, a, lyr::animations::keys::majorId<T>(id));
                       })},
                  });
}

// ---- callbacks of instances and groups

AnimationCallbackHandle handleOf(JSAnimationCallback* callback)
{
    // The callback must be alive at this point, as its liveness is read from it. Storing that next
    // to the address lets a later check tell a deleted callback from a living one without touching
    // the object.
    return AnimationCallbackHandle{callback, callback->liveness()};
}

/// The callback a handle names while it lives; a handle of a deleted callback names nothing.
lyr::animations::Callback* liveCallback(const lyr::Maybe<AnimationCallbackHandle>& handle)
{
    // Null has two causes, an empty handle from the script and a callback that has since been
    // deleted, and callers treat both alike.
    return handle.exists() ? handle.value().live() : nullptr;
}

// The type is taken from the start variant and reused for the end variant, so the two members must
// keep the same signature.
template <typename K>
using AddCallback = decltype(&K::addCallbackOnStart);
// Written out instead of derived: the start, end and combined removals of a class all have to fit
// this one signature.
template <typename K>
using RemoveCallback = void (K::*)(lyr::animations::Callback*);

/// Callbacks of a group change under the group's lock (unlocked: give the heap up meanwhile).
template <typename K>
::jsglue::Callable* adder(Context* heap, bool unlocked, AddCallback<K> add)
{
    // Two contexts are involved. heap is the one the binding was built for and is given up around
    // the change; context comes from the script and is where the stored function will run.
    return new ThisRetLambda<AnimationCallbackHandle, K, Context*, CompiledFunction>(
        [heap, unlocked, add](K* self, Context* context, const CompiledFunction& function) {
            // The callback is created while the heap is still held, and the function is copied
            // because the argument is only borrowed for this call. Just the change to the list
            // runs without the heap.
            auto* callback = new JSAnimationCallback(context, CompiledFunction(function));
            if (unlocked) {
                whileUnlocked(heap, [&] { (self->*add)(callback); });
            } else {
                (self->*add)(callback);
            }
            // The script gets a handle and not the raw callback, so passing it back after the
            // callback was deleted is harmless to remover.
            return handleOf(callback);
        });
}

/// The engine's removal deletes a callback only when its list holds it; the handle must name a live one.
template <typename K>
::jsglue::Callable* remover(Context* heap, bool unlocked, RemoveCallback<K> remove)
{
    return new ThisVoidLambda<K, lyr::Maybe<AnimationCallbackHandle>>(
        [heap, unlocked, remove](K* self, const lyr::Maybe<AnimationCallbackHandle>& handle) {
            // The handle is resolved first, while the heap is held. If it names no live callback,
            // neither branch below applies and the call ends quietly without a script error.
            lyr::animations::Callback* callback = liveCallback(handle);
            if (callback && unlocked) {
                whileUnlocked(heap, [&] { (self->*remove)(callback); });
            } else if (callback) {
                (self->*remove)(callback);
            }
        });
}

/// A member of K, with the heap given up when unlocked.
template <typename K, typename M>
::jsglue::Callable* memberOf(Context* context, bool unlocked, M m)
{
    // The choice is made at run time, so both forms are compiled for each member passed in. m must
    // be a single, non-overloaded member pointer, or one already narrowed with pick.
    return unlocked ? unlockedMember<K>(context, m) : member<K>(m);
}

template <typename K>
void addCallbackMethods(Context* c, PlainBinding* b, bool unlocked)
{
    // The names start and end are shorter equivalents of addCallbackOnStart and addCallbackOnEnd,
    // and each name receives a callable of its own. Removal works on the start list, on the end
    // list or through removeCallback, in each case with the handle that the adding call returned.
    addMethods(b, {
                      {"addCallbackOnStart", adder<K>(c, unlocked, &K::addCallbackOnStart)},
                      {"start", adder<K>(c, unlocked, &K::addCallbackOnStart)},
                      {"addCallbackOnEnd", adder<K>(c, unlocked, &K::addCallbackOnEnd)},
                      {"end", adder<K>(c, unlocked, &K::addCallbackOnEnd)},
                      {"removeCallbackOnStart", remover<K>(c, unlocked, &K::removeCallbackOnStart)},
                      {"removeCallbackOnEnd", remover<K>(c, unlocked, &K::removeCallbackOnEnd)},
                      {"removeCallback", remover<K>(c, unlocked, &K::removeCallback)},
                      {"clearCallbacksOnStart", memberOf<K>(c, unlocked, &K::clearCallbacksOnStart)},
                      {"clearCallbacksOnEnd", memberOf<K>(c, unlocked, &K::clearCallbacksOnEnd)},
                      {"clearCallbacks", memberOf<K>(c, unlocked, &K::clearCallbacks)},
                  });
}

/// The process operations of K under their own names; with_process adds `process` too. unlocked: K's operations take
/// a lock (a group's), so the heap is given up while they run.
template <typename K>
void addProcessMethods(Context* c, PlainBinding* b, bool with_process, bool unlocked)
{
    addMethods(b, {{"restart", memberOf<K>(c, unlocked, &K::restart)},
                   {"clearFinished", memberOf<K>(c, unlocked, &K::clearFinished)},
                   {"finished", memberOf<K>(c, unlocked, &K::finished)}});
    // Instances pass false here. They take `process` from their parent, the Process binding, where
    // it runs with the heap given up even though the instance's own methods keep it.
    if (with_process) {
        // process is overloaded, so pick names the form that takes the animations process.
        b->addMethod("process", memberOf<K>(c, unlocked, pick<void(Animations*)>(&K::process)));
    }
    addMethods(b, {{"pause", memberOf<K>(c, unlocked, &K::pause)},
                   {"resume", memberOf<K>(c, unlocked, &K::resume)},
                   {"cancel", memberOf<K>(c, unlocked, &K::cancel)}});
}

/// A group's clone: the group is read (under its lock) with the heap given up, and the copy pushed with it held.
class GroupCloner : public Cloner<Group>
{
public:
    ::jsglue::Callable* clone() override { return new GroupCloner(); }
    int _call(::jsglue::Context* context) override
    {
        // Reads the group from `this` and pops it again straight away, so the stack is as it was
        // on entry should the base implementation take over. The pointer stays usable after the
        // pop because the running call still holds `this`.
        duk_push_this(context->handle());
        const ::jsglue::Maybe<Group*> self = ::jsglue::GetValue<Group*>::perform(context, -1);
        duk_pop(context->handle());
        if (!self.exists() || !self.value()) {
            // When `this` is not a group, the general cloner deals with it, so there is one place
            // that decides what a wrong receiver leads to.
            return Cloner<Group>::_call(context);
        }
        // Only the reading and copying happen without the heap. The new group is known to no one
        // else yet, so filling it needs no protection of its own, and no script value is touched
        // inside the lambda.
        Group* copy = whileUnlocked(context, [&] {
            auto* group = new Group();
            internal::copyProperties(OwnSchema<Group>::get(), self.value(), group);
            return group;
        });
        ::jsglue::PushValue<Group*>::perform(context, copy);
        // Both ids are overwritten with all bits set after the properties were copied, so whatever
        // ids the copy may have taken from its source do not remain on it.
        copy->setMajorId(~0ULL);
        copy->setMinorId(~0ULL);
        // Tells Duktape that the value on top of the stack, the pushed copy, is the result of the
        // call.
        return 1;
    }
};

// ---- the animations process: the insertion families

template <typename Key>
void addInsertion(Context* c, PlainBinding* b, const char* name, void (Animations::*by_key)(Key*, Process*),
                  void (Animations::*by_name)(const String&, Process*),
                  void (Animations::*by_type_and_name)(const String&, const String&, Process*),
                  void (Animations::*by_id)(Id, Process*))
{
    // The four parameters have different signatures, so a caller can pass the same overloaded
    // member four times and the compiler picks the right overload for each position. All four go
    // under one script name and are told apart by their arguments: an object, a name, a type with
    // a name, or an id, with the process to insert last.
    addMethods(b, {{name, unlockedMember<Animations>(c, by_key)},
                   {name, unlockedMember<Animations>(c, by_name)},
                   {name, unlockedMember<Animations>(c, by_type_and_name)},
                   {name, unlockedMember<Animations>(c, by_id)}});
}

} // namespace

// Builds the base that instances and groups inherit from. The relation and stop methods are added
// only here, so both kinds get them through the parent link and not from bindings of their own.
void exposeProcess(Context* context)
{
    auto* b = new PlainBinding();
    // Called on the base, an operation may land in a group, which takes its lock. The heap is
    // therefore given up for all of them, even when the process turns out to be a simple instance.
    addProcessMethods<Process>(context, b, true, true);
    // Each of the three calls adds eight methods, four questions and four stops, which makes 24 in
    // total. The explicit type argument selects what the keys and predicates refer to.
    addMatchedMethods<lyr::db::Object>(context, b, "isRelatedToMatchedObject",
                                       "stopInstancesRelatedToMatchedObject", &Process::isRelatedToMatchedObject,
                                       &Process::stopInstancesRelatedToMatchedObject);
    addMatchedMethods<Animation>(context, b, "isRelatedToMatchedAnimation", "stopInstancesRelatedToMatchedAnimation",
                                 &Process::isRelatedToMatchedAnimation, &Process::stopInstancesRelatedToMatchedAnimation);
    addMatchedMethods<Process>(context, b, "isRelatedToMatchedProcess", "stopInstancesRelatedToMatchedProcess",
                               &Process::isRelatedToMatchedProcess, &Process::stopInstancesRelatedToMatchedProcess);
    registerBinding(context, "lyr::animations::Process", b);
}

// Instance methods run with the heap held, unlike those of a group, which is why plain member is
// used throughout. The parent must already be registered when this runs, or instances would lack
// `process` and the relation methods.
void exposeInstance(Context* context)
{
    using I = Instance;
    auto* b = new PlainBinding();
    b->addConstructor("LyrAnimationsInstance", new ::jsglue::PtrConstructor<I>());
    addMethods(b, {
                      {"clone", new Cloner<I>()},
                      // A renderer scripts created is kept alive while the instance's link names it.
                      {"setTreeName", new ThisVoidLambda<I, lyr::Renderer*, String>(
                                          [](I* self, lyr::Renderer* renderer, const String& tree) {
                                              // The cast gives null for a renderer that scripts
                                              // did not create, so only a script-owned one is
                                              // passed on as something to keep alive.
                                              self->setTreeName(renderer, tree, dynamic_cast<lyr::jsglue::Renderer*>(renderer));
                                          })},
                      {"setTable", nodebindings::tableSetter<I>()},
                      {"serializableName", member<I>(&I::serializableName)},
                      {"setAnimation", member<I>(&I::setAnimation)},
                      {"animation", member<I>(&I::animation)},
                      {"setObject", member<I>(&I::setObject)},
                      {"object", member<I>(&I::object)},
                      {"setAnimationName", member<I>(&I::setAnimationName)},
                      {"animationName", member<I>(&I::animationName)},
                      {"setAnimationMajorId", member<I>(&I::setAnimationMajorId)},
                      {"animationMajorId", member<I>(&I::animationMajorId)},
                      {"setStartTime", member<I>(&I::setStartTime)},
                      {"startTime", member<I>(&I::startTime)},
                      {"setObjectId", member<I>(&I::setObjectId)},
                      {"objectId", member<I>(&I::objectId)},
                  });
    // Adds the instance's own restart, clearFinished, finished, pause, resume and cancel. The
    // first false leaves `process` to the parent, and the second keeps the heap held during the
    // calls.
    addProcessMethods<I>(context, b, false, false);
    addMethods(b, {
                      {"markAsValid", member<I>(&I::markAsValid)},
                      {"disableStateRestoringOnFinish", member<I>(&I::disableStateRestoringOnFinish)},
                      {"enableStateRestoringOnFinish", member<I>(&I::enableStateRestoringOnFinish)},
                  });
    // The same helper serves groups, but false here means that an instance's callback lists are
    // changed without giving the heap up.
    addCallbackMethods<I>(context, b, false);
    b->setPrototypeFunction("LyrAnimationsInstance");
    // The parent is attached before registration, so the context receives a complete binding.
    addParent(context, b, "lyr::animations::Process");
    registerBinding(context, "lyr::animations::Instance", b);
    evalSnippet(context, "lyr.animations.Instance = LyrAnimationsInstance;");
}

// Nearly every method here goes through unlocked. Suppose a script thread held the heap and waited
// for a group's lock, while the frame held that lock and waited for the heap to run a callback:
// neither could go on. Giving the heap up first breaks that circle, so a new method that takes the
// lock must do the same.
void exposeGroup(Context* context)
{
    using G = Group;
    auto* b = new PlainBinding();
    b->addConstructor("LyrAnimationsGroup", new ::jsglue::PtrConstructor<G>());
    // A group's methods take its lock, which it holds while it runs script callbacks.
    auto unlocked = [context](auto method) { return unlockedMember<G>(context, method); };
    // Plain members go through unlocked. Three entries need more: clone pushes a new object, get
    // pushes an instance that the group still holds, and setTable first checks its argument.
    addMethods(b, {
                      {"clone", new GroupCloner()},
                      {"isSequential", unlocked(&G::isSequential)},
                      {"toggleIsSequential", unlocked(&G::toggleIsSequential)},
                      {"clear", unlocked(&G::clear)},
                      {"add", unlocked(&G::add)},
                      {"insert", unlocked(&G::insert)},
                      {"remove", unlocked(&G::remove)},
                      {"count", unlocked(&G::count)},
                      // The instance is pushed under the group's lock, as the frame holds it while it runs them.
                      {"get", new UnderEngineLock<G>(member<G>(&G::get), [](G* self) -> lyr::Mutex& { return self->lock(); })},
                      {"getMajorId", unlocked(&G::getMajorId)},
                      {"setTable", new ThisVoidLambda<G, lyr::db::Table*>([context](G* self, lyr::db::Table* table) {
                           // The check runs with the heap held, and only an accepted table goes on
                           // to the setter. A refused one leaves the group as it was.
                           if (nodebindings::acceptsTable(table, self)) {
                               whileUnlocked(context, [&] { self->setTable(table); });
                           }
                       })},
                      {"serializableName", unlocked(&G::serializableName)},
                      {"setInstances", unlocked(&G::setInstances)},
                      {"instances", unlocked(&G::instances)},
                      {"findInstance", unlocked(&G::findInstance)},
                      {"setLooped", unlocked(&G::setLooped)},
                      {"looped", unlocked(&G::looped)},
                  });
    // Groups pass true for both flags: they add a `process` of their own and give the heap up in
    // each operation.
    addProcessMethods<G>(context, b, true, true);
    addCallbackMethods<G>(context, b, true);
    b->setPrototypeFunction("LyrAnimationsGroup");
    // Gives groups the relation and stop overloads of the base binding; without the Process
    // binding in place they would silently be missing.
    addParent(context, b, "lyr::animations::Process");
    registerBinding(context, "lyr::animations::Group", b);
    evalSnippet(context, "lyr.animations.Group = LyrAnimationsGroup;");
}

// Exposes the renderer's list of processes. Two wrappers divide the methods: unlocked for those
// whose result is not a process, and handsOut for those that return processes from the list. A new
// method must be sorted the same way, because a process returned through unlocked would be pushed
// after the list lock is gone.
void exposeAnimationsObject(Context* context)
{
    using A = Animations;
    using lyr::db::Object;
    // There is no native constructor to supply a global function, so an empty one is declared. It
    // has to exist before the binding below names it as its prototype function.
    evalSnippet(context, "LyrAnimationsAnimations = function() { }; lyr.animations.Animations = LyrAnimationsAnimations;");
    auto* b = new PlainBinding();
    // Every method takes the list lock, and what it reaches may take others (a group's, a scene's): none waits with
    // the heap held.
    auto unlocked = [context](auto method) { return unlockedMember<A>(context, method); };
    // Those that walk the list or hand its processes out keep the lock until the result is pushed: the references
    // the push takes never race with the walk's, whatever thread the script runs on.
    auto handsOut = [](auto method) -> ::jsglue::Callable* {
        // The lock is looked up from self at call time, so the wrapper guards the list of the very
        // object the script called, whichever renderer it belongs to.
        return new UnderEngineLock<A>(member<A>(method), [](A* self) -> lyr::Mutex& { return self->listLock(); });
    };
    // Adding, removing and counting return no process, so they give the heap up. list and find
    // return processes and therefore hold the list lock through the push.
    addMethods(b, {
                      {"add", unlocked(&A::add)},
                      {"remove", unlocked(&A::remove)},
                      {"removeByName", unlocked(&A::removeByName)},
                      {"removeByNameAndType", unlocked(&A::removeByNameAndType)},
                      {"removeByMajorId", unlocked(&A::removeByMajorId)},
                      {"clear", unlocked(&A::clear)},
                      {"insertAt", unlocked(&A::insertAt)},
                      {"removeAt", unlocked(&A::removeAt)},
                      {"count", unlocked(&A::count)},
                      {"list", handsOut(&A::list)},
                      {"find", handsOut(&A::find)},
                  });
    // insertBefore is passed four times on purpose: each position accepts a different signature,
    // so the compiler resolves it to the overload by process, by name, by type and name, and by id
    // in turn.
    addInsertion<Process>(context, b, "insertBefore", &A::insertBefore, &A::insertBefore, &A::insertBefore,
                          &A::insertBefore);
    // With Object as the key type, the place in the list is found through the object an instance
    // works on and not through the process itself.
    addInsertion<Object>(context, b, "insertBeforeInstanceWithObject", &A::insertBeforeInstanceWithObject,
                         &A::insertBeforeInstanceWithObject, &A::insertBeforeInstanceWithObject,
                         &A::insertBeforeInstanceWithObject);
    // The same scheme once more, with the place found through the animation of an instance.
    addInsertion<Animation>(context, b, "insertBeforeInstanceWithAnimation", &A::insertBeforeInstanceWithAnimation,
                            &A::insertBeforeInstanceWithAnimation, &A::insertBeforeInstanceWithAnimation,
                            &A::insertBeforeInstanceWithAnimation);
    // The insertAfter families mirror the three above, with the same four ways to name the place.
    addInsertion<Process>(context, b, "insertAfter", &A::insertAfter, &A::insertAfter, &A::insertAfter,
                          &A::insertAfter);
    addInsertion<Object>(context, b, "insertAfterInstanceWithObject", &A::insertAfterInstanceWithObject,
                         &A::insertAfterInstanceWithObject, &A::insertAfterInstanceWithObject,
                         &A::insertAfterInstanceWithObject);
    addInsertion<Animation>(context, b, "insertAfterInstanceWithAnimation", &A::insertAfterInstanceWithAnimation,
                            &A::insertAfterInstanceWithAnimation, &A::insertAfterInstanceWithAnimation,
                            &A::insertAfterInstanceWithAnimation);
    // swap is overloaded, and a generic lambda such as unlocked cannot choose among overloads, so
    // pick names each signature. Two strings mean two names and four strings mean two pairs of
    // type and name. Further down, the query methods return processes and use handsOut, while the
    // stop, count and has methods do not and use unlocked.
    addMethods(b, {
                      {"swap", unlocked(pick<void(Process*, Process*)>(&A::swap))},
                      {"swap", unlocked(pick<void(const String&, const String&)>(&A::swap))},
                      {"swap",
                       unlocked(pick<void(const String&, const String&, const String&, const String&)>(&A::swap))},
                      {"swap", unlocked(pick<void(Id, Id)>(&A::swap))},

                      {"queryProcessesByName", handsOut(&A::queryProcessesByName)},
                      {"queryProcessesByTypeAndName", handsOut(&A::queryProcessesByTypeAndName)},
                      {"queryProcessesByMajorId", handsOut(&A::queryProcessesByMajorId)},
                      {"queryProcessesRelatedToObject", handsOut(&A::queryProcessesRelatedToObject)},
                      {"queryProcessesRelatedToObjectByName", handsOut(&A::queryProcessesRelatedToObjectByName)},
                      {"queryProcessesRelatedToObjectByTypeAndName",
                       handsOut(&A::queryProcessesRelatedToObjectByTypeAndName)},
                      {"queryProcessesRelatedToObjectByMajorId", handsOut(&A::queryProcessesRelatedToObjectByMajorId)},
                      {"queryProcessesRelatedToAnimation", handsOut(&A::queryProcessesRelatedToAnimation)},
                      {"queryProcessesRelatedToAnimationByName", handsOut(&A::queryProcessesRelatedToAnimationByName)},
                      {"queryProcessesRelatedToAnimationByTypeAndName",
                       handsOut(&A::queryProcessesRelatedToAnimationByTypeAndName)},
                      {"queryProcessesRelatedToAnimationByMajorId",
                       handsOut(&A::queryProcessesRelatedToAnimationByMajorId)},

                      {"stopProcess", unlocked(&A::stopProcess)},
                      {"stopProcessByName", unlocked(&A::stopProcessByName)},
                      {"stopProcessByTypeAndName", unlocked(&A::stopProcessByTypeAndName)},
                      {"stopProcessByMajorId", unlocked(&A::stopProcessByMajorId)},
                      {"stopProcessesRelatedToObject", unlocked(&A::stopProcessesRelatedToObject)},
                      {"stopProcessesRelatedToObjectWithName", unlocked(&A::stopProcessesRelatedToObjectWithName)},
                      {"stopProcessesRelatedToObjectWithTypeAndName",
                       unlocked(&A::stopProcessesRelatedToObjectWithTypeAndName)},
                      {"stopProcessesRelatedToObjectWithMajorId", unlocked(&A::stopProcessesRelatedToObjectWithMajorId)},
                      {"stopProcessesRelatedToAnimation", unlocked(&A::stopProcessesRelatedToAnimation)},
                      {"stopProcessesRelatedToAnimationWithName", unlocked(&A::stopProcessesRelatedToAnimationWithName)},
                      {"stopProcessesRelatedToAnimationWithTypeAndName",
                       unlocked(&A::stopProcessesRelatedToAnimationWithTypeAndName)},
                      {"stopProcessesRelatedToAnimationWithMajorId",
                       unlocked(&A::stopProcessesRelatedToAnimationWithMajorId)},

                      {"countProcesses", unlocked(&A::countProcesses)},
                      {"countProcessesByName", unlocked(&A::countProcessesByName)},
                      {"countProcessesByTypeAndName", unlocked(&A::countProcessesByTypeAndName)},
                      {"countProcessesByMajorId", unlocked(&A::countProcessesByMajorId)},
                      {"countProcessesRelatedToObject", unlocked(&A::countProcessesRelatedToObject)},
                      {"countProcessesRelatedToObjectByName", unlocked(&A::countProcessesRelatedToObjectByName)},
                      {"countProcessesRelatedToObjectByTypeAndName",
                       unlocked(&A::countProcessesRelatedToObjectByTypeAndName)},
                      {"countProcessesRelatedToObjectByMajorId", unlocked(&A::countProcessesRelatedToObjectByMajorId)},
                      {"countProcessesRelatedToAnimation", unlocked(&A::countProcessesRelatedToAnimation)},
                      {"countProcessesRelatedToAnimationByName", unlocked(&A::countProcessesRelatedToAnimationByName)},
                      {"countProcessesRelatedToAnimationByTypeAndName",
                       unlocked(&A::countProcessesRelatedToAnimationByTypeAndName)},
                      {"countProcessesRelatedToAnimationByMajorId",
                       unlocked(&A::countProcessesRelatedToAnimationByMajorId)},

                      {"hasProcesses", unlocked(&A::hasProcesses)},
                      {"hasProcessesByName", unlocked(&A::hasProcessesByName)},
                      {"hasProcessesByTypeAndName", unlocked(&A::hasProcessesByTypeAndName)},
                      {"hasProcessesByMajorId", unlocked(&A::hasProcessesByMajorId)},
                      {"hasProcessesRelatedToObject", unlocked(&A::hasProcessesRelatedToObject)},
                      {"hasProcessesRelatedToObjectByName", unlocked(&A::hasProcessesRelatedToObjectByName)},
                      {"hasProcessesRelatedToObjectByTypeAndName",
                       unlocked(&A::hasProcessesRelatedToObjectByTypeAndName)},
                      {"hasProcessesRelatedToObjectByMajorId", unlocked(&A::hasProcessesRelatedToObjectByMajorId)},
                      {"hasProcessesRelatedToAnimation", unlocked(&A::hasProcessesRelatedToAnimation)},
                      {"hasProcessesRelatedToAnimationByName", unlocked(&A::hasProcessesRelatedToAnimationByName)},
                      {"hasProcessesRelatedToAnimationByTypeAndName",
                       unlocked(&A::hasProcessesRelatedToAnimationByTypeAndName)},
                      {"hasProcessesRelatedToAnimationByMajorId", unlocked(&A::hasProcessesRelatedToAnimationByMajorId)},
                  });
    // Uses the empty function declared at the top, so script code can extend the list object
    // through lyr.animations.Animations.
    b->setPrototypeFunction("LyrAnimationsAnimations");
    registerBinding(context, "lyr::animations::Animations", b);
}

} // namespace lyr::jsglue::animationbindings
