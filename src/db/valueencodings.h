#pragma once

#include "core/maybe.h"
#include "core/vector.h"
#include "db/dberrors.h"
#include "db/dbobject.h"
#include "db/dbserializers.h"
#include "db/dialoguephrase.h"
#include "db/jsonreaders.h"
#include "db/layoutrecords.h"

#include <type_traits>

// JSON encodings of layout lengths and cells, dialogue phrases and objects held by pointer that
// a factory makes (easing functions). Readers never throw; loaders throw InvalidPointer for a
// null address and otherwise leave the target unchanged when the reader refuses the value.

namespace picojson
{
LYR_DB_DECLARE_VALUE_READER(lyr::layouts::LengthValue);
LYR_DB_DECLARE_VALUE_READER(lyr::layouts::SerializableCell);
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<lyr::layouts::SerializableCell>);
LYR_DB_DECLARE_VALUE_READER(lyr::dialogue::Phrase);
/// The phrases are new heap objects owned by the caller; on failure none is left allocated.
LYR_DB_DECLARE_VALUE_READER(lyr::Vector<lyr::dialogue::Phrase*>);
} // namespace picojson

namespace lyr::db
{

LYR_DB_DECLARE_LOAD_SAVE(lyr::layouts::LengthValue);
LYR_DB_DECLARE_LOAD_SAVE(lyr::layouts::SerializableCell);
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<lyr::layouts::SerializableCell>);
LYR_DB_DECLARE_LOAD_SAVE(lyr::dialogue::Phrase);
/// The loader replaces the vector's pointers without deleting the phrases they pointed to: those
/// and the new ones belong to the vector's owner. The saver throws InvalidPointer for a null
/// element.
LYR_DB_DECLARE_LOAD_SAVE(lyr::Vector<lyr::dialogue::Phrase*>);

namespace internal
{

/// Loader of an object held by pointer and made by F::factory() from its JSON entry (easing
/// functions): the address is that of the pointer. On success the new object's address overwrites
/// the pointer (not released here) and the result is true; otherwise the new object is destroyed
/// and the pointer kept.
template <typename F>
bool loadFactoryMadePointer(void* address, const picojson::value& value)
{
    if (!address) {
        throw InvalidPointer();
    }
    lyr::db::Object* made = F::factory()->createFromEntry(value);
    if (!made) {
        return false;
    }
    F* object = dynamic_cast<F*>(made);
    bool loaded = false;
    if (object) {
        try {
            loaded = object->load(value);
        } catch (...) {
            delete made;
            throw;
        }
    }
    if (!loaded) {
        delete made;
        return false;
    }
    *static_cast<F**>(address) = object;
    return true;
}

/// Saver of such a pointer: the object's JSON, or null JSON for a null pointer.
template <typename F>
picojson::value saveFactoryMadePointer(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    F* object = *static_cast<F**>(address);
    if (!object) {
        return picojson::value();
    }
    picojson::value result{picojson::object()};
    object->save(result);
    return result;
}

} // namespace internal

} // namespace lyr::db

/// Defines Load and Save of F* through internal::loadFactoryMadePointer and
/// saveFactoryMadePointer; the class's area puts it in one of its sources after declaring them
/// with LYR_DB_DECLARE_LOAD_SAVE(F*).
#define LYR_DB_DEFINE_FACTORY_MADE_POINTER_LOAD_SAVE(F)                                            \
    bool lyr::db::Load<F*>::perform(void* address, const picojson::value& value)                   \
    {                                                                                              \
        return lyr::db::internal::loadFactoryMadePointer<F>(address, value);                       \
    }                                                                                              \
    picojson::value lyr::db::Save<F*>::perform(void* address)                                      \
    {                                                                                              \
        return lyr::db::internal::saveFactoryMadePointer<F>(address);                              \
    }
