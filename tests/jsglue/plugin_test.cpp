/*
 * Checks how native values become script values and back, and how native code calls script
 * functions, in a bare context with a few hand-written shape constructors. Values pass over the
 * Duktape stack: a test pushes or evaluates, reads from the top, compares, and empties the stack
 * so that leftovers cannot shift the next read. Script functions reach native code through
 * `keep(f)`, which stores them in the running fixture. Reference counts and explicit releases are
 * checked along the way, since shapes read from script are new objects and listeners hold the
 * context.
 */
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/jscontrols.h"
#include "plugins/jsglue/jsmovementlistener.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsgluetesting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jsgluetesting;

namespace
{

// Stand-ins for the script library's shape constructors.
const char* const shape_constructors =
    "var lyr = {p2d: {"
    "Bound: function (t, p) { this.type = t; this.position = p; },"
    "Line: function (a, b) { this.m_c = [a, b]; },"
    "Rectangle: function (r) { this.m_rect = r; },"
    "Circle: function (c, r) { this.m_center = c; this.m_radius = r; }}};";

// Stores the function given to keep(f) in `kept`.
class PluginTest : public ::testing::Test
{
protected:
    // The native callback is a plain function pointer and cannot capture the fixture, so it finds
    // it through `current`. That must be set before a script can call `keep`, and it allows for
    // one live fixture at a time.
    PluginTest()
    {
        current = this;
        context->addRef();
        context->registerNativeFunction("keep", [](duk_context* d) -> duk_ret_t {
            // A value that is no function gives an empty one, so a function kept earlier is not
            // mistaken for the new one.
            current->kept = jsglue::CompiledFunction::fromStack(d, 0).valueOr(jsglue::CompiledFunction());
            return 0;
        }, 1);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(context->eval(shape_constructors, true, nullptr));
    }
    ~PluginTest() override
    {
        context->delRef();
        current = nullptr;
    }
    // Wraps the source text in a call to the native `keep`, which has filled `kept` by the time
    // the evaluation returns. The result is returned by value, so a further call that overwrites
    // `kept` leaves it alone.
    jsglue::CompiledFunction keep(const std::string& function)
    {
        EXPECT_TRUE(context->eval("keep(" + function + ")", true, nullptr));
        return kept;
    }
    // Set and cleared by the fixture's constructor and destructor; null between tests.
    static PluginTest* current;
    lyr::jsglue::Context* context = new lyr::jsglue::Context(true);
    jsglue::CompiledFunction kept;
};
PluginTest* PluginTest::current = nullptr;

// Describes a shape by its dynamic type, so that shapes can be compared without an equality
// operator. A null pointer reads "absent", and a type outside the four gives empty text.
std::string shapeText(lyr::p2d::CollisionShape* shape)
{
    if (!shape)
        return "absent";
    std::ostringstream out;
    if (auto* b = dynamic_cast<lyr::p2d::Bound*>(shape))
        out << "bound " << b->type() << " " << b->position();
    else if (auto* l = dynamic_cast<lyr::p2d::Line*>(shape))
        out << "line " << l->p1().x() << "," << l->p1().y() << " " << l->p2().x() << "," << l->p2().y();
    else if (auto* r = dynamic_cast<lyr::p2d::Rectangle*>(shape))
        out << "rectangle " << r->rect().width() << "x" << r->rect().height();
    else if (auto* c = dynamic_cast<lyr::p2d::Circle*>(shape))
        out << "circle " << c->center().x() << "," << c->center().y() << " r" << c->radius();
    return out.str();
}

// Objects are recognised by their fields and not by their constructor. Bound types -1 and 4 are
// refused, incomplete objects give nothing, and an object with both bound and line fields is read
// as a bound.
TEST_F(PluginTest, ShapeReaderTable)
{
    // The rectangle's reader wants a real pushed Rect2D, as the row with a plain `{x: 0}` shows,
    // so one is made available to the scripts as `rect`.
    jsglue::PushValue<lyr::Rect2D>::perform(context, lyr::Rect2D(0, 0, 4, 3));
    duk_put_global_string(context->context(), "rect");
    struct Row
    {
        const char* expression;
        const char* expected;
    };
    const Row rows[] = {
        {"new lyr.p2d.Bound(1, 10)", "bound 1 10"},
        {"({type: 4, position: 0})", "absent"},
        {"({type: -1, position: 0})", "absent"},
        {"({type: 1})", "absent"},
        {"({type: 0, position: 1, m_c: [{x: 0, y: 0}, {x: 1, y: 1}]})", "bound 0 1"},
        {"new lyr.p2d.Line({x: 1, y: 2}, {x: 3, y: 4})", "line 1,2 3,4"},
        {"({m_c: [{x: 1, y: 2}]})", "absent"},
        {"new lyr.p2d.Rectangle(rect)", "rectangle 4x3"},
        {"({m_rect: {x: 0}})", "absent"},
        {"new lyr.p2d.Circle({x: 1, y: 1}, 2)", "circle 1,1 r2"},
        {"({m_center: {x: 1}, m_radius: 2})", "absent"},
        {"5", "absent"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        // The false argument leaves the result on the stack for the reader.
        ASSERT_TRUE(context->eval(row.expression, false, nullptr));
        jsglue::Maybe<lyr::p2d::CollisionShape*> shape =
            jsglue::GetValue<lyr::p2d::CollisionShape*>::perform(context, -1);
        EXPECT_EQ(shapeText(shape.valueOr(nullptr)), row.expected);
        // Reading must neither pop the value nor leave helpers above it.
        EXPECT_EQ(context->getTop(), 1);
        // The reader built a new shape that belongs to the caller. The release comes after the
        // text has been taken, and it accepts the absent case too.
        jsglue::ReleaseValue<lyr::p2d::CollisionShape*>::perform(shape);
        duk_set_top(context->context(), 0);
    }
}

// A round trip: each shape is pushed through a base pointer, so the push has to pick the
// constructor from the dynamic type, and the copy read back must describe itself like the
// original.
TEST_F(PluginTest, ShapesPushAndReadBack)
{
    lyr::p2d::Bound bound(lyr::p2d::BT_RIGHT, 10);
    lyr::p2d::Circle circle(lyr::Point2D(1, 2), std::nan(""));
    lyr::p2d::Line line(lyr::Point2D(0, 0), lyr::Point2D(5, 5));
    lyr::p2d::Rectangle rectangle(lyr::Rect2D(0, 0, 2, 2));
    for (lyr::p2d::CollisionShape* shape : std::initializer_list<lyr::p2d::CollisionShape*>{&bound, &line, &rectangle}) {
        jsglue::PushValue<lyr::p2d::CollisionShape*>::perform(context, shape);
        ASSERT_EQ(context->getTop(), 1);
        jsglue::Maybe<lyr::p2d::CollisionShape*> back = jsglue::GetValue<lyr::p2d::CollisionShape*>::perform(context, -1);
        EXPECT_EQ(shapeText(back.valueOr(nullptr)), shapeText(shape));
        jsglue::ReleaseValue<lyr::p2d::CollisionShape*>::perform(back);
        duk_set_top(context->context(), 0);
    }
    jsglue::PushValue<lyr::p2d::Circle>::perform(context, circle);
    ASSERT_EQ(context->getTop(), 1);
    // The radius is looked up as a property and tested with isnan, because NaN compares unequal
    // even to itself.
    duk_get_prop_string(context->context(), -1, "m_radius");
    EXPECT_TRUE(std::isnan(duk_get_number(context->context(), -1)));
    duk_set_top(context->context(), 0);
    jsglue::PushValue<lyr::p2d::CollisionShape*>::perform(context, nullptr);
    EXPECT_TRUE(duk_is_null(context->context(), -1));
    duk_set_top(context->context(), 0);
}

// Shapes built while choosing an overload, or before a later argument failed, are freed (ASan reports leaks).
TEST_F(PluginTest, ProbedShapesAreFreed)
{
    // Two overloads that differ in their second parameter. A number there rules out the String
    // version, though a shape may already have been built for trying it.
    auto* method = new jsglue::MultiMethod();
    method->add(new jsglue::VoidLambda2<lyr::p2d::CollisionShape*, lyr::String>([](lyr::p2d::CollisionShape*, const lyr::String&) {}));
    lyr::p2d::CollisionShape* taken = nullptr;
    // Captures `taken` by reference, so that variable has to outlive every call to the registered
    // function.
    method->add(new jsglue::VoidLambda2<lyr::p2d::CollisionShape*, double>([&](lyr::p2d::CollisionShape* s, double) { taken = s; }));
    context->registerCallable("setShape", method, true);
    EXPECT_TRUE(context->eval("setShape(new lyr.p2d.Bound(0, 1), 2)", true, nullptr));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(shapeText(taken), "bound 0 1");
    // The called function owns the shape it receives, and here it merely passed the pointer out.
    delete taken;
    lyr::String error;
    // Null fits neither a String nor a double, so no overload runs. No callee takes over the
    // shape, and the binding has to free it itself.
    EXPECT_FALSE(context->eval("setShape(new lyr.p2d.Bound(0, 1), null)", true, &error));
}

// Fractions are cut, so 2.7 gives 2. Values outside the range are absent, and so is the string
// '1', which is not converted to a number.
TEST_F(PluginTest, LayoutEnumerations)
{
    struct Row
    {
        const char* expression;
        int expected;  // -1: absent
    };
    for (const Row& row : {Row{"2.7", 2}, Row{"0", 0}, Row{"3", -1}, Row{"-1", -1}, Row{"'1'", -1}}) {
        SCOPED_TRACE(row.expression);
        ASSERT_TRUE(context->eval(row.expression, false, nullptr));
        auto value = jsglue::GetValue<lyr::layouts::StackingType>::perform(context, -1);
        EXPECT_EQ(value.exists() ? static_cast<int>(value.value()) : -1, row.expected);
        duk_set_top(context->context(), 0);
    }
    jsglue::PushValue<lyr::layouts::Unit>::perform(context, static_cast<lyr::layouts::Unit>(2));
    EXPECT_EQ(duk_get_int(context->context(), -1), 2);
    duk_set_top(context->context(), 0);
}

// The pushed array holds a reference to each body, shown as 2 on the first: the test's and the
// script's. Reading the event back takes none, since the count returns to 1 while `back` is still
// in scope. The time is NaN to show that it passes through unchanged.
TEST_F(PluginTest, CollisionEventIsAnArray)
{
    auto* first = new lyr::p2d::Body();
    auto* second = new lyr::p2d::Body();
    static_cast<lyr::db::Object*>(first)->addRef();
    static_cast<lyr::db::Object*>(second)->addRef();
    jsglue::PushValue<lyr::p2d::BasicCollisionEvent>::perform(context, {first, second, std::nan("")});
    ASSERT_EQ(context->getTop(), 1);
    EXPECT_EQ(duk_get_length(context->context(), -1), 3u);
    EXPECT_EQ(static_cast<lyr::db::Object*>(first)->refsCount(), 2);
    auto back = jsglue::GetValue<lyr::p2d::BasicCollisionEvent>::perform(context, -1);
    ASSERT_TRUE(back.exists());
    EXPECT_EQ(back.value().m_object_1, first);
    EXPECT_EQ(back.value().m_object_2, second);
    EXPECT_TRUE(std::isnan(back.value().m_time));
    duk_set_top(context->context(), 0);
    // Emptying the stack only makes the array unreachable; the collection finalizes the wrappers
    // and so releases the bodies.
    duk_gc(context->context(), 0);
    EXPECT_EQ(static_cast<lyr::db::Object*>(first)->refsCount(), 1);
    static_cast<lyr::db::Object*>(first)->delRef();
    static_cast<lyr::db::Object*>(second)->delRef();
}

// Adds controls that dispatch key events to script functions. This context has not been
// initialised with the engine's classes, so the fixture binds the one field its scripts use.
class KeyHandlers : public PluginTest
{
protected:
    KeyHandlers()
    {
        auto* binding = new jsglue::ClassBinding();
        // The field is declared in the base KeyEvent but exposed on KeyPressEvent, which is why
        // both types are named.
        binding->addAccessor("Key",
                             new jsglue::GetFieldFor<lyr::input::KeyPressEvent, lyr::input::KeyEvent, int32_t>(
                                 &lyr::input::KeyEvent::Key),
                             new jsglue::SetFieldFor<lyr::input::KeyPressEvent, lyr::input::KeyEvent, int32_t>(
                                 &lyr::input::KeyEvent::Key));
        EXPECT_TRUE(context->addClassBinding("lyr::input::KeyPressEvent", binding));
        controls->addRef();
    }
    // Runs before the base destructor, so the controls let go of their handlers while the context
    // is still there.
    ~KeyHandlers() override { controls->delRef(); }
    void add(const std::string& function)
    {
        controls->onEvent(lyr::input::ET_KeyPress, context, keep(function));
    }
    lyr::jsglue::JSControls* controls = new lyr::jsglue::JSControls();
};

// The first handler overwrites its event, the second throws and the third leaves a return value.
// The third must still see 5, so neither the change nor the error carries over.
TEST_F(KeyHandlers, EachHandlerGetsItsOwnCopy)
{
    ScopedLogCapture log;
    add("function (e) { seenFirst = e.Key; e.Key = 99; }");
    add("function (e) { throw new Error('handler failed'); }");
    add("function (e) { seenSecond = e.Key; return 'left on the stack'; }");
    lyr::jsglue::JSControls::EventHandler<lyr::input::KeyPressEvent> handler(controls);
    // One reference from the fixture and one taken by the event handler.
    EXPECT_EQ(controls->refsCount(), 2);
    lyr::input::KeyPressEvent event;
    event.Key = 5;
    // The cast goes through the entry for the general event type; the later call passes the
    // concrete type.
    handler.invoke(static_cast<const lyr::input::AbstractEvent&>(event));
    EXPECT_EQ(event.Key, 5) << "the event itself is never changed";
    EXPECT_EQ(evalText(*context, "seenFirst + ',' + seenSecond"), "5,5");
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].priority, lyr::log::CRITICAL);
    EXPECT_EQ(firstLine(log->lines[0].text), "Error: handler failed");
    EXPECT_EQ(log->lines[0].file, "include/jsglue/jshandler");
    EXPECT_EQ(log->lines[0].line, 38);
    // Neither the error object nor the returned string may stay behind, or the stack would grow
    // with every event.
    EXPECT_EQ(context->getTop(), 0);

    controls->disable();
    ASSERT_TRUE(context->eval("seenFirst = 0", true, nullptr));
    // Disabled controls call nothing. Otherwise the first handler would have set the variable back
    // to 5.
    handler.invoke(event);
    EXPECT_EQ(evalText(*context, "seenFirst"), "0");
    EXPECT_EQ(context->getTop(), 0);
}

// Covers both directions of a listener's work: the argument passed in, with NaN arriving as one
// argument, and an error coming out, which is logged and not passed on to the notifier.
TEST_F(PluginTest, MovementListeners)
{
    ScopedLogCapture log;
    {
        lyr::jsglue::JSMovementListener<double> rotate(context, keep("function (d) { rotated = [arguments.length, isNaN(d)].join(); }"));
        // The listener adds one reference to the fixture's own. The inner block ends the lives of
        // both listeners, so the count after it shows that each gave its reference back.
        EXPECT_EQ(context->refsCount(), 2);
        rotate.notify(std::nan(""));
        EXPECT_EQ(evalText(*context, "rotated"), "1,true");
        lyr::jsglue::JSMovementListener<lyr::Point2D> move(context, keep("function (p) { throw new TypeError('moved'); }"));
        move.notify(lyr::Point2D(1, 2));
        ASSERT_EQ(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0].file, "include/jsglue/jsmovementlistener");
        EXPECT_EQ(log->lines[0].line, 77);
        EXPECT_EQ(context->getTop(), 0);
    }
    EXPECT_EQ(context->refsCount(), 1);
}

// A counted object whose last reference goes with its wrapper and which holds a listener on the context.
class ListenerHolder : public lyr::RefCountable
{
public:
    // Building the member listener is what takes the reference on the context; destroying the
    // holder returns it.
    ListenerHolder(lyr::jsglue::Context* c, const jsglue::CompiledFunction& f) : listener(c, f) {}
    lyr::jsglue::JSMovementListener<double> listener;
};

// Sets up a cycle: the context's heap owns the holder, and the holder's listener holds the
// context. Deleting the context therefore triggers a release on the very object being destroyed.
TEST_F(PluginTest, ReleasesDuringTheContextsDestructionAreIgnored)
{
    auto* own = new lyr::jsglue::Context(true);
    own->addRef();
    // This function is never called; the listener just needs one to be constructed.
    jsglue::CompiledFunction f = keep("function () {}");
    auto* holder = new ListenerHolder(own, f);
    EXPECT_EQ(own->refsCount(), 2);
    // The test takes no reference of its own, so the wrapper's is the last and the holder dies
    // with the heap.
    jsglue::PushValue<ListenerHolder*>::perform(own, holder);
    duk_put_global_string(own->context(), "holder");
    own->delRef();  // the listener's reference keeps it alive
    EXPECT_EQ(own->refsCount(), 1);
    // The heap's destruction finalizes the holder; its listener's release must not delete the context again.
    delete own;
}

} // namespace

LYR_DB_TYPENAME("ListenerHolder", false, ListenerHolder);
