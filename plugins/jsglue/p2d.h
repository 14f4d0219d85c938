#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include "db/dbtypename.h"
#include "db/dbobject.h"
#include "p2d/forces.h"
#include "p2d/vectorgeometry.h"

#include <functional>
#include <type_traits>
#include <string>

namespace lyr::p2d
{
class World;
}

namespace lyr::jsglue
{

/// The physics and plane-geometry natives, class bindings and aliases, in registration order. The context's
/// script library (the namespaces `lyr` and `lyr.p2d`) must already be evaluated.
void exposeP2DScriptAPI(Context* context);

/// The geometry and vector natives with their aliases in `lyr` and `lyr.p2d`.
void exposeP2DGeometry(Context* context);
/// The infinite line binding, its natives and its snippet.
void exposeP2DInfiniteLine(Context* context);
/// The body binding, the listener natives and the body snippet.
void exposeP2DBody(Context* context);
/// The five force bindings, the value natives and the force snippets (`lyr.p2d.force`, `pnt`).
void exposeP2DForces(Context* context);
/// The weight binding, its natives and its snippet.
void exposeP2DWeight(Context* context);
/// The bounce solver binding, its rotation friction native and its snippet.
void exposeP2DBounceSolver(Context* context);
/// The base collision detector binding and the three detectors with their snippet.
void exposeP2DCollisionDetectors(Context* context);
/// The collision test binding, its native and its snippet.
void exposeP2DCollisionTest(Context* context);
/// The wall and walls bindings and their snippets.
void exposeP2DWalls(Context* context);
/// The world binding, `LyrP2DWorldAddHandler` and the world snippet.
void exposeP2DWorld(Context* context);
/// The four step-task natives and their snippet.
void exposeP2DStepTasks(Context* context);

namespace p2dapi
{

/// Builds T from the script's arguments through a function (by value, or on the heap for OnHeap); the new
/// object inherits from the called function, like the binding core's constructors.
template <bool OnHeap, typename T, typename... A>
class FactoryConstructor : public ::jsglue::Callable
{
public:
    using Made = std::conditional_t<OnHeap, T*, T>;
    using Function = std::function<Made(A...)>;
    explicit FactoryConstructor(Function f) : m_f(std::move(f)) {}
    int requiredArguments() override { return sizeof...(A); }
    ::jsglue::Callable* clone() override { return new FactoryConstructor(m_f); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override
    {
        return ::jsglue::internal::score<false, void, A...>(c);
    }
    int _call(::jsglue::Context* c) override
    {
        ::jsglue::internal::Arguments<A...> args(c);
        Made made = args.apply(m_f);
        ::jsglue::PushValue<Made>::perform(c, made);
        duk_push_current_function(c->handle());
        c->setWrappedPrototype(-2);
        return 1;
    }

private:
    Function m_f;
};

template <typename T, typename... A>
::jsglue::Callable* valueFactory(std::type_identity_t<std::function<T(A...)>> f)
{
    return new FactoryConstructor<false, T, A...>(std::move(f));
}
template <typename T, typename... A>
::jsglue::Callable* heapFactory(std::type_identity_t<std::function<T*(A...)>> f)
{
    return new FactoryConstructor<true, T, A...>(std::move(f));
}

/// A function of the script's arguments giving R (nothing for void).
template <typename R, typename... A>
::jsglue::Callable* fn(std::type_identity_t<std::function<R(A...)>> f)
{
    return new ::jsglue::RetLambda<R, A...>(std::move(f));
}
/// A function of `this` (a K) and the script's arguments.
template <typename R, typename K, typename... A>
::jsglue::Callable* method(std::type_identity_t<std::function<R(K*, A...)>> f)
{
    return new ::jsglue::ThisRetLambda<R, K, A...>(std::move(f));
}

/// Binds the method m (of K or a base of K) of no arguments, giving R, for objects read as K.
template <typename K, typename C, typename R>
    requires std::is_base_of_v<C, K>
void getter(::jsglue::ClassBinding* b, const char* name, R (C::*m)() const)
{
    b->addMethod(name, method<R, K>([m](K* o) { return (o->*m)(); }));
}
/// Binds the method m (of K or a base of K) of one argument, for objects read as K.
template <typename K, typename C, typename A>
    requires std::is_base_of_v<C, K>
void setter(::jsglue::ClassBinding* b, const char* name, void (C::*m)(A))
{
    using V = std::remove_cvref_t<A>;
    b->addMethod(name, method<void, K, V>([m](K* o, V value) { (o->*m)(value); }));
}

/// A multi-method of the given overloads, in order.
::jsglue::MultiMethod* overloads(std::initializer_list<::jsglue::Callable*> callables);

/// Adds the database object's members: setObjectName, objectName and the MajorId and MinorId properties (the
/// database object's own, even where the class hides them).
template <typename T>
void addObjectMembers(::jsglue::ClassBinding* binding)
{
    binding->addMethod("setObjectName", method<void, T, lyr::String>([](T* o, lyr::String name) {
        static_cast<lyr::db::Object*>(o)->setObjectName(name);
    }));
    binding->addMethod("objectName",
                       method<lyr::String, T>([](T* o) { return static_cast<lyr::db::Object*>(o)->objectName(); }));
    binding->addAccessor("MajorId", method<unsigned long long, T>([](T* o) { return o->majorId(); }),
                         method<void, T, unsigned long long>([](T* o, unsigned long long id) { o->setMajorId(id); }));
    binding->addAccessor("MinorId", method<unsigned long long, T>([](T* o) { return o->minorId(); }),
                         method<void, T, unsigned long long>([](T* o, unsigned long long id) { o->setMinorId(id); }));
}

/// Stores the binding under type_name with the global constructor name as its prototype expression.
void addBinding(Context* context, const std::string& type_name, const std::string& constructor,
                ::jsglue::ClassBinding* binding);

/// Wrapped objects inherit from their constructor function; this puts the constructor's `prototype` object
/// between the constructor and Function.prototype, so that they see what snippets put there (toString).
void linkPrototype(Context* context, const std::string& constructor);

/// Evaluates an alias snippet; a failure is logged and initialisation goes on.
void evalSnippet(Context* context, const std::string& code);

/// The mark of a world's step tasks: the world's address as the standard streams print a pointer, in
/// "lyr::p2d::WorldStepTask{m_world: ...}".
lyr::String stepTaskMark(const lyr::p2d::World* world);

} // namespace p2dapi
} // namespace lyr::jsglue

