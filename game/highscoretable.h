// Stand-in until subsystem 18: the highscore table with the ten default rows, read from and written to "highscores.json" as the real table does (an array of rows with "name" and "score", the default rows when it is malformed), the screen's settings kept and any key on the screen returning to the title menu; it leaves out the highscore screen, the submission of scores and the name entry.
#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/json.h"

#include <cstdint>
#include <memory>

class Game;

namespace lyr::input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace lyr::input

namespace widgets
{
class VirtualKeyboard;
}

namespace game
{

/// The best scores, best first, and the screen that shows them.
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

    /// The default table.
    HighscoreTable();
    HighscoreTable(const HighscoreTable&) = delete;
    HighscoreTable& operator=(const HighscoreTable&) = delete;
    ~HighscoreTable();

    void setGame(Game* game) { m_game = game; }
    /// Ten rows "Unnamed" with 110, 100, ... 20.
    void initTable();
    /// Reads the table from a JSON array of rows (the path, else the same name next to the executable). False,
    /// rows unchanged, when no file reads as JSON; false with the default table when it is not an array or a row
    /// is malformed; true with exactly the file's rows otherwise (none for an empty array).
    bool load(const lyr::String& path);
    /// Writes the rows, in order, as an indented JSON array through a temporary file (a relative path goes next
    /// to the executable); false when it was not written.
    bool save(const lyr::String& path);
    /// Nothing: the stand-in takes no scores.
    void submitHighscore(unsigned int score);
    const lyr::Vector<Entry>& rows() const { return m_rows; }

    /// The highscore screen's populate and ready steps: nothing.
    void init();
    void start();
    /// Any key: Game::enterMainMenuScreen.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// The on-screen keyboard of the name entry.
    widgets::VirtualKeyboard* keyboard() const { return m_keyboard.get(); }

    void setMaxEditableLength(unsigned int length) { m_max_editable_length = length; }
    void setPaddings(double p1, double p2, double p3, double p4, double p5);
    /// English, then Russian (converted to code page 1251).
    void setTitles(const lyr::String& english, const lyr::String& russian);
    void setTypingHints(const lyr::String& english, const lyr::String& russian);
    void setScreenLeavingHints(const lyr::String& english, const lyr::String& russian);
    void setBottomLabelProperties(const lyr::String& font, unsigned int size, const lyr::AColor& color);
    void setInnerPaddings(double p1, double p2, double p3, const lyr::String& s1, const lyr::String& s2);

    unsigned int maxEditableLength() const { return m_max_editable_length; }
    const lyr::Vector<double>& paddings() const { return m_paddings; }
    const lyr::Vector<lyr::String>& titles() const { return m_titles; }
    const lyr::Vector<lyr::String>& typingHints() const { return m_typing_hints; }
    const lyr::Vector<lyr::String>& screenLeavingHints() const { return m_screen_leaving_hints; }

private:
    lyr::Vector<Entry> m_rows;
    bool m_editing = false;
    unsigned int m_edited_row = 0;
    Game* m_game = nullptr;
    std::unique_ptr<widgets::VirtualKeyboard> m_keyboard;
    unsigned int m_max_editable_length = 0;
    lyr::Vector<double> m_paddings;
    lyr::Vector<lyr::String> m_titles;
    lyr::Vector<lyr::String> m_typing_hints;
    lyr::Vector<lyr::String> m_screen_leaving_hints;
    lyr::String m_bottom_font;
    unsigned int m_bottom_size = 0;
    lyr::AColor m_bottom_color;
    lyr::Vector<double> m_inner_paddings;
    lyr::Vector<lyr::String> m_inner_strings;
};

} // namespace game
