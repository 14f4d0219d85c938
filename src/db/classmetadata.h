#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
#include "threads/mutex.h"

#include <atomic>

namespace lyr
{

class Object;

/// Converts an object pointer for one target class; none is registered by the engine itself.
class AbstractClassMetaDataCastFunction
{
public:
    virtual ~AbstractClassMetaDataCastFunction() = default;
    virtual lyr::Object* cast(lyr::Object* object) const = 0;
    /// A new heap copy; the caller owns it.
    virtual AbstractClassMetaDataCastFunction* clone() const = 0;
};

/// The class record of one class: its fully qualified name and its ancestors.
/// A record does not change once its class's metadata function has built it.
class ClassMetaData
{
public:
    ClassMetaData() = default;
    ~ClassMetaData();
    ClassMetaData(const ClassMetaData&) = delete;
    ClassMetaData& operator=(const ClassMetaData&) = delete;

    const lyr::String& name() const { return m_name; }
    void setName(const lyr::String& name) { m_name = name; }
    unsigned int privateIndex() const { return m_private_index; }
    void setPrivateIndex(unsigned int index) { m_private_index = index; }
    const lyr::Vector<ClassMetaData*>& ancestors() const { return m_ancestors; }

    /// True for "lyr::db::Object", this class's name, a name with a cast function, or any name an
    /// ancestor can be cast to (depth first, in ancestor order).
    bool canBeCastedTo(const lyr::String& className) const;
    /// Whether the named class (its record is created when missing) can be cast to this one.
    bool canBeCastedFrom(const lyr::String& className) const;
    /// The object itself for this class's name or a reachable ancestor, a cast function's result
    /// when one is registered for the name, null otherwise.
    lyr::Object* castTo(lyr::Object* object, const lyr::String& className) const;
    /// The cast function registered for a class name, or null.
    const AbstractClassMetaDataCastFunction* castFunction(const lyr::String& className) const;
    /// Registers a cast function for a class name and takes ownership of it.
    void setCastFunction(const lyr::String& className, AbstractClassMetaDataCastFunction* function);

    /// Appends an ancestor and copies its cast functions; null is ignored.
    void addAncestor(ClassMetaData* ancestor);
    /// The same with the registry's record of that name (created when missing).
    void addAncestor(const lyr::String& className);

private:
    unsigned int m_private_index = 0;
    lyr::String m_name;
    lyr::Vector<ClassMetaData*> m_ancestors;
    lyr::Hash<lyr::String, AbstractClassMetaDataCastFunction*> m_cast_functions;
};

/// The process-wide registry of class records; it also owns the class schemas.
class ClassMetaDataContainer
{
public:
    /// The instance, created on the first call (from any thread) and destroyed at exit.
    static ClassMetaDataContainer* ref();
    /// Destroys the instance with every record and class schema.
    static void destroyInstance();

    /// The record of that name, created empty (with the name set) when missing; created tells
    /// which. With lock the classes mutex is held for the call.
    ClassMetaData* get(const lyr::String& className, bool& created, bool lock = true);
    /// Whether a record of that name exists.
    bool contains(const lyr::String& className);
    /// Takes ownership of a class's static schema.
    void pushGlobalSchema(db::schema::Schema* schema);

    /// Guards the records; held while a class's metadata function builds its record.
    lyr::Mutex& classesMutex() { return m_classes_mutex; }

    /// Copying the registry is refused with std::runtime_error("Not implemented!").
    ClassMetaDataContainer(const ClassMetaDataContainer& other);
    ClassMetaDataContainer& operator=(const ClassMetaDataContainer& other);

private:
    ClassMetaDataContainer() = default;
    ~ClassMetaDataContainer();

    lyr::Vector<db::schema::Schema*> m_global_schemas;
    lyr::Hash<lyr::String, ClassMetaData*> m_classes;
    lyr::Mutex m_classes_mutex;
    lyr::Mutex m_schemas_mutex;

    static std::atomic<ClassMetaDataContainer*> m_instance;
};

/// Thrown by checked_cast. Message: Can't cast type "<from>" to type"<to>.
class InvalidCastException
{
public:
    InvalidCastException(const lyr::String& fromName, const lyr::String& toName);

    const lyr::String& fromName() const { return m_from_name; }
    const lyr::String& toName() const { return m_to_name; }
    const lyr::String& message() const { return m_message; }

private:
    lyr::String m_from_name;
    lyr::String m_to_name;
    lyr::String m_message;
};

namespace internal
{
/// Builds the record of a class under the classes mutex: the record of className with base as
/// its ancestor. A class's metadata function calls it once and caches the result.
ClassMetaData* buildClassMetaData(const lyr::String& className, ClassMetaData* base);
} // namespace internal

/// Base of every engine class that takes part in run-time type checks.
class Object : public db::Object
{
public:
    ~Object() override;

    const lyr::String& serializableName() const override;
    /// Whether the class can be cast to className along its class record.
    bool isInstanceOf(const lyr::String& className) override;

    /// The record of the object's class.
    virtual ClassMetaData* metaData() const;
    /// The name of metaData().
    virtual const lyr::String& className() const;

    /// The record registered under "lyr::Object".
    static ClassMetaData* globalMetaData();
};

namespace internal
{
template <typename T>
T* castAlongMetaData(lyr::Object* object)
{
    ClassMetaData* metaData = object->metaData();
    const lyr::String& target = T::globalMetaData()->name();
    if (metaData->canBeCastedTo(target)) {
        if (const AbstractClassMetaDataCastFunction* function = metaData->castFunction(target)) {
            if (T* result = dynamic_cast<T*>(function->cast(object))) {
                return result;
            }
        } else if (T* result = dynamic_cast<T*>(object)) {
            // The records and the C++ classes agree; dynamic_cast finds the right address even
            // when the target has more than one base.
            return result;
        }
    }
    throw InvalidCastException(metaData->name(), target);
}
} // namespace internal

/// Converts an object to class T when its class record allows it; throws InvalidCastException
/// otherwise. A null object gives null.
template <typename T>
T* checked_cast(lyr::Object* object)
{
    if (!object) {
        return nullptr;
    }
    return internal::castAlongMetaData<T>(object);
}

/// The same for a database object; one without class records is refused unless T is its own
/// class.
template <typename T>
T* checked_cast(db::Object* object)
{
    if (!object) {
        return nullptr;
    }
    if (lyr::Object* withMetaData = dynamic_cast<lyr::Object*>(object)) {
        return internal::castAlongMetaData<T>(withMetaData);
    }
    throw InvalidCastException(object->serializableName(), T::globalMetaData()->name());
}

} // namespace lyr

/// Declares the class-metadata functions of a class with records: its record is named NAME and
/// has BASE's record as ancestor. Put it in the public part of the class.
#define LYR_CLASS_METADATA(NAME, BASE)                                                             \
    static lyr::ClassMetaData* globalMetaData()                                                    \
    {                                                                                              \
        static lyr::ClassMetaData* const record =                                                  \
            lyr::internal::buildClassMetaData(lyr::String(NAME), BASE::globalMetaData());          \
        return record;                                                                             \
    }                                                                                              \
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }
