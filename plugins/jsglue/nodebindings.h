#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/renderer.h"

#include "core/vector.h"
#include "db/dbtable.h"
#include "log/log.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace lyr::jsglue::nodebindings
{

/// A member function of B (K or a base of K) called on `this` read as a K pointer.
template <typename K, typename B, typename R, typename... A>
::jsglue::Callable* member(R (B::*m)(A...))
{
    return new ::jsglue::MethodCallable<K, B, R, R (B::*)(A...), A...>(m);
}
template <typename K, typename B, typename R, typename... A>
::jsglue::Callable* member(R (B::*m)(A...) const)
{
    return new ::jsglue::MethodCallable<K, B, R, R (B::*)(A...) const, A...>(m);
}

/// One overload of a member by its signature: pick<void(int, double)>(&T::f).
template <typename Signature, typename B>
constexpr Signature B::*pick(Signature B::*m)
{
    return m;
}

using Methods = std::initializer_list<std::pair<const char*, ::jsglue::Callable*>>;

/// Methods in order; a name given twice becomes one multi-method with the forms in that order.
inline void addMethods(::jsglue::ClassBinding* binding, Methods methods)
{
    for (const auto& [name, callable] : methods) {
        binding->addMethod(name, callable);
    }
}

/// Appends the context's scene node binding to the parents, so that nodes answer the scene node methods.
inline void addSceneNodeParent(Context* context, ::jsglue::ClassBinding* binding)
{
    binding->addParentBinding(context->getClassBinding("lyr::SceneNode"));
}

/// For natives that keep a plain pointer to a renderer argument (a scene's renderer, a tree or font link's): a
/// renderer scripts created among the arguments is kept alive by the holder's script value (`this`, or the first
/// argument of a plain function), so that it is not destroyed while that value lives.
class KeepsRendererArgumentsAlive : public ::jsglue::FunctionCallable
{
public:
    enum Holder
    {
        This,
        FirstArgument
    };
    explicit KeepsRendererArgumentsAlive(::jsglue::Callable* inner, Holder holder = This)
        : m_inner(inner), m_holder(holder)
    {
    }
    ~KeepsRendererArgumentsAlive() override { delete m_inner; }
    KeepsRendererArgumentsAlive(const KeepsRendererArgumentsAlive&) = delete;
    KeepsRendererArgumentsAlive& operator=(const KeepsRendererArgumentsAlive&) = delete;
    int requiredArguments() override { return m_inner->requiredArguments(); }
    ::jsglue::Callable* clone() override { return new KeepsRendererArgumentsAlive(m_inner->clone(), m_holder); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override { return m_inner->canBeCalled(c); }
    int _call(::jsglue::Context* c) override
    {
        duk_context* h = c->handle();
        const int arguments = duk_get_top(h);
        const int results = m_inner->_call(c);
        for (int i = m_holder == FirstArgument ? 1 : 0; i < arguments; ++i) {
            if (!duk_is_object(h, i) ||
                !::jsglue::GetValue<lyr::jsglue::Renderer*>::perform(c, i).valueOr(nullptr)) {
                continue;
            }
            if (m_holder == This) {
                duk_push_this(h);
            } else {
                duk_dup(h, 0);
            }
            if (duk_is_object(h, -1)) {
                duk_dup(h, i);
                duk_put_prop_literal(h, -2, "\x01renderer argument\x01");
            }
            duk_pop(h);
        }
        return results;
    }

private:
    ::jsglue::Callable* m_inner;
    Holder m_holder;
};

/// Whether a table scripts give a database object holds it (null does): a table that does not would never tell the
/// object it is gone, and adding or renaming the object reaches into it. Logs a refusal.
inline bool acceptsTable(const lyr::db::Table* table, const lyr::db::Object* object)
{
    if (!table || table->queryById(object->majorId(), object->minorId()) == object) {
        return true;
    }
    lyr::log::Log::ref()->warning("A database object can only be given a table that holds it", __FILE__, __LINE__);
    return false;
}

/// `setTable` of a database object class K for scripts: only a table that holds the object.
template <typename K>
::jsglue::Callable* tableSetter()
{
    return new ::jsglue::ThisVoidLambda<K, lyr::db::Table*>([](K* self, lyr::db::Table* table) {
        if (acceptsTable(table, self)) {
            self->setTable(table);
        }
    });
}

namespace internal
{
inline void collectMethodNames(const ::jsglue::ClassBinding* binding, std::set<std::string>& names)
{
    for (const auto& entry : binding->methods()) {
        names.insert(entry.first);
    }
    for (const ::jsglue::ClassBinding* parent : binding->parents()) {
        collectMethodNames(parent, names);
    }
}
} // namespace internal

/// One accessor per schema property (the schema's parents' too), except where the binding or one of its parents
/// has a method of that name: accessors decorate after methods, and "visible", "scene", "area" or "color" would
/// otherwise hide the methods scripts call.
inline void registerSchemaBesideMethods(::jsglue::ClassBinding* binding, const lyr::db::schema::Schema* schema)
{
    std::set<std::string> methods;
    internal::collectMethodNames(binding, methods);
    lyr::Vector<lyr::String> names;
    schema->getPropertyNames(names);
    for (const lyr::String& name : names) {
        if (methods.count(name) == 0) {
            binding->addAccessor(name, new Getter(name), new Setter(name));
        }
    }
}

} // namespace lyr::jsglue::nodebindings
