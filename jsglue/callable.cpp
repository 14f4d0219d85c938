/*
 * Stands between the Duktape interpreter and native functions: it checks a script call, runs it
 * and turns C++ exceptions into script errors. Callable::call() checks the argument count and the
 * way of calling before it hands over to _call(). MultiMethod holds several overloads, picks the
 * one that scores best for the arguments and passes the call to that overload's own call(), which
 * makes its checks again. The int returned follows Duktape's convention, where 0 means the script
 * receives undefined.
 */
#include "jsglue/callable.h"

#include "jsglue/context.h"

#include <algorithm>

namespace jsglue
{

namespace
{

// Runs a call: an argument error (already raised) gives 0, any other standard exception becomes the script error
// "Caught exception while calling function". Only standard exceptions are caught: the interpreter's own unwinding
// must pass through untouched, and so must a fatal error.
template <typename F>
int guardedCall(Context* context, F&& run)
{
    // Handlers are tried in order, so the two specific ones must stay above std::exception, which
    // would otherwise take any exception derived from it.
    try {
        return run();
    } catch (const ArgumentException&) {
        return 0;
    } catch (const FatalError&) {
        throw;
    } catch (const std::exception&) {
        context->throwCaughtException();
        return 0;
    }
}

} // namespace

std::pair<int, bool> Callable::canBeCalled(Context*)
{
    return {0, false};
}

int Callable::call(Context* context)
{
    const int required = requiredArguments();
    const int given = context->getTop();
    // The count must match exactly: with 2 required, both 1 and 3 arguments raise the error.
    if (given != required) {
        context->throwInvalidArgumentCountError(required, given);
        return 0;
    }
    if (duk_is_constructor_call(context->handle())) {
        if (!canBeCalledAsConstructor()) {
            context->throwFunctionCallShouldNotBeCalledAsConstructor();
            return 0;
        }
    } else if (!canBeCalledAsFunction()) {
        context->throwFunctionCallShouldBeACalledOnlyAsConstructor();
        return 0;
    }
    return guardedCall(context, [this, context] { return _call(context); });
}

int Callable::_call(Context*)
{
    return 0;
}

MultiMethod::~MultiMethod()
{
    for (Callable* overload : m_overloads) {
        delete overload;
    }
}

// Takes ownership. Null and repeated pointers are ignored, since the destructor would delete a
// repeated one twice.
void MultiMethod::add(Callable* overload)
{
    if (overload && std::find(m_overloads.begin(), m_overloads.end(), overload) == m_overloads.end()) {
        m_overloads.push_back(overload);
    }
}

bool MultiMethod::canBeCalledAsConstructor()
{
    return std::any_of(m_overloads.begin(), m_overloads.end(),
                       [](Callable* c) { return c->canBeCalledAsConstructor(); });
}

bool MultiMethod::canBeCalledAsFunction()
{
    return std::any_of(m_overloads.begin(), m_overloads.end(),
                       [](Callable* c) { return c->canBeCalledAsFunction(); });
}

// Overloads taking 1 and 3 arguments give 1. call() does not use this figure; the chosen overload
// checks the count against its own.
int MultiMethod::requiredArguments()
{
    if (m_overloads.empty()) {
        return 0;
    }
    int smallest = m_overloads.front()->requiredArguments();
    for (Callable* overload : m_overloads) {
        smallest = std::min(smallest, overload->requiredArguments());
    }
    return smallest;
}

// Overloads are cloned too, because each MultiMethod deletes the ones it holds.
Callable* MultiMethod::clone()
{
    auto* copy = new MultiMethod();
    for (Callable* overload : m_overloads) {
        copy->m_overloads.push_back(overload->clone());
    }
    return copy;
}

// With raise false the answer stays silent, which scoring needs: a rejected candidate must not
// leave a script error behind.
bool MultiMethod::passesGate(Context* context, bool raise)
{
    if (duk_is_constructor_call(context->handle())) {
        if (!canBeCalledAsConstructor()) {
            if (raise) {
                context->throwFunctionCallShouldNotBeCalledAsConstructor();
            }
            return false;
        }
    } else if (!canBeCalledAsFunction()) {
        if (raise) {
            context->throwFunctionCallShouldBeACalledOnlyAsConstructor();
        }
        return false;
    }
    return true;
}

Callable* MultiMethod::choose(Context* context, std::pair<int, bool>* score)
{
    Callable* best = nullptr;
    for (Callable* overload : m_overloads) {
        const std::pair<int, bool> s = overload->canBeCalled(context);
        // Only a strictly higher score replaces the best, so ties go to the overload added first:
        // scores 2, 5, 5 choose the second. The first overload is taken whatever it scores, so
        // null comes back only from an empty list.
        if (!best || s.first > score->first) {
            best = overload;
            *score = s;
        }
    }
    return best;
}

std::pair<int, bool> MultiMethod::canBeCalled(Context* context)
{
    std::pair<int, bool> score{0, false};
    if (m_overloads.empty() || !passesGate(context, false)) {
        return score;
    }
    choose(context, &score);
    return score;
}

int MultiMethod::call(Context* context)
{
    // An empty MultiMethod ends here with an error, as no overload accepts either way of calling.
    if (!passesGate(context, true)) {
        return 0;
    }
    // A single overload is the one chosen whatever it scores: reading the values to score it would read them twice.
    std::pair<int, bool> score{0, false};
    Callable* chosen = m_overloads.size() == 1 ? m_overloads.front() : choose(context, &score);
    if (!chosen) {
        return 0;
    }
    return guardedCall(context, [chosen, context] { return chosen->call(context); });
}

} // namespace jsglue
