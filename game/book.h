#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/json.h"

namespace game
{

/// The tree and script hint that replace the chapter's for one level.
struct SpecialLevelSettings
{
    lyr::String m_script_hint;
    lyr::String m_tree;

    friend bool operator==(const SpecialLevelSettings&, const SpecialLevelSettings&) = default;

    /// The members of a "special_levels" object by level index: keys read as decimal integers (leading blanks
    /// and trailing text ignored; no number, a negative one or one past int skipped), values objects with the
    /// strings "script_hint" and "tree" (others skipped). Of two keys with the same number, the later in byte
    /// order wins. Null or a value that is not an object gives an empty table.
    static lyr::Hash<unsigned int, SpecialLevelSettings> loadList(const picojson::value* value);
};

/// One chapter (act) of the book.
class Chapter
{
public:
    /// Reads one element of "chapters.json"; on false the chapter is unchanged.
    bool load(const picojson::value& value);

    /// Display name per language (0 English, 1 Russian); may hold fewer names than languages.
    lyr::Vector<lyr::String> m_names;
    lyr::String m_sprite;
    lyr::String m_act_theme;
    /// Database file paths, in play order.
    lyr::Vector<lyr::String> m_levels;
    /// Script object whose init()/clear() set a level up; empty for none.
    lyr::String m_script_hint;
    lyr::Maybe<lyr::String> m_tree;
    lyr::Maybe<lyr::String> m_common_tree;
    /// By level index within the chapter, from 0.
    lyr::Hash<unsigned int, SpecialLevelSettings> m_special_levels;
};

/// The chapters of "chapters.json", in file order.
class Book
{
public:
    /// Replaces the chapters from a JSON array; false (book unchanged) for another value or an invalid chapter.
    bool load(const picojson::value& value);
    /// The number of levels of all chapters.
    unsigned int levelCount() const;

    lyr::Vector<Chapter> m_chapters;
};

/// Reads a book from the file at exactly this path; empty when the file cannot be read, is blank, is not exactly
/// one JSON value or does not load as a book.
lyr::Maybe<Book> load_book(const lyr::String& path);

} // namespace game
