/*
 * Lays out a text, plain or marked up, measures it with its font and draws it turned about its
 * centre, either from cached geometries with shaders or directly through the fixed pipeline.
 * Setters of text, size and line format store the value and lay out again: rows are formed, then
 * measured, then placed, with later steps using earlier results. Drawing repeats a step that is
 * not valid and needs a font and a renderer with a valid context. Locks nest in the order layout,
 * point, font, and a thread may take one it already holds, so they have to be recursive.
 */
#include "scene/label.h"

#include "db/dbproperty.h"
#include "db/dbvariant.h"
#include "db/schema.h"
#include "gl/fontgeometries.h"
#include "gl/primitiverenderer.h"
#include "gl/shaderfunction.h"
#include "log/log.h"
#include "render/glcontext.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace lyr
{

namespace
{

constexpr double Pi = 3.14159265358979323846;

// Takes the mutex only when asked to; the layout steps run both with and without their lock.
class OptionalLock
{
public:
    // A null pointer records that nothing was locked, so the destructor unlocks exactly what this
    // constructor locked.
    OptionalLock(Mutex& mutex, bool take) : m_mutex(take ? &mutex : nullptr)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~OptionalLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    // A copy would unlock the same mutex a second time.
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Mutex* m_mutex;
};

// The negated comparison also catches NaN, which gives 0 like a negative size. The upper bound is
// applied as a double, before the cast, because converting a value outside the unsigned range is
// undefined.
unsigned int fontSizeCap(double size)
{
    if (!(size >= 0))
        return 0;
    return static_cast<unsigned int>(std::min(size, static_cast<double>(Label::MaximalFontSize)));
}

// Only the upper side is bounded: a ratio below the maximum passes unchanged, and NaN becomes the
// neutral 1.
float lineSpacingCap(float ratio)
{
    if (std::isnan(ratio))
        return 1.0f;
    return std::min(ratio, Label::MaximalLineSpacingRatio);
}

// Counts bytes other than line breaks, so "ab\r\ncd" gives 4. limitedLength() skips the same two
// characters; the two must agree, or a limit taken as a ratio of the length would cut at the wrong
// place.
unsigned int countable(const String& text)
{
    return static_cast<unsigned int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '\r' && c != '\n'; }));
}

// Brings an index into 0 to 2 before it is cast to an enumeration: 7 becomes 2.
unsigned int clampIndex(unsigned int index)
{
    return std::min(index, 2u);
}

// Returns the property it was given, so that the call can wrap a property inside the schema's
// initializer list.
template <typename T>
db::Property* optional(db::Property* property, const T& value)
{
    property->makeNonRequiredWithDefaultValue(new db::Variant(value));
    return property;
}

} // namespace

// The reference taken here belongs to the label and is given back in the destructor; a renderer
// that holds the geometries in between is handled by moveGeometriesTo().
Label::Label()
{
    m_geometries = new os::GLFontGeometries();
    m_geometries->addRef();
}

Label::Label(Font* font, const Point2D& point, const String& text) : Label()
{
    {
        ScopedLock lock(&m_font_lock);
        m_font.attach(font);
    }
    m_point = point;
    m_text = text;
    relayout();
}

// No renderer is known yet, so the font is only named here; setScene() supplies the renderer and
// lays out again if the name then resolves. The cache for fonts named in markup gets the same
// tree.
Label::Label(const String& font, const Point2D& point, const String& text, const String& tree) : Label()
{
    {
        ScopedLock lock(&m_font_lock);
        m_font.setTree(nullptr, tree);
        m_font.setPath(font);
        m_font_cache.setTree(nullptr, tree);
    }
    m_point = point;
    m_text = text;
    relayout();
}

Label::~Label()
{
    m_font_cache.clear();
    m_geometries->delRef();
    if (m_line_shader_function)
        m_line_shader_function->delRef();
}

db::schema::Schema* Label::basicSchema()
{
    using db::MethodPair;
    // Built once, on the first call, and shared by all labels. Properties wrapped in optional()
    // may be absent from stored data and then take 0 or false; the others are required.
    // Enumerations are stored as indices, whose setters bring unknown numbers into range.
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        SceneNode::basicSchema(),
        {{"font", new MethodPair<Label, String>(&Label::fontName, &Label::setFontName)},
         {"fontsize", new MethodPair<Label, unsigned int>(&Label::size, &Label::setSize)},
         {"linespacing", new MethodPair<Label, float>(&Label::lineSpacingRatio, &Label::setLineSpacingRatio)},
         {"angle", new MethodPair<Label, double>(&Label::angle, &Label::setAngle)},
         {"area", new MethodPair<Label, Rect2D>(&Label::area, &Label::setArea)},
         {"text", new MethodPair<Label, String>(&Label::string, &Label::setString)},
         {"color", new MethodPair<Label, AColor>(&Label::color,
                                                 static_cast<void (Label::*)(const AColor&)>(&Label::setColor))},
         {"maximallinewidth",
          optional(new MethodPair<Label, unsigned int>(&Label::maximalLineWidth, &Label::setMaximalLineWidth), 0u)},
         {"overflowstrategy", optional(new MethodPair<Label, unsigned int>(&Label::overflowStrategyAsIndex,
                                                                           &Label::setOverflowStrategyFromIndex),
                                       0u)},
         {"breaktext",
          optional(new MethodPair<Label, unsigned int>(&Label::breakTextAsIndex, &Label::setBreakTextFromIndex), 0u)},
         {"textellipsisposition", optional(new MethodPair<Label, unsigned int>(&Label::textEllipsisAsIndex,
                                                                               &Label::setTextEllipsisPositionAsIndex),
                                           0u)},
         {"maximallinescount",
          optional(new MethodPair<Label, unsigned int>(&Label::maximalLinesCount, &Label::setMaximalLinesCount), 0u)},
         {"overflowstrategyforlines",
          optional(new MethodPair<Label, unsigned int>(&Label::overflowStrategyForLinesAsIndex,
                                                       &Label::setOverflowStrategyForLinesFromIndex),
                   0u)},
         {"textellipsispositionforlines",
          optional(new MethodPair<Label, unsigned int>(&Label::textEllipsisForLinesAsIndex,
                                                       &Label::setTextEllipsisPositionForLinesAsIndex),
                   0u)},
         {"hasformatting", optional(new MethodPair<Label, bool>(&Label::hasFormatting, &Label::setHasFormatting), false)}});
    return schema;
}

db::schema::Schema* Label::schema() const
{
    return basicSchema();
}

// Font and tree

Font* Label::font() const
{
    ScopedLock lock(&m_font_lock);
    return m_font.get();
}

void Label::setTreeName(Renderer* renderer, const String& treeName)
{
    {
        ScopedLock lock(&m_font_lock);
        m_font.setTree(renderer, treeName);
        m_font_cache.setTree(renderer, treeName);
    }
    markDirty();
}

// Keeps the renderer the font already has and changes only the tree, for the label's font and the
// markup fonts alike. The layout lock spans both the change and the new layout, so a draw cannot
// run between them.
void Label::setTreeName(const String& treeName)
{
    ScopedLock layout(&m_layout_lock);
    {
        ScopedLock lock(&m_font_lock);
        Renderer* renderer = m_font.renderer();
        m_font.setTree(renderer, treeName);
        m_font_cache.setTree(renderer, treeName);
    }
    relayout();
}

void Label::setFont(const String& name, Renderer* renderer, const String& tree)
{
    ScopedLock layout(&m_layout_lock);
    {
        ScopedLock lock(&m_font_lock);
        m_font.setPath(name);
        // A null renderer means the process renderer, so a font set this way can be looked up
        // before the label is in a scene.
        m_font.setTree(renderer ? renderer : Renderer::ref(), tree);
    }
    relayout();
}

void Label::setFont(Font* font)
{
    ScopedLock layout(&m_layout_lock);
    {
        ScopedLock lock(&m_font_lock);
        m_font.attach(font);
    }
    relayout();
    markDirty();
}

void Label::setFontName(const String& name)
{
    ScopedLock layout(&m_layout_lock);
    {
        ScopedLock lock(&m_font_lock);
        m_font.setPath(name);
    }
    // A name that does not resolve leaves nothing to measure with, so the layout is skipped;
    // setScene() makes it up once a renderer lets the name resolve.
    markDirty();
    if (font())
        relayout();
}

String Label::fontName() const
{
    ScopedLock lock(&m_font_lock);
    return m_font.path();
}

void Label::reloadFont()
{
    ScopedLock layout(&m_layout_lock);
    if (font())
        relayout();
}

// A name the cache cannot supply falls back to the label's own font, so the result is null only
// when the label has no font either.
Font* Label::getFontForDocument(const String& name)
{
    ScopedLock lock(&m_font_lock);
    Font* found = m_font_cache.get(name, m_font);
    return found ? found : m_font.get();
}

void Label::clearFontsCache()
{
    m_font_cache.clear();
}

// Without a font the result is a small non-zero number, because setLineSpacing() divides by it.
// With a built-in spacing of 16, a request for 20 pixels becomes the ratio 1.25.
float Label::builtinLineSpacing()
{
    Font* f = font();
    if (!f)
        return 0.1f;
    Font::ScopedState state(f, fontSizeCap(size()), lineSpacingCap(lineSpacingRatio()));
    return f->builtinLineSpacing();
}

// Text and style

void Label::setString(const String& text)
{
    ScopedLock layout(&m_layout_lock);
    m_text = text;
    relayout();
}

const String& Label::string() const
{
    return m_text;
}

// The size is kept as given and size() returns it unchanged; fontSizeCap() bounds it only where a
// font is measured or drawn. The line spacing ratio is treated the same way.
void Label::setSize(unsigned int size)
{
    ScopedLock layout(&m_layout_lock);
    m_size = size;
    relayout();
}

unsigned int Label::size() const
{
    ScopedLock layout(&m_layout_lock);
    return m_size;
}

void Label::setPointSize(unsigned int points)
{
    const double pixels = points * 1.3333333;
    // The bound comes before the cast, since a large point count times 1.33 can exceed the
    // unsigned range.
    setSize(static_cast<unsigned int>(std::min(pixels, static_cast<double>(std::numeric_limits<unsigned int>::max()))));
}

unsigned int Label::pointSize() const
{
    return static_cast<unsigned int>(size() / 1.333333);
}

void Label::setLineSpacingRatio(float ratio)
{
    ScopedLock layout(&m_layout_lock);
    m_line_spacing_ratio = ratio;
    relayout();
}

float Label::lineSpacingRatio() const
{
    ScopedLock layout(&m_layout_lock);
    return m_line_spacing_ratio;
}

void Label::setLineSpacing(float pixels)
{
    setLineSpacingRatio(pixels / builtinLineSpacing());
}

float Label::lineSpacing()
{
    return lineSpacingRatio() * builtinLineSpacing();
}

void Label::setColor(const AColor& color)
{
    m_color = color;
}

void Label::setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    m_color = AColor(r, g, b, a);
}

AColor Label::color() const
{
    return m_color;
}

void Label::setLineShaderFunction(FontShaderFunction* function)
{
    // The new function is referenced before the old one is released: setting the same function
    // again could otherwise destroy it in between. Null is allowed and makes drawLines() use the
    // renderer's default.
    if (function)
        function->addRef();
    if (m_line_shader_function)
        m_line_shader_function->delRef();
    m_line_shader_function = function;
}

void Label::setShaderFunction(ShaderFunction* function)
{
    SceneNode::setShaderFunction(function);
}

// Line formatting settings

#define LYR_LABEL_SETTER(SETTER, TYPE, FIELD, VALUE)                                                              \
    void Label::SETTER(TYPE value)                                                                                 \
    {                                                                                                              \
        ScopedLock layout(&m_layout_lock);                                                                         \
        FIELD = VALUE;                                                                                             \
        relayout();                                                                                                \
    }

// These setters hold the layout lock over both the assignment and the new layout, so that a draw
// cannot see a new setting with old rows. The index variants accept numbers from the database:
// strategies and ellipsis positions above 2 become 2, and a break mode other than 0 means breaking
// at spaces.
LYR_LABEL_SETTER(setMaximalLineWidth, unsigned int, m_maximal_line_width, value)
LYR_LABEL_SETTER(setMaximalLinesCount, unsigned int, m_maximal_lines_count, value)
LYR_LABEL_SETTER(setOverflowStrategy, OverflowStrategy, m_overflow_strategy, value)
LYR_LABEL_SETTER(setBreakText, BreakText, m_break_text, value)
LYR_LABEL_SETTER(setTextEllipsisPosition, TextEllipsisPosition, m_text_ellipsis_position, value)
LYR_LABEL_SETTER(setOverflowStrategyForLines, OverflowStrategy, m_overflow_strategy_for_lines, value)
LYR_LABEL_SETTER(setTextEllipsisPositionForLines, TextEllipsisPosition, m_text_ellipsis_position_for_lines, value)
LYR_LABEL_SETTER(setOverflowStrategyFromIndex, unsigned int, m_overflow_strategy,
                 static_cast<OverflowStrategy>(clampIndex(value)))
LYR_LABEL_SETTER(setBreakTextFromIndex, unsigned int, m_break_text, value == 0 ? NoBreak : BreakAtSpaces)
LYR_LABEL_SETTER(setTextEllipsisPositionAsIndex, unsigned int, m_text_ellipsis_position,
                 static_cast<TextEllipsisPosition>(clampIndex(value)))
LYR_LABEL_SETTER(setOverflowStrategyForLinesFromIndex, unsigned int, m_overflow_strategy_for_lines,
                 static_cast<OverflowStrategy>(clampIndex(value)))
LYR_LABEL_SETTER(setTextEllipsisPositionForLinesAsIndex, unsigned int, m_text_ellipsis_position_for_lines,
                 static_cast<TextEllipsisPosition>(clampIndex(value)))
LYR_LABEL_SETTER(setHasFormatting, bool, m_has_formatting, value)

#undef LYR_LABEL_SETTER

unsigned int Label::maximalLineWidth() const
{
    return m_maximal_line_width;
}

unsigned int Label::maximalLinesCount() const
{
    return m_maximal_lines_count;
}

unsigned int Label::overflowStrategyAsIndex() const
{
    return static_cast<unsigned int>(m_overflow_strategy);
}

unsigned int Label::breakTextAsIndex() const
{
    return static_cast<unsigned int>(m_break_text);
}

unsigned int Label::textEllipsisAsIndex() const
{
    return static_cast<unsigned int>(m_text_ellipsis_position);
}

unsigned int Label::overflowStrategyForLinesAsIndex() const
{
    return static_cast<unsigned int>(m_overflow_strategy_for_lines);
}

unsigned int Label::textEllipsisForLinesAsIndex() const
{
    return static_cast<unsigned int>(m_text_ellipsis_position_for_lines);
}

bool Label::hasFormatting() const
{
    return m_has_formatting;
}

// Rendering string limit

void Label::setRenderingStringLimit(unsigned int limit)
{
    // The same limit again (a typing step within one character) keeps the built geometry.
    if (m_rendering_string_limit.exists() && m_rendering_string_limit.value() == limit)
        return;
    // The limit affects drawing alone, so the geometries are rebuilt but nothing is laid out
    // again. Size and centre remain those of the whole text, which keeps a text from shifting
    // while it is typed out.
    m_rendering_string_limit.setValue(limit);
    markDirty();
}

void Label::setRenderingStringLimitAsRatioToLength(double ratio)
{
    const double limit = ratio * static_cast<double>(renderedStringLength());
    // Ratio 0.5 of 7 characters gives 3.5 and so a limit of 3. NaN has to be replaced first,
    // because clamping would let it through and its conversion to an integer is undefined; an
    // infinite ratio on an empty text produces one.
    const double bounded = std::clamp(std::isnan(limit) ? 0.0 : limit, 0.0,
                                      static_cast<double>(std::numeric_limits<unsigned int>::max()));
    setRenderingStringLimit(static_cast<unsigned int>(bounded));
}

void Label::clearRenderingStringLimit()
{
    m_rendering_string_limit.clear();
    markDirty();
}

unsigned int Label::renderedStringLength() const
{
    ScopedLock layout(&m_layout_lock);
    // Counted on the text after breaking and shortening, not on the string that was set.
    return m_rendered_string_length;
}

namespace
{

/// The bytes of the text a limit of drawn characters keeps (line breaks are not counted).
size_t limitedLength(const String& text, const Maybe<unsigned int>& limit)
{
    if (!limit.exists())
        return text.size();
    const unsigned int n = limit.value();
    // Zero needs its own case: the counter below is compared after being raised, so it would match
    // no character and the whole text would be kept.
    if (n == 0)
        return 0;
    // For "ab\ncd" and a limit of 3 the break is passed over uncounted, 'c' at index 3 is the
    // third character, and 4 bytes are kept: "ab\nc". A limit beyond the end keeps the whole text.
    unsigned int counted = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' || text[i] == '\n')
            continue;
        if (++counted == n)
            return i + 1;
    }
    return text.size();
}

} // namespace

String Label::limitedText(const String& text, const Maybe<unsigned int>& limit)
{
    return String(text.substr(0, limitedLength(text, limit)));
}

// Layout

String Label::renderingString() const
{
    // The caller receives its own string, which stays usable when another thread lays the label
    // out again.
    ScopedLock layout(&m_layout_lock);
    return m_rendering_string;
}

Label::Document Label::document() const
{
    ScopedLock layout(&m_layout_lock);
    return m_document;
}

Vector<Label::FormattedRowMetrics> Label::rowMetrics() const
{
    ScopedLock layout(&m_layout_lock);
    return m_row_metrics;
}

Size2D Label::renderedSize() const
{
    // The size is guarded by the point lock and not the layout lock, because placing the text
    // reads it under that lock.
    ScopedLock points(&m_point_lock);
    return m_rendered_size;
}

// Runs the whole layout: forms the rows, measures them and places the result. Pass false only
// while holding both the layout and the point lock, as render() does; the flag is handed on to
// recomputeRenderingPoint().
void Label::recomputeRenderedString(bool lock)
{
    OptionalLock layout(m_layout_lock, lock);
    // Cleared first, so that a layout that cannot finish leaves the label marked for another try
    // at the next draw.
    m_rendered_string_valid = false;
    if (m_has_formatting)
    {
        Command defaults;
        util::Markup::ParseError error;
        Document parsed = util::Markup::parseDocument(m_text, defaults, &error);
        if (!error.wellFormed)
        {
            // Once until a text of this label parses again: a changing text must not log every update.
            if (!m_markup_error_reported)
            {
                m_markup_error_reported = true;
                log::Log::ref()->warning(String("lyr::Label: the markup \"") + m_text + "\" is not well-formed (" +
                                         error.description + " at offset " + String(std::to_string(error.offset)) +
                                         "); only the text before the fault is drawn");
            }
        }
        else
        {
            m_markup_error_reported = false;
        }
        // Replaces the whole document, so the ascents and widths stored in its pieces are gone
        // until getSizeWithFormatting() fills them in again below.
        m_document = makeRenderingString(parsed, m_maximal_line_width,
                                         m_overflow_strategy, m_break_text, m_text_ellipsis_position,
                                         m_maximal_lines_count, m_overflow_strategy_for_lines,
                                         m_text_ellipsis_position_for_lines);
        unsigned int length = 0;
        for (const Row& row : m_document)
            length += LabelLineFormatting::length(row);
        m_rendered_string_length = length;
    }
    else
    {
        m_rendering_string = makeRenderingString(m_text, m_maximal_line_width, m_overflow_strategy, m_break_text,
                                                 m_text_ellipsis_position, m_maximal_lines_count,
                                                 m_overflow_strategy_for_lines, m_text_ellipsis_position_for_lines);
        m_rendered_string_length = countable(m_rendering_string);
    }

    // Without a font the rows are still formed, but the size keeps its former value and is not
    // used, since the position then stays invalid.
    if (Font* f = font())
    {
        const Size2D measured = m_has_formatting ? getSizeWithFormatting(f) : getSizeWithoutFormatting(f);
        ScopedLock points(&m_point_lock);
        m_rendered_size = measured;
    }

    // Has to follow the measuring, because the centre and the region are derived from the size
    // just stored.
    recomputeRenderingPoint(lock);
    markDirty();
    // The layout counts as finished only if a position was found, which takes a font. Otherwise
    // render() lays out again once there is one.
    if (m_rendering_point_valid)
        m_rendered_string_valid = true;
}

// Sets up the font exactly as drawPlain() does. If the two differed, the box and the centre would
// not fit the drawn text.
Size2D Label::getSizeWithoutFormatting(Font* font)
{
    Font::ScopedState state(font, fontSizeCap(m_size), lineSpacingCap(m_line_spacing_ratio));
    return font->size(m_rendering_string, 0);
}

Font* Label::pieceFont(Font* font, const Command& piece)
{
    if (piece.font.exists())
        return getFontForDocument(piece.font.value());
    return font;
}

// Applies a piece's style to the font, with the label's own values where the piece gives none. The
// caller must hold the font's state lock until it has measured or drawn, as another user of the
// font could change the style in between. Bold and italic are not set on the font but returned as
// flags for the measuring or drawing call.
int Label::applyStyle(Font* font, const Command& piece, bool lastRow)
{
    font->setColor(piece.color.valueOr(color()));
    if (piece.lineSpacing.exists())
    {
        const util::Markup::LineSpacingSize& spacing = piece.lineSpacing.value();
        // A percentage becomes a plain factor, 150 giving 1.5; a spacing in pixels is divided by
        // the font's built-in spacing, since the font accepts only ratios.
        const float ratio = spacing.unit == util::Markup::Percent
                                ? static_cast<float>(spacing.value) / 100.0f
                                : static_cast<float>(spacing.value) / font->builtinLineSpacing();
        font->setLineSpacingRatio(lineSpacingCap(ratio));
    }
    else
    {
        font->setLineSpacingRatio(lineSpacingCap(m_line_spacing_ratio));
    }
    if (piece.size.exists())
    {
        const util::Markup::FontSize& size = piece.size.value();
        font->setSize(fontSizeCap(size.unit == util::Markup::Points ? size.size * 1.333 : size.size));
    }
    else
    {
        font->setSize(fontSizeCap(m_size));
    }
    // The last row's spacing is only its own line height.
    if (lastRow)
        font->setLineSpacingRatio(1.0f);
    return (piece.bold ? Font::Bold : 0) | (piece.italic ? Font::Italic : 0);
}

Pair<Font*, int> Label::applyFontCommand(Font* font, const Command& piece)
{
    Font* chosen = pieceFont(font, piece);
    if (!chosen)
        return Pair<Font*, int>{nullptr, 0};
    // The lock ends with this call, so the style is only certain to last beyond it if the caller
    // holds the state lock itself.
    ScopedLock state(&chosen->stateLock());
    return Pair<Font*, int>{chosen, applyStyle(chosen, piece)};
}

// Measures the document and leaves in it what drawFormatted() needs: ascent, spacing and width in
// the pieces, and one metrics entry per row. Take two rows with built-in spacing 16 and ascent 12,
// the first at ratio 1.5. The first row reaches 16 and advances by 24; the second, always at ratio
// 1, reaches 24 + 16 = 40, which is the height returned.
Size2D Label::getSizeWithFormatting(Font* font)
{
    OptionalLock layout(m_layout_lock, true);
    double width = 0;
    std::vector<float> heights;
    m_row_metrics.clear();
    // Keeps the list from being empty, as the maximum at the end is dereferenced.
    if (m_document.empty())
        heights.push_back(0);
    float accumulated = 0;
    for (size_t i = 0; i < m_document.size(); ++i)
    {
        const bool lastRow = i + 1 == m_document.size();
        float extent = 0;
        float rowWidth = 0;
        float maxLineSpacing = 0;
        float maxAscent = 0;
        for (Command& piece : m_document[i])
        {
            Font* f = pieceFont(font, piece);
            // A piece without a font adds nothing to its row; drawFormatted() skips it in the same
            // way.
            if (!f)
                continue;
            ScopedLock state(&f->stateLock());
            const int flags = applyStyle(f, piece, lastRow);
            const Size2D measured = f->size(piece.content, flags);
            const float builtin = f->builtinLineSpacing();
            piece.ascent = f->ascent();
            piece.measuredLineSpacing = builtin * f->lineSpacingRatio();
            piece.width = static_cast<float>(measured.width);
            // The row reaches down to its tallest piece, measured from the top of the text. An
            // underlined piece needs 2 more below its ascent, because the line is drawn that far
            // under the baseline.
            extent = std::max({extent, builtin + accumulated, piece.ascent + accumulated + (piece.underline ? 2.0f : 0.0f)});
            rowWidth += piece.width;
            maxLineSpacing = std::max(maxLineSpacing, piece.measuredLineSpacing);
            maxAscent = std::max(maxAscent, piece.ascent);
        }
        heights.push_back(extent);
        // Added even for a row without pieces, so that row and metrics share an index.
        m_row_metrics.push_back(FormattedRowMetrics{maxAscent, maxLineSpacing, rowWidth});
        accumulated += maxLineSpacing;
        width = std::max(width, static_cast<double>(rowWidth));
    }
    if (!m_document.empty())
        heights.push_back(accumulated);
    // The largest reach is taken, not the last: with tight spacing, a tall row can extend below
    // the smaller rows that follow it.
    return Size2D(width, *std::max_element(heights.begin(), heights.end()));
}

// Position and shape

Rect2D Label::computeRegion(const Point2D& point, double width, double height) const
{
    // The point is the top left corner and y grows upwards, so the height is subtracted. Corners
    // run top left, top right, bottom right, bottom left, and are then turned by the angle in
    // radians.
    const double x = point.x();
    const double y = point.y();
    Rect2D rect(Point2D(x, y), Point2D(x + width, y), Point2D(x + width, y - height), Point2D(x, y - height));
    lyr::rotate(rect, static_cast<float>(m_angle));
    return rect;
}

void Label::recomputeRenderingPoint(bool lock)
{
    OptionalLock points(m_point_lock, lock);
    m_rendering_point_valid = false;
    if (!font())
    {
        // As region() gives it: four copies of the point.
        m_region = Rect2D(m_point, m_point, m_point, m_point);
        return;
    }
    // The drawing origin is kept relative to the centre, about which the text is turned. For the
    // point (10, 50) and a size of 40 by 20, the centre is (30, 40) and the origin (-20, 10).
    m_rendering_point_valid = true;
    const double w = m_rendered_size.width;
    const double h = m_rendered_size.height;
    m_center = Point2D(m_point.x() + w / 2, m_point.y() - h / 2);
    m_rendering_point = Point2D(-w / 2, h / 2);
    m_region = computeRegion(m_point, w, h);
}

// Moving needs no new geometries: they are built relative to the centre, and the centre is passed
// in at each draw.
void Label::setPoint(const Point2D& point)
{
    ScopedLock points(&m_point_lock);
    m_point = point;
    recomputeRenderingPoint(false);
}

Point2D Label::point() const
{
    ScopedLock points(&m_point_lock);
    return m_point;
}

void Label::moveBy(const Point2D& offset)
{
    ScopedLock points(&m_point_lock);
    m_point = Point2D(m_point.x() + offset.x(), m_point.y() + offset.y());
    recomputeRenderingPoint(false);
}

void Label::setArea(const Rect2D& area)
{
    // Only the first corner counts; the extent always follows from the text and the font.
    setPoint(area.p0());
}

Rect2D Label::area()
{
    ScopedLock points(&m_point_lock);
    if (!m_rendering_point_valid)
        recomputeRenderingPoint(false);
    // The size is recovered from the origin, which lies half a width left of the centre and half a
    // height above it: (-20, 10) gives 40 by 20. Without a font the area shrinks to the point.
    // Unlike region(), this box ignores the angle.
    const double w = m_rendering_point_valid ? -2 * m_rendering_point.x() : 0;
    const double h = m_rendering_point_valid ? 2 * m_rendering_point.y() : 0;
    const double x = m_point.x();
    const double y = m_point.y();
    return Rect2D(Point2D(x, y), Point2D(x + w, y), Point2D(x + w, y - h), Point2D(x, y - h));
}

Rect2D Label::region()
{
    ScopedLock points(&m_point_lock);
    if (!m_rendering_point_valid)
        recomputeRenderingPoint(false);
    const double w = m_rendering_point_valid ? -2 * m_rendering_point.x() : 0;
    const double h = m_rendering_point_valid ? 2 * m_rendering_point.y() : 0;
    return computeRegion(m_point, w, h);
}

void Label::regions(Vector<Rect2D>& out)
{
    ScopedLock points(&m_point_lock);
    // Hands out the region stored by the last placing or turning and computes nothing itself.
    out.push_back(m_region);
}

// Only the stored region depends on the angle; the geometries stay as they are, since the angle is
// applied while drawing.
void Label::setAngle(double angle)
{
    ScopedLock points(&m_point_lock);
    m_angle = angle;
    if (!m_rendering_point_valid)
        recomputeRenderingPoint(false);
    const double w = m_rendering_point_valid ? -2 * m_rendering_point.x() : 0;
    const double h = m_rendering_point_valid ? 2 * m_rendering_point.y() : 0;
    m_region = computeRegion(m_point, w, h);
}

double Label::angle() const
{
    ScopedLock points(&m_point_lock);
    return m_angle;
}

bool Label::canBeRotated() const
{
    return true;
}

void Label::rotate(double delta)
{
    setAngle(angle() + delta);
}

Point2D Label::center() const
{
    ScopedLock points(&m_point_lock);
    return m_center;
}

Point2D Label::renderingPoint() const
{
    ScopedLock points(&m_point_lock);
    return m_rendering_point;
}

// Centres the text on the middle of the segment and turns it along the segment. Without a font the
// label is left unchanged.
void Label::makeSpanBetweenPoints(const Point2D& p1, const Point2D& p2)
{
    Font* f = font();
    if (!f)
        return;
    Size2D size;
    {
        const String text = renderingString();
        Font::ScopedState state(f, fontSizeCap(this->size()), lineSpacingCap(lineSpacingRatio()));
        size = f->size(text, 0);
    }
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    double angle = 0;
    // Points that practically coincide have no direction and give the angle 0. Otherwise a
    // negative result is moved up by a full turn: straight down, -Pi/2, becomes 3Pi/2.
    if (!(is_fuzzy_zero(dx, 1e-6) && is_fuzzy_zero(dy, 1e-6)))
    {
        angle = std::atan2(dy, dx);
        if (angle < 0)
            angle += 2 * Pi;
    }
    {
        ScopedLock points(&m_point_lock);
        // Between (0, 0) and (100, 0), a text of 40 by 20 gets the point (30, 10), which puts its
        // centre at (50, 0).
        m_point = Point2D((p1.x() + p2.x() - size.width) / 2, (p1.y() + p2.y() + size.height) / 2);
        recomputeRenderingPoint(false);
    }
    setAngle(angle);
}

// Scene membership

void Label::moveGeometriesTo(Renderer* renderer)
{
    // The geometries are registered with one renderer at a time. Returning early for the same one
    // avoids registering them twice, and leaving the old one comes before joining the new.
    if (renderer == m_geometries_renderer)
        return;
    if (m_geometries_renderer)
        m_geometries_renderer->removeFontGeometries(m_geometries);
    m_geometries_renderer = renderer;
    if (renderer)
        renderer->addFontGeometries(m_geometries);
}

void Label::setScene(Scene* scene)
{
    Renderer* r = scene ? scene->renderer() : nullptr;
    if (scene && scene == SceneNode::scene() && r == m_geometries_renderer)
    {
        // Its own scene again with the same renderer (a custom object sets it at every draw): nothing to do.
        ScopedLock lock(&m_font_lock);
        // The shortcut holds only if the font does not depend on a renderer lookup or already uses
        // this one; otherwise the name has to be resolved again below.
        if (!m_font.byTreeName() || m_font.renderer() == r)
            return;
    }
    SceneNode::setScene(scene);
    if (scene)
    {
        bool resolves = false;
        {
            ScopedLock lock(&m_font_lock);
            if (m_font.byTreeName())
            {
                m_font.setRenderer(r);
                m_font_cache.setRenderer(r);
                resolves = m_font.get() != nullptr;
            }
        }
        // Waits until the font lock is released, because laying out needs the layout lock, which
        // setFont() and others take before the font lock. The opposite order could deadlock.
        if (resolves)
            relayout();
    }
    moveGeometriesTo(r);
    markDirty();
}

void Label::rendererChanged()
{
    Renderer* r = renderer();
    {
        ScopedLock lock(&m_font_lock);
        // A font attached directly stays as it is; only one looked up by name has to follow the
        // renderer.
        if (m_font.byTreeName())
            m_font.setRenderer(r);
        m_font_cache.setRenderer(r);
    }
    moveGeometriesTo(r);
    markDirty();
}

void Label::onRemovedFromScene()
{
    if (m_geometries_renderer)
        m_geometries_renderer->removeFontGeometries(m_geometries);
    else if (Renderer* r = renderer())
        r->removeFontGeometries(m_geometries);
    // Forgotten so that a later setScene() with the same renderer registers the geometries again
    // instead of returning early.
    m_geometries_renderer = nullptr;
    m_geometries->setRenderer(nullptr);
    markDirty();
}

// Drawing

void Label::render()
{
    // Both locks are held for the whole draw, so text, metrics and position belong together; that
    // is why the recomputations below are told not to lock.
    ScopedLock layout(&m_layout_lock);
    ScopedLock points(&m_point_lock);
    Font* f = font();
    if (!f)
        return;
    if (!m_rendered_string_valid)
        recomputeRenderedString(false);
    if (!m_rendering_point_valid)
        recomputeRenderingPoint(false);
    if (!m_rendered_string_valid || !m_rendering_point_valid)
        return;
    Renderer* r = renderer();
    if (!r || !r->hasValidContext())
        return;
    const AColor c = color();

    if (r->context()->isOpenGL3compatible())
    {
        if (m_geometries_dirty)
        {
            // Cleared together with the geometries, because drawFormatted() appends to this list;
            // lines of the former text would remain otherwise.
            m_line_data.clear();
            m_geometries->startRebuilding();
            if (m_has_formatting)
                drawFormatted(f, r, true);
            else
                drawPlain(f, r, true);
            m_geometries_dirty = false;
        }
        // The cast gives null both for no shader and for one that is not made for fonts, and the
        // renderer's default is used in either case.
        auto* shader = dynamic_cast<FontShaderFunction*>(shaderFunction());
        if (!shader)
            shader = r->defaultFontShaderFunction();
        // Colour, centre and angle are passed at every draw, so moving or turning the label does
        // not require a rebuild.
        m_geometries->draw(this, c, m_center, m_angle, shader);
        drawLines(r);
        return;
    }

    // This path caches nothing and draws the text anew each time, so the flag has nothing to
    // trigger.
    m_geometries_dirty = false;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Translation is issued before rotation so that vertices are first turned about the origin,
    // which is the text's centre, and then moved into place. OpenGL expects degrees, hence Pi/2
    // becomes 90.
    glTranslatef(static_cast<float>(m_center.x()), static_cast<float>(m_center.y()), 0.0f);
    glRotatef(static_cast<float>(m_angle / Pi * 180.0), 0.0f, 0.0f, 1.0f);
    if (m_has_formatting)
        drawFormatted(f, r, false);
    else
        drawPlain(f, r, false);
    glPopMatrix();
}

void Label::drawLines(Renderer* r)
{
    if (m_line_data.empty())
        return;
    FontShaderFunction* shader = m_line_shader_function ? m_line_shader_function : r->defaultFontLineShaderFunction();
    if (!shader)
        return;
    const AColor c = color();
    shader->apply(this, &c, m_center, m_angle);
    for (const LineRenderedData& line : m_line_data)
    {
        // A line without a colour of its own takes the label's current one, so recolouring the
        // label reaches it without a rebuild.
        shader->setColor(line.color.valueOr(c));
        r->render()->line(scene(), line.start, line.end, c, shader, true);
    }
    shader->disable();
}

void Label::drawPlain(Font* f, Renderer* r, bool shaders)
{
    // A cut text goes through a buffer kept between rebuilds: a label typing out allocates nothing here.
    static thread_local String cut;
    // A pointer spares copying the text when nothing is cut off. The buffer is shared by the
    // labels drawn on this thread, so its content is valid only during this call.
    const String* drawn = &m_rendering_string;
    const size_t length = limitedLength(m_rendering_string, m_rendering_string_limit);
    if (length < m_rendering_string.size())
    {
        cut.assign(m_rendering_string, 0, length);
        drawn = &cut;
    }
    const String& text = *drawn;
    const AColor c = color();
    Font::ScopedState state(f, fontSizeCap(m_size), lineSpacingCap(m_line_spacing_ratio));
    f->setColor(c);
    if (shaders)
        f->fillGeometries(Font::GeometryRenderData{r, false, c}, m_geometries, text, m_rendering_point, 0);
    else
        f->render(text, m_rendering_point, 0);
}

// Walks the rows with the metrics left by getSizeWithFormatting() and must style the pieces as
// that did, last row included, for the text to fill the measured box. With shaders it only
// collects geometries and lines; without them it draws at once.
void Label::drawFormatted(Font* font, Renderer* r, bool shaders)
{
    const Maybe<unsigned int> limit = m_rendering_string_limit;
    const AColor labelColor = color();
    unsigned int drawn = 0;
    double top = m_rendering_point.y();
    for (size_t i = 0; i < m_document.size() && i < m_row_metrics.size(); ++i)
    {
        const bool lastRow = i + 1 == m_document.size();
        const FormattedRowMetrics& metrics = m_row_metrics[i];
        double x = m_rendering_point.x();
        for (const Command& piece : m_document[i])
        {
            if (limit.exists() && drawn >= limit.value())
                return;
            Font* f = pieceFont(font, piece);
            if (!f)
                continue;
            ScopedLock state(&f->stateLock());
            const int flags = applyStyle(f, piece, lastRow);
            // Pieces of different height share a baseline at top - maxAscent, and each is placed
            // by its own top. With top 10, a largest ascent of 12 and a piece ascent of 8, the
            // baseline is -2 and the piece starts at 6.
            const Point2D position(x, top - metrics.maxAscent + piece.ascent);
            double width = piece.width;
            String text = piece.content;
            if (limit.exists())
            {
                // Cannot wrap below zero, because the check at the start of the loop has returned
                // if the limit was reached.
                const unsigned int left = limit.value() - drawn;
                if (text.size() > left)
                {
                    text = text.subString(0, static_cast<int32_t>(left));
                    // The stored width is that of the whole piece; a cut one is measured again so
                    // that its underline ends with the visible text.
                    width = f->size(text, flags).width;
                }
                drawn += static_cast<unsigned int>(text.size());
            }
            if (!text.empty())
            {
                if (shaders)
                    f->fillGeometries(Font::GeometryRenderData{r, piece.color.exists(), piece.color.valueOr(labelColor)},
                                      m_geometries, text, position, flags);
                else
                    f->render(text, position, flags);
            }
            const double baseline = top - metrics.maxAscent;
            // With shaders the line is stored, its colour left open if the piece has none, and
            // drawLines() draws it after the text. Otherwise it is drawn now, under the matrix set
            // by render() and in the colour applyStyle() gave the font.
            auto decorate = [&](double y) {
                const Point2D start(x, y);
                const Point2D end(x + width, y);
                if (shaders)
                    m_line_data.push_back(LineRenderedData{piece.color, start, end});
                else
                    r->render()->line(scene(), start, end, f->color(), nullptr, false);
            };
            if (piece.strikethrough)
                decorate(baseline + piece.ascent * 0.25);
            if (piece.underline)
                decorate(baseline - 2);
            x += width;
        }
        // Advances by the same amount that was accumulated while measuring, so the rows end where
        // the computed height does.
        top -= metrics.maxLineSpacing;
    }
}

} // namespace lyr
