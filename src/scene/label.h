#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "font/font.h"
#include "font/fontcache.h"
#include "resource/link.h"
#include "scene/labellineformatting.h"
#include "scene/markup.h"
#include "scene/scenenode.h"
#include "threads/mutex.h"

#include <atomic>
#include <cstdint>

namespace lyr
{
class FontShaderFunction;
class Renderer;

namespace os
{
class GLFontGeometries;
}

/// The scene node that draws text: a text (plain, or markup when formatting is on), a font by resource
/// name or attached directly, size, line spacing ratio, colour, a top-left point (the text extends below
/// it) and an angle around the text's centre. Every setter that changes the laid-out text lays it out at
/// once; drawing only reads the stored result. A rendering string limit shows only the first characters.
///
/// Locks: the layout lock guards the text, the settings and the layout results; the point lock the
/// centre, rendering point and region. Order: layout lock, point lock, then one font's state lock at a
/// time (fonts are shared by many labels, maybe on other threads).
class Label : public SceneNode, public LabelLineFormatting
{
public:
    /// Sizes (pixels) and line spacing ratios that reach a font are capped here: a huge number must not
    /// make a font build gigantic glyph pages.
    static constexpr unsigned int MaximalFontSize = 1024;
    static constexpr float MaximalLineSpacingRatio = 64.0f;

    struct FormattedRowMetrics
    {
        float maxAscent = 0;
        float maxLineSpacing = 0;
        float width = 0;
    };

    /// An underline or strike-through line collected while building geometries; points relative to the centre.
    struct LineRenderedData
    {
        lyr::Maybe<lyr::AColor> color;
        lyr::Point2D start;
        lyr::Point2D end;
    };

    Label();
    /// Attaches the font directly and lays out.
    Label(lyr::Font* font, const lyr::Point2D& point, const lyr::String& text);
    /// Finds the font by name in the tree of that name once the label is in a scene with a renderer.
    Label(const lyr::String& font, const lyr::Point2D& point, const lyr::String& text,
          const lyr::String& tree = "");
    /// Releases the geometries; unregistering them from a renderer is onRemovedFromScene's job.
    ~Label() override;

    LYR_CLASS_METADATA("lyr::Label", lyr::SceneNode)

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;
    /// Rebinds the font link and the font cache; marks the geometries dirty without laying out.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName) override;

    void render() override;
    void regions(lyr::Vector<lyr::Rect2D>& out) override;
    void rendererChanged() override;
    void setScene(Scene* scene) override;
    void moveBy(const lyr::Point2D& offset) override;
    bool canBeRotated() const override;
    void rotate(double delta) override;
    void setShaderFunction(ShaderFunction* function) override;
    void onRemovedFromScene() override;
    /// The text rectangle turned by the angle.
    virtual lyr::Rect2D region();
    /// Holds a reference on the function (null allowed); used for underline and strike-through lines.
    virtual void setLineShaderFunction(lyr::FontShaderFunction* function);

    // Text, font and style.
    void setString(const lyr::String& text);
    const lyr::String& string() const;
    void setSize(unsigned int size);
    unsigned int size() const;
    void setPointSize(unsigned int points);
    unsigned int pointSize() const;
    void setLineSpacingRatio(float ratio);
    float lineSpacingRatio() const;
    /// The ratio becomes pixels / builtinLineSpacing().
    void setLineSpacing(float pixels);
    float lineSpacing();
    /// Font by path in the renderer's tree of that name (the process renderer when null).
    void setFont(const lyr::String& name, lyr::Renderer* renderer = nullptr, const lyr::String& tree = "");
    void setFont(lyr::Font* font);
    /// The font path only; lays out when the font then resolves.
    void setFontName(const lyr::String& name);
    lyr::String fontName() const;
    /// The font, resolved now; null when it does not resolve.
    lyr::Font* font() const;
    void reloadFont();
    void setTreeName(const lyr::String& treeName);
    void setColor(const lyr::AColor& color);
    void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    lyr::AColor color() const;
    /// The font's built-in line spacing at the label's size; 0.1 without a font.
    float builtinLineSpacing();

    // Line formatting settings.
    void setMaximalLineWidth(unsigned int width);
    unsigned int maximalLineWidth() const;
    void setMaximalLinesCount(unsigned int count);
    unsigned int maximalLinesCount() const;
    void setOverflowStrategy(OverflowStrategy strategy);
    OverflowStrategy overflowStrategy() const { return m_overflow_strategy; }
    void setBreakText(BreakText breakText);
    BreakText breakText() const { return m_break_text; }
    void setTextEllipsisPosition(TextEllipsisPosition position);
    TextEllipsisPosition textEllipsis() const { return m_text_ellipsis_position; }
    void setOverflowStrategyForLines(OverflowStrategy strategy);
    OverflowStrategy overflowStrategyForLines() const { return m_overflow_strategy_for_lines; }
    void setTextEllipsisPositionForLines(TextEllipsisPosition position);
    TextEllipsisPosition textEllipsisForLines() const { return m_text_ellipsis_position_for_lines; }
    /// Numbers above 2 become 2.
    void setOverflowStrategyFromIndex(unsigned int index);
    unsigned int overflowStrategyAsIndex() const;
    /// 0 stays 0, any other number becomes 1.
    void setBreakTextFromIndex(unsigned int index);
    unsigned int breakTextAsIndex() const;
    void setTextEllipsisPositionAsIndex(unsigned int index);
    unsigned int textEllipsisAsIndex() const;
    void setOverflowStrategyForLinesFromIndex(unsigned int index);
    unsigned int overflowStrategyForLinesAsIndex() const;
    void setTextEllipsisPositionForLinesAsIndex(unsigned int index);
    unsigned int textEllipsisForLinesAsIndex() const;
    void setHasFormatting(bool formatting);
    bool hasFormatting() const;
    void makeFormatted() { setHasFormatting(true); }
    void disableFormatting() { setHasFormatting(false); }
    lyr::FontShaderFunction* lineShaderFunction() const { return m_line_shader_function; }

    // Position and shape.
    void setPoint(const lyr::Point2D& point);
    void setPoint(double x, double y) { setPoint(lyr::Point2D(x, y)); }
    lyr::Point2D point() const;
    /// The point becomes the rectangle's first corner; the size always follows the text.
    void setArea(const lyr::Rect2D& area);
    /// The unrotated text rectangle; four copies of the point while there is no layout.
    lyr::Rect2D area();
    void setAngle(double angle);
    double angle() const;
    /// Centres the text between the points and turns it along the line from p1 to p2.
    void makeSpanBetweenPoints(const lyr::Point2D& p1, const lyr::Point2D& p2);
    lyr::Point2D center() const;
    lyr::Point2D renderingPoint() const;
    lyr::Size2D renderedSize() const;

    // Rendering string limit: the number of countable characters drawn (all but CR and LF).
    void setRenderingStringLimit(unsigned int limit);
    void setRenderingStringLimitAsRatioToLength(double ratio);
    void clearRenderingStringLimit();
    lyr::Maybe<unsigned int> renderingStringLimit() const { return m_rendering_string_limit; }
    unsigned int renderedStringLength() const;
    /// The laid-out plain text with the limit applied: up to and including the n-th countable character.
    static lyr::String limitedText(const lyr::String& text, const lyr::Maybe<unsigned int>& limit);

    // Layout results.
    lyr::String renderingString() const;
    Document document() const;
    lyr::Vector<FormattedRowMetrics> rowMetrics() const;
    bool renderedStringValid() const { return m_rendered_string_valid; }
    bool renderingPointValid() const { return m_rendering_point_valid; }
    bool geometriesDirty() const { return m_geometries_dirty; }
    os::GLFontGeometries* geometries() const { return m_geometries; }

    // Layout steps, callable from outside.
    /// The font cache's font of that name, or the label's own font.
    lyr::Font* getFontForDocument(const lyr::String& name);
    void clearFontsCache();
    lyr::Size2D getSizeWithoutFormatting(lyr::Font* font);
    /// Measures the document with the pieces' styles; fills the row metrics and the pieces' measurements.
    lyr::Size2D getSizeWithFormatting(lyr::Font* font);
    /// Picks the piece's font and sets its colour, line spacing and size on it; returns it with the style
    /// flags. Callers that measure or draw with the result hold its state lock around both.
    lyr::Pair<lyr::Font*, int> applyFontCommand(lyr::Font* font, const Command& piece);
    void recomputeRenderedString(bool lock);
    void recomputeRenderingPoint(bool lock);

protected:
    /// The stored region: the text rectangle turned by the angle.
    lyr::Rect2D computeRegion(const lyr::Point2D& point, double width, double height) const;
    lyr::Font* pieceFont(lyr::Font* font, const Command& piece);
    /// Colour, line spacing and size of the piece on the font (ratio 1 on the last row); the style flags.
    int applyStyle(lyr::Font* font, const Command& piece, bool lastRow = false);
    void markDirty() { m_geometries_dirty = true; }
    void relayout() { recomputeRenderedString(true); }
    void moveGeometriesTo(lyr::Renderer* renderer);
    void drawPlain(lyr::Font* font, lyr::Renderer* renderer, bool shaders);
    void drawFormatted(lyr::Font* font, lyr::Renderer* renderer, bool shaders);
    void drawLines(lyr::Renderer* renderer);

    lyr::resource::Link<lyr::Font> m_font; // guarded by m_font_lock
    lyr::util::FontCache m_font_cache;
    // Guards the font link (its cached resolution) while it is read or changed; held only for that.
    mutable lyr::Mutex m_font_lock;
    lyr::String m_text;
    lyr::String m_rendering_string;
    unsigned int m_maximal_line_width = 0;
    lyr::Point2D m_point;
    double m_angle = 0;
    unsigned int m_size = 20;
    float m_line_spacing_ratio = 1.0f;
    std::atomic<lyr::AColor> m_color{lyr::AColor(0, 0, 0, 0)};
    lyr::Point2D m_center;
    lyr::Point2D m_rendering_point;
    lyr::Rect2D m_region;
    OverflowStrategy m_overflow_strategy = Keep;
    BreakText m_break_text = NoBreak;
    TextEllipsisPosition m_text_ellipsis_position = Middle;
    unsigned int m_maximal_lines_count = 0;
    unsigned int m_rendered_string_length = 0;
    OverflowStrategy m_overflow_strategy_for_lines = Keep;
    TextEllipsisPosition m_text_ellipsis_position_for_lines = Middle;
    bool m_has_formatting = false;
    // A markup text that is not well-formed was logged; cleared by the next text that parses.
    bool m_markup_error_reported = false;
    std::atomic<bool> m_rendered_string_valid{false};
    std::atomic<bool> m_rendering_point_valid{false};
    Document m_document;
    lyr::Vector<FormattedRowMetrics> m_row_metrics;
    mutable lyr::Mutex m_layout_lock;
    mutable lyr::Mutex m_point_lock;
    lyr::Maybe<unsigned int> m_rendering_string_limit;
    os::GLFontGeometries* m_geometries = nullptr;
    // The renderer the geometries are registered with (at most one).
    lyr::Renderer* m_geometries_renderer = nullptr;
    std::atomic<bool> m_geometries_dirty{true};
    lyr::FontShaderFunction* m_line_shader_function = nullptr;
    lyr::Vector<LineRenderedData> m_line_data;
    lyr::Size2D m_rendered_size;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Label", true, lyr::Label);
