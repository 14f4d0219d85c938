/*
 * Turns the marked-up text of the current language into the display lines that the roll shows.
 * updateText measures how many characters fit, cuts the text into source lines, reads the first
 * character of each as a marker, and wraps everything but links and empty lines. It fills m_lines
 * and m_link_lines together, and the second holds indices into the first, so they are valid only
 * as a pair. The font, margins, texts and link templates must be set before it runs.
 */
#include "game/credits.h"

#include "game/findindefaulttree.h"
#include "game/game.h"
#include "utils/cp1251.h"

#include "font/font.h"
#include "render/renderer.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game
{

namespace
{

lyr::Vector<lyr::String> convertSecond(const lyr::Vector<lyr::String>& texts)
{
    lyr::Vector<lyr::String> converted = texts;
    // A list with fewer than two entries is returned as it came.
    if (converted.size() >= 2) {
        converted[1] = utf8_to_cp1251(converted[1]);
    }
    return converted;
}

/// Splits at every "\n" after turning "\r\n" and a lone "\r" into "\n"; empty lines are kept, and a line end at the
/// end gives a final empty line. An empty text has no line.
lyr::Vector<std::string> sourceLines(const lyr::String& text)
{
    if (text.empty()) {
        return {};
    }
    std::string normal;
    normal.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normal += '\n';
            // Skips the "\n" of a pair so that it counts as one line end: "a\r\n\rb" gives "a", ""
            // and "b".
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            normal += text[i];
        }
    }
    lyr::Vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = normal.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(normal.substr(start));
            break;
        }
        lines.push_back(normal.substr(start, end - start));
        // May equal the length after a final line end; find then reports nothing and substr
        // returns the final empty line.
        start = end + 1;
    }
    return lines;
}

} // namespace

void Credits::setTitleTexts(const lyr::Vector<lyr::String>& texts)
{
    m_title_texts = convertSecond(texts);
}

void Credits::setTemplateHints(const lyr::Vector<lyr::String>& texts)
{
    m_template_hints = convertSecond(texts);
}

void Credits::setLinkTemplates(const lyr::Vector<lyr::String>& texts)
{
    m_link_templates = convertSecond(texts);
}

const lyr::String& Credits::inLanguage(const lyr::Vector<lyr::String>& texts) const
{
    // Static, because the method returns a reference and the fallback must outlive the call.
    static const lyr::String none;
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    return language < texts.size() ? texts[language] : none;
}

void Credits::updateText()
{
    m_lines.clear();
    m_link_lines.clear();
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;

    // Stays 1 when the font is not found, so the room is then counted in single units.
    double charWidth = 1;
    if (lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, m_roll_font_name)) {
        lyr::Font::ScopedState state(font, m_roll_font_size, font->lineSpacingRatio());
        // The width of "W", a wide letter, stands for every character, so in a proportional font
        // most lines end short of the edge.
        charWidth = font->size("W", 0).width;
    }
    double available = screenWidth() - m_left - m_right;
    auto* up = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/arrowup");
    auto* line = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/line");
    auto* marker = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/marker");
    if (up && line && marker) {
        // Room for the scrollbar is kept even if the roll turns out not to scroll. With 1024
        // across, margins of 100 each, a widest graphic of 24 and a "W" of 16, the limit is (824 -
        // 24) / 16 = 50.
        available -= std::max({up->Rectangle.width(), line->Rectangle.width(), marker->Rectangle.width()});
    }
    // A negative room leaves the lines whole; so does a width that measures as nothing.
    const double quotient = charWidth > 0 ? std::trunc(available / charWidth) : -1;
    const bool wrap = quotient >= 0;
    // The cap comes before the cast, since converting a double beyond the range of unsigned int is
    // undefined.
    const unsigned int limit = !wrap ? 0 : quotient > 1e9 ? 1000000000u : static_cast<unsigned int>(quotient);

    const lyr::String& linkTemplate = inLanguage(m_link_templates);
    for (const std::string& source : sourceLines(inLanguage(m_texts))) {
        if (source.empty()) {
            m_lines.push_back(CreditsLine{});
            continue;
        }
        bool header = false;
        lyr::String rest;
        switch (source[0]) {
        case 'L': {
            // Taken before the push, so the size is the index the link line is about to get. Links
            // skip the wrapping: one link is one display line showing the template, with the
            // address kept aside.
            m_link_lines.push_back(static_cast<unsigned int>(m_lines.size()));
            m_lines.push_back(CreditsLine{linkTemplate, lyr::Maybe<lyr::String>(lyr::String(source.substr(1))), false});
            continue;
        }
        // Only the bracket is dropped, which lets a plain line begin with a marker letter:
        // "[Level" shows as "Level".
        case '[':
            rest = source.substr(1);
            break;
        case 'B':
            rest = source.substr(1);
            header = true;
            break;
        default:
            rest = source;
            break;
        }
        if (wrap) {
            appendCreditsText(rest, limit, header);
        } else {
            m_lines.push_back(CreditsLine{rest, lyr::Maybe<lyr::String>(), header});
        }
    }
}

void Credits::appendCreditsText(const lyr::String& text, unsigned int limit, bool header)
{
    for (lyr::String& piece : splitTextByLimit(text, limit)) {
        m_lines.push_back(CreditsLine{std::move(piece), lyr::Maybe<lyr::String>(), header});
    }
}

lyr::Vector<lyr::String> Credits::splitTextByLimit(const lyr::String& text, unsigned int limit)
{
    lyr::Vector<lyr::String> pieces;
    // A text shorter than the limit is returned unchanged, with its blanks.
    if (text.size() < limit) {
        pieces.push_back(text);
        return pieces;
    }
    // Less than one character of room: one byte per piece, so the walk still ends.
    const size_t room = std::max(1u, limit);
    std::string current;
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        std::string word = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        for (;;) {
            if (!current.empty()) {
                // The 1 is the joining blank. With a limit of 10, "one two three four" gives "one
                // two" and "three four": "three" would make 13, while the second piece is exactly
                // 10 and still fits.
                if (current.size() + 1 + word.size() > room) {
                    pieces.push_back(current);
                    current.clear();
                    // Tries the same word again with an empty piece; that second pass ends in a
                    // break, so no word is lost or repeated.
                    continue;
                }
                current += ' ';
                current += word;
            } else if (word.size() > room) {
                size_t at = 0;
                // Cuts an overlong word: "abcdefghij" with room for 4 gives "abcd" and "efgh", and
                // "ij" stays open for the next word. The strict comparison leaves at least one
                // byte over.
                while (word.size() - at > room) {
                    pieces.push_back(word.substr(at, room));
                    at += room;
                }
                current = word.substr(at);
            } else {
                current = word;
            }
            break;
        }
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    if (!current.empty()) {
        pieces.push_back(current);
    }
    return pieces;
}

} // namespace game
