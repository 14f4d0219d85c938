#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jsglue
{

class Callable;
class Context;
class MultiMethod;

/// How native objects of one class look to scripts: global constructors, methods, accessor properties, the
/// bindings of base classes and the expression whose value wrapped objects inherit from.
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

    ClassBinding() = default;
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
    void setPrototypeFunction(const std::string& expression) { m_prototype_function = expression; }
    const std::string& prototypeFunction() const { return m_prototype_function; }
    /// Appends parent (moving it to the end when already there); null is ignored.
    void addParentBinding(ClassBinding* parent);

    /// Decorates the object on top of the stack: parents first, then methods, accessors and the prototype.
    virtual void wrapValue(Context* context);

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
    Entries m_constructors;
    Entries m_methods;
    Properties m_properties;
    std::string m_prototype_function;
    std::vector<ClassBinding*> m_parents;
};

} // namespace jsglue
