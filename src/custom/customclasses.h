#pragma once

namespace lyr::db::custom
{

/// Makes the custom area known to the lower layers: "lyr::db::custom::SchemaFile" becomes a file type
/// of every resource factory made afterwards and "lyr::db::custom::Object" a default class of every
/// object factory made afterwards. Call it once at start-up; later calls do nothing.
void registerCustomClasses();

} // namespace lyr::db::custom
