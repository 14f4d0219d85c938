/*
 * Calls C++ functions, lambdas, methods, fields and constructors from scripts and compares the
 * result's text, or the first line of the error, with a table. The fixture sets everything up in
 * one context, so a script call passes through the argument and this checks, reaches the C++
 * target and comes back as a script value. Where a script's result says too little, the wrappers
 * are used directly: for scores, reference counts and clones. Values finalized ahead of time get a
 * table of their own, since their wrappers must then fail with a type error.
 */
#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include "jsgluetesting.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jsgluetesting;
using jsgluetest::Base;
using jsgluetest::Counter;
using jsgluetest::Derived;

namespace
{

int addInts(int a, int b)
{
    return a + b;
}

// A context with the families registered under short names and a wrapped Derived `d` and Counter `counter`.
class CallablesTest : public ::testing::Test
{
protected:
    // Nothing here deletes the callables and bindings handed to the context or to a binding. Those
    // a test keeps for itself, such as `made` in CloneAndMakeLambda, are deleted by that test.
    CallablesTest()
    {
        context.registerCallable("add", new jsglue::RetFunction2<int, int, int>(addInts), true);
        context.registerCallable("concat", new jsglue::RetLambda2<lyr::String, const lyr::String&, double>(
                                               [](const lyr::String& s, double d) {
                                                   return s + lyr::String(std::to_string(int(d)));
                                               }),
                                 true);
        // The lambda writes through the captured fixture, so it must not run after the fixture is
        // gone.
        context.registerCallable("nothing", new jsglue::VoidLambda1<int>([this](int v) { seen += v; }), true);
        context.registerCallable("nan", new jsglue::RetLambda0<double>([] { return std::nan(""); }), true);
        // Calling an empty std::function throws a C++ exception; the table expects a script error
        // in its place.
        context.registerCallable("empty", new jsglue::VoidLambda0(std::function<void()>()), true);

        auto* binding = new jsglue::ClassBinding();
        // Two constructors under one name are overloads told apart by their arguments: (1, 'x')
        // and () both work, while the table expects (1) to fail with an error that speaks of 2
        // arguments.
        binding->addConstructor("Derived", new jsglue::Constructor2<Derived, int, lyr::String>());
        binding->addConstructor("Derived", new jsglue::Constructor0<Derived>());
        binding->addMethod("bump", new jsglue::ThisVoidMethod1<Derived, int>(&Derived::bump));
        // The member pointer belongs to Base but the binding's objects are Derived, so both types
        // are named. A wrong `this` is reported as Derived, as for its own methods.
        binding->addMethod("baseValue", new jsglue::RebindedThisConstRetMethod0<Derived, Base, int>(&Base::baseValue));
        // Not a member of Derived: the lambda takes the object as its first parameter, and the
        // script passes just `v`.
        binding->addMethod("plus", new jsglue::ThisRetLambda1<int, Derived, int>(
                                       [](Derived* d, int v) { return d->number + v; }));
        binding->addAccessor("number", new jsglue::GetField<Derived, int>(&Derived::number),
                             new jsglue::SetField<Derived, int>(&Derived::number));
        binding->addAccessor("base_field", new jsglue::GetFieldFor<Derived, Base, int>(&Base::base_field),
                             new jsglue::SetFieldFor<Derived, Base, int>(&Base::base_field));
        binding->addAccessor("label", new jsglue::GetField<Derived, lyr::String>(&Derived::label), nullptr);
        EXPECT_TRUE(context.addClassBinding("jsgluetest::Derived", binding));

        auto* counters = new jsglue::ClassBinding();
        // The wrapper holds a Counter pointer rather than a Counter, which is why the binding is
        // added under the pointer type.
        counters->addConstructor("Counter", new jsglue::PtrConstructor1<Counter, int>());
        counters->addMethod("add", new jsglue::ThisRetMethod1<Counter, int, int>(&Counter::add));
        EXPECT_TRUE(context.addClassBinding("jsgluetest::Counter *", counters));
    }

    jsglue::Context context;
    int seen = 0;
};

struct FamilyCase
{
    const char* code;
    // Text of the result, or the first line of the error if the script fails.
    const char* result_or_error;
};

TEST_F(CallablesTest, CallTable)
{
    // The rows run in order in one context, so globals made by one row are still there in the
    // next. Derived called without new is expected to give a wrapped object as well. A type error
    // names the first argument that does not fit: add('x', 'y') reports #1, add(2, 'x') reports
    // #2.
    const FamilyCase cases[] = {
        {"add(2, 3)", "5"},
        {"add(2)", "Error: Function expects 2 arguments, but 1 given"},
        {"add(2, 'x')", "TypeError: Invalid type passed for argument #2. Argument #2 must have type int"},
        {"add('x', 'y')", "TypeError: Invalid type passed for argument #1. Argument #1 must have type int"},
        {"new add(1, 2)", "Error: Function should not be called as constructor"},
        {"concat('a', 7)", "a7"},
        {"concat(7, 7)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
        {"typeof nothing(4)", "undefined"},
        {"var n = nan(); [typeof n, isNaN(n)].join()", "number,true"},
        {"empty()", "Error: Caught exception while calling function"},
        {"var d = new Derived(1, 'x'); d.bump(4); d.number", "5"},
        {"var e = Derived(1, 'x'); [e.number, e.label, Object.getPrototypeOf(Object.getPrototypeOf(e)) === Derived,"
         " e instanceof Derived].join()",
         "1,x,true,true"},
        {"var f = new Derived(); f.number = 8; f.number", "8"},
        {"var g = new Derived(); g.number = 'x'",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type int"},
        {"var h = new Derived(); h.base_field = 3; [h.base_field, h.baseValue()].join()", "3,30"},
        {"new Derived().plus(2)", "2"},
        {"var o = new Derived(); o.bump.call({}, 1)",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived *"},
        {"var o = new Derived(); Object.getOwnPropertyDescriptor(o, 'number').get.call({})",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived"},
        {"var o = new Derived(); o.baseValue.call({})",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived *"},
        {"new Counter(2).add(3)", "5"},
        {"new Derived(1)", "Error: Function expects 2 arguments, but 1 given"},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        std::string result = evalText(context, c.code, &error);
        // A filled error marks a failed script; cutting it to its first line keeps the stack trace
        // out of the comparison.
        if (!error.empty())
            result = firstLine(error);
        EXPECT_EQ(result, c.result_or_error);
        // Failing scripts must leave the value stack empty too, or leftovers would pile up from
        // row to row.
        EXPECT_EQ(context.getTop(), 0);
    }
    // Just the nothing(4) row adds to `seen`, once: 0 + 4.
    EXPECT_EQ(seen, 4);
}

// Once a wrapper's value is finalized, no reader reaches it: not through the wrapper itself, nor through an object
// that inherits from it or that a script gave a copy of its hidden pointer.
TEST_F(CallablesTest, FinalizedValuesAreNeverRead)
{
    // Duktape.fin(o) with one argument returns the finalizer, so Duktape.fin(o)(o) runs it by hand
    // while `o` is still reachable. The `copy` row takes the other way: it copies the hidden
    // pointer, drops `o` and collects, which leaves `copy` with a pointer to a value that is gone.
    // The last row runs the finalizer twice by hand and once more through the collector.
    const FamilyCase cases[] = {
        {"var o = new Derived(1, 'x'); Duktape.fin(o)(o); o.bump(1)",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived *"},
        {"var o = new Derived(1, 'x'); Duktape.fin(o)(o); o.number",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived"},
        {"var o = new Derived(1, 'x'); var heir = Object.create(o); Duktape.fin(o)(o); heir.plus(1)",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived *"},
        {"var o = new Derived(1, 'x'); var bump = o.bump; var copy = {}; var key = '\\u0001jsglue::Variant\\u0001';"
         "Object.defineProperty(copy, key, Object.getOwnPropertyDescriptor(o, key)); o = null; Duktape.gc();"
         "bump.call(copy, 1)",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Derived *"},
        {"var c = new Counter(2); Duktape.fin(c)(c); c.add(1)",
         "TypeError: Invalid type passed as this. Current object must have type jsgluetest::Counter *"},
        {"var o = new Derived(1, 'x'); var fin = Duktape.fin(o); fin(o); fin(o); o = null; Duktape.gc(); 'once'",
         "once"},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        std::string result = evalText(context, c.code, &error);
        if (!error.empty())
            result = firstLine(error);
        EXPECT_EQ(result, c.result_or_error);
    }
    // Each row finalizes its value by hand or drops the last reference to it, so no value may
    // count as live after a collection, even though globals such as `c` still hold their wrapper
    // objects.
    duk_gc(context.context(), 0);
    EXPECT_EQ(context.liveVariantCount(), 0u);
}

TEST_F(CallablesTest, ScoresReadEveryArgument)
{
    jsglue::ThisRetLambda1<int, Derived, int> method([](Derived*, int v) { return v; });
    jsglue::RetFunction2<int, int, int> function(addInts);
    struct Row
    {
        const char* this_and_args;  // evaluated as [this, arg...]
        jsglue::Callable* callable;
        std::pair<int, bool> expected;
    };
    // The first number counts what fits, with `this` included for methods: a Derived and an int
    // give 2, a wrong `this` with a good int gives 1. Counting goes on after a mismatch, so ('a',
    // 2) scores 1 where ('a', 'b') scores 0. A missing argument gives -1.
    const Row rows[] = {
        {"[new Derived(), 1]", &method, {2, true}},
        {"[new Derived(), 'x']", &method, {1, false}},
        {"[{}, 1]", &method, {1, false}},
        {"[new Derived()]", &method, {-1, false}},
        {"[null, 'a', 'b']", &function, {0, false}},
        {"[null, 'a', 2]", &function, {1, false}},
        {"[null, 1, 2]", &function, {2, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.this_and_args);
        // Runs canBeCalled inside a native call so that `this` is the array's first element.
        std::pair<int, bool> score{99, true};
        // A lambda used as a C function cannot capture, so it finds its work through a pointer
        // stored on the function object. No row expects the starting score of 99, so a probe that
        // never ran is noticed.
        context.registerNativeFunction("probe", [](duk_context* d) -> duk_ret_t {
            duk_push_current_function(d);
            duk_get_prop_string(d, -1, "\x01probe");
            auto* run = static_cast<std::function<void()>*>(duk_get_pointer(d, -1));
            // Takes the pointer and the function off again, so that just the script's arguments
            // are on the stack while they are scored.
            duk_pop_2(d);
            (*run)();
            return 0;
        }, DUK_VARARGS);
        // Holds `score` and `row` by reference; it lives until the end of this iteration, past the
        // eval that uses its address.
        std::function<void()> run = [&] { score = row.callable->canBeCalled(&context); };
        duk_get_global_string(context.context(), "probe");
        duk_push_pointer(context.context(), &run);
        duk_put_prop_string(context.context(), -2, "\x01probe");
        duk_pop(context.context());
        ASSERT_TRUE(context.eval(std::string("var a = ") + row.this_and_args + "; probe.apply(a[0], a.slice(1))",
                                 true, nullptr));
        EXPECT_EQ(score, row.expected);
    }
}

TEST_F(CallablesTest, PtrConstructorLeavesACountOfOne)
{
    ASSERT_TRUE(context.eval("var c = new Counter(7)", true, nullptr));
    duk_get_global_string(context.context(), "c");
    jsglue::Maybe<Counter*> read = jsglue::GetValue<Counter*>::perform(&context, -1);
    duk_pop(context.context());
    ASSERT_TRUE(read.exists());
    // The read value refers to the pointer the wrapper holds: keep the pointer itself.
    Counter* counter = read.value();
    EXPECT_EQ(counter->refsCount(), 1);
    EXPECT_EQ(counter->value, 7);
    // Keeps the counter alive beyond its wrapper. Without this reference the count below would be
    // read from a deleted object.
    counter->addRef();
    ASSERT_TRUE(context.eval("c = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    EXPECT_EQ(counter->refsCount(), 1) << "the wrapper's reference went with it";
    // Gives back the test's own reference, by now the last one.
    counter->delRef();
}

TEST_F(CallablesTest, ReferenceArgumentsChangeTheScriptObject)
{
    // The parameter binds to the object inside the wrapper, not to a copy, so the script sees 1 +
    // 100.
    context.registerCallable("grow", new jsglue::VoidLambda1<Derived&>([](Derived& d) { d.number += 100; }), true);
    EXPECT_EQ(evalText(context, "var d = new Derived(1, 'x'); grow(d); d.number"), "101");
}

TEST_F(CallablesTest, CloneAndMakeLambda)
{
    jsglue::Callable* made = jsglue::make_lambda::from(std::function<void(double, double)>([this](double a, double b) {
        seen = static_cast<int>(a * b);
    }));
    // The clone is registered and the original deleted before the call, so the clone must not lean
    // on it.
    context.registerCallable("mul", made->clone(), true);
    delete made;
    EXPECT_TRUE(context.eval("mul(3, 4)", true, nullptr));
    EXPECT_EQ(seen, 12);
    // The wrapper cloned here is a temporary that dies at the end of this statement. Its `this` is
    // not counted among the required arguments, hence 1.
    jsglue::Callable* method = jsglue::ThisVoidMethod1<Derived, int>(&Derived::bump).clone();
    EXPECT_EQ(method->requiredArguments(), 1);
    EXPECT_FALSE(method->canBeCalledAsConstructor());
    delete method;
}

} // namespace
