/*
 * Reads a book of chapters from JSON and counts its levels. load_book parses the file and hands
 * the document to Book::load, which gives each array element to Chapter::load, which passes
 * "special_levels" on to SpecialLevelSettings::loadList. A failure travels back up as false and
 * ends as an empty Maybe, so one invalid chapter rejects the whole book. Both load methods of
 * Chapter and Book fill locals first and assign their members once nothing can be refused any
 * more.
 */
#include "game/book.h"

#include "game/jsonwriter.h"

#include "io/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace game
{

namespace
{

// The value must already be known to be an object, because get asserts or throws on another type.
// The pointer refers into the document and is good only as long as that lives.
const picojson::value* member(const picojson::value& object, const char* key)
{
    const picojson::object& members = object.get<picojson::object>();
    const auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
}

// A missing member and one of another type both read as empty, so a wrong optional string does not
// reject its chapter.
lyr::Maybe<lyr::String> optionalString(const picojson::value* value)
{
    if (value && value->is<std::string>()) {
        return lyr::Maybe<lyr::String>(lyr::String(value->get<std::string>()));
    }
    return lyr::Maybe<lyr::String>();
}

// The standard decimal conversion of a key: leading blanks skipped, trailing text ignored; empty without a number
// or past the int range.
lyr::Maybe<int> keyToInt(const std::string& key)
{
    const char* begin = key.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; a stale ERANGE would make a
    // good key look out of range.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    // "12abc" gives 12. "abc" leaves end at begin and is refused, since its result 0 would
    // otherwise pass for level 0. "3000000000" fits long long but not int and is refused too.
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return lyr::Maybe<int>();
    }
    return lyr::Maybe<int>(static_cast<int>(number));
}

} // namespace

lyr::Hash<unsigned int, SpecialLevelSettings> SpecialLevelSettings::loadList(const picojson::value* value)
{
    lyr::Hash<unsigned int, SpecialLevelSettings> result;
    if (!value || !value->is<picojson::object>()) {
        return result;
    }
    // The members come in the byte order of their keys, so of "02" and "2" the later one stays.
    for (const auto& [key, settings] : value->get<picojson::object>()) {
        const lyr::Maybe<int> index = keyToInt(key);
        // The sign is checked before the cast below, which would turn -1 into 4294967295.
        if (!index.exists() || index.value() < 0 || !settings.is<picojson::object>()) {
            continue;
        }
        const picojson::value* hint = member(settings, "script_hint");
        const picojson::value* tree = member(settings, "tree");
        if (!hint || !hint->is<std::string>() || !tree || !tree->is<std::string>()) {
            continue;
        }
        result.insert(static_cast<unsigned int>(index.value()),
                      SpecialLevelSettings{hint->get<std::string>(), tree->get<std::string>()});
    }
    return result;
}

bool Chapter::load(const picojson::value& value)
{
    if (!value.is<picojson::object>()) {
        return false;
    }
    const picojson::value* names = member(value, "name");
    const picojson::value* sprite = member(value, "sprite");
    const picojson::value* levels = member(value, "levels");
    const picojson::value* actTheme = member(value, "act_theme");
    const picojson::value* scriptHint = member(value, "script_hint");
    // These five members are required, and their types are checked here so that the get calls
    // below cannot hit a wrong type.
    if (!names || !sprite || !levels || !actTheme || !scriptHint || !names->is<picojson::array>() ||
        !levels->is<picojson::array>() || !sprite->is<std::string>() || !actTheme->is<std::string>() ||
        !scriptHint->is<std::string>()) {
        return false;
    }

    lyr::Vector<lyr::String> readNames;
    for (const picojson::value& name : names->get<picojson::array>()) {
        // A name that is not a string is skipped and the chapter still loads, unlike a level
        // below.
        if (name.is<std::string>()) {
            readNames.push_back(name.get<std::string>());
        }
    }
    lyr::Vector<lyr::String> readLevels;
    bool levelsValid = true;
    for (const picojson::value& level : levels->get<picojson::array>()) {
        if (level.is<std::string>()) {
            readLevels.push_back(level.get<std::string>());
        } else {
            // Special levels are looked up by position in this list, so leaving one entry out
            // would shift the settings of every level after it. The chapter is refused instead.
            levelsValid = false;
        }
    }
    if (!levelsValid) {
        return false;
    }

    m_sprite = sprite->get<std::string>();
    m_names = std::move(readNames);
    m_act_theme = actTheme->get<std::string>();
    m_script_hint = scriptHint->get<std::string>();
    m_common_tree = optionalString(member(value, "common_tree"));
    m_tree = optionalString(member(value, "tree"));
    m_levels = std::move(readLevels);
    m_special_levels = SpecialLevelSettings::loadList(member(value, "special_levels"));
    return true;
}

bool Book::load(const picojson::value& value)
{
    if (!value.is<picojson::array>()) {
        return false;
    }
    // An empty array is valid and gives a book without chapters.
    lyr::Vector<Chapter> chapters;
    for (const picojson::value& element : value.get<picojson::array>()) {
        Chapter chapter;
        if (!chapter.load(element)) {
            return false;
        }
        chapters.push_back(std::move(chapter));
    }
    m_chapters = std::move(chapters);
    return true;
}

unsigned int Book::levelCount() const
{
    unsigned int count = 0;
    for (const Chapter& chapter : m_chapters) {
        count += static_cast<unsigned int>(chapter.m_levels.size());
    }
    return count;
}

lyr::Maybe<Book> load_book(const lyr::String& path)
{
    const lyr::Maybe<picojson::value> document = readJsonFile(path, lyr::SlurpLimit);
    if (!document.exists()) {
        return lyr::Maybe<Book>();
    }
    Book book;
    if (!book.load(document.value())) {
        return lyr::Maybe<Book>();
    }
    return lyr::Maybe<Book>(book);
}

} // namespace game
