#pragma once

#include "core/lyrstring.h"

namespace lyr::util
{

/// The separator the engine puts between path parts: "/".
String pathDelimiter();
/// True for a drive ("D:...", a letter and ":") or a path that begins with "/".
bool isAbsolutePath(const String& path);
/// True only for an existing regular file.
bool fileExists(const char* path);
/// The folder part of a path ("a/b/c.txt" gives "a/b"); the separator is "\" when the path holds one, else "/".
String folder(const String& path);
/// The path with "." and ".." parts resolved and repeated separators dropped.
String canonicalizePath(const String& path);
/// second appended to first with first's separator, canonicalised; an empty first gives second unchanged.
String concatPaths(const String& first, const String& second);

}
