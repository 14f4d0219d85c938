/*
 * Edits a byte string through a sliding window: the editing index is the window's start plus the
 * cursor's place in the window, and the text limit caps that place. Key presses change the text
 * and these two numbers, then updateWidget puts the visible slice into the text label and moves
 * the cursor label by the measured width of the text before it. The blinking advances only through
 * calls of update.
 */
#include "widgets/textedit.h"

#include "font/font.h"
#include "game/natives/treelookup.h"
#include "input/events.h"
#include "input/keys.h"
#include "scene/label.h"

#include <algorithm>

namespace widgets
{

TextEdit::TextEdit() = default;

void TextEdit::setLabels(lyr::Label* text, lyr::Label* cursor)
{
    m_text_label = text;
    m_cursor_label = cursor;
}

void TextEdit::setFont(const lyr::String& name, unsigned int size)
{
    m_font_name = name;
    m_font_size = size;
    for (lyr::Label* label : {m_text_label, m_cursor_label}) {
        if (label) {
            label->setFont(name, nullptr, "");
            label->setSize(size);
        }
    }
}

void TextEdit::setPositionX(double x)
{
    m_position_x = x;
    for (lyr::Label* label : {m_text_label, m_cursor_label}) {
        if (label) {
            label->setPoint(x, label->point().y());
        }
    }
}

void TextEdit::clear()
{
    m_text.clear();
    m_window_start = 0;
    m_cursor_position = 0;
    if (m_text_label) {
        m_text_label->setString(m_text);
    }
    if (m_cursor_label) {
        m_cursor_label->setPoint(m_position_x, m_cursor_label->point().y());
        m_cursor_label->setString("|");
    }
    m_blink_timer.start();
    updateWidget();
}

void TextEdit::setText(const lyr::String& text)
{
    m_text = text;
    placeWindowAtEnd();
}

void TextEdit::setTextLimit(unsigned int limit)
{
    m_text_limit = limit;
    placeWindowAtEnd();
}

void TextEdit::placeWindowAtEnd()
{
    // With a limit of 10, a text of 14 bytes gives a window start of 4 and a cursor at 10, so the
    // index is 14; a text of 6 bytes gives 0 and 6.
    const unsigned int length = static_cast<unsigned int>(m_text.size());
    if (m_text_limit < length) {
        m_cursor_position = m_text_limit;
        m_window_start = length - m_text_limit;
    } else {
        m_cursor_position = length;
        m_window_start = 0;
    }
    updateWidget();
}

void TextEdit::updateWidget() const
{
    lyr::Font* font = game::natives::findResource<lyr::Font>(m_renderer, m_font_name);
    if (!font) {
        return;
    }
    // The font object carries its size as state, so the size is set right before the width is
    // measured.
    font->setSize(m_font_size);
    const lyr::String beforeCursor = m_text.subString(static_cast<int32_t>(m_window_start),
                                                      static_cast<int32_t>(m_cursor_position));
    const double w = font->size(beforeCursor, 0).width;
    if (m_text_label) {
        m_text_label->setString(
            m_text.subString(static_cast<int32_t>(m_window_start), static_cast<int32_t>(m_text_limit)));
    }
    if (m_cursor_label) {
        m_cursor_label->setPoint(m_position_x + w, m_cursor_label->point().y());
    }
}

void TextEdit::insertAtCursor(const lyr::String& text, unsigned int advance)
{
    // The cast reaches std::string's own insert, which throws for a position past the end; the
    // minimum turns such an index into an append.
    static_cast<std::string&>(m_text).insert(std::min<size_t>(index(), m_text.size()), text);
    m_cursor_position += advance;
    // With a limit of 10 and a cursor at 8, pasting 5 bytes brings the cursor to 13: the window
    // slides by 3 and the cursor stays at 10.
    if (m_cursor_position > m_text_limit) {
        m_window_start += m_cursor_position - m_text_limit;
        m_cursor_position = m_text_limit;
    }
    updateWidget();
}

void TextEdit::handleKeyPress(const lyr::input::KeyPressEvent& event)
{
    const int key = event.key();
    if (key == lyr::KeyLeft) {
        if (m_cursor_position > 0) {
            --m_cursor_position;
        } else if (m_window_start > 0) {
            --m_window_start;
        }
        updateWidget();
        return;
    }
    if (key == lyr::KeyRight) {
        if (index() < m_text.size()) {
            if (m_cursor_position < m_text_limit) {
                ++m_cursor_position;
            } else {
                ++m_window_start;
            }
        }
        updateWidget();
        return;
    }
    if (key == lyr::Backspace && index() > 0 && !m_text.empty()) {
        // An index past the end removes nothing there.
        if (index() <= m_text.size()) {
            m_text.erase(index() - 1, 1);
        }
        // The index drops by one either way; sliding the window first keeps the cursor in place on
        // the screen.
        if (m_window_start > 0) {
            --m_window_start;
        } else if (m_cursor_position > 0) {
            --m_cursor_position;
        }
        updateWidget();
        return;
    }
    if (key == lyr::Delete && index() != m_text.size() && !m_text.empty()) {
        if (index() < m_text.size()) {
            m_text.erase(index(), 1);
        }
        // A window start of 3 and a cursor at 2 become 2 and 3: one more byte shows on the left
        // and the index stays 5.
        if (m_window_start > 0) {
            --m_window_start;
            if (m_cursor_position < m_text_limit) {
                ++m_cursor_position;
            }
        }
        updateWidget();
        return;
    }
    if (key == lyr::V && event.ctrlHeld) {
        const lyr::String pasted = m_clipboard.get();
        if (!pasted.empty()) {
            insertAtCursor(pasted, static_cast<unsigned int>(pasted.size()));
        }
        // Ctrl+V ends here even with an empty clipboard, so it types no letter.
        return;
    }
    const lyr::Maybe<lyr::String> readable = event.toWin1251Key();
    if (!readable.exists()) {
        return;
    }
    insertAtCursor(readable.value(), 1);
}

void TextEdit::update()
{
    m_blink_timer.stop();
    if (m_blink_timer.elapsed() < m_blinking_time) {
        return;
    }
    // Restarted only once the time is up, so the calls before that measure from the same start.
    m_blink_timer.start();
    if (m_cursor_label) {
        m_cursor_label->setVisible(!m_cursor_label->visible());
    }
}

} // namespace widgets
