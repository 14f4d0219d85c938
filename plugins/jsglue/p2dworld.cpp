/*
 * Makes a p2d world usable from scripts, along with natives that put a world's stepping into a
 * renderer's pipeline. Calls bound through worldMethod give up the script heap while the world
 * works, so that a step which runs script handlers can take it. Step tasks are kept in no table
 * here: stepTaskMark derives a mark from the world's address, and adding, removing, enabling and
 * disabling each compute it afresh to name the task. The two expose functions register the native
 * callables first and then evaluate script snippets that attach them to lyr.p2d.
 */
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/jscollisionhandler.h"
#include "plugins/jsglue/p2d.h"
#include "plugins/jsglue/renderer.h"

#include "log/log.h"
#include "p2d/collisiondetector.h"
#include "p2d/world.h"
#include "p2d/worldsteptask.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"

#include <sstream>

namespace lyr::jsglue
{

using lyr::p2d::BasicCollisionHandler;
using lyr::p2d::Body;
using lyr::p2d::World;
using namespace p2dapi;

namespace p2dapi
{

// The mark is text built around the world's address, so repeated calls for one world give equal
// marks and two living worlds give different ones. A world at 0x5a10 gives something like
// "lyr::p2d::WorldStepTask{m_world: 0x5a10}". The renderer is not part of the mark; the caller
// picks the pipeline to search.
lyr::String stepTaskMark(const World* world)
{
    std::ostringstream out;
    out << "lyr::p2d::WorldStepTask{m_world: " << static_cast<const void*>(world) << "}";
    return lyr::String(out.str());
}

} // namespace p2dapi

namespace
{

using String = lyr::String;
using Handlers = lyr::Vector<BasicCollisionHandler*>;

// World methods take the world's lock, which a step holds while it runs script collision handlers: they run with the
// heap given up (whileUnlocked).
template <typename R, typename... A>
void worldMethod(Context* context, ::jsglue::ClassBinding* b, const char* name, R (World::*m)(A...))
{
    // Reference and const qualifiers are stripped from the argument types, so a parameter declared
    // const String& arrives as a String owned by the lambda. Those copies live until whileUnlocked
    // returns, which keeps the references passed to World valid while the heap is given up. The
    // pointer type of m matches non-const members only.
    b->addMethod(name, method<R, World, std::remove_cvref_t<A>...>([context, m](World* w, std::remove_cvref_t<A>... a) {
                     return whileUnlocked(context, [&] { return (w->*m)(a...); });
                 }));
}

// Two contexts take part: heap is the one the binding was made for, and it is given up during
// registration; context is the one the script passed as an argument, and the handler is created
// for it.
BasicCollisionHandler* addScriptHandler(Context* heap, World* world, const String& g1, const String& g2,
                                        Context* context, const ::jsglue::CompiledFunction& function)
{
    // The handler is built from the script function while the heap is still held. Only the
    // registration, which waits for the world's lock, runs without it.
    auto* handler = new JSCollisionHandler(context, function);
    // The world takes its reference at once, or with the queued registration while it steps.
    return whileUnlocked(heap, [&] { return world->addHandler(g1, g2, handler); });
}

// The pipeline of the renderer, or null (logged).
lyr::pipeline::Pipeline* pipelineOf(lyr::Renderer* renderer)
{
    // A null renderer and a renderer without a pipeline end the same way: one warning and a null
    // result, on which the callers leave every pipeline untouched.
    lyr::pipeline::Pipeline* pipeline = renderer ? renderer->pipeline() : nullptr;
    if (!pipeline) {
        lyr::log::Log::ref()->warning("A world step task needs a renderer with a pipeline", __FILE__, __LINE__);
    }
    return pipeline;
}

// Creates a new task on each call without looking for an earlier one of the same world; tasks
// added twice would carry equal marks.
String addStepTask(lyr::Renderer* renderer, World* world)
{
    const String mark = stepTaskMark(world);
    if (lyr::pipeline::Pipeline* pipeline = pipelineOf(renderer)) {
        auto* task = new lyr::p2d::WorldStepTask(world, renderer);
        // Enabling and marking come before append, so the task is active and can be found by its
        // mark from the moment the pipeline has it.
        task->enable();
        task->mark(mark);
        pipeline->append(task);
    }
    // The mark is returned even when no pipeline was found and no task was appended.
    return mark;
}

// The four step-task natives for one kind of renderer R (the engine renderer or a script renderer).
template <typename R>
void addStepTaskOverloads(::jsglue::MultiMethod* add, ::jsglue::MultiMethod* remove, ::jsglue::MultiMethod* enable,
                          ::jsglue::MultiMethod* disable)
{
    add->add(fn<String, R*, World*>([](R* r, World* w) { return addStepTask(r, w); }));
    // The script passes the world again rather than the mark it got from adding: the mark is
    // recomputed here and in the two natives below.
    remove->add(fn<void, R*, World*>([](R* r, World* w) {
        if (lyr::pipeline::Pipeline* pipeline = pipelineOf(r)) {
            pipeline->removeByMarkWith(stepTaskMark(w), true);
        }
    }));
    enable->add(fn<void, R*, World*>([](R* r, World* w) {
        if (lyr::pipeline::Pipeline* pipeline = pipelineOf(r)) {
            pipeline->enableByMark(stepTaskMark(w));
        }
    }));
    disable->add(fn<void, R*, World*>([](R* r, World* w) {
        if (lyr::pipeline::Pipeline* pipeline = pipelineOf(r)) {
            pipeline->disableByMark(stepTaskMark(w));
        }
    }));
}

} // namespace

void exposeP2DWorld(Context* context)
{
    using lyr::p2d::CollisionDetector;
    auto* b = new ::jsglue::ClassBinding();
    b->addConstructor("LyrP2DWorld", new ::jsglue::PtrConstructor<World>());
    addObjectMembers<World>(b);
    // This call and timeStep reach the world directly with the heap still held, unlike the
    // worldMethod entries that follow.
    b->addMethod("setDetector", method<void, World, CollisionDetector*>(
                                    [](World* w, CollisionDetector* d) { w->setDetector(d); }));
    b->addMethod("timeStep", method<double, World>([](World* w) { return w->timeStep(); }));
    worldMethod(context, b, "addBody", &World::addBody);
    worldMethod(context, b, "removeBody", &World::removeBody);
    worldMethod(context, b, "clearBodies", &World::clearBodies);
    worldMethod(context, b, "addBodyToGroup", &World::addBodyToGroup);
    worldMethod(context, b, "removeBodyFromGroup", &World::removeBodyFromGroup);
    worldMethod(context, b, "clearGroup", &World::clearGroup);
    worldMethod(context, b, "addGroup", &World::addGroup);
    worldMethod(context, b, "removeGroup", &World::removeGroup);
    worldMethod(context, b, "clearGroups", &World::clearGroups);
    worldMethod(context, b, "removeHandlerFromGroups", &World::removeHandlerFromGroups);
    worldMethod(context, b, "removeHandler", &World::removeHandler);
    worldMethod(context, b, "clearHandlers", &World::clearHandlers);
    worldMethod(context, b, "clearHandlersForGroups", &World::clearHandlersForGroups);
    worldMethod(context, b, "clear", &World::clear);
    worldMethod(context, b, "step", &World::step);
    worldMethod(context, b, "isBodyInWorld", &World::isBodyInWorld);
    worldMethod(context, b, "isInGroup", &World::isInGroup);
    worldMethod(context, b, "doesGroupExists", &World::doesGroupExists);
    worldMethod(context, b, "totalBodyCount", &World::totalBodyCount);
    worldMethod(context, b, "totalGroupCount", &World::totalGroupCount);
    worldMethod(context, b, "amountOfBodiesInGroup", &World::amountOfBodiesInGroup);
    worldMethod(context, b, "allBodies", &World::allBodies);
    worldMethod(context, b, "existingGroups", &World::existingGroups);
    worldMethod(context, b, "allBodiesInGroup", &World::allBodiesInGroup);
    worldMethod(context, b, "amountOfHandlers", &World::amountOfHandlers);
    worldMethod(context, b, "amountOfHandlersForGroups", &World::amountOfHandlersForGroups);
    worldMethod(context, b, "totalHandlerOccurrences", &World::totalHandlerOccurrences);
    worldMethod(context, b, "totalHandlerOccurrencesInGroups", &World::totalHandlerOccurrencesInGroups);
    worldMethod(context, b, "isHandlerInWorld", &World::isHandlerInWorld);
    worldMethod(context, b, "isHandlerInGroups", &World::isHandlerInGroups);
    worldMethod(context, b, "allHandlers", &World::allHandlers);
    worldMethod(context, b, "allHandlersForGroups", &World::allHandlersForGroups);
    addBinding(context, "lyr::p2d::World", "LyrP2DWorld", b);

    // A plain function with the world as its first argument, not a method of the binding; the
    // snippet below turns it into one.
    context->registerCallable(
        "LyrP2DWorldAddHandler",
        fn<BasicCollisionHandler*, World*, String, String, Context*, ::jsglue::CompiledFunction>(
            [context](World* w, String g1, String g2, Context* c, ::jsglue::CompiledFunction f) {
                return addScriptHandler(context, w, g1, g2, c, f);
            }),
        true);
    // The snippet reads LyrP2DWorld and assigns into lyr.p2d, so the binding must be registered
    // and lyr.p2d must exist before it runs. The script-side addHandler passes this as the world.
    evalSnippet(context, "lyr.p2d.World = LyrP2DWorld;lyr.p2d.World.prototype.addHandler = function(g1, g2, ctx, f) { "
                         "return LyrP2DWorldAddHandler(this, g1, g2, ctx, f); };");
    linkPrototype(context, "LyrP2DWorld");
}

void exposeP2DStepTasks(Context* context)
{
    auto* add = new ::jsglue::MultiMethod();
    auto* remove = new ::jsglue::MultiMethod();
    auto* enable = new ::jsglue::MultiMethod();
    auto* disable = new ::jsglue::MultiMethod();
    addStepTaskOverloads<lyr::Renderer>(add, remove, enable, disable);
    // Unqualified Renderer is the script renderer of this namespace, while the line above names
    // the engine's. Each native thereby gets one overload per class.
    addStepTaskOverloads<Renderer>(add, remove, enable, disable);
    context->registerCallable("LyrP2DAddStepTask", add, true);
    context->registerCallable("LyrP2DRemoveStepTask", remove, true);
    context->registerCallable("LyrP2DEnableStepTask", enable, true);
    context->registerCallable("LyrP2DDisableStepTask", disable, true);
    // The aliases copy the values of the globals, so the four registrations have to come first.
    evalSnippet(context, "lyr.p2d.addStepTask = LyrP2DAddStepTask;lyr.p2d.removeStepTask = "
                         "LyrP2DRemoveStepTask;lyr.p2d.enableStepTask = LyrP2DEnableStepTask;lyr.p2d.disableStepTask = "
                         "LyrP2DDisableStepTask;");
}

} // namespace lyr::jsglue
