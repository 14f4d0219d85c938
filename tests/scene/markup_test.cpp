/*
 * Feeds markup text to the parser and checks the rows of styled pieces it returns, then checks the
 * parsers for single attribute values and the table of colour names. Document tests reduce the
 * result to its texts to check the row structure, or look at single pieces to check styles. Many
 * value tests pass a recognisable fallback, so a rejected value can be told from an accepted one.
 * The table is compared with a text file whose path comes from buildpaths.h.
 */
#include "scene/markup.h"

#include "scene/colortable.h"
#include "tests/support/buildpaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using lyr::AColor;
using lyr::Maybe;
using lyr::util::Markup;
using Command = Markup::Command;

namespace
{

using Texts = std::vector<std::vector<std::string>>;

// No rows and one blank row are different results: {} against {{""}}, where the blank row still
// holds one piece with empty text.
Texts textsOf(const Markup::Document& document)
{
    Texts texts;
    for (const auto& row : document)
    {
        texts.emplace_back();
        for (const auto& piece : row)
            texts.back().push_back(piece.content);
    }
    return texts;
}

Markup::Document parse(const char* text)
{
    return Markup::parseDocument(text, Command());
}

Command only(const Markup::Document& document)
{
    // ASSERT macros return without a value, so they can't be used in a function that returns a
    // Command. The failure is recorded instead, and the default piece lets the caller go on
    // without indexing a missing row.
    if (document.size() != 1 || document[0].size() != 1)
    {
        ADD_FAILURE() << "expected a single piece";
        return Command();
    }
    return document[0][0];
}

} // namespace

TEST(MarkupDocument, RowsAndPieces)
{
    struct Case
    {
        const char* name;
        const char* text;
        Texts rows;
    };
    // Line endings separate rows, so "one\n" has a second, empty row while "" has none. A div
    // breaks the row before and after itself, but not twice where a line feed has already done so.
    // The other elements here don't break, and blank text between them is dropped. References such
    // as "&lt;" are not decoded. Badly closed markup is no error: the text read is kept.
    const Case cases[] = {
        {"plain text", "Hello world", {{"Hello world"}}},
        {"empty", "", {}},
        {"line feed in the middle", "one\ntwo", {{"one"}, {"two"}}},
        {"trailing line feed leaves an empty row", "one\n", {{"one"}, {""}}},
        {"carriage return line feed", "one\r\ntwo", {{"one"}, {"two"}}},
        {"lone carriage return", "one\rtwo", {{"one"}, {"two"}}},
        {"blank line", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"div at the end leaves an empty row", "<div>a</div>", {{"a"}, {""}}},
        {"div between texts", "x<div>a</div>y", {{"x"}, {"a"}, {"y"}}},
        {"div already ended by a line feed", "x\n<div>a\n</div>y", {{"x"}, {"a"}, {"y"}}},
        {"two elements on one row", "<b>one </b><i>two</i>", {{"one ", "two"}}},
        {"whitespace-only text between elements is dropped", "<b>one</b> <i>two</i>", {{"one", "two"}}},
        {"whitespace inside text is kept", "<b> a b </b>", {{" a b "}}},
        {"escaped less-than stays as written", "a &lt; b", {{"a &lt; b"}}},
        {"character reference stays as written", "&#65;", {{"&#65;"}}},
        {"comments and CDATA are not kept", "<!-- note -->a<![CDATA[b]]><?pi x?>", {{"a"}}},
        {"code page 1251 bytes pass unconverted", "\xcf\xf0\xe8\xe2\xe5\xf2", {{"\xcf\xf0\xe8\xe2\xe5\xf2"}}},
        {"empty element makes an empty line between rows", "x\n<b></b>\ny", {{"x"}, {""}, {"y"}}},
        {"nested elements", "<a>1<b>2<c>3</c></b>4</a>", {{"1", "2", "3", "4"}}},
        {"unclosed element keeps what was read", "<b>unclosed", {{"unclosed"}}},
        {"stray closing tag", "a</b>", {{"a"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Markup::Document document = parse(c.text);
        EXPECT_EQ(textsOf(document), c.rows);
        for (const auto& row : document)
            for (const auto& piece : row)
                EXPECT_EQ(piece.content.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(MarkupDocument, DefaultsReachTopLevelText)
{
    Command defaults;
    defaults.bold = true;
    defaults.font.setValue("main");
    const Command piece = only(Markup::parseDocument("text", defaults));
    EXPECT_TRUE(piece.bold);
    EXPECT_FALSE(piece.italic);
    EXPECT_EQ(piece.font.value(), "main");
    EXPECT_FALSE(piece.color.exists());
    // value() can be read while exists() is false and then gives a default in pixels, so only
    // exists() tells whether a size was set.
    EXPECT_FALSE(piece.size.exists());
    EXPECT_EQ(piece.size.value().unit, Markup::Pixels);
    EXPECT_EQ(piece.lineSpacing.value().unit, Markup::LineSpacingPixels);
}

TEST(MarkupDocument, StylesNestAndOverride)
{
    // An element starts from its parent's style and changes what its attributes set: "b" replaces
    // colour and size but keeps the underline, "c" is back to the outer values, and "d", outside
    // that element, inherits nothing from it. The size "9" becomes pixels although the parent uses
    // points, so a unit is not inherited on its own.
    const Markup::Document document = parse("<any color=\"red\" size=\"12pt\" underline=\"true\">a"
                                            "<b color=\"#00FF00\" bold=\"true\" size=\"9\">b</b>c</any>"
                                            "<s strikethrough=\"true\" italic=\"true\" font=\"big\">d</s>");
    // ASSERT, because the lines below index four pieces. The parentheses keep the preprocessor
    // from splitting the expected value at its commas.
    ASSERT_EQ(textsOf(document), (Texts{{"a", "b", "c", "d"}}));
    const auto& row = document[0];

    EXPECT_EQ(row[0].color.value(), AColor(255, 0, 0));
    EXPECT_EQ(row[0].size.value(), (Markup::FontSize{12, Markup::Points}));
    EXPECT_TRUE(row[0].underline);
    EXPECT_FALSE(row[0].bold);

    EXPECT_EQ(row[1].color.value(), AColor(0, 255, 0));
    EXPECT_EQ(row[1].size.value(), (Markup::FontSize{9, Markup::Pixels}));
    EXPECT_TRUE(row[1].underline);
    EXPECT_TRUE(row[1].bold);

    EXPECT_EQ(row[2].color.value(), AColor(255, 0, 0));
    EXPECT_FALSE(row[2].bold);

    EXPECT_FALSE(row[3].color.exists());
    EXPECT_TRUE(row[3].strikethrough);
    EXPECT_TRUE(row[3].italic);
    EXPECT_FALSE(row[3].underline);
    EXPECT_EQ(row[3].font.value(), "big");
}

TEST(MarkupDocument, AttributeValuesThatKeepTheParentStyle)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool bold;
        const char* font;
        Maybe<AColor> color;
    };
    // A value that isn't recognised leaves the inherited style alone instead of resetting it:
    // "True" under "true" stays bold, while "false" switches it off. The tag name <b> brings no
    // boldness of its own, so the entry with an empty font on <b> expects false.
    const Case cases[] = {
        {"capital True leaves the flag", "<a bold=\"true\"><b bold=\"True\">x</b></a>", true, "", {}},
        {"false clears the flag", "<a bold=\"true\"><b bold=\"false\">x</b></a>", false, "", {}},
        {"empty font keeps the parent's", "<a font=\"f\"><b font=\"\">x</b></a>", false, "f", {}},
        {"unknown colour keeps the parent's", "<a color=\"blue\"><b color=\"Red\">x</b></a>", false, "",
         AColor(0, 0, 255)},
        {"attribute names are case-sensitive", "<a Bold=\"true\" COLOR=\"red\">x</a>", false, "", {}},
        {"unknown attributes are ignored", "<a weight=\"bold\" bold=\"true\">x</a>", true, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Command piece = only(parse(c.text));
        EXPECT_EQ(piece.bold, c.bold);
        EXPECT_EQ(piece.font.valueOr(""), c.font);
        EXPECT_EQ(piece.color.exists(), c.color.exists());
        if (c.color.exists())
        {
            EXPECT_EQ(piece.color.value(), c.color.value());
        }
    }
}

TEST(MarkupValues, Size)
{
    const Maybe<Markup::FontSize> fallback(Markup::FontSize{7, Markup::Points});
    struct Case
    {
        const char* value;
        bool fromValue;
        uint32_t size;
        int32_t unit;
    };
    // The suffix may be in either case, and a bare number means pixels. 4294967296 is one above
    // the largest uint32_t and is clamped to 4294967295 instead of wrapping to 0. A fraction, a
    // sign, a leading blank or another unit rejects the whole value; the digits before it are not
    // used.
    const Case cases[] = {
        {"12pt", true, 12, Markup::Points},
        {"12PX", true, 12, Markup::Pixels},
        {"12Pt", true, 12, Markup::Points},
        {"12", true, 12, Markup::Pixels},
        {"5pt", true, 5, Markup::Points},
        {"0", true, 0, Markup::Pixels},
        {"4294967296px", true, 4294967295u, Markup::Pixels},
        {"1.5pt", false, 0, 0},
        {"-3", false, 0, 0},
        {"", false, 0, 0},
        {"pt", false, 0, 0},
        {"12em", false, 0, 0},
        {" 12", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const Maybe<Markup::FontSize> size = Markup::parseSize(c.value, fallback);
        ASSERT_TRUE(size.exists());
        if (c.fromValue)
            EXPECT_EQ(size.value(), (Markup::FontSize{c.size, c.unit}));
        else
            EXPECT_EQ(size.value(), fallback.value());
    }
    EXPECT_FALSE(Markup::parseSize("bad", {}).exists());
}

TEST(MarkupValues, LineSpacing)
{
    const Maybe<Markup::LineSpacingSize> fallback(Markup::LineSpacingSize{3, Markup::Percent});
    struct Case
    {
        const char* value;
        bool fromValue;
        uint32_t spacing;
        int32_t unit;
    };
    // A bare number is in pixels even though the fallback is in percent, and "pt" is refused here,
    // unlike for font sizes. "5", "%" and "x" are shorter than "px", so they check that the suffix
    // test copes with short input.
    const Case cases[] = {
        {"150%", true, 150, Markup::Percent},
        {"20px", true, 20, Markup::LineSpacingPixels},
        {"20PX", true, 20, Markup::LineSpacingPixels},
        {"20", true, 20, Markup::LineSpacingPixels},
        {"5", true, 5, Markup::LineSpacingPixels},
        {"%", false, 0, 0},
        {"px", false, 0, 0},
        {"x", false, 0, 0},
        {"", false, 0, 0},
        {"1.5%", false, 0, 0},
        {"20pt", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const Maybe<Markup::LineSpacingSize> spacing = Markup::parseLineSpacingSize(c.value, fallback);
        ASSERT_TRUE(spacing.exists());
        if (c.fromValue)
            EXPECT_EQ(spacing.value(), (Markup::LineSpacingSize{c.spacing, c.unit}));
        else
            EXPECT_EQ(spacing.value(), fallback.value());
    }
}

TEST(MarkupValues, Color)
{
    const AColor fallback(1, 2, 3, 4);
    struct Case
    {
        const char* value;
        Maybe<AColor> expected; // absent: the fallback
    };
    // A hex colour needs "#" and exactly six or eight digits, two per channel: "#0a1B2c3D" gives
    // 10, 27, 44 and 61. Without the fourth pair alpha is 0; with "80" it is 128. Hex digits may
    // be in either case, but names must match exactly, so "Red" falls back.
    const Case cases[] = {
        {"#FF0000", AColor(255, 0, 0, 0)},
        {"#ff0000", AColor(255, 0, 0, 0)},
        {"#FF000080", AColor(255, 0, 0, 128)},
        {"#0a1B2c3D", AColor(10, 27, 44, 61)},
        {"#FF00", {}},
        {"#GG0000", {}},
        {"FF0000", {}},
        {"#FF0000 ", {}},
        {"#FF00000", {}},
        {"red", AColor(255, 0, 0)},
        {"Red", {}},
        {"gold_(web)_(golden)", AColor(255, 215, 0)},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const Maybe<AColor> color = Markup::parseColor(c.value, fallback);
        ASSERT_TRUE(color.exists());
        EXPECT_EQ(color.value(), c.expected.valueOr(fallback));
    }
    EXPECT_EQ(Markup::parseColor(nullptr, fallback).value(), fallback);
    EXPECT_FALSE(Markup::parseColor(nullptr, {}).exists());
    EXPECT_FALSE(Markup::parseHexRGBA("#FF00").exists());
    EXPECT_FALSE(Markup::parseHexRGBA(nullptr).exists());
}

TEST(MarkupValues, BoolAndHexDigits)
{
    // The first two calls pass a default opposite to the text, so the result can only come from
    // the text. The other three return their default: the match is case-sensitive, and null counts
    // as unrecognised.
    EXPECT_TRUE(Markup::parseBoolValue("true", false));
    EXPECT_FALSE(Markup::parseBoolValue("false", true));
    EXPECT_TRUE(Markup::parseBoolValue("TRUE", true));
    EXPECT_FALSE(Markup::parseBoolValue("1", false));
    EXPECT_TRUE(Markup::parseBoolValue(nullptr, true));

    // A character that is no hex digit gives 0, just like '0', so callers must check the digits
    // themselves. parseColor has to refuse "#GG0000", which would otherwise read as black.
    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', 0}, {'#', 0}};
    for (const auto& [c, value] : digits)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(Markup::parseHexChar(&c), value);
    }
    EXPECT_EQ(Markup::parseByte("7f"), 127);
}

TEST(MarkupTryPushNextLine, OnlyDivsEndTheLastPiece)
{
    lyr::Vector<Command> pieces;
    Markup::tryPushNextLine(true, pieces);
    EXPECT_TRUE(pieces.empty());

    pieces.push_back(Command());
    pieces.back().content = "a";
    Markup::tryPushNextLine(false, pieces);
    EXPECT_EQ(pieces.back().content, "a");
    // Two calls append a single line feed, because a piece that already ends in one is left alone.
    // Adjacent breaks thus don't add up to a blank line.
    Markup::tryPushNextLine(true, pieces);
    Markup::tryPushNextLine(true, pieces);
    EXPECT_EQ(pieces.back().content, "a\n");
}

TEST(ColorTable, HoldsTheNamesInOrder)
{
    std::ifstream file(lyrtest::paths::colorNamesFile);
    ASSERT_TRUE(file) << lyrtest::paths::colorNamesFile;
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);)
        if (!line.empty())
            names.push_back(line);
    // Both counts are checked before the loop, which indexes the file's names and the table
    // together. A new colour needs a line in the file, an entry at the same place in both arrays,
    // and new numbers here and in the index checks below.
    ASSERT_EQ(names.size(), 1301u);
    ASSERT_EQ(lyr::util::color_table_size, 1301u);
    for (unsigned int i = 0; i < names.size(); ++i)
    {
        ASSERT_NE(lyr::util::color_table_names[i], nullptr) << i;
        EXPECT_EQ(lyr::util::color_table_names[i], names[i]) << i;
        EXPECT_EQ(lyr::util::color_table_colors[i].a(), 0) << names[i];
    }
    // A null entry follows the last name. The table walk in the next test stops at it and would
    // run past the end without it.
    EXPECT_EQ(lyr::util::color_table_names[1301], nullptr);
    EXPECT_STREQ(lyr::util::color_table_names[0], "absolute_zero");
    EXPECT_STREQ(lyr::util::color_table_names[1300], "zomp");
}

TEST(ColorTable, FixedRowsAndRepeatedNames)
{
    struct Case
    {
        const char* name;
        AColor first;
        Maybe<AColor> second;
    };
    const Case cases[] = {
        {"absolute_zero", AColor(0, 72, 186), {}},
        {"black", AColor(0, 0, 0), {}},
        {"white", AColor(255, 255, 255), {}},
        {"red", AColor(255, 0, 0), {}},
        {"green", AColor(0, 255, 0), {}},
        {"blue", AColor(0, 0, 255), {}},
        {"yellow", AColor(255, 255, 0), {}},
        {"cyan", AColor(0, 255, 255), {}},
        {"magenta", AColor(255, 0, 255), {}},
        {"gray", AColor(128, 128, 128), {}},
        {"silver", AColor(192, 192, 192), {}},
        {"navy", AColor(0, 0, 128), {}},
        {"teal", AColor(0, 128, 128), {}},
        {"pink", AColor(255, 192, 203), {}},
        {"orange_(color_wheel)", AColor(255, 127, 0), {}},
        {"brown_(web)", AColor(165, 42, 42), {}},
        {"gold_(web)_(golden)", AColor(255, 215, 0), {}},
        {"dark_imperial_blue", AColor(0, 65, 106), AColor(0, 20, 126)},
        {"middle_red_purple", AColor(33, 8, 55), AColor(165, 83, 83)},
        {"peach", AColor(255, 229, 180), AColor(255, 203, 164)},
        {"royal_blue", AColor(0, 35, 102), AColor(65, 105, 225)},
        {"scarlet", AColor(255, 36, 0), AColor(253, 14, 53)},
        {"tea_rose", AColor(248, 131, 121), AColor(244, 194, 194)},
        {"vermilion", AColor(227, 66, 52), AColor(217, 56, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lookup must return the first row that has the name: "peach" gives 255, 229, 180. The
        // later row is found only by walking the table, as the loop below does.
        const Maybe<AColor> found = Markup::getColorFromTable(c.name);
        ASSERT_TRUE(found.exists());
        EXPECT_EQ(found.value(), c.first);

        std::vector<AColor> rows;
        for (unsigned int i = 0; lyr::util::color_table_names[i]; ++i)
            if (std::string(lyr::util::color_table_names[i]) == c.name)
                rows.push_back(lyr::util::color_table_colors[i]);
        // Also guards rows[1] below, and fails if a name gains or loses a duplicate.
        ASSERT_EQ(rows.size(), c.second.exists() ? 2u : 1u);
        if (c.second.exists())
        {
            EXPECT_EQ(rows[1], c.second.value());
        }
    }
    EXPECT_FALSE(Markup::getColorFromTable("Red").exists());
    EXPECT_FALSE(Markup::getColorFromTable("").exists());
    EXPECT_FALSE(Markup::getColorFromTable(nullptr).exists());
}

TEST(MarkupDocument, DeepNestingIsReadWithoutRecursion)
{
    const int depth = 100000;
    std::string text;
    // One level, number 50000, is a bold div, and its style must pass through the 49999 levels
    // inside it to reach "deep". A parser that called itself for each level would need 100000
    // nested calls and could exhaust the stack.
    for (int i = 0; i < depth; ++i)
        text += i == depth / 2 ? "<div bold=\"true\">" : "<a>";
    text += "deep";
    // Runs backwards so that the closing div meets its opening tag. That div ends the row, which
    // puts "after" in a second row, outside all elements and therefore not bold.
    for (int i = depth - 1; i >= 0; --i)
        text += i == depth / 2 ? "</div>" : "</a>";
    text += "after";
    const Markup::Document document = Markup::parseDocument(lyr::String(text), Command());
    ASSERT_EQ(textsOf(document), (Texts{{"deep"}, {"after"}}));
    EXPECT_TRUE(document[0][0].bold);
    EXPECT_FALSE(document[1][0].bold);
}
