#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"

// Path helpers of the resource layer: "/" separates folders, reads are binary (no line-end folding).
// Absolute paths are recognised with lyr::util::isAbsolutePath.
namespace lyr::resource::paths
{

/// The folder part of a path (a trailing separator ignored); empty without one.
lyr::String folderOf(const lyr::String& path);
/// The path placed inside the folder, separators normalised; an empty folder gives the path.
lyr::String join(const lyr::String& folder, const lyr::String& path);
/// A resource name as folders store it ("a//b/" is "a/b"); nothing when no folder can hold it.
lyr::Maybe<lyr::String> storedName(const lyr::String& name);
/// A relative data path with its backslashes read as "/"; an absolute path unchanged.
lyr::String dataPath(const lyr::String& path);
/// The whole file (a relative path through dataPath), or nothing when it cannot be read.
lyr::Maybe<lyr::String> readFile(const lyr::String& path);
/// readFile, retrying a relative path inside the folder when the first read fails.
lyr::Maybe<lyr::String> readFileWithFallback(const lyr::String& path, const lyr::String& fallbackFolder);

} // namespace lyr::resource::paths
