#pragma once

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include "db/dbobject.h"
#include "db/dbproperty.h"
#include "db/schema.h"

namespace lyr::jsglue
{

/// The engine's class binding: can be filled from a database schema.
class ClassBinding : public ::jsglue::ClassBinding
{
public:
    ClassBinding() = default;
    ClassBinding(const ClassBinding& other) = default;
    ~ClassBinding() override = default;

    /// Adds one accessor property per property name of the schema (its parents' too), joining accessors that
    /// already exist under a name.
    void registerSchema(const lyr::db::schema::Schema* schema);
};

/// Reads or writes one named property of the engine object passed as `this`.
class Accessor : public ::jsglue::Callable
{
public:
    explicit Accessor(const lyr::String& name) : m_name(name) {}
    bool canBeCalledAsConstructor() override { return false; }
    std::pair<int, bool> canBeCalled(::jsglue::Context* context) override;
    /// `this` as an engine object having the property, or null (raising when raise is set).
    lyr::db::Object* checkThis(::jsglue::Context* context, bool raise);
    const lyr::String& name() const { return m_name; }

protected:
    virtual int checkRemainingArguments(lyr::db::Object* object, ::jsglue::Context* context);
    lyr::String m_name;
};

class Getter : public Accessor
{
public:
    using Accessor::Accessor;
    int requiredArguments() override { return 0; }
    ::jsglue::Callable* clone() override { return new Getter(m_name); }
    int _call(::jsglue::Context* context) override;
};

class Setter : public Accessor
{
public:
    using Accessor::Accessor;
    int requiredArguments() override { return 1; }
    ::jsglue::Callable* clone() override { return new Setter(m_name); }
    int _call(::jsglue::Context* context) override;

protected:
    int checkRemainingArguments(lyr::db::Object* object, ::jsglue::Context* context) override;
};

namespace internal
{
/// Copies every property named by schema from source into copy.
void copyProperties(lyr::db::schema::Schema* schema, lyr::db::Object* source, lyr::db::Object* copy);
} // namespace internal

/// Copies a database object of class T through the schema SchemaOf::get() (T's own schema by default).
template <typename T>
struct OwnSchema
{
    static lyr::db::schema::Schema* get() { return T::basicSchema(); }
};

template <typename T, typename SchemaOf = OwnSchema<T>>
class Cloner : public ::jsglue::Callable
{
public:
    bool canBeCalledAsConstructor() override { return false; }
    int requiredArguments() override { return 0; }
    ::jsglue::Callable* clone() override { return new Cloner(); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* context) override
    {
        if (context->getTop() != 0) {
            return {-1, false};
        }
        ::jsglue::Maybe<T*> self = readThis(context);
        return self.exists() && self.value() ? std::pair<int, bool>{1, true} : std::pair<int, bool>{0, false};
    }
    int _call(::jsglue::Context* context) override
    {
        ::jsglue::Maybe<T*> self = readThis(context);
        if (!self.exists()) {
            context->throwError("The object, passed as this, is not a  " + T::globalMetaData()->name());
            return 0;
        }
        if (!self.value()) {
            return 0;
        }
        T* copy = new T();
        internal::copyProperties(SchemaOf::get(), self.value(), copy);
        ::jsglue::PushValue<T*>::perform(context, copy);
        copy->setMajorId(~0ULL);
        copy->setMinorId(~0ULL);
        return 1;
    }

private:
    static ::jsglue::Maybe<T*> readThis(::jsglue::Context* context)
    {
        duk_push_this(context->context());
        ::jsglue::Maybe<T*> self = ::jsglue::GetValue<T*>::perform(context, -1);
        duk_pop(context->context());
        return self;
    }
};

/// Copies a wrapped value of type T into a new, independent wrapped value.
template <typename T>
class ValueCloner : public ::jsglue::Callable
{
public:
    bool canBeCalledAsConstructor() override { return false; }
    int requiredArguments() override { return 0; }
    ::jsglue::Callable* clone() override { return new ValueCloner(); }
    /// `this` as a wrapped T (or the pointee of a wrapped T pointer); raising when raise is set.
    ::jsglue::Maybe<T> checkThis(::jsglue::Context* context, bool raise)
    {
        duk_push_this(context->context());
        ::jsglue::Maybe<T> self;
        ::jsglue::internal::TryGetValueFromObject<T>::perform(context, -1, self);
        if (!self.exists()) {
            ::jsglue::Maybe<T*> pointer;
            ::jsglue::internal::TryGetValueFromObject<T*>::perform(context, -1, pointer);
            if (pointer.exists() && pointer.value()) {
                self.setReference(pointer.value());
            }
        }
        duk_pop(context->context());
        if (!self.exists() && raise) {
            context->throwError("The object, passed as this, is not a " + ::jsglue::typeName<T>(),
                                ::jsglue::ErrorCodes::TypeError);
            throw ::jsglue::ArgumentException();
        }
        return self;
    }
    std::pair<int, bool> canBeCalled(::jsglue::Context* context) override
    {
        if (context->getTop() != 0) {
            return {-1, false};
        }
        return checkThis(context, false).exists() ? std::pair<int, bool>{1, true} : std::pair<int, bool>{0, false};
    }
    int _call(::jsglue::Context* context) override
    {
        ::jsglue::Maybe<T> self = checkThis(context, true);
        const T copy = self.value();
        ::jsglue::PushValue<T>::perform(context, copy);
        return 1;
    }
};

/// A data member as a plain getter and setter function for the callable families.
template <typename T>
struct acc
{
    template <typename K, T K::*Member>
    static T get(K* object)
    {
        return object->*Member;
    }
    template <typename K, T K::*Member>
    static void set(K* object, T value)
    {
        object->*Member = value;
    }
};

} // namespace lyr::jsglue
