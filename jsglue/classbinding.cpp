#include "jsglue/classbinding.h"

#include "jsglue/callable.h"
#include "jsglue/context.h"

#include "log/log.h"

#include <algorithm>

namespace jsglue
{

namespace
{

MultiMethod* cloneOf(MultiMethod* method)
{
    return method ? static_cast<MultiMethod*>(method->clone()) : nullptr;
}

} // namespace

ClassBinding::ClassBinding(const ClassBinding& other)
    : m_prototype_function(other.m_prototype_function), m_parents(other.m_parents)
{
    copy(m_constructors, other.m_constructors);
    copy(m_methods, other.m_methods);
    for (const Property& property : other.m_properties) {
        m_properties.push_back({property.name, cloneOf(property.getter), cloneOf(property.setter)});
    }
}

ClassBinding::~ClassBinding()
{
    clear();
}

void ClassBinding::clear()
{
    for (Entry& entry : m_constructors) {
        delete entry.second;
    }
    for (Entry& entry : m_methods) {
        delete entry.second;
    }
    for (Property& property : m_properties) {
        delete property.getter;
        delete property.setter;
    }
    m_constructors.clear();
    m_methods.clear();
    m_properties.clear();
}

void ClassBinding::addConstructor(const std::string& name, Callable* c)
{
    insert(name, m_constructors, c);
}

void ClassBinding::addMethod(const std::string& name, Callable* c)
{
    insert(name, m_methods, c);
}

void ClassBinding::addAccessor(const std::string& name, Callable* getter, Callable* setter)
{
    insert(name, m_properties, getter, setter);
}

void ClassBinding::addParentBinding(ClassBinding* parent)
{
    if (!parent) {
        return;
    }
    m_parents.erase(std::remove(m_parents.begin(), m_parents.end(), parent), m_parents.end());
    m_parents.push_back(parent);
}

void ClassBinding::insert(const std::string& name, Entries& entries, Callable* c)
{
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == name; });
    if (it != entries.end()) {
        it->second->add(c);
        return;
    }
    auto* method = new MultiMethod();
    method->add(c);
    entries.emplace_back(name, method);
}

void ClassBinding::insert(const std::string& name, Properties& properties, Callable* getter, Callable* setter)
{
    auto it = std::find_if(properties.begin(), properties.end(),
                           [&](const Property& p) { return p.name == name; });
    if (it == properties.end()) {
        properties.push_back({name, nullptr, nullptr});
        it = properties.end() - 1;
    }
    if (getter) {
        if (!it->getter) {
            it->getter = new MultiMethod();
        }
        it->getter->add(getter);
    }
    if (setter) {
        if (!it->setter) {
            it->setter = new MultiMethod();
        }
        it->setter->add(setter);
    }
}

void ClassBinding::copy(Entries& destination, const Entries& source)
{
    for (const Entry& entry : source) {
        destination.emplace_back(entry.first, cloneOf(entry.second));
    }
}

void ClassBinding::wrapValue(Context* context)
{
    for (ClassBinding* parent : m_parents) {
        parent->wrapValue(context);
    }
    duk_context* c = context->context();
    for (const Entry& entry : m_methods) {
        duk_push_lstring(c, entry.first.data(), entry.first.size());
        context->pushCallable(entry.second, false, false);
        duk_put_prop(c, -3);
    }
    for (const Property& property : m_properties) {
        if (!property.getter && !property.setter) {
            continue;
        }
        duk_uint_t flags = DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE |
                           DUK_DEFPROP_FORCE;
        duk_push_lstring(c, property.name.data(), property.name.size());
        if (property.getter) {
            context->pushCallable(property.getter, false, true);
            flags |= DUK_DEFPROP_HAVE_GETTER;
        }
        if (property.setter) {
            context->pushCallable(property.setter, false, true);
            flags |= DUK_DEFPROP_HAVE_SETTER;
        }
        duk_def_prop(c, -2 - ((property.getter ? 1 : 0) + (property.setter ? 1 : 0)), flags);
    }
    if (!m_prototype_function.empty()) {
        if (duk_peval_lstring(c, m_prototype_function.data(), m_prototype_function.size()) == DUK_EXEC_SUCCESS) {
            duk_set_prototype(c, -2);
        } else {
            // The object keeps the prototype it has (its parents', else the plain one).
            const std::string text = "Prototype expression \"" + m_prototype_function +
                                     "\" failed: " + duk_safe_to_string(c, -1);
            lyr::log::Log::ref()->critical(text.c_str(), __FILE__, __LINE__);
            duk_pop(c);
        }
    }
}

} // namespace jsglue
