/*
 * Keeps a script function outside the heap as a block of bytecode that each object owns alone, and
 * turns it back into a function for every call. CallbackCall puts a call into a frame: it locks
 * the context, notes the stack top, lets the caller push arguments, runs the function on them and
 * then cuts the stack back. Finalizer handles the native value behind a wrapped object and leaves
 * it to the context to decide whether that value is still live.
 */
#include "jsglue/compiledfunction.h"

#include "jsglue/context.h"

#include "db/dbvariant.h"
#include "log/log.h"

#include <cstring>
#include <string>

namespace jsglue
{

namespace
{

// [buffer] -> [function]; loading raises on damaged bytecode, so it runs protected.
duk_ret_t loadFunction(duk_context* handle, void*)
{
    duk_load_function(handle);
    return 1;
}

} // namespace

CompiledFunction::CompiledFunction(const CompiledFunction& other) : Callable(other)
{
    if (other.m_bytecode) {
        m_bytecode = new unsigned char[other.m_size];
        std::memcpy(m_bytecode, other.m_bytecode, other.m_size);
        m_size = other.m_size;
    }
}

CompiledFunction& CompiledFunction::operator=(const CompiledFunction& other)
{
    if (this != &other) {
        // The new block is filled before the old one is freed, so a failed allocation leaves this
        // object as it was.
        unsigned char* bytes = nullptr;
        if (other.m_bytecode) {
            bytes = new unsigned char[other.m_size];
            std::memcpy(bytes, other.m_bytecode, other.m_size);
        }
        delete[] m_bytecode;
        m_bytecode = bytes;
        m_size = bytes ? other.m_size : 0;
    }
    return *this;
}

CompiledFunction::~CompiledFunction()
{
    delete[] m_bytecode;
}

static duk_ret_t dumpFunction(duk_context* handle, void*)
{
    duk_dump_function(handle);
    return 1;
}

lyr::Maybe<CompiledFunction> CompiledFunction::fromStack(duk_context* context, int index)
{
    lyr::Maybe<CompiledFunction> result;
    if (!duk_is_ecmascript_function(context, index)) {
        return result;
    }
    // Works on a duplicate, so the value at index stays. The protected call replaces it with
    // either the bytecode buffer or an error, and the one pop at the end removes whichever it was.
    duk_dup(context, index);
    if (duk_safe_call(context, dumpFunction, nullptr, 1, 1) == DUK_EXEC_SUCCESS) {
        duk_size_t size = 0;
        const void* data = duk_get_buffer_data(context, -1, &size);
        CompiledFunction function;
        if (data && size > 0) {
            function.m_bytecode = new unsigned char[size];
            std::memcpy(function.m_bytecode, data, size);
            function.m_size = size;
            result.setValue(function);
        }
    }
    duk_pop(context);
    return result;
}

Callable* CompiledFunction::clone()
{
    return new CompiledFunction(*this);
}

std::pair<int, bool> CompiledFunction::canBeCalled(Context*)
{
    return m_bytecode ? std::pair<int, bool>{0, true} : std::pair<int, bool>{-1, false};
}

int CompiledFunction::call(Context* context)
{
    return call(context, 0, true);
}

int CompiledFunction::call(Context* context, int base, bool timed) const
{
    if (!m_bytecode) {
        return 0;
    }
    // The lock nests, so this only raises the depth when a CallbackCall already holds it. Passing
    // false for evaluating makes a timed call from outside any evaluation run under the callback
    // limit.
    AbstractContext::Entry entry(context, timed, false);
    duk_context* c = context->context();
    const int top = duk_get_top(c);
    // A base outside the stack becomes the top, which means a call without arguments.
    if (base < 0 || base > top) {
        base = top;
    }
    // With five values and base 3, count is 2: the function lands at index 5 and copies of values
    // 3 and 4 follow it. The call consumes these three and leaves its result at 5, with the
    // original arguments still below.
    const int count = top - base;
    if (!duk_check_stack(c, count + 4)) {
        duk_push_error_object(c, DUK_ERR_RANGE_ERROR, "value stack limit");
        return DUK_RET_TYPE_ERROR;
    }
    void* buffer = duk_push_fixed_buffer(c, m_size);
    std::memcpy(buffer, m_bytecode, m_size);
    // On failure the error takes the buffer's place on top, where callers expect it.
    if (duk_safe_call(c, loadFunction, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
        return DUK_RET_TYPE_ERROR;
    }
    for (int i = base; i < top; ++i) {
        duk_dup(c, i);
    }
    if (duk_pcall(c, count) != DUK_EXEC_SUCCESS) {
        return DUK_RET_TYPE_ERROR;
    }
    if (duk_get_error_code(c, -1) != 0) {
        return DUK_RET_TYPE_ERROR;
    }
    if (duk_is_undefined(c, -1)) {
        duk_pop(c);
        return 0;
    }
    return 1;
}

CallbackCall::CallbackCall(Context* context) : m_context(context)
{
    // The lock comes before reading the top, since another thread could otherwise still be
    // changing the stack.
    context->lock();
    m_top = duk_get_top(context->context());
}

CallbackCall::~CallbackCall()
{
    // The stack is restored while the lock is still held; after unlocking, another thread may be
    // using it.
    duk_set_top(m_context->context(), m_top);
    m_context->unlock();
}

duk_context* CallbackCall::context() const
{
    return m_context->context();
}

namespace
{

// Bundles what runPush needs, because duk_safe_call passes on a single pointer.
struct PushJob
{
    void (*push)(void*);
    void* data;
    int count;
};

duk_ret_t runPush(duk_context*, void* job_pointer)
{
    auto* job = static_cast<PushJob*>(job_pointer);
    job->push(job->data);
    // Tells duk_safe_call how many of the topmost values are results, so push must leave exactly
    // count of them.
    return job->count;
}

} // namespace

bool CallbackCall::pushProtected(int count, void (*push)(void*), void* data, const char* file, int line)
{
    if (count <= 0) {
        push(data);
        return true;
    }
    PushJob job{push, data, count};
    duk_context* c = m_context->context();
    // A failure also leaves count values: for 3, the error is at -3 and undefined fills -2 and -1.
    // The text is therefore read at -count.
    if (duk_safe_call(c, runPush, &job, 0, count) == DUK_EXEC_SUCCESS) {
        return true;
    }
    // [error undefined...]
    const std::string text = std::string("Callback arguments could not be pushed: ") +
                             duk_safe_to_string(c, -count);
    lyr::log::Log::ref()->critical(text.c_str(), file, line);
    return false;
}

int CallbackCall::call(const CompiledFunction& function, const char* file, int line, bool timed)
{
    const int result = function.call(m_context, m_top, timed);
    if (result == DUK_RET_TYPE_ERROR) {
        lyr::Maybe<lyr::String> text = m_context->errorOnStack(-1);
        if (text.exists()) {
            lyr::log::Log::ref()->critical(text.value().c_str(), file, line);
        }
    }
    return result;
}

lyr::db::Variant* Finalizer::getVariantToFinalize(duk_context* context)
{
    lyr::db::Variant* variant = nullptr;
    if (duk_is_object(context, 0)) {
        duk_get_prop_literal(context, 0, JSGLUE_VARIANT_PROPERTY);
        if (duk_is_pointer(context, -1)) {
            variant = static_cast<lyr::db::Variant*>(duk_get_pointer(context, -1));
        }
        duk_pop(context);
    }
    return variant;
}

bool Finalizer::release(duk_context* context, lyr::db::Variant* variant)
{
    // The context forgets the variant before deleting it, so a second release of the same pointer
    // returns false instead of deleting twice.
    auto* owner = dynamic_cast<Context*>(AbstractContext::getContext(context));
    if (!variant || !owner || !owner->releaseVariant(variant)) {
        return false;
    }
    if (duk_is_object(context, 0)) {
        duk_push_literal(context, JSGLUE_VARIANT_PROPERTY);
        duk_push_pointer(context, nullptr);
        // The property was defined as neither writable nor configurable, so an ordinary write
        // could not clear it; FORCE overrides that.
        duk_def_prop(context, 0, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    }
    return true;
}

duk_ret_t Finalizer::finalize(duk_context* context)
{
    release(context, getVariantToFinalize(context));
    return 0;
}

} // namespace jsglue
