#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/markup.h"

#include <cstdint>

namespace lyr
{

/// The line formatting of labels: a maximal number of characters per line, breaking at spaces and a
/// maximal number of lines, each with what to do with what does not fit. Widths and counts are bytes.
/// Two forms: plain text with lines separated by line feeds, and markup rows whose pieces keep their
/// styles through every cut. Stateless; lyr::Label inherits these so they read as its own.
class LabelLineFormatting
{
public:
    /// What to do with a line (or lines) past the limit.
    enum OverflowStrategy
    {
        Keep = 0,
        Cut = 1,
        Ellipsis = 2,
    };

    enum BreakText
    {
        NoBreak = 0,
        BreakAtSpaces = 1,
    };

    /// Where a cut shows its "...".
    enum TextEllipsisPosition
    {
        Beginning = 0,
        Middle = 1,
        End = 2,
    };

    using Command = lyr::util::Markup::Command;
    using Row = lyr::Vector<Command>;
    using Document = lyr::Vector<Row>;

    static lyr::String formatTextLine(const lyr::String& line, unsigned int width, OverflowStrategy strategy,
                                      TextEllipsisPosition position);
    static Row formatTextLine(const Row& row, unsigned int width, OverflowStrategy strategy,
                              TextEllipsisPosition position);

    /// The text with carriage returns folded, lines formatted and joined by line feeds.
    static lyr::String makeRenderingString(const lyr::String& text, unsigned int width, OverflowStrategy strategy,
                                           BreakText breakText, TextEllipsisPosition position,
                                           unsigned int maxLines, OverflowStrategy linesStrategy,
                                           TextEllipsisPosition linesPosition);
    static Document makeRenderingString(const Document& rows, unsigned int width, OverflowStrategy strategy,
                                        BreakText breakText, TextEllipsisPosition position, unsigned int maxLines,
                                        OverflowStrategy linesStrategy, TextEllipsisPosition linesPosition);

    /// One piece per word; each word keeps one following space when one followed it.
    static Row breakIntoWords(const Row& row);
    /// The pieces covering characters start to start + count - 1 of the row's text.
    static Row subString(const Row& row, int start, int count);
    /// The first piece of the first non-empty row, or a default piece.
    static Command firstCommand(const Document& rows);
    /// The last piece of the last non-empty row, or a default piece.
    static Command lastCommand(const Document& rows);
    static unsigned int length(const Row& row);
    /// Trims the first piece's start (left) and the last piece's end (right).
    static void trim(Row& row, bool left, bool right);
    /// Always false: a row of blanks is formatted like any other.
    static bool consistsOfWhitespaceCharacters(const Row& row);
};

} // namespace lyr
