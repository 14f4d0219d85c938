/*
 * Checks that input posted by the engine reaches script functions with the right fields, and that
 * scripts can bind, unbind and switch off those functions. Tests evaluate JavaScript and compare
 * the result as text. For delivery, a script makes a JSControls object, adds the renderer to it
 * and binds functions; C++ then posts an event to the renderer's controls, the functions leave
 * what they saw in script globals, and a later evaluation reads those back. Reference counts on
 * the context and on the script controls show which bindings are still held.
 */
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jscontrols.h"

#include "enginetesting.h"
#include "jsgluetesting.h"

#include "jsglue/callables.h"

#include "input/controls.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace jsgluetesting;
using namespace lyr::input;

namespace
{

struct Case
{
    const char* code;
    const char* expected; // the result as text, or "error: " and the first line of the error
};

// A full engine context and a renderer, the global `r` in scripts, whose controls deliver the events.
class ScriptInput : public ::testing::Test
{
protected:
    ScriptInput()
    {
        // Adapters made by scripts hold references on the context: this one is never theirs to delete.
        context.addRef();
        context.setRenderer(&renderer);
    }
    void SetUp() override
    {
        // A fatal failure inside the helper ends only the helper; the macro also stops SetUp, so
        // nothing is pushed into a context that failed to initialize.
        ASSERT_NO_FATAL_FAILURE(initializeChecked(context));
        // The push leaves the renderer on the Duktape stack and the next call pops it into the
        // global, so the stack is level again for the tests that expect a top of 0.
        jsglue::PushValue<lyr::Renderer*>::perform(&context, &renderer);
        duk_put_global_string(context.context(), "r");
    }
    // The controls' handlers hold the script controls, whose handlers hold the context: they go first.
    void TearDown() override { renderer.controls()->clear(); }

    // Globals set by one call are still there in the next, which is how the tests read what a
    // handler stored.
    std::string run(const std::string& code) { return evalOrError(context, code); }
    // Cases run in order in the same context, so a later one may use variables an earlier one
    // made. A mismatch is reported and the remaining cases still run.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(run(c.code), c.expected);
        }
    }
public:
    // Public because the delivery lambdas call it through a ScriptInput pointer inside a derived
    // test class, where C++ refuses access to protected members.
    template <typename E>
    void post(const E& event = E())
    {
        // The type number comes from the event's own class, so a posted event cannot be paired
        // with another event's number.
        renderer.controls()->postEvent(lyr::jsglue::JSControls::EventHandler<E>::type, event);
    }

    // Declared before the context, so it is destroyed after it and outlives the context that was
    // given its address.
    lyr::Renderer renderer;
    lyr::jsglue::Context context{true};
};

TEST_F(ScriptInput, KeyboardFunctions)
{
    // Several of these sit right beside accepted codes: 47 is one below 48, 91 one above 90 and
    // 296 one above 295. The expression 47 - 48 gives a negative key, -1.
    for (int key : {39, 44, 45, 46, 47, 59, 61, 91, 92, 93, 126, 296, 47 - 48, 300}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(run("LyrIsValidKeyboardKey(" + std::to_string(key) + ")"), "false");
    }
    // The accepted samples are the ends of the digits (48, 57), of the capital letters (65, 90)
    // and of the codes 256 to 295.
    for (int key : {48, 57, 65, 90, 256, 295}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(run("lyr.isValidKeyboardKey(" + std::to_string(key) + ")"), "true");
    }
    // 45 is not a valid key, so the default 65 comes back, while the valid 65 is kept over 66.
    // Conversion to text does not need a valid key: F12, 48 and 45 give "F12", "0" and "-", joined
    // as "F120-".
    check({
        {"LyrDefaultKeyIfNotValid(45, 65)", "65"},
        {"lyr.defaultKeyIfNotValid(65, 66)", "65"},
        {"lyr.keyToString(lyr.KeyboardKey.F12) + lyr.keyToString(48) + lyr.keyToString(45)", "F120-"},
        {"lyr.keyToString === LyrKeyToStringAsInt", "true"},
        {"LyrKeyToStringAsInt('a')", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type int"},
    });
}

TEST_F(ScriptInput, EventsMadeByScripts)
{
    // A fresh key event holds 296, one past the last valid key, and join prints its unset readable
    // key as empty text. In the move event setPoint fills the 3D point, which pos2D reads, so x is
    // 1 there while the separate Point stays at 0. The last case borrows a method for an object of
    // another event class and must get a TypeError.
    check({
        {"var e = new lyr.input.KeyPressEvent(); [e.key(), e.readableKey, e.altHeld].join()", "296,,false"},
        {"var e = new lyr.input.KeyReleaseEvent(); e.readableKey = 'z'; e.ctrlHeld = true; e.readableKey + e.ctrlHeld",
         "ztrue"},
        {"var e = new lyr.input.MouseMoveEvent(); e.setPoint({x: 1, y: 2, z: 3});"
         " [e.Point3D.z, e.pos2D().x, e.Point.x].join()",
         "3,1,0"},
        {"var e = new lyr.input.MouseWheelEvent(); e.Delta = -1.5; e.Delta", "-1.5"},
        {"var e = new lyr.input.ResizeEvent(); e.NewSize = new lyr.Size2I(640, 480); e.NewSize.height", "480"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(new lyr.input.MouseLeaveEvent())) === LyrInputMouseLeaveEvent",
         "true"},
        {"new lyr.input.MouseDoubleClickEvent().button()", "0"},
        {"['MousePress', 'MouseRelease', 'MouseDoubleClick', 'MouseMove', 'MouseEnter', 'MouseWheel']"
         ".map(function(n) { return typeof new lyr.input[n + 'Event']().button; }).join()",
         "function,function,function,undefined,undefined,undefined"},
        {"new lyr.input.KeyPressEvent().pos2D", "undefined"},
        {"new lyr.input.KeyPressEvent().key.call(new lyr.input.MouseMoveEvent())",
         "error: TypeError: Invalid type passed as this. Current object must have type lyr::input::KeyPressEvent *"},
    });
}

TEST_F(ScriptInput, EveryEventClassReachesItsFunctionWithItsFields)
{
    // One event class: how to send it, and what a script function bound to it should read.
    struct Row
    {
        const char* reader; // an expression over the event e
        // A std::function rather than a plain function pointer, since the wheel row captures a
        // local variable.
        std::function<void(ScriptInput*)> deliver;
        const char* expected;
    };
    // Captured by reference in its row below, so it has to live until the loop has delivered that
    // row.
    MouseWheelEvent wheel;
    wheel.Point = lyr::Point2D(4, 5);
    wheel.Delta = -2.5;
    // The position of a row is its event type number, from 0 for quit to 12 for resize, because
    // the loop counts up and binds by that number. A row inserted or moved would listen for the
    // wrong event.
    const Row rows[] = {
        {"Object.getPrototypeOf(Object.getPrototypeOf(e)) === lyr.input.QuitEvent",
         [](ScriptInput* t) { t->post<QuitEvent>(); }, "true"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(e)) === lyr.input.ActivateEvent",
         [](ScriptInput* t) { t->post<ActivateEvent>(); },
         "true"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(e)) === lyr.input.DeactivateEvent",
         [](ScriptInput* t) { t->post<DeactivateEvent>(); },
         "true"},
        {"[e.Point.x, e.Point.y, e.Point3D.z].join()",
         [](ScriptInput* t) {
             // The two points hold different numbers, so a field filled from the wrong one would
             // show in the text.
             MouseEnterEvent e;
             e.Point = lyr::Point2D(7, 8);
             e.Point3D = lyr::Point3D(1, 2, 3);
             t->post(e);
         },
         "7,8,3"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(e)) === lyr.input.MouseLeaveEvent",
         [](ScriptInput* t) { t->post<MouseLeaveEvent>(); },
         "true"},
        {"[e.key(), e.readableKey, e.altHeld, e.shiftHeld, e.ctrlHeld].join()",
         [](ScriptInput* t) {
             KeyPressEvent e;
             e.Key = lyr::A;
             e.readableKey.setValue("a");
             e.shiftHeld = true;
             t->post(e);
         },
         "65,a,false,true,false"},
        {"[e.key(), e.readableKey === null, e.altHeld].join()",
         [](ScriptInput* t) {
             // The readable key is left unset here, and the script must see null rather than an
             // empty string.
             KeyReleaseEvent e;
             e.Key = lyr::Esc;
             e.altHeld = true;
             t->post(e);
         },
         "256,true,true"},
        {"[e.pos2D().x, e.pos2D().y, e.Point3D.z, e.Point.x].join()",
         [](ScriptInput* t) {
             // pos2D must give 1 and 2 from the 3D point, not the 4 and 5 of Point.
             MouseMoveEvent e;
             e.Point3D = lyr::Point3D(1, 2, 3);
             e.Point = lyr::Point2D(4, 5);
             t->post(e);
         },
         "1,2,3,4"},
        {"[e.button(), e.Point.x].join()",
         [](ScriptInput* t) {
             MousePressEvent e;
             // Scripts get the button as its enum number: -16535 for left, -16534 for middle and
             // -16533 for right.
             e.Button = lyr::MouseLeft;
             e.Point = lyr::Point2D(9, 0);
             t->post(e);
         },
         "-16535,9"},
        {"e.button()",
         [](ScriptInput* t) {
             MouseReleaseEvent e;
             e.Button = lyr::MouseRight;
             t->post(e);
         },
         "-16533"},
        {"e.button()",
         [](ScriptInput* t) {
             MouseDoubleClickEvent e;
             e.Button = lyr::MouseMiddle;
             t->post(e);
         },
         "-16534"},
        {"[e.Delta, e.Point.y].join()", [&wheel](ScriptInput* t) { t->post(wheel); }, "-2.5,5"},
        {"[e.OldSize.width, e.OldSize.height, e.NewSize.width, e.NewSize.height].join()",
         [](ScriptInput* t) {
             ResizeEvent e;
             // All four numbers differ, so swapping old with new or width with height would be
             // noticed.
             e.OldSize = lyr::Size2I(800, 600);
             e.NewSize = lyr::Size2I(1024, 768);
             t->post(e);
         },
         "800,600,1024,768"},
    };
    ASSERT_EQ(run("var c = new lyr.input.JSControls(); c.addRenderer(r); 'ok'"), "ok");
    int type = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(type);
        // Resetting `seen` keeps a function that did not run from passing with the previous row's
        // text. The reader is evaluated inside the function and stored as a string, so the later
        // check does not depend on the event object. A name longer than 0 shows that the binding
        // was made.
        ASSERT_EQ(run("seen = 'nothing'; c.onEvent(" + std::to_string(type) +
                      ", context, function(e) { seen = String(" + row.reader + "); }).length > 0"),
                  "true");
        row.deliver(this);
        EXPECT_EQ(run("seen"), row.expected);
        // A delivery must leave the Duktape stack as it found it; leftovers would pile up with
        // each event.
        EXPECT_EQ(context.getTop(), 0);
        ++type;
    }
}

TEST_F(ScriptInput, ControlsTable)
{
    // Event types end at 12, so 13 and -1 bind nothing and join shows empty text on both sides of
    // the bar. The idle controls have no renderer: they still hand out a name, but had their
    // function run, calls would have grown by 100.
    check({
        // One renderer added twice: every function runs twice per event.
        {"calls = 0; var c = new lyr.input.JSControls(); c.addRenderer(r); c.addRenderer(r);"
         " c.onActivate(context, function() { calls++; }); c.enabled()",
         "true"},
        {"lyr.input.JSControls.prototype.onClick === lyr.input.JSControls.prototype.onMousePress", "true"},
        {"[c.onEvent(13, context, function() {}), c.onEvent(-1, context, function() {})].join('|')", "|"},
        {"c.onEvent(1, context, 'not a function')", "error: TypeError: Invalid type passed for argument #3. Argument #3 must have type "
                                                      "lyr::jsglue::CompiledFunction"},
        {"var idle = new lyr.input.JSControls(); idle.onActivate(context, function() { calls += 100; }) != ''",
         "true"},
    });
    post<ActivateEvent>();
    EXPECT_EQ(run("calls"), "2");
    // One handler for each time the renderer was added; the idle controls contribute none.
    ASSERT_EQ(renderer.controls()->handlers(ET_Activate).size(), 2u);

    // An event posted while disabled is dropped, not kept for later: calls is still 2 after
    // enabling, and the next post brings it to 4.
    check({{"c.disable(); c.enabled()", "false"}});
    post<ActivateEvent>();
    check({{"c.enable(); calls", "2"}});
    post<ActivateEvent>();
    EXPECT_EQ(run("calls"), "4");
}

TEST_F(ScriptInput, BindingsRemovedDuringADispatchFinishTheirCall)
{
    // Taken before any binding exists, so the differences below count bindings alone.
    const int before = context.refsCount();
    check({
        {"order = []; var c = new lyr.input.JSControls(); c.addRenderer(r);"
         "self = c.onKeyPress(context, function(e) { c.unbind(self); order.push('self'); e.altHeld = true; });"
         "c.onKeyPress(context, function(e) {"
         "  order.push('second ' + e.altHeld); c.unbind(skipped); throw new Error('logged'); });"
         "skipped = c.onKeyPress(context, function(e) { order.push('skipped'); });"
         "victim = c.onKeyPress(context, function(e) { order.push('victim'); });"
         "c.onKeyPress(context, function(e) { order.push('last'); c.unbind(victim); c.unbind(victim); });"
         "'ok'",
         "ok"},
    });
    // Five bound functions, one context reference each.
    EXPECT_EQ(context.refsCount(), before + 5);
    {
        // The error thrown by the second function must be logged once and must not stop the
        // functions after it. Unbinding the victim twice adds no line.
        ScopedLogCapture log;
        post<KeyPressEvent>();
        EXPECT_EQ(log->lines.size(), 1u);
    }
    // The first unbound itself and the next still ran; one unbound before its turn did not run, one unbound
    // after its call ran once.
    EXPECT_EQ(run("order.join()"), "self,second false,victim,last");
    // Of the five, the first, the skipped one and the victim are gone, which leaves 2.
    EXPECT_EQ(context.refsCount(), before + 2) << "unbound handlers give their context reference back";
    post<KeyPressEvent>();
    EXPECT_EQ(run("order.join()"), "self,second false,victim,last,second false,last");

    // An old name never removes a later binding, even one at the same address.
    check({
        {"var d = new lyr.input.JSControls(); d.addRenderer(r); hits = 0;"
         "var a = d.onResize(context, function() {}); d.unbind(a);"
         "var b = d.onResize(context, function() { hits++; }); d.unbind(a); a != b",
         "true"},
    });
    // The stale name was unbound again after the second binding was made, so a hit here proves
    // that binding survived.
    post<ResizeEvent>();
    EXPECT_EQ(run("hits"), "1");
    // An unknown name is ignored without an error.
    check({{"d.unbind(b); d.unbind('no such name'); hits", "1"}});
    post<ResizeEvent>();
    EXPECT_EQ(run("hits"), "1");
}

// Whatever a script assigns to a global the bindings read, the next event still reaches its handler: a push that
// cannot use the global logs it and goes on.
TEST_F(ScriptInput, ReassignedGlobalsNeverEndTheEngineCallback)
{
    struct Row
    {
        const char* assign;
        const char* restore;
        const char* seen; // what the handler reads from its event
    };
    // With the class global replaced, the event still carries its key but is no longer an instance
    // of the class, hence "65,false". Replacing Function or Object leaves the class alone, hence
    // "true". The class can be restored because lyr.input keeps its own reference to it.
    const Row rows[] = {
        {"LyrInputKeyPressEvent = 0", "LyrInputKeyPressEvent = lyr.input.KeyPressEvent", "65,false"},
        {"LyrInputKeyPressEvent = undefined", "LyrInputKeyPressEvent = lyr.input.KeyPressEvent", "65,false"},
        {"Function = null", "Function = savedFunction", "65,true"},
        {"Function = 5; Object = 'x'", "Function = savedFunction; Object = savedObject", "65,true"},
    };
    // The originals are saved first, since the rows overwrite the only global names for them.
    ASSERT_EQ(run("var savedFunction = Function, savedObject = Object; var c = new lyr.input.JSControls();"
                  "c.addRenderer(r); c.onKeyPress(context, function(e) {"
                  "  seen = [e.key(), e instanceof lyr.input.KeyPressEvent].join(); }).length > 0"),
              "true");
    KeyPressEvent event;
    event.Key = lyr::A;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.assign);
        ASSERT_EQ(run(std::string("seen = 'nothing'; ") + row.assign + "; 'set'"), "set");
        // The global is still broken at this point and is restored only after the registration
        // below.
        EXPECT_NO_THROW(post(event));
        // Later pushes of other classes and new natives still work.
        EXPECT_NO_THROW(context.registerCallable("LyrTestLater", new ::jsglue::VoidLambda0([] {}), true));
        EXPECT_EQ(run(std::string(row.restore) + "; seen"), row.seen);
        EXPECT_EQ(run("typeof new lyr.Point2D(1, 2).x + typeof LyrTestLater"), "numberfunction");
        EXPECT_EQ(context.getTop(), 0);
    }
}

TEST_F(ScriptInput, ControlsLeaveTheRenderer)
{
    // Leaving a renderer is not offered to scripts, so the rest of the test does it from C++.
    ASSERT_EQ(run("calls = 0; var c = new lyr.input.JSControls(); c.addRenderer(r); c.addRenderer(r);"
                  "c.onQuit(context, function() { calls++; }); typeof c.removeFromRenderer"),
              "undefined");
    const size_t quitHandlers = renderer.controls()->handlers(ET_Quit).size();
    // From here `held` is the one script variable naming the controls; it keeps the raw pointer
    // fetched below valid.
    ASSERT_TRUE(context.eval("var held = c; c = null;", true, nullptr));
    duk_get_global_string(context.context(), "held");
    auto* controls = jsglue::GetValue<lyr::jsglue::JSControls*>::perform(&context, -1).value();
    duk_pop(context.context());
    // Each of the two additions registers a handler for all 13 event types, and each handler holds
    // a reference: 2 * 13 = 26, plus 1 for the script's object.
    EXPECT_EQ(controls->refsCount(), 27);

    controls->removeFromRenderer(&renderer);
    // A single call undoes both additions. The comparison is a difference, so quit handlers from
    // elsewhere would not disturb it.
    EXPECT_EQ(renderer.controls()->handlers(ET_Quit).size(), quitHandlers - 2);
    EXPECT_EQ(controls->refsCount(), 1);
    post<QuitEvent>();
    EXPECT_EQ(run("calls"), "0");

    // Left during a delivery: the handlers go when it ends, and the script's object stays usable.
    check({{"held.addRenderer(r); held.onQuit(context, function() { calls++; LyrTestLeave(); }); 'ok'", "ok"}});
    // Registered after the script that calls it, which works because the name is looked up only
    // when the function runs.
    context.registerCallable("LyrTestLeave", new ::jsglue::VoidLambda0([this, controls] {
                                 controls->removeFromRenderer(&renderer);
                             }),
                             true);
    // The function bound before the controls left is still bound, and the renderer was added once
    // this time, so each of the two functions adds 1.
    post<QuitEvent>();
    EXPECT_EQ(run("calls"), "2") << "both functions ran in the delivery that removed them";
    EXPECT_EQ(controls->refsCount(), 1);
    post<QuitEvent>();
    EXPECT_EQ(run("calls"), "2");
}

} // namespace
