/*
 * Checks how a grid divides its area into rows and columns, keeps its cell list in step with its
 * slots and places the children of its cells. Tests set a grid up, often through sized, change it,
 * and compare the text from layoutOf or the resulting rectangles with expected values. The y axis
 * points up, so row 0 lies at the top of the area. There are two lookups: cell(row, col) goes by
 * slot, so a merged cell answers for its covered slots, while cell(i) goes by position in the
 * list. The last test records drawing calls instead of painting.
 */
#include "layouts/grid.h"
#include "layouttestnodes.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/jsonreaders.h"
#include "gl/primitiverenderer.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lyr::layouts;
using layoutstest::BoxNode;
using lyr::Point2D;
using lyr::Rect2D;

namespace
{

// "row,col rowSpan x colSpan" of every cell in list order.
std::vector<std::string> layoutOf(const Grid& grid)
{
    // The loop goes by list index, so a merged cell gives one entry however many slots it covers,
    // and the expected texts also fix the order of the list.
    std::vector<std::string> out;
    for (unsigned int i = 0; i < grid.allocatedCellCount(); ++i) {
        const Cell* c = grid.cell(i);
        out.push_back(std::to_string(c->Row) + "," + std::to_string(c->Col) + " " + std::to_string(c->rowSpan()) +
                      "x" + std::to_string(c->colSpan()));
    }
    return out;
}

// On a new grid setRows makes no cells, because there are still 0 columns; they appear when
// setColumns runs.
void sized(Grid& grid, unsigned int rows, unsigned int columns)
{
    grid.setRows(rows);
    grid.setColumns(columns);
}

picojson::value parse(const std::string& text)
{
    std::string error;
    // A gtest ASSERT needs a function that returns void, so a parse error is recorded with EXPECT
    // and the caller goes on with whatever value came back.
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_EQ(error, "") << text;
    return value;
}

} // namespace

TEST(Grid, NewGrid)
{
    Grid grid;
    EXPECT_EQ(grid.rows(), 0u);
    EXPECT_EQ(grid.columns(), 0u);
    EXPECT_EQ(grid.allocatedCellCount(), 0u);
    EXPECT_EQ(grid.renderColor(), lyr::AColor(255, 0, 0, 0));
    EXPECT_FALSE(grid.fixedWidth());
    EXPECT_FALSE(grid.fixedHeight());
    // With 0 rows and 0 columns there is no slot to cover, so an empty cell list counts as valid.
    EXPECT_TRUE(grid.validate());
    EXPECT_TRUE(grid.isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(grid.isInstanceOf("lyr::layouts::Grid"));
    EXPECT_EQ(grid.serializableName(), "lyr::layouts::Grid");
    // Copying and assigning compile but throw at run time, so a function taking a grid by value
    // would build and then fail when called.
    EXPECT_THROW(Grid copy(grid), std::runtime_error);
    Grid other;
    EXPECT_THROW(other = grid, std::runtime_error);
}

TEST(Grid, TwoByTwoTakesTheSizeOfItsContent)
{
    Grid grid;
    // The area starts without any size. Its left edge 0 and top edge 100 are the anchor from which
    // the content spreads right and down.
    grid.setArea(Rect2D(0, 100, 0, 100));
    sized(grid, 2, 2);
    const double widths[2][2] = {{10, 20}, {30, 5}};
    for (unsigned int r = 0; r < 2; ++r) {
        for (unsigned int c = 0; c < 2; ++c) {
            // Passing false leaves the grid's layout to the single update below. A column takes
            // its widest cell, max(10, 30) = 30 and max(20, 5) = 20, together 50. Two rows of 10
            // make 20, hence the bottom edge at 100 - 20 = 80.
            grid.cell(r, c)->setWidth(LengthValue(LU_Pixels, widths[r][c]), false);
            grid.cell(r, c)->setHeight(LengthValue(LU_Pixels, 10), false);
        }
    }
    grid.update();
    EXPECT_EQ(grid.area(), Rect2D(0, 80, 50, 100));
    EXPECT_EQ(grid.cell(1, 1)->AssignedArea, Rect2D(30, 80, 50, 90));
    EXPECT_EQ(grid.cell(0, 0)->AssignedArea, Rect2D(0, 90, 30, 100));
}

// A cell's percent width counts only in a grid of fixed width; the column that demands nothing
// takes the rest.
TEST(Grid, PercentWidths)
{
    Grid grid;
    grid.setArea(Rect2D(0, 0, 200, 10));
    sized(grid, 1, 2);
    grid.cell(0, 0)->setWidth(LengthValue(LU_Percents, 50), false);
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->computedSize().width, 0);
    grid.setFixedWidth(true);
    // A grid of free width takes the width of its content when it updates, so the 200 is set again
    // for the 50 percent to be measured against.
    grid.setArea(Rect2D(0, 0, 200, 10));
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->computedSize().width, 100);
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->AssignedArea.width(), 100);
    // The columns now ask for 100 and 25 and none is left to take the rest, so both are stretched
    // by 200 / 125 = 1.6, to 160 and 40.
    grid.cell(0, 1)->setWidth(LengthValue(LU_Pixels, 25));
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->AssignedArea.width(), 160);
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->AssignedArea.width(), 40);
}

TEST(Grid, CellsLayTheirChildrenOutOnUpdate)
{
    // The node starts far outside the grid, so its final position can only come from the layout.
    BoxNode node(500, 500, 10, 10);
    Grid grid;
    grid.setFixedWidth(true);
    grid.setFixedHeight(true);
    grid.setArea(Rect2D(0, 0, 100, 100));
    sized(grid, 2, 2);
    // addChild updates the grid by itself here; no update call follows. Row 1 is the bottom strip
    // from y 0 to 10, which is why the node's top is 10.
    grid.cell(1, 1)->addChild(&node);
    // The node's column and row are 10 wide and high; the empty ones take the rest of the area.
    EXPECT_EQ(grid.cell(1, 1)->AssignedArea, Rect2D(90, 0, 100, 10));
    EXPECT_DOUBLE_EQ(node.left(), 90);
    EXPECT_DOUBLE_EQ(node.top(), 10);
    EXPECT_EQ(grid.cell(0, 0)->AssignedArea, Rect2D(0, 10, 90, 100));
}

// Updating the cell alone keeps the grid's tracks; the grid's update then resizes them.
TEST(Grid, CellChangeWithoutNotifyLaysOutOnlyTheCell)
{
    Grid grid;
    sized(grid, 1, 2);
    grid.cell(0, 0)->setWidth(LengthValue(LU_Pixels, 10));
    grid.cell(0, 1)->setWidth(LengthValue(LU_Pixels, 10));
    // With false the first column stays 10 wide and the second cell still starts at 10. The later
    // call passes the same 40 again and must reach the grid all the same: returning early on an
    // unchanged width would leave the second cell where it is.
    grid.cell(0, 0)->setWidth(LengthValue(LU_Pixels, 40), false);
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->AssignedArea.p0().x(), 10);
    grid.cell(0, 0)->setWidth(LengthValue(LU_Pixels, 40));
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->AssignedArea.p0().x(), 40);
}

TEST(Grid, MergeMovesChildrenInCellOrder)
{
    // Declared before the grid, so the nodes outlive the cells that point to them.
    BoxNode a, b, c, d, e;
    Grid grid;
    sized(grid, 2, 2);
    // The children are added from the last slot to the first, so the order checked after the merge
    // comes from the slots: a from (0,0), b and e from (0,1) in the order they were added, c from
    // (1,0) and d from (1,1).
    grid.cell(1, 1)->addChild(&d);
    grid.cell(1, 0)->addChild(&c);
    grid.cell(0, 1)->addChild(&b);
    grid.cell(0, 1)->addChild(&e);
    grid.cell(0, 0)->addChild(&a);

    ASSERT_TRUE(grid.merge(0, 0, 2, 2));
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,0 2x2"}));
    EXPECT_EQ(grid.cell(1, 1), grid.cell(0, 0));
    EXPECT_EQ(grid.cell(0, 0)->children(), (lyr::Vector<lyr::SceneNode*>{&a, &b, &e, &c, &d}));
    EXPECT_TRUE(grid.validate());

    // A split does not undo a merge: the four single cells return, but all 5 children stay with
    // the top-left one.
    ASSERT_TRUE(grid.split(0, 0, 2, 2));
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,0 1x1", "0,1 1x1", "1,0 1x1", "1,1 1x1"}));
    EXPECT_EQ(grid.cell(0, 0)->childrenCount(), 5u);
    EXPECT_EQ(grid.cell(0, 1)->childrenCount(), 0u);
    EXPECT_EQ(grid.cell(1, 1)->childrenCount(), 0u);
    EXPECT_TRUE(grid.validate());
}

// Merging a block whose top-left slot lies under a merged cell that starts above it: a new cell
// at the block's corner; the old cell keeps its rows above; below and right become new cells.
TEST(Grid, MergeCarvesACellStartingAbove)
{
    BoxNode kept;
    Grid grid;
    sized(grid, 3, 3);
    ASSERT_TRUE(grid.merge(0, 1, 3, 2));
    grid.cell(0, 1)->addChild(&kept);
    const Cell* old = grid.cell(0, 1);
    // The block is cut out of a cell covering rows 0 to 2 of columns 1 and 2. Column 2 keeps its
    // full height as one 3x1 cell, while column 1 falls into the shortened old cell, the new block
    // and the piece below it. The slots still add up: 3 + 1 + 1 + 1 = 6.
    ASSERT_TRUE(grid.merge(1, 1, 1, 1));
    EXPECT_EQ(layoutOf(grid),
              (std::vector<std::string>{"0,0 1x1", "0,1 1x1", "0,2 3x1", "1,0 1x1", "1,1 1x1", "2,0 1x1", "2,1 1x1"}));
    EXPECT_EQ(grid.cell(0, 1), old);
    EXPECT_EQ(grid.cell(0, 1)->child(0), &kept);
    EXPECT_EQ(grid.cell(1, 1)->childrenCount(), 0u);
    EXPECT_EQ(grid.cell(2, 2), grid.cell(0, 2));
    EXPECT_TRUE(grid.validate());

    // Merging across the carved pieces joins them again.
    ASSERT_TRUE(grid.merge(0, 1, 3, 2));
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,0 1x1", "0,1 3x2", "1,0 1x1", "2,0 1x1"}));
    // The cell that already starts at the block's top-left slot is enlarged, not replaced, so the
    // pointer taken before both merges still matches.
    EXPECT_EQ(grid.cell(0, 1), old);
    EXPECT_TRUE(grid.validate());
}

TEST(Grid, SplitAPartOfAMergedCell)
{
    Grid grid;
    sized(grid, 3, 3);
    ASSERT_TRUE(grid.merge(0, 0, 3, 3));
    // Columns 0 and 2 become full-height 3x1 strips and column 1 becomes three single cells, so 5
    // cells cover the 9 slots.
    ASSERT_TRUE(grid.split(1, 1, 1, 1));
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,0 3x1", "0,1 1x1", "0,2 3x1", "1,1 1x1", "2,1 1x1"}));
    EXPECT_TRUE(grid.validate());
}

TEST(Grid, BlocksPastTheGridAreRefused)
{
    struct Case
    {
        const char* name;
        // In the last case 1 + 4294967295 wraps to 0 in 32 bits, so comparing start plus span with
        // the 2 rows would let the block through.
        unsigned int row, column, rowSpan, columnSpan;
    } cases[] = {
        {"past the last row", 1, 1, 2, 1},
        {"past the last column", 0, 1, 1, 2},
        {"empty row span", 0, 0, 0, 1},
        {"empty column span", 0, 0, 1, 0},
        {"start past the grid", 2, 0, 1, 1},
        {"spans that wrap in 32 bits", 1, 1, 4294967295u, 4294967295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        sized(grid, 2, 2);
        // A refused call must not leave a half-made change, so the list is compared with this copy
        // after both calls.
        const std::vector<std::string> before = layoutOf(grid);
        EXPECT_FALSE(grid.merge(c.row, c.column, c.rowSpan, c.columnSpan));
        EXPECT_FALSE(grid.split(c.row, c.column, c.rowSpan, c.columnSpan));
        EXPECT_EQ(layoutOf(grid), before);
    }
}

TEST(Grid, ChangingTheNumberOfRowsAndColumns)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get their grid
        // as an argument.
        void (*change)(Grid&);
        std::vector<std::string> expected;
    } cases[] = {
        {"3 rows to 2 trims a cell spanning rows 1 and 2",
         [](Grid& g) {
             // The merged cell covers rows 1 and 2. When row 2 goes, its span drops from 2 to 1
             // and its slot in row 1 stays covered.
             sized(g, 3, 2);
             g.merge(1, 0, 2, 1);
             g.setRows(2);
         },
         {"0,0 1x1", "0,1 1x1", "1,0 1x1", "1,1 1x1"}},
        {"3 columns to 1 trims a merged row and deletes the rest",
         [](Grid& g) {
             // The cell over columns 0 to 2 is cut back to column 0, while the cells of row 1 in
             // columns 1 and 2 lie wholly outside and go.
             sized(g, 2, 3);
             g.merge(0, 0, 1, 3);
             g.setColumns(1);
         },
         {"0,0 1x1", "1,0 1x1"}},
        {"more columns add cells", [](Grid& g) {
             sized(g, 1, 1);
             g.setColumns(3);
         }, {"0,0 1x1", "0,1 1x1", "0,2 1x1"}},
        {"0 rows delete every cell",
         [](Grid& g) {
             // Even a cell that starts in row 0 has no row left to keep, so it is deleted instead
             // of trimmed.
             sized(g, 2, 2);
             g.merge(0, 0, 2, 2);
             g.setRows(0);
         },
         {}},
        {"rows without columns make no cells", [](Grid& g) { g.setRows(4); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        c.change(grid);
        EXPECT_EQ(layoutOf(grid), c.expected);
        EXPECT_TRUE(grid.validate());
    }
}

TEST(Grid, CellRecordsExpireWithTheirCells)
{
    // Handing a grid its own cells back through setCells builds new ones, so the old records end
    // although the layout is the same. A refused merge ends none.
    struct Case
    {
        const char* name;
        void (*change)(Grid&);
        // Whether the records of the cells at (0,0), (0,1), (1,0), (1,1) of a 2x2 grid live afterwards.
        std::vector<bool> alive;
    } cases[] = {
        {"same rows", [](Grid& g) { g.setRows(2); }, {true, true, true, true}},
        {"one row less", [](Grid& g) { g.setRows(1); }, {true, true, false, false}},
        {"merge keeps the top-left cell", [](Grid& g) { g.merge(0, 0, 2, 1); }, {true, true, false, true}},
        {"refused merge", [](Grid& g) { g.merge(1, 1, 2, 2); }, {true, true, true, true}},
        {"new cells", [](Grid& g) { g.setCells(g.cells()); }, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        sized(grid, 2, 2);
        // A weak_ptr does not keep a record alive, so looking at it later shows whether the cell's
        // record has gone.
        std::vector<std::weak_ptr<const void>> records;
        for (unsigned int i = 0; i < 4; ++i) {
            // i / 2 and i % 2 walk the slots row by row, 0 to 3 giving (0,0), (0,1), (1,0) and
            // (1,1), the order of the flags in alive.
            records.push_back(grid.cell(i / 2, i % 2)->liveness());
        }
        c.change(grid);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(!records[i].expired(), c.alive[i]) << "cell " << i;
        }
    }
    // Declared outside the block so that it can be asked after the grid has been destroyed.
    std::weak_ptr<const void> record;
    {
        Grid grid;
        sized(grid, 1, 1);
        record = grid.cell(0, 0)->liveness();
        EXPECT_FALSE(record.expired());
    }
    EXPECT_TRUE(record.expired());
}

TEST(Grid, SameNumberOfRowsDoesNotUpdate)
{
    BoxNode node(0, 0, 10, 10);
    Grid grid;
    sized(grid, 1, 1);
    grid.cell(0, 0)->addChild(&node);
    // The node is pushed out of its cell, so a layout run would have to move it back. Clearing
    // moves afterwards drops what the setup itself counted.
    node.moveBy(Point2D(1000, 0));
    node.moves = 0;
    grid.setRows(1);
    grid.setColumns(1);
    EXPECT_EQ(node.moves, 0);
}

TEST(Grid, HugeSizesAreRefused)
{
    Grid grid;
    sized(grid, 2, 2);
    // Both numbers fit in an unsigned int, so the type does not stop them: 2 rows of 2000000
    // columns would already be 4000000 cells. After a refusal the old size and cells remain.
    grid.setRows(4000000000u);
    grid.setColumns(2000000u);
    EXPECT_EQ(grid.rows(), 2u);
    EXPECT_EQ(grid.columns(), 2u);
    EXPECT_EQ(grid.allocatedCellCount(), 4u);
}

TEST(Grid, LookupsOutsideTheGrid)
{
    Grid grid;
    sized(grid, 2, 3);
    EXPECT_NE(grid.cell(1, 2), nullptr);
    EXPECT_EQ(grid.cell(0, 3), nullptr);
    EXPECT_EQ(grid.cell(2, 0), nullptr);
    // List positions run from 0 to 5 for the 6 unmerged cells, so 6 is the first one past the end,
    // and 5 is row 1 * 3 + column 2.
    EXPECT_EQ(grid.cell(6), nullptr);
    EXPECT_EQ(grid.cell(5), grid.cell(1, 2));
}

TEST(Grid, DefaultPaddings)
{
    Grid grid;
    sized(grid, 1, 1);
    // With false only the default changes: the existing cell keeps 0, and the cell that
    // setColumns(2) makes picks up the 5.
    grid.setPaddingTop(5, false);
    EXPECT_DOUBLE_EQ(grid.paddingTop(), 5);
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->paddingTop(), 0);
    grid.setColumns(2);
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->paddingTop(), 5);

    BoxNode node(0, 0, 10, 10);
    grid.cell(0, 0)->addChild(&node);
    // With true the padding is also written into the existing cells, and the first column becomes
    // 3 + 10 = 13 wide.
    grid.setPaddingLeft(3, true);
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->paddingLeft(), 3);
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->paddingLeft(), 3);
    // The grid updated: the first column holds the node and both left paddings.
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->AssignedArea.width(), 13);

    // Has the effect of a padding setter called with false: the existing cell keeps its 0.
    grid.setDefaultPaddingRight(9);
    EXPECT_DOUBLE_EQ(grid.paddingRight(), 9);
    EXPECT_DOUBLE_EQ(grid.cell(0, 0)->paddingRight(), 0);
}

TEST(Grid, FindAndChildren)
{
    BoxNode shared, only;
    Grid grid;
    sized(grid, 1, 3);
    grid.cell(0, 0)->addChild(&shared);
    grid.cell(0, 1)->addChild(&only);
    grid.cell(0, 2)->addChild(42ull);
    // The id goes in ahead of the second use of shared, which therefore sits in cell 0 at position
    // 0 and in cell 2 at position 1. find answers with cell index and child index, and the
    // expected 2,1 shows that the later place wins.
    grid.cell(0, 2)->addChild(&shared);
    ASSERT_TRUE(grid.find(&shared).exists());
    EXPECT_EQ(grid.find(&shared).value(), (lyr::Pair<unsigned int, unsigned int>{2, 1}));
    EXPECT_EQ(grid.find(&only).value(), (lyr::Pair<unsigned int, unsigned int>{1, 0}));
    EXPECT_EQ(grid.find(42ull).value(), (lyr::Pair<unsigned int, unsigned int>{2, 0}));
    EXPECT_FALSE(grid.find(43ull).exists());
    // The grid is in no database, so the child known only by id 42 comes out as nullptr. In the
    // list of ids it is the other way round: the nodes given by pointer show 0.
    EXPECT_EQ(grid.children(), (lyr::Vector<lyr::SceneNode*>{&shared, &only, nullptr, &shared}));
    EXPECT_EQ(grid.childrenMajorIds(), (lyr::Vector<unsigned long long>{0, 0, 42, 0}));
}

TEST(Grid, SetCellsReplacesOnlyAValidGrid)
{
    Grid grid;
    sized(grid, 1, 2);
    SerializableCell left;
    left.col = 0;
    SerializableCell right;
    right.col = 1;
    right.width = LengthValue(LU_Pixels, 30);

    // Two cells on (0,0) leave slot (0,1) uncovered, and so does the single cell in the next call.
    // Each list is refused as a whole and the two earlier cells stay.
    grid.setCells(lyr::Vector<SerializableCell>{left, left});
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,0 1x1", "0,1 1x1"}));
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->width().value, 0);
    grid.setCells(lyr::Vector<SerializableCell>{left});
    EXPECT_EQ(grid.allocatedCellCount(), 2u);

    // An accepted list keeps the order it was given in and is not sorted by slot, so index 0 is
    // the cell at (0,1).
    grid.setCells(lyr::Vector<SerializableCell>{right, left});
    EXPECT_EQ(layoutOf(grid), (std::vector<std::string>{"0,1 1x1", "0,0 1x1"}));
    EXPECT_EQ(grid.cell(0, 1), grid.cell(0u));
    // Updated: the right column is 30 wide.
    EXPECT_DOUBLE_EQ(grid.cell(0, 1)->AssignedArea.width(), 30);
    // The new cells must point back to this grid, because a change made on a cell has to reach it
    // for the columns to be resized.
    EXPECT_EQ(grid.cell(0, 1)->grid(), &grid);
}

TEST(Grid, SetTableGivesCellsTheDatabase)
{
    lyr::db::Database db;
    lyr::db::Table* nodes = new lyr::db::Table();
    lyr::db::Table* layouts = new lyr::db::Table();
    db.addTable("scenenodes", nodes);
    db.addTable("layouts", layouts);
    BoxNode* stored = new BoxNode(0, 0, 5, 5);
    // The node enters its table first, so that it has a major id for the cell to refer to.
    nodes->add(stored);

    Grid* grid = new Grid();
    sized(*grid, 1, 1);
    // The grid is in no table yet, so the cell cannot look the id up and child(0) is null. Adding
    // the grid to a table passes the database on to its cells, and the same id then resolves
    // without another addChild.
    grid->cell(0, 0)->addChild(stored->majorId());
    EXPECT_EQ(grid->cell(0, 0)->child(0), nullptr);
    layouts->add(grid);
    EXPECT_EQ(grid->cell(0, 0)->database(), &db);
    EXPECT_EQ(grid->cell(0, 0)->child(0), stored);
    // Cells made later need the database too, or ids added to them would not resolve.
    grid->setColumns(2);
    EXPECT_EQ(grid->cell(0, 1)->database(), &db);
}

TEST(Grid, MoveByMovesEverything)
{
    BoxNode node(0, 0, 10, 10);
    Grid grid;
    sized(grid, 1, 1);
    grid.cell(0, 0)->addChild(&node);
    // A grid inside its own cell moves once.
    grid.cell(0, 0)->addChild(&grid, false);
    const Rect2D area = grid.area();
    const Rect2D cellArea = grid.cell(0, 0)->AssignedArea;
    const double left = node.left();
    // The move passes from the grid to its cells and their children, where it meets the grid
    // again. A second shift would add up to (10, 14) instead of (5, 7).
    grid.moveBy(Point2D(5, 7));
    Rect2D moved = area;
    lyr::moveBy(Point2D(5, 7), moved);
    EXPECT_EQ(grid.area(), moved);
    moved = cellArea;
    lyr::moveBy(Point2D(5, 7), moved);
    EXPECT_EQ(grid.cell(0, 0)->AssignedArea, moved);
    EXPECT_DOUBLE_EQ(node.left(), left + 5);

    lyr::Vector<Rect2D> regions;
    // The grid reports its whole area as one region, not one region for each cell.
    grid.regions(regions);
    EXPECT_EQ(regions, (lyr::Vector<Rect2D>{grid.area()}));
}

// load reads without updating: the cells keep their stored rectangles.
TEST(Grid, LoadKeepsStoredRectangles)
{
    const std::string json = R"({"type": "lyr::layouts::Grid", "majorid": 1, "minorid": 0, "name": "g",
        "active": true, "visible": true, "scene": 0, "layer": 0,
        "area": "0;0;100;50", "rows": 1, "columns": 2, "padding_top": 1, "padding_bottom": 2,
        "padding_left": 3, "padding_right": 4, "fixed_width": true, "fixed_height": false,
        "render_color": {"r": 0, "g": 255, "b": 0, "a": 0},
        "cells": [
          {"width": {"unit": 0, "value": 0}, "height": {"unit": 0, "value": 0}, "row_span": 1, "col_span": 1,
           "valign": 1, "halign": 1, "children": [], "stacking_type": 0, "padding_top": 0,
           "padding_bottom": 0, "padding_left": 0, "padding_right": 0, "assigned_area": "7;7;1;1",
           "row": 0, "col": 0},
          {"width": {"unit": 1, "value": 10}, "height": {"unit": 0, "value": 0}, "row_span": 1,
           "col_span": 1, "valign": 1, "halign": 1, "children": [5], "stacking_type": 0, "padding_top": 0,
           "padding_bottom": 0, "padding_left": 0, "padding_right": 0, "assigned_area": "9;9;2;2",
           "row": 0, "col": 1}]})";
    // A stored rectangle is a corner followed by width and height: 7;7;1;1 reads as (7, 7) to (8,
    // 8) and 9;9;2;2 as (9, 9) to (11, 11). Neither fits a layout of the 100 x 50 area, so an
    // update during loading would show.
    Grid grid;
    ASSERT_TRUE(grid.load(parse(json)));
    EXPECT_EQ(grid.rows(), 1u);
    EXPECT_EQ(grid.columns(), 2u);
    EXPECT_TRUE(grid.fixedWidth());
    EXPECT_DOUBLE_EQ(grid.paddingRight(), 4);
    EXPECT_EQ(grid.renderColor(), lyr::AColor(0, 255, 0, 0));
    EXPECT_EQ(grid.area(), Rect2D(0, 0, 100, 50));
    ASSERT_EQ(grid.allocatedCellCount(), 2u);
    EXPECT_EQ(grid.cell(0, 0)->AssignedArea, Rect2D(7, 7, 8, 8));
    EXPECT_EQ(grid.cell(0, 1)->AssignedArea, Rect2D(9, 9, 11, 11));
    EXPECT_EQ(grid.cell(0, 1)->childrenMajorIds(), (lyr::Vector<unsigned long long>{5}));

    picojson::value saved;
    grid.save(saved);
    for (const char* key : {"area", "rows", "columns", "padding_top", "padding_bottom", "padding_left",
                            "padding_right", "fixed_width", "fixed_height", "render_color", "cells"}) {
        EXPECT_TRUE(saved.contains(key)) << key;
    }
    Grid again;
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.cells().size(), 2u);
    EXPECT_EQ(again.cell(0, 1)->AssignedArea, Rect2D(9, 9, 11, 11));

    // The width is fixed at 100: the right column asks for 10 and the left one takes the other 90.
    // The height is free and no cell demands any, so the row collapses onto the top edge at 50.
    grid.update();
    EXPECT_EQ(grid.cell(0, 1)->AssignedArea, Rect2D(90, 50, 100, 50));
}

TEST(Grid, FailedLoadKeepsWhatWasRead)
{
    struct Case
    {
        const char* name;
        const char* rows;
        const char* cells;
    } cases[] = {
        {"a slot without a cell", "2", R"([{"row": 0, "col": 0}])"},
        {"two cells on one slot", "1", R"([{"row": 0, "col": 0}, {"row": 0, "col": 0}])"},
        {"a cell reaching past the grid", "1", R"([{"row": 0, "col": 0, "row_span": 2}])"},
        {"a huge number of rows", "4000000000", R"([{"row": 0, "col": 0}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picojson::value cells = parse(c.cells);
        for (picojson::value& cell : cells.get<picojson::array>()) {
            // This is a reference into cells, so the members added here end up in the serialized
            // text below.
            picojson::object& members = cell.get<picojson::object>();
            const picojson::value defaults = parse(R"({"width": {"unit": 0, "value": 0},
                "height": {"unit": 0, "value": 0}, "row_span": 1, "col_span": 1, "valign": 1, "halign": 1,
                "children": [], "stacking_type": 0, "padding_top": 0, "padding_bottom": 0, "padding_left": 0,
                "padding_right": 0, "assigned_area": "0;0;1;1"})");
            for (const auto& [key, value] : defaults.get<picojson::object>()) {
                // emplace leaves an existing key alone, so the row_span of 2 in one case is not
                // overwritten by the default of 1.
                members.emplace(key, value);
            }
        }
        const std::string json = std::string(R"({"majorid": 1, "minorid": 0, "name": "g", "active": true,
            "visible": true, "scene": 0, "layer": 0, "area": "0;0;100;50", "rows": )") +
                                 c.rows + R"(, "columns": 1, "padding_top": 0, "padding_bottom": 0,
            "padding_left": 0, "padding_right": 0, "fixed_width": false, "fixed_height": false,
            "render_color": {"r": 0, "g": 0, "b": 0, "a": 0}, "cells": )" +
                                 cells.serialize() + "}";
        Grid grid;
        sized(grid, 1, 1);
        EXPECT_FALSE(grid.load(parse(json)));
        // The load fails, yet the cells it read have replaced the one set up before, as the case
        // with two cells on one slot shows. The list may then disagree with the slots.
        EXPECT_EQ(grid.allocatedCellCount(), cells.get<picojson::array>().size());
        // Lookups and updates stay safe on what was read.
        grid.cell(0, 0);
        // Nothing is compared from here on; the calls have to return even when a slot is empty,
        // shared by two cells or overrun by a span.
        grid.update();
        grid.setRows(1);
    }
}

TEST(Grid, LoadWithAMissingKeyFails)
{
    // The object ends after columns, so the paddings, fixed flags, colour and cells are absent.
    // Having 0 rows and columns does not excuse the missing cell list.
    Grid grid;
    EXPECT_FALSE(grid.load(parse(R"({"majorid": 1, "minorid": 0, "name": "g", "active": true, "visible": true,
        "scene": 0, "layer": 0, "area": "0;0;1;1", "rows": 0, "columns": 0})")));
}

namespace
{

// Takes the place of real drawing by appending each rectangle, in call order, to a vector of the
// test. It holds a bare pointer, so that vector has to outlive it.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    struct Call
    {
        Rect2D rect;
        lyr::AColor color;
    };

    explicit RecordingPrimitives(std::vector<Call>* calls) : m_calls(calls) {}
    void rectangle(lyr::SceneBase*, const Rect2D& rect, const lyr::AColor& color, lyr::ShaderFunction*) override
    {
        m_calls->push_back({rect, color});
    }

private:
    std::vector<Call>* m_calls;
};

} // namespace

// The outline pass draws every distinct cell once, in slot order, merged cells included; without a
// renderer it draws nothing.
TEST(Grid, OutlinesAreDrawnOncePerCell)
{
    // Declared before the renderer and therefore destroyed after it, since the recorder writes
    // through a pointer to this vector.
    std::vector<RecordingPrimitives::Call> calls;
    lyr::Renderer renderer;
    renderer.setPrimitiveRenderer(new RecordingPrimitives(&calls));
    Grid grid;
    grid.setFixedWidth(true);
    grid.setFixedHeight(true);
    grid.setArea(Rect2D(0, 0, 300, 200));
    sized(grid, 2, 3);
    ASSERT_TRUE(grid.merge(0, 0, 2, 2));
    grid.render();
    EXPECT_TRUE(calls.empty());

    // The grid gets its renderer through this call, so the same render that recorded nothing above
    // now draws.
    grid.setTreeName(&renderer, "unused");
    EXPECT_EQ(grid.renderer(), &renderer);
    grid.render();
    ASSERT_EQ(calls.size(), 3u);
    // Empty columns and rows share the fixed area evenly, 300 / 3 and 200 / 2, so a slot is 100 x
    // 100. The merged cell spans two of them each way, and the cells of column 2 follow from the
    // top down.
    EXPECT_EQ(calls[0].rect, Rect2D(0, 0, 200, 200));
    EXPECT_EQ(calls[1].rect, Rect2D(200, 100, 300, 200));
    EXPECT_EQ(calls[2].rect, Rect2D(200, 0, 300, 100));
    EXPECT_EQ(calls[0].color, lyr::AColor(255, 0, 0, 0));

    calls.clear();
    // The colour passed in replaces the grid's own for this pass. Marks left by the first pass
    // must not stop the second, so three calls are expected again.
    grid.renderWithColor(lyr::AColor(1, 2, 3, 4));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].color, lyr::AColor(1, 2, 3, 4));
    EXPECT_TRUE(grid.cell(0, 0)->Rendered);
}
