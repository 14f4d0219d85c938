/*
 * Checks the layout arithmetic on plain numbers, without building a Cell or a Grid. Most tests are
 * tables: a named case goes through the function under test and its results are compared with
 * figures worked out by hand, the case name being attached to any failure. Two helpers keep state
 * and depend on call order: a placer is given the children in stacking order, and a sizer is
 * reset, given its demands, fitted and then asked for track sizes and cell areas. The y axis
 * points up, so row 0 lies at the top and later rows have smaller y values.
 */
#include "layouts/arrangement.h"
#include "layouts/lengthvalue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lyr::layouts;
using lyr::Point2D;
using lyr::Rect2D;

namespace
{

Box box(double x0, double y0, double x1, double y1)
{
    return Box{Point2D(x0, y0), Point2D(x1, y1)};
}

// The corners run counterclockwise from the bottom left, the order expectRect reads them in.
// Nothing is sorted or checked, so left == right or bottom == top gives an area of zero size,
// which several sizing cases start from.
Rect2D rect(double left, double bottom, double right, double top)
{
    return Rect2D(Point2D(left, bottom), Point2D(right, bottom), Point2D(right, top), Point2D(left, top));
}

// Comparing all eight coordinates also catches a rectangle that has the right extent but lists its
// corners in another order.
void expectRect(const Rect2D& actual, double left, double bottom, double right, double top)
{
    EXPECT_DOUBLE_EQ(actual.p0().x(), left);
    EXPECT_DOUBLE_EQ(actual.p0().y(), bottom);
    EXPECT_DOUBLE_EQ(actual.p1().x(), right);
    EXPECT_DOUBLE_EQ(actual.p1().y(), bottom);
    EXPECT_DOUBLE_EQ(actual.p2().x(), right);
    EXPECT_DOUBLE_EQ(actual.p2().y(), top);
    EXPECT_DOUBLE_EQ(actual.p3().x(), left);
    EXPECT_DOUBLE_EQ(actual.p3().y(), top);
}

} // namespace

TEST(Arrangement, BoundingBoxOfATurnedRectangle)
{
    // Each side of the expected box comes from a different corner: bottom 0 from the first, right
    // 10 from the second, top 15 from the third and left -5 from the fourth. A bounding box taken
    // from two opposite corners would fail.
    const Rect2D turned(Point2D(0, 0), Point2D(10, 5), Point2D(5, 15), Point2D(-5, 10));
    const Box b = boundingBox(turned);
    EXPECT_EQ(b.first, Point2D(-5, 0));
    EXPECT_EQ(b.second, Point2D(10, 15));
}

// Two children, 30 x 10 and 50 x 20, placed in the area (0, 0)-(200, 100) with paddings of 5; the
// boxes start far from the area so that a missing offset shows.
TEST(Arrangement, ChildPlacement)
{
    const Box first = box(1000, 1000, 1030, 1010);
    const Box second = box(-50, -50, 0, -30);
    const Paddings paddings{5, 5, 5, 5};
    struct Case
    {
        const char* name;
        StackingType stacking;
        HorizontalAlignment horizontal;
        VerticalAlignment vertical;
        // Content plus paddings. Side by side the widths add up and the larger height counts: 30 +
        // 50 + 10 = 90 by 20 + 10 = 30. One under another it is 50 + 10 = 60 by 10 + 20 + 10 = 40.
        // Without stacking both directions take the maximum, giving 60 by 30.
        double preferredWidth, preferredHeight;
        // Edges after placement. A centred row of width 80 starts at (200 - 80) / 2 = 60, and the
        // second child follows at 60 + 30 = 90. Across the row each child is centred by its own
        // height, so the tops are 50 + 5 and 50 + 10. An unknown alignment starts the stack at 0
        // without padding, but across the stack it acts as left or top.
        double firstLeft, firstTop, secondLeft, secondTop;
    } cases[] = {
        {"side by side, left top", LST_Horizontal, LHA_Left, LVA_Top, 90, 30, 5, 95, 35, 95},
        {"side by side, row centred, each centred", LST_Horizontal, LHA_Middle, LVA_Middle, 90, 30, 60, 55, 90, 60},
        {"side by side, right bottom", LST_Horizontal, LHA_Right, LVA_Bottom, 90, 30, 115, 15, 145, 25},
        {"side by side, unknown alignment starts at 0", LST_Horizontal, HorizontalAlignment(7), VerticalAlignment(7),
         90, 30, 0, 95, 30, 95},
        {"one under another, left top", LST_Vertical, LHA_Left, LVA_Top, 60, 40, 5, 95, 5, 85},
        {"one under another, each centred, column centred", LST_Vertical, LHA_Middle, LVA_Middle, 60, 40, 85, 65, 75,
         55},
        {"one under another, right bottom", LST_Vertical, LHA_Right, LVA_Bottom, 60, 40, 165, 35, 145, 25},
        {"one under another, unknown alignment starts at 0", LST_Vertical, HorizontalAlignment(7),
         VerticalAlignment(7), 60, 40, 5, 0, 5, -10},
        {"each on its own, middle bottom", LST_NoStacking, LHA_Middle, LVA_Bottom, 60, 30, 85, 15, 75, 25},
        {"unknown stacking acts as none", StackingType(9), LHA_Right, LVA_Top, 60, 30, 165, 95, 145, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lyr::Vector<Box> boxes{first, second};
        const lyr::Size2D content = stackedSize(boxes, c.stacking);
        EXPECT_DOUBLE_EQ(content.width + paddings.left + paddings.right, c.preferredWidth);
        EXPECT_DOUBLE_EQ(content.height + paddings.top + paddings.bottom, c.preferredHeight);

        ChildPlacer placer(box(0, 0, 200, 100), paddings, c.horizontal, c.vertical, c.stacking, content);
        // The placer remembers how far the stack has come, so the calls must follow the order of
        // the children: asked first, the second box would get the first box's place.
        const Point2D a = placer.offsetFor(first);
        const Point2D b = placer.offsetFor(second);
        // offsetFor gives a shift, not a position, so it is added to the box's original edge
        // before comparing.
        EXPECT_DOUBLE_EQ(first.first.x() + a.x(), c.firstLeft);
        EXPECT_DOUBLE_EQ(first.second.y() + a.y(), c.firstTop);
        EXPECT_DOUBLE_EQ(second.first.x() + b.x(), c.secondLeft);
        EXPECT_DOUBLE_EQ(second.second.y() + b.y(), c.secondTop);
    }
}

TEST(Arrangement, ComputedLength)
{
    struct Case
    {
        const char* name;
        LengthValue length;
        // Empty means the side is free. Percents need a fixed side: 50 percent of 200 is 100,
        // while the same length on a free side has no base and gives 0.
        lyr::Maybe<double> fixedExtent;
        double expected;
    } cases[] = {
        {"pixels", LengthValue(LU_Pixels, 30), lyr::Maybe<double>(), 30},
        {"percents of a fixed side", LengthValue(LU_Percents, 50), lyr::Maybe<double>(200.0), 100},
        {"percents of a free side", LengthValue(LU_Percents, 50), lyr::Maybe<double>(), 0},
        {"automatic", LengthValue(LU_Auto, 30), lyr::Maybe<double>(200.0), 0},
        {"unknown unit", LengthValue(Unit(7), 30), lyr::Maybe<double>(200.0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(computedLength(c.length, c.fixedExtent), c.expected);
    }
}

TEST(Arrangement, GridSizing)
{
    struct Demand
    {
        // Spans count tracks from row and col on. A block's size is divided by its full span, even
        // when part of that span lies outside the grid.
        unsigned int row, col, rowSpan, colSpan;
        double width, height;
    };
    struct Case
    {
        const char* name;
        unsigned int rows, columns;
        std::vector<Demand> demands;
        Rect2D area;
        // A free side shrinks or grows to its content. A fixed side keeps its extent and the
        // columns or rows are made to fill it: empty ones share what is left over (100 - 30 = 70),
        // and if there are none, all are scaled (30 and 20 in a width of 100 become 60 and 40).
        bool fixedWidth, fixedHeight;
        // A track is as large as the largest demand among its slots: in the first case column 0
        // gets max(10, 30) = 30. Two demands on the same slot are not compared, as the later one
        // replaces the earlier.
        std::vector<double> columnWidths, rowHeights;
        // The top-left corner stays in place when a free side changes. With the top at 100 and two
        // rows of 10, the bottom moves to 80.
        Rect2D fittedArea;
    } cases[] = {
        {"free sizes take the content, anchored at the top-left corner",
         2,
         2,
         {{0, 0, 1, 1, 10, 10}, {0, 1, 1, 1, 20, 10}, {1, 0, 1, 1, 30, 10}, {1, 1, 1, 1, 5, 10}},
         rect(0, 100, 0, 100),
         false,
         false,
         {30, 20},
         {10, 10},
         rect(0, 80, 50, 100)},
        {"free width shrinks from a wider area", 1, 2, {{0, 0, 1, 1, 30, 5}, {0, 1, 1, 1, 20, 5}},
         rect(10, 0, 300, 60), false, false, {30, 20}, {5}, rect(10, 55, 60, 60)},
        {"fixed width gives the free width to the empty column", 1, 2, {{0, 0, 1, 1, 30, 5}}, rect(0, 0, 100, 5), true,
         false, {30, 70}, {5}, rect(0, 0, 100, 5)},
        {"fixed width scales wider", 1, 2, {{0, 0, 1, 1, 30, 5}, {0, 1, 1, 1, 20, 5}}, rect(0, 0, 100, 5), true, false,
         {60, 40}, {5}, rect(0, 0, 100, 5)},
        {"fixed width scales narrower", 1, 2, {{0, 0, 1, 1, 30, 5}, {0, 1, 1, 1, 20, 5}}, rect(0, 0, 40, 5), true,
         false, {24, 16}, {5}, rect(0, 0, 40, 5)},
        {"fixed width shared by columns that demand nothing", 1, 2, {}, rect(0, 0, 100, 0), true, false, {50, 50}, {0},
         rect(0, 0, 100, 0)},
        {"fixed width of nothing keeps empty columns", 1, 2, {}, rect(0, 0, 0, 0), true, false, {0, 0}, {0},
         rect(0, 0, 0, 0)},
        {"fixed height gives the free height to the empty row", 2, 1, {{0, 0, 1, 1, 5, 10}}, rect(0, 0, 5, 60), false,
         true, {5}, {10, 50}, rect(0, 0, 5, 60)},
        {"a block over two columns halves its width", 1, 2, {{0, 0, 1, 2, 50, 8}}, rect(0, 0, 0, 0), false, false,
         {25, 25}, {8}, rect(0, -8, 50, 0)},
        {"a block over two rows halves its height", 2, 1, {{0, 0, 2, 1, 8, 40}}, rect(0, 0, 0, 0), false, false, {8},
         {20, 20}, rect(0, -40, 8, 0)},
        {"a later demand overwrites an earlier one on a shared slot", 1, 1,
         {{0, 0, 1, 1, 50, 50}, {0, 0, 1, 1, 10, 10}}, rect(0, 0, 0, 0), false, false, {10}, {10},
         rect(0, -10, 10, 0)},
        {"a block reaching past the grid demands only inside it", 1, 1, {{0, 0, 4294967295u, 4294967295u, 7, 7}},
         rect(0, 0, 0, 0), false, false, {7.0 / 4294967295.0}, {7.0 / 4294967295.0},
         rect(0, -7.0 / 4294967295.0, 7.0 / 4294967295.0, 0)},
        {"no rows or columns", 0, 0, {}, rect(3, 4, 10, 20), false, false, {}, {}, rect(3, 20, 3, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSizer sizer;
        sizer.reset(c.rows, c.columns);
        for (const Demand& d : c.demands) {
            sizer.demand(d.row, d.col, d.rowSpan, d.colSpan, d.width, d.height);
        }
        // fit changes the rectangle it is given, and the case is const, so it works on a copy.
        Rect2D area = c.area;
        sizer.fit(area, c.fixedWidth, c.fixedHeight);
        // The sizes must agree before the loop indexes both lists; on a mismatch ASSERT_EQ leaves
        // the whole test, skipping the cases that follow.
        ASSERT_EQ(sizer.columnWidths().size(), c.columnWidths.size());
        for (size_t i = 0; i < c.columnWidths.size(); ++i) {
            EXPECT_DOUBLE_EQ(sizer.columnWidths()[i], c.columnWidths[i]) << "column " << i;
        }
        ASSERT_EQ(sizer.rowHeights().size(), c.rowHeights.size());
        for (size_t i = 0; i < c.rowHeights.size(); ++i) {
            EXPECT_DOUBLE_EQ(sizer.rowHeights()[i], c.rowHeights[i]) << "row " << i;
        }
        expectRect(area, c.fittedArea.p0().x(), c.fittedArea.p0().y(), c.fittedArea.p2().x(), c.fittedArea.p2().y());
    }
}

TEST(Arrangement, CellAreasFromTheTopLeftCorner)
{
    GridSizer sizer;
    sizer.reset(2, 2);
    sizer.demand(0, 0, 1, 1, 10, 10);
    sizer.demand(0, 1, 1, 1, 20, 10);
    sizer.demand(1, 0, 1, 1, 30, 10);
    sizer.demand(1, 1, 1, 1, 5, 10);
    // The area starts with zero size at (0, 100). fit turns it into 0..50 by 80..100, and the cell
    // areas below are measured from that fitted rectangle.
    Rect2D area = rect(0, 100, 0, 100);
    sizer.fit(area, false, false);
    // Row 1, column 1 starts after the 30 wide column and below the 10 high row: left 30, top 100
    // - 10 = 90.
    expectRect(sizer.cellArea(area, 1, 1, 1, 1), 30, 80, 50, 90);
    expectRect(sizer.cellArea(area, 0, 0, 2, 2), 0, 80, 50, 100);
    expectRect(sizer.cellArea(area, 0, 1, 1, 1), 30, 90, 50, 100);
    // Tracks past the grid count as empty.
    expectRect(sizer.cellArea(area, 1, 1, 5, 5), 30, 80, 50, 90);
    // A start past the grid has all tracks before it, so the result is an empty rectangle at the
    // bottom-right corner (50, 80).
    expectRect(sizer.cellArea(area, 7, 7, 1, 1), 50, 80, 50, 80);
}

TEST(Arrangement, Overlaps)
{
    struct Case
    {
        const char* name;
        // Row, column, row span, column span. The end of a span is exclusive, so blocks that share
        // only an edge don't overlap. In the last case, start plus span in 32 bits would wrap to
        // 4294967293, below the start, and the overlap would be missed.
        Block a, b;
        bool expected;
    } cases[] = {
        {"same slot", {1, 1, 1, 1}, {1, 1, 1, 1}, true},
        {"block inside a block", {0, 0, 3, 3}, {1, 1, 1, 1}, true},
        {"touching sides", {0, 0, 1, 1}, {0, 1, 1, 1}, false},
        {"touching rows", {0, 0, 1, 2}, {1, 0, 1, 2}, false},
        {"empty span", {0, 0, 0, 1}, {0, 0, 1, 1}, false},
        {"spans at the 32-bit edge", {4294967294u, 0, 4294967295u, 1}, {4294967295u, 0, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlaps(c.a, c.b), c.expected);
        // Overlapping is symmetric, so the swapped order must give the same answer.
        EXPECT_EQ(overlaps(c.b, c.a), c.expected);
    }
}

TEST(Arrangement, Carving)
{
    struct Case
    {
        const char* name;
        // The region is the block being merged or split; the cell is one that may reach into or
        // out of it.
        Block cell, region;
        CarveMode mode;
        // Set in Merge mode for a cell that starts inside the region but not at its top-left slot.
        // Its parts outside the region still come back as strips.
        bool remove;
        unsigned int rowSpan, colSpan;
        // Parts of the old cell outside both the region and what the cell keeps, in the order
        // above, below, right. For a 3 x 3 cell around the slot (1, 1), the cell keeps column 0,
        // the slots above and below the region become 1 x 1 strips, and column 2 becomes one strip
        // of full height.
        std::vector<Block> strips;
    } cases[] = {
        {"merge target stays", {0, 0, 1, 1}, {0, 0, 2, 2}, CarveMode::Merge, false, 1, 1, {}},
        {"merged away", {1, 1, 1, 1}, {0, 0, 2, 2}, CarveMode::Merge, true, 1, 1, {}},
        {"split makes the cell 1 x 1", {0, 0, 2, 2}, {0, 0, 2, 2}, CarveMode::Split, false, 1, 1, {}},
        {"a cell starting above keeps its rows above; below and right become strips",
         {0, 1, 3, 2},
         {1, 1, 1, 1},
         CarveMode::Merge,
         false,
         1,
         1,
         {{2, 1, 1, 1}, {0, 2, 3, 1}}},
        {"a cell starting left and above keeps its columns left; top, bottom and right become strips",
         {0, 0, 3, 3},
         {1, 1, 1, 1},
         CarveMode::Merge,
         false,
         3,
         1,
         {{0, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 3, 1}}},
        {"a cell starting left within the region's rows", {1, 0, 1, 3}, {1, 1, 1, 1}, CarveMode::Split, false, 1, 1,
         {{1, 2, 1, 1}}},
        {"a cell starting inside reaching out is split", {1, 1, 2, 2}, {1, 1, 1, 1}, CarveMode::Split, false, 1, 1,
         {{2, 1, 1, 1}, {1, 2, 2, 1}}},
        {"a cell merged away leaves its outside part", {1, 2, 1, 2}, {0, 0, 2, 3}, CarveMode::Merge, true, 1, 2,
         {{1, 3, 1, 1}}},
        {"a target reaching out keeps its spans for the grid to set", {0, 0, 3, 3}, {0, 0, 2, 2}, CarveMode::Merge,
         false, 3, 3, {{2, 0, 1, 2}, {0, 2, 3, 1}}},
        {"a span at the 32-bit edge does not wrap", {0, 0, 1, 4294967295u}, {0, 0, 1, 1}, CarveMode::Merge, false, 1,
         4294967295u, {{0, 1, 1, 4294967294u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Carving carving = carve(c.cell, c.region, c.mode);
        EXPECT_EQ(carving.remove, c.remove);
        EXPECT_EQ(carving.rowSpan, c.rowSpan);
        EXPECT_EQ(carving.colSpan, c.colSpan);
        ASSERT_EQ(carving.stripCount, c.strips.size());
        // The order of the strips is part of what is checked, as they are compared index by index.
        for (unsigned int i = 0; i < carving.stripCount; ++i) {
            EXPECT_EQ(carving.strips[i], c.strips[i]) << "strip " << i;
        }
    }
}
