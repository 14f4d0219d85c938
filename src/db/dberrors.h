#pragma once

#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"

#include <stdexcept>

namespace lyr::db
{

/// Base of the database layer's exceptions: an engine object whose what() is the message.
class Error : public lyr::Object, public std::runtime_error
{
public:
    explicit Error(const lyr::String& message);
    ~Error() override;

    LYR_CLASS_METADATA("lyr::db::Error", lyr::Object)
};

/// A value type without a JSON reader or writer.
class NotImplemented : public Error
{
public:
    /// The message is format_error(methodName).
    explicit NotImplemented(const lyr::String& methodName);
    ~NotImplemented() override;

    const lyr::String& methodName() const { return m_method_name; }
    /// Method "<methodName>" is not implemented
    static lyr::String format_error(const lyr::String& methodName);

    LYR_CLASS_METADATA("lyr::db::NotImplemented", lyr::db::Error)

private:
    lyr::String m_method_name;
};

/// A value reader or writer given a null address.
class InvalidPointer : public Error
{
public:
    InvalidPointer();
    ~InvalidPointer() override;

    LYR_CLASS_METADATA("lyr::db::InvalidPointer", lyr::db::Error)
};

} // namespace lyr::db

LYR_DB_TYPENAME("lyr::db::Error", true, lyr::db::Error);
LYR_DB_TYPENAME("lyr::db::NotImplemented", true, lyr::db::NotImplemented);
LYR_DB_TYPENAME("lyr::db::InvalidPointer", true, lyr::db::InvalidPointer);
