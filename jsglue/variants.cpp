/*
 * Turns database variants into script values and gives wrapped engine objects the binding of their
 * own class. pushVariant matches the variant's type name against a fixed table; a hit reads the
 * value out, converting if need be, and hands it to PushValue, while a miss wraps a copy of the
 * variant. WrapValue::perform works on a variant being wrapped: it digs out the engine object,
 * then applies the binding registered under that object's class name, building it from the
 * object's schema when the context has none.
 */
#include "jsglue/variants.h"

#include "jsglue/schemabinding.h"
#include "jsglue/values.h"

#include "db/classmetadata.h"
#include "db/dbconversiontable.h"
#include "db/dbvariant.h"

#include <functional>
#include <string_view>

namespace lyr::jsglue
{

namespace
{

// The variant's T: the held one when it is exactly a T value, else converted through the process-wide table,
// else T's zero value.
template <typename T>
T valueOf(const lyr::db::Variant& variant)
{
    // The cast below is valid only for a T stored by value, so the star count, emptiness and name
    // must all agree first.
    if (variant.pointerStarsCount() == 0 && !variant.empty() && variant.typeName() == lyr::db::TypeName<T>::name()) {
        return *static_cast<const T*>(variant.data());
    }
    // Stays zero when the variant is empty or no converter exists, so an empty variant named "int"
    // pushes 0.
    T converted{};
    if (!variant.empty()) {
        if (lyr::db::AbstractTypeConverter* converter =
                lyr::db::ConversionTable::ref()->converter(variant.typeName(), lyr::db::TypeName<T>::name())) {
            lyr::db::internal::runConverter(converter, variant.data(), &converted);
        }
    }
    return converted;
}

template <typename T>
void pushAs(::jsglue::Context* context, const lyr::db::Variant& variant)
{
    ::jsglue::PushValue<T>::perform(context, valueOf<T>(variant));
}

// PushValue would treat char as an integer and push 'A' as 65; this pushes the string "A". A zero
// char gives an empty string.
void pushCharacter(::jsglue::Context* context, char value)
{
    const char text[2] = {value, 0};
    duk_push_string(context->context(), text);
}

using Pusher = void (*)(::jsglue::Context*, const lyr::db::Variant&);

struct Entry
{
    std::string_view name;
    Pusher push;
};

// Names must match the variant's type name exactly. Pointer names carry a star, so "int *" finds
// no entry and ends up wrapped.
const Entry entries[] = {
    {"bool", pushAs<bool>},
    {"char", [](::jsglue::Context* c, const lyr::db::Variant& v) { pushCharacter(c, valueOf<char>(v)); }},
    {"unsigned char", pushAs<unsigned char>},
    {"short", pushAs<short>},
    {"unsigned short", pushAs<unsigned short>},
    {"int", pushAs<int>},
    {"unsigned int", pushAs<unsigned int>},
    {"long", pushAs<long>},
    {"unsigned long", pushAs<unsigned long>},
    {"long long", pushAs<long long>},
    {"unsigned long long", pushAs<unsigned long long>},
    {"float", pushAs<float>},
    {"double", pushAs<double>},
    {"long double",
     [](::jsglue::Context* c, const lyr::db::Variant& v) {
         ::jsglue::PushValue<double>::perform(c, static_cast<double>(valueOf<long double>(v)));
     }},
    {"std::string", pushAs<std::string>},
    {"lyr::String", pushAs<lyr::String>},
    {"lyr::Point2D", pushAs<lyr::Point2D>},
    {"lyr::Point3D", pushAs<lyr::Point3D>},
    {"lyr::Point2I", pushAs<lyr::Point2I>},
    {"lyr::Point3I", pushAs<lyr::Point3I>},
    {"lyr::Size2D", pushAs<lyr::Size2D>},
    {"lyr::Size2I", pushAs<lyr::Size2I>},
    {"lyr::Rect2D", pushAs<lyr::Rect2D>},
    {"lyr::Rect2I", pushAs<lyr::Rect2I>},
    {"lyr::Color", pushAs<lyr::Color>},
    {"lyr::AColor", pushAs<lyr::AColor>},
};

// The engine object a variant stands for, or null.
lyr::db::Object* engineObject(lyr::db::Variant* variant)
{
    if (variant->pointerStarsCount() != 1 || variant->empty()) {
        return nullptr;
    }
    if (variant->typeName() == lyr::db::TypeName<lyr::db::Object*>::name()) {
        // data() is the address of the stored pointer, hence the extra dereference.
        return *static_cast<lyr::db::Object**>(variant->data());
    }
    if (variant->isLyrObject()) {
        if (variant->baseName() == lyr::db::Object::dbObjectClassName()) {
            // The name comes from the object rather than the variant's declared type. The lookup's
            // result is ignored; it is made for its effect on the container, ahead of the get
            // below.
            const lyr::String& name = variant->castToLyrDbObjectAndGetSerializableName(variant->data());
            bool created = false;
            lyr::ClassMetaDataContainer::ref()->get(name, created, true);
        }
        lyr::Maybe<lyr::db::Object*> object = variant->get<lyr::db::Object*>();
        return object.exists() ? object.value() : nullptr;
    }
    if (lyr::db::AbstractTypeConverter* converter = lyr::db::ConversionTable::ref()->converter(
            variant->typeName(), lyr::db::TypeName<lyr::db::Object*>::name())) {
        lyr::db::Object* object = nullptr;
        lyr::db::internal::runConverter(converter, variant->data(), &object);
        return object;
    }
    return nullptr;
}

} // namespace

void pushVariant(::jsglue::Context* context, const lyr::db::Variant& variant)
{
    const lyr::String& name = variant.typeName();
    for (const Entry& entry : entries) {
        if (entry.name == std::string_view(name)) {
            entry.push(context, variant);
            return;
        }
    }
    // Copies the variant, not a pointee. No addRef happens here, so the plain finalizer is used
    // and not a reference-releasing one.
    context->pushUntypedVariant(name, new lyr::db::Variant(variant), ::jsglue::Finalizer::finalize);
}

void WrapValue::perform(void* context_pointer, void* variant_pointer, bool bound)
{
    auto* context = static_cast<::jsglue::Context*>(context_pointer);
    auto* variant = static_cast<lyr::db::Variant*>(variant_pointer);
    lyr::db::Object* object = engineObject(variant);
    if (!object) {
        return;
    }
    const lyr::String& name = object->serializableName();
    if (bound) {
        const std::string_view type = variant->typeName();
        // Already bound under its own class: for name "Line", types "Line" and "Line *" stop here,
        // but "LineArc *" leaves "Arc *" and goes on, as does a base class pointer.
        if (type.substr(0, name.size()) == name &&
            (type.size() == name.size() || type.substr(name.size()) == std::string_view(" *"))) {
            return;
        }
    }
    if (::jsglue::ClassBinding* binding = context->getClassBinding(name)) {
        binding->wrapValue(context);
        return;
    }
    ::jsglue::ClassBinding* binding = new ClassBinding();
    static_cast<ClassBinding*>(binding)->registerSchema(object->schema());
    binding->addMethod("className", new ::jsglue::ThisConstRetMethod0<lyr::db::Object, const lyr::String&>(
                                        &lyr::db::Object::serializableName));
    // Registered before it is applied: the context keeps what it applies.
    if (!context->addClassBinding(name, binding)) {
        // The context refused the new binding, so it is still ours to delete; whatever is
        // registered under the name is used instead, which may be null.
        delete binding;
        binding = context->getClassBinding(name);
    }
    if (binding) {
        binding->wrapValue(context);
    }
}

} // namespace lyr::jsglue
