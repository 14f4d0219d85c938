#pragma once

#include "core/geometry2d.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/layoutrecords.h"

#include <cstdint>

// The arithmetic of cells and grids, kept apart from the scene nodes they move.
namespace lyr::layouts
{

/// (minimum corner, maximum corner) of a rectangle.
using Box = lyr::Pair<lyr::Point2D, lyr::Point2D>;

/// The box of the four corners of a rectangle.
Box boundingBox(const lyr::Rect2D& rect);

/// Free space kept inside a cell's area.
struct Paddings
{
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
};

/// The size of a set of child boxes stacked the given way, without paddings: widths add up side
/// by side, heights one under another; otherwise the largest of each. (0, 0) for no boxes.
lyr::Size2D stackedSize(const lyr::Vector<Box>& boxes, StackingType stacking);

/// Places children one after another inside a cell's area. Horizontal stacks align the whole row
/// horizontally and each child vertically; vertical stacks the other way round; with no stacking
/// each child is aligned on its own. Nothing keeps children inside the area.
class ChildPlacer
{
public:
    /// content is the stacked size of all the children (without paddings).
    ChildPlacer(const Box& area, const Paddings& paddings, HorizontalAlignment horizontal,
                VerticalAlignment vertical, StackingType stacking, const lyr::Size2D& content);

    /// The offset that moves a child with this box to its place; a stack then moves on past it.
    lyr::Point2D offsetFor(const Box& box);

private:
    double childLeft(double width) const;
    double childTop(double height) const;

    Box m_area;
    Paddings m_paddings;
    HorizontalAlignment m_horizontal;
    VerticalAlignment m_vertical;
    StackingType m_stacking;
    // The running left edge of a horizontal stack and top edge of a vertical one.
    double m_x = 0.0;
    double m_y = 0.0;
};

/// Column widths and row heights of a grid, worked out from what its cells demand. The tables are
/// kept between runs, so a grid of the same size reuses them.
class GridSizer
{
public:
    /// Starts a run for a grid of that size: every demand 0.
    void reset(unsigned int rows, unsigned int columns);
    /// A cell's demand: its width shared evenly among its columns and its height among its rows,
    /// on every slot of its block inside the grid (a later demand overwrites an earlier one).
    void demand(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan,
                double width, double height);
    /// Takes the widest demand of each column and the tallest of each row, then fits them to the
    /// area: a fixed side hands its free space to the tracks that demand nothing and scales every
    /// track to fill it; a free side is resized to the tracks, anchored at corner p3 (top-left).
    void fit(lyr::Rect2D& area, bool fixedWidth, bool fixedHeight);
    /// The rectangle of a block after fit, from the top-left corner (p3) of the fitted area.
    /// Tracks past the grid's last one count as empty.
    lyr::Rect2D cellArea(const lyr::Rect2D& area, unsigned int row, unsigned int column, unsigned int rowSpan,
                         unsigned int columnSpan) const;

    const lyr::Vector<double>& columnWidths() const { return m_column_widths; }
    const lyr::Vector<double>& rowHeights() const { return m_row_heights; }

private:
    unsigned int m_rows = 0;
    unsigned int m_columns = 0;
    // rows x columns, row-major.
    lyr::Vector<double> m_width_table;
    lyr::Vector<double> m_height_table;
    lyr::Vector<double> m_column_widths;
    lyr::Vector<double> m_row_heights;
    // Sums of the tracks before each track, one more entry than tracks.
    lyr::Vector<double> m_column_starts;
    lyr::Vector<double> m_row_starts;
};

/// A block of grid slots: top-left slot and spans.
struct Block
{
    unsigned int row = 0;
    unsigned int col = 0;
    unsigned int rowSpan = 1;
    unsigned int colSpan = 1;

    friend bool operator==(const Block&, const Block&) = default;
};

/// Whether two blocks share a slot; a block with a span of 0 covers none.
bool overlaps(const Block& a, const Block& b);

enum class CarveMode
{
    Merge,
    Split
};

/// What becomes of a cell whose block overlaps a region being merged or split.
struct Carving
{
    /// The cell goes (merge mode: it starts inside the region and is not the merge target).
    bool remove = false;
    /// The spans the cell keeps (its top-left slot never moves).
    unsigned int rowSpan = 1;
    unsigned int colSpan = 1;
    /// New empty cells for the rest of the cell outside the region, in order top, bottom, right.
    Block strips[3];
    unsigned int stripCount = 0;
};

/// Carves a cell against a region. A cell that starts left of the region keeps its columns left
/// of it; one that starts above keeps its rows above it (no wider than the region); one that
/// starts inside is removed when merging, unless it is the target at the region's top-left slot,
/// and becomes 1 x 1 when splitting. The parts outside the region and outside what the cell
/// keeps become strips. The cell must overlap the region.
Carving carve(const Block& cell, const Block& region, CarveMode mode);

} // namespace lyr::layouts
