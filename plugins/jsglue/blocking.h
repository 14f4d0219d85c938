#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/callable.h"
#include "jsglue/callables.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Natives that wait. A native holds the context's lock (the heap) while it runs; one that waits with it held stops
// every other thread of the heap, and deadlocks with a thread that holds what it waits for while it waits for the
// heap itself (a frame that runs a script callback while it holds the animations list, a group or a world).
namespace lyr::jsglue
{

/// Runs call with the context's heap and lock given up (::jsglue::AbstractContext::Unlocked) and returns its
/// result. For engine calls that take a lock which a frame holds while it runs script callbacks (the animations
/// process's list, a group, a world's step): those callbacks wait for the heap. call must not touch the heap.
template <typename F>
decltype(auto) whileUnlocked(::jsglue::AbstractContext* context, F&& call)
{
    ::jsglue::AbstractContext::Unlocked unlocked(context);
    return call();
}

/// A member function of B, called on `this` read as a K pointer with the heap given up (whileUnlocked); the
/// arguments are read and the result pushed with the heap held.
template <typename K, typename B, typename R, typename... A>
::jsglue::Callable* unlockedMember(::jsglue::AbstractContext* context, R (B::*m)(A...))
{
    return new ::jsglue::ThisRetLambda<R, K, A...>(
        [context, m](K* self, A... a) -> R { return whileUnlocked(context, [&]() -> R { return (self->*m)(a...); }); });
}
template <typename K, typename B, typename R, typename... A>
::jsglue::Callable* unlockedMember(::jsglue::AbstractContext* context, R (B::*m)(A...) const)
{
    return new ::jsglue::ThisRetLambda<R, K, A...>(
        [context, m](K* self, A... a) -> R { return whileUnlocked(context, [&]() -> R { return (self->*m)(a...); }); });
}

/// The longest a blocked native waits before it looks again whether it should end.
constexpr unsigned int blockingSliceMilliseconds = 10;

/// For natives that block (a sleep, a script mutex or semaphore, another script thread): gives the heap up and
/// calls wait(ms) until it returns true (done), each call waiting at most ms, unless the script thread it runs on
/// was stopped or the context is closing. True when the wait is done and neither is the case when it returns;
/// otherwise the caller gives back what the wait took and calls raiseInterrupted.
template <typename W>
bool blockUnlessInterrupted(::jsglue::AbstractContext* context, W&& wait)
{
    bool done = false;
    {
        ::jsglue::AbstractContext::Unlocked unlocked(context);
        while (!done && !context->interruptRequested()) {
            done = wait(blockingSliceMilliseconds);
        }
    }
    // Asked again with the heap back: a stop made while this thread waited for the heap counts too.
    return done && !context->interruptRequested();
}

/// Raises an error into the script and ends the native call: a stopped thread, or a script of a closing context,
/// ends when its blocking native returns (the interpreter's own check comes only every so many instructions).
[[noreturn]] inline void raiseInterrupted(::jsglue::AbstractContext* context)
{
    context->throwError("The script was interrupted: its thread was stopped or its context is closing");
    throw ::jsglue::ArgumentException();
}

/// `lyr.sleep(ms)`: sleeps ms milliseconds with the heap given up (0: the thread only gives its time slice up). Ends
/// the script like raiseInterrupted when its thread is stopped or the context closes meanwhile.
void scriptSleep(Context* context, double ms);

/// Wraps a callable whose first argument is an unsigned count of milliseconds: a negative or non-finite number
/// reaches it as 0 and one past the unsigned range as the largest count, where the plain reading would wrap (-1 would
/// be about 49 days). Other values, and type errors, are the inner callable's.
class ClampedMilliseconds : public ::jsglue::FunctionCallable
{
public:
    explicit ClampedMilliseconds(::jsglue::Callable* inner) : m_inner(inner) {}
    ~ClampedMilliseconds() override { delete m_inner; }
    ClampedMilliseconds(const ClampedMilliseconds&) = delete;
    ClampedMilliseconds& operator=(const ClampedMilliseconds&) = delete;
    int requiredArguments() override { return m_inner->requiredArguments(); }
    ::jsglue::Callable* clone() override { return new ClampedMilliseconds(m_inner->clone()); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override { return m_inner->canBeCalled(c); }
    int _call(::jsglue::Context* c) override
    {
        duk_context* h = c->handle();
        if (duk_get_top(h) > 0 && duk_is_number(h, 0)) {
            const double ms = duk_get_number(h, 0);
            duk_push_number(h, std::isfinite(ms) && ms > 0 ? std::min(std::floor(ms), 4294967295.0) : 0.0);
            duk_replace(h, 0);
        }
        return m_inner->_call(c);
    }

private:
    ::jsglue::Callable* m_inner;
};

} // namespace lyr::jsglue
