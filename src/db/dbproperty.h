#pragma once

#include "core/accessorproxies.h"
#include "core/lyrstring.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "db/json.h"
#include "db/jsonreaders.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace lyr::db
{

namespace internal
{
/// Types whose load reads the whole value from JSON with their reader, whatever the value held before.
template <typename T, typename... Types>
constexpr bool IsOneOf = (std::is_same_v<T, Types> || ...);
template <typename T>
constexpr bool LoadsWhole =
    IsOneOf<T, bool, char, signed char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long,
            long long, unsigned long long, float, double, lyr::String, std::string>;

/// The object as an Obj, or null. An object of exactly that class is converted without a search.
template <typename Obj>
Obj* objectAs(const lyr::db::Object* object)
{
    if constexpr (std::is_same_v<Obj, lyr::db::Object>) {
        return const_cast<Obj*>(object);
    } else {
        if constexpr (requires(const lyr::db::Object* o) { static_cast<const Obj*>(o); }) {
            if (object && &typeid(*object) == &typeid(Obj)) {
                return const_cast<Obj*>(static_cast<const Obj*>(object));
            }
        }
        return const_cast<Obj*>(dynamic_cast<const Obj*>(object));
    }
}
} // namespace internal

/// One typed value of an object as a schema sees it under a name. A property with a default
/// value is optional when objects are loaded. The schema holds the name, not the property.
class Property
{
public:
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    virtual ~Property();

    virtual const lyr::String& baseType() const { return m_base_type; }
    virtual bool typeIsKindOfLyrObject() const { return m_is_object; }
    virtual int pointerStarsCount() const { return m_pointer_stars; }
    /// A new property of the same kind, type and default; the caller owns it.
    virtual Property* clone() const = 0;
    /// Writes the variant's value (converted when the types differ); false when it does not convert
    /// or the object is needed and null.
    virtual bool set(lyr::db::Object* object, const Variant& value) = 0;
    /// The same as set here; a property holding an owned object stores a copy.
    virtual bool copyAndSet(lyr::db::Object* object, const Variant& value) { return set(object, value); }
    /// Fills the variant with a copy of the value; a null object leaves it untouched where one is
    /// needed.
    virtual void get(const lyr::db::Object* object, Variant& value) const = 0;
    /// Reads member into the object's value: the value is read, loaded from member and set back.
    /// False when the object is needed and null, or member does not load; readers' exceptions pass through.
    virtual bool loadMember(lyr::db::Object* object, const picojson::value& member);
    /// Whether json is an object whose member key is present, not null and readable as the type.
    virtual bool check(const lyr::String& key, const picojson::value& json);
    /// Whether set would accept the variant.
    virtual bool couldBeSetFrom(const Variant& value) = 0;
    /// The default value, or null when the property is required.
    virtual Variant* defaultValue() const { return m_default_value; }

    /// Same base type, object flag and stars.
    bool hasEqualTypeAs(const Property* other) const;
    /// The base type, then for pointers a blank and one star per level ("lyr::Label **").
    lyr::String serializableType() const;
    /// Takes value as the default when it could be set; false (and value stays the caller's)
    /// for null or an incompatible value.
    bool makeNonRequiredWithDefaultValue(Variant* value);
    /// Drops the default; returns true.
    bool makeRequired();
    bool hasDefaultValue() const { return m_default_value != nullptr; }

protected:
    /// Copies this property's default (a deep copy) into a clone.
    void copyDefaultTo(Property* clone) const;

    int m_pointer_stars = 0;
    bool m_is_object = false;
    lyr::String m_base_type;
    Variant* m_default_value = nullptr;
};

/// A property of type T shared by the three kinds: type description, reading a variant, check.
template <typename T>
class TypedProperty : public Property
{
public:
    TypedProperty()
    {
        m_base_type = TypeName<T>::baseName();
        m_is_object = TypeName<T>::isLyrObject();
        m_pointer_stars = TypeName<T>::pointerStarsCount();
    }

    bool couldBeSetFrom(const Variant& value) override { return value.get<T>().exists(); }

    bool check(const lyr::String& key, const picojson::value& json) override
    {
        if (!json.is<picojson::object>()) {
            return false;
        }
        const picojson::value* member = picojson::get_property(json, key);
        if (!member || member->is<picojson::null>()) {
            return false;
        }
        if constexpr (requires { picojson::ValueToType<T>::get(*member); }) {
            return picojson::ValueToType<T>::get(*member).exists();
        } else {
            // A type without a reader cannot be read from JSON.
            return false;
        }
    }
};

/// A property over a data member of Obj.
template <typename Obj, typename T>
class Field : public TypedProperty<T>
{
public:
    explicit Field(T Obj::*member) : m_member(member) {}

    Property* clone() const override
    {
        Field* copy = new Field(m_member);
        this->copyDefaultTo(copy);
        return copy;
    }

    bool set(lyr::db::Object* object, const Variant& value) override
    {
        lyr::Maybe<T> read = value.get<T>();
        Obj* target = cast(object);
        if (!read.exists() || !target) {
            return false;
        }
        target->*m_member = read.value();
        return true;
    }

    void get(const lyr::db::Object* object, Variant& value) const override
    {
        if (const Obj* source = cast(object)) {
            value.set(source->*m_member);
        }
    }

    // The same steps as the general form, on a local copy instead of a variant.
    bool loadMember(lyr::db::Object* object, const picojson::value& member) override
    {
        Obj* target = cast(object);
        if (!target) {
            return false;
        }
        if constexpr (internal::LoadsWhole<T>) {
            // What Load<T> does, without copying the value held.
            lyr::Maybe<T> read = picojson::ValueToType<T>::get(member);
            if (!read.exists()) {
                return false;
            }
            target->*m_member = std::move(read.value());
            return true;
        } else {
            T value = target->*m_member;
            if (!Load<T>::perform(&value, member)) {
                return false;
            }
            target->*m_member = std::move(value);
            return true;
        }
    }

private:
    static Obj* cast(const lyr::db::Object* object)
    {
        return internal::objectAs<Obj>(object);
    }

    T Obj::*m_member;
};

/// A new field over the member; the caller owns it.
template <typename Obj, typename T>
Field<Obj, T>* define_field(T Obj::*member)
{
    return new Field<Obj, T>(member);
}

/// A property through a getter and a setter of Obj.
template <typename Obj, typename T>
class MethodPair : public TypedProperty<T>
{
public:
    /// Takes ownership of both proxies.
    MethodPair(util::getter::Proxy<Obj, T>* getter, util::setter::Proxy<Obj, T>* setter)
        : m_getter(getter), m_setter(setter)
    {
    }
    MethodPair(const T& (Obj::*getter)() const, void (Obj::*setter)(const T&))
        : MethodPair(new util::getter::ProxyCCR<Obj, T>(getter), new util::setter::ProxyNCCR<Obj, T>(setter))
    {
    }
    MethodPair(T (Obj::*getter)() const, void (Obj::*setter)(const T&))
        : MethodPair(new util::getter::ProxyCNR<Obj, T>(getter), new util::setter::ProxyNCCR<Obj, T>(setter))
    {
    }
    MethodPair(const T& (Obj::*getter)() const, void (Obj::*setter)(T))
        : MethodPair(new util::getter::ProxyCCR<Obj, T>(getter), new util::setter::ProxyNCNR<Obj, T>(setter))
    {
    }
    MethodPair(T (Obj::*getter)() const, void (Obj::*setter)(T))
        : MethodPair(new util::getter::ProxyCNR<Obj, T>(getter), new util::setter::ProxyNCNR<Obj, T>(setter))
    {
    }
    MethodPair(T (Obj::*getter)(), void (Obj::*setter)(const T&))
        : MethodPair(new util::getter::ProxyNCNR<Obj, T>(getter), new util::setter::ProxyNCCR<Obj, T>(setter))
    {
    }
    MethodPair(T (Obj::*getter)(), void (Obj::*setter)(T))
        : MethodPair(new util::getter::ProxyNCNR<Obj, T>(getter), new util::setter::ProxyNCNR<Obj, T>(setter))
    {
    }
    MethodPair(const T& (Obj::*getter)(), void (Obj::*setter)(const T&))
        : MethodPair(new util::getter::ProxyNCCR<Obj, T>(getter), new util::setter::ProxyNCCR<Obj, T>(setter))
    {
    }
    MethodPair(T& (Obj::*getter)(), void (Obj::*setter)(const T&))
        : MethodPair(new util::getter::ProxyNCMR<Obj, T>(getter), new util::setter::ProxyNCCR<Obj, T>(setter))
    {
    }
    MethodPair(const T& (Obj::*getter)(), void (Obj::*setter)(T))
        : MethodPair(new util::getter::ProxyNCCR<Obj, T>(getter), new util::setter::ProxyNCNR<Obj, T>(setter))
    {
    }
    MethodPair(T& (Obj::*getter)(), void (Obj::*setter)(T))
        : MethodPair(new util::getter::ProxyNCMR<Obj, T>(getter), new util::setter::ProxyNCNR<Obj, T>(setter))
    {
    }
    ~MethodPair() override
    {
        delete m_getter;
        delete m_setter;
    }

    Property* clone() const override
    {
        MethodPair* copy = new MethodPair(m_getter->clone(), m_setter->clone());
        this->copyDefaultTo(copy);
        return copy;
    }

    bool set(lyr::db::Object* object, const Variant& value) override
    {
        lyr::Maybe<T> read = value.get<T>();
        Obj* target = cast(object);
        if (!read.exists() || !target) {
            return false;
        }
        m_setter->set(target, read.value());
        return true;
    }

    void get(const lyr::db::Object* object, Variant& value) const override
    {
        if (const Obj* source = cast(object)) {
            value.set(m_getter->get(source));
        }
    }

    bool loadMember(lyr::db::Object* object, const picojson::value& member) override
    {
        Obj* target = cast(object);
        if (!target) {
            return false;
        }
        if constexpr (internal::LoadsWhole<T>) {
            // What Load<T> does, without reading the value held first.
            lyr::Maybe<T> read = picojson::ValueToType<T>::get(member);
            if (!read.exists()) {
                return false;
            }
            m_setter->set(target, read.value());
            return true;
        } else {
            T value = m_getter->get(target);
            if (!Load<T>::perform(&value, member)) {
                return false;
            }
            m_setter->set(target, value);
            return true;
        }
    }

private:
    static Obj* cast(const lyr::db::Object* object)
    {
        return internal::objectAs<Obj>(object);
    }

    util::getter::Proxy<Obj, T>* m_getter;
    util::setter::Proxy<Obj, T>* m_setter;
};

/// A property that holds its own value and ignores the object.
template <typename T>
class StoredProperty : public TypedProperty<T>
{
public:
    StoredProperty() : m_value() {}

    Property* clone() const override
    {
        StoredProperty* copy = new StoredProperty();
        copy->m_value = m_value;
        this->copyDefaultTo(copy);
        return copy;
    }

    bool set(lyr::db::Object*, const Variant& value) override
    {
        lyr::Maybe<T> read = value.get<T>();
        if (!read.exists()) {
            return false;
        }
        m_value = read.value();
        return true;
    }

    void get(const lyr::db::Object*, Variant& value) const override { value.set(m_value); }

    const T& value() const { return m_value; }
    void setValue(const T& value) { m_value = value; }

private:
    T m_value;
};

/// The property's value of the object as a T: the stored type itself or converted through the
/// conversion table; empty when the types do not convert or the property gives no value.
template <typename T>
lyr::Maybe<T> propertyValueAs(const Property* property, const lyr::db::Object* object)
{
    lyr::Maybe<T> result;
    const lyr::String& target = TypeName<T>::name();
    if (!can_be_casted_from_to(property->baseType(), property->typeIsKindOfLyrObject(),
                               property->pointerStarsCount(), target, false, 0)) {
        return result;
    }
    Variant value;
    property->get(object, value);
    if (value.empty()) {
        return result;
    }
    if (value.typeName() == target && value.pointerStarsCount() == 0) {
        result.setValue(*static_cast<const T*>(value.data()));
    } else if (AbstractTypeConverter* converter = ConversionTable::ref()->converter(value.typeName(), target)) {
        T converted{};
        internal::runConverter(converter, value.data(), &converted);
        result.setValue(converted);
    }
    return result;
}

} // namespace lyr::db
