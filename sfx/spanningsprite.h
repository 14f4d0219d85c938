#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"

#include <cmath>
#include <cstddef>

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace sfx
{

/// Covers an area with tiles of the picture of named sprite options: rows and columns anchored at an edge or
/// at the centre of the area, shifted by an offset, the tiles at the border cut so that nothing lies outside.
/// One inner sprite draws every tile; it shares the node's scene without being in its list.
class SpanningSprite : public lyr::SceneNode
{
public:
    /// Where the anchor tile of each row sits.
    enum HorizontalLayout : int
    {
        HL_Left = 0,
        HL_Center = 1,
        HL_Right = 2,
    };
    /// Where the anchor row sits.
    enum VerticalLayout : int
    {
        VL_Top = 0,
        VL_Middle = 1,
        VL_Bottom = 2,
    };

    /// A frame draws at most this many tiles; an area that needs more shows only the first ones.
    static constexpr std::size_t MaxTilesPerFrame = 65536;

    SpanningSprite();
    ~SpanningSprite() override;

    LYR_CLASS_METADATA("sfx::SpanningSprite", lyr::SceneNode)

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;
    void render() override;
    void rendererChanged() override;
    /// The node's scene first, then the inner sprite's.
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// Applies the options found by name in the renderer's default tree, with the area; an unknown name
    /// changes nothing.
    void init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area);
    /// Only in a scene with a renderer; the area stays.
    void setOptions(const lyr::String& options);
    const lyr::String& options() const { return m_options; }
    void setArea(const lyr::Rect2D& area) { m_area = area; }
    const lyr::Rect2D& area() const { return m_area; }
    void setColor(const lyr::AColor& color);
    const lyr::AColor& color() const;
    void setBasicOffset(const lyr::Point2D& offset) { m_basic_offset = offset; }
    const lyr::Point2D& basicOffset() const { return m_basic_offset; }
    /// Stored as given: a value outside 0..2 anchors at 0 without the offset.
    void setHorizontalLayout(HorizontalLayout layout) { m_horizontal_layout = layout; }
    void setVerticalLayout(VerticalLayout layout) { m_vertical_layout = layout; }
    HorizontalLayout horizontalLayout() const { return m_horizontal_layout; }
    VerticalLayout verticalLayout() const { return m_vertical_layout; }
    /// The tile's size: the extents of the texture rectangle.
    double texRectWidth() const { return m_texture_rectangle.width(); }
    double texRectHeight() const { return m_texture_rectangle.height(); }
    const lyr::Rect2D& textureRectangle() const { return m_texture_rectangle; }
    /// Takes the other's look and layout: its inner sprite's texture, coordinates, angle and area, its area,
    /// texture rectangle, options name, offset and layouts. Colour and scene stay.
    void copyState(SpanningSprite& other);

    /// Draws one row of tiles between y0 and y1 with the texture's rows tv0 (bottom) and tv1 (top).
    void renderLine(double y0, double y1, double tv0, double tv1) const;

    /// Hands every tile a frame draws to the sink, as sink(area, texture coordinates), each rectangle with its
    /// corners p0 to p3; stops after MaxTilesPerFrame tiles.
    template <typename Sink>
    void forEachTile(Sink&& sink) const;

    lyr::Sprite2D* innerSprite() const { return m_sprite.get(); }

private:
    struct Bounds;
    Bounds bounds() const;
    /// False when the tiling cannot advance or lies nowhere: a tile size within 1e-6 of 0, or a non-finite
    /// size or area.
    bool drawable(const Bounds& b) const;
    template <typename Sink>
    void forEachTileOfRow(const Bounds& b, double y0, double y1, double tv0, double tv1, Sink& sink,
                          std::size_t& budget) const;
    void apply(lyr::Renderer* renderer, const lyr::String& name, const lyr::Rect2D* area);

    lyr::Rect2D m_area;
    lyr::Rect2D m_texture_rectangle;
    lyr::Ref<lyr::Sprite2D> m_sprite;
    lyr::String m_options;
    lyr::Point2D m_basic_offset;
    HorizontalLayout m_horizontal_layout = HL_Left;
    VerticalLayout m_vertical_layout = VL_Top;
};

struct SpanningSprite::Bounds
{
    double W, H, cx, cy, TL, TR, TB, TT, L, R, B, T;
};

template <typename Sink>
void SpanningSprite::forEachTile(Sink&& sink) const
{
    const Bounds b = bounds();
    if (!drawable(b)) {
        return;
    }
    std::size_t budget = MaxTilesPerFrame;
    const double H = b.H;
    double fy = 0.0;
    switch (m_vertical_layout) {
    case VL_Top:
        fy = b.T - H / 2 + m_basic_offset.y();
        break;
    case VL_Middle:
        fy = (b.B + b.T) / 2 + m_basic_offset.y();
        break;
    case VL_Bottom:
        fy = b.B + H / 2 + m_basic_offset.y();
        break;
    default:
        fy = 0.0;
        break;
    }
    if (!std::isfinite(fy)) {
        return;
    }
    const double rb = std::floor(fy - H / 2);
    const double rt = std::floor(fy + H / 2);
    double bottom = 0.0;
    double textureBottom = 0.0;
    if (rb < b.B) {
        if (rt < b.B) {
            return;
        }
        if (rb > b.T && rt > b.T) {
            return;
        }
        bottom = b.B;
        textureBottom = std::floor(b.cy - std::fabs(fy - b.B));
    } else {
        if (rb > b.T && rt > b.T) {
            return;
        }
        bottom = rb;
        textureBottom = b.TB;
    }
    double top = 0.0;
    double textureTop = 0.0;
    if (rt > b.T) {
        top = b.T;
        textureTop = std::floor(b.cy + std::fabs(b.T - fy));
    } else {
        top = rt;
        textureTop = b.TT;
    }
    forEachTileOfRow(b, bottom, top, textureBottom, textureTop, sink, budget);

    // Rows towards B, from the anchor row's top as drawn.
    for (double t = top; budget > 0;) {
        const double t1 = t - H;
        if (!(t1 > b.B) || !(t1 < t)) {
            break;
        }
        const double b1 = t1 - H;
        if (!(b1 < b.B)) {
            forEachTileOfRow(b, b1, t1, textureBottom, b.TT, sink, budget);
        } else {
            forEachTileOfRow(b, b.B, t1, textureBottom, std::floor(b.TB + std::fabs(t1 - b.B)), sink, budget);
        }
        t = t1;
    }
    // Rows towards T, from the anchor row's bottom as drawn.
    for (double y = bottom + H; y < b.T && budget > 0;) {
        if (!(y + H > b.T)) {
            forEachTileOfRow(b, y, y + H, b.TB, b.TT, sink, budget);
        } else {
            forEachTileOfRow(b, y, b.T, std::floor(b.TT - std::fabs(b.T - y)), b.TT, sink, budget);
        }
        const double next = y + H;
        if (!(next > y)) {
            break;
        }
        y = next;
    }
}

template <typename Sink>
void SpanningSprite::forEachTileOfRow(const Bounds& b, double y0, double y1, double tv0, double tv1, Sink& sink,
                                      std::size_t& budget) const
{
    const double W = b.W;
    double fx = 0.0;
    switch (m_horizontal_layout) {
    case HL_Left:
        fx = b.L + W / 2 + m_basic_offset.x();
        break;
    case HL_Center:
        fx = (b.L + b.R) / 2 + m_basic_offset.x();
        break;
    case HL_Right:
        fx = b.R - W / 2 + m_basic_offset.x();
        break;
    default:
        fx = 0.0;
        break;
    }
    if (!std::isfinite(fx) || budget == 0) {
        return;
    }
    auto draw = [&](double left, double right, double tu0, double tu1) {
        sink(lyr::Rect2D(left, y0, right, y1), lyr::Rect2D(tu0, tv0, tu1, tv1));
        --budget;
    };
    const double xl = std::floor(fx - W / 2);
    const double xr = std::floor(fx + W / 2);
    double left = 0.0;
    double textureLeft = 0.0;
    if (xl < b.L) {
        if (xr < b.L) {
            return;
        }
        if (xl > b.R && xr > b.R) {
            return;
        }
        left = b.L;
        textureLeft = std::floor(b.cx - std::fabs(fx - b.L));
    } else {
        if (xl > b.R && xr > b.R) {
            return;
        }
        left = xl;
        textureLeft = b.TL;
    }
    double right = 0.0;
    double textureRight = 0.0;
    if (xr > b.R) {
        right = b.R;
        textureRight = std::floor(b.cx + std::fabs(b.R - fx));
    } else {
        right = xr;
        textureRight = b.TR;
    }
    draw(left, right, textureLeft, textureRight);

    // Tiles towards L, from the anchor's right as drawn.
    for (double r = right; budget > 0;) {
        const double r1 = r - W;
        if (!(r1 > b.L) || !(r1 < r)) {
            break;
        }
        const double l1 = r1 - W;
        if (!(l1 < b.L)) {
            draw(l1, r1, b.TL, b.TR);
        } else {
            draw(b.L, r1, std::floor(b.TR - std::fabs(r1 - b.L)), b.TR);
        }
        r = r1;
    }
    // Tiles towards R, from the anchor's left as drawn.
    for (double x = left + W; x < b.R && budget > 0;) {
        if (!(x + W > b.R)) {
            draw(x, x + W, b.TL, b.TR);
        } else {
            draw(x, b.R, b.TL, std::floor(b.TL + std::fabs(b.R - x)));
        }
        const double next = x + W;
        if (!(next > x)) {
            break;
        }
        x = next;
    }
}

} // namespace sfx

LYR_DB_TYPENAME("sfx::SpanningSprite", true, sfx::SpanningSprite);
