/*
 * Builds the messages of the database layer's exceptions and passes them to the std::runtime_error
 * base, which stores them for what().
 */
#include "db/dberrors.h"

#include <fmt/format.h>

namespace lyr::db
{

Error::Error(const lyr::String& message) : std::runtime_error(message) {}

Error::~Error() = default;

// format_error must not need the object: it runs before the base and m_method_name are built.
NotImplemented::NotImplemented(const lyr::String& methodName)
    : Error(format_error(methodName)), m_method_name(methodName)
{
}

NotImplemented::~NotImplemented() = default;

lyr::String NotImplemented::format_error(const lyr::String& methodName)
{
    return lyr::String(fmt::format("Method \"{0}\" is not implemented", static_cast<const std::string&>(methodName)));
}

InvalidPointer::InvalidPointer() : Error("Pointer to object is invalid, while saving an object") {}

InvalidPointer::~InvalidPointer() = default;

} // namespace lyr::db
