#pragma once

#include "jsglue/classbinding.h"
#include "jsglue/pointerset.h"

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "threads/mutex.h"
#include "threads/timer.h"

#include "duktape.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lyr::db
{
class Variant;
}
namespace lyr::os
{
class Clock;
}

namespace jsglue
{

class AbstractCallable;
class ClassBinding;

/// Kinds of script errors, numerically the interpreter's error codes.
enum class ErrorCodes
{
    Error = DUK_ERR_ERROR,
    EvalError = DUK_ERR_EVAL_ERROR,
    RangeError = DUK_ERR_RANGE_ERROR,
    ReferenceError = DUK_ERR_REFERENCE_ERROR,
    SyntaxError = DUK_ERR_SYNTAX_ERROR,
    TypeError = DUK_ERR_TYPE_ERROR,
    URIError = DUK_ERR_URI_ERROR
};

/// Thrown by the heap's fatal handler (an error raised outside every protected call, or an interpreter
/// failure). It is never turned into a script error: it unwinds to the native code that entered the heap.
class FatalError : public std::runtime_error
{
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

/// Hidden property naming the callable behind a script function made from a native callable (a literal, so that
/// the interpreter's literal cache spares interning it on every call).
#define JSGLUE_NATIVE_SIGNATURE_PROPERTY "\x01_____native_signature\x01"
/// Hidden property naming the lyr::db::Variant held by a wrapped native object.
#define JSGLUE_VARIANT_PROPERTY "\x01jsglue::Variant\x01"
extern const char* const native_signature_property;
extern const char* const variant_property;

/// The heap, the evaluation state and the time limit. Every entry into the heap (evaluation, stored
/// callback, native called by a script) holds the context's re-entrant lock. The holder of the lock owns the heap:
/// the current interpreter handle, the evaluation state and the time limit are its own, and a thread that gives
/// the lock up while it blocks (Unlocked) gets them back as they were.
class AbstractContext
{
public:
    AbstractContext();
    /// Contexts are not copyable: both throw std::logic_error.
    AbstractContext(const AbstractContext&);
    AbstractContext& operator=(const AbstractContext&);
    virtual ~AbstractContext();

    virtual void reset() = 0;
    /// Runs the callable (an AbstractCallable*) for the current native call; the result goes to the interpreter.
    virtual int call(void* callable) = 0;
    /// The interpreter handle in use: the heap's main thread, or the interpreter thread on which the lock's holder
    /// runs (a script thread, a native called on another interpreter thread). After initContextBeforeAccessing().
    virtual duk_context* context();
    virtual void throwInvalidArgumentCountError(int expected, int given);
    virtual void throwInvalidTypeError(int argument, const std::string& type_name);
    virtual void throwInvalidTypeForThisError(const std::string& type_name);
    virtual void throwCaughtException();
    virtual void throwFunctionCallShouldBeACalledOnlyAsConstructor();
    virtual void throwFunctionCallShouldNotBeCalledAsConstructor();
    virtual void initContextBeforeAccessing() {}
    virtual void startEvaluating() = 0;
    /// Milliseconds since the last startEvaluating().
    virtual double elapsedFromEvaluation() = 0;
    virtual void addCallableToSet(AbstractCallable* callable) = 0;

    /// The handle without the access hook, for the conversion and call paths that run inside the heap.
    duk_context* handle() const { return m_context; }

    /// The context owning the handle's heap (any thread of it).
    static AbstractContext* getContext(duk_context* handle);

    /// Number of values on the value stack.
    int getTop() const;

    /// Evaluates code without a file name. On success the result is on top (or popped when clean_heap);
    /// on failure error receives the error's stack text and only the error is popped. Never throws.
    bool eval(const std::string& code, bool clean_heap = true, lyr::String* error = nullptr);
    /// As eval, with file_name in error positions; clean_heap or failure empties the whole value stack.
    bool eval(const std::string& code, const std::string& file_name, bool clean_heap, lyr::String* error);
    /// Reads the file (bytes, CRLF folded) and evaluates it with its path as file name; false with an
    /// error text when it cannot be read.
    bool evalFile(const std::string& path, bool clean_heap = true, lyr::String* error = nullptr);

    /// Raises an error of the kind with message taken literally. During an evaluation it unwinds into the
    /// running script; otherwise the error object is left on the stack and the call returns.
    void throwError(const std::string& message, ErrorCodes kind = ErrorCodes::Error);

    /// Pushes a script function calling callable (own: the context deletes it at reset and destruction;
    /// attribute: it serves as a property getter or setter).
    void pushCallable(AbstractCallable* callable, bool own, bool attribute);
    /// Makes callable the global function name.
    void registerCallable(const std::string& name, AbstractCallable* callable, bool own);
    /// Makes a plain interpreter native the global function name (DUK_VARARGS for any number of arguments).
    void registerNativeFunction(const std::string& name, duk_c_function function, int argument_count);

    /// The time limit of evaluations (and of what runs inside one).
    void setMaximumExecutionTime(double ms) { m_maximum_execution_time = ms; }
    double maximumExecutionTime() const { return m_maximum_execution_time; }
    /// The time limit of a stored callback entered while no evaluation runs (pipeline steps, handlers, animation
    /// and collision callbacks, all run from the main loop, every frame): 1000 ms unless set.
    void setMaximumCallbackTime(double ms) { m_maximum_callback_time = ms; }
    double maximumCallbackTime() const { return m_maximum_callback_time; }
    /// True when a timed entry runs and its time is up.
    bool timeoutReached() const;

    /// Identifies the current heap among every heap the process made (a reset makes a new one).
    uint64_t heapSerial() const { return m_heap_serial; }
    /// Pushes the Function.prototype the heap was created with (what scripts assign to `Function` changes nothing).
    void pushFunctionPrototype(duk_context* handle) const;

    /// True while an evaluation runs (native errors then unwind into scripts).
    bool isEvaluating() const { return m_evaluating > 0; }
    /// True while an evaluation or a time-limited stored callback runs.
    bool isTimed() const { return m_timed > 0; }

    /// The lock every entry into the heap holds. Take it through lock() and unlock() (or Entry), never directly:
    /// the context counts its holder's acquisitions to give them all up while a native blocks.
    lyr::Mutex* mutex() const { return &m_mutex; }
    /// Takes the lock; the holder may take it again.
    void lock();
    /// Gives back one acquisition. The last one also runs, without the lock, what runWhenUnlocked put aside.
    void unlock();
    /// True when the calling thread holds the lock.
    bool holdsLock() const { return m_owner.load() == std::this_thread::get_id(); }
    /// Runs job once the calling thread has given the lock up entirely (at once when it does not hold it): a
    /// finalizer that must wait for another thread of the heap cannot wait while it holds the lock.
    void runWhenUnlocked(std::function<void()> job);
    /// True when the interpreter's periodic check should end the running script: the heap is being destroyed, or
    /// the lyr::Thread on which it runs was asked to stop.
    bool interruptRequested() const;

    /// Holds the lock and, when timed, puts the running code under the time limit; the limit starts only
    /// when no timed entry is already running, so nested entries never extend the outer one.
    class Entry
    {
    public:
        Entry(AbstractContext* context, bool timed, bool evaluating);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        AbstractContext* m_context;
        bool m_timed;
        bool m_evaluating;
    };

    /// Holds the lock for a native function called on handle, which is the handle in use while it runs.
    class NativeCall
    {
    public:
        NativeCall(AbstractContext* context, duk_context* handle);
        ~NativeCall();
        NativeCall(const NativeCall&) = delete;
        NativeCall& operator=(const NativeCall&) = delete;

    private:
        AbstractContext* m_owner;
        duk_context* m_previous;
    };

    /// For a native that blocks (waiting for a thread, a lock, a semaphore, a sleep): gives the heap and every
    /// acquisition of the lock up while it lives, so that other threads of the heap can run, and takes them back as
    /// they were (interpreter state, evaluation state, the time used so far; the blocked time does not count).
    /// Nothing when the calling thread does not hold the lock.
    class Unlocked
    {
    public:
        explicit Unlocked(AbstractContext* context);
        ~Unlocked();
        Unlocked(const Unlocked&) = delete;
        Unlocked& operator=(const Unlocked&) = delete;

    private:
        struct Held
        {
            duk_context* handle = nullptr;
            int evaluating = 0;
            int timed = 0;
            double elapsed = 0.0;
            double limit = 0.0;
        };
        AbstractContext* m_owner;
        Held m_held;
        int m_depth = 0;
        alignas(16) duk_thread_state m_state;  // the interpreter stores pointers in it
    };

    /// Enters the heap from a thread of its own (a script thread): holds the lock and runs on a new interpreter
    /// thread of the heap, with native errors raised into the script and no time limit. Refused (entered() false,
    /// nothing held) while the heap is being destroyed or when the calling lyr::Thread was asked to stop.
    class ThreadEntry
    {
    public:
        explicit ThreadEntry(AbstractContext* context);
        ~ThreadEntry();
        ThreadEntry(const ThreadEntry&) = delete;
        ThreadEntry& operator=(const ThreadEntry&) = delete;

        bool entered() const { return m_handle != nullptr; }
        duk_context* handle() const { return m_handle; }

    private:
        AbstractContext* m_owner;
        duk_context* m_handle = nullptr;
        duk_context* m_previous = nullptr;
        int m_evaluating = 0;
        int m_timed = 0;
    };

protected:
    /// Creates the heap with print and alert; the previous heap must be gone.
    void createHeap();
    /// Destroys the heap (finalizers of remaining objects run); nothing without one. Script threads inside the
    /// heap are interrupted and waited for first (the lock is given up meanwhile).
    void destroyHeap();

    /// The interpreter handle in use (see context()).
    duk_context* m_context = nullptr;
    /// The heap's main thread.
    duk_context* m_heap = nullptr;
    /// Set while the heap is being destroyed: running scripts are interrupted, script threads refused.
    std::atomic<bool> m_closing{false};

private:
    /// The end of both eval forms: the error text, and the stack cut back to cleaned_top on failure or when
    /// clean_heap is set.
    bool finishEvaluation(bool ok, bool clean_heap, int cleaned_top, lyr::String* error);

    /// Gives back one acquisition; the last runs the jobs put aside when run_jobs.
    void unlock(bool run_jobs);

    // The callables of the current heap's functions by their magic number less one (the signature property
    // names them too; a function past the last magic number is found by it alone).
    std::vector<AbstractCallable*> m_pushed_callables;
    friend duk_ret_t jsglue_context_invoke_wrapper(duk_context* handle);

    double m_maximum_execution_time = 30000.0;
    double m_maximum_callback_time = 1000.0;
    uint64_t m_heap_serial = 0;
    void* m_function_prototype = nullptr;  // kept in the heap stash
    // Guarded by m_mutex, like everything reached through the heap.
    int m_evaluating = 0;
    int m_timed = 0;
    double m_limit = 0.0;  // the limit of the outermost timed entry
    double m_elapsed_before = 0.0;  // time a timed entry used before it last took the heap back
    int m_lock_depth = 0;
    std::vector<std::function<void()>> m_jobs;
    mutable lyr::Mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    // Script threads inside the heap (blocked ones included).
    std::mutex m_threads_mutex;
    std::condition_variable m_threads_left;
    int m_threads_inside = 0;
};

/// The binding context: owned callables, class bindings, live variants of wrapped objects, the timer.
class Context : public AbstractContext
{
public:
    /// clock: where the evaluation timer reads time (null: the process default).
    explicit Context(const lyr::os::Clock* clock = nullptr);
    ~Context() override;

    /// Stores binding under name and makes its constructors global functions; false (binding left with the
    /// caller) when the name is already bound.
    virtual bool addClassBinding(const std::string& name, ClassBinding* binding);
    /// The binding stored under name, or null.
    ClassBinding* getClassBinding(const std::string& name) const;

    /// Pushes a new object wrapping variant (kept until its finalizer runs), with finalizer installed and the
    /// binding stored under type_name applied.
    void pushUntypedVariant(const std::string& type_name, lyr::db::Variant* variant, duk_c_function finalizer);
    template <typename T>
    void pushVariant(lyr::db::Variant* variant, duk_c_function finalizer);

    int call(void* callable) override;
    void startEvaluating() override;
    double elapsedFromEvaluation() override;
    void addCallableToSet(AbstractCallable* callable) override;
    /// Deletes owned callables and bindings, replaces the heap (finalizers run) and installs print and alert.
    void reset() override;

    /// The stack text (or own text) of the error object at index, left on the stack; empty for a non-error.
    lyr::Maybe<lyr::String> errorOnStack(int index) const;

    bool isLiveVariant(lyr::db::Variant* variant) const { return m_live_variants.contains(variant); }
    /// The variant of the wrapped object at index while it is live; null for anything else (a plain object, a
    /// wrapper whose value was finalized). Leaves the stack as it was.
    lyr::db::Variant* liveVariantAt(int index);
    /// Removes the variant from the live set and deletes it; false (nothing deleted) when it is not live.
    bool releaseVariant(lyr::db::Variant* variant);
    size_t liveVariantCount() const { return m_live_variants.size(); }
    size_t ownedCallableCount() const { return m_callables.size(); }

    /// Makes the wrapped object at index inherit from the object on top, which is popped: the object keeps the
    /// members its class binding gave it (constructors call it so that the new object inherits from them).
    void setWrappedPrototype(int index);

    /// What the last class binding applied during the current push left (ClassBinding's business).
    using Decorated = DecoratedObject;
    Decorated& lastDecorated() { return m_last_decorated; }

protected:
    /// The value-wrapping policy, run last for every pushed wrapped object (the object is on top); bound tells
    /// whether the binding of the variant's own type name was applied. Nothing by default.
    virtual void wrapValue(lyr::db::Variant* variant, bool bound);

private:
    void deleteCallablesAndBindings();
    void dropLiveVariants();
    /// Pushes the heap's one function object for finalizer (made on first use, kept in the stash).
    void pushFinalizer(duk_c_function finalizer);

    std::unordered_set<AbstractCallable*> m_callables;
    std::unordered_map<std::string, ClassBinding*> m_bindings;
    // Read on every read of a wrapped value.
    PointerSet<lyr::db::Variant> m_live_variants;
    // Finalizer function objects of the current heap (kept in its stash).
    std::unordered_map<duk_c_function, void*> m_finalizers;
    uint64_t m_finalizers_heap = 0;
    Decorated m_last_decorated;
    lyr::Timer m_timer;
};

/// The interpreter entry of script functions made from callables: finds the callable through the function's
/// hidden signature and the context through the heap, and returns what the callable's call returns.
duk_ret_t jsglue_context_invoke_wrapper(duk_context* handle);
/// The same for property getters and setters: drops the property key the interpreter passes last.
duk_ret_t jsglue_attribute_invoke_wrapper(duk_context* handle);

/// The interpreter's execution-timeout hook: true when the heap's context is timed and out of time.
bool ____check_timeout(void* user_data);

} // namespace jsglue

#include "db/dbtypename.h"

template <typename T>
void jsglue::Context::pushVariant(lyr::db::Variant* variant, duk_c_function finalizer)
{
    pushUntypedVariant(lyr::db::TypeName<T>::name(), variant, finalizer);
}
