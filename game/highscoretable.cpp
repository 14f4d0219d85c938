/*
 * Keeps a list of named scores, best first, and moves it between memory and a JSON file. Loading
 * checks each place's copy in a separate list and replaces the current rows only when a whole copy
 * reads. Saving serializes with the helper that loading uses to measure its rows, so both apply
 * the size limit to the same text. A submitted score is put among the rows and its row marked as
 * edited; keyboard callbacks then carry the name entry.
 */
#include "game/highscoretable.h"

#include "game/game.h"
#include "game/jsonwriter.h"
#include "widgets/virtualkeyboard.h"

#include "io/files.h"
#include "log/log.h"
#include "scene/label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game
{

HighscoreTable::Entry::Entry() : name(DEFAULT_TABLE_NAME()), score(STARTING_HIGHSCORE_VALUE)
{
}

void HighscoreTable::Entry::save(picojson::value& value) const
{
    picojson::object object;
    object["name"] = picojson::value(static_cast<const std::string&>(name));
    object["score"] = picojson::value(static_cast<double>(score));
    value = picojson::value(object);
}

bool HighscoreTable::Entry::load(const picojson::value& value)
{
    if (!value.is<picojson::object>()) {
        return false;
    }
    const picojson::object& object = value.get<picojson::object>();
    const auto nameIt = object.find("name");
    const auto scoreIt = object.find("score");
    if (nameIt == object.end() || !nameIt->second.is<std::string>()) {
        return false;
    }
    if (scoreIt == object.end() || !scoreIt->second.is<double>()) {
        return false;
    }
    const double number = scoreIt->second.get<double>();
    // Written as a negation so that NaN, for which every such comparison is false, is refused. The
    // fraction is cut before the upper check: 99999.7 passes as 99999, while 100000 does not.
    if (!(number >= -0.000001) || std::trunc(number) > 99999.0) {
        return false;
    }
    name = lyr::String(nameIt->second.get<std::string>());
    // -0.0000005 truncates to -0, which is 0.
    score = static_cast<uint32_t>(std::max(0.0, std::trunc(number)));
    return true;
}

const lyr::String& HighscoreTable::DEFAULT_TABLE_NAME()
{
    static const lyr::String name("Unnamed");
    return name;
}

HighscoreTable::HighscoreTable()
    : m_measuring_label(new lyr::Label()), m_bottom_label(new lyr::Label()), m_keyboard(new widgets::VirtualKeyboard())
{
    initTable();
    m_measuring_label->addRef();
    m_bottom_label->addRef();
    m_keyboard->addRef();
    // The keyboard plays its own click: these play none.
    m_keyboard->bindOnEntered([this](const lyr::String& text) { tryInsertText(text); });
    m_keyboard->bindOnArrowLeft([this] { tryMoveLeft(false); });
    m_keyboard->bindOnArrowRight([this] { tryMoveRight(false); });
    m_keyboard->bindOnBackspace([this] { tryPerformBackspace(false); });
    m_keyboard->bindOnSubmit([this] { finishEditing(); });
}

HighscoreTable::~HighscoreTable()
{
    m_keyboard->delRef();
    m_bottom_label->delRef();
    m_measuring_label->delRef();
}

void HighscoreTable::setGame(Game* game)
{
    m_game = game;
    m_keyboard->setGame(game);
}

void HighscoreTable::initTable()
{
    m_rows.clear();
    // Counting down gives the rows in descending order, which submitHighscore relies on: k = 10
    // gives 110 and k = 1 gives 20.
    for (unsigned int k = 10; k >= 1; --k) {
        Entry entry;
        entry.score = k * STARTING_HIGHSCORE_STEP + STARTING_HIGHSCORE_VALUE;
        m_rows.push_back(entry);
    }
}

namespace
{

/// The rows as save writes them.
lyr::String tableText(const lyr::Vector<HighscoreTable::Entry>& entries)
{
    picojson::array rows;
    rows.reserve(entries.size());
    for (const HighscoreTable::Entry& entry : entries) {
        picojson::value row;
        entry.save(row);
        rows.push_back(row);
    }
    return lyr::String(picojson::value(rows).serialize(true));
}

/// Reads the document's rows into entries; why it is no table, empty when it reads.
lyr::String readRows(const picojson::value& document, lyr::Vector<HighscoreTable::Entry>& entries)
{
    if (!document.is<picojson::array>()) {
        return "it is not a JSON array";
    }
    const picojson::array& rows = document.get<picojson::array>();
    entries.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        HighscoreTable::Entry entry;
        if (!entry.load(rows[i])) {
            return fmt::format("its row {0} is not a name with a score of 0 to {1}", i,
                               HighscoreTable::MAXIMAL_SCORE);
        }
        entries.push_back(entry);
    }
    // What the game writes back it must read again: the written form is larger than the file for compact rows.
    const size_t written = tableText(entries).size();
    if (written > HighscoreTable::MaxFileSize) {
        return fmt::format("its {0} rows would be written back at {1} bytes, more than the {2} a highscore table can",
                           rows.size(), written, HighscoreTable::MaxFileSize);
    }
    return lyr::String();
}

} // namespace

lyr::String HighscoreTable::whyUnreadable(const picojson::value& document)
{
    lyr::Vector<Entry> entries;
    return readRows(document, entries);
}

bool HighscoreTable::load(const lyr::String& path, GameFileReading* reading)
{
    lyr::Vector<Entry> entries;
    bool malformed = false;
    GameFileReading found = readFromFirstPlace(path, [&](const lyr::String& place, lyr::String* why) {
        const GameFile file = readGameFile(place, MaxFileSize, "a highscore table");
        if (!file.found || !file.why.empty()) {
            *why = file.why;
            return false;
        }
        // readRows appends, and a copy refused at its fourth row has already left three here;
        // without this the next place's rows would follow them.
        entries.clear();
        *why = readRows(file.document, entries);
        // Set only by a document that parsed but holds no table. A file that is too large or not
        // JSON does not set it, and the rows then stay as they are instead of turning into the
        // default table.
        malformed = malformed || !why->empty();
        return why->empty();
    });
    // Taken before found is moved out below, when its string may no longer be relied on.
    const bool read = !found.read.empty();
    if (reading) {
        *reading = std::move(found);
    }
    if (!read) {
        if (malformed) {
            initTable();
        }
        return false;
    }
    m_rows = std::move(entries);
    return true;
}

bool HighscoreTable::save(const lyr::String& path) const
{
    const lyr::String text = tableText(m_rows);
    // Written larger, the table would be refused at the next start: the last one stays instead.
    if (text.size() > MaxFileSize) {
        lyr::log::Log::ref()->warning(
            fmt::format("highscores.json: not saved: it would take {0} bytes, more than the {1} a highscore table "
                        "can; the file is left as it is",
                        text.size(), MaxFileSize));
        return false;
    }
    return saveFile(path, text);
}

void HighscoreTable::submitHighscore(unsigned int score)
{
    // Cleared first, so a score too low for the table also ends an entry that was still open.
    m_editing = false;
    // A larger score would make the whole file unreadable at the next start.
    const uint32_t entered = std::min(score, MAXIMAL_SCORE);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // An equal score counts as low enough, so the newer row goes above the older. With the
        // default rows, 100 enters at index 1, the old 100 moves to index 2 and the row with 20
        // drops out; 15 changes no row.
        if (m_rows[i].score <= entered) {
            m_edited_row = static_cast<unsigned int>(i);
            m_editing = true;
            Entry entry;
            entry.name = lyr::String();
            entry.score = entered;
            // Inserting and then dropping the last row keeps the number of rows. The new row
            // cannot be the dropped one, since the row it displaced stands below it.
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(i), entry);
            m_rows.pop_back();
            return;
        }
    }
}

} // namespace game
