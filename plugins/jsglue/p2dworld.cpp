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

// A world method of one group name.
template <typename R>
void groupMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)(const String&))
{
    b->addMethod(name, method<R, World, String>([m](World* w, String group) { return (w->*m)(group); }));
}
// A world method of one body.
template <typename R>
void bodyMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)(Body*))
{
    b->addMethod(name, method<R, World, Body*>([m](World* w, Body* body) { return (w->*m)(body); }));
}
// A world method of a group name and a body.
template <typename R>
void groupBodyMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)(const String&, Body*))
{
    b->addMethod(name, method<R, World, String, Body*>(
                           [m](World* w, String group, Body* body) { return (w->*m)(group, body); }));
}
// A world method of two group names.
template <typename R>
void pairMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)(const String&, const String&))
{
    b->addMethod(name, method<R, World, String, String>(
                           [m](World* w, String g1, String g2) { return (w->*m)(g1, g2); }));
}
// A world method of one handler.
template <typename R>
void handlerMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)(BasicCollisionHandler*))
{
    b->addMethod(name, method<R, World, BasicCollisionHandler*>(
                           [m](World* w, BasicCollisionHandler* h) { return (w->*m)(h); }));
}
// A world method of two group names and a handler.
template <typename R>
void pairHandlerMethod(::jsglue::ClassBinding* b, const char* name,
                       R (World::*m)(const String&, const String&, BasicCollisionHandler*))
{
    b->addMethod(name, method<R, World, String, String, BasicCollisionHandler*>(
                           [m](World* w, String g1, String g2, BasicCollisionHandler* h) { return (w->*m)(g1, g2, h); }));
}
// A world method of no arguments.
template <typename R>
void plainMethod(::jsglue::ClassBinding* b, const char* name, R (World::*m)())
{
    b->addMethod(name, method<R, World>([m](World* w) { return (w->*m)(); }));
}

BasicCollisionHandler* addScriptHandler(World* world, const String& g1, const String& g2, Context* context,
                                        const ::jsglue::CompiledFunction& function)
{
    // The world takes its reference at once, or with the queued registration while it steps.
    return world->addHandler(g1, g2, new JSCollisionHandler(context, function));
}

// The pipeline of the renderer, or null (logged).
lyr::pipeline::Pipeline* pipelineOf(lyr::Renderer* renderer)
{
    lyr::pipeline::Pipeline* pipeline = renderer ? renderer->pipeline() : nullptr;
    if (!pipeline) {
        lyr::log::Log::ref()->warning("A world step task needs a renderer with a pipeline", __FILE__, __LINE__);
    }
    return pipeline;
}

String addStepTask(lyr::Renderer* renderer, World* world)
{
    const String mark = stepTaskMark(world);
    if (lyr::pipeline::Pipeline* pipeline = pipelineOf(renderer)) {
        auto* task = new lyr::p2d::WorldStepTask(world, renderer);
        task->enable();
        task->mark(mark);
        pipeline->append(task);
    }
    return mark;
}

// The four step-task natives for one kind of renderer R (the engine renderer or a script renderer).
template <typename R>
void addStepTaskOverloads(::jsglue::MultiMethod* add, ::jsglue::MultiMethod* remove, ::jsglue::MultiMethod* enable,
                          ::jsglue::MultiMethod* disable)
{
    add->add(fn<String, R*, World*>([](R* r, World* w) { return addStepTask(r, w); }));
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
    b->addMethod("setDetector", method<void, World, CollisionDetector*>(
                                    [](World* w, CollisionDetector* d) { w->setDetector(d); }));
    b->addMethod("timeStep", method<double, World>([](World* w) { return w->timeStep(); }));
    bodyMethod(b, "addBody", &World::addBody);
    bodyMethod(b, "removeBody", &World::removeBody);
    plainMethod(b, "clearBodies", &World::clearBodies);
    groupBodyMethod(b, "addBodyToGroup", &World::addBodyToGroup);
    groupBodyMethod(b, "removeBodyFromGroup", &World::removeBodyFromGroup);
    groupMethod(b, "clearGroup", &World::clearGroup);
    groupMethod(b, "addGroup", &World::addGroup);
    groupMethod(b, "removeGroup", &World::removeGroup);
    plainMethod(b, "clearGroups", &World::clearGroups);
    pairHandlerMethod(b, "removeHandlerFromGroups", &World::removeHandlerFromGroups);
    handlerMethod(b, "removeHandler", &World::removeHandler);
    plainMethod(b, "clearHandlers", &World::clearHandlers);
    pairMethod(b, "clearHandlersForGroups", &World::clearHandlersForGroups);
    plainMethod(b, "clear", &World::clear);
    b->addMethod("step", method<void, World, double>([](World* w, double dt) { w->step(dt); }));
    bodyMethod(b, "isBodyInWorld", &World::isBodyInWorld);
    groupBodyMethod(b, "isInGroup", &World::isInGroup);
    groupMethod(b, "doesGroupExists", &World::doesGroupExists);
    plainMethod(b, "totalBodyCount", &World::totalBodyCount);
    plainMethod(b, "totalGroupCount", &World::totalGroupCount);
    groupMethod(b, "amountOfBodiesInGroup", &World::amountOfBodiesInGroup);
    plainMethod(b, "allBodies", &World::allBodies);
    plainMethod(b, "existingGroups", &World::existingGroups);
    groupMethod(b, "allBodiesInGroup", &World::allBodiesInGroup);
    plainMethod(b, "amountOfHandlers", &World::amountOfHandlers);
    pairMethod(b, "amountOfHandlersForGroups", &World::amountOfHandlersForGroups);
    handlerMethod(b, "totalHandlerOccurrences", &World::totalHandlerOccurrences);
    pairHandlerMethod(b, "totalHandlerOccurrencesInGroups", &World::totalHandlerOccurrencesInGroups);
    handlerMethod(b, "isHandlerInWorld", &World::isHandlerInWorld);
    pairHandlerMethod(b, "isHandlerInGroups", &World::isHandlerInGroups);
    plainMethod(b, "allHandlers", &World::allHandlers);
    pairMethod(b, "allHandlersForGroups", &World::allHandlersForGroups);
    addBinding(context, "lyr::p2d::World", "LyrP2DWorld", b);

    context->registerCallable(
        "LyrP2DWorldAddHandler",
        fn<BasicCollisionHandler*, World*, String, String, Context*, ::jsglue::CompiledFunction>(&addScriptHandler), true);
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
    addStepTaskOverloads<Renderer>(add, remove, enable, disable);
    context->registerCallable("LyrP2DAddStepTask", add, true);
    context->registerCallable("LyrP2DRemoveStepTask", remove, true);
    context->registerCallable("LyrP2DEnableStepTask", enable, true);
    context->registerCallable("LyrP2DDisableStepTask", disable, true);
    evalSnippet(context, "lyr.p2d.addStepTask = LyrP2DAddStepTask;lyr.p2d.removeStepTask = "
                         "LyrP2DRemoveStepTask;lyr.p2d.enableStepTask = LyrP2DEnableStepTask;lyr.p2d.disableStepTask = "
                         "LyrP2DDisableStepTask;");
}

} // namespace lyr::jsglue
