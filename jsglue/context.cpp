#include "jsglue/context.h"

#include "jsglue/callable.h"
#include "jsglue/classbinding.h"
#include "jsglue/compiledfunction.h"

#include "db/dbvariant.h"
#include "log/log.h"
#include "threads/thread.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace jsglue
{

const char* const native_signature_property = JSGLUE_NATIVE_SIGNATURE_PROPERTY;
const char* const variant_property = JSGLUE_VARIANT_PROPERTY;

namespace
{

// Errors raised by the binding name this file and this line as their creation site.
const char* const error_file = "context.cpp";
constexpr int error_line = 172;

// The heap's fatal handler must never return into the interpreter: the error is logged and unwinds as a
// C++ exception to the native code that entered the heap.
void fatalHandler(void* /*user_data*/, const char* message)
{
    const std::string text = std::string("Script interpreter fatal error: ") + (message ? message : "unknown");
    lyr::log::Log::ref()->critical(text.c_str(), __FILE__, __LINE__);
    throw FatalError(text);
}

duk_ret_t printOrAlert(duk_context* context, FILE* stream)
{
    const duk_idx_t count = duk_get_top(context);
    duk_push_string(context, " ");
    duk_insert(context, 0);
    duk_join(context, count);
    std::fputs(duk_safe_to_string(context, -1), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    return 0;
}

duk_ret_t print(duk_context* context)
{
    return printOrAlert(context, stdout);
}

duk_ret_t alert(duk_context* context)
{
    return printOrAlert(context, stderr);
}

// Heap stash keys.
const char* const function_prototype_key = "jsglue.FunctionPrototype";
const char* const finalizers_key = "jsglue.finalizers";

// Makes the function on top reach what scripts add to its "prototype" object, also from objects that inherit
// from the function: a fresh object inheriting from the heap's own Function.prototype becomes both its
// "prototype" property and its prototype (call, apply and bind stay reachable). A plain object instead of a
// compiled empty function: compiling one each time cost most of a push. Nothing here reads what scripts can
// reassign, so it never raises.
void attachFunctionPrototype(duk_context* handle, const AbstractContext* context)
{
    duk_push_object(handle);
    context->pushFunctionPrototype(handle);
    duk_set_prototype(handle, -2);
    duk_push_literal(handle, "prototype");
    duk_dup(handle, -2);
    duk_def_prop(handle, -4,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                     DUK_DEFPROP_SET_CONFIGURABLE);
    duk_set_prototype(handle, -2);
}

duk_ret_t readStackText(duk_context* handle, void*)
{
    // [error] -> [text]
    if (duk_is_object(handle, -1) && duk_has_prop_string(handle, -1, "stack")) {
        duk_get_prop_string(handle, -1, "stack");
        duk_remove(handle, -2);
    }
    duk_to_string(handle, -1);
    return 1;
}

// The text of the value on top: its "stack" property when it is an object that has one, else the value itself.
// Reading "stack" can run a getter that throws, so it runs protected. Leaves the stack as it was.
lyr::String errorText(duk_context* handle)
{
    duk_dup_top(handle);
    lyr::String text;
    if (duk_safe_call(handle, readStackText, nullptr, 1, 1) == DUK_EXEC_SUCCESS) {
        text = duk_get_string(handle, -1);
    } else {
        text = duk_safe_to_string(handle, -1);
    }
    duk_pop(handle);
    return text;
}

} // namespace

duk_ret_t jsglue_context_invoke_wrapper(duk_context* handle)
{
    AbstractContext* context = AbstractContext::getContext(handle);
    if (!context) {
        return 0;
    }
    AbstractContext::NativeCall call(context, handle);
    // The function's magic number finds its callable without a property read.
    void* callable = nullptr;
    const duk_int_t magic = duk_get_current_magic(handle);
    if (magic > 0 && static_cast<size_t>(magic) <= context->m_pushed_callables.size()) {
        callable = context->m_pushed_callables[magic - 1];
    } else {
        duk_push_current_function(handle);
        duk_get_prop_literal(handle, -1, JSGLUE_NATIVE_SIGNATURE_PROPERTY);
        callable = duk_get_pointer(handle, -1);
        duk_pop_2(handle);
    }
    return callable ? context->call(callable) : 0;
}

duk_ret_t jsglue_attribute_invoke_wrapper(duk_context* handle)
{
    // Accessors get the property's key as an extra last argument; the callable sees only the real ones. A getter
    // or setter taken out and called directly has no key to drop.
    if (duk_get_top(handle) > 0) {
        duk_pop(handle);
    }
    return jsglue_context_invoke_wrapper(handle);
}

bool ____check_timeout(void* user_data)
{
    auto* context = static_cast<AbstractContext*>(user_data);
    return context && (context->timeoutReached() || context->interruptRequested());
}

AbstractContext::Entry::Entry(AbstractContext* context, bool timed, bool evaluating)
    : m_context(context), m_timed(timed), m_evaluating(evaluating)
{
    m_context->lock();
    if (m_timed && m_context->m_timed++ == 0) {
        // A callback entered outside every evaluation runs from the main loop: a runaway one must not cost the
        // whole evaluation limit on every frame.
        m_context->m_limit = m_evaluating || m_context->m_evaluating > 0 ? m_context->m_maximum_execution_time
                                                                          : m_context->m_maximum_callback_time;
        m_context->m_elapsed_before = 0.0;
        m_context->startEvaluating();
    }
    if (m_evaluating) {
        ++m_context->m_evaluating;
    }
}

AbstractContext::Entry::~Entry()
{
    if (m_evaluating) {
        --m_context->m_evaluating;
    }
    if (m_timed) {
        --m_context->m_timed;
    }
    m_context->unlock();
}

AbstractContext::NativeCall::NativeCall(AbstractContext* context, duk_context* handle) : m_owner(context)
{
    m_owner->lock();
    m_previous = m_owner->m_context;
    m_owner->m_context = handle;
}

AbstractContext::NativeCall::~NativeCall()
{
    m_owner->m_context = m_previous;
    m_owner->unlock();
}

AbstractContext::Unlocked::Unlocked(AbstractContext* context) : m_owner(context->holdsLock() ? context : nullptr)
{
    if (!m_owner) {
        return;
    }
    AbstractContext* c = m_owner;
    m_held.handle = c->m_context;
    m_held.evaluating = c->m_evaluating;
    m_held.timed = c->m_timed;
    if (c->m_timed > 0) {
        m_held.elapsed = c->m_elapsed_before + c->elapsedFromEvaluation();
        m_held.limit = c->m_limit;
    }
    if (m_held.handle) {
        duk_suspend(m_held.handle, &m_state);
    }
    c->m_context = c->m_heap;
    c->m_evaluating = 0;
    c->m_timed = 0;
    c->m_elapsed_before = 0.0;
    m_depth = c->m_lock_depth;
    c->m_lock_depth = 0;
    c->m_owner.store(std::thread::id());
    c->m_mutex.unlock();
}

AbstractContext::Unlocked::~Unlocked()
{
    if (!m_owner) {
        return;
    }
    AbstractContext* c = m_owner;
    c->m_mutex.lock();
    c->m_owner.store(std::this_thread::get_id());
    c->m_lock_depth = m_depth;
    c->m_context = m_held.handle;
    c->m_evaluating = m_held.evaluating;
    c->m_timed = m_held.timed;
    if (m_held.timed > 0) {
        c->startEvaluating();
        c->m_elapsed_before = m_held.elapsed;
        c->m_limit = m_held.limit;
    }
    if (m_held.handle) {
        duk_resume(m_held.handle, &m_state);
    }
}

namespace
{

// The heap stash key under which a script thread's interpreter thread is kept while it runs.
std::string threadKey(const void* entry)
{
    char key[48];
    std::snprintf(key, sizeof key, "lyr.thread.%p", entry);
    return key;
}

duk_ret_t pushThread(duk_context* handle, void* entry)
{
    duk_push_heap_stash(handle);
    duk_push_thread(handle);
    duk_dup_top(handle);
    duk_put_prop_string(handle, -3, threadKey(entry).c_str());
    duk_remove(handle, -2);
    return 1;
}

duk_ret_t dropThread(duk_context* handle, void* entry)
{
    duk_push_heap_stash(handle);
    duk_del_prop_string(handle, -1, threadKey(entry).c_str());
    return 0;
}

} // namespace

AbstractContext::ThreadEntry::ThreadEntry(AbstractContext* context) : m_owner(context)
{
    context->lock();
    duk_context* heap = context->m_heap;
    if (!heap || context->interruptRequested()) {
        context->unlock(false);
        m_owner = nullptr;
        return;
    }
    // Created through the heap's main thread; the heap stash keeps it alive until the entry ends.
    if (duk_safe_call(heap, pushThread, this, 0, 1) == DUK_EXEC_SUCCESS) {
        m_handle = duk_get_context(heap, -1);
    }
    duk_pop(heap);
    if (!m_handle) {
        context->unlock(false);
        m_owner = nullptr;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(context->m_threads_mutex);
        ++context->m_threads_inside;
    }
    m_previous = context->m_context;
    m_evaluating = context->m_evaluating;
    m_timed = context->m_timed;
    context->m_context = m_handle;
    context->m_evaluating = 1;
    context->m_timed = 0;
}

AbstractContext::ThreadEntry::~ThreadEntry()
{
    if (!m_owner) {
        return;
    }
    AbstractContext* c = m_owner;
    c->m_context = m_previous;
    c->m_evaluating = m_evaluating;
    c->m_timed = m_timed;
    duk_safe_call(c->m_heap, dropThread, this, 0, 1);
    duk_pop(c->m_heap);
    {
        std::lock_guard<std::mutex> guard(c->m_threads_mutex);
        --c->m_threads_inside;
    }
    c->m_threads_left.notify_all();
    // The jobs put aside may wait for this very thread: another holder runs them.
    c->unlock(false);
}

void AbstractContext::lock()
{
    if (holdsLock()) {
        ++m_lock_depth;
        return;
    }
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id());
    m_lock_depth = 1;
}

void AbstractContext::unlock()
{
    unlock(true);
}

void AbstractContext::unlock(bool run_jobs)
{
    if (--m_lock_depth > 0) {
        return;
    }
    std::vector<std::function<void()>> jobs;
    if (run_jobs) {
        jobs.swap(m_jobs);
    }
    m_owner.store(std::thread::id());
    m_mutex.unlock();
    for (auto& job : jobs) {
        job();
    }
}

void AbstractContext::runWhenUnlocked(std::function<void()> job)
{
    if (holdsLock()) {
        m_jobs.push_back(std::move(job));
    } else {
        job();
    }
}

bool AbstractContext::interruptRequested() const
{
    return m_closing.load() || lyr::Thread::currentStopRequested();
}

AbstractContext::AbstractContext()
{
    createHeap();
}

AbstractContext::AbstractContext(const AbstractContext&)
{
    throw std::logic_error("jsglue::AbstractContext is non-copyable!");
}

AbstractContext& AbstractContext::operator=(const AbstractContext&)
{
    throw std::logic_error("jsglue::AbstractContext is non-copyable!");
}

AbstractContext::~AbstractContext()
{
    destroyHeap();
}

void AbstractContext::createHeap()
{
    static std::atomic<uint64_t> serials{0};
    m_heap = m_context = duk_create_heap(nullptr, nullptr, nullptr, this, fatalHandler);
    if (!m_context) {
        throw std::runtime_error("cannot create a script heap");
    }
    m_heap_serial = ++serials;
    m_pushed_callables.clear();
    // Before any script runs: natives made later never read the global `Function`, which scripts may replace.
    duk_push_heap_stash(m_context);
    duk_get_global_literal(m_context, "Function");
    duk_get_prop_literal(m_context, -1, "prototype");
    m_function_prototype = duk_get_heapptr(m_context, -1);
    duk_put_prop_string(m_context, -3, function_prototype_key);
    duk_pop_2(m_context);
    registerNativeFunction("print", print, DUK_VARARGS);
    registerNativeFunction("alert", alert, DUK_VARARGS);
}

void AbstractContext::destroyHeap()
{
    if (!m_heap) {
        return;
    }
    // Script threads still inside are interrupted (or refused at their entry) and waited for: their
    // interpreter threads belong to this heap. Set before taking the lock, which a running one holds.
    m_closing = true;
    lock();
    bool inside = false;
    {
        std::lock_guard<std::mutex> guard(m_threads_mutex);
        inside = m_threads_inside > 0;
    }
    if (inside) {
        Unlocked unlocked(this);
        std::unique_lock<std::mutex> guard(m_threads_mutex);
        m_threads_left.wait(guard, [this] { return m_threads_inside == 0; });
    }
    duk_destroy_heap(m_heap);
    m_heap = m_context = nullptr;
    m_closing = false;
    unlock();
}

void AbstractContext::pushFunctionPrototype(duk_context* handle) const
{
    duk_push_heapptr(handle, m_function_prototype);
}

duk_context* AbstractContext::context()
{
    initContextBeforeAccessing();
    return m_context;
}

AbstractContext* AbstractContext::getContext(duk_context* handle)
{
    duk_memory_functions functions;
    duk_get_memory_functions(handle, &functions);
    return static_cast<AbstractContext*>(functions.udata);
}

int AbstractContext::getTop() const
{
    return duk_get_top(m_context);
}

bool AbstractContext::eval(const std::string& code, bool clean_heap, lyr::String* error)
{
    Entry entry(this, true, true);
    duk_context* c = m_context;
    const int top = duk_get_top(c);
    bool ok = duk_pcompile_lstring(c, DUK_COMPILE_EVAL, code.data(), code.size()) == DUK_EXEC_SUCCESS;
    if (ok) {
        duk_push_global_object(c);
        ok = duk_pcall_method(c, 0) == DUK_EXEC_SUCCESS;
    }
    // The plain form drops only its own result or error.
    return finishEvaluation(ok, clean_heap, top, error);
}

bool AbstractContext::eval(const std::string& code, const std::string& file_name, bool clean_heap,
                           lyr::String* error)
{
    Entry entry(this, true, true);
    duk_context* c = m_context;
    duk_push_lstring(c, file_name.data(), file_name.size());
    bool ok = duk_pcompile_lstring_filename(c, DUK_COMPILE_EVAL, code.data(), code.size()) == DUK_EXEC_SUCCESS;
    if (ok) {
        duk_push_global_object(c);
        ok = duk_pcall_method(c, 0) == DUK_EXEC_SUCCESS;
    }
    // The file-name form empties the whole stack.
    return finishEvaluation(ok, clean_heap, 0, error);
}

bool AbstractContext::finishEvaluation(bool ok, bool clean_heap, int cleaned_top, lyr::String* error)
{
    if (ok) {
        if (error) {
            error->clear();
        }
        if (clean_heap) {
            duk_set_top(m_context, cleaned_top);
        }
        return true;
    }
    if (error) {
        *error = errorText(m_context);
    }
    duk_set_top(m_context, cleaned_top);
    return false;
}

bool AbstractContext::evalFile(const std::string& path, bool clean_heap, lyr::String* error)
{
    std::string code;
    bool read = false;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream buffer;
        if (stream && (buffer << stream.rdbuf())) {
            code = buffer.str();
            read = true;
        } else {
            read = stream && stream.peek() == std::char_traits<char>::eof();  // an empty file
        }
    }
    if (!read) {
        if (error) {
            *error = lyr::String("Cannot read script file: ") + path;
        }
        return false;
    }
    std::string folded;
    folded.reserve(code.size());
    for (size_t i = 0; i < code.size(); ++i) {
        if (!(code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n')) {
            folded.push_back(code[i]);
        }
    }
    return eval(folded, path, clean_heap, error);
}

void AbstractContext::throwError(const std::string& message, ErrorCodes kind)
{
    duk_context* c = m_context;
    // The message is pushed as an argument of "%s", never used as a format.
    duk_push_error_object_raw(c, static_cast<duk_errcode_t>(kind), error_file, error_line, "%s", message.c_str());
    if (m_evaluating > 0) {
        duk_throw(c);
    }
}

void AbstractContext::throwInvalidArgumentCountError(int expected, int given)
{
    throwError("Function expects " + std::to_string(expected) + " arguments, but " + std::to_string(given) +
                   " given",
               ErrorCodes::Error);
}

void AbstractContext::throwInvalidTypeError(int argument, const std::string& type_name)
{
    const std::string n = std::to_string(argument);
    throwError("Invalid type passed for argument #" + n + ". Argument #" + n + " must have type " + type_name,
               ErrorCodes::TypeError);
}

void AbstractContext::throwInvalidTypeForThisError(const std::string& type_name)
{
    throwError("Invalid type passed as this. Current object must have type " + type_name, ErrorCodes::TypeError);
}

void AbstractContext::throwCaughtException()
{
    throwError("Caught exception while calling function", ErrorCodes::Error);
}

void AbstractContext::throwFunctionCallShouldBeACalledOnlyAsConstructor()
{
    throwError("Function should be called only as constructor", ErrorCodes::Error);
}

void AbstractContext::throwFunctionCallShouldNotBeCalledAsConstructor()
{
    throwError("Function should not be called as constructor", ErrorCodes::Error);
}

void AbstractContext::pushCallable(AbstractCallable* callable, bool own, bool attribute)
{
    if (own) {
        addCallableToSet(callable);
    }
    duk_context* c = m_context;
    duk_push_c_function(c, attribute ? jsglue_attribute_invoke_wrapper : jsglue_context_invoke_wrapper,
                        DUK_VARARGS);
    if (m_pushed_callables.size() < 32767) {
        m_pushed_callables.push_back(callable);
        duk_set_magic(c, -1, static_cast<duk_int_t>(m_pushed_callables.size()));
    }
    duk_push_literal(c, JSGLUE_NATIVE_SIGNATURE_PROPERTY);
    duk_push_pointer(c, callable);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                     DUK_DEFPROP_HAVE_CONFIGURABLE);
    attachFunctionPrototype(c, this);
}

void AbstractContext::registerCallable(const std::string& name, AbstractCallable* callable, bool own)
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    pushCallable(callable, own, false);
    duk_put_prop_lstring(c, -2, name.data(), name.size());
    duk_pop(c);
}

void AbstractContext::registerNativeFunction(const std::string& name, duk_c_function function,
                                             int argument_count)
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    duk_push_c_function(c, function, argument_count);
    attachFunctionPrototype(c, this);
    duk_put_prop_lstring(c, -2, name.data(), name.size());
    duk_pop(c);
}

bool AbstractContext::timeoutReached() const
{
    return m_timed > 0 &&
           m_elapsed_before + const_cast<AbstractContext*>(this)->elapsedFromEvaluation() >= m_limit;
}

Context::Context(const lyr::os::Clock* clock) : m_timer(clock)
{
}

Context::~Context()
{
    // The heap goes first: finalizers and script code that run while it is destroyed may still reach natives
    // whose callables and bindings are deleted below.
    destroyHeap();
    dropLiveVariants();
    deleteCallablesAndBindings();
}

void Context::deleteCallablesAndBindings()
{
    for (AbstractCallable* callable : m_callables) {
        delete callable;
    }
    m_callables.clear();
    for (auto& [name, binding] : m_bindings) {
        delete binding;
    }
    m_bindings.clear();
}

void Context::dropLiveVariants()
{
    // The heap's destruction ran every pending finalizer; anything left had no script object any more.
    for (lyr::db::Variant* variant : m_live_variants.members()) {
        delete variant;
    }
    m_live_variants.clear();
}

void Context::reset()
{
    m_closing = true;  // before the lock, which a running script thread holds
    Entry entry(this, false, false);
    destroyHeap();
    dropLiveVariants();
    m_last_decorated = Decorated();
    deleteCallablesAndBindings();
    createHeap();
    initContextBeforeAccessing();
}

bool Context::addClassBinding(const std::string& name, ClassBinding* binding)
{
    if (!binding || m_bindings.count(name)) {
        return false;
    }
    m_bindings.emplace(name, binding);
    for (const auto& [constructor, method] : binding->constructors()) {
        registerCallable(constructor, method, false);
    }
    return true;
}

ClassBinding* Context::getClassBinding(const std::string& name) const
{
    auto it = m_bindings.find(name);
    return it == m_bindings.end() ? nullptr : it->second;
}

void Context::pushFinalizer(duk_c_function finalizer)
{
    duk_context* c = m_context;
    if (m_finalizers_heap != heapSerial()) {
        m_finalizers.clear();
        m_finalizers_heap = heapSerial();
    }
    auto it = m_finalizers.find(finalizer);
    if (it != m_finalizers.end()) {
        duk_push_heapptr(c, it->second);
        return;
    }
    // One function object per finalizer and heap, shared by every object it finalizes; the stash keeps it.
    duk_push_c_function(c, finalizer, 2);
    duk_push_heap_stash(c);
    if (!duk_get_prop_string(c, -1, finalizers_key)) {
        duk_pop(c);
        duk_push_array(c);
        duk_dup_top(c);
        duk_put_prop_string(c, -3, finalizers_key);
    }
    duk_dup(c, -3);
    duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(duk_get_length(c, -2)));
    duk_pop_2(c);
    m_finalizers.emplace(finalizer, duk_get_heapptr(c, -1));
}

void Context::pushUntypedVariant(const std::string& type_name, lyr::db::Variant* variant,
                                 duk_c_function finalizer)
{
    duk_context* c = m_context;
    m_last_decorated = Decorated();
    duk_push_object(c);
    duk_push_literal(c, JSGLUE_VARIANT_PROPERTY);
    duk_push_pointer(c, variant);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                     DUK_DEFPROP_HAVE_CONFIGURABLE | DUK_DEFPROP_FORCE);
    m_live_variants.insert(variant);
    pushFinalizer(finalizer);
    duk_set_finalizer(c, -2);
    bool bound = false;
    if (ClassBinding* binding = getClassBinding(type_name)) {
        binding->wrapValue(this);
        bound = true;
    }
    wrapValue(variant, bound);
}

void Context::wrapValue(lyr::db::Variant*, bool)
{
}

lyr::db::Variant* Context::liveVariantAt(int index)
{
    duk_context* c = m_context;
    if (!duk_is_object(c, index)) {
        return nullptr;
    }
    duk_get_prop_literal(c, index, JSGLUE_VARIANT_PROPERTY);
    auto* variant = static_cast<lyr::db::Variant*>(duk_get_pointer(c, -1));
    duk_pop(c);
    // A wrapper whose value was finalized (its finalizer called by hand, or its hidden property copied to an
    // object that outlived it) points at freed memory.
    return m_live_variants.contains(variant) ? variant : nullptr;
}

void Context::setWrappedPrototype(int index)
{
    ClassBinding::setPrototype(this, index);
}

bool Context::releaseVariant(lyr::db::Variant* variant)
{
    if (!variant || !m_live_variants.erase(variant)) {
        return false;
    }
    delete variant;
    return true;
}

int Context::call(void* callable)
{
    return static_cast<Callable*>(static_cast<AbstractCallable*>(callable))->call(this);
}

void Context::startEvaluating()
{
    m_timer.start();
}

double Context::elapsedFromEvaluation()
{
    m_timer.stop();
    return m_timer.elapsed();
}

void Context::addCallableToSet(AbstractCallable* callable)
{
    if (callable) {
        m_callables.insert(callable);
    }
}

lyr::Maybe<lyr::String> Context::errorOnStack(int index) const
{
    lyr::Maybe<lyr::String> result;
    duk_context* c = m_context;
    if (duk_get_error_code(c, index) == 0) {
        return result;
    }
    duk_dup(c, index);
    result.setValue(errorText(c));
    duk_pop(c);
    return result;
}

} // namespace jsglue
