// The state machine as scripts see it.

#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/hfsmbindings.h"

#include "hfsm/machine.h"

#include <gtest/gtest.h>

using namespace jsgluetesting;

namespace
{

// Runs script text against a bare context that holds only a lyr object, the state machine bindings
// and a global named context. Each test compares the text a script evaluates to with an expected
// string. The context lasts for a whole test, so globals set by one run call are still there for
// the next.
class JsglueHFSM : public ::testing::Test
{
protected:
    // Handlers hold references on the context, so it lives on the heap with one reference of the test's; the
    // heap's states hold the handlers, so the heap goes first.
    JsglueHFSM() : holder(new lyr::jsglue::Context(true)), context(*holder) { holder->addRef(); }
    ~JsglueHFSM() override
    {
        holder->reset();
        // Must stay last: until this line the test's own reference keeps the object alive while
        // reset tears down the heap and the handlers there let go of theirs.
        holder->delRef();
    }
    void SetUp() override
    {
        // Scripts reach the bindings as lyr.hfsm, so the lyr object is made before the bindings
        // are registered.
        ASSERT_TRUE(context.eval("var lyr = {};", true, nullptr));
        // The push leaves the context on the Duktape stack and duk_put_global_string pops it into
        // a global. Scripts pass that global as the first argument when they add a handler.
        jsglue::PushValue<lyr::jsglue::Context*>::perform(&context, &context);
        duk_put_global_string(context.context(), "context");
        lyr::jsglue::registerHFSMBindings(&context);
    }
    // Gives the result as text, or text starting with "error: " when the script throws, so one
    // string comparison covers both outcomes.
    std::string run(const std::string& code) { return evalOrError(context, code); }
    // Declared before context because members are initialized in declaration order and context is
    // bound to *holder.
    lyr::jsglue::Context* holder;
    lyr::jsglue::Context& context;
};

// The one-argument addState gives undefined, while the forms with a state argument give a boolean.
// Adding 'b/c' fails while 'b' is missing and leaves no 'b' behind; a third argument of true
// creates the missing parent, as with 'x/y'.
TEST_F(JsglueHFSM, AddStateForms)
{
    struct Case
    {
        const char* code;
        const char* result;
    };
    // Rows depend on the ones above them: m, s and sh are globals made in earlier rows, so
    // reordering or removing a row can change later results.
    const Case cases[] = {
        {"var m = new lyr.hfsm.Machine(); String(m.addState('a'))", "undefined"},
        {"m.stateExists('a')", "true"},
        {"m.addState('b/c', new lyr.hfsm.State())", "false"},
        {"m.stateExists('b')", "false"},
        {"m.addState('b'); m.addState('b/c', new lyr.hfsm.State())", "true"},
        {"m.addState('x/y', new lyr.hfsm.State(), true)", "true"},
        {"m.stateExists('x') && m.stateExists('x/y')", "true"},
        // An explicit null is a state argument: the machine makes a new one.
        {"m.addState('n', null)", "true"},
        {"m.addState('p/q', null)", "false"},
        {"m.state('nowhere')", "null"},
        {"m.state('b').child('c') === null", "false"},
        {"Object.keys(m.state('b').children()).join()", "c"},
        {"Object.keys(new lyr.hfsm.State().children()).length", "0"},
        {"new lyr.hfsm.State().getVariable('never')", "null"},
        {"var s = new lyr.hfsm.State(); s.setVariable('hp', 3); s.getVariable('hp')", "3"},
        {"var sh = new lyr.hfsm.Shared(); s.setShared(sh); sh.setVariable('k', 'v'); s.shared().getVariable('k')",
         "v"},
        {"s.setShared(null); s.shared()", "null"},
        {"s.setParent(m.state('a')); s.parent() === null", "false"},
        {"s.setParent(null); s.parent()", "null"},
        {"m.addTransition('a', 'b', new lyr.hfsm.Transition()); m.transition('a', 'b') === null", "false"},
        {"m.removeTransition('a', 'b'); m.transition('a', 'b')", "null"},
        {"m.enterState('b/c'); m.enterState('a'); [m.currentState(), m.previousState(), m.isInState('b')].join()",
         "a,b/c,false"},
        {"m.removeState('a'); m.stateExists('a')", "false"},
        {"var c = s.clone(); c.getVariable('hp')", "3"},
        {"m.state('') instanceof Object && typeof m.state('').addEnterHandler", "function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(run(c.code), c.result);
    }
}

// Entering 'b' from 'a' runs the leave handlers of 'a', then the transition, then the enter
// handlers of 'b' in the order they were added.
TEST_F(JsglueHFSM, HandlersRunInOrderAndTransitionsBetween)
{
    const char* code = "var log = [];"
                       "var m = new lyr.hfsm.Machine(); m.addState('a'); m.addState('b');"
                       "function first() { log.push('enter1'); } "
                       "m.state('b').addEnterHandler(context, first);"
                       "m.state('b').addEnterHandler(context, function() { log.push('enter2'); });"
                       "m.state('b').addEnterHandler(context, first);"
                       "m.state('a').addLeaveHandler(context, function() { log.push('leave'); });"
                       "var t = new lyr.hfsm.Transition();"
                       "var r = t.addHandler(context, function() { log.push('transition'); });"
                       "m.addTransition('a', 'b', t);"
                       "m.enterState('a'); log = []; m.enterState('b');"
                       "[typeof r, log.join()].join(' ')";
    // The log is cleared after entering 'a', so it holds only the move to 'b'. The function first
    // was added twice and runs twice, around enter2. The leading "undefined" is typeof r: a
    // transition's addHandler returns no handle.
    EXPECT_EQ(run(code), "undefined leave,transition,enter1,enter2,enter1");
    // Invoking the transition directly runs its handler without a state change. State 'b' has no
    // leave handlers, so its leave call adds nothing.
    EXPECT_EQ(run("log = []; t.invoke(); m.state('b').leave(); log.join()"), "transition");
}

// A state keeps no hold on its parent: a parent removed or collected reads as null.
TEST_F(JsglueHFSM, AParentThatIsGoneReadsAsNull)
{
    // The second row reuses o from the first. Its new parent is created inside a function, so no
    // global keeps it alive when the collector runs.
    const char* cases[][2] = {
        {"var m = new lyr.hfsm.Machine(); m.addState('menu'); m.addState('menu/options');"
         "var o = m.state('menu/options'); m.removeState('menu'); Duktape.gc(); o.parent()",
         "null"},
        {"(function() { o.setParent(new lyr.hfsm.State()); })(); Duktape.gc(); Duktape.gc(); o.parent()", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(run(c[0]), c[1]);
    }
}

// Clones take no handlers: the original's run once, the clone's none, and each is deleted once.
TEST_F(JsglueHFSM, TransitionsAndMachinesClone)
{
    const char* code = "var log = []; var m = new lyr.hfsm.Machine(); m.addState('a'); m.addState('b');"
                       "var t = new lyr.hfsm.Transition(); t.addHandler(context, function() { log.push('t'); });"
                       "m.addTransition('a', 'b', t); m.enterState('a');"
                       "var tc = t.clone(); tc.invoke();"
                       "var mc = m.clone(); mc.enterState('b');"
                       "[tc instanceof lyr.hfsm.Transition, mc.currentState(), m.currentState(), log.join()].join(' ')";
    // The cloned transition tc has no handlers, so the single t comes from mc moving from 'a' to
    // 'b'. The original machine stays in 'a'.
    EXPECT_EQ(run(code), "true b a t");
    // With m and t dropped and collected, the handler still runs through mc, so the cloned machine
    // itself keeps the transition alive. No transition leads from 'b' to 'a', so only the invoke
    // call logs.
    EXPECT_EQ(run("m = null; t = null; Duktape.gc(); log = []; mc.enterState('a'); mc.transition('a', 'b').invoke();"
                  "log.join()"),
              "t");
}

TEST_F(JsglueHFSM, RemovedHandlerHandleIsRefused)
{
    ScopedLogCapture log;
    const char* code = "var log = []; var s = new lyr.hfsm.State();"
                       "var h = s.addEnterHandler(context, function() { log.push('old'); });"
                       "s.removeEnterHandler(h);"
                       // A new handler may take the freed address; the old handle must not reach it.
                       "var k = s.addEnterHandler(context, function() { log.push('new'); });"
                       "s.removeEnterHandler(h); s.removeEnterHandler(null);"
                       "var other = new lyr.hfsm.State(); other.removeEnterHandler(k);"
                       "s.removeLeaveHandler(k);"
                       "s.enter(); log.join()";
    // The second handler outlives four removals that must not touch it: a stale handle, null, its
    // handle given to another state, and its handle given to the leave list.
    EXPECT_EQ(run(code), "new");
    // The same handle works on the state and list it came from.
    EXPECT_EQ(run("s.removeEnterHandler(k); log = []; s.enter(); log.length"), "0");
}

TEST_F(JsglueHFSM, ConversionErrors)
{
    struct Case
    {
        const char* code;
    };
    // Covers a method called on the constructor instead of an instance, a plain object in place of
    // the context, and a number in place of a handler handle.
    const Case cases[] = {
        {"lyr.hfsm.State.addEnterHandler(context, function() {})"},
        {"new lyr.hfsm.State().addEnterHandler({}, function() {})"},
        {"lyr.hfsm.Transition.addHandler(context, function() {})"},
        {"lyr.hfsm.Machine.addState('a')"},
        {"new lyr.hfsm.State().removeEnterHandler(5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Searching with rfind from position 0 can only match at the start, so this checks the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(run(c.code).rfind("error: TypeError", 0), 0u);
    }
}

TEST_F(JsglueHFSM, ScriptErrorInHandlerIsLoggedAndTheRestRun)
{
    ScopedLogCapture log;
    // The first handler throws, yet n reaches 1 because the second still runs and the error does
    // not escape s.enter().
    EXPECT_EQ(run("var n = 0; var s = new lyr.hfsm.State();"
                  "s.addEnterHandler(context, function() { throw new Error('boom'); });"
                  "s.addEnterHandler(context, function() { n++; }); s.enter(); n"),
              "1");
    bool logged = false;
    for (const Logged& line : log->lines)
        logged = logged || (line.priority == lyr::log::CRITICAL && line.text.find("boom") != std::string::npos);
    EXPECT_TRUE(logged);
}

// Counts context references to show that each handler holds one and gives it back when its state
// is destroyed.
TEST_F(JsglueHFSM, HandlersGoWithTheirStateAndNativeHandlersReleaseTheContextReference)
{
    auto* state = new lyr::hfsm::State();
    // The test's own reference keeps the state valid for the direct call to enterHandlers, and
    // until the final delRef.
    static_cast<lyr::Object*>(state)->addRef();
    jsglue::PushValue<lyr::hfsm::State*>::perform(&context, state);
    duk_put_global_string(context.context(), "s");
    // Taken after the state is pushed, so the later difference comes from the handlers alone.
    const int before = context.refsCount();
    // The trailing 1 makes the script's result a known value instead of the handle returned by the
    // last call.
    ASSERT_EQ(run("s.addEnterHandler(context, function() {}); s.addLeaveHandler(context, function() {}); 1"), "1");
    EXPECT_EQ(context.refsCount(), before + 2);
    EXPECT_EQ(state->enterHandlers().size(), 1u);
    ASSERT_TRUE(context.eval("s = undefined", true, nullptr));
    // Collecting drops the script's hold on the state, so the delRef below releases the last
    // reference and destroys the state with both handlers.
    duk_gc(context.context(), 0);
    static_cast<lyr::Object*>(state)->delRef();
    EXPECT_EQ(context.refsCount(), before);
}

// Uses the default constructor and no fixture: lyr.hfsm has to be there without a call to
// registerHFSMBindings.
TEST(JsglueHFSMExposure, EngineContextHasTheStateMachine)
{
    auto* context = new lyr::jsglue::Context();
    context->addRef();
    EXPECT_EQ(evalText(*context, "var m = new lyr.hfsm.Machine(); m.addState('a'); m.enterState('a');"
                                 "[typeof lyr.hfsm.State.addEnterHandler, m.currentState()].join()"),
              "function,a");
    context->delRef();
}

} // namespace
