// Sprites through the engine script context: script calls of a sprite method and wrapping a sprite for scripts.

#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jscollisionhandler.h"

#include "jsglue/values.h"

#include "p2d/body.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>


namespace
{

constexpr int CallsPerRun = 1000;

// items_per_second: setMiddle({x, y}) calls per second made by a script loop.
void SetMiddleFromScript(benchmark::State& state)
{
    lyr::jsglue::Context context;
    lyr::String error;
    if (!context.eval("var s = new lyr.Sprite2D();"
                      "function run(n) { for (var i = 0; i < n; i++) { s.setMiddle({x: i, y: i + 1}); } }",
                      true, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string run = "run(" + std::to_string(CallsPerRun) + ")";
    for (auto _ : state) {
        context.eval(run, true, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * CallsPerRun);
}
BENCHMARK(SetMiddleFromScript);

// Time per iteration: one push of a Sprite2D pointer (wrapped, decorated with its binding and the scene node
// binding) and its release when popped.
void PushSprite2D(benchmark::State& state)
{
    lyr::jsglue::Context context;
    auto* sprite = new lyr::Sprite2D();
    static_cast<lyr::db::Object*>(sprite)->addRef();
    duk_context* d = context.context();
    for (auto _ : state) {
        jsglue::PushValue<lyr::Sprite2D*>::perform(&context, sprite);
        duk_pop(d);
    }
    duk_gc(d, 0);
    static_cast<lyr::db::Object*>(sprite)->delRef();
}
BENCHMARK(PushSprite2D)->Unit(benchmark::kMicrosecond);

// Time per iteration: one collision event delivered to a script handler (the event array with both bodies
// wrapped, the stored function called, the bodies released when the values are collected).
void CollisionEventToScript(benchmark::State& state)
{
    lyr::Renderer renderer;
    lyr::jsglue::Context context;
    context.addRef();
    context.setRenderer(&renderer);
    duk_context* d = context.context();
    lyr::String error;
    if (!context.eval("var hits = 0; (function (e) { if (e[2] >= 0) { hits++; } })", false, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    lyr::Maybe<jsglue::CompiledFunction> function = jsglue::CompiledFunction::fromStack(d, -1);
    duk_pop(d);
    auto* handler = new lyr::jsglue::JSCollisionHandler(&context, function.value());
    handler->addRef();
    lyr::Ref<lyr::p2d::Body> first(new lyr::p2d::Body());
    lyr::Ref<lyr::p2d::Body> second(new lyr::p2d::Body());
    const lyr::p2d::BasicCollisionEvent event(first.get(), second.get(), 0.5);
    for (auto _ : state) {
        handler->invoke(event);
    }
    handler->delRef();
    duk_gc(d, 0);
}
BENCHMARK(CollisionEventToScript)->Unit(benchmark::kMicrosecond);

} // namespace
