#pragma once

#include "core/lyrstring.h"
#include "db/dbobject.h"

#include <functional>

// The keys of the look-up and control operations of the animations process, each made into a
// predicate: on the process itself, on the object a process animates, or on the animation it plays.
namespace lyr::animations::keys
{

/// The entry is the given pointer (a null key matches a missing object or animation).
template <typename T>
std::function<bool(T*)> pointer(T* key)
{
    return [key](T* x) { return x == key; };
}

/// The entry exists and its object name equals the name (exactly).
template <typename T>
std::function<bool(T*)> name(const lyr::String& key)
{
    return [key](T* x) { return x && x->objectName() == key; };
}

/// The entry exists, is an instance of the type and its name equals the name.
template <typename T>
std::function<bool(T*)> typeAndName(const lyr::String& type, const lyr::String& key)
{
    return [type, key](T* x) { return x && x->isInstanceOf(type) && x->objectName() == key; };
}

/// The entry exists and its major id equals the id (0: never stored in a database).
template <typename T>
std::function<bool(T*)> majorId(unsigned long long key)
{
    return [key](T* x) { return x && x->majorId() == key; };
}

} // namespace lyr::animations::keys
