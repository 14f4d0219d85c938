/*
 * Adapts native functions, function objects, member functions, constructors and data members to
 * the Callable interface, with the signature carried in template arguments. Each adapter answers
 * canBeCalled through a shared scoring helper, which reads and releases the arguments without
 * calling anything. Its _call reads `this` first where it needs one, then gathers the arguments in
 * a holder, runs the native code and pushes what that returned. A failed read raises the script
 * error and leaves by ArgumentException, so the native code is not entered with partial arguments.
 * The numbered aliases at the end spell out fixed argument counts of the same templates.
 */
#pragma once

#include "jsglue/callable.h"
#include "jsglue/values.h"

#include <functional>
#include <tuple>
#include <utility>

namespace jsglue
{

namespace internal
{

// Whether the value at index reads as T; what the reading built is released again.
template <typename T>
bool readable(Context* context, int index)
{
    // The value is really read, not just type-checked, so a conversion succeeds here exactly when
    // GetValue succeeds for the later call.
    Maybe<Bare<T>> value = GetValue<Bare<T>>::perform(context, index);
    const bool ok = value.exists();
    // Runs for a failed read too, so ReleaseValue has to accept a Maybe without a value.
    ReleaseValue<Bare<T>>::perform(value);
    return ok;
}

template <typename K>
bool thisReadable(Context* context)
{
    // `this` is not among the stack arguments, so it is pushed for the reading and popped again;
    // the scoring has to leave the stack as it found it for the next overload.
    duk_push_this(context->handle());
    const bool ok = readable<K>(context, -1);
    duk_pop(context->handle());
    return ok;
}

// The overload score: every argument is read, also after one failed.
template <bool HasThis, typename K, typename... A>
std::pair<int, bool> score(Context* context)
{
    constexpr int n = static_cast<int>(sizeof...(A));
    // The count must match exactly, neither fewer nor more. The top is compared before anything is
    // pushed, so it counts script arguments only. The -1 ranks below an overload of the right
    // count whose values all fail, which scores 0.
    if (context->getTop() != n) {
        return {-1, false};
    }
    int matched = 0;
    if constexpr (HasThis) {
        // A fitting `this` earns one point like an argument, so overloads that need different
        // `this` types can be told apart.
        matched += thisReadable<K>(context) ? 1 : 0;
    }
    // The fold over the comma operator runs left to right, which pairs the first type with index
    // 0, the second with index 1 and so on.
    int index = 0;
    ((matched += readable<A>(context, index++) ? 1 : 0), ...);
    // With `this` and two arguments, of which only the first argument fails, matched is 1 + 0 + 1
    // = 2 while 3 are needed, giving (2, false). If all read, the result is (3, true).
    return {matched, matched == n + (HasThis ? 1 : 0)};
}

/// `this` read as K; raises the this-type error and throws ArgumentException when it does not read.
template <typename K>
Maybe<K> readThis(Context* context)
{
    duk_push_this(context->handle());
    Maybe<K> self = GetValue<K>::perform(context, -1);
    // Popped before the check, so the stack is level on the failing path as well and the argument
    // indexes are not disturbed.
    duk_pop(context->handle());
    if (!self.exists()) {
        // The script error is raised first; the exception that follows carries no details and only
        // unwinds the native frames.
        context->throwInvalidTypeForThisError(typeName<K>());
        throw ArgumentException();
    }
    return self;
}

/// The arguments read in order; the first that does not read raises its type error and ends the call. Values
/// that native code did not take over (the call never happened) are released when the holder goes, also when a
/// later argument failed while the holder was being built.
template <typename... A>
class Arguments
{
public:
    // Reading happens in the constructor, so a holder that exists has all of its values, and apply
    // needs no further checks.
    explicit Arguments(Context* context) { read(context, std::index_sequence_for<A...>{}); }
    // Two holders with the same values would both release them.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    /// Calls f with the values read; from then on native code owns what they hold.
    template <typename F>
    decltype(auto) apply(F&& f)
    {
        // Set before the call and not after it: if f throws, it may already have taken over some
        // of the values, and releasing them here as well would free them twice.
        m_values.taken = true;
        return call(std::forward<F>(f), std::index_sequence_for<A...>{});
    }

private:
    // A member, so that its destructor runs when the constructor throws.
    struct Values
    {
        // When reading stops at the second of three arguments, the Arguments destructor does not
        // run because its constructor threw, but this member is complete and is destroyed. It then
        // releases the value already read.
        ~Values()
        {
            if (!taken) {
                release(std::index_sequence_for<A...>{});
            }
        }
        // Goes over every slot, including the one that failed and those not reached, which are
        // still as default-constructed.
        template <size_t... I>
        void release(std::index_sequence<I...>)
        {
            (ReleaseValue<Bare<A>>::perform(std::get<I>(values)), ...);
        }
        // The values are stored as Bare types even where the signature takes references; those
        // references point into this tuple, so the holder must outlive the native call.
        std::tuple<Maybe<Bare<A>>...> values;
        bool taken = false;
    };

    // The comma fold fixes the order, so the leftmost bad argument is the one reported. With no
    // arguments the fold is empty and context goes unused, hence the attribute.
    template <size_t... I>
    void read([[maybe_unused]] Context* context, std::index_sequence<I...>)
    {
        (readOne<I>(context), ...);
    }
    template <size_t I>
    void readOne(Context* context)
    {
        using T = Bare<std::tuple_element_t<I, std::tuple<A...>>>;
        // The result is stored before it is checked, so whatever the reading left behind is within
        // reach of the holder's release.
        auto& value = std::get<I>(m_values.values);
        value = GetValue<T>::perform(context, static_cast<int>(I));
        if (!value.exists()) {
            // Scripts see positions counted from 1: a failure at stack index 0 is reported as
            // argument 1.
            context->throwInvalidTypeError(static_cast<int>(I) + 1, typeName<T>());
            throw ArgumentException();
        }
    }
    template <typename F, size_t... I>
    decltype(auto) call(F&& f, std::index_sequence<I...>)
    {
        // The values are passed as lvalues of the holder, which is why the adapters' lambdas take
        // auto& and can hand them on to reference parameters.
        return f(std::get<I>(m_values.values).value()...);
    }

    Values m_values;
};

// Runs the native call and turns its outcome into the result count that _call must return.
template <typename R, typename F>
int pushResult(Context* context, F&& run)
{
    // A void call cannot be used as an argument expression, so the branch has to be chosen at
    // compile time.
    if constexpr (std::is_void_v<R>) {
        run();
        return 0;
    } else {
        // The call finishes before PushValue starts, so an exception from native code leaves no
        // half-made result on the stack.
        PushValue<Bare<R>>::perform(context, run());
        return 1;
    }
}

} // namespace internal

/// A function (a function object or a free function pointer, as Function) called with the script's arguments;
/// R is pushed (nothing for void).
template <typename Function, typename R, typename... A>
class FreeFunctionCallable : public FunctionCallable
{
public:
    // The function is taken by value and moved in; for a plain pointer the move is just a copy.
    explicit FreeFunctionCallable(Function f) : m_f(std::move(f)) {}
    int requiredArguments() override { return sizeof...(A); }
    // Copies the stored function, so each clone can be deleted on its own, as overload sets do
    // with what they own.
    Callable* clone() override { return new FreeFunctionCallable(m_f); }
    // void only fills the K slot: with HasThis false, the code that would read `this` is
    // discarded.
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<false, void, A...>(c); }
    int _call(Context* c) override
    {
        // args stays alive until the result has been pushed, so a returned reference to one of the
        // arguments is still valid when PushValue reads it.
        internal::Arguments<A...> args(c);
        // The explicit R keeps a reference result a reference; a deduced return type would drop it
        // and copy the object.
        return internal::pushResult<R>(c, [&]() -> R { return args.apply(m_f); });
    }

private:
    Function m_f;
};

// A keeps the parameter types as declared, references included; only the reading uses their Bare
// form.
template <typename R, typename... A>
using RetLambda = FreeFunctionCallable<std::function<R(A...)>, R, A...>;
template <typename... A>
using VoidLambda = RetLambda<void, A...>;
// Stores a raw function pointer instead of a std::function, so it suits free functions and lambdas
// without captures.
template <typename R, typename... A>
using RetFunction = FreeFunctionCallable<R (*)(A...), R, A...>;
template <typename... A>
using VoidFunction = RetFunction<void, A...>;

/// A function object R(K*, A...) called with `this` read as a K pointer.
template <typename R, typename K, typename... A>
class ThisRetLambda : public FunctionCallable
{
public:
    using Function = std::function<R(K*, A...)>;
    explicit ThisRetLambda(Function f) : m_f(std::move(f)) {}
    // `this` is not counted: a ThisRetLambda with K and two further types requires 2 arguments.
    int requiredArguments() override { return sizeof...(A); }
    Callable* clone() override { return new ThisRetLambda(m_f); }
    // With no arguments a fitting `this` gives (1, true) and an unfitting one (0, false).
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<true, K*, A...>(c); }
    int _call(Context* c) override
    {
        // `this` is read before the arguments, so a wrong `this` is reported first and no argument
        // values exist yet that would need releasing. The pointer is copied out before the
        // temporary Maybe ends.
        K* self = internal::readThis<K*>(c).value();
        internal::Arguments<A...> args(c);
        // The inner lambda puts self in front of the argument list, since apply passes on nothing
        // but the script's values.
        return internal::pushResult<R>(
            c, [&]() -> R { return args.apply([&](auto&... a) -> R { return m_f(self, a...); }); });
    }

private:
    Function m_f;
};

template <typename K, typename... A>
using ThisVoidLambda = ThisRetLambda<void, K, A...>;

/// A member function pointer M of B called on `this` read as a K pointer (K is B or derives from it).
template <typename K, typename B, typename R, typename M, typename... A>
class MethodCallable : public FunctionCallable
{
public:
    // M is the complete member pointer type, so this one class serves const and non-const methods
    // alike.
    explicit MethodCallable(M method) : m_method(method) {}
    int requiredArguments() override { return sizeof...(A); }
    Callable* clone() override { return new MethodCallable(m_method); }
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<true, K*, A...>(c); }
    int _call(Context* c) override
    {
        // The implicit conversion from K* to B* adjusts the address where B is not at the start of
        // K; it compiles only when B is K or an accessible, unambiguous base of it.
        B* self = internal::readThis<K*>(c).value();
        internal::Arguments<A...> args(c);
        // Calling through a member pointer still dispatches virtually, so an override in the
        // object's real class is the one that runs.
        return internal::pushResult<R>(
            c, [&]() -> R { return args.apply([&](auto&... a) -> R { return (self->*m_method)(a...); }); });
    }

private:
    M m_method;
};

template <typename K, typename R, typename... A>
using ThisRetMethod = MethodCallable<K, K, R, R (K::*)(A...), A...>;
template <typename K, typename... A>
using ThisVoidMethod = MethodCallable<K, K, void, void (K::*)(A...), A...>;
// const is part of a member pointer's type, so const methods need aliases of their own.
template <typename K, typename R, typename... A>
using ThisConstRetMethod = MethodCallable<K, K, R, R (K::*)(A...) const, A...>;
template <typename K, typename... A>
using ThisConstVoidMethod = MethodCallable<K, K, void, void (K::*)(A...) const, A...>;
// `this` is checked against K while the method belongs to B, so a method inherited from B is
// offered on K objects only.
template <typename K, typename B, typename R, typename... A>
using RebindedThisRetMethod = MethodCallable<K, B, R, R (B::*)(A...), A...>;
template <typename K, typename B, typename... A>
using RebindedThisVoidMethod = MethodCallable<K, B, void, void (B::*)(A...), A...>;
template <typename K, typename B, typename R, typename... A>
using RebindedThisConstRetMethod = MethodCallable<K, B, R, R (B::*)(A...) const, A...>;

/// Constructs a T from the arguments, by value (a wrapped copy) or on the heap (a wrapped pointer); the new
/// object inherits from the called function. Works with and without `new`.
template <bool OnHeap, typename T, typename... A>
class ConstructorCallable : public Callable
{
public:
    int requiredArguments() override { return sizeof...(A); }
    // The adapter has no state; what to construct is fixed by the template arguments, so a
    // default-made copy is equal to it.
    Callable* clone() override { return new ConstructorCallable(); }
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<false, void, A...>(c); }
    int _call(Context* c) override
    {
        // If T's constructor throws, the values count as taken already and the holder does not
        // release them.
        internal::Arguments<A...> args(c);
        if constexpr (OnHeap) {
            T* object = args.apply([](auto&... a) { return new T(a...); });
            PushValue<T*>::perform(c, object);
        } else {
            // The temporary T lives until the end of this statement, so it is pushed inside the
            // lambda rather than returned from it.
            args.apply([c](auto&... a) { PushValue<T>::perform(c, T(a...)); });
        }
        // Puts the called function on top and thereby moves the new object to -2, the index handed
        // to setWrappedPrototype.
        duk_push_current_function(c->handle());
        c->setWrappedPrototype(-2);
        return 1;
    }
};

template <typename T, typename... A>
using Constructor = ConstructorCallable<false, T, A...>;
template <typename T, typename... A>
using PtrConstructor = ConstructorCallable<true, T, A...>;

/// Reads a data member F, declared in D (K or a base of K), of `this` read as K (the object itself).
template <typename K, typename D, typename F>
class GetFieldFor : public FunctionCallable
{
public:
    explicit GetFieldFor(F D::*field) : m_field(field) {}
    int requiredArguments() override { return 0; }
    Callable* clone() override { return new GetFieldFor(m_field); }
    // Fits only a call without arguments, where the best score is (1, true).
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<true, K>(c); }
    int _call(Context* c) override
    {
        // Kept in a named local because object below refers to what it holds; the method adapters
        // can drop theirs after copying out a pointer.
        Maybe<K> self = internal::readThis<K>(c);
        // Converts K to its base D, the class the member pointer belongs to.
        D& object = self.value();
        PushValue<internal::Bare<F>>::perform(c, object.*m_field);
        return 1;
    }

private:
    F D::*m_field;
};

/// Writes a data member F, declared in D, of `this` read as K.
template <typename K, typename D, typename F>
class SetFieldFor : public FunctionCallable
{
public:
    explicit SetFieldFor(F D::*field) : m_field(field) {}
    int requiredArguments() override { return 1; }
    Callable* clone() override { return new SetFieldFor(m_field); }
    // `this` and the new value earn a point each, so a full fit is (2, true); a good `this` with
    // an unreadable value gives (1, false).
    std::pair<int, bool> canBeCalled(Context* c) override { return internal::score<true, K, F>(c); }
    int _call(Context* c) override
    {
        Maybe<K> self = internal::readThis<K>(c);
        // Read after `this` and before the write, so a value of the wrong type leaves the field
        // unchanged.
        internal::Arguments<F> args(c);
        D& object = self.value();
        // apply marks the value as taken, so what it holds is not released while the field may
        // still refer to it.
        args.apply([&](F& value) { object.*m_field = value; });
        // Zero results make the script see undefined.
        return 0;
    }

private:
    F D::*m_field;
};

// For members declared in K itself; the For variant names the declaring base D separately.
template <typename K, typename F>
using GetField = GetFieldFor<K, K, F>;
template <typename K, typename F>
using SetField = SetFieldFor<K, K, F>;

/// Builds a VoidLambda of the function object's arity.
struct make_lambda
{
    // Not a template, so a lambda without parameters converts to std::function here. The caller
    // receives a new object to own or to hand to an overload set.
    static Callable* from(std::function<void()> f) { return new VoidLambda<>(std::move(f)); }
    // A is deduced from the std::function type, so a lambda with parameters must be wrapped in a
    // std::function before it is passed.
    template <typename... A>
    static Callable* from(std::function<void(A...)> f)
    {
        return new VoidLambda<A...>(std::move(f));
    }
};

// Fixed-arity names of the families (the number is the count of script arguments).
template <typename R>
using RetLambda0 = RetLambda<R>;
// The result type is not counted: RetLambda1<int, double> is RetLambda<int, double>, which takes
// one double and pushes an int.
template <typename R, typename A1>
using RetLambda1 = RetLambda<R, A1>;
template <typename R, typename A1, typename A2>
using RetLambda2 = RetLambda<R, A1, A2>;
template <typename R, typename A1, typename A2, typename A3>
using RetLambda3 = RetLambda<R, A1, A2, A3>;
template <typename R, typename A1, typename A2, typename A3, typename A4>
using RetLambda4 = RetLambda<R, A1, A2, A3, A4>;
template <typename R, typename A1, typename A2, typename A3, typename A4, typename A5>
using RetLambda5 = RetLambda<R, A1, A2, A3, A4, A5>;
template <typename R, typename A1, typename A2, typename A3, typename A4, typename A5, typename A6>
using RetLambda6 = RetLambda<R, A1, A2, A3, A4, A5, A6>;
template <typename R, typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8, typename A9>
using RetLambda9 = RetLambda<R, A1, A2, A3, A4, A5, A6, A7, A8, A9>;
using VoidLambda0 = VoidLambda<>;
// Without a result type to name, the template arguments are just the script arguments:
// VoidLambda2<int, bool> requires 2.
template <typename A1>
using VoidLambda1 = VoidLambda<A1>;
template <typename A1, typename A2>
using VoidLambda2 = VoidLambda<A1, A2>;
template <typename A1, typename A2, typename A3>
using VoidLambda3 = VoidLambda<A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4>
using VoidLambda4 = VoidLambda<A1, A2, A3, A4>;
template <typename A1, typename A2, typename A3, typename A4, typename A5>
using VoidLambda5 = VoidLambda<A1, A2, A3, A4, A5>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6>
using VoidLambda6 = VoidLambda<A1, A2, A3, A4, A5, A6>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7>
using VoidLambda7 = VoidLambda<A1, A2, A3, A4, A5, A6, A7>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8>
using VoidLambda8 = VoidLambda<A1, A2, A3, A4, A5, A6, A7, A8>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8, typename A9>
using VoidLambda9 = VoidLambda<A1, A2, A3, A4, A5, A6, A7, A8, A9>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8, typename A9, typename A10>
using VoidLambda10 = VoidLambda<A1, A2, A3, A4, A5, A6, A7, A8, A9, A10>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8, typename A9, typename A10, typename A11>
using VoidLambda11 = VoidLambda<A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11>;
// Takes a pointer to a function without parameters, so the result type is the only template
// argument.
template <typename R>
using RetFunction0 = RetFunction<R>;
template <typename R, typename A1>
using RetFunction1 = RetFunction<R, A1>;
template <typename R, typename A1, typename A2>
using RetFunction2 = RetFunction<R, A1, A2>;
template <typename R, typename A1, typename A2, typename A3>
using RetFunction3 = RetFunction<R, A1, A2, A3>;
template <typename R, typename A1, typename A2, typename A3, typename A4>
using RetFunction4 = RetFunction<R, A1, A2, A3, A4>;
template <typename A1>
using VoidFunction1 = VoidFunction<A1>;
template <typename A1, typename A2>
using VoidFunction2 = VoidFunction<A1, A2>;
template <typename A1, typename A2, typename A3>
using VoidFunction3 = VoidFunction<A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4>
using VoidFunction4 = VoidFunction<A1, A2, A3, A4>;
template <typename A1, typename A2, typename A3, typename A4, typename A5>
using VoidFunction5 = VoidFunction<A1, A2, A3, A4, A5>;
template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6>
using VoidFunction6 = VoidFunction<A1, A2, A3, A4, A5, A6>;
// Neither R nor K counts towards the number; K is the type of `this`, and R comes first here.
template <typename R, typename K>
using ThisRetLambda0 = ThisRetLambda<R, K>;
template <typename R, typename K, typename A1>
using ThisRetLambda1 = ThisRetLambda<R, K, A1>;
template <typename R, typename K, typename A1, typename A2>
using ThisRetLambda2 = ThisRetLambda<R, K, A1, A2>;
template <typename K>
using ThisVoidLambda0 = ThisVoidLambda<K>;
template <typename K, typename A1>
using ThisVoidLambda1 = ThisVoidLambda<K, A1>;
template <typename K, typename A1, typename A2>
using ThisVoidLambda2 = ThisVoidLambda<K, A1, A2>;
template <typename K, typename A1, typename A2, typename A3>
using ThisVoidLambda3 = ThisVoidLambda<K, A1, A2, A3>;
template <typename K, typename A1, typename A2, typename A3, typename A4>
using ThisVoidLambda4 = ThisVoidLambda<K, A1, A2, A3, A4>;
template <typename K, typename A1, typename A2, typename A3, typename A4, typename A5>
using ThisVoidLambda5 = ThisVoidLambda<K, A1, A2, A3, A4, A5>;
// The order differs from the lambda family: K comes first and R second, so swapping a
// ThisRetLambda1 for a ThisRetMethod1 means exchanging the two.
template <typename K, typename R>
using ThisRetMethod0 = ThisRetMethod<K, R>;
template <typename K, typename R, typename A1>
using ThisRetMethod1 = ThisRetMethod<K, R, A1>;
template <typename K, typename R, typename A1, typename A2>
using ThisRetMethod2 = ThisRetMethod<K, R, A1, A2>;
template <typename K, typename R, typename A1, typename A2, typename A3>
using ThisRetMethod3 = ThisRetMethod<K, R, A1, A2, A3>;
template <typename K, typename R, typename A1, typename A2, typename A3, typename A4>
using ThisRetMethod4 = ThisRetMethod<K, R, A1, A2, A3, A4>;
template <typename K>
using ThisVoidMethod0 = ThisVoidMethod<K>;
template <typename K, typename A1>
using ThisVoidMethod1 = ThisVoidMethod<K, A1>;
template <typename K, typename A1, typename A2>
using ThisVoidMethod2 = ThisVoidMethod<K, A1, A2>;
template <typename K, typename A1, typename A2, typename A3>
using ThisVoidMethod3 = ThisVoidMethod<K, A1, A2, A3>;
template <typename K, typename A1, typename A2, typename A3, typename A4>
using ThisVoidMethod4 = ThisVoidMethod<K, A1, A2, A3, A4>;
template <typename K, typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7>
using ThisVoidMethod7 = ThisVoidMethod<K, A1, A2, A3, A4, A5, A6, A7>;
template <typename K, typename R>
using ThisConstRetMethod0 = ThisConstRetMethod<K, R>;
template <typename K, typename R, typename A1>
using ThisConstRetMethod1 = ThisConstRetMethod<K, R, A1>;
template <typename K>
using ThisConstVoidMethod0 = ThisConstVoidMethod<K>;
template <typename K, typename A1>
using ThisConstVoidMethod1 = ThisConstVoidMethod<K, A1>;
template <typename K, typename A1, typename A2>
using ThisConstVoidMethod2 = ThisConstVoidMethod<K, A1, A2>;
// K is the type `this` must read as, B the class that declares the method; the result type follows
// both.
template <typename K, typename B, typename R>
using RebindedThisRetMethod0 = RebindedThisRetMethod<K, B, R>;
template <typename K, typename B, typename R, typename A1>
using RebindedThisRetMethod1 = RebindedThisRetMethod<K, B, R, A1>;
template <typename K, typename B, typename R, typename A1, typename A2>
using RebindedThisRetMethod2 = RebindedThisRetMethod<K, B, R, A1, A2>;
template <typename K, typename B>
using RebindedThisVoidMethod0 = RebindedThisVoidMethod<K, B>;
template <typename K, typename B, typename A1>
using RebindedThisVoidMethod1 = RebindedThisVoidMethod<K, B, A1>;
template <typename K, typename B, typename A1, typename A2>
using RebindedThisVoidMethod2 = RebindedThisVoidMethod<K, B, A1, A2>;
template <typename K, typename B, typename R>
using RebindedThisConstRetMethod0 = RebindedThisConstRetMethod<K, B, R>;
template <typename K, typename B, typename R, typename A1>
using RebindedThisConstRetMethod1 = RebindedThisConstRetMethod<K, B, R, A1>;
// Constructs with T() when the script passes no arguments, and pushes the object by value.
template <typename T>
using Constructor0 = Constructor<T>;
template <typename T, typename A1>
using Constructor1 = Constructor<T, A1>;
template <typename T, typename A1, typename A2>
using Constructor2 = Constructor<T, A1, A2>;
template <typename T, typename A1, typename A2, typename A3>
using Constructor3 = Constructor<T, A1, A2, A3>;
template <typename T, typename A1, typename A2, typename A3, typename A4>
using Constructor4 = Constructor<T, A1, A2, A3, A4>;
template <typename T, typename A1, typename A2, typename A3, typename A4, typename A5, typename A6, typename A7, typename A8, typename A9, typename A10>
using Constructor10 = Constructor<T, A1, A2, A3, A4, A5, A6, A7, A8, A9, A10>;
// Same argument lists as the Constructor names, but T is created with new and pushed as a pointer,
// so T need not be copyable for this step.
template <typename T>
using PtrConstructor0 = PtrConstructor<T>;
template <typename T, typename A1>
using PtrConstructor1 = PtrConstructor<T, A1>;
template <typename T, typename A1, typename A2>
using PtrConstructor2 = PtrConstructor<T, A1, A2>;
template <typename T, typename A1, typename A2, typename A3>
using PtrConstructor3 = PtrConstructor<T, A1, A2, A3>;
template <typename T, typename A1, typename A2, typename A3, typename A4>
using PtrConstructor4 = PtrConstructor<T, A1, A2, A3, A4>;

} // namespace jsglue
