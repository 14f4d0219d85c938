#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "db/classmetadata.h"
#include "db/dbconversiontable.h"
#include "db/dbobject.h"
#include "db/dbserializers.h"
#include "db/dbtypename.h"
#include "db/json.h"

#include <type_traits>

namespace lyr::db
{

namespace variant
{

/// A new heap copy of the T at the address.
template <typename T>
void* copy_value(void* address)
{
    return new T(*static_cast<const T*>(address));
}

/// Deletes the heap T at the address; null does nothing.
template <typename T>
void delete_value(void* address)
{
    delete static_cast<T*>(address);
}

/// The database object whose pointer is stored in the cell at the address, converted through
/// the stored pointer's own type so that the address is right whatever the class's bases.
template <typename U>
lyr::db::Object* upcast_object_pointer(void* cell)
{
    return static_cast<lyr::db::Object*>(*static_cast<U**>(cell));
}

} // namespace variant

/// One value of any named type, with what it takes to copy, free, save, load and convert it.
/// Copies are deep for values and shallow for pointers (no reference is taken on an object).
/// A variant belongs to one thread at a time.
class Variant
{
public:
    Variant();
    /// Holds a lyr::String.
    Variant(const char* text);
    template <typename T>
        requires(!std::is_same_v<T, Variant> && !std::is_array_v<T>)
    Variant(const T& value)
    {
        fill(value);
    }
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    virtual ~Variant();

    /// Frees the held value and holds a copy of value instead.
    template <typename T>
    void set(const T& value)
    {
        release();
        fill(value);
    }

    /// Copies every field of other (with a new heap copy of its value) without freeing this one's.
    void assign(const Variant& other);
    /// Frees the held value; the variant is empty until it is refilled.
    void release();

    const lyr::String& typeName() const { return *m_type_name; }
    const lyr::String& baseName() const { return *m_base_name; }
    bool isLyrObject() const { return m_is_object; }
    int pointerStarsCount() const { return m_pointer_stars; }
    void* data() const { return m_data; }
    bool empty() const { return m_data == nullptr; }

    /// The serializable name of the object whose pointer is stored in the cell at p (this
    /// variant's data); "" when the variant does not hold an object pointer or it is null.
    const lyr::String& castToLyrDbObjectAndGetSerializableName(void* p) const;

    /// The held value as JSON; null for an empty variant. Writers' exceptions pass through.
    picojson::value save() const;
    /// Reads JSON into the held value in place; false for an empty variant.
    bool load(const picojson::value& value);

    /// The value as a T: the held value when the types match (a reference to it with ref), else a
    /// class cast for object pointers, else a converted copy through table (null: the
    /// process-wide one). Empty when none applies.
    template <typename T>
    lyr::Maybe<T> get(bool ref = false, ConversionTable* table = nullptr) const;

private:
    template <typename T>
    void fill(const T& value)
    {
        m_data = new T(value);
        m_pointer_stars = TypeName<T>::pointerStarsCount();
        m_base_name = &TypeName<T>::baseName();
        m_is_object = TypeName<T>::isLyrObject();
        m_type_name = &TypeName<T>::name();
        m_copy = &variant::copy_value<T>;
        m_delete = &variant::delete_value<T>;
        m_save = &Save<T>::perform;
        m_load = &Load<T>::perform;
        m_to_object = nullptr;
        if constexpr (std::is_pointer_v<T>) {
            using U = std::remove_pointer_t<T>;
            if constexpr (TypeName<T>::pointerStarsCount() == 1 && TypeName<U>::IsLyrObject) {
                m_to_object = &variant::upcast_object_pointer<U>;
            }
        }
    }

    void clearFields();
    template <typename T>
    bool holdsExactly() const;
    lyr::db::Object* storedObject() const;
    AbstractTypeConverter* converterTo(const lyr::String& target, ConversionTable* table) const;

    void* m_data = nullptr;
    int m_pointer_stars = 0;
    // Names point at the registered or cached names, which live until the process ends.
    const lyr::String* m_base_name;
    bool m_is_object = false;
    const lyr::String* m_type_name;
    void* (*m_copy)(void*) = nullptr;
    void (*m_delete)(void*) = nullptr;
    picojson::value (*m_save)(void*) = nullptr;
    bool (*m_load)(void*, const picojson::value&) = nullptr;
    // Set for a one-level pointer to a database object class.
    lyr::db::Object* (*m_to_object)(void*) = nullptr;
};

template <typename T>
bool Variant::holdsExactly() const
{
    const lyr::String& name = TypeName<T>::name();
    return m_pointer_stars == TypeName<T>::pointerStarsCount() && (m_type_name == &name || *m_type_name == name);
}

template <typename T>
lyr::Maybe<T> Variant::get(bool ref, ConversionTable* table) const
{
    lyr::Maybe<T> result;
    if (m_data && holdsExactly<T>()) {
        if (ref) {
            result.setReference(static_cast<T*>(m_data));
        } else {
            result.setValue(*static_cast<const T*>(m_data));
        }
        return result;
    }
    if constexpr (TypeName<T>::pointerStarsCount() == 1) {
        using U = std::remove_pointer_t<T>;
        if constexpr (TypeName<U>::IsLyrObject) {
            if (m_is_object && m_pointer_stars == 1) {
                // The class records decide; the conversion table is not asked.
                if constexpr (std::is_same_v<U, lyr::db::Object>) {
                    // Every database object is one.
                    result.setValue(storedObject());
                } else if constexpr (std::is_base_of_v<lyr::Object, U>) {
                    lyr::db::Object* object = storedObject();
                    if (!object) {
                        return result;
                    }
                    try {
                        if (*m_base_name == lyr::db::Object::dbObjectClassName()) {
                            bool created = false;
                            ClassMetaData* record =
                                ClassMetaDataContainer::ref()->get(object->serializableName(), created);
                            if (!record->canBeCastedTo(U::globalMetaData()->name())) {
                                return result;
                            }
                        }
                        result.setValue(lyr::checked_cast<U>(object));
                    } catch (const InvalidCastException&) {
                        result.clear();
                    }
                }
                return result;
            }
        }
    }
    if (m_data) {
        if (AbstractTypeConverter* converter = converterTo(TypeName<T>::name(), table)) {
            T converted{};
            internal::runConverter(converter, m_data, &converted);
            result.setValue(converted);
        }
    }
    return result;
}

} // namespace lyr::db
