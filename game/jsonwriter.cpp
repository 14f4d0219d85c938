/*
 * Turns picojson values into compact text and back, and reads and writes files, most reads keeping
 * the reason for a failure. A write runs the value through Writer, then hands the text to a
 * replaceable function that by default is lyr::spit. A read goes through lyr::readRegularFile with
 * a size limit, then the blanks around the text are cut and the rest parsed. readFromFirstPlace
 * puts the choice of folder on top: it calls the given reader for one place after another and
 * collects the reasons of the copies refused before one reads. The writer function is the state
 * shared between calls.
 */
#include "game/jsonwriter.h"

#include "db/jsonreaders.h"
#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace game
{

namespace
{

// Where the writer is inside the value, for the warning about a number it cannot write.
struct Step
{
    // Null for a step into an array, where index counts instead. It points at the key inside the
    // map being written, so a step must not outlive that value.
    const std::string* key = nullptr;
    size_t index = 0;
};

class Writer
{
public:
    explicit Writer(const lyr::String& what) : m_what(what) {}

    void write(const picojson::value& value)
    {
        if (value.is<picojson::null>()) {
            m_out += "null";
        } else if (value.is<bool>()) {
            m_out += value.get<bool>() ? "true" : "false";
        } else if (value.is<double>()) {
            writeNumber(value.get<double>());
        } else if (value.is<std::string>()) {
            writeString(value.get<std::string>());
        } else if (value.is<picojson::array>()) {
            const picojson::array& elements = value.get<picojson::array>();
            m_out += '[';
            for (size_t i = 0; i < elements.size(); ++i) {
                if (i > 0) {
                    m_out += ',';
                }
                // Pushed before and popped after the nested write, so that m_path names exactly
                // the place of the value being written when writeNumber warns.
                m_path.push_back({nullptr, i});
                write(elements[i]);
                m_path.pop_back();
            }
            m_out += ']';
        } else if (value.is<picojson::object>()) {
            // picojson keeps members in a std::map: iteration is the byte order of the names.
            const picojson::object& members = value.get<picojson::object>();
            m_out += '{';
            bool first = true;
            for (const auto& [key, member] : members) {
                if (!first) {
                    m_out += ',';
                }
                first = false;
                writeString(key);
                m_out += ':';
                m_path.push_back({&key, 0});
                write(member);
                m_path.pop_back();
            }
            m_out += '}';
        }
    }

    std::string& text() { return m_out; }

private:
    void writeNumber(double number)
    {
        // Only warns: formatFixed itself puts 0 in place of the number.
        if (!std::isfinite(number)) {
            lyr::log::Log::ref()->warning(lyr::String("Non-finite number written as 0 at ") + place());
        }
        m_out += formatFixed(number);
    }

    void writeString(const std::string& text)
    {
        static const char* const hex = "0123456789abcdef";
        m_out += '"';
        for (const char c : text) {
            // Where char is signed, a byte from 0x80 up would be negative and fall under the test
            // for control characters. As unsigned it passes that test and is copied unchanged, so
            // letters of a one-byte code page keep their value.
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    m_out += "\\u00";
                    m_out += hex[byte >> 4];
                    m_out += hex[byte & 0xF];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    // Walks m_path from the outside in: with a.json as m_what, a step to the member rows, one to
    // index 2 and one to the member score give a.json.rows[2].score.
    lyr::String place() const
    {
        std::string text = m_what.empty() ? std::string("the value") : std::string(m_what);
        for (const Step& step : m_path) {
            if (step.key) {
                text += '.';
                text += *step.key;
            } else {
                text += '[' + std::to_string(step.index) + ']';
            }
        }
        return text;
    }

    lyr::String m_what;
    std::string m_out;
    std::vector<Step> m_path;
};

bool spitFile(const lyr::String& path, const lyr::String& text)
{
    return lyr::spit(path, text);
}

// A static inside a function, so it is ready even when another file's static initialization saves.
// It never holds null, as setFileWriter puts spitFile in its place, so saveFile calls it
// unchecked.
std::atomic<FileWriter>& fileWriter()
{
    static std::atomic<FileWriter> writer{&spitFile};
    return writer;
}

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string formatFixed(double number)
{
    if (!std::isfinite(number)) {
        number = 0.0;
    }
    // The widest double in fixed notation: 309 digits, a sign, a point and six decimals.
    char buffer[400];
    // That is 317 characters at most, so the result's error code needs no check. A small number
    // keeps only its six decimals: 0.0000004 becomes 0.000000.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6);
    return std::string(buffer, written.ptr);
}

picojson::value jsonNumber(double number, const lyr::String& what)
{
    if (!std::isfinite(number)) {
        lyr::log::Log::ref()->warning(lyr::String("Non-finite number written as 0 at ") + what);
        return picojson::value(0.0);
    }
    return picojson::value(number);
}

lyr::String writeCompactJson(const picojson::value& value, const lyr::String& what)
{
    Writer writer(what);
    writer.write(value);
    return lyr::String(std::move(writer.text()));
}

bool saveFile(const lyr::String& path, const lyr::String& text)
{
    return fileWriter().load()(path, text);
}

bool saveJsonFile(const lyr::String& path, const picojson::value& value)
{
    return saveFile(path, writeCompactJson(value, path));
}

void setFileWriter(FileWriter writer)
{
    fileWriter().store(writer ? writer : &spitFile);
}

int removeLeftoverTemporaryFiles(const lyr::String& path)
{
    namespace fs = std::filesystem;
    lyr::String name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    // The place lyr::spit writes to, through a link in the file's own folder.
    const lyr::String target = lyr::writtenFile(
        lyr::util::isAbsolutePath(name) ? name : lyr::util::concatPaths(lyr::os::executable_folder(), name));
    const fs::path targetPath(static_cast<const std::string&>(target));
    const std::string targetName = targetPath.filename().string();
    if (targetName.empty()) {
        return 0;
    }
    fs::path folder = targetPath.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    int removed = 0;
    std::error_code error;
    // The loop ends at the first error in listing the folder, so a missing folder gives 0.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!lyr::isTemporaryFileName(it->path().filename().string(), targetName)) {
            continue;
        }
        // Kept apart from error, so that a file that cannot be removed is left uncounted and the
        // loop goes on to the next.
        std::error_code ignored;
        if (it->is_regular_file(ignored) && fs::remove(it->path(), ignored)) {
            ++removed;
        }
    }
    return removed;
}

std::vector<lyr::String> gameFilePlaces(const lyr::String& path)
{
    if (lyr::util::isAbsolutePath(path)) {
        return {path};
    }
    const lyr::String folder = lyr::os::executable_folder();
    const lyr::String beside = lyr::util::concatPaths(folder, path);
    struct stat working;
    struct stat executable;
    // Two spellings can name one folder, so device and inode are compared. Without this a broken
    // copy would be tried and reported twice. When a stat fails the folders count as different.
    const bool oneFolder = beside == path || (::stat(".", &working) == 0 && ::stat(folder.c_str(), &executable) == 0 &&
                                              working.st_dev == executable.st_dev && working.st_ino == executable.st_ino);
    if (oneFolder) {
        return {beside};
    }
    return {path, beside};
}

GameFileReading readFromFirstPlace(const lyr::String& path,
                                   const std::function<bool(const lyr::String& place, lyr::String* why)>& read)
{
    GameFileReading reading;
    for (const lyr::String& place : gameFilePlaces(path)) {
        lyr::String why;
        if (read(place, &why)) {
            reading.read = place;
            break;
        }
        // An empty why means nothing was there, so the place is not listed. With a broken copy in
        // the working folder and a good one beside the executable, read names the second and
        // unread holds the first.
        if (!why.empty()) {
            reading.unread.push_back({place, why});
        }
    }
    return reading;
}

GameText readGameText(const lyr::String& path, uintmax_t most, const char* kind)
{
    GameText file;
    lyr::FileRead read = lyr::readRegularFile(path, most);
    // NotRegular, TooLarge and Failed count as found too, so it takes found together with an empty
    // why to mark a text that was read, even an empty one.
    file.found = read.status != lyr::FileReadStatus::Missing;
    switch (read.status) {
    case lyr::FileReadStatus::Read:
        file.text = std::move(read.text);
        break;
    case lyr::FileReadStatus::NotRegular:
        file.why = "it is not a regular file";
        break;
    case lyr::FileReadStatus::TooLarge:
        file.why = fmt::format("it holds {0} bytes, more than the {1} {2} can", read.size, most, kind);
        break;
    case lyr::FileReadStatus::Failed:
        file.why = fmt::format("reading it fails: {0}", std::strerror(read.error));
        break;
    case lyr::FileReadStatus::Missing:
        break;
    }
    return file;
}

GameFile readGameFile(const lyr::String& path, uintmax_t most, const char* kind)
{
    GameText text = readGameText(path, most, kind);
    GameFile file;
    file.found = text.found;
    file.why = std::move(text.why);
    if (file.found && file.why.empty()) {
        const lyr::Maybe<picojson::value> document = parseJsonText(text.text);
        if (document.exists()) {
            file.document = document.value();
        } else {
            file.why = "it is not JSON";
        }
    }
    return file;
}

std::optional<std::string> readTextFile(const lyr::String& path, uintmax_t most)
{
    lyr::FileRead read = lyr::readRegularFile(path, most);
    if (read.status != lyr::FileReadStatus::Read) {
        return std::nullopt;
    }
    // A member is not moved on return by itself; without std::move the text would be copied.
    return std::move(read.text);
}

lyr::Maybe<picojson::value> parseJsonText(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isJsonBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isJsonBlank).base();
    // For blank text first is the end and last the beginning, a reversed range that must not reach
    // the string constructor. For empty text they are equal.
    if (first >= last) {
        return lyr::Maybe<picojson::value>();
    }
    std::string error;
    picojson::value value = picojson::parse_string(std::string(first, last), &error);
    // The error text decides and not the value, since the text null parses to a valid null.
    if (!error.empty()) {
        return lyr::Maybe<picojson::value>();
    }
    return lyr::Maybe<picojson::value>(value);
}

lyr::Maybe<picojson::value> readJsonFile(const lyr::String& path, uintmax_t most)
{
    const std::optional<std::string> text = readTextFile(path, most);
    return text ? parseJsonText(*text) : lyr::Maybe<picojson::value>();
}

} // namespace game
