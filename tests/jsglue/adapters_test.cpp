/*
 * Runs script functions through the adapters that the engine calls, animation callbacks and
 * pipeline steps, and checks what runs, what is logged and how many context references remain. A
 * script passes a function to keep(), the fixture stores it, and the test wraps it in an adapter
 * that it invokes directly, through a pipeline or from a second thread. Time moves only when a
 * test or a script advances the manual clock, so intervals are exact. The last test manages its
 * own context, because it deletes the context while adapters still point to it.
 */
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jsanimationcallback.h"
#include "plugins/jsglue/jspipelinedelayedtask.h"
#include "plugins/jsglue/jspipelinestep.h"

#include "jsgluetesting.h"

#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/mainloop.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace jsgluetesting;
using lyr::jsglue::JSAnimationCallback;
using lyr::jsglue::JSPipelineStep;

namespace
{

// A bare context on which scripts can hand functions to keep(f), and advance(ms) the installed manual clock.
class Adapters : public ::testing::Test
{
protected:
    // The native functions are lambdas without captures, so they reach the fixture through the
    // static pointer, which must be set before a script calls them.
    Adapters()
    {
        current = this;
        // The fixture's own reference: the counts in the tests are this one plus those of the live
        // adapters.
        context->addRef();
        context->setRenderer(&renderer);
        context->registerNativeFunction("keep", [](duk_context* d) -> duk_ret_t {
            // A value that cannot be converted becomes an empty function, which callers can test
            // with empty().
            current->kept = jsglue::CompiledFunction::fromStack(d, 0).valueOr(jsglue::CompiledFunction());
            return 0;
        }, 1);
        context->registerNativeFunction("advance", [](duk_context* d) -> duk_ret_t {
            current->clock.advance(duk_get_number(d, 0));
            return 0;
        }, 1);
    }
    ~Adapters() override
    {
        EXPECT_EQ(context->refsCount(), 1) << "every adapter gave its context reference back";
        context->delRef();
        current = nullptr;
    }
    jsglue::CompiledFunction keep(const std::string& function)
    {
        // Cleared first, so a failing eval returns an empty function and not the one kept by an
        // earlier call.
        kept = jsglue::CompiledFunction();
        EXPECT_TRUE(context->eval("keep(" + function + ")", true, nullptr));
        return kept;
    }
    std::string text(const std::string& code) { return evalText(*context, code); }

    static Adapters* current;
    lyr::os::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed before that clock.
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::jsglue::Context* context = new lyr::jsglue::Context(true);
    jsglue::CompiledFunction kept;
};
Adapters* Adapters::current = nullptr;

// Each function writes `seen` before it returns or throws, which tells a call that failed from a
// call that never happened. The hidden variable row reaches 6 and then fails: a kept function
// loses its enclosing scope but still finds globals.
TEST_F(Adapters, ProtocolTable)
{
    struct Case
    {
        const char* name;
        const char* function;
        const char* logged; // first line of the one CRITICAL line, or null for none
        const char* effect; // value of `seen` afterwards
    };
    const Case cases[] = {
        {"thrown error", "function () { seen = 1; throw new Error('thrown'); }", "Error: thrown", "1"},
        {"returned error", "function () { seen = 2; return new TypeError('returned'); }", "TypeError: returned", "2"},
        {"thrown string", "function () { seen = 3; throw 'a string'; }", "Uncaught: a string", "3"},
        {"result discarded", "function () { seen = 4; return 5; }", nullptr, "4"},
        {"closure variable invisible",
         "(function () { var hidden = 6; return function () { seen = 6; seen = hidden; }; })()",
         "ReferenceError: identifier 'hidden' undefined", "6"},
        {"globals visible", "function () { seen = global_value; }", nullptr, "7"},
    };
    ASSERT_TRUE(context->eval("global_value = 7", true, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(context->eval("seen = 0", true, nullptr));
        ScopedLogCapture log;
        JSAnimationCallback callback(context, keep(c.function));
        callback.invoke();
        EXPECT_EQ(text("seen"), c.effect);
        // Neither a result nor an error may stay on the value stack, or repeated calls would make
        // it grow.
        EXPECT_EQ(context->getTop(), 0);
        if (c.logged) {
            ASSERT_EQ(log->lines.size(), 1u);
            EXPECT_EQ(log->lines[0].priority, lyr::log::CRITICAL);
            EXPECT_EQ(firstLine(log->lines[0].text), c.logged);
        } else {
            EXPECT_TRUE(log->lines.empty()) << log->lines[0].text;
        }
    }
}

TEST_F(Adapters, EmptyFunctionsAndContextlessCallbacksCallNothing)
{
    ScopedLogCapture log;
    JSAnimationCallback nothing;
    nothing.invoke();
    JSAnimationCallback empty(context, jsglue::CompiledFunction());
    empty.invoke();
    lyr::pipeline::Pipeline pipeline;
    pipeline.append(new JSPipelineStep<lyr::jsglue::JSPST_OneShot>(context, jsglue::CompiledFunction()));
    pipeline.run();
    EXPECT_TRUE(pipeline.userSteps().empty()) << "an empty one-shot step is still deleted";
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(context->getTop(), 0);
}

// The fixture holds 1, so the original makes 2, and the copy, the clone and the assigned callback
// make 5. Deleting the original and the clone and emptying the assigned one leaves 2, the
// fixture's and the copy's.
TEST_F(Adapters, AnimationCallbackCopiesHoldOneReferenceEach)
{
    ASSERT_TRUE(context->eval("calls = 0", true, nullptr));
    auto* original = new JSAnimationCallback(context, keep("function () { calls++; }"));
    EXPECT_EQ(context->refsCount(), 2);
    JSAnimationCallback copy(*original);
    lyr::animations::Callback* clone = original->clone();
    JSAnimationCallback assigned;
    assigned = copy;
    EXPECT_EQ(context->refsCount(), 5);
    // Every adapter owns a separate function object, so the other three still work once the
    // original is deleted.
    EXPECT_NE(&copy.function(), &original->function());
    delete original;
    clone->invoke();
    copy.invoke();
    assigned.invoke();
    EXPECT_EQ(text("calls"), "3");
    delete clone;
    assigned = JSAnimationCallback();
    EXPECT_EQ(context->refsCount(), 2);
}

TEST_F(Adapters, EachMSStepMeasuresFromTheEndOfItsCallAndNeverCatchesUp)
{
    ASSERT_TRUE(context->eval("calls = 0", true, nullptr));
    lyr::pipeline::Pipeline pipeline;
    // An interval of 0 runs on every frame. `zero` is created only further down, which is enough
    // because globals are looked up when the function is called.
    pipeline.append(new JSPipelineStep<lyr::jsglue::JSPST_EachMS>(0, context, keep("function () { zero++; }")));
    // The call itself takes 30 ms of the clock.
    pipeline.append(
        new JSPipelineStep<lyr::jsglue::JSPST_EachMS>(100, context, keep("function () { calls++; advance(30); }")));
    ASSERT_TRUE(context->eval("zero = 0", true, nullptr));
    struct Frame
    {
        double advance;
        const char* calls;
    };
    const Frame frames[] = {
        {16.7, "0"}, {83.2, "0"}, // 99.9 ms
        {0.1, "1"},               // 100 ms: runs, ends at 130
        {99.9, "1"},              // 229.9: only 99.9 since the end of the call
        {0.1, "2"},               // 230: runs, ends at 260
        {1000, "3"},              // a long pause gives one call, not ten
        {16.7, "3"},
    };
    int frame = 0;
    for (const Frame& f : frames) {
        // The increment comes after the trace value is taken, so below this line `frame` is the
        // number of runs so far, the value expected in `zero`.
        SCOPED_TRACE(frame++);
        clock.advance(f.advance);
        pipeline.run();
        EXPECT_EQ(text("calls"), f.calls);
        EXPECT_EQ(text("zero"), std::to_string(frame));
    }
    EXPECT_EQ(pipeline.userSteps().size(), 2u);
}

// The one-shot step goes although its function throws, and the delay of 0 is due on the first run.
// The 50 ms task is still waiting at 49.9 and runs at 50.
TEST_F(Adapters, OneShotAndDelayedStepsRunOnceThenGo)
{
    ASSERT_TRUE(context->eval("order = []", true, nullptr));
    lyr::pipeline::Pipeline pipeline;
    pipeline.append(new JSPipelineStep<lyr::jsglue::JSPST_OneShot>(
        context, keep("function () { order.push('once'); throw new Error('still deleted'); }")));
    pipeline.append(new lyr::jsglue::JSPipelineDelayedTask(0, context, keep("function () { order.push('now'); }")));
    pipeline.append(new lyr::jsglue::JSPipelineDelayedTask(50, context, keep("function () { order.push('later'); }")));
    ScopedLogCapture log;
    pipeline.run();
    EXPECT_EQ(text("order.join()"), "once,now");
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(pipeline.userSteps().size(), 1u);
    clock.advance(49.9);
    pipeline.run();
    EXPECT_EQ(text("order.join()"), "once,now");
    clock.advance(0.1);
    pipeline.run();
    EXPECT_EQ(text("order.join()"), "once,now,later");
    EXPECT_TRUE(pipeline.userSteps().empty());
}

TEST_F(Adapters, CallsFromAnotherThreadWaitForTheRenderersThread)
{
    ASSERT_TRUE(context->eval("calls = 0", true, nullptr));
    auto* callback = new JSAnimationCallback(context, keep("function () { calls++; }"));
    std::thread other([callback] {
        callback->invoke();
        callback->invoke();
    });
    other.join();
    EXPECT_EQ(text("calls"), "0");
    // The queued calls keep what they need although the callback is gone.
    delete callback;
    // One reference is the fixture's; the two queued calls together hold the other until they have
    // run.
    EXPECT_EQ(context->refsCount(), 2);
    renderer.mainLoop()->runAndCleanDispatches();
    EXPECT_EQ(text("calls"), "2");
}

} // namespace

// The owner of a context may destroy it while adapters made on it are still installed somewhere.
TEST(AdapterTeardown, AdaptersOutlivingTheirContextCallNothing)
{
    lyr::Renderer renderer;
    auto* context = new lyr::jsglue::Context(true);
    context->setRenderer(&renderer);
    // Passing false leaves the function on the value stack, where fromStack reads it at -1.
    ASSERT_TRUE(context->eval("(function () { seen = 1; })", false, nullptr));
    jsglue::CompiledFunction function =
        jsglue::CompiledFunction::fromStack(context->context(), -1).valueOr(jsglue::CompiledFunction());
    ASSERT_FALSE(function.empty());
    renderer.pipeline()->append(new JSPipelineStep<lyr::jsglue::JSPST_EachFrame>(context, function));
    JSAnimationCallback callback(context, function);
    JSAnimationCallback copy(callback);
    std::thread other([&callback] { callback.invoke(); });  // queued to the renderer's thread
    other.join();
    // Deleted directly, despite the references that adapters hold. The step, the queued call and
    // the direct call below must each notice this and do nothing.
    delete context;
    ScopedLogCapture log;
    renderer.pipeline()->run();
    renderer.mainLoop()->runAndCleanDispatches();
    callback.invoke();
    copy = callback;
    EXPECT_EQ(copy.context(), nullptr);
    EXPECT_TRUE(log->lines.empty());
}
