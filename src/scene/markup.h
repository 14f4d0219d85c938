#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"

#include <cstdint>

namespace pugi
{
class xml_node;
}

namespace lyr::util
{

/// Label markup: an XML fragment whose elements carry style attributes ("bold", "italic", "underline",
/// "strikethrough", "font", "size", "linespacing", "color"; "div" elements are lines of their own), read
/// into rows of styled pieces. Stateless; every function is static and safe on any thread.
class Markup
{
public:
    enum SizeUnit : int32_t
    {
        Points = 0,
        Pixels = 1,
    };

    enum LineSpacingUnit : int32_t
    {
        Percent = 0,
        LineSpacingPixels = 1,
    };

    struct FontSize
    {
        uint32_t size = 0;
        int32_t unit = Pixels;
        friend bool operator==(const FontSize&, const FontSize&) = default;
    };

    struct LineSpacingSize
    {
        uint32_t value = 0;
        int32_t unit = LineSpacingPixels;
        friend bool operator==(const LineSpacingSize&, const LineSpacingSize&) = default;
    };

    /// One styled piece of text; the last three fields are filled when a label measures the piece.
    struct Command
    {
        bool strikethrough = false;
        bool underline = false;
        bool bold = false;
        bool italic = false;
        lyr::Maybe<FontSize> size;
        lyr::Maybe<lyr::AColor> color;
        lyr::Maybe<lyr::String> font;
        lyr::Maybe<LineSpacingSize> lineSpacing;
        lyr::String content;
        float width = 0;
        float ascent = 0;
        float measuredLineSpacing = 0;
    };

    using Row = lyr::Vector<Command>;
    using Document = lyr::Vector<Row>;

    /// What the XML parser said of a text: well-formed, or its description of the fault and the byte offset
    /// where it stopped (in the text with line ends folded to line feeds).
    struct ParseError
    {
        bool wellFormed = true;
        lyr::String description;
        size_t offset = 0;
    };

    /// Rows of pieces; no piece holds a line break. Malformed markup gives whatever the parser read, and
    /// error (when given) says where it stopped.
    static Document parseDocument(const lyr::String& text, const Command& defaults, ParseError* error = nullptr);
    /// The pieces of a node's content in order, texts possibly holding line feeds.
    static lyr::Vector<Command> parseTag(const pugi::xml_node& node, const Command& style);
    /// The style with the element's known attributes applied, each falling back to the style's value.
    static Command withAttributes(const pugi::xml_node& node, const Command& style);
    /// For a div, ends the last piece's line unless it already ends with a line feed.
    static void tryPushNextLine(bool isDiv, lyr::Vector<Command>& pieces);

    /// "true" and "false" exactly; anything else (null too) gives fallback.
    static bool parseBoolValue(const char* value, bool fallback);
    static lyr::Maybe<lyr::String> parseFont(const lyr::String& value, const lyr::Maybe<lyr::String>& fallback);
    /// Digits with an optional "pt" or "px" (any case); digits alone are pixels.
    static lyr::Maybe<FontSize> parseSize(const lyr::String& value, const lyr::Maybe<FontSize>& fallback);
    /// Digits with an optional "%" or "px" (any case); digits alone are pixels.
    static lyr::Maybe<LineSpacingSize> parseLineSpacingSize(const lyr::String& value,
                                                            const lyr::Maybe<LineSpacingSize>& fallback);
    /// "#RRGGBB", "#RRGGBBAA" or a table name; fallback otherwise (and for null).
    static lyr::Maybe<lyr::AColor> parseColor(const char* value, lyr::Maybe<lyr::AColor> fallback);
    static lyr::Maybe<lyr::AColor> parseHexRGBA(const char* value);
    static uint8_t parseByte(const char* two);
    /// 0-15 for a hexadecimal digit, 0 for anything else.
    static uint8_t parseHexChar(const char* one);
    /// The first row of that exact name in the colour table, or nothing.
    static lyr::Maybe<lyr::AColor> getColorFromTable(const char* name);
};

} // namespace lyr::util
