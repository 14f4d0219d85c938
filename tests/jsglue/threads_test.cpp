#include "plugins/jsglue/threads.h"

#include "enginetesting.h"
#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"

#include "animations/animationsanimations.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "threads/semaphore.h"

#include <gtest/gtest.h>

#include <thread>

using jsgluetesting::evalOrError;

namespace
{

// A counted context with the engine API and the library. Scripts delete the globals they make, so that the
// context's last reference goes at the end.
class ScriptThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        holder->addRef();
        ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(context));
    }
    void TearDown() override
    {
        // Thread objects hold the context: the ones in reference cycles (closures) go with a full collection.
        context.eval("Duktape.gc(); Duktape.gc();");
        holder->delRef();
    }

    // Script threads may run as soon as the evaluation gives the heap up: the result is read under the lock too.
    std::string run(const std::string& code)
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        return evalOrError(context, code);
    }

    // Makes object the script global name.
    template <typename T>
    void setGlobal(const char* name, T* object)
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        ::jsglue::PushValue<T*>::perform(&context, object);
        duk_put_global_string(context.context(), name);
    }

    // The native object the script global name holds, or null.
    template <typename T>
    T* global(const char* name)
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        duk_get_global_string(context.context(), name);
        T* value = ::jsglue::GetValue<T*>::perform(&context, -1).valueOr(nullptr);
        duk_pop(context.context());
        return value;
    }

    // The script function the code evaluates to, compiled.
    ::jsglue::CompiledFunction function(const std::string& code)
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        lyr::String error;
        EXPECT_TRUE(context.eval(code, false, &error)) << error;
        lyr::Maybe<::jsglue::CompiledFunction> compiled =
            ::jsglue::CompiledFunction::fromStack(context.context(), -1);
        duk_pop(context.context());
        return compiled.exists() ? compiled.value() : ::jsglue::CompiledFunction();
    }

    jsgluetesting::SteppingClock clock;
    lyr::jsglue::Context* holder = new lyr::jsglue::Context(true, &clock);
    lyr::jsglue::Context& context = *holder;
};

TEST_F(ScriptThreads, ExitCodesFollowWhatTheFunctionGives)
{
    struct Case
    {
        const char* function;
        const char* exit_code;
    };
    const Case cases[] = {
        {"function() {}", "0"},
        {"function() { return undefined; }", "0"},
        {"function() { return 5; }", "1"},
        {"function() { return null; }", "1"},
        {"function() { throw new Error('x'); }", "-6"},
        {"function() { throw 3; }", "-6"},
        {"function() { return new TypeError('returned'); }", "-6"},
        // A native's argument error is raised in the thread's function.
        {"function() { new LyrSemaphore('many'); }", "-6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(run(std::string("(function() { var t = new lyr.Thread(context, ") + c.function +
                      "); if (!t.run()) return 'not started'; return t.exitCode(); })()"),
                  c.exit_code);
    }
    // Never started: the cancelled code, and waiting returns at once.
    EXPECT_EQ(run("(function() { var t = new lyr.Thread(context, function() {}); t.wait(); t.join();"
                  " return [t.running(), t.exitCode()].join(); })()"),
              "false,-2147483648");
}

TEST_F(ScriptThreads, BindingsCheckTheirArguments)
{
    EXPECT_EQ(run("new lyr.Thread(context)"), "error: Error: Function expects 2 arguments, but 1 given");
    EXPECT_EQ(run("new lyr.Thread(context, 5)"),
              "error: TypeError: Invalid type passed for argument #2. Argument #2 must have type "
              "lyr::jsglue::CompiledFunction");
    EXPECT_EQ(run("(function() { var s = new lyr.Semaphore(1, 2); s.release(5); var a = s.value(); s.release(1);"
                  " return [a, s.value(), new lyr.Semaphore().value(), new lyr.Semaphore(3).value(),"
                  " new lyr.Semaphore(9, 9).value()].join(); })()"),
              "1,2,0,3,9");
    EXPECT_EQ(run("new lyr.Mutex() instanceof lyr.Mutex && new lyr.Semaphore() instanceof lyr.Semaphore &&"
                  " new lyr.Thread(context, function() {}) instanceof lyr.Thread"),
              "true");
}

TEST_F(ScriptThreads, RunWhileRunningIsRefusedAndAnEndedThreadRunsAgain)
{
    // The thread tells it started, then blocks until the script lets it go: meanwhile it is running.
    EXPECT_EQ(run("var ready = new lyr.Semaphore(), gate = new lyr.Semaphore(), mode = 'return';"
                  "(function() {"
                  "  var t = new lyr.Thread(context, function() {"
                  "    ready.release(1); gate.consume(1);"
                  "    if (mode == 'throw') throw new Error('again'); });"
                  "  var seen = [t.run(), t.run()];"
                  "  ready.consume(1);"
                  "  seen.push(t.running(), gate.value());"
                  "  t.wait(0); t.waitFor(0); seen.push(t.running());"
                  "  gate.release(1); seen.push(t.exitCode(), t.running());"
                  "  mode = 'throw';"
                  "  seen.push(t.run()); gate.release(1); t.wait(); seen.push(t.exitCode());"
                  "  return seen.join();"
                  "})()"),
              "true,false,true,0,true,0,false,true,-6");
    run("delete ready; delete gate;");
}

TEST_F(ScriptThreads, ExitCodeWaitsWhileAnotherThreadReleasesTheSemaphore)
{
    // The script blocks in exitCode(); the releasing thread can run only because the block gives the heap up.
    EXPECT_EQ(run("var gate = new lyr.Semaphore();"
                  "(function() {"
                  "  var waiting = new lyr.Thread(context, function() { gate.consume(2); return 'done'; });"
                  "  var releasing = new lyr.Thread(context, function() { gate.release(2); });"
                  "  waiting.run(); releasing.run();"
                  "  return [waiting.exitCode(), releasing.exitCode(), gate.value()].join();"
                  "})()"),
              "1,0,0");
    run("delete gate;");
}

TEST_F(ScriptThreads, SleepingGivesTheHeapToOtherThreads)
{
    EXPECT_EQ(run("var flag = false;"
                  "(function() {"
                  "  var t = new lyr.Thread(context, function() { flag = true; });"
                  "  t.run(); while (!flag) { lyr.sleep(1); }"
                  "  t.join(); return flag;"
                  "})()"),
              "true");
    run("delete flag;");
}

TEST_F(ScriptThreads, TheMutexIsReentrant)
{
    auto* mutex = new lyr::jsglue::Mutex();
    setGlobal("m", mutex);
    auto lockedElsewhere = [mutex] {
        bool taken = false;
        std::thread([&] {
            taken = mutex->tryLock();
            if (taken) {
                mutex->unlock();
            }
        }).join();
        return !taken;
    };
    EXPECT_EQ(run("m.lock(); m.lock(); m.unlock(); 'held'"), "held");
    EXPECT_TRUE(lockedElsewhere());
    EXPECT_EQ(run("m.unlock(); 'free'"), "free");
    EXPECT_FALSE(lockedElsewhere());

    // A script thread waits for the mutex until the script gives up both of its locks.
    EXPECT_EQ(run("var ready = new lyr.Semaphore();"
                  "(function() {"
                  "  var t = new lyr.Thread(context, function() { ready.release(1); m.lock(); m.unlock(); return 1; });"
                  "  m.lock(); m.lock(); t.run(); ready.consume(1); m.unlock();"
                  "  var first = t.running(); m.unlock();"
                  "  return [first, t.exitCode()].join();"
                  "})()"),
              "true,1");
    run("delete ready; delete m;");
}

TEST_F(ScriptThreads, StoppingAThreadInAnEndlessLoopEndsItWithTheCancelledCode)
{
    // The loop holds the heap, so the stop comes from native code that needs none.
    auto* ready = new lyr::jsglue::Semaphore();
    setGlobal("ready", ready);
    auto* looping = new lyr::jsglue::Thread(&context, function("(function() { ready.release(1); while (true) {} })"));
    setGlobal("looping", looping);
    ASSERT_TRUE(looping->run());
    ready->consume(1);
    looping->stop();
    EXPECT_EQ(looping->exitCode(), lyr::Thread::Cancelled);
    EXPECT_EQ(run("[looping.running(), looping.exitCode()].join()"), "false,-2147483648");
    // The heap is still usable, also by another run of the same thread.
    EXPECT_EQ(run("ready.release(1); looping.run()"), "true");
    ready->consume(2);
    looping->stop();
    EXPECT_EQ(run("looping.exitCode()"), "-2147483648");
    run("delete looping; delete ready;");
}

TEST_F(ScriptThreads, AStoppedThreadEndsWhenItsBlockingNativeReturns)
{
    struct Case
    {
        const char* name;
        const char* block;
    };
    // Each would go on blocking, or (the sleeping loop) run on until the interpreter's next check.
    const Case cases[] = {
        {"a semaphore", "gate.consume(1)"},
        {"a mutex the script holds", "m.lock()"},
        {"a long sleep", "lyr.sleep(1e9)"},
        {"a sleeping loop", "while (true) { lyr.sleep(1); if (stopping) break; }"},
        {"waiting for another thread", "other.wait()"},
        {"another thread's exit code", "other.exitCode()"},
    };
    run("var ready = new lyr.Semaphore(), gate = new lyr.Semaphore(), m = new lyr.Mutex(), stopping, after;"
        "var other = new lyr.Thread(context, function() { gate.consume(1); }); other.run(); m.lock();");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(std::string("stopping = false; after = false;"
                                  "var t = new lyr.Thread(context, function() { ready.release(1); ") +
                      c.block +
                      "; after = true; });"
                      "t.run(); ready.consume(1); stopping = true; t.stop();"
                      "[t.exitCode(), after, gate.value(), other.running()].join()"),
                  "-2147483648,false,0,true");
    }
    // What the stopped threads waited for is left as it was.
    EXPECT_EQ(run("m.unlock(); gate.release(1); other.wait(); [other.exitCode(), gate.value()].join()"), "0,0");
    run("delete ready; delete gate; delete m; delete other; delete t; delete stopping; delete after;");
}

TEST_F(ScriptThreads, DestroyingARunningThreadStopsItAndWaitsForIt)
{
    auto* ready = new lyr::jsglue::Semaphore();
    setGlobal("ready", ready);
    const int references = context.refsCount();
    {
        // Released by native code that does not hold the heap: stopped and waited for at once.
        auto thread = lyr::makeRef<lyr::jsglue::Thread>(&context, function("(function() { ready.release(1); while (true) {} })"));
        EXPECT_EQ(context.refsCount(), references + 1);
        ASSERT_TRUE(thread->run());
        ready->consume(1);
    }
    EXPECT_EQ(context.refsCount(), references);

    // Dropped by a script while it waits inside the heap: its finalizer stops it, and it is waited for once
    // the script has given the heap up.
    EXPECT_EQ(run("var gate = new lyr.Semaphore();"
                  "(function() {"
                  "  var t = new lyr.Thread(context, function() { ready.release(1); gate.consume(1); });"
                  "  t.run(); ready.consume(1);"
                  "})();"
                  "Duktape.gc(); gate.release(1); 'dropped'"),
              "dropped");
    EXPECT_EQ(context.refsCount(), references);
    // Dropped before it could enter: it never runs.
    EXPECT_EQ(run("var ran = false;"
                  "(function() { new lyr.Thread(context, function() { ran = true; }).run(); })(); Duktape.gc(); 1"),
              "1");
    EXPECT_EQ(run("ran"), "false");
    EXPECT_EQ(context.refsCount(), references);
    run("delete gate; delete ready; delete ran;");
}

TEST_F(ScriptThreads, ResettingTheContextEndsItsScriptThreads)
{
    auto* ready = new lyr::jsglue::Semaphore();
    ready->addRef();
    setGlobal("ready", ready);
    ASSERT_EQ(run("var looping = new lyr.Thread(context, function() { ready.release(1); while (true) {} });"
                  "looping.run()"),
              "true");
    ready->consume(1);
    const int references = context.refsCount();
    context.reset();
    EXPECT_EQ(context.refsCount(), references - 1);
    EXPECT_EQ(run("1 + 1"), "2");
    ready->delRef();
}

TEST_F(ScriptThreads, ResettingOrDestroyingTheContextEndsThreadsBlockedInNatives)
{
    struct Case
    {
        const char* name;
        const char* block;
    };
    const Case cases[] = {
        {"a semaphore", "gate.consume(1)"},
        {"a mutex another thread holds", "m.lock()"},
        {"a long sleep", "lyr.sleep(1e9)"},
        {"another thread", "other.join()"},
    };
    auto ready = lyr::makeRef<lyr::jsglue::Semaphore>();
    auto gate = lyr::makeRef<lyr::jsglue::Semaphore>();
    auto mutex = lyr::makeRef<lyr::jsglue::Mutex>();
    auto globals = [&] {
        setGlobal("ready", ready.get());
        setGlobal("gate", gate.get());
        setGlobal("m", mutex.get());
    };
    mutex->lock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        globals();
        auto other = lyr::makeRef<lyr::jsglue::Thread>(
            &context, function("(function() { ready.release(1); gate.consume(1); })"));
        setGlobal("other", other.get());
        auto blocked = lyr::makeRef<lyr::jsglue::Thread>(
            &context, function(std::string("(function() { ready.release(1); ") + c.block + "; })"));
        ASSERT_TRUE(other->run());
        ASSERT_TRUE(blocked->run());
        ready->consume(2);
        context.reset();
        EXPECT_EQ(blocked->exitCode(), lyr::Thread::Cancelled);
        EXPECT_EQ(other->exitCode(), lyr::Thread::Cancelled);
        EXPECT_EQ(gate->value(), 0);
        ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(context));
    }
    mutex->unlock();

    // Destroyed by its owner while a thread it made waits: the thread object goes with the heap.
    auto* owned = new lyr::jsglue::Context(true);
    ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(*owned));
    {
        ::jsglue::AbstractContext::Entry entry(owned, false, false);
        ::jsglue::PushValue<lyr::jsglue::Semaphore*>::perform(owned, ready.get());
        duk_put_global_string(owned->context(), "ready");
        ::jsglue::PushValue<lyr::jsglue::Semaphore*>::perform(owned, gate.get());
        duk_put_global_string(owned->context(), "gate");
        EXPECT_EQ(evalOrError(*owned, "var t = new lyr.Thread(context, function() {"
                                      "  ready.release(1); gate.consume(1); });"
                                      "t.run()"),
                  "true");
    }
    ready->consume(1);
    delete owned;
    EXPECT_EQ(gate->value(), 0);
}

TEST_F(ScriptThreads, ThreadObjectsGiveTheirContextReferenceBackOnAnyThread)
{
    // A thread object collected while its thread runs gives its reference back once the collecting script has
    // given the heap up; native code releases another thread object on a thread of its own meanwhile. Neither holds
    // the heap when it gives the reference back.
    auto* ready = new lyr::jsglue::Semaphore();
    setGlobal("ready", ready);
    auto* gate = new lyr::jsglue::Semaphore();
    setGlobal("gate", gate);
    const int references = context.refsCount();
    auto held = lyr::makeRef<lyr::jsglue::Thread>(
        &context, function("(function() { ready.release(1); gate.consume(1); })"));
    ASSERT_TRUE(held->run());
    ready->consume(1);
    lyr::Semaphore go(0, 1);
    std::thread releasing([&] {
        go.consume(1);
        held = nullptr;
    });
    go.release(1);
    EXPECT_EQ(run("(function() {"
                  "  var t = new lyr.Thread(context, function() { ready.release(1); gate.consume(1); });"
                  "  t.run(); ready.consume(1);"
                  "})();"
                  "Duktape.gc(); gate.release(2); 'dropped'"),
              "dropped");
    releasing.join();
    EXPECT_EQ(context.refsCount(), references);
    run("delete ready; delete gate;");
}

TEST_F(ScriptThreads, NativesWaitingForAFramesLockGiveTheHeapUp)
{
    // A frame holds the animations list and the group it runs (a step its world) while a script callback waits for
    // the heap. The callback lets a script thread that holds the heap ask for what the frame holds, then waits.
    ASSERT_TRUE(context.renderer()->isOwnThread());
    lyr::animations::Animations animations;
    setGlobal("anims", &animations);
    run("var inFrame = new lyr.Semaphore(), holding = new lyr.Semaphore(), armed = false, result, t;"
        "function handshake() { if (armed) { armed = false; inFrame.release(1); holding.consume(1); } }"
        "var a = new lyr.animations.Instance(), b = new lyr.animations.Instance(), g = new lyr.animations.Group();"
        "a.addCallbackOnEnd(context, handshake); g.setLooped(true); g.add(a); g.add(b); anims.add(g);"
        "var w = new lyr.p2d.World();"
        "function body(x) {"
        "  var o = new lyr.p2d.Body(); o.setShape(new lyr.p2d.Circle(new lyr.Point2D(x, 0), 10)); return o; }"
        "var left = body(0); w.addBodyToGroup('left', left); w.addBodyToGroup('right', body(5));"
        "w.addHandler('left', 'right', context, handshake); Duktape.gc();");
    auto* world = global<lyr::p2d::World>("w");
    ASSERT_NE(world, nullptr);

    struct Case
    {
        const char* query;
        bool step;  // a world step instead of an animation frame
        const char* expected;
    };
    const Case cases[] = {
        {"anims.count()", false, "1"},
        {"anims.find(g)", false, "0"},
        {"anims.list().length", false, "1"},
        {"anims.countProcessesByName('none')", false, "0"},
        {"anims.hasProcessesRelatedToObjectByName('none')", false, "false"},
        {"g.count()", false, "2"},
        {"g.instances().length", false, "2"},
        {"g.isRelatedToMatchedProcess(b)", false, "true"},
        {"g.clone().looped()", false, "true"},
        {"w.totalBodyCount()", true, "2"},
        {"w.amountOfHandlersForGroups('left', 'right')", true, "1"},
        {"(left.setWorld(w), left.world() !== null)", true, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ASSERT_EQ(run(std::string("armed = true; result = undefined;"
                                  "t = new lyr.Thread(context, function() {"
                                  "  inFrame.consume(1); holding.release(1); result = ") +
                          c.query + "; }); t.run()"),
                  "true");
        if (c.step) {
            world->step(1);
        } else {
            animations.process();
        }
        EXPECT_EQ(run("t.exitCode() + ':' + result"), std::string("0:") + c.expected);
    }
    run("anims.clear(); a.clearCallbacks(); w.clear();"
        "delete anims; delete inFrame; delete holding; delete armed; delete result; delete t; delete handshake;"
        "delete a; delete b; delete g; delete w; delete body; delete left;");
}

TEST_F(ScriptThreads, ANegativeOrEndlessSleepSleepsNothing)
{
    // A negative time read as an unsigned count would sleep about 49 days.
    for (const char* time : {"-1", "-1e9", "-Infinity", "Infinity", "NaN", "0"}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(run(std::string("lyr.sleep(") + time + "); 'awake'"), "awake");
    }
}

TEST_F(ScriptThreads, OnlyTheThreadHoldingAMutexUnlocksIt)
{
    const char* refused = "error: Error: The mutex cannot be unlocked: this thread does not hold it";
    EXPECT_EQ(run("new lyr.Mutex().unlock()"), refused);
    EXPECT_EQ(run("var n = new lyr.Mutex(); n.lock(); n.lock(); n.unlock(); n.unlock(); n.unlock()"), refused);
    // Held by the script: a thread's unlock fails and leaves it held.
    EXPECT_EQ(run("var m = new lyr.Mutex(); m.lock();"
                  "var t = new lyr.Thread(context, function() { m.unlock(); }); t.run(); t.exitCode()"),
              "-6");
    EXPECT_EQ(run("var u = new lyr.Thread(context, function() { m.lock(); m.unlock(); return 1; }); u.run();"
                  "u.wait(0); var waiting = u.running(); m.unlock(); [waiting, u.exitCode()].join()"),
              "true,1");
    run("delete n; delete m; delete t; delete u; delete waiting;");
}

TEST_F(ScriptThreads, EachThreadHoldsItsOwnContextReference)
{
    const int references = context.refsCount();
    run("var a = new lyr.Thread(context, function() {}), b = new lyr.Thread(context, function() {});");
    EXPECT_EQ(context.refsCount(), references + 2);
    EXPECT_EQ(run("a.run(); b.run(); a.join(); b.join(); [a.exitCode(), b.exitCode()].join()"), "0,0");
    EXPECT_EQ(context.refsCount(), references + 2);
    run("delete a; delete b; Duktape.gc();");
    EXPECT_EQ(context.refsCount(), references);
}

TEST_F(ScriptThreads, ThreadsRunWithoutTheTimeLimitOfTheScriptThatWaitsForThem)
{
    // Every clock reading moves 10 ms: a thread under the script's limit would be cut off within its loop.
    context.setMaximumExecutionTime(100);
    EXPECT_EQ(run("(function() {"
                  "  var t = new lyr.Thread(context, function() { for (var i = 0; i < 3000000; ++i) {} });"
                  "  t.run(); return t.exitCode();"
                  "})()"),
              "0");
    // The waiting script is still limited after it took the heap back.
    EXPECT_EQ(run("(function() {"
                  "  var t = new lyr.Thread(context, function() {}); t.run(); t.join();"
                  "  while (true) {}"
                  "})()"),
              "error: RangeError: execution timeout");
}

} // namespace
