#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/schemabinding.h"

#include "core/vector.h"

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
inline void registerSchemaBesideMethods(ClassBinding* binding, const lyr::db::schema::Schema* schema)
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
