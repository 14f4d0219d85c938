#pragma once

#include "db/json.h"

#include <string>

namespace lyr::db
{

/// Writes a JSON value in the database file layout: four spaces of indentation per level,
/// "key":value with no blank around the colon, one member or element per line, "{\n\n}" for an
/// empty object and "[\n]" for an empty array (closing brackets indented to their own level), no
/// line break after the document. Members come in the value's key order.
std::string writeIndentedJson(const picojson::value& value);

/// The same, appended to out.
void writeIndentedJson(const picojson::value& value, std::string& out);

} // namespace lyr::db
