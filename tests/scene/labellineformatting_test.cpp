/*
 * Runs tables of cases through LabelLineFormatting and compares both the text and the styles that
 * survive. Helpers number the pieces of styled input through their font size and read the numbers
 * back, so an expected value can name the source piece of a fragment. Plain strings and styled
 * rows go through separate overloads and have separate tables, because their results differ in
 * places, such as for lines of blanks.
 */
#include "scene/labellineformatting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using F = lyr::LabelLineFormatting;
using lyr::util::Markup;

namespace
{

// A piece is its text and a tag that tells which source piece its style came from (-1: a default piece).
using Piece = std::pair<std::string, int>;
using Pieces = std::vector<Piece>;

// The font size serves as the tag because a piece's style travels with its text through
// formatting. firstTag lets a later row continue the count: row({"Hel", "lo"}) followed by
// row({"Hi"}, 2) gives tags 0, 1 and 2.
F::Row row(const std::vector<std::string>& texts, int firstTag = 0)
{
    F::Row result;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        Markup::Command piece;
        piece.content = texts[i];
        piece.size.setValue(Markup::FontSize{static_cast<uint32_t>(firstTag + static_cast<int>(i)), Markup::Pixels});
        piece.bold = true;
        result.push_back(piece);
    }
    return result;
}

// Only content and size take part in the comparison. A piece without a size becomes -1, so a
// default piece can't be mistaken for source piece 0.
Pieces pieces(const F::Row& r)
{
    Pieces result;
    for (const auto& piece : r)
        result.emplace_back(piece.content, piece.size.exists() ? static_cast<int>(piece.size.value().size) : -1);
    return result;
}

std::vector<Pieces> pieces(const F::Document& rows)
{
    std::vector<Pieces> result;
    for (const auto& r : rows)
        result.push_back(pieces(r));
    return result;
}

// Rows of one piece each, tagged 0, 1, 2, ...
F::Document lines(const std::vector<std::string>& texts)
{
    F::Document rows;
    for (size_t i = 0; i < texts.size(); ++i)
        rows.push_back(row({texts[i]}, static_cast<int>(i)));
    return rows;
}

} // namespace

TEST(LabelLineFormatting, PlainLine)
{
    struct Case
    {
        const char* line;
        // Counts characters, dots included. 0 means no limit, so even Cut then returns the whole
        // line; Keep ignores the width.
        unsigned int width;
        F::OverflowStrategy strategy;
        F::TextEllipsisPosition position;
        const char* expected;
    };
    // Ellipsis spends three places on the dots and the rest on text. Width 8 leaves five: End
    // keeps "Hello", Beginning keeps "world", Middle keeps two on the left and three on the right.
    // Width 4 leaves one, which Middle gives to the left, and below 3 the dots themselves are cut.
    // Blanks at the edges of the kept parts are then trimmed, so "ab   cdefgh" at 7 keeps "ab  "
    // and ends as "ab...", shorter than the width.
    const Case cases[] = {
        {"Hello world", 5, F::Cut, F::End, "Hello"},
        {"Hello world", 8, F::Ellipsis, F::End, "Hello..."},
        {"Hello world", 8, F::Ellipsis, F::Beginning, "...world"},
        {"Hello world", 8, F::Ellipsis, F::Middle, "He...rld"},
        {"Hello world", 4, F::Ellipsis, F::Middle, "H..."},
        {"Hello world", 3, F::Ellipsis, F::Middle, "..."},
        {"Hello world", 2, F::Ellipsis, F::Beginning, ".."},
        {"Hello world", 1, F::Ellipsis, F::End, "."},
        {"Hello world", 11, F::Cut, F::End, "Hello world"},
        {"Hello world", 0, F::Cut, F::End, "Hello world"},
        {"Hello world", 5, F::Keep, F::End, "Hello world"},
        {"      ", 4, F::Ellipsis, F::End, ""},
        {"      ", 4, F::Ellipsis, F::Beginning, ""},
        {"ab   cdefgh", 7, F::Ellipsis, F::End, "ab..."},
        {"a      bc", 7, F::Ellipsis, F::Middle, "a...bc"},
        {"  xx  ", 5, F::Ellipsis, F::Middle, "..."},
        {"abcdef   ", 7, F::Ellipsis, F::Beginning, "...f"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.line) + " / " + std::to_string(c.width));
        EXPECT_EQ(F::formatTextLine(lyr::String(c.line), c.width, c.strategy, c.position), c.expected);
    }
}

TEST(LabelLineFormatting, RowLineKeepsStyles)
{
    // "Hello world" in three pieces: "Hel" (0) at 0-2, "lo wo" (1) at 3-7, "rld" (2) at 8-10.
    const F::Row hello = row({"Hel", "lo wo", "rld"});
    const F::Row blanks = row({"      "});
    struct Case
    {
        const char* name;
        // A reference, so hello and blanks must outlive the table. The temporary row in the last
        // entry lives as long as the array because Case is an aggregate initialized with braces;
        // with a constructor in Case or a std::vector of cases it would dangle.
        const F::Row& source;
        unsigned int width;
        F::OverflowStrategy strategy;
        F::TextEllipsisPosition position;
        Pieces expected;
    };
    // Dots that follow text join that piece, as in {"lo...", 1}. Dots with no text before them
    // form a piece of their own in the style of the first source piece: Beginning at width 8 keeps
    // "wo" and "rld", yet its dots have tag 0. A row of blanks gives "..." here, where the plain
    // overload gives an empty string for End and Beginning.
    const Case cases[] = {
        {"cut", hello, 5, F::Cut, F::End, {{"Hel", 0}, {"lo", 1}}},
        {"end", hello, 8, F::Ellipsis, F::End, {{"Hel", 0}, {"lo...", 1}}},
        {"beginning", hello, 8, F::Ellipsis, F::Beginning, {{"...", 0}, {"wo", 1}, {"rld", 2}}},
        {"middle", hello, 8, F::Ellipsis, F::Middle, {{"He...", 0}, {"rld", 2}}},
        {"middle at width 4", hello, 4, F::Ellipsis, F::Middle, {{"H...", 0}}},
        {"three dots", hello, 3, F::Ellipsis, F::End, {{"...", 0}}},
        {"two dots", hello, 2, F::Ellipsis, F::Middle, {{"..", 0}}},
        {"one dot", hello, 1, F::Ellipsis, F::Beginning, {{".", 0}}},
        {"fits", hello, 11, F::Cut, F::End, {{"Hel", 0}, {"lo wo", 1}, {"rld", 2}}},
        {"keep", hello, 4, F::Keep, F::End, {{"Hel", 0}, {"lo wo", 1}, {"rld", 2}}},
        {"blanks at the end", blanks, 4, F::Ellipsis, F::End, {{"...", 0}}},
        {"blanks in the middle", blanks, 4, F::Ellipsis, F::Middle, {{"...", 0}}},
        {"blanks at the beginning", blanks, 4, F::Ellipsis, F::Beginning, {{"...", 0}}},
        {"blanks in the middle, wider", blanks, 5, F::Ellipsis, F::Middle, {{"...", 0}}},
        {"middle with an empty left part", row({"  ", "abcdef"}), 6, F::Ellipsis, F::Middle, {{"...", 0}, {"ef", 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(F::formatTextLine(c.source, c.width, c.strategy, c.position)), c.expected);
    }
}

TEST(LabelLineFormatting, SubString)
{
    // "ab" (0) at 0-1, "" (1) at 2, "cd" (2) at 2-3.
    const F::Row source = row({"ab", "", "cd"});
    struct Case
    {
        int start;
        int count;
        Pieces expected;
    };
    // The empty piece sits at position 2, so a range that starts there takes it along and one that
    // starts at 3 does not. A count past the end is clipped: 3+5 gives just "d". A start equal to
    // the length, or a count of zero, gives an empty row.
    const Case cases[] = {
        {0, 4, {{"ab", 0}, {"", 1}, {"cd", 2}}},
        {1, 2, {{"b", 0}, {"", 1}, {"c", 2}}},
        {2, 2, {{"", 1}, {"cd", 2}}},
        {3, 1, {{"d", 2}}},
        {3, 5, {{"d", 2}}},
        {0, 1, {{"a", 0}}},
        {4, 1, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.count));
        EXPECT_EQ(pieces(F::subString(source, c.start, c.count)), c.expected);
    }
}

TEST(LabelLineFormatting, BreakIntoWords)
{
    struct Case
    {
        const char* name;
        F::Row source;
        Pieces expected;
    };
    // A word takes one following blank with it and the rest of the run is dropped. Pieces are
    // split separately, so "one" and " two" become two words with no blank between them. In the
    // last case "y" keeps tag 1 although it comes out first.
    const Case cases[] = {
        {"spaces collapse", row({"one two  three "}), {{"one ", 0}, {"two ", 0}, {"three ", 0}}},
        {"leading spaces of a piece disappear", row({"one", " two"}), {{"one", 0}, {"two", 1}}},
        {"last word without a space", row({"a b"}), {{"a ", 0}, {"b", 0}}},
        {"blank piece stays whole", row({"x", "   "}), {{"x", 0}, {"   ", 1}}},
        {"empty piece adds nothing", row({"", "y"}), {{"y", 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(F::breakIntoWords(c.source)), c.expected);
    }
}

TEST(LabelLineFormatting, PlainText)
{
    struct Case
    {
        const char* name;
        const char* text;
        unsigned int width;
        F::OverflowStrategy strategy;
        F::BreakText breakText;
        unsigned int maxLines;
        F::OverflowStrategy linesStrategy;
        // The dots use up one of the kept lines. Four lines out of six leave three for text, two
        // before the dots and one after, so the odd one goes to the front, unlike within a line.
        // With a limit of 1, Middle still returns two lines.
        F::TextEllipsisPosition linesPosition;
        const char* expected;
    };
    // Words are packed while they fit: "one two" fills 7 exactly and "three" moves down. A word
    // wider than the limit gets its own line, and what Cut removes is not continued below, so "ab
    // abcdefghij cd" at 4 gives "ab", "abcd", "cd". A final line feed is dropped once a width or a
    // line limit is set; with both at 0 the text comes back untouched, carriage returns included.
    const Case cases[] = {
        {"words packed", "one two three", 7, F::Keep, F::BreakAtSpaces, 0, F::Keep, F::End, "one two\nthree"},
        {"long word cut", "abcdefghij", 4, F::Cut, F::BreakAtSpaces, 0, F::Keep, F::End, "abcd"},
        {"long word kept", "abcdefghij", 4, F::Keep, F::BreakAtSpaces, 0, F::Keep, F::End, "abcdefghij"},
        {"long word after a short one", "ab abcdefghij cd", 4, F::Cut, F::BreakAtSpaces, 0, F::Keep, F::End,
         "ab\nabcd\ncd"},
        {"source lines stay lines", "aa bb\ncc", 5, F::Keep, F::BreakAtSpaces, 0, F::Keep, F::End, "aa bb\ncc"},
        {"lines shortened one by one", "Hello world\nHi", 5, F::Cut, F::NoBreak, 0, F::Keep, F::End, "Hello\nHi"},
        {"lines cut", "a\nb\nc\nd\ne", 0, F::Keep, F::NoBreak, 3, F::Cut, F::End, "a\nb\nc"},
        {"lines ellipsis at the beginning", "a\nb\nc\nd\ne", 0, F::Keep, F::NoBreak, 3, F::Ellipsis, F::Beginning,
         "...\nd\ne"},
        {"lines ellipsis at the end", "a\nb\nc\nd\ne", 0, F::Keep, F::NoBreak, 3, F::Ellipsis, F::End, "a\nb\n..."},
        {"lines ellipsis in the middle", "a\nb\nc\nd\ne", 0, F::Keep, F::NoBreak, 3, F::Ellipsis, F::Middle,
         "a\n...\ne"},
        {"six lines, four kept, middle", "a\nb\nc\nd\ne\nf", 0, F::Keep, F::NoBreak, 4, F::Ellipsis, F::Middle,
         "a\nb\n...\nf"},
        {"two lines, one kept, middle", "a\nb", 0, F::Keep, F::NoBreak, 1, F::Ellipsis, F::Middle, "a\n..."},
        {"lines kept by strategy 0", "a\nb\nc", 0, F::Keep, F::NoBreak, 1, F::Keep, F::End, "a\nb\nc"},
        {"carriage return line feed", "a\r\nb\r\nc", 0, F::Keep, F::NoBreak, 2, F::Cut, F::End, "a\nb"},
        {"lone carriage returns", "a\rb\rc", 0, F::Keep, F::NoBreak, 5, F::Cut, F::End, "a\nb\nc"},
        {"nothing set keeps carriage returns", "a\r\nb\r", 0, F::Cut, F::BreakAtSpaces, 0, F::Cut, F::End,
         "a\r\nb\r"},
        {"final line feed, width set", "a\nb\n", 5, F::Cut, F::NoBreak, 0, F::Keep, F::End, "a\nb"},
        {"final line feed, lines set", "a\nb\n", 0, F::Keep, F::NoBreak, 5, F::Cut, F::End, "a\nb"},
        {"final line feed, breaking", "a b\n", 5, F::Cut, F::BreakAtSpaces, 0, F::Keep, F::End, "a b"},
        {"empty line inside", "a\n\nb", 5, F::Cut, F::BreakAtSpaces, 0, F::Keep, F::End, "a\n\nb"},
        {"empty text", "", 5, F::Cut, F::BreakAtSpaces, 3, F::Cut, F::End, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The position of dots within a line is fixed to End, since no entry here shortens lines
        // with Ellipsis; PlainLine covers those positions.
        EXPECT_EQ(F::makeRenderingString(lyr::String(c.text), c.width, c.strategy, c.breakText, F::End, c.maxLines,
                                         c.linesStrategy, c.linesPosition),
                  c.expected);
    }
}

TEST(LabelLineFormatting, Rows)
{
    const F::Document fiveLines = lines({"a", "b", "c", "d", "e"});
    struct Case
    {
        const char* name;
        F::Document source;
        unsigned int width;
        F::OverflowStrategy strategy;
        F::BreakText breakText;
        unsigned int maxLines;
        F::OverflowStrategy linesStrategy;
        F::TextEllipsisPosition linesPosition;
        std::vector<Pieces> expected;
    };
    // Unlike in plain text, the blank after the last word of a row stays: "one " and "two " fill
    // the width of 8, and "three" starts a new row. A row of dots takes its style from the
    // document's first piece for Beginning and from its last piece for End and Middle, hence tag 4
    // for the middle dots.
    const Case cases[] = {
        {"words carry their spaces", {row({"one ", "two three"})}, 8, F::Keep, F::BreakAtSpaces, 0, F::Keep, F::End,
         {{{"one ", 0}, {"two ", 1}}, {{"three", 1}}}},
        {"long word keeps its style", {row({"ab ", "abcdefghij"})}, 4, F::Cut, F::BreakAtSpaces, 0, F::Keep, F::End,
         {{{"ab ", 0}}, {{"abcd", 1}}}},
        {"lines shortened one by one", {row({"Hel", "lo"}), row({"Hi"}, 2)}, 3, F::Cut, F::NoBreak, 0, F::Keep,
         F::End, {{{"Hel", 0}}, {{"Hi", 2}}}},
        {"lines cut", fiveLines, 0, F::Keep, F::NoBreak, 3, F::Cut, F::End,
         {{{"a", 0}}, {{"b", 1}}, {{"c", 2}}}},
        {"ellipsis at the beginning takes the first piece's style", fiveLines, 0, F::Keep, F::NoBreak, 3,
         F::Ellipsis, F::Beginning, {{{"...", 0}}, {{"d", 3}}, {{"e", 4}}}},
        {"ellipsis at the end takes the last piece's style", fiveLines, 0, F::Keep, F::NoBreak, 3, F::Ellipsis,
         F::End, {{{"a", 0}}, {{"b", 1}}, {{"...", 4}}}},
        {"ellipsis in the middle", fiveLines, 0, F::Keep, F::NoBreak, 3, F::Ellipsis, F::Middle,
         {{{"a", 0}}, {{"...", 4}}, {{"e", 4}}}},
        {"two rows, one kept, middle", lines({"a", "b"}), 0, F::Keep, F::NoBreak, 1, F::Ellipsis, F::Middle,
         {{{"a", 0}}, {{"...", 1}}}},
        {"nothing set", fiveLines, 0, F::Cut, F::BreakAtSpaces, 0, F::Cut, F::End,
         {{{"a", 0}}, {{"b", 1}}, {{"c", 2}}, {{"d", 3}}, {{"e", 4}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(F::makeRenderingString(c.source, c.width, c.strategy, c.breakText, F::End, c.maxLines,
                                                c.linesStrategy, c.linesPosition)),
                  c.expected);
    }
}

TEST(LabelLineFormatting, RowHelpers)
{
    // The empty outer rows check that the search goes on to the nearest row with a piece. If there
    // is none, a default piece is returned, seen here as empty text with tag -1.
    const F::Document rows = {F::Row(), row({"x", "y"}), F::Row()};
    EXPECT_EQ(pieces(F::Row{F::firstCommand(rows)}), (Pieces{{"x", 0}}));
    EXPECT_EQ(pieces(F::Row{F::lastCommand(rows)}), (Pieces{{"y", 1}}));
    EXPECT_EQ(pieces(F::Row{F::firstCommand({F::Row()})}), (Pieces{{"", -1}}));
    EXPECT_EQ(pieces(F::Row{F::lastCommand({})}), (Pieces{{"", -1}}));

    F::Row padded = row({" a ", " b "});
    // trim works in place, and the flags choose the left and right end of the whole row. The
    // blanks between "a" and "b" are inside it and survive. The second call continues from the
    // result of the first.
    F::trim(padded, true, false);
    EXPECT_EQ(pieces(padded), (Pieces{{"a ", 0}, {" b ", 1}}));
    F::trim(padded, false, true);
    EXPECT_EQ(pieces(padded), (Pieces{{"a ", 0}, {" b", 1}}));
    F::Row empty;
    F::trim(empty, true, true);
    EXPECT_TRUE(empty.empty());

    EXPECT_EQ(F::length(row({"ab", "", "cde"})), 5u);
    EXPECT_FALSE(F::consistsOfWhitespaceCharacters(row({"   "})));
}
