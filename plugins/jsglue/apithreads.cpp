/*
 * Gives scripts threads, mutexes, semaphores and a sleep. Whatever may block goes through
 * blockUnlessInterrupted, which gives the heap up and calls a small wait step again and again in
 * short slices until the step reports success or the script has to end. On an interruption a
 * method first gives back what it had taken and then calls raiseInterrupted, which leaves the
 * native by an exception.
 */
#include "plugins/jsglue/api.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/threads.h"

#include "threads/sleep.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// Script threads, mutexes and semaphores. Their blocking methods give the heap up while they wait and end the
// script at once when its thread is stopped or the context closes meanwhile.
namespace lyr::jsglue
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using ::jsglue::ThisRetLambda;
using ::jsglue::ThisVoidLambda;
using Clock = std::chrono::steady_clock;

// Takes the binding over: the context keeps it when the registration succeeds, and it is deleted
// here when it does not. The constructor name is set first because addClassBinding copies the
// binding for the pointer type, and the copy must have it too.
void addBinding(Context* context, const char* name, PlainBinding* binding, const char* constructor)
{
    binding->setPrototypeFunction(constructor);
    if (!context->addClassBinding(name, binding)) {
        delete binding;
    }
}

/// Waits for the end of the thread's run, at most ms milliseconds when ms is not negative.
void waitForThread(Context* context, Thread* thread, int ms)
{
    // A negative ms gives a deadline of now, which is harmless because the branch for negative
    // values never looks at it. The steady clock keeps changes of the system time out of the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    const bool done = blockUnlessInterrupted(context, [&](unsigned int slice) {
        if (ms < 0) {
            thread->waitFor(static_cast<int>(slice));
            return !thread->running();
        }
        // Rounded up, so that 0.4 ms left still waits 1 ms instead of spinning through waits of
        // zero. With ms = 25 and slices of 10 the waits are about 10, 10 and 5.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left > 0) {
            thread->waitFor(static_cast<int>(std::min<long long>(left, slice)));
        }
        // Ends on whichever comes first, without saying which; a script that needs to know asks
        // running() afterwards.
        return !thread->running() || Clock::now() >= deadline;
    });
    if (!done) {
        raiseInterrupted(context);
    }
}

} // namespace

void scriptSleep(Context* context, double ms)
{
    // NaN, infinities and negative numbers become 0, and anything longer is cut to the largest
    // 32-bit count, about 49.7 days, which keeps the deadline below in range.
    const double length = std::isfinite(ms) && ms > 0 ? std::min(ms, 4294967295.0) : 0.0;
    // Fractions survive: 25.5 ms is not rounded to whole milliseconds before the deadline is set.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(length));
    const bool done = blockUnlessInterrupted(context, [&](unsigned int slice) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Never longer than a slice and never negative. A length of 0 still gets here once and
        // calls sleep(0).
        lyr::sleep(static_cast<unsigned int>(std::clamp<long long>(left, 0, slice)));
        return Clock::now() >= deadline;
    });
    if (!done) {
        raiseInterrupted(context);
    }
}

// wait and join are the same call, and so are wait(ms) and waitFor(ms). Each method captures the
// context, whose heap it gives up while waiting.
void exposeThread(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrThread", new ::jsglue::PtrConstructor<Thread, Context*, ::jsglue::CompiledFunction>());
    b->addMethod("run", new ThisRetLambda<bool, Thread>([](Thread* self) { return self->run(); }));
    b->addMethod("stop", new ThisVoidLambda<Thread>([](Thread* self) { self->stop(); }));
    // Waits without a limit first, so the code read is that of a finished run.
    b->addMethod("exitCode", new ThisRetLambda<int, Thread>([context](Thread* self) {
                     waitForThread(context, self, -1);
                     return self->exitCode();
                 }));
    auto join = [context](Thread* self) { waitForThread(context, self, -1); };
    auto wait_for = [context](Thread* self, int ms) { waitForThread(context, self, ms); };
    b->addMethod("wait", new ThisVoidLambda<Thread>(join));
    b->addMethod("wait", new ThisVoidLambda<Thread, int>(wait_for));
    b->addMethod("join", new ThisVoidLambda<Thread>(join));
    b->addMethod("waitFor", new ThisVoidLambda<Thread, int>(wait_for));
    b->addMethod("running", new ThisRetLambda<bool, Thread>([](Thread* self) { return self->running(); }));
    addBinding(context, "lyr::jsglue::Thread", b, "LyrThread");
}

void exposeMutex(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrMutex", new ::jsglue::PtrConstructor<Mutex>());
    b->addMethod("lock", new ThisVoidLambda<Mutex>([context](Mutex* self) {
                     // Lives outside the step because blockUnlessInterrupted can return false
                     // although the lock was taken: the stop may arrive while this thread waits to
                     // get the heap back.
                     bool locked = false;
                     auto attempt = [&](unsigned int slice) { return locked = self->tryLockFor(slice); };
                     if (!blockUnlessInterrupted(context, attempt)) {
                         // The script ends here and would never unlock it.
                         if (locked) {
                             self->unlock();
                         }
                         raiseInterrupted(context);
                     }
                 }));
    b->addMethod("unlock", new ThisVoidLambda<Mutex>([context](Mutex* self) {
                     // Refuses a thread that does not hold the mutex, including one unlocking it
                     // twice, with a script error instead of calling unlock.
                     if (!self->heldByCurrentThread()) {
                         context->throwError("The mutex cannot be unlocked: this thread does not hold it");
                         throw ::jsglue::ArgumentException();
                     }
                     self->unlock();
                 }));
    addBinding(context, "lyr::jsglue::Mutex", b, "LyrMutex");
}

void exposeSemaphore(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore>());
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore, unsigned int>());
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore, unsigned int, unsigned int>());
    b->addMethod("consume", new ThisVoidLambda<Semaphore, unsigned int>([context](Semaphore* self, unsigned int n) {
                     // Returns at once with nothing taken, before any waiting.
                     if (self->refused()) {
                         return;
                     }
                     // Kept across slices: with n = 3, two units taken before a slice runs out
                     // stay taken, and the next slice only waits for the third. With n = 0 the
                     // step succeeds immediately.
                     unsigned int taken = 0;
                     const bool done = blockUnlessInterrupted(context, [&](unsigned int slice) {
                         while (taken < n) {
                             if (!self->tryConsume(slice)) {
                                 return false;
                             }
                             ++taken;
                         }
                         return true;
                     });
                     // taken can be anything from 0 to n here, as the interruption may also come
                     // after the last unit.
                     if (!done) {
                         // The script ends here: the units it took go back to the other threads.
                         self->release(taken);
                         raiseInterrupted(context);
                     }
                 }));
    b->addMethod("release", new ThisVoidLambda<Semaphore, unsigned int>(
                                [](Semaphore* self, unsigned int n) { self->release(n); }));
    b->addMethod("value", new ThisRetLambda<int, Semaphore>([](Semaphore* self) { return self->value(); }));
    addBinding(context, "lyr::jsglue::Semaphore", b, "LyrSemaphore");
}

} // namespace lyr::jsglue
