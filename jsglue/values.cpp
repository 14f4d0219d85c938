/*
 * Converts script values on the Duktape stack into C++ values and ties the lifetime of database
 * objects to their script wrappers. The GetValue specialisations return an empty Maybe when a
 * value does not fit, leaving it to the caller to raise. Points, sizes and colours share
 * readEngineValue, which accepts wrapped values, wrapped pointers or plain objects with the right
 * fields; the Fields templates read those through the property helpers, which lead back to
 * GetValue. For objects, finalizerMaker takes a reference that unrefAndFinalize later gives back.
 */
#include "jsglue/values.h"

#include "jsglue/variants.h"

namespace lyr::jsglue::internal
{

// One table serves the whole process. It is built on the first call and stays owned by this
// function, so callers must not delete the pointer.
lyr::db::ConversionTable* conversionTable()
{
    static lyr::db::ConversionTable table;
    return &table;
}

} // namespace lyr::jsglue::internal

namespace jsglue
{

namespace internal
{

namespace
{

// Declared without a body, so using readEngineValue with a type that has no specialisation fails
// at compile time.
template <typename T>
struct Fields;

// The coordinate type is taken from x(), and it decides whether the fields are read as double or
// as int.
template <typename P>
struct PointFields
{
    using V = decltype(P().x());
    static Maybe<V> field(jsglue::Context* c, int index, const char* name)
    {
        if constexpr (std::is_floating_point_v<V>) {
            return tryGetDoubleProperty(c, index, name);
        } else {
            return tryGetIntProperty(c, index, name);
        }
    }
};

template <typename V>
struct Fields<lyr::Point2<V>> : PointFields<lyr::Point2<V>>
{
    static bool read(jsglue::Context* c, int index, Maybe<lyr::Point2<V>>& out)
    {
        auto x = Fields::field(c, index, "x");
        auto y = Fields::field(c, index, "y");
        // Both coordinates are required; on failure out is left untouched.
        if (!x.exists() || !y.exists()) {
            return false;
        }
        out.setValue(lyr::Point2<V>(x.value(), y.value()));
        return true;
    }
};

template <typename V>
struct Fields<lyr::Point3<V>> : PointFields<lyr::Point3<V>>
{
    static bool read(jsglue::Context* c, int index, Maybe<lyr::Point3<V>>& out)
    {
        auto x = Fields::field(c, index, "x");
        auto y = Fields::field(c, index, "y");
        auto z = Fields::field(c, index, "z");
        // Only x and y are required. {x: 1, y: 2} becomes (1, 2, 0), while an object without y is
        // refused.
        if (!x.exists() || !y.exists()) {
            return false;
        }
        out.setValue(lyr::Point3<V>(x.value(), y.value(), z.valueOr(0)));
        return true;
    }
};

template <typename V>
struct Fields<lyr::Size2<V>>
{
    static bool read(jsglue::Context* c, int index, Maybe<lyr::Size2<V>>& out)
    {
        // Floating-point sizes keep fractions by reading doubles; other sizes read ints. In both
        // cases a missing width or height refuses the object rather than defaulting to 0.
        if constexpr (std::is_floating_point_v<V>) {
            auto w = tryGetDoubleProperty(c, index, "width");
            auto h = tryGetDoubleProperty(c, index, "height");
            if (!w.exists() || !h.exists()) {
                return false;
            }
            out.setValue(lyr::Size2<V>(w.value(), h.value()));
        } else {
            auto w = tryGetIntProperty(c, index, "width");
            auto h = tryGetIntProperty(c, index, "height");
            if (!w.exists() || !h.exists()) {
                return false;
            }
            out.setValue(lyr::Size2<V>(static_cast<V>(w.value()), static_cast<V>(h.value())));
        }
        return true;
    }
};

// Colours: "r", "g" and "b" required; for AColor an optional "a" (0, opaque, when missing).
template <typename C>
struct ColorFields
{
    static bool read(jsglue::Context* c, int index, Maybe<C>& out)
    {
        // Channels follow the GetValue<unsigned char> rules: an int keeps just its low 8 bits, so
        // 256 reads as 0, and a one-character string gives its character code, so "7" reads as 55
        // in ASCII.
        auto r = tryGetUnsignedCharProperty(c, index, "r");
        auto g = tryGetUnsignedCharProperty(c, index, "g");
        auto b = tryGetUnsignedCharProperty(c, index, "b");
        if (!r.exists() || !g.exists() || !b.exists()) {
            return false;
        }
        if constexpr (std::is_same_v<C, lyr::AColor>) {
            out.setValue(lyr::AColor(r.value(), g.value(), b.value(), tryGetUnsignedCharProperty(c, index, "a").valueOr(0)));
        } else {
            out.setValue(lyr::Color(r.value(), g.value(), b.value()));
        }
        return true;
    }
};

template <>
struct Fields<lyr::Color> : ColorFields<lyr::Color>
{
};

template <>
struct Fields<lyr::AColor> : ColorFields<lyr::AColor>
{
};

// Tries a wrapped T, then a wrapped pointer to T, then a plain object's fields. The order matters
// because a wrapped value is itself a script object and should not be rebuilt from its fields.
template <typename T>
Maybe<T> readEngineValue(jsglue::Context* context, int index)
{
    Maybe<T> result;
    TryGetValueFromObject<T>::perform(context, index, result);
    if (result.exists()) {
        return result;
    }
    Maybe<T*> pointer;
    TryGetValueFromObject<T*>::perform(context, index, pointer);
    if (pointer.exists() && pointer.value()) {
        // The result refers to the pointee, so it must not be used after that object is gone.
        result.setReference(pointer.value());
        return result;
    }
    result = Maybe<T>();
    // The return value of read can be ignored: when it fails, result is still the empty Maybe set
    // just above.
    if (duk_is_object(context->handle(), index)) {
        Fields<T>::read(context, index, result);
    }
    return result;
}

// Whether a db::Object pointer variant's class can be cast to lyr::Object.
bool castsToLyrObject(const lyr::String& class_name, bool create)
{
    // Without create, an unregistered class name ends here and never reaches get().
    if (!create && !lyr::ClassMetaDataContainer::ref()->contains(class_name)) {
        return false;
    }
    bool created = false;
    lyr::ClassMetaData* record = lyr::ClassMetaDataContainer::ref()->get(class_name, created, true);
    return record && record->canBeCastedTo(lyr::String("lyr::Object"));
}

} // namespace

Maybe<double> tryGetDoubleProperty(jsglue::Context* context, int index, const char* name)
{
    // The callback finds the property value on top of the stack, hence index -1 whatever index the
    // object itself has.
    return readProperty<double>(context, index, name,
                                [](jsglue::Context* c) { return GetValue<double>::perform(c, -1); });
}

Maybe<int> tryGetIntProperty(jsglue::Context* context, int index, const char* name)
{
    return readProperty<int>(context, index, name, [](jsglue::Context* c) { return GetValue<int>::perform(c, -1); });
}

Maybe<unsigned char> tryGetUnsignedCharProperty(jsglue::Context* context, int index, const char* name)
{
    return readProperty<unsigned char>(context, index, name,
                                       [](jsglue::Context* c) { return GetValue<unsigned char>::perform(c, -1); });
}

Maybe<lyr::Point2D> tryGetPoint2DProperty(jsglue::Context* context, int index, const char* name)
{
    return readProperty<lyr::Point2D>(context, index, name, [](jsglue::Context* c) {
        Maybe<lyr::Point2D> point = GetValue<lyr::Point2D>::perform(c, -1);
        // The property value is popped: keep a copy, not a reference into it.
        return point.exists() ? Maybe<lyr::Point2D>(point.value()) : point;
    });
}

// Shared finalizer body; extract tells it how to get the counted object out of the variant.
// Nothing is released unless the handle belongs to a jsglue::Context that still counts the variant
// as live.
duk_ret_t unrefAndFinalize(duk_context* handle, lyr::RefCountable* (*extract)(lyr::db::Variant*))
{
    lyr::db::Variant* variant = Finalizer::getVariantToFinalize(handle);
    auto* context = dynamic_cast<jsglue::Context*>(AbstractContext::getContext(handle));
    if (!variant || !context || !context->isLiveVariant(variant)) {
        return 0;
    }
    // The object is read out of the variant, so this has to happen before the variant is handed to
    // Finalizer::release.
    if (lyr::RefCountable* object = extract(variant)) {
        object->delRef();
    }
    Finalizer::release(handle, variant);
    return 0;
}

namespace
{

// Duktape calls a finalizer with the handle alone, so this plain function supplies the extract
// argument.
duk_ret_t localFinalize(duk_context* handle)
{
    return unrefAndFinalize(handle, &tryGetRefCountable<lyr::db::Object>);
}

} // namespace

// Takes the reference that localFinalize drops. Each call must therefore end with the returned
// function installed as a finalizer, or the object keeps one reference too many. The object must
// not be null.
duk_c_function finalizerMaker(lyr::db::Object* object, jsglue::Context*)
{
    object->addRef();
    return localFinalize;
}

bool isContextItself(const void* object_most_derived, jsglue::Context* context)
{
    // Casting to const void* yields the address of the complete object, which can differ from the
    // address of a base part. The caller has to pass the same kind of address for the comparison
    // to mean anything.
    return object_most_derived == dynamic_cast<const void*>(context);
}

} // namespace internal

Maybe<bool> GetValue<bool>::perform(jsglue::Context* context, int index)
{
    Maybe<bool> result;
    duk_context* c = context->handle();
    if (duk_is_boolean(c, index)) {
        result.setValue(duk_get_boolean(c, index) != 0);
    } else if (duk_is_number(c, index)) {
        // Unlike script truthiness, only numbers above zero are true: 0.5 is true, but -1 and NaN
        // are false.
        result.setValue(duk_get_number(c, index) > 0);
    } else {
        internal::TryGetValueFromObject<bool>::perform(context, index, result);
    }
    return result;
}

Maybe<unsigned char> GetValue<unsigned char>::perform(jsglue::Context* context, int index)
{
    Maybe<unsigned char> result;
    duk_context* c = context->handle();
    if (duk_is_string(c, index)) {
        duk_size_t length = 0;
        const char* text = duk_get_lstring(c, index, &length);
        // The length is in bytes, so "A" gives 65, while "", "65" and a non-ASCII character such
        // as "é" give nothing. Strings are not parsed as numbers.
        if (length == 1) {
            result.setValue(static_cast<unsigned char>(text[0]));
        }
        return result;
    }
    Maybe<int> value = GetValue<int>::perform(context, index);
    if (value.exists()) {
        // Out-of-range ints wrap instead of failing: 300 becomes 44 and -1 becomes 255.
        result.setValue(static_cast<unsigned char>(value.value() & 0xFF));
    }
    return result;
}

Maybe<const char*> GetValue<const char*>::perform(jsglue::Context* context, int index)
{
    Maybe<const char*> result;
    if (duk_is_string(context->handle(), index)) {
        // The text belongs to the Duktape heap and is valid only while the script string stays
        // reachable, so copy it before popping the value if it is needed longer.
        result.setValue(duk_get_string(context->handle(), index));
    }
    return result;
}

Maybe<lyr::String> GetValue<lyr::String>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::String> result;
    duk_size_t length = 0;
    if (duk_is_string(context->handle(), index)) {
        const char* text = duk_get_lstring(context->handle(), index, &length);
        // Passing the length lets std::string take zero bytes inside the text instead of stopping
        // at the first one.
        result.setValue(lyr::String(std::string(text, length)));
    }
    return result;
}

// Script primitives are tested before wrapped variants. A value that is neither leaves the result
// empty, which Setter::_call reports as an invalid argument.
Maybe<lyr::db::Variant> GetValue<lyr::db::Variant>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::db::Variant> result;
    duk_context* c = context->handle();
    if (duk_is_string(c, index)) {
        result.setValue(lyr::db::Variant(GetValue<lyr::String>::perform(context, index).value()));
    } else if (duk_is_boolean(c, index)) {
        result.setValue(lyr::db::Variant(duk_get_boolean(c, index) != 0));
    } else if (duk_is_number(c, index)) {
        // Each script number becomes a double variant, even a whole one such as 3, so Setter
        // offers the property a double to convert.
        result.setValue(lyr::db::Variant(duk_get_number(c, index)));
    } else if (lyr::db::Variant* variant = internal::wrappedVariant(context, index)) {
        result.setValue(*variant);
    }
    return result;
}

Maybe<lyr::db::Object*> GetValue<lyr::db::Object*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::db::Object*> result;
    lyr::db::Variant* variant = internal::wrappedVariant(context, index);
    // Only single pointers qualify; objects held by value and pointers to pointers are refused.
    if (!variant || variant->pointerStarsCount() != 1) {
        return result;
    }
    if (variant->baseName() == lyr::db::Object::dbObjectClassName() ||
        internal::castsToLyrObject(variant->baseName(), false) || variant->isLyrObject()) {
        result = variant->get<lyr::db::Object*>();
        if (!result.exists() && variant->isLyrObject()) {
            // Used when get() finds no conversion although the variant is marked as an engine
            // object. data() is the address of the stored pointer, hence the double pointer and
            // one dereference.
            result.setValue(*static_cast<lyr::db::Object**>(variant->data()));
        }
    }
    return result;
}

// Differs from the db::Object version in two ways: the class lookup runs with create set, so an
// unregistered name still reaches get(), and there is no raw read when the variant's own
// conversion yields nothing.
Maybe<lyr::Object*> GetValue<lyr::Object*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::Object*> result;
    lyr::db::Variant* variant = internal::wrappedVariant(context, index);
    if (!variant || variant->pointerStarsCount() != 1) {
        return result;
    }
    if (variant->baseName() == lyr::String("lyr::Object") ||
        variant->baseName() == lyr::db::Object::dbObjectClassName() ||
        internal::castsToLyrObject(variant->baseName(), true) || variant->isLyrObject()) {
        result = variant->get<lyr::Object*>();
    }
    return result;
}

// Defines GetValue for one engine type through readEngineValue. A type added to the list needs a
// Fields specialisation above.
#define LYR_JSGLUE_ENGINE_VALUE(TYPE)                                                                      \
    Maybe<TYPE> GetValue<TYPE>::perform(jsglue::Context* context, int index)                               \
    {                                                                                                      \
        return internal::readEngineValue<TYPE>(context, index);                                            \
    }
LYR_JSGLUE_ENGINE_VALUE(lyr::Point2D)
LYR_JSGLUE_ENGINE_VALUE(lyr::Point3D)
LYR_JSGLUE_ENGINE_VALUE(lyr::Point2I)
LYR_JSGLUE_ENGINE_VALUE(lyr::Point3I)
LYR_JSGLUE_ENGINE_VALUE(lyr::Size2D)
LYR_JSGLUE_ENGINE_VALUE(lyr::Size2I)
LYR_JSGLUE_ENGINE_VALUE(lyr::Color)
LYR_JSGLUE_ENGINE_VALUE(lyr::AColor)
#undef LYR_JSGLUE_ENGINE_VALUE

void PushValue<lyr::db::Variant>::perform(jsglue::Context* context, const lyr::db::Variant& value)
{
    // Getter::_call pushes through pushVariant too, so a variant reaches script the same way by
    // either route.
    lyr::jsglue::pushVariant(context, value);
}

} // namespace jsglue
