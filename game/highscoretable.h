#pragma once

#include "game/jsonwriter.h"

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/json.h"
#include "os/sdl/clipboard.h"

#include <cstdint>

class Game;

namespace lyr
{
class Label;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
} // namespace lyr

namespace widgets
{
class VirtualKeyboard;
}

namespace game
{

/// The best scores, best first, and the screen that shows them with the name entry of a new row.
class HighscoreTable
{
public:
    /// One row.
    struct Entry
    {
        Entry();

        /// Replaces the value by an object with "name" and "score".
        void save(picojson::value& value) const;
        /// Reads an object with a string "name" and a "score" of 0 to 99999; false, unchanged, otherwise.
        bool load(const picojson::value& value);

        /// As the screen's fonts draw it (code page 1251 for the second language's letters).
        lyr::String name;
        uint32_t score;
    };

    static const lyr::String& DEFAULT_TABLE_NAME();
    static constexpr unsigned int STARTING_HIGHSCORE_VALUE = 10;
    static constexpr unsigned int STARTING_HIGHSCORE_STEP = 10;
    /// The largest score the file holds; a larger submitted score enters as this.
    static constexpr unsigned int MAXIMAL_SCORE = 99999;
    /// A larger file is not read: the game writes ten rows of about 50 bytes.
    static constexpr uintmax_t MaxFileSize = 1024u * 1024u;

    /// The default table, the measuring and bottom labels and the on-screen keyboard with its callbacks bound.
    HighscoreTable();
    HighscoreTable(const HighscoreTable&) = delete;
    HighscoreTable& operator=(const HighscoreTable&) = delete;
    /// Releases the keyboard and both labels.
    ~HighscoreTable();

    /// Stores the game and hands it to the keyboard.
    void setGame(Game* game);
    /// Ten rows "Unnamed" with 110, 100, ... 20.
    void initTable();
    /// Reads the table from a JSON array of rows: the first copy that reads of those at the path's places
    /// (gameFilePlaces: a relative path in the working folder, then next to the executable). A copy does not read
    /// when it is not a regular file, holds more than MaxFileSize bytes, is not JSON, is not an array, has a
    /// malformed row or rows that save would write in more than MaxFileSize bytes (so that what the game writes
    /// always reads back). True with exactly that copy's rows (none for an empty array); false when none reads, the
    /// rows unchanged, or the default table when a copy was there but no table. reading, when given, tells the copy
    /// read and the copies that did not read, with why.
    bool load(const lyr::String& path, GameFileReading* reading = nullptr);
    /// Why the document is no table: not an array, the first row that is not a name with a valid score, or rows
    /// that save would write in more than MaxFileSize bytes. Empty when it reads.
    static lyr::String whyUnreadable(const picojson::value& document);
    /// Writes the rows, in order, as an indented JSON array through a temporary file (a relative path goes next
    /// to the executable); false when it was not written, as when it would take more than MaxFileSize bytes (with a
    /// WARNING).
    bool save(const lyr::String& path) const;
    /// Inserts an unnamed row with the score (capped at MAXIMAL_SCORE) above the first row whose score is not
    /// larger, drops the last row and makes the new row the edited one; nothing when no row is low enough.
    void submitHighscore(unsigned int score);

    // The screen: the populate step lays it out, the ready step starts the caret's blinking while editing.
    void init();
    void start();
    void keyPressed(const lyr::input::KeyPressEvent& event);
    void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// The on-screen keyboard of the name entry.
    widgets::VirtualKeyboard* keyboard() const { return m_keyboard; }

    // Settings the scripts give.
    void setMaxEditableLength(unsigned int length) { m_max_editable_length = length; }
    void setPaddings(double top, double titleGap, double left, double right, double bottom);
    /// First language as given, the second converted to code page 1251.
    void setTitles(const lyr::String& first, const lyr::String& second);
    void setTypingHints(const lyr::String& first, const lyr::String& second);
    void setScreenLeavingHints(const lyr::String& first, const lyr::String& second);
    /// The bottom label's font (from the default tree), size and colour; nothing without that font.
    void setBottomLabelProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color);
    void setInnerPaddings(double rowPadding, double innerLeft, double innerRight, const lyr::String& nameSample,
                          const lyr::String& scoreSample);

    // Name entry.
    /// Enter, the configured left and right, Delete, Ctrl+V, then any other key as typed text.
    void handleDirectInput(const lyr::input::KeyPressEvent& event);
    /// Inserts a text of exactly one byte at the caret unless the name is at the maximal length.
    void tryInsertText(const lyr::String& text);
    void tryPerformBackspace(bool playSound);
    void tryMoveLeft(bool playSound);
    void tryMoveRight(bool playSound);
    /// Shows the edited name and puts the caret after the text before it.
    void updateEditedLabel();
    /// Ends the name entry of a non-empty name and saves "highscores.json".
    void finishEditing();

    // Read by tests.
    const lyr::Vector<Entry>& rows() const { return m_rows; }
    bool isEditing() const { return m_editing; }
    unsigned int editedRow() const { return m_edited_row; }
    unsigned int caretPosition() const { return m_caret_position; }
    lyr::Label* bottomLabel() const { return m_bottom_label; }
    unsigned int maxEditableLength() const { return m_max_editable_length; }
    /// Top, title gap, left, right, bottom.
    lyr::Vector<double> paddings() const;
    const lyr::Vector<lyr::String>& titles() const { return m_titles; }
    const lyr::Vector<lyr::String>& typingHints() const { return m_typing_hints; }
    const lyr::Vector<lyr::String>& screenLeavingHints() const { return m_screen_leaving_hints; }

private:
    /// The text of the configured language from a pair; empty when the pair was never set.
    const lyr::String& inLanguage(const lyr::Vector<lyr::String>& texts) const;
    void playClick() const;
    /// Inserts the text at the caret, the caret moving by advance.
    void insertAtCaret(const lyr::String& text);
    lyr::String* editedName();
    /// Moves the bottom label to (left, ceil(its height)).
    void placeBottomLabel();
    /// Adds the named process of the database "highscores" to the renderer's animations (or removes it).
    void switchAnimation(const char* name, bool instance, bool add);

    lyr::Vector<Entry> m_rows;
    bool m_editing = false;
    unsigned int m_edited_row = 0;
    Game* m_game = nullptr;
    lyr::Label* m_edited_name_label = nullptr;
    lyr::Label* m_caret = nullptr;
    lyr::Label* m_measuring_label = nullptr;
    lyr::Label* m_bottom_label = nullptr;
    unsigned int m_max_editable_length = 0;
    double m_top_padding = 0;
    double m_title_gap = 0;
    double m_left_padding = 0;
    double m_right_padding = 0;
    double m_bottom_padding = 0;
    lyr::Vector<lyr::String> m_titles;
    lyr::Vector<lyr::String> m_typing_hints;
    lyr::Vector<lyr::String> m_screen_leaving_hints;
    double m_inner_left_padding = 0;
    double m_inner_right_padding = 0;
    double m_row_padding = 0;
    unsigned int m_caret_position = 0;
    lyr::String m_name_sample;
    lyr::String m_score_sample;
    lyr::Clipboard m_clipboard;
    widgets::VirtualKeyboard* m_keyboard = nullptr;
};

} // namespace game
