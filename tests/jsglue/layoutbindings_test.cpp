// Layout grids, their cells, lengths and cell records as scripts see them.

#include "enginetesting.h"
#include "layouttestnodes.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/layoutbindings.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace jsgluetesting;
using layoutstest::BoxNode;

namespace
{

// One script and the text it must give. Both pointers are borrowed, so text built at run time has
// to stay alive until runCases returns.
struct Case
{
    const char* code;
    const char* result; // the value as text, or "error: " and the start of the error's first line
};

// A full context with a native box(width, height) making scene nodes.
class JsglueLayouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT inside a helper returns only from that helper. The wrapper makes SetUp return
        // as well, and googletest then skips the test body, so no case runs in a half-initialized
        // context.
        ASSERT_NO_FATAL_FAILURE(initializeChecked(context));
        context.registerCallable("box", new ::jsglue::RetLambda<lyr::SceneNode*, double, double>(
                                            [this](double width, double height) {
                                                // The vector holds the reference that keeps the node
                                                // alive. When it grows it moves the references, not
                                                // the nodes, so plain pointers handed out earlier
                                                // remain valid.
                                                boxes.push_back(lyr::makeRef<BoxNode>(0, 0, width, height));
                                                return boxes.back().get();
                                            }),
                                 true);
    }
    std::string run(const std::string& code) { return evalOrError(context, code); }
    // Runs the cases in order in the fixture's one context. A case may rely on globals and state
    // left by earlier ones, so moving or dropping one can change what later ones see.
    void runCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            const std::string result = run(c.code);
            const std::string expected = c.result;
            if (expected.rfind("error: ", 0) == 0) {
                // Only the expected length is compared: "error: TypeError" also accepts the
                // message that follows it, and a bare "error: " accepts any failure. A shorter
                // result is no problem for substr from 0; it simply differs.
                EXPECT_EQ(result.substr(0, expected.size()), expected) << result;
            } else {
                EXPECT_EQ(result, expected);
            }
        }
    }

    // Kept until the context (declared after them) is gone: cells link them without owning them.
    std::vector<lyr::Ref<BoxNode>> boxes;
    lyr::jsglue::Context context{true};
};

// Units run from 0 to 2 (auto, pixels, percents), so a unit of 3 is a TypeError. Record properties
// hand out copies: after w = s.Width, setting w.Value to 9 leaves s.Width.Value at 0, and pushing
// 5 to s.Children still leaves 3,4. A change takes effect only when the whole property is
// assigned.
TEST_F(JsglueLayouts, ConstantsLengthsAndRecords)
{
    runCases({
        {"[lyr.layouts.LHA_Right, lyr.layouts.HorizontalAlignment.LHA_Right, lyr.layouts.VerticalAlignment.LVA_Bottom,"
         "lyr.layouts.LST_NoStacking, lyr.layouts.Unit.LU_Auto].join()",
         "2,2,2,2,0"},
        {"lyr.layouts.LU_Pixels === new lyr.layouts.LengthValue().Unit", "true"},
        {"new lyr.layouts.LengthValue(2, 50).toString()", "lyr::layouts::LengthValue(lyr::layouts::LU_Percents,50)"},
        {"String(new LyrLayoutsLengthValue())", "lyr::layouts::LengthValue(lyr::layouts::LU_Pixels,0)"},
        {"var l = new lyr.layouts.LengthValue(0, 1.5); l.Unit = 2; l.Value = -3; l.toString()",
         "lyr::layouts::LengthValue(lyr::layouts::LU_Percents,-3)"},
        {"new lyr.layouts.LengthValue(3, 1)", "error: TypeError"},
        {"new lyr.layouts.LengthValue('a', 1)", "error: TypeError"},
        {"var s = new lyr.layouts.SerializableCell(); [s.RowSpan, s.ColSpan, s.VAlign, s.HAlign, s.StackingType,"
         "s.Children.length, s.PaddingTop, s.Row, s.Col, s.Width.Unit].join()",
         "1,1,1,1,0,0,0,0,0,1"},
        {"var w = s.Width; w.Value = 9; s.Width.Value", "0"},
        {"s.Width = new lyr.layouts.LengthValue(2, 30); s.Width.toString()",
         "lyr::layouts::LengthValue(lyr::layouts::LU_Percents,30)"},
        {"s.Children = [3, 4]; s.Children.push(5); s.Children.join()", "3,4"},
        {"s.AssignedArea = new LyrRect2D(1, 2, 3, 4); s.AssignedArea.width()", "2"},
        {"s.toString().indexOf('lyr::layouts::SerializableCell(')", "0"},
        {"s.toString().indexOf('\"Width\": lyr::layouts::LengthValue(lyr::layouts::LU_Percents,30)') > 0", "true"},
        {"LyrLayoutsGridSearchResultMake().join()", "0,0"},
        {"JSON.stringify(lyr.layouts.Grid.SearchResult.make(2, 3))", "[2,3]"},
        {"lyr.layouts.Grid.SearchResult.make(2)", "error: "},
    });
}

// One 2 x 3 grid is carried through the table. A single index counts cells row by row, so cell(5)
// is row 1, column 2 (1 * 3 + 2). Positions outside the grid give null, which join() prints as
// nothing. merge(0, 0, 2, 2) turns four cells into one, 6 - 4 + 1 = 3, and cell(1, 1) then returns
// the merged cell, whose Row is 0. Spans that are zero or leave the grid return false.
TEST_F(JsglueLayouts, GridMembers)
{
    // Padding has three scopes: setDefaultPaddingTop(3) leaves the existing cell at 0,
    // setPaddingLeft(4, true) reaches the cells, and setPaddingLeft(6, false) changes the grid but
    // leaves the cell at 4. cells() returns copies, so the width of 40 set on cs[0] shows in the
    // grid only after setCells(cs).
    runCases({
        {"var g = new lyr.layouts.Grid(); g.setRows(2); g.setColumns(3); [g.rows(), g.columns(), "
         "g.allocatedCellCount()].join()",
         "2,3,6"},
        {"[g.cell(0, 3), g.cell(2, 0), g.cell(6)].join()", ",,"},
        {"g.cell(0, 3) === null && g.cell(6) === null", "true"},
        {"[g.cell(1, 2).Row, g.cell(1, 2).Col, g.cell(5).Col].join()", "1,2,2"},
        {"[g.merge(1, 2, 2, 1), g.merge(0, 0, 0, 1), g.split(0, 3, 1, 1)].join()", "false,false,false"},
        {"[g.merge(0, 0, 2, 2), g.allocatedCellCount(), g.cell(1, 1).Row].join()", "true,3,0"},
        {"[g.split(0, 0, 2, 2), g.allocatedCellCount()].join()", "true,6"},
        {"g.find(7)", "null"},
        {"g.find(box(1, 1))", "null"},
        // The cell's index in the list of cells, and the child's position in that cell.
        {"var b = box(5, 5); g.cell(1, 1).addChild(7); g.cell(1, 1).addChild(b); [g.find(7), g.find(b)].join(' ')",
         "4,0 4,1"},
        {"[g.childrenMajorIds().length, g.children().length, g.children()[1] === null].join()", "2,2,false"},
        {"g.setObjectName('menu'); g.MajorId = 5; g.MinorId = 6; [g.objectName(), g.MajorId, g.MinorId].join()",
         "menu,5,6"},
        {"g.setDefaultPaddingTop(3); [g.paddingTop(), g.cell(0, 0).paddingTop()].join()", "3,0"},
        {"g.setPaddingLeft(4, true); [g.paddingLeft(), g.cell(0, 0).paddingLeft()].join()", "4,4"},
        {"g.setPaddingLeft(6, false); [g.paddingLeft(), g.cell(0, 0).paddingLeft()].join()", "6,4"},
        {"g.setPaddingLeft(1)", "error: "},
        {"g.setFixedWidth(true); g.setFixedHeight(false); [g.fixedWidth(), g.fixedHeight()].join()", "true,false"},
        {"g.setArea(new LyrRect2D(0, 0, 300, 60)); [g.area().width(), g.regions().length, "
         "g.getRegions()[0].width()].join()",
         "300,1,300"},
        {"g.moveBy(new LyrPoint2D(5, 0)); g.area().p0().x", "5"},
        {"var cs = g.cells(); cs[0].Width = new lyr.layouts.LengthValue(1, 40); g.cells()[0].Width.Value", "0"},
        {"g.setCells(cs); [g.allocatedCellCount(), g.cell(0).width().Value].join()", "6,40"},
        {"g.setCells([new lyr.layouts.SerializableCell()]); g.allocatedCellCount()", "6"},
        {"g.setRenderColor(new LyrAColor(1, 2, 3, 4)); g.renderColor().b.charCodeAt(0)", "3"},
        {"g.renderer()", "null"},
        {"g.render(); g.renderWithColor(new LyrAColor(0, 0, 0, 0)); g.setTable(null)", "undefined"},
        {"g.setRows('two')", "error: TypeError"},
        {"g.rows.call({})", "error: TypeError"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(g)) === LyrLayoutsGrid && lyr.layouts.Grid === LyrLayoutsGrid",
         "true"},
        {"g.setTreeName(lyr.Renderer.ref()); g.renderer() !== null", "true"},
        {"g.setTreeName(null); g.renderer()", "null"},
        {"g.setTreeName(lyr.Renderer.ref(), 'ui'); g._setTreeName(null, ''); g.renderer()", "null"},
        {"g.setTreeName()", "error: "},
        // Scene node members come with the scene node binding.
        {"g.setVisible(false); g.visible()", "false"},
    });
}

// Every setter on the first cell of a 1 x 2 grid. The second cell's rectangle is overwritten first: a grid
// layout gives it back, a layout of the first cell alone moves only the first cell's child.
TEST_F(JsglueLayouts, FlaggedAndUnflaggedSettersLayOutTheGridOrTheCell)
{
    struct Row
    {
        // Runs before the move count is read, so its own layout work is not counted.
        const char* prepare;
        const char* change;
        const char* expected; // "grid", "cell" or "none"
    };
    // The last argument decides: left out or true lays out the grid, false only the cell.
    // removeChild(4) and swapChildren(0, 4, false) name a child that does not exist, change
    // nothing and lay out nothing. insertChild(9, 77, false) differs: a position past the end
    // still leads to a layout of the cell. Plain property writes such as c0.Row = 3 lay out
    // nothing.
    const Row rows[] = {
        {"", "c0.setWidth(new lyr.layouts.LengthValue(1, 100))", "grid"},
        {"", "c0.setWidth(new lyr.layouts.LengthValue(1, 100), true)", "grid"},
        {"", "c0.setWidth(new lyr.layouts.LengthValue(1, 100), false)", "cell"},
        {"", "c0.setHeight(new lyr.layouts.LengthValue(1, 100))", "grid"},
        {"", "c0.setHeight(new lyr.layouts.LengthValue(1, 100), false)", "cell"},
        {"", "c0.setProperty('width', new lyr.layouts.LengthValue(1, 100))", "grid"},
        {"", "c0.setProperty('width', new lyr.layouts.LengthValue(1, 100), false)", "cell"},
        {"", "c0.setProperty('valign', lyr.layouts.LVA_Bottom)", "grid"},
        {"", "c0.setVerticalAlignment(lyr.layouts.LVA_Top)", "grid"},
        {"", "c0.setVerticalAlignment(lyr.layouts.LVA_Top, false)", "cell"},
        {"", "c0.setHorizontalAlignment(2)", "grid"},
        {"", "c0.setHorizontalAlignment(2, false)", "cell"},
        {"", "c0.setStackingType(1)", "grid"},
        {"", "c0.setStackingType(1, false)", "cell"},
        {"", "c0.setPaddingTop(5)", "grid"},
        {"", "c0.setPaddingBottom(5, false)", "cell"},
        {"", "c0.setPaddingLeft(5)", "grid"},
        {"", "c0.setPaddingRight(5, false)", "cell"},
        {"", "c0.addChild(box(5, 5))", "grid"},
        {"", "c0.addChild(box(5, 5), false)", "cell"},
        {"", "c0.addChild(77)", "grid"},
        {"", "c0.addChild(77, false)", "cell"},
        {"", "c0.insertChild(0, box(5, 5))", "grid"},
        {"", "c0.insertChild(9, 77, false)", "cell"},
        {"", "c0.setChildren([box0, box(5, 5)])", "grid"},
        {"", "c0.setChildren([box0], false)", "cell"},
        {"", "c0.setChildren([5, 6])", "grid"},
        {"c0.addChild(77, false);", "c0.removeChild(1)", "grid"},
        {"c0.addChild(77, false);", "c0.removeChild(1, false)", "cell"},
        {"c0.addChild(77, false);", "c0.swapChildren(0, 1)", "grid"},
        {"c0.addChild(77, false);", "c0.swapChildren(0, 1, false)", "cell"},
        {"", "c0.removeChild(4)", "none"},
        {"", "c0.swapChildren(0, 4, false)", "none"},
        {"", "c0.clear()", "grid"},
        // Nothing is left for the cell to lay out.
        {"", "c0.clear(false)", "none"},
        {"", "c0.Row = 3; c0.Col = 1; c0.Rendered = true", "none"},
        {"", "c0.AssignedArea = new LyrRect2D(0, 0, 1, 1)", "none"},
        {"", "c0.update()", "cell"},
        {"", "g.update()", "grid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        // boxes still holds the nodes of earlier rows. The setup script calls box(40, 10) before
        // any other box, so that node lands at this index.
        const size_t first = boxes.size();
        // A new grid for each row keeps earlier changes out. The rectangle of -1 has to be written
        // last, because the addChild calls lay out the whole grid and would replace it. The
        // trailing 0 gives the script a fixed value, so a different result here means that it
        // threw.
        ASSERT_EQ(run(std::string("var g = new lyr.layouts.Grid(); g.setRows(1); g.setColumns(2);"
                                  "var c0 = g.cell(0, 0), c1 = g.cell(0, 1); var box0 = box(40, 10);"
                                  "c0.addChild(box0); c1.addChild(box(30, 10));") +
                      row.prepare + "c1.AssignedArea = new LyrRect2D(-1, -1, -1, -1); 0"),
                  "0");
        BoxNode* box0 = boxes[first].get();
        const int moves = box0->moves;
        ASSERT_EQ(run(std::string(row.change) + "; 0"), "0");
        const bool grid = run("c1.AssignedArea.p0().x") != "-1";
        // The grid is tested first because its layout can move box0 too, so the move count alone
        // cannot tell the two apart. With the grid ruled out, a higher count means that the cell
        // laid out its own child.
        EXPECT_EQ(grid ? "grid" : box0->moves > moves ? "cell" : "none", std::string(row.expected));
    }
}

// The two ways to set a value treat bad input differently: setProperty('valign', 7) is ignored and
// the value stays 2, while setVerticalAlignment(7) throws a TypeError. An unknown property name is
// ignored on writing and reads as null.
TEST_F(JsglueLayouts, CellMembers)
{
    ASSERT_EQ(run("var g = new lyr.layouts.Grid(); g.setRows(1); g.setColumns(2); var c = g.cell(0, 1);"
                  "var b = box(40, 10); c.addChild(b); 0"),
              "0");
    // Children are nodes or numeric ids. The node b reads as id 0, and the ids 12 and 77 have no
    // node here, so after 12 is inserted in front the ids are 12,0,77. removeChild(0) shifts the
    // rest down, so the removeChild(1) after it takes 77 and leaves b. The preferred width is then
    // the box's 40, the computed one the 60 set on the cell.
    runCases({
        {"typeof c.setProperty('width', new lyr.layouts.LengthValue(1, 60))", "undefined"},
        {"typeof c.setProperty('unknown', 1)", "undefined"},
        {"c.getProperty('width').toString()", "lyr::layouts::LengthValue(lyr::layouts::LU_Pixels,60)"},
        {"c.getProperty('unknown')", "null"},
        {"c.setProperty('valign', 2); c.setProperty('halign', 0, false); c.setProperty('stacking_type', 1);"
         "[c.getProperty('valign'), c.getProperty('halign'), c.getProperty('stacking_type'),"
         "c.verticalAlignment(), c.horizontalAlignment(), c.stackingType()].join()",
         "2,0,1,2,0,1"},
        {"c.setProperty('valign', 7); c.getProperty('valign')", "2"},
        {"c.setProperty('padding_top', 4); [c.getProperty('padding_top'), c.paddingTop()].join()", "4,4"},
        {"c.setVerticalAlignment(7)", "error: TypeError"},
        {"c.setWidth(5)", "error: TypeError"},
        {"c.addChild('x')", "error: TypeError"},
        {"var w = c.width(); w.Value = 99; [c.width().Value, c.height().Unit].join()", "60,0"},
        {"[c.rowSpan(), c.colSpan(), c.Row, c.Col].join()", "1,1,0,1"},
        {"c.grid().columns()", "2"},
        {"c.database()", "null"},
        // find gives 0 for the first child, which is not null.
        {"c.find(b) === 0 && c.find(box(1, 1)) === null", "true"},
        {"c.addChild(77); [c.find(77), c.find(78), c.childrenCount(), c.childMajorId(1), c.childMajorId(9)].join()",
         "1,,2,77,0"},
        {"[c.child(0) !== null, c.child(1), c.child(9)].join()", "true,,"},
        {"c.insertChild(0, 12); c.childrenMajorIds().join()", "12,0,77"},
        {"[c.children().length, c.children()[0], c.children()[1] !== null].join()", "3,,true"},
        {"c.removeChild(0); c.removeChild(1); [c.childrenCount(), c.preferredSize().width, c.computedSize().width,"
         "c.maximalSize().width].join()",
         "1,40,60,60"},
        {"var r = c.toSerializable(); r.PaddingTop = 7; r.Children = [33]; c.fromSerializable(r, null);"
         "[c.paddingTop(), c.childrenMajorIds().join()].join()",
         "7,33"},
        {"c.setDatabase(null); c.setGrid(g); c.grid() !== null", "true"},
        {"var before = c.AssignedArea.p0().x; c.moveBy(new LyrPoint2D(10, 0)); c.AssignedArea.p0().x - before",
         "10"},
        {"Object.getPrototypeOf(Object.getPrototypeOf(c)) === lyr.layouts.Cell", "true"},
        // Shared functions reach cells fetched before they were added.
        {"lyr.layouts.Cell.where = function() { return this.Row + ':' + this.Col; }; c.where()", "0:1"},
        {"c.paddingTop.call(g)", "error: TypeError: Invalid type passed as this. Current object must have type "
                                 "lyr::layouts::Cell"},
    });
}

// Removing the row or column, merging over the cell or replacing the cells through setCells leaves
// a handle without its cell, and reading, writing or calling through it must raise an error.
// Handles of cells that a change leaves in place stay valid: (0, 1) survives a merge confined to
// row 1.
TEST_F(JsglueLayouts, StaleCellHandlesAreRefused)
{
    const std::string grid = "var g = new lyr.layouts.Grid(); g.setRows(2); g.setColumns(2);";
    const char* gone = "error: Error: The layout cell is gone";
    // The concatenated strings are temporaries that live until the whole runCases call ends, so
    // the c_str() pointers hold while the cases run. Keeping the list in a variable first would
    // leave them dangling. The last case shows that a cell handle does not keep its grid alive.
    runCases({
        {(grid + "var c = g.cell(1, 1); g.setRows(1); c.paddingTop()").c_str(), gone},
        {(grid + "var c = g.cell(1, 1); g.merge(0, 0, 2, 2); c.setWidth(new lyr.layouts.LengthValue(1, 9))").c_str(),
         gone},
        {(grid + "var c = g.cell(0, 0); g.setCells(g.cells()); c.Row").c_str(), gone},
        {(grid + "var c = g.cell(0, 0); g.setCells(g.cells()); c.Row = 1").c_str(), gone},
        {(grid + "var c = g.cell(0, 1); g.setColumns(0); c.addChild(box(1, 1), false)").c_str(), gone},
        {(grid + "var c = g.cell(0, 0); g.setRows(1); g.setColumns(5); [c.Row, c.Col, g.cell(0, 0).Row].join()")
             .c_str(),
         "0,0,0"},
        {(grid + "var c = g.cell(0, 1); g.merge(1, 0, 1, 2); c.Col").c_str(), "1"},
        {"var c = (function() { var t = new lyr.layouts.Grid(); t.setRows(1); t.setColumns(1); return t.cell(0, 0); "
         "})(); Duktape.gc(); c.childrenCount()",
         gone},
    });
}

// A cell takes only the grid that holds it, and forgets a database that is collected (its child links too); a
// grid takes only a table that holds it.
TEST_F(JsglueLayouts, ACellKeepsNoPointerToAGridOrDatabaseThatIsGone)
{
    ScopedLogCapture log;
    const std::string grid = "var g = new lyr.layouts.Grid(); g.setRows(1); g.setColumns(1); var c = g.cell(0, 0);";
    // Each function wrapper makes the new object unreachable once it returns, so it can be
    // collected. Duktape may need a second pass to free an object that has a finalizer. The
    // addChild that follows makes the cell lay out again, which is when a kept pointer would be
    // used. Children carry over between cases: 5 comes from the first and 6 from the third.
    runCases({
        {(grid + "(function() { c.setGrid(new lyr.layouts.Grid()); })(); Duktape.gc(); Duktape.gc(); c.addChild(5);"
                 "c.grid() === null")
             .c_str(),
         "false"},
        {"c.setGrid(null); var was = c.grid(); c.setGrid(g); [was, c.grid() !== null].join()", ",true"},
        {"(function() { c.setDatabase(new lyr.db.Database()); })(); Duktape.gc(); Duktape.gc(); c.addChild(6);"
         "[c.database(), c.child(1), c.childrenMajorIds().join(' ')].join()",
         ",,5 6"},
        {"(function() { c.fromSerializable(c.toSerializable(), new lyr.db.Database()); })(); Duktape.gc(); "
         "Duktape.gc(); [c.database(), c.child(0), c.childrenCount()].join()",
         ",,2"},
        // The grid itself takes only a table that holds it.
        {"(function() { g.setTable(new lyr.db.Table()); })(); Duktape.gc(); Duktape.gc(); g.setRows(2);"
         "g.setObjectName('g'); g.cell(1, 0).database()",
         "null"},
    });
    // These refusals are logged and not thrown, so only the log shows them. contains() compares
    // whole messages, so the wording must match exactly.
    EXPECT_TRUE(log->contains("A layout cell can only be given the grid that holds it"));
    EXPECT_TRUE(log->contains("A database object can only be given a table that holds it"));
}

TEST_F(JsglueLayouts, StaleCellErrorInsideACatchLeavesTheScriptRunning)
{
    // setRows(0) removes the only row, so update() finds no cell. Reading text afterwards proves
    // that statements after the catch still run.
    EXPECT_EQ(run("var g = new lyr.layouts.Grid(); g.setRows(1); g.setColumns(1); var c = g.cell(0, 0);"
                  "g.setRows(0); var text; try { c.update(); } catch (e) { text = 'caught ' + e.name; } text"),
              "caught Error");
}

// Without the full library: the grid takes the members of a scene node binding registered before it.
TEST(JsglueLayoutsParent, GridInheritsTheSceneNodeBinding)
{
    lyr::jsglue::Context context{true};
    // The fixture's setup is not used here, so the test defines these script names itself, before
    // the layout bindings are registered.
    ASSERT_TRUE(context.eval("var lyr = {}; var LyrLayoutsSerializableCellToString = function() {};", true, nullptr));
    auto* node = new ::jsglue::ClassBinding();
    node->addMethod("nodeMember", new ::jsglue::ThisRetLambda<int, lyr::SceneNode>([](lyr::SceneNode*) { return 1; }));
    ASSERT_TRUE(context.addClassBinding("lyr::SceneNode", node));
    lyr::jsglue::registerLayoutBindings(&context);
    // The first check calls the inherited member on a grid, the second shows that the grid's own
    // members are still there.
    EXPECT_EQ(evalOrError(context, "new lyr.layouts.Grid().nodeMember()"), "1");
    EXPECT_EQ(evalOrError(context, "new lyr.layouts.Grid().rows()"), "0");
}

} // namespace
