#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jsglue
{

class Callable;
class ClassBinding;
class Context;
class MultiMethod;

/// What the last class binding applied to an object during the current push left: the object, the binding, the
/// shared methods object placed as the object's prototype and the prototype value under it (under two methods
/// objects when layered: another binding's, then this one's). Addresses of heap values, alive during the push.
struct DecoratedObject
{
    void* object = nullptr;
    ClassBinding* binding = nullptr;
    void* methods = nullptr;
    void* prototype = nullptr;
    bool layered = false;
};

/// How native objects of one class look to scripts: global constructors, methods, accessor properties, the
/// bindings of base classes and the expression whose value wrapped objects inherit from.
///
/// A wrapped object gets the accessors (its parents' too) as own properties; its methods are inherited from one
/// object per binding and heap that holds them all (a toString method stays own), placed between the object and
/// the prototype value, so that a push makes no function. The script functions of methods and accessors are made
/// once per heap.
class ClassBinding
{
public:
    using Entry = std::pair<std::string, MultiMethod*>;
    using Entries = std::vector<Entry>;
    struct Property
    {
        std::string name;
        MultiMethod* getter = nullptr;
        MultiMethod* setter = nullptr;
    };
    using Properties = std::vector<Property>;

    ClassBinding();
    /// Clones every constructor, method and accessor; shares the parents.
    ClassBinding(const ClassBinding& other);
    ClassBinding& operator=(const ClassBinding&) = delete;
    virtual ~ClassBinding();

    /// Adds c as an overload of the global constructor name; the binding owns c.
    void addConstructor(const std::string& name, Callable* c);
    /// Adds c as an overload of the method name; the binding owns c.
    void addMethod(const std::string& name, Callable* c);
    /// Adds an accessor pair (either may be null) to the property name; the binding owns both.
    void addAccessor(const std::string& name, Callable* getter, Callable* setter);
    void setPrototypeFunction(const std::string& expression);
    const std::string& prototypeFunction() const { return m_prototype_function; }
    /// Appends parent (moving it to the end when already there); null is ignored.
    void addParentBinding(ClassBinding* parent);

    /// Decorates the object on top of the stack: parents first, then methods, accessors and the prototype. The
    /// prototype expression is read on every call; a result that is no object is logged and not applied. Applied
    /// to an object another binding decorated during the same push, its members join (and win over) those.
    virtual void wrapValue(Context* context);
    /// Makes the object at index inherit from the object on top (popped), keeping the methods the bindings
    /// applied in the current push gave it (Context::setWrappedPrototype).
    static void setPrototype(Context* context, int index);

    /// Deletes constructors, methods and accessors; the prototype expression and the parents stay.
    void clear();

    const Entries& constructors() const { return m_constructors; }
    const Entries& methods() const { return m_methods; }
    const Properties& properties() const { return m_properties; }
    const std::vector<ClassBinding*>& parents() const { return m_parents; }

    static void insert(const std::string& name, Entries& entries, Callable* c);
    static void insert(const std::string& name, Properties& properties, Callable* getter, Callable* setter);
    /// Appends a clone of every entry of source to destination.
    static void copy(Entries& destination, const Entries& source);

private:
    struct Shared;
    /// The binding's script functions and methods objects in the context's current heap, made when missing.
    Shared& shared(Context* context);
    /// [prototype] -> [methods object inheriting from it].
    void pushMethods(Context* context, Shared& shared);
    /// [start] -> [the last object the prototype expressions give, or start].
    void pushPrototype(Context* context, const Shared& shared);
    /// The members every object holds itself: accessors, and a toString method (console.dump shows it).
    void defineOwnMembers(Context* context, const Shared& shared, int object);
    /// The members as own properties, with those of the bindings that decorated the object before in this push,
    /// and the prototype on top (popped) as the object's.
    void decorateOwn(Context* context, Shared& shared, int object, const DecoratedObject& last);
    /// Marks the members as changed: what heaps keep of any binding is made again.
    void changed();

    Entries m_constructors;
    Entries m_methods;
    Properties m_properties;
    std::string m_prototype_function;
    std::vector<ClassBinding*> m_parents;
    // Bindings with equal contents (a copy not changed since) share it.
    uint64_t m_contents = 0;
    std::unique_ptr<Shared> m_shared;
};

} // namespace jsglue
