#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "db/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game
{

/// A number in fixed notation with six decimals ("%f"), "." as separator whatever the locale. A number that is
/// not finite gives "0.000000".
std::string formatFixed(double number);

/// A JSON number; a number that is not finite (which picojson refuses) becomes 0 with a WARNING naming what.
picojson::value jsonNumber(double number, const lyr::String& what);

/// The value as JSON text on one line, without blanks: object members in the byte order of their names, every
/// number as formatFixed writes it. A number that is not finite is written as 0 with a WARNING naming its place
/// (what, then the members and indexes that lead to it).
lyr::String writeCompactJson(const picojson::value& value, const lyr::String& what = lyr::String());

/// Writes a file of the game: through lyr::spit, so the text goes to a temporary file beside the target that then
/// replaces it (a relative path goes next to the executable). False when the file could not be written; the old
/// file is then left as it was.
bool saveFile(const lyr::String& path, const lyr::String& text);
/// saveFile of writeCompactJson(value, path).
bool saveJsonFile(const lyr::String& path, const picojson::value& value);

/// What saveFile writes with (tests inject failures); null restores lyr::spit.
using FileWriter = bool (*)(const lyr::String& path, const lyr::String& text);
void setFileWriter(FileWriter writer);

/// The temporary files an interrupted save of path left beside it, named as only the writer names them
/// (lyr::isTemporaryFileName; a player's copies of other names stay): a relative path is taken next to the
/// executable; through a link, beside the file it names, where saves write. Removes them; returns how many were
/// removed.
int removeLeftoverTemporaryFiles(const lyr::String& path);

/// Where a file of the player's is read from, in the order tried: a relative path in the working folder, then the
/// same name next to the executable (only that one when the two folders are one); an absolute path alone.
std::vector<lyr::String> gameFilePlaces(const lyr::String& path);

/// What reading a file of the player's from its places found.
struct GameFileReading
{
    struct Unread
    {
        lyr::String path;
        lyr::String why;
    };
    /// The copy read; empty when none was.
    lyr::String read;
    /// The copies found before it that could not be read, in the order tried, each with why.
    std::vector<Unread> unread;

    /// Why the first copy found could not be read; empty when every copy found was read.
    lyr::String why() const { return unread.empty() ? lyr::String() : unread.front().why; }
};

/// Tries the places of path (gameFilePlaces) in order until one is read: read(place, why) reads the copy at exactly
/// that place and returns true, or returns false with why set when something there cannot be read (why left empty
/// when nothing is there).
GameFileReading readFromFirstPlace(const lyr::String& path,
                                   const std::function<bool(const lyr::String& place, lyr::String* why)>& read);

/// A file of the player's read whole at exactly a path (no other folder is tried).
struct GameText
{
    /// Something that is not missing lies at the path.
    bool found = false;
    /// Why it cannot be read: not a regular file (a device, a FIFO, a folder), more bytes than the limit, or the
    /// system refuses to open or read it. Empty when text holds it.
    lyr::String why;
    std::string text;
};
/// Reads at most most + 1 bytes of a regular file; kind names what the file holds in the size's reason ("a saved
/// game"): "it holds N bytes, more than the M <kind> can".
GameText readGameText(const lyr::String& path, uintmax_t most, const char* kind);

/// A JSON file of the game read whole at exactly a path (no other folder is tried).
struct GameFile
{
    /// Something that is not missing lies at the path.
    bool found = false;
    /// Why it cannot be read: as readGameText says, or not JSON. Empty when document holds it.
    lyr::String why;
    picojson::value document;
};
/// readGameText, its text then parsed as one JSON value (parseJsonText).
GameFile readGameFile(const lyr::String& path, uintmax_t most, const char* kind);
/// The bytes of the file at exactly this path; empty for a missing or unreadable file, one that is not a regular
/// file or one of more than most bytes.
std::optional<std::string> readTextFile(const lyr::String& path, uintmax_t most);
/// The text parsed as one JSON value, blanks around it allowed. Empty for blank text, a syntax error or text after
/// the value.
lyr::Maybe<picojson::value> parseJsonText(const std::string& text);
/// Reads the file at exactly this path (no other folder is tried, readTextFile) and parses it as one JSON value,
/// blanks around it allowed. Empty for a file readTextFile refuses, blank text, a syntax error or text after the
/// value.
lyr::Maybe<picojson::value> readJsonFile(const lyr::String& path, uintmax_t most);

} // namespace game
