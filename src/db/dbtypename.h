#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

#include <string>

namespace lyr::db
{

/// Run-time name of a type. Registered types specialise it with LYR_DB_TYPENAME; pointers and
/// instances of the engine's container templates get composed names. A type that has neither
/// does not compile when its name is asked for.
///
/// Every form answers name(), baseName(), isLyrObject() and pointerStarsCount(); IsLyrObject is
/// also a compile-time constant. The names live in function-local statics, so they are ready
/// whenever they are first asked for, whatever order the units are initialised in.
template <typename T>
struct TypeName;

namespace internal
{

/// The cached pointer name of a pointee name: the name followed by " *".
const lyr::String& fetchTypeNameForPointer(const lyr::String& name);

/// The cached name of a template instance: templateName<a1,...> with no blanks.
const lyr::String& fetchTypeNameForTemplate1(const lyr::String& templateName, const lyr::String& a1);
const lyr::String& fetchTypeNameForTemplate2(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2);
const lyr::String& fetchTypeNameForTemplate3(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2, const lyr::String& a3);
const lyr::String& fetchTypeNameForTemplate4(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2, const lyr::String& a3,
                                             const lyr::String& a4);

/// Answers of a composed template instance: its name is its base name, no object, no stars.
template <typename Self>
struct ComposedTypeName
{
    static constexpr bool IsLyrObject = false;
    static const lyr::String& baseName() { return Self::name(); }
    static constexpr bool isLyrObject() { return false; }
    static constexpr int pointerStarsCount() { return 0; }
};

} // namespace internal

template <typename T>
struct TypeName<T*>
{
    static constexpr bool IsLyrObject = TypeName<T>::IsLyrObject;
    static const lyr::String& name()
    {
        static const lyr::String& cached = internal::fetchTypeNameForPointer(TypeName<T>::name());
        return cached;
    }
    static const lyr::String& baseName() { return TypeName<T>::baseName(); }
    static constexpr bool isLyrObject() { return IsLyrObject; }
    static constexpr int pointerStarsCount() { return TypeName<T>::pointerStarsCount() + 1; }
};

template <typename T>
struct TypeName<lyr::Vector<T>> : internal::ComposedTypeName<TypeName<lyr::Vector<T>>>
{
    static const lyr::String& name()
    {
        static const lyr::String& cached =
            internal::fetchTypeNameForTemplate1(lyr::String("lyr::Vector"), TypeName<T>::name());
        return cached;
    }
};

template <typename K, typename V>
struct TypeName<lyr::Hash<K, V>> : internal::ComposedTypeName<TypeName<lyr::Hash<K, V>>>
{
    static const lyr::String& name()
    {
        static const lyr::String& cached = internal::fetchTypeNameForTemplate2(
            lyr::String("lyr::Hash"), TypeName<K>::name(), TypeName<V>::name());
        return cached;
    }
};

template <typename A, typename B>
struct TypeName<lyr::Pair<A, B>> : internal::ComposedTypeName<TypeName<lyr::Pair<A, B>>>
{
    static const lyr::String& name()
    {
        static const lyr::String& cached = internal::fetchTypeNameForTemplate2(
            lyr::String("lyr::Pair"), TypeName<A>::name(), TypeName<B>::name());
        return cached;
    }
};

template <typename A, typename B, typename C, typename D>
struct TypeName<lyr::Quadruplet<A, B, C, D>>
    : internal::ComposedTypeName<TypeName<lyr::Quadruplet<A, B, C, D>>>
{
    static const lyr::String& name()
    {
        static const lyr::String& cached = internal::fetchTypeNameForTemplate4(
            lyr::String("lyr::Quadruplet"), TypeName<A>::name(), TypeName<B>::name(),
            TypeName<C>::name(), TypeName<D>::name());
        return cached;
    }
};

} // namespace lyr::db

/// Registers NAME as the name and base name of the type given last (which may contain commas).
/// IS_OBJECT is true exactly for lyr::db::Object and the classes derived from it.
/// Use it at global scope, in the header that declares the type.
#define LYR_DB_TYPENAME(NAME, IS_OBJECT, ...)                                                      \
    template <>                                                                                    \
    struct lyr::db::TypeName<__VA_ARGS__>                                                          \
    {                                                                                              \
        static constexpr bool IsLyrObject = IS_OBJECT;                                             \
        static const lyr::String& name()                                                           \
        {                                                                                          \
            static const lyr::String registered(NAME);                                             \
            return registered;                                                                     \
        }                                                                                          \
        static const lyr::String& baseName() { return name(); }                                    \
        static constexpr bool isLyrObject() { return IsLyrObject; }                                \
        static constexpr int pointerStarsCount() { return 0; }                                     \
    }

// Classes of other areas whose names the type-name unit registers. Enumerations and class
// templates cannot be declared ahead safely; their own headers register them.
namespace lyr
{
class Clipboard;
class Thread;
class Timer;
class Object;
class Scene;
class Way;
namespace db
{
class Object;
class Variant;
} // namespace db
namespace dialogue
{
class Phrase;
class Dialogue;
} // namespace dialogue
namespace p2d
{
class Body;
class Bound;
class Line;
class Rectangle;
class Circle;
class InfiniteLine;
class CollisionShape;
class Weight;
class BasicCollisionEvent;
class BasicCollisionHandler;
class CollisionTest;
} // namespace p2d
namespace animations
{
class Factory;
class Animations;
} // namespace animations
namespace layouts
{
class LengthValue;
class SerializableCell;
class Cell;
} // namespace layouts
} // namespace lyr

LYR_DB_TYPENAME("bool", false, bool);
LYR_DB_TYPENAME("char", false, char);
LYR_DB_TYPENAME("const char", false, const char);
LYR_DB_TYPENAME("signed char", false, signed char);
LYR_DB_TYPENAME("unsigned char", false, unsigned char);
LYR_DB_TYPENAME("short", false, short);
LYR_DB_TYPENAME("unsigned short", false, unsigned short);
LYR_DB_TYPENAME("int", false, int);
LYR_DB_TYPENAME("unsigned int", false, unsigned int);
LYR_DB_TYPENAME("long", false, long);
LYR_DB_TYPENAME("unsigned long", false, unsigned long);
LYR_DB_TYPENAME("long long", false, long long);
LYR_DB_TYPENAME("unsigned long long", false, unsigned long long);
LYR_DB_TYPENAME("float", false, float);
LYR_DB_TYPENAME("double", false, double);
LYR_DB_TYPENAME("long double", false, long double);
LYR_DB_TYPENAME("lyr::Clipboard", false, lyr::Clipboard);
LYR_DB_TYPENAME("std::string", false, std::string);
LYR_DB_TYPENAME("lyr::String", false, lyr::String);
LYR_DB_TYPENAME("lyr::Point2D", false, lyr::Point2<double>);
LYR_DB_TYPENAME("lyr::Point2I", false, lyr::Point2<int>);
LYR_DB_TYPENAME("lyr::Point3D", false, lyr::Point3<double>);
LYR_DB_TYPENAME("lyr::Point3I", false, lyr::Point3<int>);
LYR_DB_TYPENAME("lyr::Rect<lyr::Point3D>", false, lyr::Rect<lyr::Point3<double>>);
LYR_DB_TYPENAME("lyr::Rect2D", false, lyr::Rect<lyr::Point2<double>>);
LYR_DB_TYPENAME("lyr::Rect2I", false, lyr::Rect<lyr::Point2<int>>);
LYR_DB_TYPENAME("lyr::Color", false, lyr::Color);
LYR_DB_TYPENAME("lyr::AColor", false, lyr::AColor);
LYR_DB_TYPENAME("lyr::Size2D", false, lyr::Size2<double>);
LYR_DB_TYPENAME("lyr::Size2I", false, lyr::Size2<unsigned int>);
LYR_DB_TYPENAME("lyr::Thread", false, lyr::Thread);
LYR_DB_TYPENAME("lyr::Timer", false, lyr::Timer);
LYR_DB_TYPENAME("lyr::Vector<lyr::Vector<lyr::AColor> >", false, lyr::Vector<lyr::Vector<lyr::AColor>>);
LYR_DB_TYPENAME("lyr::Vector<lyr::Point2D>", false, lyr::Vector<lyr::Point2<double>>);
LYR_DB_TYPENAME("lyr::dialogue::Phrase", false, lyr::dialogue::Phrase);
LYR_DB_TYPENAME("lyr::Vector<lyr::dialogue::Phrase*>", false, lyr::Vector<lyr::dialogue::Phrase*>);
LYR_DB_TYPENAME("lyr::Vector<lyr::dialogue::Phrase>", false, lyr::Vector<lyr::dialogue::Phrase>);
LYR_DB_TYPENAME("lyr::Vector<unsigned long long>", false, lyr::Vector<unsigned long long>);
LYR_DB_TYPENAME("lyr::Vector<lyr::String>", false, lyr::Vector<lyr::String>);
LYR_DB_TYPENAME("lyr::Vector<lyr::p2d::Body*>", false, lyr::Vector<lyr::p2d::Body*>);
LYR_DB_TYPENAME("lyr::Vector<lyr::p2d::BasicCollisionHandler*>", false,
                lyr::Vector<lyr::p2d::BasicCollisionHandler*>);
LYR_DB_TYPENAME("lyr::Vector<lyr::layouts::SerializableCell>", false, lyr::Vector<lyr::layouts::SerializableCell>);
LYR_DB_TYPENAME("lyr::p2d::Bound", false, lyr::p2d::Bound);
LYR_DB_TYPENAME("lyr::p2d::Line", false, lyr::p2d::Line);
LYR_DB_TYPENAME("lyr::p2d::Rectangle", false, lyr::p2d::Rectangle);
LYR_DB_TYPENAME("lyr::p2d::Circle", false, lyr::p2d::Circle);
LYR_DB_TYPENAME("lyr::p2d::InfiniteLine", false, lyr::p2d::InfiniteLine);
LYR_DB_TYPENAME("lyr::p2d::CollisionShape", false, lyr::p2d::CollisionShape);
// "lyr::p2d::AbstractMovementDeltaListener<lyr::p2d::Vector>" and "...<double>": registered by p2d.
LYR_DB_TYPENAME("lyr::p2d::Weight", false, lyr::p2d::Weight);
LYR_DB_TYPENAME("lyr::p2d::BasicCollisionEvent", false, lyr::p2d::BasicCollisionEvent);
LYR_DB_TYPENAME("lyr::p2d::BasicCollisionHandler", false, lyr::p2d::BasicCollisionHandler);
LYR_DB_TYPENAME("lyr::p2d::CollisionTest", false, lyr::p2d::CollisionTest);
LYR_DB_TYPENAME("lyr::animations::Factory", false, lyr::animations::Factory);
LYR_DB_TYPENAME("lyr::animations::Animations", false, lyr::animations::Animations);
LYR_DB_TYPENAME("lyr::layouts::LengthValue", false, lyr::layouts::LengthValue);
// "lyr::layouts::HorizontalAlignment", "VerticalAlignment", "StackingType", "Unit": enumerations,
// registered by the layouts area.
LYR_DB_TYPENAME("lyr::layouts::Cell", false, lyr::layouts::Cell);
LYR_DB_TYPENAME("lyr::db::Object", true, lyr::db::Object);
LYR_DB_TYPENAME("lyr::Object", true, lyr::Object);
LYR_DB_TYPENAME("lyr::Scene", true, lyr::Scene);
LYR_DB_TYPENAME("lyr::Way", true, lyr::Way);
LYR_DB_TYPENAME("lyr::dialogue::Dialogue", true, lyr::dialogue::Dialogue);
LYR_DB_TYPENAME("lyr::db::Variant", false, lyr::db::Variant);
LYR_DB_TYPENAME("lyr::Maybe<lyr::String>", false, lyr::Maybe<lyr::String>);
// "lyr::ShaderFunction": registered by the OpenGL layer with its type (gl/shaderfunction.h).
