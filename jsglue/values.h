#pragma once

#include "jsglue/codepagetext.h"
#include "jsglue/compiledfunction.h"
#include "jsglue/context.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbconversiontable.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace lyr::jsglue::internal
{
/// The script layer's conversion table (the database's default conversions; contexts add their own).
lyr::db::ConversionTable* conversionTable();
} // namespace lyr::jsglue::internal

namespace jsglue
{

/// The binding library's optional value: lyr::Maybe itself.
template <typename T>
using Maybe = lyr::Maybe<T>;

/// Reads the script value at a stack position as T; empty when it cannot. Leaves the stack as it was and
/// raises nothing. Specialised below and in the engine plugin.
template <typename T, typename Enable = void>
struct GetValue;

/// Pushes exactly one script value for a T.
template <typename T, typename Enable = void>
struct PushValue;

/// Frees what a read value owns when the value is dropped instead of handed to native code (shapes read only
/// to choose an overload, or read before a later argument failed). Nothing by default.
template <typename T, typename Enable = void>
struct ReleaseValue
{
    static void perform(Maybe<T>&) {}
};

/// The registered name of T as argument errors and conversions name it.
template <typename T>
const lyr::String& typeName()
{
    return lyr::db::TypeName<std::remove_cv_t<T>>::name();
}

namespace internal
{

template <typename T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

/// The variant held by the wrapped object at index while it is live, or null. Leaves the stack as it was.
inline lyr::db::Variant* wrappedVariant(jsglue::Context* context, int index)
{
    return context->liveVariantAt(index);
}

template <typename T>
struct IsIntegerLike
    : std::bool_constant<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, unsigned char>>
{
};

// Class templates with readers and pushers of their own, kept out of the generic class forms.
template <typename T>
struct IsComposite : std::false_type
{
};
template <typename T>
struct IsComposite<lyr::Maybe<T>> : std::true_type
{
};
template <typename A, typename B>
struct IsComposite<lyr::Pair<A, B>> : std::true_type
{
};
template <typename A, typename B, typename C>
struct IsComposite<lyr::Triplet<A, B, C>> : std::true_type
{
};
template <typename A, typename B, typename C, typename D>
struct IsComposite<lyr::Quadruplet<A, B, C, D>> : std::true_type
{
};
template <typename T>
struct IsComposite<lyr::Vector<T>> : std::true_type
{
};
template <typename K, typename V>
struct IsComposite<lyr::Hash<K, V>> : std::true_type
{
};

template <typename T>
constexpr bool isPlainClass = std::is_class_v<T> && !IsComposite<T>::value;

template <typename T>
constexpr bool crossesAsDouble = std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>;

/// A number read as a 64-bit integer: truncated; negatives sign-extend for unsigned; NaN gives 0; out of range
/// saturates (at or above 2^64 gives all ones for unsigned).
template <typename T>
T wideIntegerFromDouble(double d)
{
    if (std::isnan(d)) {
        return 0;
    }
    d = std::trunc(d);
    if constexpr (std::is_same_v<T, unsigned long long>) {
        if (d >= 18446744073709551616.0) {
            return ~0ULL;
        }
        if (d < 0) {
            return d <= -9223372036854775808.0 ? 0x8000000000000000ULL
                                                : static_cast<unsigned long long>(static_cast<long long>(d));
        }
        return static_cast<unsigned long long>(d);
    } else {
        if (d >= 9223372036854775808.0) {
            return std::numeric_limits<long long>::max();
        }
        if (d <= -9223372036854775808.0) {
            return std::numeric_limits<long long>::min();
        }
        return static_cast<long long>(d);
    }
}

/// The value of a wrapped object, read by the variant policy: exact type (a reference to the held value),
/// else a converted copy through the script conversion table.
template <typename T>
struct TryGetValueFromObject
{
    static void perform(jsglue::Context* context, int index, Maybe<T>& out);
};

} // namespace internal

/// Reads array element `element` of the array at index into out when it exists and converts.
template <typename T>
void tryGetPropIndex(lyr::Maybe<T>& out, jsglue::Context* context, int index, int element);

} // namespace jsglue

namespace lyr::jsglue
{

/// The variant policy of the engine's binding context.
struct VariantInterface
{
    /// The held T when the variant holds exactly T by value (a reference to it), else a copy converted through the
    /// script conversion table, else absent.
    template <typename T>
    static ::jsglue::Maybe<T> get(lyr::db::Variant* variant)
    {
        ::jsglue::Maybe<T> result;
        if (variant->pointerStarsCount() == 0 && variant->typeName() == lyr::db::TypeName<T>::name()) {
            result.setReference(static_cast<T*>(variant->data()));
            return result;
        }
        if (!variant->empty()) {
            if (lyr::db::AbstractTypeConverter* converter =
                    internal::conversionTable()->converter(variant->typeName(), lyr::db::TypeName<T>::name())) {
                T converted{};
                lyr::db::internal::runConverter(converter, variant->data(), &converted);
                result.setValue(converted);
            }
        }
        return result;
    }
};

/// The address of a T a variant holds by value (valid while the variant lives), for a pointer argument given a
/// wrapped value. A T that would first need converting gives nothing.
template <typename T>
struct GetAddressOfType
{
    static ::jsglue::Maybe<T*> getAddress(lyr::db::Variant* variant)
    {
        ::jsglue::Maybe<T*> result;
        if (variant->pointerStarsCount() == 0 && !variant->empty() &&
            variant->typeName() == lyr::db::TypeName<T>::name()) {
            result.setValue(static_cast<T*>(variant->data()));
        }
        return result;
    }
};

} // namespace lyr::jsglue

namespace jsglue
{
namespace internal
{

template <typename T>
void TryGetValueFromObject<T>::perform(jsglue::Context* context, int index, Maybe<T>& out)
{
    lyr::db::Variant* variant = wrappedVariant(context, index);
    if (!variant) {
        return;
    }
    if constexpr (std::is_pointer_v<T> && std::is_pointer_v<std::remove_pointer_t<T>>) {
        using Single = std::remove_pointer_t<T>;
        out = lyr::jsglue::VariantInterface::get<T>(variant);
        if (!out.exists() && variant->pointerStarsCount() == 1 &&
            variant->typeName() == lyr::db::TypeName<Single>::name()) {
            out.setValue(static_cast<Single*>(variant->data()));
        }
    } else if constexpr (std::is_pointer_v<T>) {
        // The exact forms first (a held T pointer, a held T value); class casts and conversions after them.
        using Pointee = std::remove_pointer_t<T>;
        if (variant->pointerStarsCount() == 1 && !variant->empty() &&
            variant->typeName() == lyr::db::TypeName<T>::name()) {
            out.setReference(static_cast<T*>(variant->data()));
            return;
        }
        out = lyr::jsglue::GetAddressOfType<Pointee>::getAddress(variant);
        if (!out.exists()) {
            out = variant->get<T>(true, lyr::jsglue::internal::conversionTable());
        }
        if constexpr (std::is_base_of_v<lyr::db::Object, Pointee> && !std::is_base_of_v<lyr::Object, Pointee>) {
            // A database object pushed under a base pointer (a query's result) and a class without class
            // records: the object's own class decides.
            if (!out.exists()) {
                lyr::Maybe<lyr::db::Object*> object = variant->get<lyr::db::Object*>(false, nullptr);
                if (object.exists() && object.value()) {
                    if (auto* cast = dynamic_cast<T>(object.value())) {
                        out.setValue(cast);
                    }
                }
            }
        }
    } else {
        out = lyr::jsglue::VariantInterface::get<T>(variant);
    }
}

} // namespace internal

// Integers other than the 64-bit ones: ToInteger clamped to 32 bits, then converted; else a wrapped value.
template <typename T>
struct GetValue<T, std::enable_if_t<internal::IsIntegerLike<T>::value && !internal::crossesAsDouble<T>>>
{
    static Maybe<T> perform(jsglue::Context* context, int index)
    {
        Maybe<T> result;
        duk_context* c = context->handle();
        if (duk_is_number(c, index)) {
            result.setValue(static_cast<T>(duk_get_int(c, index)));
        } else {
            internal::TryGetValueFromObject<T>::perform(context, index, result);
        }
        return result;
    }
};

// long long and unsigned long long cross as doubles (64-bit ids among them).
template <typename T>
struct GetValue<T, std::enable_if_t<internal::crossesAsDouble<T>>>
{
    static Maybe<T> perform(jsglue::Context* context, int index)
    {
        Maybe<T> result;
        duk_context* c = context->handle();
        if (duk_is_number(c, index)) {
            result.setValue(internal::wideIntegerFromDouble<T>(duk_get_number(c, index)));
        } else {
            internal::TryGetValueFromObject<T>::perform(context, index, result);
        }
        return result;
    }
};

template <typename T>
struct GetValue<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static Maybe<T> perform(jsglue::Context* context, int index)
    {
        Maybe<T> result;
        duk_context* c = context->handle();
        if (duk_is_number(c, index)) {
            result.setValue(static_cast<T>(duk_get_number(c, index)));
        } else {
            internal::TryGetValueFromObject<T>::perform(context, index, result);
        }
        return result;
    }
};

template <>
struct GetValue<bool>
{
    static Maybe<bool> perform(jsglue::Context* context, int index);
};

template <>
struct GetValue<unsigned char>
{
    static Maybe<unsigned char> perform(jsglue::Context* context, int index);
};

template <>
struct GetValue<CompiledFunction>
{
    static Maybe<CompiledFunction> perform(jsglue::Context* context, int index)
    {
        return CompiledFunction::fromStack(context->handle(), index);
    }
};

// A string only; the text lives while the value stays on the stack.
template <>
struct GetValue<const char*>
{
    static Maybe<const char*> perform(jsglue::Context* context, int index);
};

template <>
struct GetValue<lyr::String>
{
    static Maybe<lyr::String> perform(jsglue::Context* context, int index);
};

// A string, boolean or number as a variant of lyr::String, bool or double; a wrapped object as a copy of its
// variant.
template <>
struct GetValue<lyr::db::Variant>
{
    static Maybe<lyr::db::Variant> perform(jsglue::Context* context, int index);
};

template <>
struct GetValue<lyr::db::Object*>
{
    static Maybe<lyr::db::Object*> perform(jsglue::Context* context, int index);
};

template <>
struct GetValue<lyr::Object*>
{
    static Maybe<lyr::Object*> perform(jsglue::Context* context, int index);
};

// Points, sizes and colours: a wrapped value (a reference to it), a wrapped pointer (a reference to the pointee),
// else a plain object with the type's fields ("x", "y", optional "z"; "width", "height"; "r", "g", "b", optional
// "a"), required fields present and of the right kind.
#define LYR_JSGLUE_ENGINE_VALUE(TYPE)                                                                      \
    template <>                                                                                            \
    struct GetValue<TYPE>                                                                                  \
    {                                                                                                      \
        static Maybe<TYPE> perform(jsglue::Context* context, int index);                                   \
    }
LYR_JSGLUE_ENGINE_VALUE(lyr::Point2D);
LYR_JSGLUE_ENGINE_VALUE(lyr::Point3D);
LYR_JSGLUE_ENGINE_VALUE(lyr::Point2I);
LYR_JSGLUE_ENGINE_VALUE(lyr::Point3I);
LYR_JSGLUE_ENGINE_VALUE(lyr::Size2D);
LYR_JSGLUE_ENGINE_VALUE(lyr::Size2I);
LYR_JSGLUE_ENGINE_VALUE(lyr::Color);
LYR_JSGLUE_ENGINE_VALUE(lyr::AColor);
#undef LYR_JSGLUE_ENGINE_VALUE

namespace internal
{
/// Runs read(context) with the property `name` of the object at index on top, when the object has it; the
/// property is popped again. Empty when there is no such property.
template <typename T, typename Read>
Maybe<T> readProperty(jsglue::Context* context, int index, const char* name, Read read)
{
    Maybe<T> result;
    duk_context* c = context->handle();
    if (!duk_is_object(c, index) || !duk_has_prop_string(c, index, name)) {
        return result;
    }
    duk_get_prop_string(c, index, name);
    result = read(context);
    duk_pop(c);
    return result;
}

/// The property of the object at index read as a number (or a wrapped double); empty when missing or not one.
Maybe<double> tryGetDoubleProperty(jsglue::Context* context, int index, const char* name);
/// The property read as an integer (ToInteger clamped to 32 bits) or a wrapped int.
Maybe<int> tryGetIntProperty(jsglue::Context* context, int index, const char* name);
/// The property read as unsigned char.
Maybe<unsigned char> tryGetUnsignedCharProperty(jsglue::Context* context, int index, const char* name);
/// The property read as a point (wrapped, or a plain object with "x" and "y").
Maybe<lyr::Point2D> tryGetPoint2DProperty(jsglue::Context* context, int index, const char* name);
} // namespace internal

// Any other class: a wrapped T (a reference to it), else a wrapped T pointer (a reference to the pointee).
template <typename T>
struct GetValue<T, std::enable_if_t<internal::isPlainClass<T>>>
{
    static Maybe<T> perform(jsglue::Context* context, int index)
    {
        Maybe<T> result;
        internal::TryGetValueFromObject<T>::perform(context, index, result);
        if (!result.exists()) {
            Maybe<T*> pointer;
            internal::TryGetValueFromObject<T*>::perform(context, index, pointer);
            if (pointer.exists() && pointer.value()) {
                result.setReference(pointer.value());
            }
        }
        return result;
    }
};

// A wrapped T pointer, else a wrapped pointer to a T pointer.
template <typename T>
struct GetValue<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>>
{
    static Maybe<T*> perform(jsglue::Context* context, int index)
    {
        Maybe<T*> result;
        internal::TryGetValueFromObject<T*>::perform(context, index, result);
        if (!result.exists()) {
            Maybe<T**> pointer;
            internal::TryGetValueFromObject<T**>::perform(context, index, pointer);
            if (pointer.exists() && pointer.value()) {
                result.setValue(*pointer.value());
            }
        }
        return result;
    }
};

// null gives a present, empty inner value; anything else must read as T.
template <typename T>
struct GetValue<lyr::Maybe<T>>
{
    static Maybe<lyr::Maybe<T>> perform(jsglue::Context* context, int index)
    {
        Maybe<lyr::Maybe<T>> result;
        if (duk_is_null(context->handle(), index)) {
            result.setValue(lyr::Maybe<T>());
            return result;
        }
        Maybe<T> inner = GetValue<T>::perform(context, index);
        if (inner.exists()) {
            result.setValue(lyr::Maybe<T>(inner.value()));
        }
        return result;
    }
};

namespace internal
{

// Reads the elements of an array of exactly sizeof...(F) elements, all of them even after a failure.
template <typename Tuple, typename... F, size_t... I>
Maybe<Tuple> readTuple(jsglue::Context* context, int index, std::index_sequence<I...>)
{
    Maybe<Tuple> result;
    duk_context* c = context->handle();
    if (!duk_is_array(c, index) || duk_get_length(c, index) != sizeof...(F)) {
        return result;
    }
    std::tuple<lyr::Maybe<F>...> fields;
    (tryGetPropIndex(std::get<I>(fields), context, index, static_cast<int>(I)), ...);
    if ((std::get<I>(fields).exists() && ...)) {
        result.setValue(Tuple{std::get<I>(fields).value()...});
    } else {
        (ReleaseValue<F>::perform(std::get<I>(fields)), ...);
    }
    return result;
}

} // namespace internal

template <typename A, typename B>
struct GetValue<lyr::Pair<A, B>>
{
    static Maybe<lyr::Pair<A, B>> perform(jsglue::Context* context, int index)
    {
        return internal::readTuple<lyr::Pair<A, B>, A, B>(context, index, std::index_sequence_for<A, B>{});
    }
};

template <typename A, typename B, typename C>
struct GetValue<lyr::Triplet<A, B, C>>
{
    static Maybe<lyr::Triplet<A, B, C>> perform(jsglue::Context* context, int index)
    {
        return internal::readTuple<lyr::Triplet<A, B, C>, A, B, C>(context, index,
                                                                   std::index_sequence_for<A, B, C>{});
    }
};

template <typename A, typename B, typename C, typename D>
struct GetValue<lyr::Quadruplet<A, B, C, D>>
{
    static Maybe<lyr::Quadruplet<A, B, C, D>> perform(jsglue::Context* context, int index)
    {
        return internal::readTuple<lyr::Quadruplet<A, B, C, D>, A, B, C, D>(
            context, index, std::index_sequence_for<A, B, C, D>{});
    }
};

/// An array into a container of T: holes are skipped; one element that does not read rejects the whole array.
template <template <typename...> class Container, typename T>
struct GetLinearStructure
{
    static void perform(jsglue::Context* context, int index, Maybe<Container<T>>& out)
    {
        out.clear();
        duk_context* c = context->handle();
        if (!duk_is_array(c, index)) {
            return;
        }
        const int array = duk_normalize_index(c, index);
        out.setValue(Container<T>());
        const duk_size_t length = duk_get_length(c, array);
        for (duk_size_t i = 0; i < length; ++i) {
            if (!duk_has_prop_index(c, array, static_cast<duk_uarridx_t>(i))) {
                continue;
            }
            duk_get_prop_index(c, array, static_cast<duk_uarridx_t>(i));
            Maybe<T> element = GetValue<T>::perform(context, -1);
            duk_pop(c);
            if (!element.exists()) {
                out.clear();
                return;
            }
            out.value().push_back(element.value());
        }
    }
};

template <typename T>
struct GetValue<lyr::Vector<T>>
{
    static Maybe<lyr::Vector<T>> perform(jsglue::Context* context, int index)
    {
        Maybe<lyr::Vector<T>> result;
        GetLinearStructure<lyr::Vector, T>::perform(context, index, result);
        return result;
    }
};

/// An object's own enumerable properties into a map from lyr::String to V; one entry that does not read
/// rejects the whole object.
template <template <typename...> class Map, typename V>
struct GetDictionaryStructure
{
    static void perform(jsglue::Context* context, int index, Maybe<Map<lyr::String, V>>& out)
    {
        out.clear();
        duk_context* c = context->handle();
        if (!duk_is_object(c, index)) {
            return;
        }
        out.setValue(Map<lyr::String, V>());
        const int top = duk_get_top(c);
        duk_enum(c, index, DUK_ENUM_OWN_PROPERTIES_ONLY);
        while (duk_next(c, -1, 1)) {
            Maybe<V> value = GetValue<V>::perform(context, -1);
            if (!value.exists()) {
                out.clear();
                break;
            }
            const lyr::String key = duk_to_string(c, -2);
            out.value().insert(key, value.value());
            duk_pop_2(c);
        }
        duk_set_top(c, top);
    }
};

template <typename V>
struct GetValue<lyr::Hash<lyr::String, V>>
{
    static Maybe<lyr::Hash<lyr::String, V>> perform(jsglue::Context* context, int index)
    {
        Maybe<lyr::Hash<lyr::String, V>> result;
        GetDictionaryStructure<lyr::Hash, V>::perform(context, index, result);
        return result;
    }
};

template <typename T>
void tryGetPropIndex(lyr::Maybe<T>& out, jsglue::Context* context, int index, int element)
{
    duk_context* c = context->handle();
    const int array = duk_normalize_index(c, index);
    if (!duk_has_prop_index(c, array, static_cast<duk_uarridx_t>(element))) {
        return;
    }
    duk_get_prop_index(c, array, static_cast<duk_uarridx_t>(element));
    Maybe<T> value = GetValue<T>::perform(context, -1);
    if (value.exists()) {
        out.setValue(value.value());
    }
    duk_pop(c);
}

// ---- pushing

template <typename T>
struct PushValue<T, std::enable_if_t<internal::IsIntegerLike<T>::value && !internal::crossesAsDouble<T>>>
{
    static void perform(jsglue::Context* context, T value)
    {
        duk_push_int(context->handle(), static_cast<duk_int_t>(static_cast<int32_t>(value)));
    }
};

template <typename T>
struct PushValue<T, std::enable_if_t<internal::crossesAsDouble<T>>>
{
    static void perform(jsglue::Context* context, T value)
    {
        duk_push_number(context->handle(), static_cast<double>(value));
    }
};

template <typename T>
struct PushValue<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static void perform(jsglue::Context* context, T value)
    {
        if (std::isnan(value)) {
            duk_push_nan(context->handle());
        } else {
            duk_push_number(context->handle(), static_cast<double>(value));
        }
    }
};

template <>
struct PushValue<bool>
{
    static void perform(jsglue::Context* context, bool value) { duk_push_boolean(context->handle(), value); }
};

template <>
struct PushValue<unsigned char>
{
    static void perform(jsglue::Context* context, unsigned char value)
    {
        const char text = static_cast<char>(value);
        pushCodePageText(context->handle(), &text, value == 0 ? 0 : 1);
    }
};

template <>
struct PushValue<std::string>
{
    static void perform(jsglue::Context* context, const std::string& value)
    {
        // Up to the first zero byte, as a C string goes.
        pushCodePageText(context->handle(), value.c_str(), std::strlen(value.c_str()));
    }
};

template <>
struct PushValue<lyr::String>
{
    static void perform(jsglue::Context* context, const lyr::String& value)
    {
        pushCodePageText(context->handle(), value.data(), value.size());
    }
};

template <>
struct PushValue<const char*>
{
    static void perform(jsglue::Context* context, const char* value)
    {
        if (value == nullptr) {
            duk_push_string(context->handle(), nullptr);
            return;
        }
        pushCodePageText(context->handle(), value, std::strlen(value));
    }
};

template <>
struct PushValue<lyr::db::Variant>
{
    static void perform(jsglue::Context* context, const lyr::db::Variant& value);
};

template <typename T>
struct PushValue<lyr::Maybe<T>>
{
    static void perform(jsglue::Context* context, const lyr::Maybe<T>& value)
    {
        if (value.exists()) {
            PushValue<T>::perform(context, value.value());
        } else {
            duk_push_null(context->handle());
        }
    }
};

namespace internal
{

template <typename T>
void putIndex(jsglue::Context* context, duk_uarridx_t& next, const T& value)
{
    PushValue<Bare<T>>::perform(context, value);
    duk_put_prop_index(context->handle(), -2, next++);
}

} // namespace internal

template <typename A, typename B>
struct PushValue<lyr::Pair<A, B>>
{
    static void perform(jsglue::Context* context, const lyr::Pair<A, B>& value)
    {
        duk_push_array(context->handle());
        duk_uarridx_t next = 0;
        internal::putIndex(context, next, value.first);
        internal::putIndex(context, next, value.second);
    }
};

template <typename A, typename B, typename C, typename D>
struct PushValue<lyr::Quadruplet<A, B, C, D>>
{
    static void perform(jsglue::Context* context, const lyr::Quadruplet<A, B, C, D>& value)
    {
        duk_push_array(context->handle());
        duk_uarridx_t next = 0;
        internal::putIndex(context, next, value.first);
        internal::putIndex(context, next, value.second);
        internal::putIndex(context, next, value.third);
        internal::putIndex(context, next, value.fourth);
    }
};

/// A container as an array of its elements in order (a null pointer element as null).
template <template <typename...> class Container, typename T>
struct PushLinearStructure
{
    static void perform(jsglue::Context* context, const Container<T>& container)
    {
        duk_push_array(context->handle());
        duk_uarridx_t next = 0;
        for (const T& element : container) {
            internal::putIndex(context, next, element);
        }
    }
};

template <typename T>
struct PushValue<lyr::Vector<T>>
{
    static void perform(jsglue::Context* context, const lyr::Vector<T>& value)
    {
        PushLinearStructure<lyr::Vector, T>::perform(context, value);
    }
};

template <typename V>
struct PushValue<lyr::Hash<lyr::String, V>>
{
    static void perform(jsglue::Context* context, const lyr::Hash<lyr::String, V>& value)
    {
        duk_context* c = context->handle();
        duk_push_object(c);
        for (const auto& [key, entry] : value) {
            PushValue<V>::perform(context, entry);
            duk_put_prop_lstring(c, -2, key.data(), key.size());
        }
    }
};

// Any other class: a new wrapped copy, decorated by its binding.
template <typename T>
struct PushValue<T, std::enable_if_t<internal::isPlainClass<T>>>
{
    static void perform(jsglue::Context* context, const T& value)
    {
        context->pushUntypedVariant(lyr::db::TypeName<T>::name(), new lyr::db::Variant(value), Finalizer::finalize);
    }
};

namespace internal
{

/// The reference count of a counted object; a database object's own count when it has several bases.
template <typename T>
lyr::RefCountable* refCountOf(T* object)
{
    if constexpr (std::is_base_of_v<lyr::db::Object, T>) {
        return static_cast<lyr::db::Object*>(object);
    } else if constexpr (std::is_base_of_v<lyr::RefCountable, T>) {
        return object;
    } else {
        return nullptr;
    }
}

/// The reference count of the object a variant holds a T pointer to, or null.
template <typename T>
lyr::RefCountable* tryGetRefCountable(lyr::db::Variant* variant)
{
    lyr::Maybe<T*> pointer = variant->get<T*>(false, nullptr);
    return pointer.exists() && pointer.value() ? refCountOf(pointer.value()) : nullptr;
}

/// Body of a reference-releasing finalizer: releases the reference the wrapper holds, then deletes its variant.
/// Only a variant still live in the heap's context is touched. Always 0.
duk_ret_t unrefAndFinalize(duk_context* context, lyr::RefCountable* (*extract)(lyr::db::Variant*));

template <typename T, bool Counted = true>
struct LocalFinalizer
{
    static duk_ret_t finalize(duk_context* context) { return unrefAndFinalize(context, &tryGetRefCountable<T>); }
};

/// Takes a reference on object and returns the finalizer that releases it.
duk_c_function finalizerMaker(lyr::db::Object* object, jsglue::Context* context);

/// True when object is the context itself (a context pushed into its own heap holds no reference to itself).
bool isContextItself(const void* object_most_derived, jsglue::Context* context);

} // namespace internal

// A pointer: null as null; reference-counted objects gain a reference their wrapper releases (never the context
// itself); other pointers (the audio interfaces, plain pointers) take none: whoever created them keeps them alive.
template <typename T>
struct PushValue<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>>
{
    static void perform(jsglue::Context* context, T* value)
    {
        if (!value) {
            duk_push_null(context->handle());
            return;
        }
        duk_c_function finalizer = Finalizer::finalize;
        if constexpr (std::is_same_v<T, lyr::db::Object>) {
            finalizer = internal::finalizerMaker(value, context);
        } else if constexpr (std::is_base_of_v<lyr::db::Object, T> || std::is_base_of_v<lyr::RefCountable, T>) {
            if (!internal::isContextItself(dynamic_cast<const void*>(value), context)) {
                internal::refCountOf(value)->addRef();
                finalizer = internal::LocalFinalizer<T, true>::finalize;
            }
        }
        context->pushVariant<T*>(new lyr::db::Variant(value), finalizer);
    }
};

} // namespace jsglue
