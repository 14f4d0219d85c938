#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "db/json.h"

#include <cstdint>
#include <string>

namespace lyr
{

class Renderer;

/// How a bounded read of one file went.
enum class FileReadStatus
{
    Read,
    /// Nothing at the path (or a folder on the way to it is missing).
    Missing,
    /// A device, a FIFO, a socket or a folder is in the file's place: never read.
    NotRegular,
    /// The file holds more bytes than the limit.
    TooLarge,
    /// It could not be opened or read.
    Failed,
};

struct FileRead
{
    FileReadStatus status = FileReadStatus::Missing;
    /// The bytes read, when status is Read.
    std::string text;
    /// The file's size as the system gives it, when status is TooLarge.
    uintmax_t size = 0;
    /// The system's error number, when status is Failed.
    int error = 0;
};

/// Reads the file at exactly this path (no other folder is tried), bytes as they are: only a regular file, and at
/// most limit + 1 bytes of it, so a file that grows while it is read cannot take more.
FileRead readRegularFile(const String& path, uintmax_t limit);

/// The most bytes slurp reads of a file: far above any text, script or JSON file read whole.
constexpr uintmax_t SlurpLimit = 256u * 1024u * 1024u;

/// Reads a whole file. A relative name that cannot be read from the working directory is tried in the
/// executable's folder. Carriage-return line-feed pairs arrive as line feeds; backslashes in a relative name
/// are read as "/". No value when neither attempt reads the file: only a regular file of at most SlurpLimit bytes
/// is read (readRegularFile).
/// The renderer argument is accepted for its callers: the executable's folder is the same for every renderer.
Maybe<String> slurp(const String& fileName, Renderer* renderer = nullptr);

/// Reads a file with slurp and parses it as exactly one JSON value (surrounding white space allowed).
/// No value for a missing file, blank text, a syntax error or text after the value.
Maybe<picojson::value> slurpJson(String fileName, Renderer* renderer = nullptr);

/// The file that a write of path replaces: through a link, or a chain of links, to a regular file or to nothing
/// (a dangling link), the path the last link names, taken from that link's folder; otherwise (no link, a link to a
/// device, a FIFO, a socket or a folder, a loop) the path itself.
String writtenFile(const String& path);

/// The temporary file a write makes beside the file it replaces (spit): the file's path, a marker that no other file
/// carries, then six letters or digits that make it unique, written "XXXXXX" here for mkstemp to fill in.
std::string temporaryFilePattern(const String& target);
/// Whether name (a file name without its folder) is the name of a temporary file that a write of a file named
/// targetName makes: made from temporaryFilePattern, the six characters letters or digits.
bool isTemporaryFileName(const std::string& name, const std::string& targetName);

/// Writes text to a file; a relative name always goes into the executable's folder. The text goes to a
/// temporary file beside the file written (writtenFile: the file a link names, in its own folder), which then
/// replaces it, so a failed write never leaves a half-written file and a link stays. A FIFO, a device or a folder
/// in the file's place (or a link to one) is left as it is. False when the file cannot be written.
bool spit(const String& fileName, const String& text, Renderer* renderer = nullptr);

/// Writes a JSON value in picojson's indented form with spit.
bool spitJson(const String& fileName, const picojson::value& value, Renderer* renderer = nullptr);

}
