/*
 * Lets scripts control pipeline steps by mark and insert their own functions into the frame
 * pipeline. Two tables drive the hooks: places says where a step goes and kinds says how it is
 * made. exposePipelineHooks walks every pair and hookFunction picks the callable signature that
 * fits it. When a script calls the result, hook makes the step, marks it and hands it to the
 * renderer's pipeline. The mark given there is what enableByMark, disableByMark and isStepEnabled
 * later take.
 */
#include "plugins/jsglue/api.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jspipelinedelayedtask.h"
#include "plugins/jsglue/jspipelinestep.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include "pipeline/pipeline.h"
#include "render/renderer.h"

#include <string>

// The frame pipeline and its script hooks.
namespace lyr::jsglue
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using ::jsglue::CompiledFunction;
using lyr::pipeline::PipelineInsertionType;
using lyr::pipeline::Step;

/// Makes the step of a hook kind; milliseconds is ignored by the kinds without an interval.
using MakeStep = Step* (*)(double milliseconds, Context* context, const CompiledFunction& function);

// One way of running the script function; its name becomes the last part of the global's name.
struct Kind
{
    const char* name;
    // True adds an int milliseconds argument to the script signature; false makes hookFunction
    // pass 0 instead.
    bool timed;
    MakeStep make;
};

struct Place
{
    const char* name;
    PipelineInsertionType insertion;
    /// The step the hook goes next to; null when the script names it.
    const char* target;
};

// The lambdas capture nothing, so they convert to MakeStep pointers. Keep timed in line with make:
// EachMS and Delayed forward the milliseconds, while EachFrame and OneShot drop them.
const Kind kinds[] = {
    {"EachFrame", false,
     [](double, Context* c, const CompiledFunction& f) -> Step* { return new JSPipelineStep<JSPST_EachFrame>(c, f); }},
    {"EachMS", true,
     [](double ms, Context* c, const CompiledFunction& f) -> Step* {
         return new JSPipelineStep<JSPST_EachMS>(ms, c, f);
     }},
    {"OneShot", false,
     [](double, Context* c, const CompiledFunction& f) -> Step* { return new JSPipelineStep<JSPST_OneShot>(c, f); }},
    {"Delayed", true,
     [](double ms, Context* c, const CompiledFunction& f) -> Step* { return new JSPipelineDelayedTask(ms, c, f); }},
};

// The callables keep references to rows of this table and of kinds, so both must outlive them; at
// namespace scope they last for the whole program. The AfterScene row targets the animations step,
// so its hooks run after that step and not directly after renderScenes.
const Place places[] = {
    {"BeforeScene", lyr::pipeline::PIT_BeforeMarkedStep, "lyr::Renderer::renderScenes"},
    {"AfterScene", lyr::pipeline::PIT_AfterMarkedStep, "lyr::animations::Animations::process"},
    {"BeforeEvent", lyr::pipeline::PIT_BeforeMarkedStep, nullptr},
    {"AfterEvent", lyr::pipeline::PIT_AfterMarkedStep, nullptr},
};

/// Marks the new step with its name and inserts it next to the target. The pipeline owns it from then on and
/// deletes it at once (or when its queued insertion is applied) when no step carries the target mark.
void hook(lyr::Renderer* renderer, const Place& place, const Kind& kind, const lyr::String& target,
          const lyr::String& name, int milliseconds, Context* context, const CompiledFunction& function)
{
    // Tested before the step is made, so a null renderer leaves nothing allocated and the call
    // simply does nothing.
    if (!renderer) {
        return;
    }
    Step* step = kind.make(static_cast<double>(milliseconds), context, function);
    // Mark and source are set before insertStep, because the pipeline may already have deleted the
    // step when that call returns.
    step->mark(name);
    step->setSource(lyr::pipeline::SS_User);
    renderer->pipeline()->insertStep(place.insertion, target, step);
}

::jsglue::AbstractCallable* hookFunction(const Place& place, const Kind& kind)
{
    using lyr::Renderer;
    using lyr::String;
    // Two choices give four signatures: a fixed target drops the target argument, and an untimed
    // kind drops the milliseconds. Testing place.target first also keeps a null pointer from being
    // converted to a String.
    if (place.target && !kind.timed) {
        return new ::jsglue::VoidLambda<Renderer*, String, Context*, CompiledFunction>(
            [&place, &kind](Renderer* r, const String& name, Context* c, const CompiledFunction& f) {
                hook(r, place, kind, place.target, name, 0, c, f);
            });
    }
    if (place.target) {
        return new ::jsglue::VoidLambda<Renderer*, String, int, Context*, CompiledFunction>(
            [&place, &kind](Renderer* r, const String& name, int ms, Context* c, const CompiledFunction& f) {
                hook(r, place, kind, place.target, name, ms, c, f);
            });
    }
    if (!kind.timed) {
        return new ::jsglue::VoidLambda<Renderer*, String, String, Context*, CompiledFunction>(
            [&place, &kind](Renderer* r, const String& target, const String& name, Context* c,
                            const CompiledFunction& f) { hook(r, place, kind, target, name, 0, c, f); });
    }
    // The longest form, used for example by BeforeEventDelayed: renderer, target mark, mark of the
    // new step, milliseconds, context and function.
    return new ::jsglue::VoidLambda<Renderer*, String, String, int, Context*, CompiledFunction>(
        [&place, &kind](Renderer* r, const String& target, const String& name, int ms, Context* c,
                        const CompiledFunction& f) { hook(r, place, kind, target, name, ms, c, f); });
}

} // namespace

void exposePipeline(Context* context)
{
    using lyr::pipeline::Pipeline;
    using Method = void (*)(Pipeline*, const lyr::String&);
    auto* binding = new PlainBinding();
    // Each entry is a captureless lambda stored as a function pointer, so methods that take a mark
    // and return nothing can share one loop.
    const std::pair<const char*, Method> methods[] = {
        {"removeByMarkWith", [](Pipeline* p, const lyr::String& mark) { p->removeByMarkWith(mark); }},
        {"enableByMark", [](Pipeline* p, const lyr::String& mark) { p->enableByMark(mark); }},
        {"disableByMark", [](Pipeline* p, const lyr::String& mark) { p->disableByMark(mark); }},
    };
    for (const auto& [name, method] : methods) {
        binding->addMethod(name, new ::jsglue::ThisVoidLambda1<Pipeline, lyr::String>(method));
    }
    // Bound outside the table because it returns a bool, which does not fit Method.
    binding->addMethod("isStepEnabled", new ::jsglue::ThisRetLambda1<bool, Pipeline, lyr::String>(
                                            [](Pipeline* p, const lyr::String& mark) { return p->isStepEnabled(mark); }));
    context->addClassBinding("lyr::pipeline::Pipeline", binding);
}

void exposePipelineHooks(Context* context)
{
    // Four places times four kinds give 16 globals, from LyrPipelineBeforeSceneEachFrame to
    // LyrPipelineAfterEventDelayed. A new row in either table adds four more with no change here.
    for (const Place& place : places) {
        for (const Kind& kind : kinds) {
            context->registerCallable(std::string("LyrPipeline") + place.name + kind.name, hookFunction(place, kind),
                                      true);
        }
    }
}

} // namespace lyr::jsglue
