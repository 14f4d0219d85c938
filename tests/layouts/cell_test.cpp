/*
 * Exercises a single cell, mostly without an owning grid: its child list, the placing of children
 * inside the assigned area, its measured sizes, its records and its named properties. Box nodes
 * stand in for drawn content; they expose their rectangles and count how often they are moved,
 * which shows whether a change caused a new layout. Most tests pass false as the last argument of
 * a change, so the cell lays itself out at once, and therefore set the assigned area before adding
 * children. Children may be given as nodes or as major ids, and the later tests follow how each
 * kind resolves as databases and tables change.
 */
#include "layouts/cell.h"
#include "layouts/grid.h"
#include "layouttestnodes.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lyr::layouts;
using layoutstest::BoxNode;
using lyr::Point2D;
using lyr::Rect2D;

namespace
{

Rect2D area(double left, double bottom, double right, double top)
{
    return Rect2D(left, bottom, right, top);
}

// Passing false makes each setter lay out the cell itself instead of asking a grid. Children added
// afterwards are placed with these paddings.
void setPaddings(Cell& cell, double padding)
{
    cell.setPaddingTop(padding, false);
    cell.setPaddingBottom(padding, false);
    cell.setPaddingLeft(padding, false);
    cell.setPaddingRight(padding, false);
}

} // namespace

TEST(Cell, NewCellDefaults)
{
    Cell cell;
    EXPECT_EQ(cell.width(), LengthValue(LU_Auto, 0));
    EXPECT_EQ(cell.height(), LengthValue(LU_Auto, 0));
    // A default LengthValue is zero pixels, so the automatic width and height above have to be set
    // by the cell and do not come from the length type.
    EXPECT_EQ(LengthValue(), LengthValue(LU_Pixels, 0));
    EXPECT_EQ(cell.rowSpan(), 1u);
    EXPECT_EQ(cell.colSpan(), 1u);
    EXPECT_EQ(cell.verticalAlignment(), LVA_Middle);
    EXPECT_EQ(cell.horizontalAlignment(), LHA_Middle);
    EXPECT_EQ(cell.stackingType(), LST_Horizontal);
    EXPECT_EQ(cell.grid(), nullptr);
    EXPECT_EQ(cell.database(), nullptr);
    EXPECT_EQ(cell.childrenCount(), 0u);
    EXPECT_FALSE(cell.Rendered);
}

TEST(Cell, CopyingIsRefused)
{
    Cell cell;
    // The exception is caught by hand because its message is checked too; if the copy succeeds,
    // FAIL ends the test.
    try {
        Cell copy(cell);
        FAIL() << "copied";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
    Cell other;
    EXPECT_THROW(other = cell, std::runtime_error);
}

// Children of 30 x 10 and 50 x 20, paddings 5, area left 0 and top 100, aligned left and top.
TEST(Cell, StacksChildrenAndMeasuresThem)
{
    struct Case
    {
        const char* name;
        StackingType stacking;
        double preferredWidth, preferredHeight;
        double firstLeft, firstTop, secondLeft, secondTop;
    } cases[] = {
        {"side by side", LST_Horizontal, 90, 30, 5, 95, 35, 95},
        {"one under another", LST_Vertical, 60, 40, 5, 95, 5, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are left, bottom, width and height. Both boxes start outside the area, so
        // the expected edges can only come from a real move.
        BoxNode first(500, 500, 30, 10);
        BoxNode second(-70, -70, 50, 20);
        Cell cell;
        cell.AssignedArea = area(0, 0, 200, 100);
        setPaddings(cell, 5);
        cell.setHorizontalAlignment(LHA_Left, false);
        cell.setVerticalAlignment(LVA_Top, false);
        cell.setStackingType(c.stacking, false);
        // Each addition lays out all children again. The first box is placed alone and then once
        // more together with the second, so repeated layouts must not add up their offsets.
        cell.addChild(&first, false);
        cell.addChild(&second, false);

        // Measuring uses the sizes of the children plus the paddings, not the assigned area: 30 +
        // 50 + 10 = 90 wide side by side, although the area is 200 wide.
        const lyr::Size2D preferred = cell.preferredSize();
        EXPECT_DOUBLE_EQ(preferred.width, c.preferredWidth);
        EXPECT_DOUBLE_EQ(preferred.height, c.preferredHeight);
        EXPECT_DOUBLE_EQ(first.left(), c.firstLeft);
        EXPECT_DOUBLE_EQ(first.top(), c.firstTop);
        EXPECT_DOUBLE_EQ(second.left(), c.secondLeft);
        EXPECT_DOUBLE_EQ(second.top(), c.secondTop);
        // The children never change size.
        EXPECT_DOUBLE_EQ(first.areas[0].width(), 30);
        EXPECT_DOUBLE_EQ(second.areas[0].height(), 20);
    }
}

TEST(Cell, WithoutChildrenPaddingsDoNotCount)
{
    Cell cell;
    setPaddings(cell, 7);
    // Paddings of 7 would make an empty cell 14 by 14 if they counted without content.
    EXPECT_EQ(cell.preferredSize(), lyr::Size2D(0, 0));
    cell.setWidth(LengthValue(LU_Pixels, 12), false);
    // A width in pixels counts even in an empty cell, while the automatic height has no content to
    // follow and stays 0.
    EXPECT_EQ(cell.maximalSize(), lyr::Size2D(12, 0));
}

// A child with two regions is measured by its first; one with none is neither measured nor
// moved, and the child after it still gets its own box.
TEST(Cell, ChildrenWithSeveralOrNoRegions)
{
    BoxNode several(100, 100, 10, 10);
    several.areas.push_back(Rect2D(0, 0, 500, 500));
    // Built without a rectangle, so it has no region that could be measured or moved.
    BoxNode none;
    BoxNode last(300, 300, 20, 20);
    Cell cell;
    cell.AssignedArea = area(0, 0, 100, 100);
    cell.setHorizontalAlignment(LHA_Left, false);
    cell.setVerticalAlignment(LVA_Top, false);
    cell.addChild(&several, false);
    cell.addChild(&none, false);
    cell.addChild(&last, false);

    // Only the 10 x 10 region and the last box count: 10 + 20 = 30 wide and max(10, 20) = 20 high.
    // The 500 x 500 region adds nothing.
    EXPECT_EQ(cell.preferredSize(), lyr::Size2D(30, 20));
    EXPECT_DOUBLE_EQ(several.left(), 0);
    EXPECT_DOUBLE_EQ(several.top(), 100);
    EXPECT_EQ(none.moves, 0);
    // The last box follows directly after the first one's width of 10. If boxes were matched to
    // children by position without regard to the skipped node, it would get the wrong offset.
    EXPECT_DOUBLE_EQ(last.left(), 10);
    EXPECT_DOUBLE_EQ(last.top(), 100);
}

TEST(Cell, NodeAddedTwiceMovesTwiceAndIsFoundLast)
{
    BoxNode node(0, 0, 10, 10);
    BoxNode other(0, 0, 10, 10);
    Cell cell;
    cell.AssignedArea = area(0, 0, 100, 100);
    cell.addChild(&node, false);
    cell.addChild(&other, false);
    // Earlier additions have already moved the node, so the count is cleared to see just the
    // layout caused by the second entry.
    node.moves = 0;
    cell.addChild(&node, false);
    // One layout pass moves the node once for each entry in the list, here for indexes 0 and 2.
    EXPECT_EQ(node.moves, 2);
    ASSERT_TRUE(cell.find(&node).exists());
    // The search yields the last match, index 2, rather than the first at 0.
    EXPECT_EQ(cell.find(&node).value(), 2u);
    EXPECT_EQ(cell.find(&other).value(), 1u);
    BoxNode stranger;
    EXPECT_FALSE(cell.find(&stranger).exists());
}

TEST(Cell, ChildListOperations)
{
    BoxNode a, b, c;
    Cell cell;
    cell.addChild(&a, false);
    cell.addChild(7ull, false);
    cell.insertChild(0, &b, false);
    // An index past the end appends instead of failing.
    cell.insertChild(99, &c, false);
    ASSERT_EQ(cell.childrenCount(), 4u);
    // Without a database the id 7 can't be resolved, yet it keeps its slot as a null pointer, so
    // indexes stay the same in the node list and the id list.
    EXPECT_EQ(cell.children(), (lyr::Vector<lyr::SceneNode*>{&b, &a, nullptr, &c}));
    EXPECT_EQ(cell.childMajorId(2), 7u);
    // Reading past the end gives 0 or a null pointer, not an exception.
    EXPECT_EQ(cell.childMajorId(4), 0u);
    EXPECT_EQ(cell.child(4), nullptr);
    EXPECT_EQ(cell.find(7ull).value(), 2u);

    cell.swapChildren(0, 3, false);
    EXPECT_EQ(cell.child(0), &c);
    EXPECT_EQ(cell.child(3), &b);
    cell.removeChild(1, false);
    // After the swap the order is c, a, 7, b; removing index 1 takes out a and closes the gap.
    EXPECT_EQ(cell.children(), (lyr::Vector<lyr::SceneNode*>{&c, nullptr, &b}));

    cell.setChildren(lyr::Vector<unsigned long long>{4, 5}, false);
    // These ids resolve to nothing here, so the check reads the ids themselves instead of the
    // nodes.
    EXPECT_EQ(cell.childrenMajorIds(), (lyr::Vector<unsigned long long>{4, 5}));
    cell.setChildren(lyr::Vector<lyr::SceneNode*>{&a}, false);
    EXPECT_EQ(cell.children(), (lyr::Vector<lyr::SceneNode*>{&a}));
    cell.clear(false);
    EXPECT_EQ(cell.childrenCount(), 0u);
}

// Out of range, removing and swapping change nothing and lay nothing out again.
TEST(Cell, OutOfRangeChangesDoNotRelayOut)
{
    BoxNode node(0, 0, 10, 10);
    Cell cell;
    cell.AssignedArea = area(0, 0, 100, 100);
    cell.addChild(&node, false);
    // The node is pushed out of place so that a new layout would have a real distance to move it.
    // The push itself is counted, hence the reset after it.
    node.moveBy(Point2D(1000, 0));
    node.moves = 0;
    cell.removeChild(1, false);
    cell.swapChildren(0, 1, false);
    EXPECT_EQ(cell.childrenCount(), 1u);
    EXPECT_EQ(node.moves, 0);
    // Swapping an index with itself changes no order but is in range, so it does lay out the cell.
    cell.swapChildren(0, 0, false);
    EXPECT_EQ(node.moves, 1);
}

// The update rule: true asks the owning grid (none here: nothing moves), false lays out the cell.
TEST(Cell, NotifyWithoutAGridLaysNothingOut)
{
    BoxNode node(0, 0, 10, 10);
    Cell cell;
    cell.AssignedArea = area(0, 0, 100, 100);
    // The update argument is left out and defaults to asking the grid. The values are stored all
    // the same, and the layout triggered later uses them.
    cell.addChild(&node);
    cell.setPaddingLeft(20);
    cell.setHorizontalAlignment(LHA_Left);
    EXPECT_EQ(node.moves, 0);
    cell.setVerticalAlignment(LVA_Top, false);
    // A single pass applies everything stored so far: left alignment, the left padding of 20 and
    // top alignment. The top padding is still 0, so the top edge lands at 100.
    EXPECT_EQ(node.moves, 1);
    EXPECT_DOUBLE_EQ(node.left(), 20);
    EXPECT_DOUBLE_EQ(node.top(), 100);
}

TEST(Cell, SpansAreNeverZeroWhenSet)
{
    Cell cell;
    // The setters raise 0 to 1. Loading a record bypasses that rule and keeps a stored 0, so code
    // that reads spans has to cope with zero.
    cell.setRowSpan(0);
    cell.setColSpan(0);
    EXPECT_EQ(cell.rowSpan(), 1u);
    EXPECT_EQ(cell.colSpan(), 1u);
    SerializableCell record;
    record.rowSpan = 0;
    record.colSpan = 3;
    cell.fromSerializable(record, nullptr);
    EXPECT_EQ(cell.rowSpan(), 0u);
    EXPECT_EQ(cell.colSpan(), 3u);
}

TEST(Cell, RecordRoundTrip)
{
    // The values differ from a new cell's defaults and mostly from each other, so a field that is
    // skipped or swapped shows up.
    SerializableCell record;
    record.width = LengthValue(LU_Percents, 40);
    record.height = LengthValue(LU_Pixels, 12);
    record.rowSpan = 2;
    record.colSpan = 3;
    record.verticalAlignment = LVA_Bottom;
    record.horizontalAlignment = LHA_Right;
    // The repeated 11 checks that duplicates survive and order is kept.
    record.children = {11, 12, 11};
    record.stackingType = LST_NoStacking;
    record.paddingTop = 1;
    record.paddingBottom = 2;
    record.paddingLeft = 3;
    record.paddingRight = 4;
    record.assignedArea = Rect2D(1, 2, 30, 40);
    record.row = 5;
    record.col = 6;

    Cell cell;
    BoxNode old;
    // Loading must replace the existing child, not append to it.
    cell.addChild(&old, false);
    cell.fromSerializable(record, nullptr);
    EXPECT_EQ(cell.childrenMajorIds(), record.children);
    EXPECT_EQ(cell.AssignedArea, record.assignedArea);
    EXPECT_EQ(cell.Row, 5u);
    EXPECT_EQ(cell.Col, 6u);

    SerializableCell back;
    // Filled beforehand to show that saving replaces the target's child list as well.
    back.children = {99};
    cell.toSerializable(back);
    EXPECT_EQ(back.width, record.width);
    EXPECT_EQ(back.height, record.height);
    EXPECT_EQ(back.rowSpan, 2u);
    EXPECT_EQ(back.colSpan, 3u);
    EXPECT_EQ(back.verticalAlignment, LVA_Bottom);
    EXPECT_EQ(back.horizontalAlignment, LHA_Right);
    EXPECT_EQ(back.children, record.children);
    EXPECT_EQ(back.stackingType, LST_NoStacking);
    EXPECT_EQ(back.paddingTop, 1);
    EXPECT_EQ(back.paddingBottom, 2);
    EXPECT_EQ(back.paddingLeft, 3);
    EXPECT_EQ(back.paddingRight, 4);
    EXPECT_EQ(back.assignedArea, record.assignedArea);
    EXPECT_EQ(back.row, 5u);
    EXPECT_EQ(back.col, 6u);
}

TEST(Cell, PropertiesByName)
{
    struct Case
    {
        const char* name;
        lyr::db::Variant value;
        // A plain function pointer is enough because the lambdas capture nothing; each reads back
        // the one property its case sets.
        bool (*check)(const Cell&);
    } cases[] = {
        {"width", lyr::db::Variant(LengthValue(LU_Percents, 5)),
         [](const Cell& c) { return c.width() == LengthValue(LU_Percents, 5); }},
        {"height", lyr::db::Variant(LengthValue(LU_Pixels, 6)),
         [](const Cell& c) { return c.height() == LengthValue(LU_Pixels, 6); }},
        {"valign", lyr::db::Variant(LVA_Bottom), [](const Cell& c) { return c.verticalAlignment() == LVA_Bottom; }},
        {"halign", lyr::db::Variant(LHA_Right), [](const Cell& c) { return c.horizontalAlignment() == LHA_Right; }},
        {"stacking_type", lyr::db::Variant(LST_Vertical),
         [](const Cell& c) { return c.stackingType() == LST_Vertical; }},
        {"padding_top", lyr::db::Variant(1.5), [](const Cell& c) { return c.paddingTop() == 1.5; }},
        {"padding_left", lyr::db::Variant(2.5), [](const Cell& c) { return c.paddingLeft() == 2.5; }},
        {"padding_right", lyr::db::Variant(3.5), [](const Cell& c) { return c.paddingRight() == 3.5; }},
        // Converted through the process-wide table.
        {"padding_bottom", lyr::db::Variant(4), [](const Cell& c) { return c.paddingBottom() == 4.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell;
        cell.setProperty(c.name, c.value, false);
        EXPECT_TRUE(c.check(cell));
        const lyr::db::Variant read = cell.getProperty(c.name);
        // The type read back equals the type written, except for the bottom padding, which is
        // given as an int and comes back as a double. Wrapping the literal in a String compares
        // text instead of addresses.
        EXPECT_EQ(read.typeName(), c.name == lyr::String("padding_bottom") ? lyr::String("double") : c.value.typeName());
    }

    Cell cell;
    // Spans and children are not reachable by name, so reading them gives an empty variant.
    EXPECT_TRUE(cell.getProperty("row_span").empty());
    EXPECT_TRUE(cell.getProperty("children").empty());
    // A value that can't be converted to the property's type and an unknown name are both ignored
    // without an exception, leaving the defaults checked below.
    cell.setProperty("width", lyr::db::Variant("wide"), false);
    cell.setProperty("valign", lyr::db::Variant("bottom"), false);
    cell.setProperty("nonsense", lyr::db::Variant(2.0), false);
    EXPECT_EQ(cell.width(), LengthValue(LU_Auto, 0));
    EXPECT_EQ(cell.verticalAlignment(), LVA_Middle);
    EXPECT_EQ(cell.getProperty("halign").get<HorizontalAlignment>().value(), LHA_Middle);
}

// After setDatabase, a child held by major id resolves in the new database; a child given as a
// node is forgotten (its link has nothing it could resolve there).
TEST(Cell, ChildrenFollowTheDatabase)
{
    lyr::db::Database first;
    lyr::db::Database second;
    lyr::db::Table* firstTable = new lyr::db::Table();
    lyr::db::Table* secondTable = new lyr::db::Table();
    first.addTable("nodes", firstTable);
    second.addTable("nodes", secondTable);
    BoxNode* inFirst = new BoxNode(0, 0, 1, 1);
    firstTable->add(inFirst);
    BoxNode* inSecond = new BoxNode(0, 0, 1, 1);
    secondTable->add(inSecond);
    // Both databases hand out their first major id.
    ASSERT_EQ(inFirst->majorId(), inSecond->majorId());
    // The same id is valid in both databases, so the node it resolves to shows which database the
    // cell is using.
    const unsigned long long id = inFirst->majorId();

    BoxNode given;
    Cell cell;
    cell.setDatabase(&first);
    cell.addChild(id, false);
    cell.addChild(&given, false);
    EXPECT_EQ(cell.children(), (lyr::Vector<lyr::SceneNode*>{inFirst, &given}));

    cell.setDatabase(&second);
    EXPECT_EQ(cell.database(), &second);
    // The second entry keeps its slot but resolves to nothing, and its major id reads 0.
    EXPECT_EQ(cell.children(), (lyr::Vector<lyr::SceneNode*>{inSecond, nullptr}));
    EXPECT_EQ(cell.childMajorId(1), 0u);
}

// A child given as a node stays when any object leaves any table.
TEST(Cell, GivenChildSurvivesOtherRemovals)
{
    lyr::db::Database db;
    lyr::db::Table* table = new lyr::db::Table();
    db.addTable("nodes", table);
    BoxNode* passing = new BoxNode();
    table->add(passing);
    BoxNode given;
    Cell cell;
    cell.addChild(&given, false);
    // Removing an unrelated object must not clear the link to a node that was never in the table.
    table->remove(passing);
    EXPECT_EQ(cell.child(0), &given);
}

TEST(Cell, LinkToSomethingElseYieldsNoChild)
{
    lyr::db::Database db;
    lyr::db::Table* table = new lyr::db::Table();
    db.addTable("grids", table);
    // An object that lives in a table but is not a scene node: the id finds it, yet it can't be
    // used as a child.
    lyr::db::Object* plain = new lyr::Object();
    table->add(plain);
    Cell cell;
    cell.setDatabase(&db);
    cell.addChild(plain->majorId(), false);
    cell.addChild(12345ull, false);
    EXPECT_EQ(cell.child(0), nullptr);
    EXPECT_EQ(cell.child(1), nullptr);
    EXPECT_EQ(cell.preferredSize(), lyr::Size2D(0, 0));
    // The id is kept although it yields no child, so the link is not lost by looking it up.
    EXPECT_EQ(cell.childMajorId(0), plain->majorId());
}

TEST(Cell, MoveByMovesAreaAndChildren)
{
    BoxNode node(0, 0, 10, 10);
    Cell cell;
    // The box fills the area exactly, so layout leaves it at the origin and the later positions
    // come from moveBy alone: left 0 + 3 and top 10 - 4 = 6.
    cell.AssignedArea = area(0, 0, 10, 10);
    cell.addChild(&node, false);
    // An id that resolves to nothing has to be skipped when the children are moved.
    cell.addChild(777ull, false);
    cell.moveBy(Point2D(3, -4));
    EXPECT_EQ(cell.AssignedArea, area(3, -4, 13, 6));
    EXPECT_DOUBLE_EQ(node.left(), 3);
    EXPECT_DOUBLE_EQ(node.top(), 6);
}
