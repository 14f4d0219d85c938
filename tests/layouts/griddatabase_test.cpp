// A grid with the labels and sprites it lays out, saved to a database file and loaded back through the
// default classes: loading keeps the stored rectangles and positions; an update then places the children.

#include "layouts/grid.h"
#include "layouttestnodes.h"

#include "db/dbdatabase.h"
#include "db/dbobjectfactory.h"
#include "db/dbtable.h"
#include "db/defaultclasses.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scenegraph.h"
#include "scene/sprite2d.h"
#include "stubfont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using lyr::Label;
using lyr::Point2D;
using lyr::Rect2D;
using lyr::Sprite2D;
using lyr::layouts::Grid;

namespace
{

// Prepares what saving and loading need: registered classes, a temporary file path and a font that
// labels can find by name. gtest makes a new fixture for each test while the process renderer
// lives on, so SetUp has to cope with running again.
class GridDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerSceneGraphClasses();
        lyr::layouts::registerLayoutClasses();
        // The process id keeps test programs that run at the same time from writing to one file.
        path = (std::filesystem::temp_directory_path() / ("lyr_layouts_" + std::to_string(::getpid()) + ".json"))
                   .string();
        // Labels find their font by name in the process renderer's default tree: every character of the
        // stub font is size / 2 wide and a line is size high.
        lyr::resource::Tree* tree = lyr::Renderer::ref()->tree("");
        ASSERT_NE(tree, nullptr);
        // The font may still be in the tree from an earlier test, so it is added only when it is
        // not found.
        if (!tree->root()->resource("layouts stub font")) {
            tree->root()->addResource("layouts stub font", new lyr::test::StubFont(), true);
        }
    }
    // remove merely returns false if there is no file, as after a test that saves nothing.
    void TearDown() override { std::filesystem::remove(path); }

    std::string path;
};

// The name is what objectByName finds the sprite by after loading. The sprite is in no table yet;
// adding it is left to the caller.
Sprite2D* sprite(const char* name, const Rect2D& area)
{
    auto* s = new Sprite2D();
    s->setObjectName(name);
    s->setArea(area);
    return s;
}

} // namespace

TEST_F(GridDatabase, GridIsADefaultClass)
{
    EXPECT_TRUE(lyr::db::isDefaultClassProvided("lyr::layouts::Grid"));
    lyr::db::ObjectFactory factory;
    EXPECT_EQ(factory.schema("lyr::layouts::Grid"), Grid::basicSchema());
    // An entry with nothing but a type is enough, since the factory picks the class by that name.
    // The test deletes the object itself.
    lyr::db::Object* made = factory.createFromEntry(picojson::value(picojson::object{
        {"type", picojson::value("lyr::layouts::Grid")}}));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Grid*>(made), nullptr);
    delete made;
}

TEST_F(GridDatabase, LoadKeepsStoredPlacesAndUpdatePlacesTheChildren)
{
    {
        // This database lives only in the inner block, so the objects checked after it come from
        // the file.
        lyr::db::Database db;
        auto* nodes = new lyr::db::Table();
        auto* layouts = new lyr::db::Table();
        db.addTable("scenenodes", nodes);
        db.addTable("layouts", layouts);
        Sprite2D* a = sprite("a", Rect2D(0, 0, 40, 20));
        Sprite2D* b = sprite("b", Rect2D(0, 0, 30, 50));
        nodes->add(a);
        nodes->add(b);
        auto* title = new Label();
        title->setObjectName("title");
        title->setFont("layouts stub font", lyr::Renderer::ref(), "");
        title->setString("Play");
        nodes->add(title);
        auto* grid = new Grid();
        grid->setObjectName("menu");
        // The grid joins its table before it gets children, so their major ids resolve at once and
        // the layout can use their sizes.
        layouts->add(grid);
        grid->setArea(Rect2D(10, 200, 10, 200));
        grid->setRows(2);
        grid->setColumns(2);
        ASSERT_TRUE(grid->merge(1, 0, 1, 2));
        grid->setPaddingTop(5, true);
        grid->setPaddingBottom(5, true);
        grid->setPaddingLeft(5, true);
        grid->setPaddingRight(5, true);
        grid->cell(0, 0)->addChild(a->majorId());
        grid->cell(0, 1)->addChild(b->majorId());
        grid->cell(1, 0)->addChild(title->majorId());
        // With 5 of padding on each side the columns are 40 + 10 = 50 and 30 + 10 = 40 wide, and b
        // makes the upper row 50 + 10 = 60 high. Sprite a is centred in the cell from (10, 140) to
        // (60, 200), so it spans y 160 to 180 around the middle at 170.
        EXPECT_EQ(a->area(), Rect2D(15, 160, 55, 180));
        EXPECT_EQ(title->point(), Point2D(35, 135));
        // Stored out of place: loading must keep these.
        a->moveBy(Point2D(100, 100));
        title->moveBy(Point2D(7, 7));
        grid->cell(0, 1)->AssignedArea = Rect2D(1, 2, 3, 4);
        ASSERT_TRUE(db.saveToFile(path.c_str()));
    }

    lyr::db::Database db;
    ASSERT_TRUE(db.loadFromFile(path.c_str(), nullptr));
    auto* grid = dynamic_cast<Grid*>(db.objectByName("menu"));
    auto* a = dynamic_cast<Sprite2D*>(db.objectByName("a"));
    auto* b = dynamic_cast<Sprite2D*>(db.objectByName("b"));
    auto* title = dynamic_cast<Label*>(db.objectByName("title"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(grid->rows(), 2u);
    EXPECT_EQ(grid->columns(), 2u);
    EXPECT_EQ(grid->cell(1, 1), grid->cell(1, 0));
    EXPECT_EQ(grid->area(), Rect2D(10, 110, 100, 200));
    EXPECT_EQ(grid->cell(0, 0)->AssignedArea, Rect2D(10, 140, 60, 200));
    EXPECT_EQ(grid->cell(0, 1)->AssignedArea, Rect2D(1, 2, 3, 4));
    // This is the laid-out place (15, 160) shifted by 100 both ways; a layout run during loading
    // would have put it back.
    EXPECT_EQ(a->area(), Rect2D(115, 260, 155, 280));
    EXPECT_EQ(grid->cell(0, 0)->child(0), a);
    EXPECT_EQ(grid->cell(0, 1)->child(0), b);
    EXPECT_EQ(grid->cell(1, 0)->child(0), title);
    EXPECT_EQ(title->point(), Point2D(42, 142));
    EXPECT_DOUBLE_EQ(grid->cell(0, 1)->paddingLeft(), 5);

    // Only this call replaces the stored places. Cell (0,1) starts at 10 + 50 = 60, and b fills it
    // except for the padding of 5 on each side.
    grid->update();
    EXPECT_EQ(grid->cell(0, 1)->AssignedArea, Rect2D(60, 140, 100, 200));
    EXPECT_EQ(a->area(), Rect2D(15, 160, 55, 180));
    EXPECT_EQ(b->area(), Rect2D(65, 145, 95, 195));
    // "Play" is 40 x 20, centred in the merged row below: 90 x 30 from (10, 140).
    EXPECT_EQ(grid->cell(1, 0)->AssignedArea, Rect2D(10, 110, 100, 140));
    EXPECT_EQ(title->point(), Point2D(35, 135));
}
