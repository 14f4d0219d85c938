/*
 * Shortens and wraps label text to a width in characters and a number of lines, once for plain
 * strings and once for rows of styled pieces. Both versions of makeRenderingString take the same
 * path: each source line is either shortened whole by formatTextLine or wrapped word by word
 * through placeWords, and limitLines then drops surplus lines, so the line limit counts wrapped
 * lines rather than source lines. A width or line count of 0 switches that limit off. The
 * functions work on their arguments and share no state beyond constants, so no order of calls is
 * needed.
 */
#include "scene/labellineformatting.h"

#include <algorithm>

namespace lyr
{

namespace
{

using F = LabelLineFormatting;

// Must stay three characters long: the width - 3 sums in both formatTextLine versions reserve
// exactly this much room.
const char* const kEllipsis = "...";

unsigned int lengthOf(const lyr::String& line)
{
    return static_cast<unsigned int>(line.size());
}

unsigned int lengthOf(const F::Command& word)
{
    return static_cast<unsigned int>(word.content.size());
}

// Stands in for the ellipsis where the width leaves no room for text beside it: width 2 gives two
// dots, and anything from 3 up gives three.
lyr::String dots(unsigned int width)
{
    return lyr::String(std::string(std::min(width, 3u), '.'));
}

// Places words on lines of at most width characters, starting a new line for the source line. placed tells
// whether the last step put a word on the current line; it carries over from one source line to the next.
template <class Line, class Word, class Fits, class Append, class CutLong>
void placeWords(lyr::Vector<Line>& out, const lyr::Vector<Word>& words, unsigned int width, bool& placed,
                Fits fits, Append append, CutLong cutLong)
{
    // Each source line opens its own output line even when it has no words, which keeps blank
    // lines of the text in the result.
    out.push_back(Line());
    size_t i = 0;
    while (i < words.size())
    {
        const Word& word = words[i];
        // A word wider than a line can never fit, so it gets a line to itself. If the current line
        // already holds words, this pass only opens a new line and leaves i alone; the next pass
        // finds that line empty and puts the shortened word there.
        if (lengthOf(word) > width)
        {
            if (out.back().empty())
            {
                out.back() = cutLong(word);
                ++i;
            }
            // Opens a fresh line so that nothing is appended behind the shortened word. When no
            // word follows, this line stays empty, and placed being false tells the caller so.
            out.push_back(Line());
            placed = false;
        }
        else if (fits(out.back(), word))
        {
            append(out.back(), word);
            placed = true;
            ++i;
        }
        else
        {
            // The word is retried on the new line because i does not move. The loop ends only if
            // fits accepts every word of at most width characters on an empty line, which both
            // callers' tests do.
            out.push_back(Line());
            placed = false;
        }
    }
}

// Keeps at most maxLines lines; makeEllipsis(lines, first) builds the "..." line from the lines it is given
// (their first piece when first is true, else their last).
template <class Line, class MakeEllipsis>
void limitLines(lyr::Vector<Line>& lines, unsigned int maxLines, F::OverflowStrategy strategy,
                F::TextEllipsisPosition position, MakeEllipsis makeEllipsis)
{
    const size_t count = lines.size();
    if (maxLines == 0 || strategy == F::Keep || count <= maxLines)
        return;
    // At least 1 here, since the early return has dealt with count <= maxLines.
    const auto removed = static_cast<std::ptrdiff_t>(count - maxLines);
    if (strategy == F::Cut)
    {
        lines.resize(maxLines);
        return;
    }
    switch (position)
    {
    case F::Beginning:
    {
        // Built before the erase because the style is taken from the first piece of the full list.
        // With five lines A to E and a limit of 3, A and B go and C is overwritten, leaving the
        // ellipsis, D and E.
        Line ellipsis = makeEllipsis(lines, true);
        lines.erase(lines.begin(), lines.begin() + removed);
        lines.front() = ellipsis;
        break;
    }
    case F::Middle:
        if (count == 2)
        {
            lines[1] = makeEllipsis(lines, false);
        }
        else
        {
            // The erased block starts just after index half, and the line at half becomes the
            // ellipsis. With A to E and a limit of 3, half is 1 and removed is 2, so C and D go
            // and B is replaced: A, ellipsis, E. The range stays inside the list because half + 1
            // never exceeds a limit of 1 or more.
            const auto half = static_cast<std::ptrdiff_t>(maxLines / 2);
            lines.erase(lines.begin() + half + 1, lines.begin() + half + 1 + removed);
            lines[static_cast<size_t>(half)] = makeEllipsis(lines, false);
        }
        break;
    default:
    {
        Line ellipsis = makeEllipsis(lines, false);
        lines.resize(maxLines);
        lines.back() = ellipsis;
        break;
    }
    }
}

// Only the first piece is trimmed. If it was all whitespace it stays in the row with empty
// content, so callers test length() rather than empty() to learn whether text is left.
void trimFront(F::Row& row)
{
    if (!row.empty())
        row.front().content.trimLeft();
}

void trimBack(F::Row& row)
{
    if (!row.empty())
        row.back().content.trimRight();
}

// Copies everything but the text from style, so cut pieces and ellipses keep the look of the piece
// they come from.
F::Command withContent(const F::Command& style, const lyr::String& content)
{
    F::Command piece = style;
    piece.content = content;
    return piece;
}

} // namespace

// The result has at most width characters whenever the line is really shortened; trimming around
// the cut can make it shorter. For "abcdefghij" and width 8, End gives "abcde...", Middle
// "ab...hij" and Beginning "...fghij".
lyr::String LabelLineFormatting::formatTextLine(const lyr::String& line, unsigned int width,
                                                OverflowStrategy strategy, TextEllipsisPosition position)
{
    const auto length = static_cast<unsigned int>(line.size());
    if (width >= length || strategy == Keep || width == 0)
        return line;
    if (strategy == Cut)
        return line.subString(0, static_cast<int32_t>(width));
    if (width <= 3)
        return dots(width);
    // Comes after the Cut and width <= 3 cases, so a blank line yields spaces or dots there and
    // becomes empty only from width 4 on.
    if (line.consistsOfWhitespaceCharacters())
        return lyr::String();

    const auto k = static_cast<int32_t>(width - 3);
    // At width 4 just one character of text fits, which cannot be shared between two sides, so
    // Middle is handled like End.
    if (position == End || (position == Middle && width == 4))
    {
        lyr::String head = line.subString(0, k);
        head.trim();
        return head + kEllipsis;
    }
    if (position == Middle)
    {
        lyr::String left = line.subString(0, k / 2);
        left.trimRight();
        // The right side takes the odd character: k = 5 gives 2 on the left and 3 on the right.
        lyr::String right = line.getRightPart(k / 2 + k % 2);
        right.trimLeft();
        if (left.empty() && right.empty())
            return lyr::String(kEllipsis);
        return left + kEllipsis + right;
    }
    lyr::String tail = line.subString(static_cast<int32_t>(length - width + 3));
    tail.trim();
    return kEllipsis + tail;
}

// Follows the same rules as the string version but measures across all pieces of the row. The
// ellipsis takes its style from a neighbouring piece: the last one kept for End, the last one of
// the left part for Middle, the row's first for Beginning.
LabelLineFormatting::Row LabelLineFormatting::formatTextLine(const Row& row, unsigned int width,
                                                             OverflowStrategy strategy, TextEllipsisPosition position)
{
    const unsigned int total = length(row);
    if (width >= total || strategy == Keep || width == 0)
        return row;
    if (strategy == Cut)
        return subString(row, 0, static_cast<int>(width));
    // front() is valid because total is greater than width, and width is at least 1 at this point.
    if (width <= 3)
        return Row{withContent(row.front(), dots(width))};

    const auto k = static_cast<int>(width - 3);
    if (position == End || (position == Middle && width == 4))
    {
        Row head = subString(row, 0, k);
        trimFront(head);
        trimBack(head);
        if (head.empty())
            return Row{withContent(Command(), kEllipsis)};
        head.back().content += kEllipsis;
        return head;
    }
    if (position == Middle)
    {
        const int r = k / 2 + k % 2;
        Row left = subString(row, 0, k / 2);
        trimBack(left);
        Row right = subString(row, static_cast<int>(total) - r, r);
        trimFront(right);
        if (length(left) == 0 && length(right) == 0)
            return Row{withContent(row.front(), kEllipsis)};
        if (!left.empty())
            left.back().content += kEllipsis;
        else
            right.front().content.insert(lyr::String(kEllipsis), 0);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }
    Row result{withContent(row.front(), kEllipsis)};
    // Starts at total - k and runs to the row's last character: with total 10 and width 8 it
    // begins at offset 5 and takes 5.
    Row tail = subString(row, static_cast<int>(total - width + 3), k);
    trimFront(tail);
    trimBack(tail);
    if (length(tail) > 0)
        result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

lyr::String LabelLineFormatting::makeRenderingString(const lyr::String& text, unsigned int width,
                                                     OverflowStrategy strategy, BreakText breakText,
                                                     TextEllipsisPosition position, unsigned int maxLines,
                                                     OverflowStrategy linesStrategy,
                                                     TextEllipsisPosition linesPosition)
{
    // With both limits off the text is returned untouched, carriage returns included; the folding
    // below applies only when there is something to format.
    if (width == 0 && maxLines == 0)
        return text;

    lyr::String folded = text;
    // Looked up before any change, as it decides what a carriage return means. Next to line feeds
    // it is dropped, so "a\r\nb" becomes "a\nb"; in a text without line feeds it is the line break
    // itself, so "a\rb" also becomes "a\nb".
    const bool hasLineFeed = folded.find('\n') != std::string::npos;
    if (folded.find('\r') != std::string::npos)
    {
        if (hasLineFeed)
            folded.erase(std::remove(folded.begin(), folded.end(), '\r'), folded.end());
        else
            std::replace(folded.begin(), folded.end(), '\r', '\n');
    }
    const lyr::Vector<lyr::String> source = folded.split('\n', lyr::String::KeepEmpty);

    lyr::Vector<lyr::String> lines;
    if (width == 0)
    {
        lines = source;
    }
    else if (breakText == NoBreak)
    {
        for (const lyr::String& line : source)
            lines.push_back(formatTextLine(line, width, strategy, position));
    }
    else
    {
        bool placed = false;
        for (const lyr::String& line : source)
        {
            placeWords(
                lines, line.split(' ', lyr::String::SkipEmpty), width, placed,
                [width](const lyr::String& cur, const lyr::String& word) {
                    // Counts the joining space only when the line already has text, matching what
                    // the append step below adds.
                    return cur.size() + word.size() + (cur.empty() ? 0 : 1) <= width;
                },
                [](lyr::String& cur, const lyr::String& word) {
                    if (!cur.empty())
                        cur.push_back(' ');
                    cur += word;
                },
                [&](const lyr::String& word) { return formatTextLine(word, width, strategy, position); });
        }
        // Removes the empty line that placeWords leaves open after a shortened last word. In
        // "ab\n" the last source line has no words, but placed is still true from "ab", so the
        // trailing blank line survives.
        if (!placed && !lines.empty())
            lines.pop_back();
    }

    limitLines(lines, maxLines, linesStrategy, linesPosition,
               [](const lyr::Vector<lyr::String>&, bool) { return lyr::String(kEllipsis); });
    return lyr::join(lines, "\n");
}

LabelLineFormatting::Document LabelLineFormatting::makeRenderingString(
    const Document& rows, unsigned int width, OverflowStrategy strategy, BreakText breakText,
    TextEllipsisPosition position, unsigned int maxLines, OverflowStrategy linesStrategy,
    TextEllipsisPosition linesPosition)
{
    if (width == 0 && maxLines == 0)
        return rows;

    Document lines;
    if (width == 0)
    {
        lines = rows;
    }
    else if (breakText == NoBreak)
    {
        for (const Row& row : rows)
            lines.push_back(formatTextLine(row, width, strategy, position));
    }
    else
    {
        bool placed = false;
        for (const Row& row : rows)
        {
            placeWords(
                lines, breakIntoWords(row), width, placed,
                [width](const Row& cur, const Command& word) {
                    // No separator is counted or added here, since the words from breakIntoWords
                    // carry their own trailing space.
                    return length(cur) + word.content.size() <= width;
                },
                [](Row& cur, const Command& word) { cur.push_back(word); },
                [&](const Command& word) {
                    return Row{withContent(word, formatTextLine(word.content, width, strategy, position))};
                });
        }
        if (!placed && !lines.empty())
            lines.pop_back();
    }

    limitLines(lines, maxLines, linesStrategy, linesPosition, [](const Document& from, bool first) {
        return Row{withContent(first ? firstCommand(from) : lastCommand(from), kEllipsis)};
    });
    return lines;
}

// Splits every piece at spaces and gives each word the style of its piece. A run of spaces after a
// word shrinks to one: "ab  cd " gives "ab " and "cd ". The last word gets a space only if the
// piece ended with one, so text that continues in the next piece is not pulled apart.
LabelLineFormatting::Row LabelLineFormatting::breakIntoWords(const Row& row)
{
    Row words;
    for (const Command& piece : row)
    {
        const lyr::Vector<lyr::String> parts = piece.content.split(' ', lyr::String::SkipEmpty);
        const bool endsWithSpace = !piece.content.empty() && piece.content.back() == ' ';
        if (parts.empty())
        {
            // A piece made only of spaces is kept whole as a word; an empty piece is dropped.
            if (endsWithSpace)
                words.push_back(piece);
            continue;
        }
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const bool last = i + 1 == parts.size();
            words.push_back(withContent(piece, (!last || endsWithSpace) ? parts[i] + ' ' : parts[i]));
        }
    }
    return words;
}

// Takes count characters from offset start, cutting only the pieces at the edges. For the pieces
// "abc" and "defg", start 2 and count 3 give first 2 and last 4, hence "c" and "de".
LabelLineFormatting::Row LabelLineFormatting::subString(const Row& row, int start, int count)
{
    Row result;
    const long long first = start;
    // The last offset is inclusive, and the wider type keeps start + count from overflowing an
    // int.
    const long long last = static_cast<long long>(start) + count - 1;
    long long p = 0;
    for (const Command& piece : row)
    {
        const auto n = static_cast<long long>(piece.content.size());
        const long long pieceLast = p + n - 1;
        if (p < first)
        {
            if (pieceLast >= first)
            {
                const auto from = static_cast<int32_t>(first - p);
                // The whole count is taken when the range ends inside this piece; otherwise -1
                // asks for the rest of it and later pieces supply what remains.
                const auto take = last < pieceLast ? static_cast<int32_t>(count) : -1;
                result.push_back(withContent(piece, piece.content.subString(from, take)));
            }
        }
        else if (p <= last)
        {
            if (last < pieceLast)
                result.push_back(withContent(piece, piece.content.subString(0, static_cast<int32_t>(last + 1 - p))));
            else
                result.push_back(piece);
        }
        p += n;
    }
    return result;
}

LabelLineFormatting::Command LabelLineFormatting::firstCommand(const Document& rows)
{
    for (const Row& row : rows)
        if (!row.empty())
            return row.front();
    return Command();
}

// Searches backwards past empty rows, so an ellipsis line gets the style of the nearest text
// before the end; a document without pieces yields a default Command.
LabelLineFormatting::Command LabelLineFormatting::lastCommand(const Document& rows)
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!it->empty())
            return it->back();
    return Command();
}

unsigned int LabelLineFormatting::length(const Row& row)
{
    size_t total = 0;
    for (const Command& piece : row)
        total += piece.content.size();
    return static_cast<unsigned int>(total);
}

void LabelLineFormatting::trim(Row& row, bool left, bool right)
{
    if (left)
        trimFront(row);
    if (right)
        trimBack(row);
}

bool LabelLineFormatting::consistsOfWhitespaceCharacters(const Row&)
{
    return false;
}

} // namespace lyr
