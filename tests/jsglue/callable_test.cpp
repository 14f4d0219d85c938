/*
 * Checks how a native callable decides whether to run when script calls it, and which overload of
 * a multi-method is chosen. Test callables append a tag to a string when they run, so each test
 * sees both the outcome and whether work was done. Registered callables are reached through
 * snippets, with errors compared by their first line. The last test leaves the evaluation path and
 * calls a stored script function from native code, where the same errors stay silent.
 */
#include "jsglue/callable.h"

#include "jsglue/compiledfunction.h"
#include "jsgluetesting.h"

#include <gtest/gtest.h>

using namespace jsgluetesting;

namespace
{

// Records which overload ran.
TestCallable* tagged(const std::string& kinds, std::string* ran, const std::string& tag, bool constructor = false)
{
    // In kinds, each letter stands for one argument: n reads a number and s a string, so "ns"
    // takes two. The lambda keeps the pointer ran, so that string must outlive the callable; the
    // tests declare it before the context for this reason.
    return new TestCallable(
        kinds,
        [ran, tag](jsglue::Context*, const std::vector<double>&) {
            *ran += tag;
            return 0;
        },
        constructor);
}

// One row of a call table: the snippet, the error it must end with and the tags it must leave
// behind.
struct CallCase
{
    const char* name;
    const char* code;
    const char* error;  // first line of the error, "" for success
    // Tags the call must append; empty where it has to be refused before the body runs.
    const char* ran;
};

TEST(JsglueCallable, CountConstructorAndFailureTable)
{
    std::string ran;
    jsglue::Context context;
    context.registerCallable("two", tagged("nn", &ran, "two"), true);
    context.registerCallable("ctor", tagged("", &ran, "ctor", true), true);
    // The exception must not escape into the script engine, and its own text must not reach the
    // script: the table expects a general message without "hidden".
    context.registerCallable("throws", new TestCallable("", [](jsglue::Context*, const std::vector<double>&) -> int {
                                 throw std::runtime_error("hidden");
                             }),
                             true);
    context.registerCallable("typed", tagged("ns", &ran, "typed"), true);
    const CallCase cases[] = {
        {"right count", "two(1, 2)", "", "two"},
        {"one too few", "two(1)", "Error: Function expects 2 arguments, but 1 given", ""},
        {"one too many", "two(1, 2, 3)", "Error: Function expects 2 arguments, but 3 given", ""},
        {"new on a function", "new two(1, 2)", "Error: Function should not be called as constructor", ""},
        {"constructor as function", "ctor()", "Error: Function should be called only as constructor", ""},
        {"constructor with new", "new ctor()", "", "ctor"},
        {"native exception", "throws()", "Error: Caught exception while calling function", ""},
        {"bad second argument", "typed(1, 2)",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::String", ""},
        {"good arguments", "typed(1, 's')", "", "typed"},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        lyr::String error;
        const bool ok = context.eval(c.code, true, &error);
        // An empty expected error means success, so its first character being zero is compared
        // with the result of eval().
        EXPECT_EQ(ok, *c.error == 0);
        // Only the first line is compared, which leaves out a stack trace that may follow it.
        EXPECT_EQ(firstLine(error), c.error);
        EXPECT_EQ(ran, c.ran) << "work done although the call was refused";
        // Refused calls must leave the value stack as empty as successful ones, or leftovers would
        // pile up from row to row.
        EXPECT_EQ(context.getTop(), 0);
    }
}

// Covers overloads that differ in argument count. When none fits, the error is that of one
// overload: with three arguments it is the one-argument version that reports.
TEST(JsglueCallable, MultiMethodChoosesByScore)
{
    std::string ran;
    jsglue::Context context;
    auto* method = new jsglue::MultiMethod();
    auto* one = tagged("n", &ran, "one");
    method->add(one);
    method->add(tagged("nn", &ran, "two"));
    method->add(one);
    EXPECT_EQ(method->overloads().size(), 2u) << "the same pointer is added once";
    // The smallest count among the overloads, 1 and 2 here.
    EXPECT_EQ(method->requiredArguments(), 1);
    context.registerCallable("m", method, true);

    const CallCase cases[] = {
        {"two numbers", "m(1, 2)", "", "two"},
        {"one number", "m(1)", "", "one"},
        {"one string", "m('s')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type double", ""},
        {"no overload takes three", "m(1, 2, 3)", "Error: Function expects 1 arguments, but 3 given", ""},
        {"new refused by every overload", "new m(1)", "Error: Function should not be called as constructor", ""},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        lyr::String error;
        EXPECT_EQ(context.eval(c.code, true, &error), *c.error == 0);
        EXPECT_EQ(firstLine(error), c.error);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST(JsglueCallable, EqualScoresPickTheFirstAndPartialMatchesCount)
{
    std::string ran;
    jsglue::Context context;
    auto* method = new jsglue::MultiMethod();
    // The order of these calls is part of the test, since ties go to the overload added first. For
    // (1, 2) both "nn" versions read two arguments while "sn" and "ns" read one each, so nn-first
    // wins.
    method->add(tagged("sn", &ran, "sn"));
    method->add(tagged("ns", &ran, "ns"));
    method->add(tagged("nn", &ran, "nn-first"));
    method->add(tagged("nn", &ran, "nn-second"));
    context.registerCallable("m", method, true);
    EXPECT_TRUE(context.eval("m(1, 2)", true, nullptr));
    EXPECT_EQ(ran, "nn-first");
    ran.clear();
    // Both "sn" and "ns" read one of ('x', 'y'): the first of them reports its error.
    lyr::String error;
    // "sn" reads 'x' and fails at the second argument. Had "ns" been added first, the message
    // would name argument #1.
    EXPECT_FALSE(context.eval("m('x', 'y')", true, &error));
    EXPECT_EQ(firstLine(error), "TypeError: Invalid type passed for argument #2. Argument #2 must have type double");
}

TEST(JsglueCallable, ConstructorAndFunctionOverloadsShareOneName)
{
    std::string ran;
    jsglue::Context context;
    auto* method = new jsglue::MultiMethod();
    method->add(tagged("", &ran, "ctor", true));
    method->add(tagged("n", &ran, "fn"));
    context.registerCallable("both", method, true);
    // The same name is called both ways; the presence of new decides which overload is eligible,
    // so the tags come out as ctor and then fn.
    EXPECT_TRUE(context.eval("new both(); both(1)", true, nullptr));
    EXPECT_EQ(ran, "ctorfn");
    EXPECT_TRUE(method->canBeCalledAsConstructor());
    EXPECT_TRUE(method->canBeCalledAsFunction());
    // Without overloads there is nothing to call and nothing to take a minimum of, so the answers
    // must be false and 0.
    jsglue::MultiMethod empty;
    EXPECT_FALSE(empty.canBeCalledAsConstructor());
    EXPECT_EQ(empty.requiredArguments(), 0);
}

TEST(JsglueCallable, CloneCopiesEveryOverload)
{
    std::string ran;
    jsglue::Context context;
    auto* method = new jsglue::MultiMethod();
    method->add(tagged("n", &ran, "one"));
    method->add(tagged("nn", &ran, "two"));
    // The original is deleted before the copy is used, so a clone that shared its overloads with
    // it would call freed objects.
    jsglue::Callable* copy = method->clone();
    delete method;
    context.registerCallable("m", copy, true);
    EXPECT_TRUE(context.eval("m(1); m(1, 2)", true, nullptr));
    EXPECT_EQ(ran, "onetwo");
}

// Outside an evaluation (a stored function called from native code), argument and native errors yield
// undefined, raise nothing and do no work.
TEST(JsglueCallable, ErrorsOutsideAnEvaluationYieldUndefined)
{
    std::string ran;
    jsglue::Context context;
    context.registerCallable("two", tagged("nn", &ran, "two"), true);
    context.registerCallable("throws", new TestCallable("", [](jsglue::Context*, const std::vector<double>&) -> int {
                                 throw std::out_of_range("hidden");
                             }),
                             true);
    // Stores the function it receives for later, so that it can be called once the evaluation is
    // over.
    context.registerNativeFunction("keep", [](duk_context* d) -> duk_ret_t {
        auto f = jsglue::CompiledFunction::fromStack(d, 0);
        if (f.exists()) {
            // The copy lives on the heap because the local one ends with this function. Duktape
            // keeps the bare address and does not own it. In the key, \x01 ends at the s; a name
            // starting with a hexadecimal digit would be read as part of the escape.
            auto* stored = new jsglue::CompiledFunction(f.value());
            duk_push_pointer(d, stored);
            duk_put_global_string(d, "\x01stored");
        }
        return 0;
    }, 1);
    ASSERT_TRUE(context.eval("keep(function () { return [typeof two(1), typeof throws(), 'after'].join(); })",
                             true, nullptr));
    duk_get_global_string(context.context(), "\x01stored");
    // Takes over ownership of the stored copy. Being declared after the context, it is destroyed
    // first, while the function's context still exists.
    std::unique_ptr<jsglue::CompiledFunction> stored(
        static_cast<jsglue::CompiledFunction*>(duk_get_pointer(context.context(), -1)));
    duk_pop(context.context());
    ASSERT_TRUE(stored);
    {
        // The block limits the life of the call object: the result is read from the stack inside
        // it, and the stack has to be empty again once it ends.
        jsglue::CallbackCall call(&context);
        EXPECT_EQ(call.call(*stored, __FILE__, __LINE__), 1);
        // The word 'after' proves that the function ran on past both failed calls instead of being
        // aborted.
        EXPECT_STREQ(duk_get_string(context.context(), -1), "undefined,undefined,after");
    }
    EXPECT_EQ(ran, "");
    EXPECT_EQ(context.getTop(), 0);
}

} // namespace
