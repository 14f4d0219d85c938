/*
 * Covers script functions that C++ keeps as compiled functions and calls later, after the script
 * that passed them has ended. A function comes in through the native keep, which stores it in the
 * fixture; tests then push arguments and call it directly, or through a CallbackCall scope that
 * logs errors and restores the stack. Others run copies in other heaps and check the time limits
 * inside and outside an evaluation. The last test runs a wrapped value's finalizer more than once.
 */
#include "jsglue/compiledfunction.h"

#include "jsgluetesting.h"

#include "db/dbvariant.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace jsgluetesting;

namespace
{

// A context with a native "keep(f)" storing f as a compiled function in `kept` (an empty one for values that
// are no script functions).
class CompiledFunctionTest : public ::testing::Test
{
protected:
    explicit CompiledFunctionTest(const lyr::os::Clock* clock = nullptr) : context(clock)
    {
        // The native below cannot capture anything, so it reaches the fixture through this static
        // pointer. That allows one live fixture at a time.
        current = this;
        context.registerNativeFunction("keep", [](duk_context* d) -> duk_ret_t {
            lyr::Maybe<jsglue::CompiledFunction> f = jsglue::CompiledFunction::fromStack(d, 0);
            current->found = f.exists();
            // An unsuitable value empties `kept`, so a test never goes on with the function of an
            // earlier call.
            current->kept = f.exists() ? f.value() : jsglue::CompiledFunction();
            return 0;
        }, 1);
    }
    ~CompiledFunctionTest() override { current = nullptr; }

    void keep(const std::string& code)
    {
        // The code is pasted in as an argument, which makes a function literal an expression. A
        // failed assertion leaves just this helper and not the test, so callers check `found`
        // themselves.
        ASSERT_TRUE(context.eval("keep(" + code + ")", true, nullptr));
    }

    static CompiledFunctionTest* current;
    jsglue::Context context;
    jsglue::CompiledFunction kept;
    bool found = false;
};
CompiledFunctionTest* CompiledFunctionTest::current = nullptr;

TEST_F(CompiledFunctionTest, StoredLiteralReturnsTheSum)
{
    keep("function (a, b) { return a + b; }");
    ASSERT_TRUE(found);
    duk_context* d = context.context();
    duk_push_int(d, 2);
    duk_push_int(d, 3);
    // Returns how many results were pushed. The stack goes from [2, 3] to [2, 3, 5].
    EXPECT_EQ(kept.call(&context), 1);
    EXPECT_EQ(duk_get_int(d, -1), 5);
    EXPECT_EQ(context.getTop(), 3) << "the arguments stay below the result";
    duk_set_top(d, 0);
}

struct ResultCase
{
    const char* name;
    const char* function;
    // 0 for no result, 1 for a value on top, or DUK_RET_TYPE_ERROR with the thrown or returned
    // error on top.
    int result;
    const char* error_first_line;  // nullptr: errorOnStack gives nothing
};

TEST_F(CompiledFunctionTest, ResultTable)
{
    context.eval("var globalValue = 11;", true, nullptr);
    // A returned Error counts as a failure just like a thrown one. A thrown 5 fails as well, but
    // it is no Error object, so errorOnStack finds nothing. The closure row fails because the
    // stored function does not carry its surrounding scope: `local` is then looked up as a global,
    // which does not exist, while globalValue does.
    const ResultCase cases[] = {
        {"returns nothing", "function () {}", 0, nullptr},
        {"returns a value", "function () { return 'v'; }", 1, nullptr},
        {"returns an Error", "function () { return new Error('x'); }", DUK_RET_TYPE_ERROR, "Error: x"},
        {"throws a TypeError", "function () { null.f(); }", DUK_RET_TYPE_ERROR, "TypeError"},
        {"throws a number", "function () { throw 5; }", DUK_RET_TYPE_ERROR, nullptr},
        {"closure variable is gone", "(function () { var local = 1; return function () { return local; }; })()",
         DUK_RET_TYPE_ERROR, "ReferenceError"},
        {"global is reached", "function () { return globalValue; }", 1, nullptr},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        keep(c.function);
        ASSERT_TRUE(found);
        duk_context* d = context.context();
        duk_push_int(d, 1);
        const int result = kept.call(&context);
        EXPECT_EQ(result, c.result);
        // The argument pushed above stays, so the depth is 1 without a result and 2 with a value
        // or an error on top.
        EXPECT_EQ(context.getTop(), result == 0 ? 1 : 2);
        const lyr::Maybe<lyr::String> error = context.errorOnStack(-1);
        EXPECT_EQ(error.exists(), c.error_first_line != nullptr);
        if (c.error_first_line && error.exists()) {
            // rfind from position 0 tests for a prefix, which leaves the interpreter's own wording
            // after the error's name open.
            EXPECT_EQ(firstLine(error.value()).rfind(c.error_first_line, 0), 0u) << error.value();
        }
        EXPECT_EQ(context.getTop(), result == 0 ? 1 : 2) << "errorOnStack leaves the stack as it was";
        duk_set_top(d, 0);
    }
}

TEST_F(CompiledFunctionTest, OnlyScriptFunctionsAreStored)
{
    // `print` is a function, but a native one without script code to keep, so it is refused like
    // the plain values.
    for (const char* value : {"print", "5", "'text'", "({})"}) {
        SCOPED_TRACE(value);
        keep(value);
        EXPECT_FALSE(found);
    }
    // A default-made function can still be called: it does nothing and pushes nothing. Its score
    // of -1 with false says that it fits no call.
    jsglue::CompiledFunction empty;
    EXPECT_EQ(empty.call(&context), 0);
    EXPECT_EQ(empty.canBeCalled(&context), (std::pair<int, bool>{-1, false}));
}

TEST_F(CompiledFunctionTest, CopiesAreIndependentAndOutliveAReset)
{
    keep("function () { return 9; }");
    jsglue::CompiledFunction copy(kept);
    jsglue::CompiledFunction assigned;
    assigned = copy;
    std::unique_ptr<jsglue::Callable> clone(kept.clone());
    // The source is emptied and the heap replaced, so the copy, the assigned one and the clone
    // must each hold the code themselves and not refer to `kept` or to the old heap.
    kept = jsglue::CompiledFunction();
    context.reset();
    for (jsglue::Callable* f : {static_cast<jsglue::Callable*>(&copy), static_cast<jsglue::Callable*>(&assigned),
                                clone.get()}) {
        EXPECT_EQ(f->call(&context), 1);
        EXPECT_EQ(duk_get_int(context.context(), -1), 9);
        duk_set_top(context.context(), 0);
    }
    jsglue::Context other;
    EXPECT_EQ(copy.call(&other), 1) << "bytecode loads into any heap";
    EXPECT_EQ(duk_get_int(other.context(), -1), 9);
}

TEST_F(CompiledFunctionTest, ProtocolLogsFailuresWithTheCallersOrigin)
{
    ScopedLogCapture log;
    keep("function (x) { throw new TypeError('bad ' + x); }");
    {
        // Arguments pushed inside the scope belong to the call. Its end takes them and the result
        // away, which is why the top is 0 afterwards.
        jsglue::CallbackCall call(&context);
        duk_push_string(call.context(), "input");
        EXPECT_EQ(call.call(kept, "caller.cpp", 77), DUK_RET_TYPE_ERROR);
    }
    EXPECT_EQ(context.getTop(), 0);
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].priority, lyr::log::CRITICAL);
    EXPECT_EQ(firstLine(log->lines[0].text), "TypeError: bad input");
    // File and line are those handed to call(), so the log points to the C++ caller and not to a
    // place in the script.
    EXPECT_EQ(log->lines[0].file, "caller.cpp");
    EXPECT_EQ(log->lines[0].line, 77);

    keep("function () { throw 5; }");
    {
        jsglue::CallbackCall call(&context);
        EXPECT_EQ(call.call(kept, "caller.cpp", 78), DUK_RET_TYPE_ERROR);
    }
    EXPECT_EQ(log->lines.size(), 1u) << "a thrown non-error is not logged";
}

// A callback fired from inside a native that a script called gets only its own arguments and leaves the native's
// arguments where they were.
TEST_F(CompiledFunctionTest, CallbackInsideANativeKeepsTheNativesArguments)
{
    // Reports how many arguments came in and which ones, so an argument of the native that slipped
    // through would show: "1:cb" is right, three arguments would begin with "3:".
    keep("function () { return arguments.length + ':' + Array.prototype.join.call(arguments); }");
    std::string seen;
    int top_after = -1;
    context.registerCallable("fire", new TestCallable("nn", [&](jsglue::Context* c, const std::vector<double>&) {
                                 {
                                     jsglue::CallbackCall call(c);
                                     duk_push_string(call.context(), "cb");
                                     EXPECT_EQ(call.call(kept, __FILE__, __LINE__), 1);
                                     // Copied into a std::string while the scope is open, because
                                     // the scope's end pops the value that owns the characters.
                                     seen = duk_get_string(call.context(), -1);
                                 }
                                 // Read after the inner block has closed the scope: the native's
                                 // own two arguments must be all that is left, and the sum 2 + 3
                                 // is then taken from their old places.
                                 top_after = c->getTop();
                                 return pushNumber(c, duk_get_number(c->context(), 0) + duk_get_number(c->context(), 1));
                             }),
                             true);
    EXPECT_EQ(evalText(context, "fire(2, 3)"), "5");
    EXPECT_EQ(seen, "1:cb");
    EXPECT_EQ(top_after, 2);
}

TEST_F(CompiledFunctionTest, EndlessStoredCallbackIsCut)
{
    ScopedLogCapture log;
    // The callback has 100 ms before it is cut. The check below allows 500 ms of real time, which
    // leaves room for a slow machine.
    context.setMaximumCallbackTime(100);
    keep("function () { for (;;) {} }");
    const auto start = std::chrono::steady_clock::now();
    {
        jsglue::CallbackCall call(&context);
        EXPECT_EQ(call.call(kept, __FILE__, __LINE__), DUK_RET_TYPE_ERROR);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(firstLine(log->lines[0].text), "RangeError: execution timeout");
}

class SteppedCompiledFunctionTest : public CompiledFunctionTest
{
protected:
    SteppedCompiledFunctionTest() : CompiledFunctionTest(&clock) {}
    // Static because the base constructor hands the clock's address to the context before the
    // members of this class exist. The context is also destroyed after them.
    static SteppingClock clock;
};
SteppingClock SteppedCompiledFunctionTest::clock;

TEST_F(SteppedCompiledFunctionTest, UntimedCallsRunLongWork)
{
    context.setMaximumCallbackTime(50);
    keep("function () { for (var i = 0; i < 3000000; ++i) {} return 1; }");
    jsglue::CallbackCall call(&context);
    // The last argument switches the time limit off. The direct call on the next line passes true
    // for the same function, and there the 50 ms limit cuts it.
    EXPECT_EQ(call.call(kept, __FILE__, __LINE__, false), 1) << "script-thread functions are not limited";
    EXPECT_EQ(kept.call(&context, context.getTop(), true), DUK_RET_TYPE_ERROR);
}

// A clock that moves a quarter of a second every time it is read.
class QuarterSecondClock : public lyr::os::Clock
{
public:
    // 1000 ticks make a second and each read adds 250, so four further reads move the clock by one
    // second. Limits are thus reached by the number of reads and not by the speed of the machine.
    int64_t frequency() const override { return 1000; }
    int64_t counter() const override { return m_now += 250; }

private:
    // Mutable because reading the counter is const in the interface, yet moves the time on.
    mutable int64_t m_now = 0;
};

class CallbackLimitTest : public CompiledFunctionTest
{
protected:
    CallbackLimitTest() : CompiledFunctionTest(&clock) {}
    static QuarterSecondClock clock;
};
QuarterSecondClock CallbackLimitTest::clock;

// A callback entered outside every evaluation (the main loop calls them every frame) has a short limit of its own;
// evaluations, and callbacks they run, keep the evaluation's.
TEST_F(CallbackLimitTest, CallbacksFromTheMainLoopHaveAShortLimit)
{
    ScopedLogCapture log;
    EXPECT_EQ(context.maximumCallbackTime(), 1000.0);
    EXPECT_EQ(context.maximumExecutionTime(), 30000.0);
    // About 20 interrupts: some five seconds on this clock.
    const std::string work = "function () { for (var i = 0; i < 1000000; ++i) {} return 'done'; }";
    // Twenty reads of 250 ms make about 5000 ms, which lies between the two limits: over the 1000
    // ms of a callback and under the 30000 ms of an evaluation. The same work can therefore show
    // both outcomes.
    keep(work);
    {
        jsglue::CallbackCall call(&context);
        EXPECT_EQ(call.call(kept, __FILE__, __LINE__), DUK_RET_TYPE_ERROR);
    }
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(firstLine(log->lines[0].text), "RangeError: execution timeout");

    EXPECT_EQ(evalText(context, "(" + work + ")()"), "done") << "an evaluation keeps its own limit";
    // The callback now starts while eval() is running. It finishes, so the evaluation's limit
    // applies to it and not the short one.
    context.registerCallable("fire", new TestCallable("", [this](jsglue::Context* c, const std::vector<double>&) {
                                 jsglue::CallbackCall call(c);
                                 EXPECT_EQ(call.call(kept, __FILE__, __LINE__), 1) << "inside an evaluation";
                                 return 0;
                             }),
                             true);
    EXPECT_TRUE(context.eval("fire()", true, nullptr));

    // 60000 ms is well above the 5000 ms the work needs, so the call that was cut at the start now
    // finishes.
    context.setMaximumCallbackTime(60000);
    jsglue::CallbackCall call(&context);
    EXPECT_EQ(call.call(kept, __FILE__, __LINE__), 1) << "the limit is a setting";
    EXPECT_EQ(log->lines.size(), 1u);
}

TEST_F(CompiledFunctionTest, NativeErrorInsideACallbackGivesUndefined)
{
    // The callable has no body at all: the check for two arguments must stop the call before the
    // null function is reached.
    context.registerCallable("two", new TestCallable("nn", nullptr), true);
    // Inside a callback the failed native gives undefined and the script goes on; a direct
    // evaluation, as in CallTable, gets an error for too few arguments.
    keep("function () { return typeof two(); }");
    jsglue::CallbackCall call(&context);
    EXPECT_EQ(call.call(kept, __FILE__, __LINE__), 1);
    EXPECT_STREQ(duk_get_string(call.context(), -1), "undefined");
}

TEST_F(CompiledFunctionTest, RegisteredCompiledFunctionFailingRaisesATypeError)
{
    keep("function () { throw new Error('inner'); }");
    // The context gets a clone, so `kept` remains the fixture's own. When the function fails, its
    // negative return code makes the interpreter raise a TypeError, so the script does not see the
    // inner Error itself.
    context.registerCallable("f", kept.clone(), true);
    lyr::String error;
    EXPECT_FALSE(context.eval("f()", true, &error));
    EXPECT_EQ(firstLine(error).rfind("TypeError", 0), 0u) << error;
}

TEST_F(CompiledFunctionTest, DoubleFinalizeDeletesOnce)
{
    duk_context* d = context.context();
    duk_push_object(d);
    EXPECT_EQ(jsglue::Finalizer::getVariantToFinalize(d), nullptr) << "a plain object wraps nothing";
    duk_pop(d);
    auto* variant = new lyr::db::Variant(3);
    context.pushUntypedVariant("int", variant, jsglue::Finalizer::finalize);
    EXPECT_EQ(jsglue::Finalizer::getVariantToFinalize(d), variant);
    // The wrapped object is at index 0 and the finalizer now at 1. Duktape calls finalizers with
    // the object and a flag that is true while the heap is being destroyed, so the loop passes
    // false as in an ordinary collection.
    duk_push_c_function(d, jsglue::Finalizer::finalize, 2);
    for (int i = 0; i < 2; ++i) {
        duk_dup(d, -1);
        duk_dup(d, 0);
        duk_push_false(d);
        duk_call(d, 2);
        duk_pop(d);
    }
    // The first of the two runs deleted the variant, so the pointer serves for this lookup and
    // must not be followed any more.
    EXPECT_FALSE(context.isLiveVariant(variant));
    duk_set_top(d, 0);
    duk_gc(d, 0);  // the interpreter's own finalizer run finds nothing to delete
    EXPECT_EQ(context.liveVariantCount(), 0u);
}

} // namespace
