#pragma once

#include "jsglue/callable.h"

#include "core/maybe.h"
#include "db/dbtypename.h"

#include "duktape.h"

#include <cstddef>
#include <type_traits>

namespace lyr::db
{
class Variant;
}

namespace jsglue
{

/// A script function kept as interpreter bytecode and loaded again for every call. The stored form keeps the
/// function's code and name, not the scopes around it.
class CompiledFunction : public Callable
{
public:
    CompiledFunction() = default;
    CompiledFunction(const CompiledFunction& other);
    CompiledFunction& operator=(const CompiledFunction& other);
    ~CompiledFunction() override;

    /// The script function at index as bytecode; empty for native functions and non-functions.
    static lyr::Maybe<CompiledFunction> fromStack(duk_context* context, int index);

    bool empty() const { return m_bytecode == nullptr; }
    size_t size() const { return m_size; }

    int requiredArguments() override { return 0; }
    Callable* clone() override;
    std::pair<int, bool> canBeCalled(Context* context) override;
    /// Calls the function with every value on the stack as its arguments, under the time limit.
    int call(Context* context) override;
    /// Calls the function with the values above base as its arguments. Result: 1 (the result is on top),
    /// 0 (undefined, nothing left) or DUK_RET_TYPE_ERROR (it threw or returned an error; the error is on top).
    /// Without bytecode: 0. timed: the evaluation time limit applies (it does for every callback but the
    /// script threads').
    int call(Context* context, int base, bool timed = true) const;

private:
    unsigned char* m_bytecode = nullptr;
    size_t m_size = 0;
};

/// The callback protocol: holds the context's lock, records the stack top, and restores it when it ends.
/// Push the arguments, then call: a failure is logged at CRITICAL with the caller's file and line.
class CallbackCall
{
public:
    explicit CallbackCall(Context* context);
    ~CallbackCall();
    CallbackCall(const CallbackCall&) = delete;
    CallbackCall& operator=(const CallbackCall&) = delete;

    duk_context* context() const;
    /// Runs push, which pushes count arguments, protected: a script error it raises (a getter or setter a script
    /// put where a push looks) is logged at CRITICAL with file and line, and false tells that the call must not
    /// be made. Errors never leave this call.
    template <typename F>
    bool pushArguments(int count, F&& push, const char* file, int line)
    {
        return pushProtected(count, [](void* f) { (*static_cast<std::remove_reference_t<F>*>(f))(); }, &push, file,
                             line);
    }
    /// Calls function with the values pushed since the protocol began; as CompiledFunction::call. The result
    /// stays on top until the protocol ends. Errors never leave this call.
    int call(const CompiledFunction& function, const char* file, int line, bool timed = true);

private:
    bool pushProtected(int count, void (*push)(void*), void* data, const char* file, int line);

    Context* m_context;
    int m_top;
};

/// The default finalizer of wrapped objects.
struct Finalizer
{
    /// Deletes the variant of argument 0 when it is still live in the heap's context; always 0.
    static duk_ret_t finalize(duk_context* context);
    /// The variant held by argument 0, or null.
    static lyr::db::Variant* getVariantToFinalize(duk_context* context);
    /// Deletes the variant of argument 0 (when live in the heap's context) and clears argument 0's pointer to it,
    /// so that a later read of that object finds no value even where a new variant took the address. True when
    /// the variant was deleted.
    static bool release(duk_context* context, lyr::db::Variant* variant);
};

} // namespace jsglue

LYR_DB_TYPENAME("lyr::jsglue::CompiledFunction", false, jsglue::CompiledFunction);
