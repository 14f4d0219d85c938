#include "jsglue/classbinding.h"

#include "jsglue/callable.h"
#include "jsglue/context.h"

#include "log/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <unordered_set>

namespace jsglue
{

namespace
{

MultiMethod* cloneOf(MultiMethod* method)
{
    return method ? static_cast<MultiMethod*>(method->clone()) : nullptr;
}

// Any change of any binding: what heaps keep of every binding is made again (bindings change while they are set
// up, before scripts run).
std::atomic<uint64_t> generation{1};
std::atomic<uint64_t> serials{0};

uint64_t nextSerial()
{
    return ++serials;
}

// Methods objects a binding keeps per heap, one per prototype value met; the oldest goes when a further one is
// needed.
constexpr size_t MaxLayers = 8;

bool isIdentifier(const std::string& part)
{
    static const std::unordered_set<std::string> reserved = {
        "break",   "case",     "catch",  "class",      "const",     "continue", "debugger", "default",
        "delete",  "do",       "else",   "enum",       "export",    "extends",  "false",    "finally",
        "for",     "function", "if",     "import",     "in",        "instanceof", "new",    "null",
        "return",  "super",    "switch", "this",       "throw",     "true",     "try",      "typeof",
        "var",     "void",     "while",  "with",       "yield",     "let",      "static",   "implements",
        "interface", "package", "private", "protected", "public"};
    if (part.empty() || std::isdigit(static_cast<unsigned char>(part[0]))) {
        return false;
    }
    for (char ch : part) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '$') {
            return false;
        }
    }
    return reserved.count(part) == 0;
}

// The names of a dotted path of identifiers ("lyr.Sprite2D"), or nothing for any other expression.
std::vector<std::string> dottedPath(const std::string& expression)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = expression.find('.', start);
        parts.push_back(expression.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!isIdentifier(parts.back())) {
            return {};
        }
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Reads a dotted path from the global object as evaluating it would: an undeclared first name is a
// ReferenceError, a property of undefined a TypeError. Getters may run, so it runs protected.
duk_ret_t readPath(duk_context* handle, void* path_pointer)
{
    const auto& path = *static_cast<const std::vector<std::string>*>(path_pointer);
    duk_push_global_object(handle);
    for (size_t i = 0; i < path.size(); ++i) {
        const std::string& part = path[i];
        if (!duk_get_prop_lstring(handle, -1, part.data(), part.size()) && i == 0 &&
            !duk_has_prop_lstring(handle, -2, part.data(), part.size())) {
            duk_error(handle, DUK_ERR_REFERENCE_ERROR, "identifier '%s' undefined", part.c_str());
        }
        duk_remove(handle, -2);
    }
    return 1;
}

constexpr duk_uint_t MethodFlags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                                   DUK_DEFPROP_SET_CONFIGURABLE;

} // namespace

// What a binding keeps in one heap: its script functions (made once), the flattened member tables, and the
// methods objects. Every value it names by address is held by the binding's entry in the heap stash.
struct ClassBinding::Shared
{
    struct Expression
    {
        std::string text;
        std::vector<std::string> path;  // empty: evaluated as script text
    };
    struct Method
    {
        std::string text;
        void* name = nullptr;
        void* function = nullptr;
        bool own = false;  // defined on every object instead
    };
    struct Accessor
    {
        std::string text;
        void* name = nullptr;
        void* getter = nullptr;
        void* setter = nullptr;
    };
    struct Layer
    {
        void* prototype = nullptr;
        void* methods = nullptr;
    };

    uint64_t heap = 0;
    uint64_t generation = 0;
    std::string key;  // of the stash entry: an array, layers at 0 .. MaxLayers - 1, then functions and names
    std::vector<const ClassBinding*> order;  // application order: parents first (theirs before them), then this
    std::vector<uint64_t> contents;          // of each binding in order, when the tables were made
    std::vector<Expression> expressions;
    std::vector<Method> methods;
    std::vector<Accessor> accessors;
    std::vector<Layer> layers;
    size_t oldest_layer = 0;
};

ClassBinding::ClassBinding() : m_contents(nextSerial())
{
}

ClassBinding::ClassBinding(const ClassBinding& other)
    : m_prototype_function(other.m_prototype_function), m_parents(other.m_parents), m_contents(other.m_contents)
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

void ClassBinding::changed()
{
    m_contents = nextSerial();
    ++generation;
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
    changed();
}

void ClassBinding::addConstructor(const std::string& name, Callable* c)
{
    insert(name, m_constructors, c);
}

void ClassBinding::addMethod(const std::string& name, Callable* c)
{
    insert(name, m_methods, c);
    changed();
}

void ClassBinding::addAccessor(const std::string& name, Callable* getter, Callable* setter)
{
    insert(name, m_properties, getter, setter);
    changed();
}

void ClassBinding::setPrototypeFunction(const std::string& expression)
{
    m_prototype_function = expression;
    changed();
}

void ClassBinding::addParentBinding(ClassBinding* parent)
{
    if (!parent) {
        return;
    }
    m_parents.erase(std::remove(m_parents.begin(), m_parents.end(), parent), m_parents.end());
    m_parents.push_back(parent);
    changed();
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

namespace
{

void flatten(const ClassBinding* binding, std::vector<const ClassBinding*>& order,
             std::vector<const ClassBinding*>& path)
{
    if (std::find(path.begin(), path.end(), binding) != path.end()) {
        return;  // a binding that is its own ancestor adds nothing more
    }
    path.push_back(binding);
    for (const ClassBinding* parent : binding->parents()) {
        flatten(parent, order, path);
    }
    path.pop_back();
    order.push_back(binding);
}

} // namespace

ClassBinding::Shared& ClassBinding::shared(Context* context)
{
    const uint64_t current = generation.load(std::memory_order_relaxed);
    if (m_shared && m_shared->heap == context->heapSerial()) {
        if (m_shared->generation == current) {
            return *m_shared;
        }
        // Another binding changed (a class met for the first time gets one): only a change of this one or of
        // its parents, which live as long as it does, makes the tables again.
        bool same = true;
        for (size_t i = 0; i < m_shared->order.size() && same; ++i) {
            same = m_shared->order[i]->m_contents == m_shared->contents[i];
        }
        if (same) {
            m_shared->generation = current;
            return *m_shared;
        }
    }
    duk_context* c = context->handle();
    // A heap the binding met before keeps the old entry until it ends; a changed binding drops it here.
    if (m_shared && m_shared->heap == context->heapSerial()) {
        duk_push_heap_stash(c);
        duk_del_prop_lstring(c, -1, m_shared->key.data(), m_shared->key.size());
        duk_pop(c);
    }
    m_shared = std::make_unique<Shared>();
    Shared& s = *m_shared;
    s.heap = context->heapSerial();
    s.generation = current;
    s.key = "jsglue.binding." + std::to_string(nextSerial());
    std::vector<const ClassBinding*> path;
    flatten(this, s.order, path);
    for (const ClassBinding* binding : s.order) {
        s.contents.push_back(binding->m_contents);
    }

    duk_push_heap_stash(c);
    duk_push_array(c);
    duk_dup_top(c);
    duk_put_prop_lstring(c, -3, s.key.data(), s.key.size());
    duk_remove(c, -2);
    const int kept = duk_get_top_index(c);
    duk_uarridx_t next = MaxLayers;
    // Pushed values stay alive in the stash entry.
    auto keep = [&]() {
        void* pointer = duk_get_heapptr(c, -1);
        duk_put_prop_index(c, kept, next++);
        return pointer;
    };
    auto name = [&](const std::string& text) {
        duk_push_lstring(c, text.data(), text.size());
        return keep();
    };
    std::map<std::pair<MultiMethod*, bool>, void*> functions;
    auto function = [&](MultiMethod* method, bool attribute) {
        void*& made = functions[{method, attribute}];
        if (!made) {
            context->pushCallable(method, false, attribute);
            made = keep();
        }
        return made;
    };
    for (const ClassBinding* binding : s.order) {
        for (const Entry& entry : binding->m_methods) {
            auto it = std::find_if(s.methods.begin(), s.methods.end(),
                                   [&](const Shared::Method& m) { return m.text == entry.first; });
            if (it == s.methods.end()) {
                // What console.dump shows of an object is its own toString: it stays on the object.
                s.methods.push_back({entry.first, name(entry.first), nullptr, entry.first == "toString"});
                it = s.methods.end() - 1;
            }
            it->function = function(entry.second, false);
        }
        // As defining each parent's accessor and then the derived one: a part the derived one lacks stays.
        for (const Property& property : binding->m_properties) {
            if (!property.getter && !property.setter) {
                continue;
            }
            auto it = std::find_if(s.accessors.begin(), s.accessors.end(),
                                   [&](const Shared::Accessor& a) { return a.text == property.name; });
            if (it == s.accessors.end()) {
                s.accessors.push_back({property.name, name(property.name), nullptr, nullptr});
                it = s.accessors.end() - 1;
            }
            if (property.getter) {
                it->getter = function(property.getter, true);
            }
            if (property.setter) {
                it->setter = function(property.setter, true);
            }
        }
        if (!binding->m_prototype_function.empty()) {
            s.expressions.push_back({binding->m_prototype_function, dottedPath(binding->m_prototype_function)});
        }
    }
    duk_pop(c);
    return s;
}

void ClassBinding::pushPrototype(Context* context, const Shared& shared)
{
    duk_context* c = context->handle();
    for (const Shared::Expression& expression : shared.expressions) {
        const int rc = expression.path.empty()
                           ? duk_peval_lstring(c, expression.text.data(), expression.text.size())
                           : duk_safe_call(c, readPath, const_cast<std::vector<std::string>*>(&expression.path), 0, 1);
        if (rc == DUK_EXEC_SUCCESS && duk_is_object(c, -1)) {
            duk_remove(c, -2);
            continue;
        }
        // The object keeps the prototype it has (its parents', else the plain one): nothing a script assigns
        // to the names read here may stop the push.
        const std::string text = "Prototype expression \"" + expression.text +
                                 (rc == DUK_EXEC_SUCCESS ? "\" gave no object: " : "\" failed: ") +
                                 duk_safe_to_string(c, -1);
        lyr::log::Log::ref()->critical(text.c_str(), __FILE__, __LINE__);
        duk_pop(c);
    }
}

void ClassBinding::pushMethods(Context* context, Shared& shared)
{
    duk_context* c = context->handle();
    void* prototype = duk_get_heapptr(c, -1);
    for (const Shared::Layer& layer : shared.layers) {
        if (layer.prototype == prototype) {
            duk_pop(c);
            duk_push_heapptr(c, layer.methods);
            return;
        }
    }
    duk_push_object(c);
    for (const Shared::Method& method : shared.methods) {
        if (method.own) {
            continue;
        }
        duk_push_heapptr(c, method.name);
        duk_push_heapptr(c, method.function);
        duk_def_prop(c, -3, MethodFlags);
    }
    duk_dup(c, -2);
    duk_set_prototype(c, -2);
    duk_remove(c, -2);
    size_t slot = shared.layers.size();
    if (slot < MaxLayers) {
        shared.layers.push_back({});
    } else {
        slot = shared.oldest_layer;
        shared.oldest_layer = (shared.oldest_layer + 1) % MaxLayers;
    }
    shared.layers[slot] = {prototype, duk_get_heapptr(c, -1)};
    // The stash holds the methods object, which holds its prototype: neither address is reused meanwhile.
    duk_push_heap_stash(c);
    duk_get_prop_lstring(c, -1, shared.key.data(), shared.key.size());
    duk_dup(c, -3);
    duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(slot));
    duk_pop_2(c);
}

void ClassBinding::defineOwnMembers(Context* context, const Shared& shared, int object)
{
    duk_context* c = context->handle();
    for (const Shared::Method& method : shared.methods) {
        if (method.own) {
            duk_push_heapptr(c, method.name);
            duk_push_heapptr(c, method.function);
            duk_def_prop(c, object, MethodFlags);
        }
    }
    for (const Shared::Accessor& accessor : shared.accessors) {
        duk_uint_t flags = DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_FORCE;
        duk_push_heapptr(c, accessor.name);
        if (accessor.getter) {
            duk_push_heapptr(c, accessor.getter);
            flags |= DUK_DEFPROP_HAVE_GETTER;
        }
        if (accessor.setter) {
            duk_push_heapptr(c, accessor.setter);
            flags |= DUK_DEFPROP_HAVE_SETTER;
        }
        duk_def_prop(c, object, flags);
    }
}

void ClassBinding::wrapValue(Context* context)
{
    duk_context* c = context->handle();
    const int object = duk_get_top_index(c);
    Shared& s = shared(context);
    Context::Decorated& last = context->lastDecorated();
    // Reading the prototype value may run scripts that push other objects: what the last push left is kept here.
    const Context::Decorated before = last;
    void* self = duk_get_heapptr(c, object);
    duk_get_prototype(c, object);
    // Decorated by another binding in this push (the binding of the type the object was pushed as, then the one
    // of its real class)?
    const bool chained = before.binding && before.object == self && duk_get_heapptr(c, -1) == before.methods;
    bool related = false;
    if (chained) {
        // That one is this binding or one of its parents: this binding's members hold all of its members, so
        // this binding's methods object replaces that one, over the prototype the object had before it.
        const uint64_t contents = before.binding->m_contents;
        related = !before.layered && std::any_of(s.order.begin(), s.order.end(), [contents](const ClassBinding* b) {
            return b->m_contents == contents;
        });
        if (related) {
            duk_pop(c);
            duk_push_heapptr(c, before.prototype);
        }
    }
    void* start = duk_get_heapptr(c, -1);
    pushPrototype(context, s);
    if (chained && !related) {
        if (before.layered || duk_get_heapptr(c, -1) != start) {
            // A prototype value of its own replaces the other binding's: every member goes on the object, as if
            // each binding had put its own there.
            decorateOwn(context, s, object, before);
            last = Context::Decorated();
            return;
        }
        // This binding's methods object over the other's: its members win, the others' stay reachable.
        pushMethods(context, s);
        last = {self, this, duk_get_heapptr(c, -1), before.prototype, true};
    } else {
        void* prototype = duk_get_heapptr(c, -1);
        pushMethods(context, s);
        last = {self, this, duk_get_heapptr(c, -1), prototype, false};
    }
    duk_set_prototype(c, object);
    defineOwnMembers(context, s, object);
}

namespace
{

// [.. key value] -> [..]: a method on the object at index unless it has an own property of that name (an
// accessor, which wins over methods, or a member defined before).
void defineIfFree(duk_context* handle, int index)
{
    duk_dup(handle, -2);
    duk_get_prop_desc(handle, index, 0);
    const bool taken = duk_is_object(handle, -1);
    duk_pop(handle);
    if (taken) {
        duk_pop_2(handle);
    } else {
        duk_def_prop(handle, index, MethodFlags);
    }
}

// Copies the own members of the object at from onto the object at index, where free.
void copyMembers(duk_context* handle, int index, int from)
{
    duk_enum(handle, from, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(handle, -1, 1)) {
        defineIfFree(handle, index);
    }
    duk_pop(handle);
}

} // namespace

void ClassBinding::setPrototype(Context* context, int index)
{
    duk_context* c = context->handle();
    index = duk_normalize_index(c, index);
    Context::Decorated& last = context->lastDecorated();
    if (last.binding && duk_is_object(c, -1) && duk_get_heapptr(c, index) == last.object) {
        duk_get_prototype(c, index);
        const bool decorated = duk_get_heapptr(c, -1) == last.methods;
        duk_pop(c);
        if (decorated && duk_get_heapptr(c, -1) == last.prototype) {
            duk_pop(c);  // the usual case: constructors name the binding's prototype
            return;
        }
        if (decorated && !last.layered) {
            Shared& s = last.binding->shared(context);
            last.prototype = duk_get_heapptr(c, -1);
            last.binding->pushMethods(context, s);
            last.methods = duk_get_heapptr(c, -1);
            duk_set_prototype(c, index);
            return;
        }
        if (decorated) {
            // Two methods objects: their members go on the object itself, the nearer one's first.
            duk_get_prototype(c, index);
            copyMembers(c, index, duk_get_top_index(c));
            duk_get_prototype(c, -1);
            copyMembers(c, index, duk_get_top_index(c));
            duk_pop_2(c);
            last = Context::Decorated();
        }
    }
    duk_set_prototype(c, index);
}

void ClassBinding::decorateOwn(Context* context, Shared& shared, int object, const DecoratedObject& last)
{
    // [.. object .. prototype]. Accessors first: they win over methods, this binding's over the other's.
    duk_context* c = context->handle();
    defineOwnMembers(context, shared, object);
    for (const Shared::Method& method : shared.methods) {
        duk_push_heapptr(c, method.name);
        duk_push_heapptr(c, method.function);
        defineIfFree(c, object);
    }
    // Then the other bindings' methods objects, nearest first.
    duk_push_heapptr(c, last.methods);
    for (int layer = last.layered ? 2 : 1; layer > 0 && duk_is_object(c, -1); --layer) {
        copyMembers(c, object, duk_get_top_index(c));
        duk_get_prototype(c, -1);
        duk_remove(c, -2);
    }
    duk_pop(c);
    duk_set_prototype(c, object);
}

} // namespace jsglue
