#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dberrors.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
#include "db/json.h"

#include <string>
#include <type_traits>

namespace lyr::db
{

namespace internal
{

template <typename T>
struct IsPointer : std::false_type
{
};
template <typename T>
struct IsPointer<T*> : std::true_type
{
};

// The database object at an address holding a T (T an object class).
template <typename T>
lyr::db::Object* objectAt(void* address)
{
    return static_cast<lyr::db::Object*>(static_cast<T*>(address));
}

} // namespace internal

/// Reads a T from JSON into the T at an address. Types with an encoding have explicit
/// specialisations; the general form serves database object classes through their own load and
/// throws NotImplemented for every other type. A null address throws InvalidPointer.
template <typename T>
struct Load
{
    static bool perform(void* address, const picojson::value& value)
    {
        if (!address) {
            throw InvalidPointer();
        }
        if constexpr (TypeName<T>::IsLyrObject && TypeName<T>::pointerStarsCount() <= 1) {
            if constexpr (internal::IsPointer<T>::value) {
                // The address is the cell holding the pointer: follow it to the object.
                T object = *static_cast<T*>(address);
                if (!object) {
                    return false;
                }
                return static_cast<lyr::db::Object*>(object)->load(value);
            } else {
                return internal::objectAt<T>(address)->load(value);
            }
        } else {
            (void)value;
            throw NotImplemented("lyr::db::Load<_Type>::perform");
        }
    }
};

/// Writes the T at an address as JSON; the counterpart of Load.
template <typename T>
struct Save
{
    static picojson::value perform(void* address)
    {
        if (!address) {
            throw InvalidPointer();
        }
        if constexpr (TypeName<T>::IsLyrObject && TypeName<T>::pointerStarsCount() <= 1) {
            picojson::value result;
            if constexpr (internal::IsPointer<T>::value) {
                // A null object pointer is written as a JSON null.
                T object = *static_cast<T*>(address);
                if (object) {
                    static_cast<lyr::db::Object*>(object)->save(result);
                }
            } else {
                internal::objectAt<T>(address)->save(result);
            }
            return result;
        } else {
            throw NotImplemented("lyr::db::Save<_Type>::perform");
        }
    }
};

#define LYR_DB_DECLARE_LOAD(...)                                                                   \
    template <>                                                                                    \
    struct Load<__VA_ARGS__>                                                                       \
    {                                                                                              \
        static bool perform(void* address, const picojson::value& value);                         \
    }

#define LYR_DB_DECLARE_SAVE(...)                                                                   \
    template <>                                                                                    \
    struct Save<__VA_ARGS__>                                                                       \
    {                                                                                              \
        static picojson::value perform(void* address);                                             \
    }

#define LYR_DB_DECLARE_LOAD_SAVE(...)                                                              \
    LYR_DB_DECLARE_LOAD(__VA_ARGS__);                                                              \
    LYR_DB_DECLARE_SAVE(__VA_ARGS__)

LYR_DB_DECLARE_LOAD_SAVE(bool);
LYR_DB_DECLARE_LOAD_SAVE(char);
LYR_DB_DECLARE_LOAD_SAVE(signed char);
LYR_DB_DECLARE_LOAD_SAVE(unsigned char);
LYR_DB_DECLARE_LOAD_SAVE(short);
LYR_DB_DECLARE_LOAD_SAVE(unsigned short);
LYR_DB_DECLARE_LOAD_SAVE(int);
LYR_DB_DECLARE_LOAD_SAVE(unsigned int);
LYR_DB_DECLARE_LOAD_SAVE(long);
LYR_DB_DECLARE_LOAD_SAVE(unsigned long);
LYR_DB_DECLARE_LOAD_SAVE(long long);
LYR_DB_DECLARE_LOAD_SAVE(unsigned long long);
LYR_DB_DECLARE_LOAD_SAVE(float);
LYR_DB_DECLARE_LOAD_SAVE(double);
LYR_DB_DECLARE_LOAD_SAVE(lyr::String);
LYR_DB_DECLARE_LOAD_SAVE(std::string);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Point2<double>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Point2<int>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Point3<double>);
// lyr::Point3<int> is written but has no loader: Load keeps the general form.
LYR_DB_DECLARE_SAVE(lyr::Point3<int>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Size2<double>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Size2<unsigned int>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Rect<lyr::Point2<double>>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Rect<lyr::Point3<double>>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Color);
LYR_DB_DECLARE_LOAD_SAVE(lyr::AColor);
// Read back with the reader; there is no loader.
LYR_DB_DECLARE_SAVE(lyr::Pair<bool, double>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<lyr::Point2<double>>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<lyr::String>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<unsigned long long>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<lyr::Vector<lyr::AColor>>);

} // namespace lyr::db
