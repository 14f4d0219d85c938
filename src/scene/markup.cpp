/*
 * Turns label markup into rows of styled text pieces. The text is parsed as an XML fragment, the
 * tree is flattened depth first into one list of pieces that inherit their element's style, and
 * that list is then cut into rows at line feeds. Div elements take part only by adding line feeds
 * to the pieces, so the row cutting needs no knowledge of elements. The value readers take the
 * inherited value as a fallback, which is how an unusable attribute leaves the surrounding style
 * in force.
 */
#include "scene/markup.h"

#include "scene/colortable.h"

#include <pugixml.hpp>

#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lyr::util
{

namespace
{

// Digits only, no sign or blank; a number past 32 bits saturates.
bool readUnsigned(const lyr::String& digits, uint32_t& out)
{
    // Without this check an empty text would pass the loop and count as the number 0.
    if (digits.empty())
        return false;
    uint64_t value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        // Clamping after every digit keeps value below 2^32, so the next multiplication by ten
        // cannot overflow 64 bits. "4294967296" ends as 4294967295, and a bad character after that
        // point still makes the whole text fail with out untouched.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > std::numeric_limits<uint32_t>::max())
            value = std::numeric_limits<uint32_t>::max();
    }
    out = static_cast<uint32_t>(value);
    return true;
}

lyr::String lowerSuffix(const lyr::String& value, int32_t n)
{
    lyr::String suffix = value.getRightPart(n);
    suffix.toLower();
    return suffix;
}

// parseHexChar gives 0 for a non-digit as well as for '0', so a text has to be checked here before
// it is converted.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

Markup::Document Markup::parseDocument(const lyr::String& text, const Command& defaults, ParseError* error)
{
    lyr::String source = text;
    // Pairs go first: folding lone carriage returns first would turn each "\r\n" into two line
    // feeds and so add an empty line.
    source.replaceAllOccurrences("\r\n", "\n");
    source.replaceAllOccurrences("\r", "\n");

    pugi::xml_document document;
    // Fragment alone: entities stay as written, whitespace-only text is dropped. Whatever the parser read is
    // used, also when it stopped at a fault; the caller hears of the fault.
    const pugi::xml_parse_result result =
        document.load_buffer(source.data(), source.size(), pugi::parse_fragment, pugi::encoding_utf8);
    if (error)
    {
        error->wellFormed = static_cast<bool>(result);
        error->description = result ? lyr::String() : lyr::String(result.description());
        error->offset = result ? 0 : static_cast<size_t>(result.offset);
    }
    // The document node has no attributes of its own, so the defaults reach the top-level pieces
    // unchanged.
    const lyr::Vector<Command> pieces = parseTag(document, defaults);

    Document rows;
    Row current;
    // current is the row still open. It carries over from piece to piece, so differently styled
    // pieces share a row until a line feed closes it: "a" followed by "b\nc" gives the rows
    // "a","b" and "c".
    for (const Command& piece : pieces)
    {
        lyr::Vector<lyr::String> parts = piece.content.split('\n', lyr::String::KeepEmpty);
        // The empty part stands for what follows the closing line feed, so that "a\n" has more
        // than one part and ends its row below.
        if (!piece.content.empty() && piece.content.back() == '\n')
            parts.push_back(lyr::String());
        if (parts.empty())
            continue;
        if (parts.size() == 1)
        {
            current.push_back(piece);
            continue;
        }
        for (size_t i = 0; i + 1 < parts.size(); ++i)
        {
            Command copy = piece;
            copy.content = parts[i];
            current.push_back(copy);
            rows.push_back(current);
            current.clear();
        }
        // The text after the last line feed opens the next row and is pushed even when empty. If
        // nothing follows, it stays as an empty last row.
        Command last = piece;
        last.content = parts.back();
        current.push_back(last);
    }
    if (!current.empty())
        rows.push_back(current);

    // Splitting leaves empty pieces beside real text: "a\n" followed by "b" gives a second row of
    // "" and "b", of which only "b" is kept. A row with a single piece is left alone, as it may be
    // an empty line.
    for (Row& row : rows)
    {
        if (row.size() < 2)
            continue;
        Row kept;
        for (const Command& piece : row)
            if (!piece.content.empty())
                kept.push_back(piece);
        // A row of empty pieces alone is still an empty line.
        if (kept.empty())
            kept.push_back(row.front());
        row = std::move(kept);
    }
    return rows;
}

// Fallbacks come from style, not from own, so when an attribute is repeated the last one decides,
// and an unusable last one brings the inherited value back. Names are compared exactly: "Bold" is
// ignored.
Markup::Command Markup::withAttributes(const pugi::xml_node& node, const Command& style)
{
    Command own = style;
    for (const pugi::xml_attribute& attribute : node.attributes())
    {
        const char* name = attribute.name();
        const char* value = attribute.value();
        if (std::strcmp(name, "bold") == 0)
            own.bold = parseBoolValue(value, style.bold);
        else if (std::strcmp(name, "italic") == 0)
            own.italic = parseBoolValue(value, style.italic);
        else if (std::strcmp(name, "underline") == 0)
            own.underline = parseBoolValue(value, style.underline);
        else if (std::strcmp(name, "strikethrough") == 0)
            own.strikethrough = parseBoolValue(value, style.strikethrough);
        else if (std::strcmp(name, "font") == 0)
            own.font = parseFont(value, style.font);
        else if (std::strcmp(name, "size") == 0)
            own.size = parseSize(value, style.size);
        else if (std::strcmp(name, "linespacing") == 0)
            own.lineSpacing = parseLineSpacingSize(value, style.lineSpacing);
        else if (std::strcmp(name, "color") == 0)
            own.color = parseColor(value, style.color);
    }
    return own;
}

// Each frame's child is the node being visited. While an element's own frame lies on top, the
// parent's child stays on that element and moves on only after the pop. "a<div>b</div>c" gives
// "a\n", "b\n", "c": one line feed is added on entering the div, the other on leaving it.
lyr::Vector<Markup::Command> Markup::parseTag(const pugi::xml_node& node, const Command& style)
{
    // An element's pieces are the pieces from its frame's start on. The walk keeps its own stack, so deeply
    // nested markup cannot exhaust the thread's stack.
    struct Frame
    {
        pugi::xml_node child;
        Command style;
        size_t start;
    };
    lyr::Vector<Command> pieces;
    // For a div, ends the last piece of the frame's own pieces.
    auto pushNextLine = [&pieces](bool isDiv, size_t start) {
        // The start check leaves text from before the frame's element untouched when that element
        // has no pieces yet.
        if (isDiv && pieces.size() > start)
            tryPushNextLine(true, pieces);
    };
    auto isDiv = [](const pugi::xml_node& element) { return std::strcmp(element.name(), "div") == 0; };

    std::vector<Frame> stack;
    stack.push_back(Frame{node.first_child(), withAttributes(node, style), 0});
    while (!stack.empty())
    {
        // This reference dies when the stack is pushed or popped. That is why the parent is
        // fetched anew after the pop, and the inner frame is built completely before it is pushed.
        Frame& frame = stack.back();
        if (!frame.child)
        {
            stack.pop_back();
            if (!stack.empty())
            {
                Frame& parent = stack.back();
                pushNextLine(isDiv(parent.child), parent.start);
                parent.child = parent.child.next_sibling();
            }
            continue;
        }
        const pugi::xml_node child = frame.child;
        // The child is not advanced here; that happens when the inner frame is popped, since its
        // div check still needs the element.
        if (child.type() == pugi::node_element)
        {
            pushNextLine(isDiv(child), frame.start);
            Frame inner{child.first_child(), withAttributes(child, frame.style), pieces.size()};
            stack.push_back(std::move(inner));
            continue;
        }
        if (child.type() == pugi::node_pcdata)
        {
            Command piece = frame.style;
            piece.content = child.value();
            pieces.push_back(std::move(piece));
        }
        // Nodes that are neither elements nor text are stepped over without giving a piece.
        frame.child = child.next_sibling();
    }
    return pieces;
}

void Markup::tryPushNextLine(bool isDiv, lyr::Vector<Command>& pieces)
{
    if (!isDiv || pieces.empty())
        return;
    lyr::String& content = pieces.back().content;
    // The check keeps adjacent or nested divs from adding blank lines: when an inner and an outer
    // div end together, the second call finds the line feed already there.
    if (content.empty() || content.back() != '\n')
        content.push_back('\n');
}

bool Markup::parseBoolValue(const char* value, bool fallback)
{
    if (!value)
        return fallback;
    if (std::strcmp(value, "true") == 0)
        return true;
    if (std::strcmp(value, "false") == 0)
        return false;
    return fallback;
}

// An empty attribute keeps the inherited font instead of clearing it.
lyr::Maybe<lyr::String> Markup::parseFont(const lyr::String& value, const lyr::Maybe<lyr::String>& fallback)
{
    if (value.empty())
        return fallback;
    return lyr::Maybe<lyr::String>(value);
}

lyr::Maybe<Markup::FontSize> Markup::parseSize(const lyr::String& value, const lyr::Maybe<FontSize>& fallback)
{
    FontSize size;
    size.unit = Pixels;
    lyr::String number = value;
    // At least three characters leave one or more before the unit. "12PT" is read as 12 points,
    // while a lone "pt" goes to readUnsigned whole and fails on its first letter, giving the
    // fallback.
    if (value.size() >= 3)
    {
        const lyr::String suffix = lowerSuffix(value, 2);
        if (suffix == "pt" || suffix == "px")
        {
            size.unit = suffix == "pt" ? Points : Pixels;
            number = value.subString(0, static_cast<int32_t>(value.size()) - 2);
        }
    }
    if (!readUnsigned(number, size.size))
        return fallback;
    return lyr::Maybe<FontSize>(size);
}

lyr::Maybe<Markup::LineSpacingSize> Markup::parseLineSpacingSize(const lyr::String& value,
                                                                 const lyr::Maybe<LineSpacingSize>& fallback)
{
    LineSpacingSize spacing;
    spacing.unit = LineSpacingPixels;
    lyr::String number = value;
    // A lone "px" leaves an empty number, which readUnsigned refuses. "150%" takes the other
    // branch and gives 150 with the unit Percent.
    if (value.size() >= 2 && lowerSuffix(value, 2) == "px")
    {
        number = value.subString(0, static_cast<int32_t>(value.size()) - 2);
    }
    else if (!value.empty() && value.back() == '%')
    {
        // A lone "%" leaves no digits and so gives the fallback.
        spacing.unit = Percent;
        number = value.subString(0, static_cast<int32_t>(value.size()) - 1);
    }
    if (!readUnsigned(number, spacing.value))
        return fallback;
    return lyr::Maybe<LineSpacingSize>(spacing);
}

lyr::Maybe<lyr::AColor> Markup::parseColor(const char* value, lyr::Maybe<lyr::AColor> fallback)
{
    if (!value)
        return fallback;
    lyr::Maybe<lyr::AColor> color = parseHexRGBA(value);
    if (color.exists())
        return color;
    color = getColorFromTable(value);
    if (color.exists())
        return color;
    return fallback;
}

// The length decides the form: 7 characters have no alpha part and give alpha 0, 9 characters
// carry it in the last two. "#FF8000" gives 255, 128, 0 and alpha 0.
lyr::Maybe<lyr::AColor> Markup::parseHexRGBA(const char* value)
{
    if (!value)
        return {};
    const size_t length = std::strlen(value);
    if ((length != 7 && length != 9) || value[0] != '#')
        return {};
    // Without this check "#GG0000" would be read as "#000000", because parseHexChar turns unknown
    // characters into 0.
    for (size_t i = 1; i < length; ++i)
        if (!isHexDigit(value[i]))
            return {};
    const uint8_t a = length == 9 ? parseByte(value + 7) : 0;
    return lyr::Maybe<lyr::AColor>(lyr::AColor(parseByte(value + 1), parseByte(value + 3), parseByte(value + 5), a));
}

// Reads two characters without a bounds check, so the caller must have verified the length. "1f"
// gives 16 * 1 + 15 = 31; the largest result, 255, just fits the return type.
uint8_t Markup::parseByte(const char* two)
{
    return static_cast<uint8_t>(16 * parseHexChar(two) + parseHexChar(two + 1));
}

uint8_t Markup::parseHexChar(const char* one)
{
    const char c = *one;
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

// The index is built once, on the first call, and C++ makes that initialisation thread-safe. Its
// keys are views into the name table, which must therefore stay in place and unchanged. The names
// end at a null entry, and a name's position also selects its colour, so both tables must keep the
// same order.
lyr::Maybe<lyr::AColor> Markup::getColorFromTable(const char* name)
{
    // Same answers as a scan from the first row (a repeated name keeps its first row), without the scan.
    static const std::unordered_map<std::string_view, unsigned int> rows = [] {
        std::unordered_map<std::string_view, unsigned int> index;
        for (unsigned int i = 0; color_table_names[i]; ++i)
            index.emplace(color_table_names[i], i);
        return index;
    }();
    if (!name)
        return {};
    const auto found = rows.find(std::string_view(name));
    if (found == rows.end())
        return {};
    return lyr::Maybe<lyr::AColor>(color_table_colors[found->second]);
}

} // namespace lyr::util
