/*
 * Declares how layout enumerations, physics shapes and collision events cross between scripts and
 * the engine, as specialisations of GetValue, PushValue and ReleaseValue. The enumeration
 * conversions are complete here, while the larger shape and event conversions are only declared.
 * Reading a shape allocates it, so the reader must either pass it to an owner or release it
 * through ReleaseValue. Code that converts these types has to include this header first, because
 * an explicit specialisation must be declared before a use that would instantiate the general
 * template.
 */
#pragma once

#include "jsglue/values.h"

#include "db/layoutrecords.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"

namespace jsglue
{

// Layout enumerations: a number (ToInteger) or a wrapped unsigned integer, accepted only from 0 to 2; pushed as
// the integer.
template <typename T>
constexpr bool isLayoutEnumeration =
    std::is_same_v<T, lyr::layouts::StackingType> || std::is_same_v<T, lyr::layouts::HorizontalAlignment> ||
    std::is_same_v<T, lyr::layouts::VerticalAlignment> || std::is_same_v<T, lyr::layouts::Unit>;

// Selected through enable_if for the types named in isLayoutEnumeration. A type added to that list
// gets both conversions and the same upper limit of 2.
template <typename T>
struct GetValue<T, std::enable_if_t<isLayoutEnumeration<T>>>
{
    static Maybe<T> perform(jsglue::Context* context, int index)
    {
        Maybe<T> result;
        Maybe<unsigned int> value;
        if (duk_is_number(context->context(), index)) {
            // duk_get_int drops the fraction, so 1.9 reads as 1. A negative number wraps when it
            // becomes unsigned: -1 turns into 4294967295 and fails the limit check below.
            value.setValue(static_cast<unsigned int>(duk_get_int(context->context(), index)));
        } else {
            internal::TryGetValueFromObject<unsigned int>::perform(context, index, value);
        }
        // The value is unsigned, so one comparison covers the whole range. A 3 leaves the result
        // empty instead of being cast to the enumeration.
        if (value.exists() && value.value() <= 2) {
            result.setValue(static_cast<T>(value.value()));
        }
        return result;
    }
};

template <typename T>
struct PushValue<T, std::enable_if_t<isLayoutEnumeration<T>>>
{
    // Relies on the enumerations being unscoped: those convert to the integer argument by
    // themselves, whereas an enum class in the list would not compile here.
    static void perform(jsglue::Context* context, T value) { duk_push_int(context->context(), value); }
};

// Physics shapes live in scripts as plain objects built by the library's constructors; reading one makes a new
// shape on the heap that the caller owns (a shape read only to choose an overload is released again).
#define LYR_JSGLUE_SHAPE(SHAPE)                                                                            \
    template <>                                                                                            \
    struct GetValue<SHAPE*>                                                                                \
    {                                                                                                      \
        static Maybe<SHAPE*> perform(jsglue::Context* context, int index);                                 \
    };                                                                                                     \
    template <>                                                                                            \
    struct ReleaseValue<SHAPE*>                                                                            \
    {                                                                                                      \
        static void perform(Maybe<SHAPE*>& value)                                                          \
        {                                                                                                  \
            if (value.exists()) {                                                                          \
                delete value.value();                                                                      \
                value.clear();                                                                             \
            }                                                                                              \
        }                                                                                                  \
    };                                                                                                     \
    template <>                                                                                            \
    struct PushValue<SHAPE*>                                                                               \
    {                                                                                                      \
        static void perform(jsglue::Context* context, const SHAPE* shape);                                 \
    };                                                                                                     \
    template <>                                                                                            \
    struct PushValue<SHAPE>                                                                                \
    {                                                                                                      \
        static void perform(jsglue::Context* context, const SHAPE& shape)                                  \
        {                                                                                                  \
            PushValue<SHAPE*>::perform(context, &shape);                                                   \
        }                                                                                                  \
    }
// The macro stops before its last semicolon, which each use supplies. ReleaseValue clears the
// Maybe after deleting, so a second release does nothing. Pushing takes no ownership: the script
// gets an object built from the shape's values, and the engine's shape stays with its holder.
LYR_JSGLUE_SHAPE(lyr::p2d::Bound);
LYR_JSGLUE_SHAPE(lyr::p2d::Line);
LYR_JSGLUE_SHAPE(lyr::p2d::Rectangle);
LYR_JSGLUE_SHAPE(lyr::p2d::Circle);
// For the base class the concrete shape is picked at run time. ReleaseValue deletes through the
// base pointer here, which depends on CollisionShape having a virtual destructor. The push by
// reference passes an address, so it does not reach the null case of the pointer version.
LYR_JSGLUE_SHAPE(lyr::p2d::CollisionShape);
#undef LYR_JSGLUE_SHAPE

// A collision event is the array [first body, second body, time].
template <>
struct GetValue<lyr::p2d::BasicCollisionEvent>
{
    // Gives an empty Maybe when the value does not read as two bodies and a number.
    static Maybe<lyr::p2d::BasicCollisionEvent> perform(jsglue::Context* context, int index);
};

template <>
struct PushValue<lyr::p2d::BasicCollisionEvent>
{
    // Leaves one new array on the stack. Its element order must stay the one the reader above
    // expects, since a script may hand the array back.
    static void perform(jsglue::Context* context, const lyr::p2d::BasicCollisionEvent& event);
};

} // namespace jsglue
