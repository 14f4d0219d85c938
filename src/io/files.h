#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "db/json.h"

namespace lyr
{

class Renderer;

/// Reads a whole file. A relative name that cannot be read from the working directory is tried in the
/// executable's folder. Carriage-return line-feed pairs arrive as line feeds; backslashes in a relative name
/// are read as "/". No value when neither attempt reads the file.
/// The renderer argument is accepted for its callers: the executable's folder is the same for every renderer.
Maybe<String> slurp(const String& fileName, Renderer* renderer = nullptr);

/// Reads a file with slurp and parses it as exactly one JSON value (surrounding white space allowed).
/// No value for a missing file, blank text, a syntax error or text after the value.
Maybe<picojson::value> slurpJson(String fileName, Renderer* renderer = nullptr);

/// Writes text to a file; a relative name always goes into the executable's folder. The text goes to a
/// temporary file beside the target, which then replaces the target, so a failed write never leaves a
/// half-written file. False when the file cannot be written.
bool spit(const String& fileName, const String& text, Renderer* renderer = nullptr);

/// Writes a JSON value in picojson's indented form with spit.
bool spitJson(const String& fileName, const picojson::value& value, Renderer* renderer = nullptr);

}
