#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr::db
{

class Object;
class ObjectFactory;
namespace schema
{
class Schema;
}

/// The classes every database's object factory creates by name, in their registration order.
/// The list of names is fixed here; each class's own area provides its creator and schema when
/// that area starts (the scene graph, the animations, the layouts and the custom objects sit
/// above this layer). A factory made before a class is provided lacks that class.
const lyr::Vector<lyr::String>& defaultClassNames();

/// Provides one class of the list: its schema function (null for a class whose schema comes
/// from its own JSON) and its creator. False, and nothing changes, for a name outside the list,
/// a null creator or a class already provided. Safe from any thread.
bool provideDefaultClass(const lyr::String& className, schema::Schema* (*schema)(),
                         lyr::db::Object* (*create)());

/// provideDefaultClass with the default constructor of T.
template <typename T>
bool provideDefaultClass(const lyr::String& className, schema::Schema* (*schema)())
{
    return provideDefaultClass(className, schema, []() -> lyr::db::Object* { return new T(); });
}

/// Whether the class has been provided.
bool isDefaultClassProvided(const lyr::String& className);

namespace internal
{
/// Adds every provided class to the factory, in list order, with schemas not owned.
void addDefaultClasses(ObjectFactory& factory);
/// Forgets every provided class (tests).
void forgetDefaultClasses();
} // namespace internal

} // namespace lyr::db
