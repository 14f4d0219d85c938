#pragma once

#include "core/lyrstring.h"
#include "db/dbdatabase.h"

namespace game
{

/// The first object of that name in the database that is a T, or null.
template <typename T>
T* firstNamed(lyr::db::Database* database, const lyr::String& name)
{
    for (lyr::db::Object* object : database->queryByName(name)) {
        if (auto* found = dynamic_cast<T*>(object)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace game
