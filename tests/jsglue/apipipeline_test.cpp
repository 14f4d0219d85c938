/*
 * Checks the hooks that scripts place around the steps of a renderer's pipeline: where they land,
 * when they run and when they are released. Scripts add hooks before or after a marked step, and
 * each function traces a name. A test then runs whole frames on a hand-driven clock and compares
 * the traced names in order. Counts of context references, measured against a baseline taken once
 * setup is done, show whether finished, removed or misplaced hooks let go of the context.
 */
#include "plugins/jsglue/context.h"

#include "enginetesting.h"
#include "jsglue/callables.h"
#include "jsgluetesting.h"

#include "os/clock.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace jsgluetesting;

namespace
{

// A renderer, the global `r` in scripts, with its standard steps and a game step appended after them; the game
// step and the script functions trace their names (scripts through trace(name)).
class ScriptPipeline : public ::testing::Test
{
protected:
    ScriptPipeline()
    {
        // Steps made by scripts hold references on the context: this one is never theirs to delete.
        context.addRef();
        context.setRenderer(&renderer);
        // A step made in C++ that records its own run, so a trace shows on which side of it a hook
        // ran.
        auto* step = new lyr::pipeline::Process(
            new lyr::pipeline::Function<std::function<void()>>([this] { traced.push_back("game"); }));
        // Hooks find their place by mark, so scripts can name this step in beforeEvent and
        // afterEvent.
        step->mark("game");
        renderer.pipeline()->append(step);
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(initializeChecked(context));
        jsglue::PushValue<lyr::Renderer*>::perform(&context, &renderer);
        duk_put_global_string(context.context(), "r");
        context.registerCallable("trace", new ::jsglue::VoidLambda1<lyr::String>([this](const lyr::String& name) {
                                     traced.push_back(name);
                                 }),
                                 true);
        // Read last, after everything the setup registers, so that tests can count their own hooks
        // as an offset from it.
        references = context.refsCount();
    }
    // The steps hold the context: they go first.
    void TearDown() override { renderer.pipeline()->clear(); }

    // A script error ends only this helper, with the error text in the report; the calling test
    // goes on.
    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(context.eval(code, true, &error)) << error;
    }
    // Runs one frame and gives what it traced, comma-separated.
    std::string frame(double milliseconds = 16)
    {
        // Time moves before the pipeline runs, so a delay that ends within this advance is due in
        // this same frame. Clearing the trace limits the result to one frame.
        clock.advance(milliseconds);
        traced.clear();
        renderer.pipeline()->run();
        return join(traced);
    }
    // The marks of the user steps, comma-separated.
    std::string marks() const
    {
        std::vector<std::string> names;
        for (const lyr::pipeline::Step* step : renderer.pipeline()->userSteps()) {
            // A step without a mark still takes its place in the list, as a dash.
            names.push_back(step->mark().valueOr("-"));
        }
        return join(names);
    }
    static std::string join(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : ",") + name;
        }
        return text;
    }

    // The clock and its scope come before the renderer, so they are constructed first and outlive
    // both the renderer and the context.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::jsglue::Context context{true};
    std::vector<std::string> traced;
    int references = 0;
};

TEST_F(ScriptPipeline, HooksRunAroundTheScenesAndTheAnimations)
{
    ASSERT_EQ(marks(), "lyr::Renderer::renderScenes,lyr::animations::Animations::process,game");
    // Global functions and the lyr.pipeline form are mixed on purpose of comparison: both must
    // lead to the same places. Each hook goes right next to its anchor, so "before" hooks keep the
    // order they were added in, while a later "after" hook pushes in ahead of an earlier one.
    script("LyrPipelineBeforeSceneEachFrame(r, 'before A', context, function() { trace('before A'); });"
           "lyr.pipeline(r).beforeScene().eachFrame('before B', context, function() { trace('before B'); });"
           "LyrPipelineAfterSceneEachFrame(r, 'after A', context, function() { trace('after A'); });"
           "lyr.pipeline(r).afterScene().eachFrame('after B', context, function() { trace('after B'); });");
    EXPECT_EQ(marks(), "before A,before B,lyr::Renderer::renderScenes,lyr::animations::Animations::process,"
                       "after B,after A,game");
    // The scene and animation steps do not trace, so only the hooks and the game step appear.
    EXPECT_EQ(frame(), "before A,before B,after B,after A,game");
    EXPECT_EQ(context.refsCount(), references + 4);
    EXPECT_EQ(renderer.pipeline()->userSteps()[0]->source(), lyr::pipeline::SS_User);
}

TEST_F(ScriptPipeline, KindsOnAManualClock)
{
    // All five are placed after the game step. An interval of 0 means each frame, and a delay of 0
    // means the first frame.
    script("var p = lyr.pipeline(r).afterEvent('game');"
           "p.eachMS('every', 0, context, function() { trace('every'); });"
           "p.eachMS('hundred', 100, context, function() { trace('hundred'); });"
           "p.oneShot('once', context, function() { trace('once'); });"
           "p.delayed('now', 0, context, function() { trace('now'); });"
           "p.delayed('later', 50, context, function() { trace('later'); });");
    struct Frame
    {
        // Milliseconds added before the frame runs.
        double advance;
        const char* traced;
    };
    // After-event hooks run in the reverse order of their addition.
    const Frame frames[] = {
        {0, "game,now,once,every"},
        {49.9, "game,every"},
        {0.1, "game,later,every"},
        {49.9, "game,every"},
        {0.1, "game,hundred,every"},
        {99.9, "game,every"},
        {1000, "game,hundred,every"},
    };
    int index = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(frame(f.advance), f.traced);
    }
    // Only the two repeating hooks, "every" and "hundred", still hold the context.
    EXPECT_EQ(context.refsCount(), references + 2) << "the steps that ran once gave their references back";
}

TEST_F(ScriptPipeline, EventPlacesAndMissingMarks)
{
    // A hook's own name is a mark too, so 'A' can anchor further hooks. The last two calls name a
    // step that does not exist.
    script("LyrPipelineBeforeSceneEachFrame(r, 'A', context, function() { trace('A'); });"
           "LyrPipelineBeforeEventOneShot(r, 'A', 'before A', context, function() { trace('before A'); });"
           "LyrPipelineAfterEventEachFrame(r, 'A', 'after A', context, function() { trace('after A'); });"
           "LyrPipelineBeforeEventEachFrame(r, 'no such step', 'lost', context, function() { trace('lost'); });"
           "lyr.pipeline(r).afterEvent('no such step').delayed('lost too', 0, context, function() { trace('lost'); });");
    EXPECT_EQ(context.refsCount(), references + 3) << "hooks without their mark are released at once";
    EXPECT_FALSE(renderer.pipeline()->contains("lost"));
    EXPECT_EQ(frame(), "before A,A,after A,game");
    // The one-shot hook before A has used up its single run.
    EXPECT_EQ(frame(), "A,after A,game");
}

TEST_F(ScriptPipeline, HooksMadeOrRemovedWhileThePipelineRunsActFromTheNextFrame)
{
    // The hook removes itself and then traces again, which shows that a removed step finishes its
    // current call. It also adds a hook after the game step, which has not run yet in this frame
    // but must not pick the new hook up until the next.
    script("LyrPipelineBeforeSceneEachFrame(r, 'self', context, function() {"
           "  trace('self'); r.pipeline().removeByMarkWith('self'); trace('self ends');"
           "  LyrPipelineAfterEventOneShot(r, 'game', 'added', context, function() { trace('added'); });"
           "  LyrPipelineAfterEventOneShot(r, 'gone next frame', 'lost', context, function() { trace('lost'); });"
           "});");
    EXPECT_EQ(frame(), "self,self ends,game");
    // The hook that removed itself is released, and the one waiting after the game step accounts
    // for the 1.
    EXPECT_EQ(context.refsCount(), references + 1) << "the removed hook and the one without a mark are gone";
    EXPECT_EQ(frame(), "game,added");
    EXPECT_EQ(frame(), "game");
    // The added hook ran once, so the count is back at the baseline.
    EXPECT_EQ(context.refsCount(), references);
}

TEST_F(ScriptPipeline, PipelineMethodsAndBadArguments)
{
    const size_t steps = renderer.pipeline()->userSteps().size();
    script("LyrPipelineBeforeSceneEachFrame(r, 'A', context, function() { trace('A'); });");
    // The cases share one pipeline and run in order: A is disabled by the third and stays so until
    // after the loop. Calls with an unknown mark do nothing, and the bad calls must fail on the
    // argument count or on the first argument of the wrong type.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"r.pipeline().isStepEnabled('no such step')", "false"},
        {"r.pipeline().isStepEnabled('A')", "true"},
        {"r.pipeline().disableByMark('A'); r.pipeline().isStepEnabled('A')", "false"},
        {"r.pipeline().enableByMark('no such step'); r.pipeline().removeByMarkWith('no such step'); 'ok'", "ok"},
        {"LyrPipelineBeforeSceneEachFrame(r, 'B', context)",
         "error: Error: Function expects 4 arguments, but 3 given"},
        {"LyrPipelineBeforeSceneEachMS(r, 'B', 'ten', context, function() {})",
         "error: TypeError: Invalid type passed for argument #3. Argument #3 must have type int"},
        {"LyrPipelineAfterEventDelayed(r, 'A', 'B', 10, context, 'not a function')",
         "error: TypeError: Invalid type passed for argument #6. Argument #6 must have type "
         "lyr::jsglue::CompiledFunction"},
        {"LyrPipelineBeforeSceneOneShot(null, 'B', context, function() {})",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Renderer *"},
    };
    for (const auto& [code, expected] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(evalOrError(context, code), expected);
    }
    // The one extra step is A: disabling keeps it in the list, and none of the failed calls left a
    // step behind.
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), steps + 1);
    EXPECT_EQ(frame(), "game");
    script("r.pipeline().enableByMark('A')");
    EXPECT_EQ(frame(), "A,game");
}

} // namespace
