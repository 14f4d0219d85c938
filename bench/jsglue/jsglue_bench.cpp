#include "jsglue/compiledfunction.h"
#include "jsglue/context.h"

#include <benchmark/benchmark.h>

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

} // namespace
