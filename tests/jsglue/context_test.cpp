/*
 * Tests jsglue::Context, the C++ wrapper around a Duktape heap. The tests build their own
 * contexts, feed them script text through eval or evalFile, and compare the returned flag, the
 * error text and the height of the value stack. Natives are mainly TestCallable objects, made from
 * a signature string and a lambda or null, and they must be registered before the script that
 * calls them runs. Stack height matters because a value kept by one evaluation stays there until
 * something pops it. The timeout tests use a SteppingClock in place of real time.
 */
#include "jsglue/context.h"

#include "jsglue/classbinding.h"
#include "jsglue/compiledfunction.h"
#include "jsgluetesting.h"

#include "db/dbvariant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

using namespace jsgluetesting;

namespace
{

TEST(JsglueContext, FreshContext)
{
    jsglue::Context context;
    EXPECT_EQ(context.maximumExecutionTime(), 30000.0);
    EXPECT_FALSE(context.isEvaluating());
    EXPECT_EQ(context.getTop(), 0);
    EXPECT_EQ(evalText(context, "typeof print + ' ' + typeof alert"), "function function");
    // A native function receives only the raw duk_context, so the wrapper has to be recoverable
    // from it. The lookup must give back the very same object, hence the comparison of addresses.
    EXPECT_EQ(jsglue::AbstractContext::getContext(context.context()), &context);
}

TEST(JsglueContext, CopyingThrows)
{
    jsglue::Context a;
    jsglue::Context b;
    try {
        // The assignment goes through a base reference so that operator= is looked up in
        // AbstractContext rather than in Context. It compiles, and the refusal comes at run time
        // as a std::logic_error.
        jsglue::AbstractContext& base = a;
        base = b;
        FAIL() << "assignment did not throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "jsglue::AbstractContext is non-copyable!");
    }
}

// One row of the evaluation table. The stack heights are absolute, not differences: a row with
// values_before 2 that keeps its result expects top_after 3.
struct EvalCase
{
    const char* name;
    const char* code;
    // Selects the eval overload that takes a file name. The two overloads clean up differently:
    // with clean set, the plain form leaves older stack values in place, while the file form
    // empties the whole stack.
    bool with_file;
    // When false, a successful evaluation leaves its completion value on top, which is the case
    // where result_or_error is compared with that value.
    bool clean;
    int values_before;
    bool ok;
    int top_after;
    const char* result_or_error;  // the value on top when it stays, else the error's first line
};

TEST(JsglueContext, EvaluationTable)
{
    const EvalCase cases[] = {
        {"sum, clean", "1+1", false, true, 0, true, 0, ""},
        {"sum kept", "1+1", false, false, 0, true, 1, "2"},
        {"plain form pops only the result", "1+1", false, true, 2, true, 2, ""},
        {"file form empties the stack", "1+1", true, true, 2, true, 0, ""},
        {"file form keeps the result", "1+1", true, false, 2, true, 3, "2"},
        {"var becomes global", "var g = 7; g", false, false, 0, true, 1, "7"},
        {"thrown Error, plain form", "throw new Error('x')", false, true, 2, false, 2, "Error: x"},
        {"thrown Error, file form", "throw new Error('x')", true, true, 2, false, 0, "Error: x"},
        {"thrown number", "throw 5", false, true, 0, false, 0, "5"},
        {"thrown string", "throw 'boom'", true, true, 1, false, 0, "boom"},
        {"syntax error, plain", "1 +", false, true, 1, false, 1, "SyntaxError"},
        {"syntax error, file", "1 +", true, true, 1, false, 0, "SyntaxError"},
        {"reference error", "nothingHere()", false, true, 0, false, 0, "ReferenceError: identifier 'nothingHere' undefined"},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each row keeps globals such as g and any leftover stack values from
        // reaching the next row.
        jsglue::Context context;
        duk_context* d = context.context();
        // Fills the stack with recognisable integers, 100 at index 0 and 101 above it, so that a
        // later check can tell whether the bottom value survived.
        for (int i = 0; i < c.values_before; ++i)
            duk_push_int(d, 100 + i);
        // Starts with a text that no evaluation produces. A successful row then proves that eval
        // clears the string, not merely that it leaves it alone.
        lyr::String error = "unset";
        const bool ok = c.with_file ? context.eval(c.code, "test.js", c.clean, &error)
                                    : context.eval(c.code, c.clean, &error);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(context.getTop(), c.top_after);
        if (c.ok) {
            EXPECT_EQ(error, "");
            if (!c.clean) {
                // Index -1 is the top of the stack. The conversion to text happens in place, so
                // the number 2 from "1+1" compares equal to "2".
                EXPECT_EQ(std::string(duk_safe_to_string(d, -1)), c.result_or_error);
            }
        } else {
            // rfind with position 0 can only match at the start, so this is a prefix test. A row
            // can give just "SyntaxError" and accept whatever message the parser adds after it.
            EXPECT_EQ(firstLine(error).rfind(c.result_or_error, 0), 0u) << error;
        }
        // Values that were there before stay untouched by the plain form.
        if (!c.with_file && c.values_before > 0) {
            EXPECT_EQ(duk_get_int(d, 0), 100);
        }
    }
}

TEST(JsglueContext, FileNameAppearsInTheStackText)
{
    jsglue::Context context;
    lyr::String error;
    // The two leading newlines put the throw on the third line, so the stack text has to contain
    // "level.js:3". This needs both the given file name and the line count to reach the compiler
    // unchanged.
    EXPECT_FALSE(context.eval("\n\nthrow new Error('x')", "level.js", true, &error));
    EXPECT_NE(error.find("level.js:3"), std::string::npos) << error;
}

TEST(JsglueContext, EvalFileReadsFoldsAndReportsMissingFiles)
{
    jsglue::Context context;
    const std::string path = ::testing::TempDir() + "jsglue_eval_file.js";
    {
        // The inner scope closes the stream, which flushes the content to disk before evalFile
        // reads it. Binary mode keeps the explicit \r\n pairs exactly as written.
        std::ofstream out(path, std::ios::binary);
        out << "var a = 'xy';\r\nvar b = 1;\r\na.length + b";
    }
    lyr::String error;
    // An empty source is a valid program and must succeed, not count as a failure to read.
    ASSERT_TRUE(context.eval("", true, &error));
    // Called with clean false so that the completion value stays for inspection: 'xy' has length
    // 2, plus b, which is 1, gives 3. The pop below then restores the empty stack that the last
    // check expects.
    ASSERT_TRUE(context.evalFile(path, false, &error)) << error;
    EXPECT_EQ(duk_get_int(context.context(), -1), 3);
    duk_pop(context.context());
    std::remove(path.c_str());
    // The same path was readable a moment ago, so only the removal of the file explains the
    // failure.
    EXPECT_FALSE(context.evalFile(path, true, &error));
    EXPECT_NE(error.find("Cannot read script file"), std::string::npos);
    EXPECT_FALSE(context.evalFile(::testing::TempDir(), true, &error)) << "a folder is not a script";
    EXPECT_EQ(context.getTop(), 0);
}

TEST(JsglueContext, EndlessLoopIsCutByTheTimeLimit)
{
    // A clock that steps at every reading: the limit is reached after a known number of checks, however loaded the
    // machine is, and the next evaluation takes far fewer.
    SteppingClock clock;
    // The clock is declared before the context that receives its address. Locals are destroyed in
    // reverse order, so the clock outlives the context.
    jsglue::Context context(&clock);
    context.setMaximumExecutionTime(100);
    lyr::String error;
    EXPECT_FALSE(context.eval("for (;;) {}", true, &error));
    EXPECT_EQ(firstLine(error), "RangeError: execution timeout");
    EXPECT_EQ(context.getTop(), 0);
    // The limit ends with the evaluation: the next one runs normally.
    EXPECT_EQ(evalText(context, "1+2"), "3");
}

TEST(JsglueContext, ScriptCanCatchTheTimeoutOnlyUntilTheLimitIsCheckedAgain)
{
    SteppingClock clock;
    jsglue::Context context(&clock);
    context.setMaximumExecutionTime(50);
    lyr::String error;
    // Even if the catch swallows the timeout of the first loop, the second loop has no try around
    // it. The limit must therefore strike again there, and that error is the one eval reports.
    EXPECT_FALSE(context.eval("try { for (;;) {} } catch (e) {} for (;;) {}", true, &error));
    EXPECT_EQ(firstLine(error), "RangeError: execution timeout");
}

// A native that evaluates again in the same context must neither lift the outer time limit nor stop the outer
// evaluation's native errors from raising.
TEST(JsglueContext, NestedEvaluationKeepsTheOuterState)
{
    SteppingClock clock;
    jsglue::Context context(&clock);
    context.setMaximumExecutionTime(200);
    // The native runs while the outer evaluation is active and starts a second one on the same
    // context. Whatever eval sets up and tears down must be put back to the outer values when the
    // inner call ends.
    context.registerCallable("inner", new TestCallable("", [](jsglue::Context* c, const std::vector<double>&) {
                                 EXPECT_TRUE(c->eval("1", true, nullptr));
                                 return 0;
                             }),
                             true);
    // The signature "nn" asks for two numbers. The body can be null because the script calls it
    // with one argument, and the count is refused before a body would be needed.
    context.registerCallable("two", new TestCallable("nn", nullptr), true);
    lyr::String error;
    EXPECT_FALSE(context.eval("inner(); for (;;) {}", true, &error));
    EXPECT_EQ(firstLine(error), "RangeError: execution timeout");
    // If the inner evaluation had marked the context as idle, raising the argument error would
    // return instead of unwinding, as it does outside an evaluation. The script catches the
    // message only when the outer state is still intact.
    EXPECT_EQ(evalText(context, "inner(); try { two(1); 'no error' } catch (e) { e.message }"),
              "Function expects 2 arguments, but 1 given");
}

TEST(JsglueContext, RaisingMessages)
{
    jsglue::Context context;
    struct Row
    {
        std::function<void(jsglue::Context*)> raise;
        const char* expected;
    };
    // Pairs each raising method with the first line it must produce, including the error class.
    // The last row holds percent signs to show that a message is passed on literally and not used
    // as a format string.
    const Row rows[] = {
        {[](jsglue::Context* c) { c->throwInvalidArgumentCountError(2, 3); },
         "Error: Function expects 2 arguments, but 3 given"},
        {[](jsglue::Context* c) { c->throwInvalidTypeError(2, "lyr::String"); },
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::String"},
        {[](jsglue::Context* c) { c->throwInvalidTypeForThisError("lyr::Sprite2D *"); },
         "TypeError: Invalid type passed as this. Current object must have type lyr::Sprite2D *"},
        {[](jsglue::Context* c) { c->throwCaughtException(); }, "Error: Caught exception while calling function"},
        {[](jsglue::Context* c) { c->throwFunctionCallShouldBeACalledOnlyAsConstructor(); },
         "Error: Function should be called only as constructor"},
        {[](jsglue::Context* c) { c->throwFunctionCallShouldNotBeCalledAsConstructor(); },
         "Error: Function should not be called as constructor"},
        {[](jsglue::Context* c) { c->throwError("100%s %d%%", jsglue::ErrorCodes::RangeError); },
         "RangeError: 100%s %d%%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        // Registering under the same name again replaces the global, so the script text stays the
        // same for each row. The lambda captures row by reference, which is fine because it is
        // called only within this pass of the loop.
        context.registerCallable("raise", new TestCallable("", [&](jsglue::Context* c, const std::vector<double>&) {
                                     row.raise(c);
                                     // Raising has to leave the native by unwinding, so this line
                                     // is reached only if the call came back.
                                     ADD_FAILURE() << "raising during an evaluation returned";
                                     return 0;
                                 }),
                                 true);
        lyr::String error;
        EXPECT_FALSE(context.eval("raise()", true, &error));
        EXPECT_EQ(firstLine(error), row.expected);
        // Calls the native a second time, now with a script handler. Catching an instance of Error
        // shows that a real error object was raised and that the first failure left the context
        // usable.
        EXPECT_EQ(evalText(context, "try { raise() } catch (e) { e instanceof Error }"), "true");
    }
}

TEST(JsglueContext, RaisingOutsideAnEvaluationLeavesTheErrorAndReturns)
{
    jsglue::Context context;
    duk_context* d = context.context();
    duk_push_int(d, 1);
    // With no evaluation running there is nothing to unwind to. The error object is pushed above
    // the integer 1, which makes two values, and control returns to the caller.
    context.throwError("not now");
    // This must stop the test on failure, because the next line reads the top value as an error.
    ASSERT_EQ(context.getTop(), 2);
    EXPECT_EQ(duk_get_error_code(d, -1), DUK_ERR_ERROR);
    duk_set_top(d, 0);
}

TEST(JsglueContext, RaiseOutsideEveryProtectedCallIsReportedNotFatal)
{
    ScopedLogCapture log;
    // Allocated on the heap so that destruction is an explicit last step: the context must still
    // be deletable after the fatal error.
    auto* context = new jsglue::Context();
    duk_context* d = context->context();
    duk_push_error_object(d, DUK_ERR_ERROR, "escaped");
    // duk_throw without a protected call ends in Duktape's fatal error handler, which must not
    // return to the engine. A C++ exception is how control gets back to the caller without ending
    // the process.
    EXPECT_THROW(duk_throw(d), jsglue::FatalError);
    ASSERT_FALSE(log->lines.empty());
    EXPECT_EQ(log->lines.back().priority, lyr::log::CRITICAL);
    EXPECT_NE(log->lines.back().text.find("uncaught"), std::string::npos) << log->lines.back().text;
    delete context;
}

TEST(JsglueContext, OwnedCallablesDieWithResetOthersSurvive)
{
    jsglue::Context context;
    auto* kept = new TestCallable("", nullptr);
    // The last argument decides ownership. With true the context deletes the callable, so the test
    // keeps no pointer to it; with false, as for kept, the test has to delete it.
    context.registerCallable("owned", new TestCallable("", nullptr), true);
    context.registerCallable("kept", kept, false);
    context.pushCallable(new TestCallable("", nullptr), true, false);
    duk_pop(context.context());
    // Two callables are owned: the registered one and the pushed one. Popping the pushed function
    // from the stack does not take its callable off the count.
    EXPECT_EQ(context.ownedCallableCount(), 2u);
    context.reset();
    EXPECT_EQ(context.ownedCallableCount(), 0u);
    EXPECT_EQ(kept->requiredArguments(), 0);  // still alive (ASan would report a freed object)
    delete kept;
    EXPECT_EQ(evalText(context, "typeof owned"), "undefined");
}

TEST(JsglueContext, PrintAndAlertWorkAfterReset)
{
    jsglue::Context context;
    context.reset();
    EXPECT_EQ(evalText(context, "typeof print + ' ' + typeof alert"), "function function");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(context.eval("print('a', 1, {}); print()", true, nullptr));
    // Arguments are separated by one space and each call ends with a newline. The call without
    // arguments therefore adds only the second newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a 1 [object Object]\n\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(context.eval("alert('careful')", true, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "careful\n");
}

TEST(JsglueContext, RegisteredFunctionsBehaveAsScriptFunctions)
{
    jsglue::Context context;
    context.registerCallable("add", new TestCallable("nn", [](jsglue::Context* c, const std::vector<double>& v) {
                                 return pushNumber(c, v[0] + v[1]);
                             }),
                             true);
    // Registers a plain Duktape C function without a callable object around it. Its return value
    // of 1 tells the engine that one result lies on top of the stack.
    context.registerNativeFunction("seven", [](duk_context* d) -> duk_ret_t {
        duk_push_int(d, 7);
        return 1;
    }, 0);
    EXPECT_EQ(evalText(context, "add(2, 3)"), "5");
    // Both ways of calling must unpack their arguments: 2 + 3 is 5 and 1 + 1 is 2, so the sum is
    // 7.
    EXPECT_EQ(evalText(context, "add.call(null, 2, 3) + add.apply(null, [1, 1])"), "7");
    EXPECT_EQ(evalText(context, "add instanceof Function"), "true");
    // The object inherits from add itself, not from add.prototype. For an ordinary script function
    // o.extra would be undefined, so the 4 shows that properties of the prototype are also found
    // through the registered function.
    EXPECT_EQ(evalText(context, "add.prototype.extra = 4; var o = Object.create(add); o.extra"), "4");
    EXPECT_EQ(evalText(context, "seven() + typeof seven.bind"), "7function");
    EXPECT_EQ(evalText(context, "add = 1; add"), "1") << "a global can be replaced";
}

TEST(JsglueContext, ClassBindingRegistry)
{
    jsglue::Context context;
    auto* first = new jsglue::ClassBinding();
    // The third argument marks the callable as a constructor, which is why calling Make without
    // new is refused further down.
    first->addConstructor("Make", new TestCallable("", [](jsglue::Context* c, const std::vector<double>&) {
                              return pushNumber(c, 1);
                          }, true));
    first->addConstructor("Make", new TestCallable("n", [](jsglue::Context* c, const std::vector<double>& v) {
                              return pushNumber(c, v[0]);
                          }, true));
    // Lives on the stack, which is possible because a refused binding is not taken over. The
    // accepted one is allocated with new and is not deleted here.
    jsglue::ClassBinding second;
    EXPECT_TRUE(context.addClassBinding("X", first));
    EXPECT_FALSE(context.addClassBinding("X", &second));
    EXPECT_EQ(context.getClassBinding("X"), first);
    EXPECT_EQ(context.getClassBinding("Y"), nullptr);
    EXPECT_EQ(evalText(context, "typeof Make"), "function");
    lyr::String error;
    EXPECT_FALSE(context.eval("Make()", true, &error));
    EXPECT_EQ(firstLine(error), "Error: Function should be called only as constructor");
    // Overloads of one name share one global; a native constructor's pushed object is its result.
    EXPECT_EQ(evalText(context, "var a = new Make(); typeof a"), "object");
}

TEST(JsglueContext, WrappedVariantIsLiveUntilItsFinalizerRuns)
{
    jsglue::Context context;
    // No delete follows for this variant. It is released by the finalizer passed along with it, so
    // the script value decides how long it lives.
    auto* variant = new lyr::db::Variant(42);
    context.pushUntypedVariant("int", variant, jsglue::Finalizer::finalize);
    EXPECT_TRUE(context.isLiveVariant(variant));
    // Moves the wrapper from the stack into a global, which pops it and leaves one reference. The
    // collection that follows must not finalize a value that is still reachable.
    duk_put_global_string(context.context(), "held");
    duk_gc(context.context(), 0);
    EXPECT_TRUE(context.isLiveVariant(variant));
    // Drops the last reference, after which the finalizer may run at once or in the forced
    // collection below.
    EXPECT_TRUE(context.eval("held = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    // The address serves only as a lookup key here. The test must not dereference it after the
    // finalizer has run.
    EXPECT_FALSE(context.isLiveVariant(variant));

    auto* pending = new lyr::db::Variant(1);
    context.pushUntypedVariant("int", pending, jsglue::Finalizer::finalize);
    duk_put_global_string(context.context(), "pending");
    context.reset();  // runs the pending finalizer (ASan reports a leak otherwise)
    EXPECT_EQ(context.liveVariantCount(), 0u);
}

// Every entry into the heap holds the context's lock: another thread cannot take it while a native runs.
TEST(JsglueContext, EntriesHoldTheLock)
{
    jsglue::Context context;
    std::vector<bool> taken_elsewhere;
    context.registerCallable("probe", new TestCallable("", [&](jsglue::Context* c, const std::vector<double>&) {
                                 // The question has to be asked from a second thread, because this
                                 // one is already inside the evaluation that holds the lock.
                                 std::thread other([&] {
                                     const bool taken = c->mutex()->tryLock();
                                     // A lock that was taken must be given back by the same
                                     // thread, or the context would stay locked for the rest of
                                     // the test.
                                     if (taken)
                                         c->mutex()->unlock();
                                     taken_elsewhere.push_back(taken);
                                 });
                                 // Joining before the native returns means that the vector is
                                 // never touched by two threads at once.
                                 other.join();
                                 return 0;
                             }),
                             true);
    ASSERT_TRUE(context.eval("probe()", true, nullptr));
    ASSERT_TRUE(context.eval("var f = function () { probe(); }", true, nullptr));
    duk_get_global_string(context.context(), "f");
    lyr::Maybe<jsglue::CompiledFunction> f = jsglue::CompiledFunction::fromStack(context.context(), -1);
    duk_pop(context.context());
    ASSERT_TRUE(f.exists());
    {
        // The scope ends the callback call before the lock is tested again from outside.
        jsglue::CallbackCall call(&context);
        call.call(f.value(), __FILE__, __LINE__);
    }
    // Two answers are expected, one from the direct evaluation and one from the callback. The
    // evaluation between them only defines f and does not run the probe.
    EXPECT_EQ(taken_elsewhere, (std::vector<bool>{false, false}));
    std::thread after([&] {
        const bool taken = context.mutex()->tryLock();
        if (taken)
            context.mutex()->unlock();
        EXPECT_TRUE(taken) << "the lock is released after each entry";
    });
    after.join();
}

} // namespace
