#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/compiledfunction.h"
#include "jsglue/context.h"

#include <benchmark/benchmark.h>

struct Accumulator
{
    double total = 0;
    double add(double x) { return total += x; }
};
LYR_DB_TYPENAME("Accumulator", false, Accumulator);

namespace
{

const char* const callback_source = "(function (a, b) { return a * 2 + b; })";

jsglue::CompiledFunction storedCallback(jsglue::Context& context)
{
    duk_context* d = context.context();
    context.eval(callback_source, false, nullptr);
    lyr::Maybe<jsglue::CompiledFunction> f = jsglue::CompiledFunction::fromStack(d, -1);
    duk_pop(d);
    return f.value();
}

// The callback protocol: push the arguments, reload the bytecode, call, restore the stack.
void StoredCallback(benchmark::State& state)
{
    jsglue::Context context;
    const jsglue::CompiledFunction f = storedCallback(context);
    double sum = 0;
    for (auto _ : state) {
        jsglue::CallbackCall call(&context);
        duk_push_int(call.context(), 2);
        duk_push_int(call.context(), 3);
        call.call(f, __FILE__, __LINE__);
        sum += duk_get_number(call.context(), -1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(StoredCallback);

// The same function kept on the value stack and called directly.
void FunctionOnStack(benchmark::State& state)
{
    jsglue::Context context;
    duk_context* d = context.context();
    context.eval(callback_source, false, nullptr);
    double sum = 0;
    for (auto _ : state) {
        duk_dup(d, 0);
        duk_push_int(d, 2);
        duk_push_int(d, 3);
        duk_pcall(d, 2);
        sum += duk_get_number(d, -1);
        duk_pop(d);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FunctionOnStack);

const char* const call_loop = "for (var i = 0; i < 1000; ++i) { target.add(1); }";

// A native method called from script through the binding (this and the argument checked and converted).
void BoundMethodCall(benchmark::State& state)
{
    jsglue::Context context;
    auto* binding = new jsglue::ClassBinding();
    binding->addMethod("add", new jsglue::ThisRetMethod1<Accumulator, double, double>(&Accumulator::add));
    context.addClassBinding("Accumulator", binding);
    context.pushUntypedVariant("Accumulator", new lyr::db::Variant(Accumulator()), jsglue::Finalizer::finalize);
    duk_put_global_string(context.context(), "target");
    for (auto _ : state) {
        context.eval(call_loop, true, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BoundMethodCall);

// The same work through a raw interpreter function reading its argument and `this` by hand.
void RawFunctionCall(benchmark::State& state)
{
    jsglue::Context context;
    static Accumulator accumulator;
    duk_context* d = context.context();
    duk_push_object(d);
    duk_push_c_function(d, [](duk_context* c) -> duk_ret_t {
        duk_push_this(c);
        duk_pop(c);
        duk_push_number(c, accumulator.add(duk_require_number(c, 0)));
        return 1;
    }, 1);
    duk_put_prop_string(d, -2, "add");
    duk_put_global_string(d, "target");
    for (auto _ : state) {
        context.eval(call_loop, true, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(RawFunctionCall);

// The loop runs inside a script function: the global loop above is compiled again by every evaluation, which
// hides part of the call's cost.
const char* const function_loop = "function run(n) { for (var i = 0; i < n; ++i) { target.add(1); } }";

void callFromFunction(benchmark::State& state, jsglue::Context& context)
{
    context.eval(function_loop, true, nullptr);
    for (auto _ : state) {
        context.eval("run(1000)", true, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// items_per_second: bound method calls made from inside a script function.
void BoundMethodCallInFunction(benchmark::State& state)
{
    jsglue::Context context;
    auto* binding = new jsglue::ClassBinding();
    binding->addMethod("add", new jsglue::ThisRetMethod1<Accumulator, double, double>(&Accumulator::add));
    context.addClassBinding("Accumulator", binding);
    context.pushUntypedVariant("Accumulator", new lyr::db::Variant(Accumulator()), jsglue::Finalizer::finalize);
    duk_put_global_string(context.context(), "target");
    callFromFunction(state, context);
}
BENCHMARK(BoundMethodCallInFunction);

// The same calls through a raw interpreter function reading its argument and `this` by hand.
void RawFunctionCallInFunction(benchmark::State& state)
{
    jsglue::Context context;
    static Accumulator accumulator;
    duk_context* d = context.context();
    duk_push_object(d);
    duk_push_c_function(d, [](duk_context* c) -> duk_ret_t {
        duk_push_this(c);
        duk_pop(c);
        duk_push_number(c, accumulator.add(duk_require_number(c, 0)));
        return 1;
    }, 1);
    duk_put_prop_string(d, -2, "add");
    duk_put_global_string(d, "target");
    callFromFunction(state, context);
}
BENCHMARK(RawFunctionCallInFunction);

// Pushing a wrapped object whose binding has 30 methods and 30 accessors.
void PushBoundObject(benchmark::State& state)
{
    jsglue::Context context;
    auto* binding = new jsglue::ClassBinding();
    for (int i = 0; i < 30; ++i) {
        const std::string index = std::to_string(i);
        binding->addMethod(std::string("m").append(index),
                           new jsglue::ThisRetMethod1<Accumulator, double, double>(&Accumulator::add));
        binding->addAccessor(std::string("p").append(index), new jsglue::GetField<Accumulator, double>(&Accumulator::total),
                             new jsglue::SetField<Accumulator, double>(&Accumulator::total));
    }
    context.addClassBinding("Accumulator", binding);
    duk_context* d = context.context();
    for (auto _ : state) {
        context.pushUntypedVariant("Accumulator", new lyr::db::Variant(Accumulator()), jsglue::Finalizer::finalize);
        duk_pop(d);
    }
}
BENCHMARK(PushBoundObject)->Unit(benchmark::kMicrosecond);

} // namespace
