#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "db/dbobject.h"
#include "db/json.h"
#include "threads/mutex.h"

namespace lyr::db
{

namespace schema
{
class Schema;
}

/// Creates database objects by class name and from table entries (their "type" member), and
/// tells which schema describes a class. Every operation holds the factory's re-entrant mutex,
/// so one factory may be shared between threads; creators run under it.
class ObjectFactory
{
public:
    /// Makes one object.
    class AbstractDelegate
    {
    public:
        /// A new object; the caller takes it over.
        virtual lyr::db::Object* create() = 0;
        virtual ~AbstractDelegate() = default;
    };

    /// Makes a default-constructed T.
    template <typename T>
    class Delegate : public AbstractDelegate
    {
    public:
        lyr::db::Object* create() override { return new T(); }
    };

    /// Makes an object with a plain function.
    class FunctionDelegate : public AbstractDelegate
    {
    public:
        explicit FunctionDelegate(lyr::db::Object* (*function)()) : m_function(function) {}
        lyr::db::Object* create() override { return m_function ? m_function() : nullptr; }

    private:
        lyr::db::Object* (*m_function)();
    };

    /// One registered class.
    class Entry
    {
    public:
        Entry(bool ownsSchema, schema::Schema* schema, AbstractDelegate* creator);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        /// Deletes the creator, and the schema when owned.
        ~Entry();

        bool ownsSchema() const { return m_owns_schema; }
        schema::Schema* schema() const { return m_schema; }
        AbstractDelegate* creator() const { return m_creator; }

    private:
        bool m_owns_schema;
        schema::Schema* m_schema;
        AbstractDelegate* m_creator;
    };

    /// A factory holding the default classes.
    ObjectFactory();
    /// With empty set the factory starts without classes; otherwise as the default constructor.
    explicit ObjectFactory(bool empty);
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;
    virtual ~ObjectFactory();

    /// Registers a class. A name already registered, or a null creator, is refused and the caller
    /// keeps both pointers; otherwise the factory owns the creator (and the schema when
    /// ownsSchema is set). An existing registration is never replaced.
    virtual void add(const lyr::String& className, schema::Schema* schema, bool ownsSchema,
                     AbstractDelegate* creator);
    /// The class's schema (null for a class without one, or an unknown name); still owned here.
    virtual schema::Schema* schema(const lyr::String& className);
    /// A new object of that class, or null for an unknown name.
    virtual lyr::db::Object* create(const lyr::String& className);
    /// A new object of the class named by the entry's "type" string; null for non-object JSON,
    /// a missing or non-string "type" or an unknown class. Properties are not read here.
    virtual lyr::db::Object* createFromEntry(const picojson::value& entry);

    /// Registers the default classes that their areas have provided, in the fixed order.
    void initWithDefaultCallbacks();

    /// Whether the name is registered.
    bool contains(const lyr::String& className);

private:
    lyr::PtrHash<lyr::String, Entry> m_entries;
    // The class createFromEntry found last; entries stay until the factory goes.
    std::string m_last_class_name;
    Entry* m_last_entry = nullptr;
    lyr::Mutex m_lock;
};

} // namespace lyr::db
