#include "plugins/jsglue/animationbindings.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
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

using ::jsglue::ClassBinding;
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
    return [key](T* candidate) { return candidate && candidate == key; };
}

template <typename T>
using Related = bool (Process::*)(const std::function<bool(T*)>&);
template <typename T>
using Stop = void (Process::*)(const std::function<bool(T*)>&, Animations*);

/// Runs a process's stop now, or after the frame's walk when the animations process is walking its list (a
/// script callback of an animation asked for it): the walk and the group being processed never see their lists
/// change under them. The command holds the process and the key until it runs.
template <typename T>
void stopSafely(Process* process, Animations* animations, std::function<bool(T*)> predicate, Stop<T> stop,
                lyr::Ref<lyr::RefCountable> key = {})
{
    if (!animations) {
        (process->*stop)(predicate, nullptr);
        return;
    }
    animations->performOrQueue(
        [held = lyr::Ref<Process>(process), animations, predicate = std::move(predicate), stop, key]() {
            (held.get()->*stop)(predicate, animations);
        });
}

/// The four relation overloads (key, name, type and name, major id) under one name and the four stop overloads
/// (each with the animations process first) under the other.
template <typename T>
void addMatchedMethods(ClassBinding* b, const char* related_name, const char* stop_name, Related<T> related,
                       Stop<T> stop)
{
    addMethods(b, {
                      {related_name, new ThisRetLambda<bool, Process, T*>([related](Process* p, T* key) {
                           return (p->*related)(identity(key));
                       })},
                      {related_name, new ThisRetLambda<bool, Process, String>([related](Process* p, const String& n) {
                           return (p->*related)(lyr::animations::keys::name<T>(n));
                       })},
                      {related_name, new ThisRetLambda<bool, Process, String, String>(
                                         [related](Process* p, const String& t, const String& n) {
                                             return (p->*related)(lyr::animations::keys::typeAndName<T>(t, n));
                                         })},
                      {related_name, new ThisRetLambda<bool, Process, Id>([related](Process* p, Id id) {
                           return (p->*related)(lyr::animations::keys::majorId<T>(id));
                       })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, T*>([stop](Process* p, Animations* a, T* key) {
                           stopSafely<T>(p, a, identity(key), stop, lyr::Ref<lyr::RefCountable>(key));
                       })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, String>(
                                      [stop](Process* p, Animations* a, const String& n) {
                                          stopSafely<T>(p, a, lyr::animations::keys::name<T>(n), stop);
                                      })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, String, String>(
                                      [stop](Process* p, Animations* a, const String& t, const String& n) {
                                          stopSafely<T>(p, a, lyr::animations::keys::typeAndName<T>(t, n), stop);
                                      })},
                      {stop_name, new ThisVoidLambda<Process, Animations*, Id>([stop](Process* p, Animations* a, Id id) {
                           stopSafely<T>(p, a, lyr::animations::keys::majorId<T>(id), stop);
                       })},
                  });
}

// ---- callbacks of instances and groups

AnimationCallbackHandle handleOf(JSAnimationCallback* callback)
{
    return AnimationCallbackHandle{callback, callback->liveness()};
}

/// The callback a handle names while it lives; a handle of a deleted callback names nothing.
lyr::animations::Callback* liveCallback(const lyr::Maybe<AnimationCallbackHandle>& handle)
{
    return handle.exists() ? handle.value().live() : nullptr;
}

template <typename K>
using AddCallback = decltype(&K::addCallbackOnStart);
template <typename K>
using RemoveCallback = void (K::*)(lyr::animations::Callback*);

template <typename K>
::jsglue::Callable* adder(AddCallback<K> add)
{
    return new ThisRetLambda<AnimationCallbackHandle, K, Context*, CompiledFunction>(
        [add](K* self, Context* context, const CompiledFunction& function) {
            auto* callback = new JSAnimationCallback(context, CompiledFunction(function));
            (self->*add)(callback);
            return handleOf(callback);
        });
}

/// The engine's removal deletes a callback only when its list holds it; the handle must name a live one.
template <typename K>
::jsglue::Callable* remover(RemoveCallback<K> remove)
{
    return new ThisVoidLambda<K, lyr::Maybe<AnimationCallbackHandle>>(
        [remove](K* self, const lyr::Maybe<AnimationCallbackHandle>& handle) {
            if (lyr::animations::Callback* callback = liveCallback(handle)) {
                (self->*remove)(callback);
            }
        });
}

template <typename K>
void addCallbackMethods(ClassBinding* b)
{
    addMethods(b, {
                      {"addCallbackOnStart", adder<K>(&K::addCallbackOnStart)},
                      {"start", adder<K>(&K::addCallbackOnStart)},
                      {"addCallbackOnEnd", adder<K>(&K::addCallbackOnEnd)},
                      {"end", adder<K>(&K::addCallbackOnEnd)},
                      {"removeCallbackOnStart", remover<K>(&K::removeCallbackOnStart)},
                      {"removeCallbackOnEnd", remover<K>(&K::removeCallbackOnEnd)},
                      {"removeCallback", remover<K>(&K::removeCallback)},
                      {"clearCallbacksOnStart", member<K>(&K::clearCallbacksOnStart)},
                      {"clearCallbacksOnEnd", member<K>(&K::clearCallbacksOnEnd)},
                      {"clearCallbacks", member<K>(&K::clearCallbacks)},
                  });
}

/// The process operations of K under their own names; with_process adds `process` too.
template <typename K>
void addProcessMethods(ClassBinding* b, bool with_process)
{
    addMethods(b, {{"restart", member<K>(&K::restart)},
                   {"clearFinished", member<K>(&K::clearFinished)},
                   {"finished", member<K>(&K::finished)}});
    if (with_process) {
        b->addMethod("process", member<K>(pick<void(Animations*)>(&K::process)));
    }
    addMethods(b, {{"pause", member<K>(&K::pause)}, {"resume", member<K>(&K::resume)}, {"cancel", member<K>(&K::cancel)}});
}

// ---- the animations process: the insertion families

template <typename Key>
void addInsertion(ClassBinding* b, const char* name, void (Animations::*by_key)(Key*, Process*),
                  void (Animations::*by_name)(const String&, Process*),
                  void (Animations::*by_type_and_name)(const String&, const String&, Process*),
                  void (Animations::*by_id)(Id, Process*))
{
    addMethods(b, {{name, member<Animations>(by_key)},
                   {name, member<Animations>(by_name)},
                   {name, member<Animations>(by_type_and_name)},
                   {name, member<Animations>(by_id)}});
}

} // namespace

void exposeProcess(Context* context)
{
    auto* b = new ClassBinding();
    addProcessMethods<Process>(b, true);
    addMatchedMethods<lyr::db::Object>(b, "isRelatedToMatchedObject", "stopInstancesRelatedToMatchedObject",
                                       &Process::isRelatedToMatchedObject, &Process::stopInstancesRelatedToMatchedObject);
    addMatchedMethods<Animation>(b, "isRelatedToMatchedAnimation", "stopInstancesRelatedToMatchedAnimation",
                                 &Process::isRelatedToMatchedAnimation, &Process::stopInstancesRelatedToMatchedAnimation);
    addMatchedMethods<Process>(b, "isRelatedToMatchedProcess", "stopInstancesRelatedToMatchedProcess",
                               &Process::isRelatedToMatchedProcess, &Process::stopInstancesRelatedToMatchedProcess);
    registerBinding(context, "lyr::animations::Process", b);
}

void exposeInstance(Context* context)
{
    using I = Instance;
    auto* b = new ClassBinding();
    b->addConstructor("LyrAnimationsInstance", new ::jsglue::PtrConstructor<I>());
    addMethods(b, {
                      {"clone", new Cloner<I>()},
                      // A renderer scripts created is kept alive while the instance's link names it.
                      {"setTreeName", new ThisVoidLambda<I, lyr::Renderer*, String>(
                                          [](I* self, lyr::Renderer* renderer, const String& tree) {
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
    addProcessMethods<I>(b, false);
    addMethods(b, {
                      {"markAsValid", member<I>(&I::markAsValid)},
                      {"disableStateRestoringOnFinish", member<I>(&I::disableStateRestoringOnFinish)},
                      {"enableStateRestoringOnFinish", member<I>(&I::enableStateRestoringOnFinish)},
                  });
    addCallbackMethods<I>(b);
    b->setPrototypeFunction("LyrAnimationsInstance");
    addParent(context, b, "lyr::animations::Process");
    registerBinding(context, "lyr::animations::Instance", b);
    evalSnippet(context, "lyr.animations.Instance = LyrAnimationsInstance;");
}

void exposeGroup(Context* context)
{
    using G = Group;
    auto* b = new ClassBinding();
    b->addConstructor("LyrAnimationsGroup", new ::jsglue::PtrConstructor<G>());
    addMethods(b, {
                      {"clone", new Cloner<G>()},
                      {"isSequential", member<G>(&G::isSequential)},
                      {"toggleIsSequential", member<G>(&G::toggleIsSequential)},
                      {"clear", member<G>(&G::clear)},
                      {"add", member<G>(&G::add)},
                      {"insert", member<G>(&G::insert)},
                      {"remove", member<G>(&G::remove)},
                      {"count", member<G>(&G::count)},
                      {"get", member<G>(&G::get)},
                      {"getMajorId", member<G>(&G::getMajorId)},
                      {"setTable", nodebindings::tableSetter<G>()},
                      {"serializableName", member<G>(&G::serializableName)},
                      {"setInstances", member<G>(&G::setInstances)},
                      {"instances", member<G>(&G::instances)},
                      {"findInstance", member<G>(&G::findInstance)},
                      {"setLooped", member<G>(&G::setLooped)},
                      {"looped", member<G>(&G::looped)},
                  });
    addProcessMethods<G>(b, true);
    addCallbackMethods<G>(b);
    b->setPrototypeFunction("LyrAnimationsGroup");
    addParent(context, b, "lyr::animations::Process");
    registerBinding(context, "lyr::animations::Group", b);
    evalSnippet(context, "lyr.animations.Group = LyrAnimationsGroup;");
}

void exposeAnimationsObject(Context* context)
{
    using A = Animations;
    using lyr::db::Object;
    evalSnippet(context, "LyrAnimationsAnimations = function() { }; lyr.animations.Animations = LyrAnimationsAnimations;");
    auto* b = new ClassBinding();
    addMethods(b, {
                      {"add", member<A>(&A::add)},
                      {"remove", member<A>(&A::remove)},
                      {"removeByName", member<A>(&A::removeByName)},
                      {"removeByNameAndType", member<A>(&A::removeByNameAndType)},
                      {"removeByMajorId", member<A>(&A::removeByMajorId)},
                      {"clear", member<A>(&A::clear)},
                      {"insertAt", member<A>(&A::insertAt)},
                      {"removeAt", member<A>(&A::removeAt)},
                      {"count", member<A>(&A::count)},
                      {"list", member<A>(&A::list)},
                      {"find", member<A>(&A::find)},
                  });
    addInsertion<Process>(b, "insertBefore", &A::insertBefore, &A::insertBefore, &A::insertBefore, &A::insertBefore);
    addInsertion<Object>(b, "insertBeforeInstanceWithObject", &A::insertBeforeInstanceWithObject,
                         &A::insertBeforeInstanceWithObject, &A::insertBeforeInstanceWithObject,
                         &A::insertBeforeInstanceWithObject);
    addInsertion<Animation>(b, "insertBeforeInstanceWithAnimation", &A::insertBeforeInstanceWithAnimation,
                            &A::insertBeforeInstanceWithAnimation, &A::insertBeforeInstanceWithAnimation,
                            &A::insertBeforeInstanceWithAnimation);
    addInsertion<Process>(b, "insertAfter", &A::insertAfter, &A::insertAfter, &A::insertAfter, &A::insertAfter);
    addInsertion<Object>(b, "insertAfterInstanceWithObject", &A::insertAfterInstanceWithObject,
                         &A::insertAfterInstanceWithObject, &A::insertAfterInstanceWithObject,
                         &A::insertAfterInstanceWithObject);
    addInsertion<Animation>(b, "insertAfterInstanceWithAnimation", &A::insertAfterInstanceWithAnimation,
                            &A::insertAfterInstanceWithAnimation, &A::insertAfterInstanceWithAnimation,
                            &A::insertAfterInstanceWithAnimation);
    addMethods(b, {
                      {"swap", member<A>(pick<void(Process*, Process*)>(&A::swap))},
                      {"swap", member<A>(pick<void(const String&, const String&)>(&A::swap))},
                      {"swap",
                       member<A>(pick<void(const String&, const String&, const String&, const String&)>(&A::swap))},
                      {"swap", member<A>(pick<void(Id, Id)>(&A::swap))},

                      {"queryProcessesByName", member<A>(&A::queryProcessesByName)},
                      {"queryProcessesByTypeAndName", member<A>(&A::queryProcessesByTypeAndName)},
                      {"queryProcessesByMajorId", member<A>(&A::queryProcessesByMajorId)},
                      {"queryProcessesRelatedToObject", member<A>(&A::queryProcessesRelatedToObject)},
                      {"queryProcessesRelatedToObjectByName", member<A>(&A::queryProcessesRelatedToObjectByName)},
                      {"queryProcessesRelatedToObjectByTypeAndName",
                       member<A>(&A::queryProcessesRelatedToObjectByTypeAndName)},
                      {"queryProcessesRelatedToObjectByMajorId", member<A>(&A::queryProcessesRelatedToObjectByMajorId)},
                      {"queryProcessesRelatedToAnimation", member<A>(&A::queryProcessesRelatedToAnimation)},
                      {"queryProcessesRelatedToAnimationByName", member<A>(&A::queryProcessesRelatedToAnimationByName)},
                      {"queryProcessesRelatedToAnimationByTypeAndName",
                       member<A>(&A::queryProcessesRelatedToAnimationByTypeAndName)},
                      {"queryProcessesRelatedToAnimationByMajorId",
                       member<A>(&A::queryProcessesRelatedToAnimationByMajorId)},

                      {"stopProcess", member<A>(&A::stopProcess)},
                      {"stopProcessByName", member<A>(&A::stopProcessByName)},
                      {"stopProcessByTypeAndName", member<A>(&A::stopProcessByTypeAndName)},
                      {"stopProcessByMajorId", member<A>(&A::stopProcessByMajorId)},
                      {"stopProcessesRelatedToObject", member<A>(&A::stopProcessesRelatedToObject)},
                      {"stopProcessesRelatedToObjectWithName", member<A>(&A::stopProcessesRelatedToObjectWithName)},
                      {"stopProcessesRelatedToObjectWithTypeAndName",
                       member<A>(&A::stopProcessesRelatedToObjectWithTypeAndName)},
                      {"stopProcessesRelatedToObjectWithMajorId", member<A>(&A::stopProcessesRelatedToObjectWithMajorId)},
                      {"stopProcessesRelatedToAnimation", member<A>(&A::stopProcessesRelatedToAnimation)},
                      {"stopProcessesRelatedToAnimationWithName", member<A>(&A::stopProcessesRelatedToAnimationWithName)},
                      {"stopProcessesRelatedToAnimationWithTypeAndName",
                       member<A>(&A::stopProcessesRelatedToAnimationWithTypeAndName)},
                      {"stopProcessesRelatedToAnimationWithMajorId",
                       member<A>(&A::stopProcessesRelatedToAnimationWithMajorId)},

                      {"countProcesses", member<A>(&A::countProcesses)},
                      {"countProcessesByName", member<A>(&A::countProcessesByName)},
                      {"countProcessesByTypeAndName", member<A>(&A::countProcessesByTypeAndName)},
                      {"countProcessesByMajorId", member<A>(&A::countProcessesByMajorId)},
                      {"countProcessesRelatedToObject", member<A>(&A::countProcessesRelatedToObject)},
                      {"countProcessesRelatedToObjectByName", member<A>(&A::countProcessesRelatedToObjectByName)},
                      {"countProcessesRelatedToObjectByTypeAndName",
                       member<A>(&A::countProcessesRelatedToObjectByTypeAndName)},
                      {"countProcessesRelatedToObjectByMajorId", member<A>(&A::countProcessesRelatedToObjectByMajorId)},
                      {"countProcessesRelatedToAnimation", member<A>(&A::countProcessesRelatedToAnimation)},
                      {"countProcessesRelatedToAnimationByName", member<A>(&A::countProcessesRelatedToAnimationByName)},
                      {"countProcessesRelatedToAnimationByTypeAndName",
                       member<A>(&A::countProcessesRelatedToAnimationByTypeAndName)},
                      {"countProcessesRelatedToAnimationByMajorId",
                       member<A>(&A::countProcessesRelatedToAnimationByMajorId)},

                      {"hasProcesses", member<A>(&A::hasProcesses)},
                      {"hasProcessesByName", member<A>(&A::hasProcessesByName)},
                      {"hasProcessesByTypeAndName", member<A>(&A::hasProcessesByTypeAndName)},
                      {"hasProcessesByMajorId", member<A>(&A::hasProcessesByMajorId)},
                      {"hasProcessesRelatedToObject", member<A>(&A::hasProcessesRelatedToObject)},
                      {"hasProcessesRelatedToObjectByName", member<A>(&A::hasProcessesRelatedToObjectByName)},
                      {"hasProcessesRelatedToObjectByTypeAndName",
                       member<A>(&A::hasProcessesRelatedToObjectByTypeAndName)},
                      {"hasProcessesRelatedToObjectByMajorId", member<A>(&A::hasProcessesRelatedToObjectByMajorId)},
                      {"hasProcessesRelatedToAnimation", member<A>(&A::hasProcessesRelatedToAnimation)},
                      {"hasProcessesRelatedToAnimationByName", member<A>(&A::hasProcessesRelatedToAnimationByName)},
                      {"hasProcessesRelatedToAnimationByTypeAndName",
                       member<A>(&A::hasProcessesRelatedToAnimationByTypeAndName)},
                      {"hasProcessesRelatedToAnimationByMajorId", member<A>(&A::hasProcessesRelatedToAnimationByMajorId)},
                  });
    b->setPrototypeFunction("LyrAnimationsAnimations");
    registerBinding(context, "lyr::animations::Animations", b);
}

} // namespace lyr::jsglue::animationbindings
