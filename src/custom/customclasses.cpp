/*
 * Registers the object class and the schema file type with the lower layers, at most once per
 * process even when several threads call at the same time.
 */
#include "custom/customclasses.h"

#include "custom/customobject.h"
#include "custom/schemafile.h"
#include "db/defaultclasses.h"
#include "resource/factory.h"

#include <mutex>

namespace lyr::db::custom
{

void registerCustomClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        lyr::db::provideDefaultClass<Object>("lyr::db::custom::Object", nullptr);
        lyr::resource::builtins::registerFile("lyr::db::custom::SchemaFile",
                                              [](lyr::resource::Factory& factory) -> lyr::resource::ResourceFile* {
                                                  // Nothing is captured: the property factory comes
                                                  // from whichever resource factory is asking for the
                                                  // file.
                                                  auto* file = new SchemaFile();
                                                  file->setFactory(factory.storedPropertyFactory());
                                                  return file;
                                              });
    });
}

} // namespace lyr::db::custom
