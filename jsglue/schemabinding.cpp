/*
 * Exposes the properties named by a database schema to script as accessors, and copies objects
 * property by property. registerSchema makes a Setter and Getter per name. canBeCalled rates a
 * call without raising, while _call repeats the checks, raises on failure and then moves the value
 * through a Variant. Both resolve `this` with checkThis, so the property is looked up by name on
 * the actual object at each call.
 */
#include "jsglue/schemabinding.h"

#include "jsglue/variants.h"

#include "db/dbvariant.h"

#include <algorithm>

namespace lyr::jsglue
{

void ClassBinding::registerSchema(const lyr::db::schema::Schema* schema)
{
    if (!schema) {
        return;
    }
    lyr::Vector<lyr::String> names;
    schema->getPropertyNames(names);
    for (const lyr::String& name : names) {
        auto* setter = new Setter(name);
        auto* getter = new Getter(name);
        addAccessor(name, getter, setter);
    }
}

lyr::db::Object* Accessor::checkThis(::jsglue::Context* context, bool raise)
{
    duk_push_this(context->context());
    ::jsglue::Maybe<lyr::db::Object*> self = ::jsglue::GetValue<lyr::db::Object*>::perform(context, -1);
    // Popped before any return, so the stack stays balanced and the setter's value keeps index 0.
    duk_pop(context->context());
    if (!self.exists() || !self.value()) {
        if (raise) {
            context->throwError("The object, passed as this, is not a subclass of lyr::db::Object");
        }
        return nullptr;
    }
    // The test is by property name, not by schema: an object of another class passes if it has a
    // property called m_name.
    if (!self.value()->getObjectProperty(m_name)) {
        if (raise) {
            context->throwError("The object, passed as this, doesn't have property \"" + m_name + "\"");
        }
        return nullptr;
    }
    return self.value();
}

// The score is -1 for a wrong argument count, 0 for an unusable `this`, otherwise 1 plus the
// matching arguments. A setter given an acceptable value yields {2, true}, an unacceptable one {1,
// false}; a getter yields {1, true}.
std::pair<int, bool> Accessor::canBeCalled(::jsglue::Context* context)
{
    if (context->getTop() != requiredArguments()) {
        return {-1, false};
    }
    lyr::db::Object* object = checkThis(context, false);
    if (!object) {
        return {0, false};
    }
    const int count = 1 + checkRemainingArguments(object, context);
    return {count, count == requiredArguments() + 1};
}

int Accessor::checkRemainingArguments(lyr::db::Object*, ::jsglue::Context*)
{
    return 0;
}

int Getter::_call(::jsglue::Context* context)
{
    lyr::db::Object* object = checkThis(context, true);
    if (!object) {
        return 0;
    }
    lyr::db::Variant value;
    object->getObjectProperty(m_name)->get(object, value);
    pushVariant(context, value);
    return 1;
}

int Setter::_call(::jsglue::Context* context)
{
    lyr::db::Object* object = checkThis(context, true);
    if (!object) {
        return 0;
    }
    ::jsglue::Maybe<lyr::db::Variant> value = ::jsglue::GetValue<lyr::db::Variant>::perform(context, 0);
    if (!value.exists()) {
        // Error positions count from 1, while the stack index of the same argument is 0.
        context->throwInvalidTypeError(1, "unknown");
        return 0;
    }
    lyr::db::Property* property = object->getObjectProperty(m_name);
    if (!property->couldBeSetFrom(value.value())) {
        context->throwInvalidTypeError(1, value.value().typeName());
        return 0;
    }
    property->set(object, value.value());
    return 0;
}

int Setter::checkRemainingArguments(lyr::db::Object* object, ::jsglue::Context* context)
{
    ::jsglue::Maybe<lyr::db::Variant> value = ::jsglue::GetValue<lyr::db::Variant>::perform(context, 0);
    // The property is dereferenced unchecked because canBeCalled has already run checkThis on this
    // object.
    return value.exists() && object->getObjectProperty(m_name)->couldBeSetFrom(value.value()) ? 1 : 0;
}

namespace internal
{

void copyProperties(lyr::db::schema::Schema* schema, lyr::db::Object* source, lyr::db::Object* copy)
{
    lyr::Vector<lyr::String> names;
    schema->getPropertyNames(names);
    for (const lyr::String& name : names) {
        lyr::db::Property* from = source->getObjectProperty(name);
        lyr::db::Property* to = copy->getObjectProperty(name);
        // A name that either object lacks is skipped, so the two may differ in class and the copy
        // may be partial.
        if (!from || !to) {
            continue;
        }
        lyr::db::Variant value;
        from->get(source, value);
        to->copyAndSet(copy, value);
    }
}

} // namespace internal

} // namespace lyr::jsglue
