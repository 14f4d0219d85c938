#include "plugins/jsglue/threads.h"

#include "enginetesting.h"
#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"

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

    // Stopped while blocked in a native: it goes on waiting until the native returns, then ends cancelled.
    EXPECT_EQ(run("var gate = new lyr.Semaphore(), after = false;"
                  "(function() {"
                  "  var t = new lyr.Thread(context, function() {"
                  "    ready.release(1); gate.consume(1); after = true; while (true) {} });"
                  "  t.run(); ready.consume(1); t.stop(); t.wait(0);"
                  "  var waiting = t.running();"
                  "  gate.release(1);"
                  "  return [waiting, t.exitCode(), gate.value()].join();"
                  "})()"),
              "true,-2147483648,0");
    run("delete looping; delete ready; delete gate; delete after;");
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
