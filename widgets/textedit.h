#pragma once

#include "core/lyrstring.h"
#include "os/sdl/clipboard.h"
#include "threads/timer.h"

namespace lyr
{
class Label;
class Renderer;
namespace input
{
class KeyPressEvent;
}
} // namespace lyr

namespace widgets
{

/// A one-line text editor drawn through two labels its owner hands over: the text label shows a window of at most
/// the text limit's characters of the text, the cursor label ("|") stands after the character before the cursor and
/// blinks. Lengths and indices count bytes: typed Cyrillic letters are stored in code page 1251, pasted text as the
/// clipboard gives it. Draws nothing itself; main thread only.
class TextEdit
{
public:
    TextEdit();

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    /// Neither label is owned.
    void setLabels(lyr::Label* text, lyr::Label* cursor);
    /// The font by name in the default tree for both labels and its size; the labels are not re-placed.
    void setFont(const lyr::String& name, unsigned int size);
    /// Milliseconds between two flips of the cursor's visibility.
    void setBlinkingTime(double time) { m_blinking_time = time; }
    /// Both labels to that x at their own y; the cursor is not re-placed for the text.
    void setPositionX(double x);

    const lyr::String& text() const { return m_text; }
    /// Empty text, the cursor at the left showing "|", the blinking restarted.
    void clear();
    /// The text with the window at its end.
    void setText(const lyr::String& text);
    /// The window's width in characters, placed at the end of the text.
    void setTextLimit(unsigned int limit);
    /// Left, Right, Backspace, Delete, Ctrl+V and every key with a readable text.
    void handleKeyPress(const lyr::input::KeyPressEvent& event);
    /// Shows the window's text and places the cursor after the visible text before it (nothing without the font).
    void updateWidget() const;
    /// Flips the cursor's visibility once the blinking time has passed.
    void update();

    // Read by tests.
    unsigned int windowStart() const { return m_window_start; }
    unsigned int cursorPosition() const { return m_cursor_position; }
    unsigned int textLimit() const { return m_text_limit; }

private:
    /// The window at the end of the text.
    void placeWindowAtEnd();
    /// Inserts at the cursor's index (appended past the end), the cursor moving by advance.
    void insertAtCursor(const lyr::String& text, unsigned int advance);
    unsigned int index() const { return m_window_start + m_cursor_position; }

    lyr::Label* m_text_label = nullptr;
    lyr::Label* m_cursor_label = nullptr;
    lyr::Timer m_blink_timer;
    unsigned int m_window_start = 0;
    unsigned int m_cursor_position = 0;
    lyr::String m_text;
    unsigned int m_text_limit = 0;
    lyr::Clipboard m_clipboard;
    lyr::String m_font_name;
    unsigned int m_font_size = 0;
    double m_blinking_time = 0.0;
    double m_position_x = 0.0;
    lyr::Renderer* m_renderer = nullptr;
};

} // namespace widgets
