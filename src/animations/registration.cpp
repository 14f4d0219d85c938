#include "animations/registration.h"

#include "animations/animationsinstance.h"
#include "db/defaultclasses.h"

namespace lyr::animations
{

void registerDefaultClasses()
{
    lyr::db::provideDefaultClass<Instance>(Instance::globalMetaData()->name(), &Instance::basicSchema);
}

} // namespace lyr::animations
