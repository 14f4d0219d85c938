/*
 * Computes where boxes and grid cells go inside a layout, with y growing upwards and rows counted
 * downwards from the top. For stacks, boundingBox and stackedSize measure the children, and a
 * ChildPlacer then hands out one offset after another. For grids, a GridSizer is used in a fixed
 * order: reset, demand for the cells, fit, then cellArea. overlaps and carve work on track numbers
 * alone and cut cells around a region.
 */
#include "layouts/arrangement.h"

#include <algorithm>
#include <limits>

namespace lyr::layouts
{

// Starts at one corner and widens over the other three, so a rotated or mirrored rectangle works
// too. In the result, first is the lower left corner and second the upper right one.
Box boundingBox(const lyr::Rect2D& rect)
{
    Box box{rect.p0(), rect.p0()};
    for (int i = 1; i < 4; ++i) {
        const lyr::Point2D& p = rect[i];
        if (p.x() < box.first.x()) {
            box.first.setX(p.x());
        }
        if (p.y() < box.first.y()) {
            box.first.setY(p.y());
        }
        if (p.x() > box.second.x()) {
            box.second.setX(p.x());
        }
        if (p.y() > box.second.y()) {
            box.second.setY(p.y());
        }
    }
    return box;
}

// Extents add up along the stack and the largest one counts across it. Boxes of 10 x 5 and 20 x 8
// give 30 x 8 horizontally, 20 x 13 vertically and 20 x 8 without stacking.
lyr::Size2D stackedSize(const lyr::Vector<Box>& boxes, StackingType stacking)
{
    lyr::Size2D size;
    for (const Box& box : boxes) {
        const double w = box.second.x() - box.first.x();
        const double h = box.second.y() - box.first.y();
        if (stacking == LST_Horizontal) {
            size.width += w;
            size.height = std::max(size.height, h);
        } else if (stacking == LST_Vertical) {
            size.width = std::max(size.width, w);
            size.height += h;
        } else {
            size.width = std::max(size.width, w);
            size.height = std::max(size.height, h);
        }
    }
    return size;
}

// Sets only the cursor of the stacking axis; offsetFor works out the other axis for each child.
// content must be the extent of all children together, or middle and end alignment start at the
// wrong place.
ChildPlacer::ChildPlacer(const Box& area, const Paddings& paddings, HorizontalAlignment horizontal,
                         VerticalAlignment vertical, StackingType stacking, const lyr::Size2D& content)
    : m_area(area), m_paddings(paddings), m_horizontal(horizontal), m_vertical(vertical), m_stacking(stacking)
{
    const double left = area.first.x();
    const double bottom = area.first.y();
    const double right = area.second.x();
    const double top = area.second.y();
    const double width = right - left;
    const double height = top - bottom;
    const Paddings& p = paddings;
    if (stacking == LST_Horizontal) {
        switch (horizontal) {
        case LHA_Left:
            m_x = left + p.left;
            break;
        case LHA_Middle:
            // Centres in what the paddings leave: for an area from 0 to 100, a left padding of 10
            // and a content of 30 the stack starts at 40 and ends at 70.
            m_x = left + p.left + (width - p.left - p.right - content.width) * 0.5;
            break;
        case LHA_Right:
            m_x = right - p.right - content.width;
            break;
        default:
            m_x = 0.0;
        }
    } else if (stacking == LST_Vertical) {
        switch (vertical) {
        case LVA_Top:
            m_y = top - p.top;
            break;
        case LVA_Middle:
            // m_y is the top edge of the next child, so the content height is added, not
            // subtracted: a height of 100 and a content of 30 without paddings start at 65 and run
            // down to 35.
            m_y = bottom + p.bottom + (height - p.top - p.bottom + content.height) * 0.5;
            break;
        case LVA_Bottom:
            m_y = bottom + p.bottom + content.height;
            break;
        default:
            m_y = 0.0;
        }
    }
}

double ChildPlacer::childLeft(double width) const
{
    const double left = m_area.first.x();
    const double right = m_area.second.x();
    switch (m_horizontal) {
    case LHA_Right:
        return right - m_paddings.right - width;
    case LHA_Middle:
        return left + m_paddings.left + (right - left - m_paddings.left - m_paddings.right - width) * 0.5;
    default:
        return left + m_paddings.left;
    }
}

// Returns the child's top edge, not its bottom: a child 20 high in the middle of an area from 0 to
// 100 gives 60.
double ChildPlacer::childTop(double height) const
{
    const double bottom = m_area.first.y();
    const double top = m_area.second.y();
    switch (m_vertical) {
    case LVA_Bottom:
        return bottom + m_paddings.bottom + height;
    case LVA_Middle:
        return bottom + m_paddings.bottom + (top - bottom - m_paddings.top - m_paddings.bottom + height) * 0.5;
    default:
        return top - m_paddings.top;
    }
}

// Moves the cursor on by the box's size, so it has to be called once for each child, in stacking
// order. The result is a shift, not a position: a box with its left top corner at (5, 25) that
// belongs at (40, 100) gets (35, 75).
lyr::Point2D ChildPlacer::offsetFor(const Box& box)
{
    const double w = box.second.x() - box.first.x();
    const double h = box.second.y() - box.first.y();
    double x = 0.0;
    double y = 0.0;
    if (m_stacking == LST_Horizontal) {
        x = m_x;
        y = childTop(h);
        m_x += w;
    } else if (m_stacking == LST_Vertical) {
        x = childLeft(w);
        y = m_y;
        m_y -= h;
    } else {
        x = childLeft(w);
        y = childTop(h);
    }
    return lyr::Point2D(x - box.first.x(), y - box.second.y());
}

// Clears all earlier demands and sets the counts that demand clips to, so it comes before them.
void GridSizer::reset(unsigned int rows, unsigned int columns)
{
    m_rows = rows;
    m_columns = columns;
    const size_t slots = static_cast<size_t>(rows) * columns;
    m_width_table.assign(slots, 0.0);
    m_height_table.assign(slots, 0.0);
}

// Spreads a cell's size evenly over its tracks: a width of 90 over 3 columns asks 30 of each. The
// share is taken from the full span even when part of it lies outside the grid. A later demand on
// the same slot replaces the earlier one, and a span of 0 never reaches the division.
void GridSizer::demand(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan,
                       double width, double height)
{
    // 64-bit ends: a block read from a file may reach past 2^32.
    const uint64_t rowEnd = std::min<uint64_t>(static_cast<uint64_t>(row) + rowSpan, m_rows);
    const uint64_t columnEnd = std::min<uint64_t>(static_cast<uint64_t>(column) + columnSpan, m_columns);
    for (uint64_t i = row; i < rowEnd; ++i) {
        for (uint64_t j = column; j < columnEnd; ++j) {
            const size_t slot = static_cast<size_t>(i * m_columns + j);
            m_width_table[slot] = width / columnSpan;
            m_height_table[slot] = height / rowSpan;
        }
    }
}

namespace
{

// Hands the free extent to the tracks that demand nothing (fixed sides only), then scales every
// track so that they fill the extent exactly.
void fitTracks(lyr::Vector<double>& tracks, double extent)
{
    unsigned int zeros = 0;
    double others = 0.0;
    for (double t : tracks) {
        if (lyr::is_fuzzy_zero(t)) {
            ++zeros;
        } else {
            others += t;
        }
    }
    // An extent of 100 with tracks 30, 0, 20, 0 leaves 50, so each empty track gets 25. With
    // nothing left over, empty tracks stay at zero.
    if (extent > others && zeros > 0) {
        const double share = (extent - others) / zeros;
        for (double& t : tracks) {
            if (lyr::is_fuzzy_zero(t)) {
                t = share;
            }
        }
    }
}

double sum(const lyr::Vector<double>& tracks)
{
    double total = 0.0;
    for (double t : tracks) {
        total += t;
    }
    return total;
}

void scale(lyr::Vector<double>& tracks, double factor)
{
    for (double& t : tracks) {
        t *= factor;
    }
}

// Gives one entry more than there are tracks: 10, 20, 5 become 0, 10, 30, 35. Entry i + 1 is thus
// the end of track i, and the last one is the whole extent.
void prefixSums(const lyr::Vector<double>& tracks, lyr::Vector<double>& starts)
{
    starts.resize(tracks.size() + 1);
    starts[0] = 0.0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        starts[i + 1] = starts[i] + tracks[i];
    }
}

} // namespace

// Each track takes the largest demand made on it. A fixed side keeps the area's extent and the
// tracks adapt to it; on a free side the area is resized to the tracks, with its top left corner
// held in place.
void GridSizer::fit(lyr::Rect2D& area, bool fixedWidth, bool fixedHeight)
{
    m_column_widths.assign(m_columns, 0.0);
    m_row_heights.assign(m_rows, 0.0);
    for (unsigned int j = 0; j < m_columns; ++j) {
        double widest = m_rows > 0 ? m_width_table[j] : 0.0;
        for (unsigned int i = 1; i < m_rows; ++i) {
            widest = std::max(widest, m_width_table[static_cast<size_t>(i) * m_columns + j]);
        }
        m_column_widths[j] = widest;
    }
    for (unsigned int i = 0; i < m_rows; ++i) {
        const size_t rowStart = static_cast<size_t>(i) * m_columns;
        double tallest = m_columns > 0 ? m_height_table[rowStart] : 0.0;
        for (unsigned int j = 1; j < m_columns; ++j) {
            tallest = std::max(tallest, m_height_table[rowStart + j]);
        }
        m_row_heights[i] = tallest;
    }

    // Taken before area is rebuilt below, as both the scaling and the new corners need the
    // original extents.
    const double areaWidth = area.width();
    const double areaHeight = area.height();
    if (fixedWidth) {
        fitTracks(m_column_widths, areaWidth);
    }
    if (fixedHeight) {
        fitTracks(m_row_heights, areaHeight);
    }
    const double totalWidth = sum(m_column_widths);
    const double totalHeight = sum(m_row_heights);

    const lyr::Point2D topLeft = area.p3();
    if (fixedWidth) {
        // Widths of 30 and 70 in an area of 200 are doubled to 60 and 140. A total of zero keeps
        // the factor at 1 and avoids a division by zero.
        scale(m_column_widths, lyr::is_fuzzy_zero(totalWidth) ? 1.0 : areaWidth / totalWidth);
    } else {
        area = lyr::Rect2D(lyr::Point2D(topLeft.x(), topLeft.y() - areaHeight),
                           lyr::Point2D(topLeft.x() + totalWidth, topLeft.y() - areaHeight),
                           lyr::Point2D(topLeft.x() + totalWidth, topLeft.y()), topLeft);
    }
    if (fixedHeight) {
        scale(m_row_heights, lyr::is_fuzzy_zero(totalHeight) ? 1.0 : areaHeight / totalHeight);
    } else {
        // Read again, because the width may just have been changed above.
        const double width = area.width();
        area = lyr::Rect2D(lyr::Point2D(topLeft.x(), topLeft.y() - totalHeight),
                           lyr::Point2D(topLeft.x() + width, topLeft.y() - totalHeight),
                           lyr::Point2D(topLeft.x() + width, topLeft.y()), topLeft);
    }
    // Must follow the scaling: cellArea reads only these sums.
    prefixSums(m_column_widths, m_column_starts);
    prefixSums(m_row_heights, m_row_starts);
}

lyr::Rect2D GridSizer::cellArea(const lyr::Rect2D& area, unsigned int row, unsigned int column, unsigned int rowSpan,
                                unsigned int columnSpan) const
{
    // Tracks past the grid are held at its far edge: with 3 columns, a cell at column 2 that spans
    // 5 ends at entry 3. Before any fit the sums are empty and 0 is returned.
    auto start = [](const lyr::Vector<double>& starts, uint64_t track) {
        if (starts.empty()) {
            return 0.0;
        }
        return starts[static_cast<size_t>(std::min<uint64_t>(track, starts.size() - 1))];
    };
    const lyr::Point2D origin = area.p3();
    const double left = origin.x() + start(m_column_starts, column);
    const double right = origin.x() + start(m_column_starts, static_cast<uint64_t>(column) + columnSpan);
    const double top = origin.y() - start(m_row_starts, row);
    const double bottom = origin.y() - start(m_row_starts, static_cast<uint64_t>(row) + rowSpan);
    return lyr::Rect2D(lyr::Point2D(left, bottom), lyr::Point2D(right, bottom), lyr::Point2D(right, top),
                       lyr::Point2D(left, top));
}

bool overlaps(const Block& a, const Block& b)
{
    // Needed because an empty block inside another would pass the comparison below: row 1 with
    // span 0 against rows 0 to 2 gives 1 < 3 and 0 < 1.
    if (a.rowSpan == 0 || a.colSpan == 0 || b.rowSpan == 0 || b.colSpan == 0) {
        return false;
    }
    const uint64_t aRowEnd = static_cast<uint64_t>(a.row) + a.rowSpan;
    const uint64_t aColEnd = static_cast<uint64_t>(a.col) + a.colSpan;
    const uint64_t bRowEnd = static_cast<uint64_t>(b.row) + b.rowSpan;
    const uint64_t bColEnd = static_cast<uint64_t>(b.col) + b.colSpan;
    // The ends are exclusive, so blocks that merely touch, such as rows 0 to 1 and rows 2 to 3, do
    // not overlap.
    return a.row < bRowEnd && b.row < aRowEnd && a.col < bColEnd && b.col < aColEnd;
}

namespace
{

// Inclusive track ranges in 64 bits, so that a block at the edge of the 32-bit range cannot wrap.
Block blockOf(uint64_t r0, uint64_t r1, uint64_t c0, uint64_t c1)
{
    constexpr uint64_t most = std::numeric_limits<unsigned int>::max();
    Block block;
    block.row = static_cast<unsigned int>(r0);
    block.col = static_cast<unsigned int>(c0);
    // A range over all 2^32 tracks has a count one too large for the field, so it is capped.
    block.rowSpan = static_cast<unsigned int>(std::min(r1 + 1 - r0, most));
    block.colSpan = static_cast<unsigned int>(std::min(c1 + 1 - c0, most));
    return block;
}

} // namespace

// Expects a cell and a region that overlap, with spans of at least 1: a span of 0 at track 0 would
// wrap the inclusive ends. The cell keeps one piece that holds its origin, and the strips cover
// what else of it lies outside the region.
Carving carve(const Block& cell, const Block& region, CarveMode mode)
{
    const uint64_t r0 = cell.row;
    const uint64_t r1 = r0 + cell.rowSpan - 1;
    const uint64_t c0 = cell.col;
    const uint64_t c1 = c0 + cell.colSpan - 1;
    const uint64_t R0 = region.row;
    const uint64_t R1 = R0 + region.rowSpan - 1;
    const uint64_t C0 = region.col;
    const uint64_t C1 = C0 + region.colSpan - 1;

    Carving carving;
    carving.rowSpan = cell.rowSpan;
    carving.colSpan = cell.colSpan;
    // A cell over rows and columns 0 to 4, with a region of rows 1 to 2 and columns 1 to 3, keeps
    // column 0. The strips are row 0 and rows 3 to 4, both in columns 1 to 3, and all of column 4:
    // 5 + 3 + 6 + 5 = 19 slots, which is 25 less the region's 6.
    if (c0 < C0) {
        carving.colSpan = static_cast<unsigned int>(C0 - c0);
    } else if (r0 < R0) {
        carving.rowSpan = static_cast<unsigned int>(R0 - r0);
        // The columns right of the region go to the last strip at full height, so the kept rows
        // must stop at C1.
        if (c1 > C1) {
            carving.colSpan = static_cast<unsigned int>(C1 + 1 - c0);
        }
    } else if (mode == CarveMode::Merge) {
        // The cell's origin lies in the region here. Only the cell that starts exactly at the
        // region's origin survives a merge, with its spans unchanged.
        carving.remove = r0 != R0 || c0 != C0;
    } else {
        carving.rowSpan = 1;
        carving.colSpan = 1;
    }

    // Needed only when the cell kept its left columns; otherwise the cell itself still holds the
    // rows above the region.
    if (c0 < C0 && r0 < R0) {
        carving.strips[carving.stripCount++] = blockOf(r0, R0 - 1, C0, std::min(c1, C1));
    }
    if (r1 > R1) {
        carving.strips[carving.stripCount++] = blockOf(R1 + 1, r1, std::max(c0, C0), std::min(c1, C1));
    }
    // Runs over the cell's full height, which is why the two strips before it end at C1; together
    // they never cover a slot twice.
    if (c1 > C1) {
        carving.strips[carving.stripCount++] = blockOf(r0, r1, C1 + 1, c1);
    }
    return carving;
}

} // namespace lyr::layouts
