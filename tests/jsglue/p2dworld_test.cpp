/*
 * Exercises the scripted p2d API by evaluating script text in a full engine context and comparing
 * the text it returns, then inspects the native objects behind script variables where text cannot
 * show enough. Script globals such as `w`, `b` and `ctx` live in the context's heap and carry
 * state from one evaluation to the next, so table rows build on earlier rows and must keep their
 * order. Calls run from script into worlds, bodies and solvers and come back through script
 * functions registered as handlers and listeners. Those registrations hold references on the
 * context, so teardown empties the world and the body's listeners before it lets the context go.
 */
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jscollisionhandler.h"
#include "plugins/jsglue/jsmovementlistener.h"
#include "plugins/jsglue/p2d.h"
#include "plugins/jsglue/renderer.h"

#include "enginetesting.h"
#include "jsgluetesting.h"

#include "p2d/bouncesolver.h"
#include "p2d/world.h"
#include "p2d/worldsteptask.h"
#include "pipeline/pipeline.h"
#include "render/mainloop.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

using jsgluetesting::ScopedLogCapture;

namespace
{

// A full engine context with `ctx` as its own context.
class P2DWorld : public ::testing::Test
{
protected:
    // Prepares the context before any test script runs. A failure here is fatal, because every
    // later evaluation relies on the initialised API and on `ctx`.
    void SetUp() override
    {
        // A new context starts with no references, so this one is the fixture's own. It is paired
        // with the delRef in TearDown and keeps the context alive when handlers release theirs.
        context->addRef();
        ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(*context));
        // Creates `ctx`, the name the scripts pass as the context argument of handlers and
        // listeners, and confirms in the same evaluation that the world constructor is bound. A
        // thrown error would come back as text and fail the comparison.
        ASSERT_EQ(eval("var ctx = context; typeof lyr.p2d.World"), "function");
    }
    // The typeof tests let one script serve tests that never declared `w` or `b`, and the extra
    // truth test on `w` covers tests that set it to null. The reset comes before delRef, since the
    // pointer may be dead once the fixture's reference is gone.
    void TearDown() override
    {
        // Handlers and listeners hold the context; those that a script variable keeps go with the heap.
        eval("if (typeof w != 'undefined' && w) w.clear(); if (typeof b != 'undefined') b.clearListeners();");
        context->reset();
        context->delRef();
    }
    // Gives the script's result as text. A thrown error becomes text beginning with "error: ", so
    // a row can expect a failure in the same way as a value.
    std::string eval(const std::string& code) { return jsgluetesting::evalOrError(*context, code); }
    // Fetches a script global as a native pointer, or nullptr when its value does not convert to
    // T. The pointer is borrowed: the script value is popped again and no reference is taken, so
    // the variable, or an explicit addRef, must keep the object alive while the pointer is used.
    template <typename T>
    T* global(const char* name)
    {
        duk_context* c = context->context();
        duk_get_global_string(c, name);
        lyr::Maybe<T*> value = ::jsglue::GetValue<T*>::perform(context, -1);
        duk_pop(c);
        return value.exists() ? value.value() : nullptr;
    }
    lyr::jsglue::Context* context = new lyr::jsglue::Context(true);
};

// One script and the exact text its evaluation must give. A failing script is expected through its
// full error text.
struct Row
{
    const char* code;
    const char* expected;
};

// Evaluates the rows in order in one heap, so a later row sees the variables of an earlier one.
// The evaluator arrives as a member pointer because `eval` is protected and a free function could
// not name it.
void runRows(P2DWorld& test, std::string (P2DWorld::*eval)(const std::string&), std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        // Names the script in a failure message; without it each row would report the same source
        // position.
        SCOPED_TRACE(row.code);
        // A mismatch does not stop the loop. After one wrong row, later failures may be mere
        // consequences, so read the first one first.
        EXPECT_EQ((test.*eval)(row.code), row.expected);
    }
}

// Two overlapping circles: "a" in group "left", "c" in group "right".
const char* const overlappingPair =
    "var w = new lyr.p2d.World();"
    "function body(name, x) { var o = new lyr.p2d.Body(); o.setObjectName(name);"
    "  o.setShape(new lyr.p2d.Circle(new lyr.Point2D(x, 0), 10)); return o; }"
    "var a = body('a', 0); var c = body('c', 5);"
    "w.addBodyToGroup('left', a); w.addBodyToGroup('right', c);";

} // namespace

// Adds table running to the fixture. As a derived class it may form the pointer to the protected
// `eval` that the free function needs.
class P2DWorldTable : public P2DWorld
{
public:
    void run(std::initializer_list<Row> rows) { runRows(*this, &P2DWorldTable::eval, rows); }
};

// Walks one world through its whole life. After the third row `b1` sits in 'g' and `b2`, added
// without a group, in 'p2d::Body'; adding 'h' makes three groups. Handlers go 2, then 1 after the
// removal, then 2 again with the ('g','g') one. Clearing ('h','h') leaves 1, so that row sums 1
// for the pair and 1 for the world to "2".
TEST_F(P2DWorldTable, WorldMembers)
{
    run({
        {"var w = new lyr.p2d.World(); [w.timeStep(), w.totalBodyCount(), w.totalGroupCount(), w.amountOfHandlers()].join()",
         "1,0,0,0"},
        {"w.setObjectName('arena'); w.MajorId = 7; [w.objectName(), w.MajorId].join()", "arena,7"},
        {"var b1 = new lyr.p2d.Body(); var b2 = new lyr.p2d.Body(); w.addBodyToGroup('g', b1); w.addBody(b2);"
         "[w.totalBodyCount(), w.isBodyInWorld(b1), w.isInGroup('g', b1), w.isInGroup('g', b2),"
         " w.amountOfBodiesInGroup('g'), w.allBodies().length, w.existingGroups().join('|')].join()",
         "2,true,true,false,1,2,g|p2d::Body"},
        {"w.addGroup('h'); w.addBodyToGroup('h', b2); [w.doesGroupExists('h'), w.allBodiesInGroup('h')[0] !== null,"
         " w.totalGroupCount()].join()",
         "true,true,3"},
        {"var f = function (e) {}; var h = w.addHandler('g', 'h', ctx, f); w.addHandler('h', 'h', ctx, f);"
         "[w.amountOfHandlers(), w.amountOfHandlersForGroups('g', 'h'), w.isHandlerInWorld(h),"
         " w.isHandlerInGroups('g', 'h', h), w.totalHandlerOccurrences(h), w.allHandlers().length,"
         " w.allHandlersForGroups('h', 'h').length].join()",
         "2,1,true,true,1,2,1"},
        // Outside a step a removal acts at once.
        {"w.removeHandlerFromGroups('g', 'h', h); [w.isHandlerInWorld(h), w.amountOfHandlers()].join()", "false,1"},
        {"w.addHandler('g', 'g', ctx, f); w.clearHandlersForGroups('h', 'h'); w.amountOfHandlersForGroups('g', 'g') + "
         "w.amountOfHandlers()",
         "2"},
        {"w.clearHandlers(); w.removeBodyFromGroup('g', b1); w.removeBody(b2);"
         "[w.amountOfHandlers(), w.isInGroup('g', b1), w.isBodyInWorld(b2)].join()",
         "0,false,false"},
        {"w.step(0.5); w.timeStep()", "0.5"},
        {"w.removeGroup('h'); w.clearGroup('g'); w.clearGroups(); w.clearBodies(); w.totalGroupCount() + w.totalBodyCount()",
         "0"},
        {"w.setDetector(new lyr.p2d.BroadCollisionDetector()); 'set'", "set"},
        {"w.addBody(5)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::p2d::Body *"},
    });
}

// A body is pointed only at a world that holds it: another world would never tell the body it is gone.
TEST_F(P2DWorldTable, ABodyTakesOnlyAWorldThatHoldsIt)
{
    // Has to exist before the rows run, because the refusals happen inside them.
    ScopedLogCapture log;
    run({
        {"var b = new lyr.p2d.Body(); b.setShape(new lyr.p2d.Circle(new lyr.Point2D(0, 0), 2));"
         "(function() { b.setWorld(new lyr.p2d.World()); })(); Duktape.gc(); Duktape.gc(); b.setSamplingCount(2);"
         "String(b.world())",
         "null"},
        {"var w = new lyr.p2d.World(); w.addBody(b); b.setWorld(w); w.removeBody(b); b.setWorld(w); String(b.world())",
         "null"},
        {"w.addBody(b); b.world() !== null", "true"},
    });
    // A refused setWorld does not throw; the script carries on and sees a null world. The log line
    // is therefore checked apart from the rows.
    EXPECT_TRUE(log->contains("A body can only be given a world that holds it"));
}

// The circles have radius 10 and centres 5 apart, far less than the 20 at which they would just
// touch, so one step reports a pair though neither body has a velocity. The two spare parameters
// stay undefined, which shows that the event is a single argument and is not spread over several.
// No " | " in the result means one call.
TEST_F(P2DWorld, HandlerGetsTheEventArrayInItsFirstParameter)
{
    EXPECT_EQ(eval(std::string(overlappingPair) +
                   "var seen = [];"
                   "w.addHandler('left', 'right', ctx, function (e, x, y) {"
                   "  seen.push([Array.isArray(e), e.length, e[0].objectName(), e[1].objectName(), typeof e[2],"
                   "             typeof x, typeof y].join()); });"
                   "w.step(1); seen.join(' | ')"),
              "true,3,a,c,number,undefined,undefined");
}

// addHandler returns a usable handle at once, yet the world still counts one handler while the
// step runs. The first step logs "first,true"; the second runs both and logs "first,second". The
// null test on `added` keeps the handler from registering another one in each step.
TEST_F(P2DWorld, HandlerAddedDuringAStepActsFromTheNextStep)
{
    EXPECT_EQ(eval(std::string(overlappingPair) +
                   "var calls = []; var added = null;"
                   "w.addHandler('left', 'right', ctx, function (e) {"
                   "  calls.push('first');"
                   "  if (added === null) {"
                   "    added = w.addHandler('left', 'right', ctx, function (e) { calls.push('second'); });"
                   "    calls.push(added !== null && w.amountOfHandlers() === 1);"
                   "  } });"
                   "w.step(1); var one = calls.join(); calls = []; w.step(1);"
                   "[one, calls.join(), w.amountOfHandlers(), w.isHandlerInWorld(added)].join(' / ')"),
              "first,true / first,second / 2 / true");
}

// The handler removes itself and one of its own bodies while the step is still working with both.
// The second step must add no call, which gives the final "1,0,false".
TEST_F(P2DWorld, HandlerRemovedDuringAStepStillEndsTheStep)
{
    // The removal waits for the end of the step; the handler's function then runs no more.
    EXPECT_EQ(eval(std::string(overlappingPair) +
                   "var calls = 0; var h = w.addHandler('left', 'right', ctx, function (e) {"
                   "  calls++; w.removeHandler(h); w.removeBody(e[0]); });"
                   "w.step(1); w.step(1); [calls, w.amountOfHandlers(), w.isBodyInWorld(a)].join()"),
              "1,0,false");
}

// A step on a thread other than the script's must not enter the script heap. The call is parked in
// the main loop of the context's renderer until this thread runs the queue.
TEST_F(P2DWorld, StepOnAnotherThreadQueuesTheCallWithItsBodies)
{
    EXPECT_EQ(eval(std::string(overlappingPair) + "var seen = [];"
                   "w.addHandler('left', 'right', ctx, function (e) { seen.push(e[0].objectName() + e[1].objectName()); });"
                   "1"),
              "1");
    auto* world = global<lyr::p2d::World>("w");
    ASSERT_NE(world, nullptr);
    // Protects the raw pointer while the other thread and the calls after it use it, whatever the
    // script variable does. The delRef below pairs with it.
    world->addRef();
    std::thread other([world] { world->step(1); });
    // Joining before the next evaluation keeps the heap with one thread at a time, and makes the
    // zero below mean "queued" and not "not yet stepped".
    other.join();
    EXPECT_EQ(eval("seen.length"), "0");
    // The queued call holds the bodies after the world and the script let them go.
    world->clear();
    // Gives back the test's reference. The script variable still holds the world until the next
    // evaluation sets it to null.
    world->delRef();
    EXPECT_EQ(eval("w = null; a = null; c = null; Duktape.gc(); Duktape.gc(); seen.length"), "0");
    // Runs the parked call on this thread. Getting "ac" afterwards proves that both bodies could
    // still be read by name, although the world was cleared and the script variables were nulled
    // before.
    context->renderer()->mainLoop()->runAndCleanDispatches();
    EXPECT_EQ(eval("seen.join()"), "ac");
}

// The script after the step still runs and reads 0.25, so the handler's error ends neither the
// step nor the evaluation that started it.
TEST_F(P2DWorld, ThrowingHandlerLogsOneCriticalLineWithItsOrigin)
{
    ScopedLogCapture log;
    EXPECT_EQ(eval(std::string(overlappingPair) +
                   "w.addHandler('left', 'right', ctx, function (e) { throw new Error('bad bounce'); });"
                   "w.step(0.25); w.timeStep()"),
              "0.25");
    // Counts critical lines alone, so that lines of other priorities in the capture do not disturb
    // the check.
    int critical = 0;
    for (const auto& line : log->lines) {
        if (line.priority == lyr::log::CRITICAL) {
            ++critical;
            EXPECT_NE(line.text.find("Error: bad bounce"), std::string::npos) << line.text;
            // File and line are matched exactly, backslashes included. Changing the origin that
            // the handler passes to the log means changing both expectations here.
            EXPECT_EQ(line.file, "plugins\\jsglue\\jscollisionhandler");
            EXPECT_EQ(line.line, 15);
        }
    }
    EXPECT_EQ(critical, 1);
}

// A step outside every evaluation (the step task's) whose event array a script broke: the handler is skipped with
// one CRITICAL line, nothing reaches the engine, and the next event gets through again.
TEST_F(P2DWorld, EventAScriptBrokeIsLoggedAndTheStepGoesOn)
{
    ScopedLogCapture log;
    // An inherited setter for index 0 makes storing the event's first element throw. The failure
    // thus comes while the array is being built, before the handler's function is entered. The
    // property is configurable so that the test can delete it later.
    ASSERT_EQ(eval(std::string(overlappingPair) +
                   "var calls = 0; w.addHandler('left', 'right', ctx, function (e) { calls++; });"
                   "Object.defineProperty(Array.prototype, '0', {configurable: true,"
                   "  set: function (v) { throw new Error('no first element'); }}); 1"),
              "1");
    lyr::p2d::World* world = global<lyr::p2d::World>("w");
    ASSERT_NE(world, nullptr);
    // Called from native code, so there is no surrounding evaluation to catch a script error.
    // Whatever escaped the handler would arrive here.
    EXPECT_NO_THROW(world->step(0.25));
    EXPECT_EQ(eval("calls"), "0");
    // Fatal on purpose: the checks below index the first line, which would be out of range in an
    // empty log.
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].priority, lyr::log::CRITICAL);
    EXPECT_NE(log->lines[0].text.find("no first element"), std::string::npos) << log->lines[0].text;
    EXPECT_EQ(log->lines[0].file, "plugins\\jsglue\\jscollisionhandler");

    // With the setter gone, arrays accept a first element again. The count is still zero, so the
    // skipped event was dropped and not kept for later.
    ASSERT_EQ(eval("delete Array.prototype[0]; calls"), "0");
    world->step(0.25);
    EXPECT_EQ(eval("calls"), "1");
}

// Two owners are told apart: the world, which lets the handler go on removal, and the script
// variable `h`. The context's count drops when both are gone. The collector is called twice
// because Duktape may run an object's finalizer in one pass and free the object in a later one.
TEST_F(P2DWorld, HandlerHoldsItsContextAndIsReleasedWithTheWorld)
{
    // Measured after setup and compared by difference, so references taken during initialisation
    // do not matter.
    const int32_t before = context->refsCount();
    EXPECT_EQ(eval(std::string(overlappingPair) + "var h = w.addHandler('left', 'right', ctx, function (e) {}); 1"), "1");
    EXPECT_EQ(context->refsCount(), before + 1);
    EXPECT_EQ(eval("w.removeHandler(h); w.amountOfHandlers()"), "0");
    // The script still holds the handler; letting it go releases the context.
    EXPECT_EQ(eval("h = null; Duktape.gc(); Duktape.gc(); 1"), "1");
    EXPECT_EQ(context->refsCount(), before);
}

// Simulates ten seconds, 600 steps of 1/60. The ball's edge meets the card's left side at x = 380
// when its centre is at 370, after 270 / 300 = 0.9 seconds; y is then 100 + 170 * 0.9 = 253,
// within the card's 200 to 280. Equal names for the walls fold many events into two distinct
// kinds. The time of each event must lie within its step, with 1e-9 allowed for rounding, and the
// centre must end inside the field.
TEST_F(P2DWorld, WallsBallAndCardBounceForSixHundredSteps)
{
    EXPECT_EQ(eval("var w = new lyr.p2d.World(); var solver = new lyr.p2d.BounceSolver();"
                   "var walls = new lyr.p2d.Walls(640, 480, 1);"
                   "walls.bodies().forEach(function (o) { o.setObjectName('wall'); w.addBodyToGroup('walls', o); });"
                   "var ball = new lyr.p2d.Body(); ball.setObjectName('ball');"
                   "ball.setShape(new lyr.p2d.Circle(new lyr.Point2D(100, 100), 10));"
                   "ball.setVelocity(new lyr.Point2D(300, 170)); w.addBodyToGroup('balls', ball);"
                   "var card = new lyr.p2d.Body(); card.setObjectName('card'); card.setWeight(lyr.p2d.Weight.infinite());"
                   "card.setShape(new lyr.p2d.Rectangle(new lyr.Rect2D(new lyr.Point2D(380, 200), new lyr.Point2D(440, 200),"
                   "  new lyr.Point2D(440, 280), new lyr.Point2D(380, 280))));"
                   "w.addBodyToGroup('cards', card);"
                   "var events = [];"
                   "var bounce = function (e) {"
                   "  events.push([Array.isArray(e), e.length, e[0].objectName(), e[1].objectName(),"
                   "               typeof e[2] == 'number' && e[2] >= 0 && e[2] <= 1 / 60 + 1e-9].join());"
                   "  solver.bounce(e[0], e[1]); };"
                   "w.addHandler('balls', 'walls', ctx, bounce); w.addHandler('balls', 'cards', ctx, bounce);"
                   "for (var i = 0; i < 600; i++) w.step(1 / 60);"
                   "var kinds = {}; events.forEach(function (t) { kinds[t] = true; });"
                   "var p = ball.currentShape().center();"
                   "[events.length > 2, Object.keys(kinds).sort().join(' | '),"
                   " p.x > 0 && p.x < 640 && p.y > 0 && p.y < 480].join(' / ')"),
              "true / true,3,ball,card,true | true,3,ball,wall,true / true");
}

// Follows step tasks from script into the pipeline's list of user steps. A mark is text derived
// from the world; scripts name the world, and the task is found by that mark.
TEST_F(P2DWorldTable, StepTaskMarksAndOverloads)
{
    lyr::Renderer renderer;
    jsglue::PushValue<lyr::Renderer*>::perform(context, &renderer);
    duk_put_global_string(context->context(), "r");
    lyr::pipeline::Pipeline* pipeline = renderer.pipeline();
    // The pipeline may already hold user steps, so all later counts and indexes are relative to
    // this number.
    const size_t steps = pipeline->userSteps().size();

    // Adding the same world twice gives equal marks but creates two tasks, as the count below
    // shows. The mark identifies the world, not the single task.
    EXPECT_EQ(eval("var w = new lyr.p2d.World(); var mark = lyr.p2d.addStepTask(r, w); lyr.p2d.addStepTask(r, w) === mark"),
              "true");
    auto* world = global<lyr::p2d::World>("w");
    ASSERT_NE(world, nullptr);
    const std::string mark = eval("mark");
    const std::string prefix = "lyr::p2d::WorldStepTask{m_world: 0x";
    ASSERT_EQ(mark.substr(0, prefix.size()), prefix);
    ASSERT_EQ(mark.back(), '}');
    // The prefix already contains "0x", so what remains is bare hexadecimal digits. Parsing stops
    // at the closing brace, which needs no trimming.
    EXPECT_EQ(std::stoull(mark.substr(prefix.size()), nullptr, 16), reinterpret_cast<uintptr_t>(world));
    EXPECT_EQ(mark, lyr::jsglue::p2dapi::stepTaskMark(world).c_str());

    ASSERT_EQ(pipeline->userSteps().size(), steps + 2);
    // New tasks go to the end, so the old count is the index of the first one added.
    lyr::pipeline::Step* first = pipeline->userSteps()[steps];
    lyr::pipeline::Step* second = pipeline->userSteps()[steps + 1];
    EXPECT_TRUE(first->hasMark(mark) && second->hasMark(mark));

    // Disabling and enabling act on the first step with the mark; a disabled task does not step the world.
    EXPECT_EQ(eval("lyr.p2d.disableStepTask(r, w); 1"), "1");
    EXPECT_FALSE(first->enabled());
    EXPECT_TRUE(second->enabled());
    // Processing a disabled task directly leaves the world's time step at 1, the value a new world
    // starts with.
    first->process();
    EXPECT_EQ(eval("w.timeStep()"), "1");
    EXPECT_EQ(eval("lyr.p2d.enableStepTask(r, w); 1"), "1");
    // The cast reaches the tick that the task hands to the world, which the general step type does
    // not offer in this test.
    auto* task = dynamic_cast<lyr::p2d::WorldStepTask*>(first);
    ASSERT_NE(task, nullptr);
    first->process();
    EXPECT_EQ(world->timeStep(), task->stepTick());
    // Rules out a false pass: if the tick were 1, the equality above would hold even without a
    // step.
    EXPECT_NE(world->timeStep(), 1.0);

    // One removal removes one task, at the pipeline's next application of queued changes.
    EXPECT_EQ(eval("lyr.p2d.removeStepTask(r, w); 1"), "1");
    // Removal is only queued by the script call. Until this runs, the list still contains the
    // task.
    pipeline->performQueuedActions();
    ASSERT_EQ(pipeline->userSteps().size(), steps + 1);
    // The survivor is the second task, so removal takes the first step with the mark, in line with
    // disabling and enabling.
    EXPECT_EQ(pipeline->userSteps()[steps], second);

    // A world without a task: nothing happens.
    run({
        {"var other = new lyr.p2d.World(); lyr.p2d.disableStepTask(r, other); lyr.p2d.enableStepTask(r, other);"
         "lyr.p2d.removeStepTask(r, other); 'none'",
         "none"},
        {"lyr.p2d.addStepTask(w, r)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Renderer *"},
    });
    // Would apply anything the calls for the unknown world had queued; the unchanged count shows
    // that they queued no removal.
    pipeline->performQueuedActions();
    EXPECT_EQ(pipeline->userSteps().size(), steps + 1);
    EXPECT_TRUE(second->enabled());
    // A script renderer's pipeline takes the tasks of its own.
    EXPECT_EQ(eval("var sr = new LyrRenderer(); var w2 = new lyr.p2d.World(); lyr.p2d.addStepTask(sr, w2);"
                   "lyr.p2d.disableStepTask(sr, w2); lyr.p2d.addStepTask(sr, w2) === lyr.p2d.addStepTask(r, w2)"),
              "true");
    auto* scriptRenderer = global<lyr::jsglue::Renderer>("sr");
    ASSERT_NE(scriptRenderer, nullptr);
    const auto& scriptSteps = scriptRenderer->pipeline()->userSteps();
    // At least two, not exactly two, since a script renderer may bring steps of its own. The two
    // new ones are the last in the list.
    ASSERT_GE(scriptSteps.size(), 2u);
    EXPECT_FALSE(scriptSteps[scriptSteps.size() - 2]->enabled());
    EXPECT_TRUE(scriptSteps.back()->enabled());
    // One task left from `w` plus one from `w2`; nothing added through `sr` landed here.
    EXPECT_EQ(pipeline->userSteps().size(), steps + 2);
    EXPECT_EQ(eval("lyr.p2d.removeStepTask(r, w2); w2 = null; sr = null; 1"), "1");
    pipeline->performQueuedActions();

    // The task holds the world after the script lets it go.
    const int32_t refs = world->refsCount();
    EXPECT_EQ(eval("w = null; Duktape.gc(); Duktape.gc(); 1"), "1");
    // The script's wrapper accounted for exactly one reference. What remains includes that of the
    // task still in the pipeline.
    EXPECT_EQ(world->refsCount(), refs - 1);
    EXPECT_GE(world->refsCount(), 1);
}

// One solver carries its settings from row to row. An inelastic type beyond the range is clamped,
// 7 becoming 2, and type 0 is the same as switching inelastic collisions off. The rotation
// friction takes a body number of 1 or 2; 0 and 3 are refused with an error.
TEST_F(P2DWorldTable, BounceSolver)
{
    run({
        {"typeof LyrP2BounceSolver + ',' + typeof LyrP2DBounceSolver", "function,undefined"},
        {"var s = new lyr.p2d.BounceSolver(); [s.recursionLimit(), s.collisionPrecisionStep(), s.maxSolverIterations(),"
         " s.isEnabledInelasticCollisions(), s.inelasticCollisionType()].join()",
         "100,0.001,100,false,0"},
        {"s.setInelasticCollisionType(7); [s.inelasticCollisionType(), s.isEnabledInelasticCollisions()].join()", "2,true"},
        {"s.setInelasticCollisionType(0); [s.inelasticCollisionType(), s.isEnabledInelasticCollisions()].join()",
         "0,false"},
        {"s.setInelasticCollisionType(lyr.p2d.BounceSolver.InelasticCollisionType.ICT_FIRST); s.inelasticCollisionType()",
         "1"},
        {"s.setRecursionLimit(3); s.setCollisionPrecisionStep(0.5); s.setMaxSolverIterations(9);"
         "s.toggleIgnoreContactPoints(true); s.toggleIgnoreNegativeTOI(true); s.toggleInelasticCollisions(false);"
         "[s.recursionLimit(), s.collisionPrecisionStep(), s.maxSolverIterations(), s.getIgnoreContactPointsFlag(),"
         " s.getIgnoreNegativeTOIFlag(), s.isEnabledInelasticCollisions()].join()",
         "3,0.5,9,true,true,false"},
        {"s.setObjectName('solver'); s.MinorId = 4; [s.objectName(), s.MinorId, typeof s.dump(), typeof s.toi(),"
         " typeof s.correctedTOI()].join()",
         "solver,4,string,number,number"},
        {"s.pushRotationFriction(0.3, 0)", "error: Error: Caught exception while calling function"},
        {"s.pushRotationFriction(0.3, 3)", "error: Error: Caught exception while calling function"},
    });
    auto* solver = global<lyr::p2d::BounceSolver>("s");
    ASSERT_NE(solver, nullptr);
    // The two refused calls must have left no partial change behind.
    EXPECT_EQ(solver->coefficient(1), 0.0);
    EXPECT_EQ(solver->coefficient(2), 0.0);
    EXPECT_EQ(eval("s.pushRotationFriction(0.3, 2); s.pushRestitutionCoefficient(0.5); 1"), "1");
    // Index 0 is the restitution coefficient and 1 and 2 are the rotation frictions of the two
    // bodies. Naming body 2 leaves body 1 at zero.
    EXPECT_EQ(solver->coefficient(1), 0.0);
    EXPECT_EQ(solver->coefficient(2), 0.3);
    EXPECT_EQ(solver->coefficient(0), 0.5);
    // Without a body number the value goes to both bodies and replaces the 0.3 set before.
    EXPECT_EQ(eval("s.pushRotationFriction(0.25); 1"), "1");
    EXPECT_EQ(solver->coefficient(1), 0.25);
    EXPECT_EQ(solver->coefficient(2), 0.25);
    // The name is the database object's: the one the rest of the engine reads.
    EXPECT_EQ(static_cast<lyr::db::Object*>(solver)->objectName(), "solver");
}

// A detector answers with a time or with an empty value, and join turns three empty values into
// "||". The circles of radius 1 start at 0 and 3 with a gap of 1 and move apart, so there is no
// hit; at distance 1 they overlap and a number comes back. A requested sample count of 0 becomes
// 1.
TEST_F(P2DWorldTable, DetectorsAndCollisionTest)
{
    // In the CollisionTest row, circles of radius 2 at distance 3 overlap because 3 is less than
    // 4. The first circle reaches left to -2: that does not cross a left bound at -5, but it does
    // cross one at 1.
    run({
        {"[new lyr.p2d.MultisamplingCollisionDetector().sampleCount(), new lyr.p2d.MultisamplingCollisionDetector(8).sampleCount(),"
         " new lyr.p2d.SimpleCollisionDetector().sampleCount(), new lyr.p2d.BroadCollisionDetector().sampleCount()].join()",
         "4,8,1,1"},
        // Each body of a world keeps a shape per sample: counts past the limit (negatives read as huge) are refused.
        {"var m = new lyr.p2d.MultisamplingCollisionDetector(1024); var w = new lyr.p2d.World(); w.setDetector(m);"
         "[new lyr.p2d.MultisamplingCollisionDetector(0).sampleCount(), m.sampleCount(), typeof m.collides,"
         " m instanceof lyr.p2d.MultisamplingCollisionDetector].join()",
         "1,1024,function,true"},
        {"new lyr.p2d.MultisamplingCollisionDetector(1025)",
         "error: RangeError: The sample count of a collision detector must be at most 1024"},
        {"new lyr.p2d.MultisamplingCollisionDetector(-1)",
         "error: RangeError: The sample count of a collision detector must be at most 1024"},
        {"new lyr.p2d.MultisamplingCollisionDetector(1e9)",
         "error: RangeError: The sample count of a collision detector must be at most 1024"},
        {"var d = new lyr.p2d.SimpleCollisionDetector(); d.setObjectName('simple'); d.objectName()", "simple"},
        {"function moving(x, vx) { var o = new lyr.p2d.Body(); o.setShape(new lyr.p2d.Circle(new lyr.Point2D(x, 0), 1));"
         "  o.setVelocity(new lyr.Point2D(vx, 0)); return o; }"
         "var p = moving(0, -1), q = moving(3, 1); [d.collides(p, q, 1), new lyr.p2d.BroadCollisionDetector().collides(p, q, 1),"
         " new lyr.p2d.MultisamplingCollisionDetector().collides(p, q, 1)].join('|')",
         "||"},
        {"var p = moving(0, 0), q = moving(1, 0); typeof d.collides(p, q, 1)", "number"},
        {"var t = new lyr.p2d.CollisionTest();"
         "[t.invoke(new lyr.p2d.Circle(new lyr.Point2D(0, 0), 2), new lyr.p2d.Circle(new lyr.Point2D(3, 0), 2)),"
         " t.collides(new lyr.p2d.Circle(new lyr.Point2D(0, 0), 2), new lyr.p2d.Bound(lyr.p2d.BoundType.BT_LEFT, -5)),"
         " t.invoke(new lyr.p2d.Circle(new lyr.Point2D(0, 0), 2), new lyr.p2d.Bound(lyr.p2d.BoundType.BT_LEFT, 1))].join()",
         "true,false,true"},
        {"typeof new lyr.p2d.CollisionTest().clone", "undefined"},
        {"new lyr.p2d.CollisionTest().invoke(1, 2)",
         "error: TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::p2d::CollisionShape *"},
    });
}

// A handle kept after its listener was cleared must not hit a listener registered later, even one
// that took over the same address. Removing twice is harmless, and a value that is no handle
// raises a type error.
TEST_F(P2DWorldTable, StaleListenerHandlesRemoveNothing)
{
    run({
        {"var b = new lyr.p2d.Body(); var log = [];"
         "var first = b.addMoveListener(ctx, function (d) { log.push('first'); });"
         "b.clearMoveListeners(); var second = b.addMoveListener(ctx, function (d) { log.push('second'); });"
         "b.removeMoveListener(first); b.move(new lyr.Point2D(1, 0)); log.join()",
         "second"},
        {"var r = b.addRotateListener(ctx, function (a) { log.push(a); }); b.removeRotateListener(r);"
         "b.removeRotateListener(r); log = []; b.rotate(0.5); log.length",
         "0"},
        {"b.removeMoveListener(5)",
         "error: TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::jsglue::MoveListenerHandle"},
    });
    // A handle naming a live listener's address with an expired record is refused as well.
    auto* body = global<lyr::p2d::Body>("b");
    ASSERT_NE(body, nullptr);
    const auto& listeners = body->moveListeners();
    // The listener logging 'second' from the first row must still be registered, or there would be
    // no live address to put in the handle.
    ASSERT_FALSE(listeners.empty());
    // Pairs a real address with an empty record, so a removal comparing addresses alone would
    // succeed here.
    lyr::jsglue::MovementListenerHandle<lyr::Point2D> forged{listeners.back(), {}};
    jsglue::PushValue<lyr::jsglue::MovementListenerHandle<lyr::Point2D>>::perform(context, forged);
    duk_put_global_string(context->context(), "forged");
    // The move is still logged, so the forged handle removed nothing.
    run({{"b.removeMoveListener(forged); log = []; b.move(new lyr.Point2D(1, 0)); log.join()", "second"}});
}

// Changing the list during a notification must neither skip nor repeat the remaining listeners.
// 'self' drops out after its first call while 'after' and 'last' are still told, and the next move
// reaches three. The rotate listener removes itself twice in one call, hears 0.5 and misses 0.25.
TEST_F(P2DWorldTable, ListenersThatRemoveListenersWhileNotified)
{
    run({
        {"var b = new lyr.p2d.Body(); var log = []; var self = null;"
         "b.addMoveListener(ctx, function (d) { log.push('before'); });"
         "self = b.addMoveListener(ctx, function (d) { log.push('self'); b.removeMoveListener(self); });"
         "b.addMoveListener(ctx, function (d) { log.push('after'); });"
         "b.addMoveListener(ctx, function (d) { log.push('last'); });"
         "b.move(new lyr.Point2D(1, 0)); var one = log.join(); log = []; b.move(new lyr.Point2D(1, 0));"
         "[one, log.join()].join(' / ')",
         "before,self,after,last / before,after,last"},
        // Clearing from a listener: the others of that change are no longer told; one added then hears the next.
        {"b.clearMoveListeners(); log = [];"
         "b.addMoveListener(ctx, function (d) { log.push('clear'); b.clearMoveListeners();"
         "  b.addMoveListener(ctx, function (d) { log.push('new'); }); });"
         "b.addMoveListener(ctx, function (d) { log.push('gone'); });"
         "b.move(new lyr.Point2D(1, 0)); b.move(new lyr.Point2D(1, 0)); log.join()",
         "clear,new"},
        {"var r = null; log = []; r = b.addRotateListener(ctx, function (a) { log.push(a); b.removeRotateListener(r);"
         "  b.removeRotateListener(r); }); b.rotate(0.5); b.rotate(0.25); log.join()",
         "0.5"},
    });
}
