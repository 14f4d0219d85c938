// The popup menus' looks without a window: the style and appearance bases, the button menu column with its sliding
// and stretching animations, and the column look's layout, clones and styles, over fixture sprite options.
#include "game/menu/bpmenuappearance.h"
#include "game/menu/bpmenustyle.h"
#include "game/menu/buttonmenucolumn.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/columnbpstyle.h"
#include "game/menu/portalbpmenuappearance.h"
#include "game/menu/portalbpstyle.h"
#include "game/menu/veskbpmenuappearance.h"
#include "game/menu/veskbpstyle.h"

#include "animations/animationsgeometry.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using game::menu::BPMenuAppearance;
using game::menu::ButtonMenuColumn;
using game::menu::ColumnBPMenuAppearance;
using game::menu::ColumnBPStyle;
using game::menu::VeskBPMenuAppearance;
using game::menu::VeskBPStyle;
using game::menu::PortalBPMenuAppearance;
using game::menu::PortalBPStyle;
using game::menu::BPMenuStyleRegistry;

lyr::Point2D centre(const lyr::Sprite2D* sprite)
{
    return sprite->middle();
}

// Prints two opposite corners. std::to_string gives six decimals, so the portal test, which
// compares these strings instead of the rectangles, ignores differences too small to print. A
// negative zero would print as -0.000000 and not match 0.000000.
std::string text(const lyr::Rect2D& r)
{
    return "(" + std::to_string(r.p0().x()) + ", " + std::to_string(r.p0().y()) + ")-(" + std::to_string(r.p2().x()) +
           ", " + std::to_string(r.p2().y()) + ")";
}

// Copies the group's instances, in the order the group reports them, into a std::vector that gtest
// can compare and print. The pointers are borrowed: tests check them for identity and don't delete
// them.
std::vector<lyr::animations::Instance*> members(lyr::animations::Group* group)
{
    lyr::Vector<lyr::animations::Instance*> out;
    group->getInstances(out);
    return std::vector<lyr::animations::Instance*>(out.begin(), out.end());
}

std::string text(const lyr::Point2D& p)
{
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

// gtest builds a new fixture for each test, so options one test adds, such as "white" or "wide",
// can't reach another test that reuses the name with a different size.
class PopupLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Added under the name that the options below refer to. The nine options n1 to n9 are all
        // 10 by 10 and look alike, so a test that must tell which name landed on a piece adds one
        // of another width.
        root()->addResource("fixture/texture", new lyr::Texture(), true);
        for (int i = 1; i <= 9; ++i) {
            options("n" + std::to_string(i), 10, 10, "fixture/texture");
        }
    }
    lyr::resource::Folder* root() { return renderer.tree("")->root(); }
    // Registers sprite options under a name. The texture is stored as a name and not checked here,
    // so a test can pass one that doesn't exist to get options without their texture.
    void options(const std::string& name, double w, double h, const std::string& texture)
    {
        auto* o = new lyr::Sprite2D::Options();
        o->Texture = texture;
        // The texture rectangle starts at (1, 2) while the area starts at (0, 0), so a mix-up of
        // the two would show. For a 10 by 10 sprite it is (1, 2)-(11, 12).
        o->TextureRectangle = lyr::Rect2D(1, 2, 1 + w, 2 + h);
        o->Rectangle = lyr::Rect2D(0, 0, w, h);
        root()->addResource(name, o, true);
    }

    // Being a fixture member, it outlives the looks, styles and registries that test bodies hold
    // in locals.
    lyr::Renderer renderer;
};

/// A look whose time and colours tests can read back.
class RecordingAppearance : public BPMenuAppearance
{
public:
    void render() override {}
    void setScene(lyr::Scene*) override {}
    void rendererChanged() override {}
    void onAddedToScene() override {}
    // The base call comes first so that time() still answers with the stored value. The count then
    // shows that the style went through the virtual method.
    void setTime(double t) override
    {
        BPMenuAppearance::setTime(t);
        ++timeCalls;
    }
    void updateLayout(const lyr::Rect2D&) override {}
    BPMenuAppearance* clone() const override { return new RecordingAppearance(); }
    int timeCalls = 0;
};

// Needs no renderer, so tests can pass null. The returned look belongs to the caller, and what it
// holds comes from setAnimationAndColorProperties, which is the call under test.
class RecordingStyle : public game::menu::BPMenuStyle
{
public:
    BPMenuAppearance* toAppearance(lyr::Renderer*) const override
    {
        auto* a = new RecordingAppearance();
        setAnimationAndColorProperties(a);
        return a;
    }
};

TEST(PopupLookBases, TheStyleHandsItsTimeAndColoursOver)
{
    // A style that was told nothing still hands over its values: time 0 and two transparent
    // blacks. timeCalls is 1 here, so setTime is called even for a time of 0.
    RecordingStyle unset;
    std::unique_ptr<BPMenuAppearance> a(unset.toAppearance(nullptr));
    EXPECT_EQ(a->time(), 0);
    EXPECT_EQ(a->underlayColor(), lyr::AColor(0, 0, 0, 0));
    EXPECT_EQ(a->labelUnderlayColor(), lyr::AColor(0, 0, 0, 0));
    EXPECT_EQ(static_cast<RecordingAppearance*>(a.get())->timeCalls, 1) << "through the virtual setTime";

    // The two colours differ in every channel, so swapping them on the way to the look would fail
    // the checks below.
    RecordingStyle set;
    set.setTime(250);
    set.setUnderlayColor(lyr::AColor(10, 20, 30, 0));
    set.setLabelUnderlayColor(lyr::AColor(40, 50, 60, 128));
    std::unique_ptr<BPMenuAppearance> b(set.toAppearance(nullptr));
    EXPECT_EQ(b->time(), 250);
    EXPECT_EQ(b->underlayColor(), lyr::AColor(10, 20, 30, 0));
    EXPECT_EQ(b->labelUnderlayColor(), lyr::AColor(40, 50, 60, 128));
    EXPECT_TRUE(b->active());

    // copyState takes the flag, time and colours, never the groups.
    ColumnBPMenuAppearance target;
    // Taken before the copy, so that the check afterwards can tell the same group from a new one
    // with equal contents.
    lyr::animations::Group* opening = target.openingGroup();
    // The look starts active, as checked just above. Without turning the flag off first, the copy
    // of it would leave nothing to see.
    b->setActive(false);
    target.copyState(b.get());
    EXPECT_FALSE(target.active());
    EXPECT_EQ(target.time(), 250);
    EXPECT_EQ(target.labelUnderlayColor(), lyr::AColor(40, 50, 60, 128));
    EXPECT_EQ(target.openingGroup(), opening);
    // Four bars and columns with three pieces each, two caps and a middle, give 12 opening
    // instances. The top bar's top-left cap comes first, and a default-constructed look already
    // has them.
    EXPECT_EQ(members(target.openingGroup()).size(), 12u);
    EXPECT_EQ(members(target.openingGroup())[0], target.topBar()->animations()->topLeftOpeningInstance());
}

TEST_F(PopupLooks, TheColumnMakesKeepsAndCopiesItsAnimationSets)
{
    // setTime before any set is neither applied nor remembered.
    ButtonMenuColumn timed;
    // There is no animation set yet, so this 300 is dropped: the set made next carries the
    // movement's own default, and the column's time() stays 0.
    timed.setTime(300);
    timed.makeAnimated(true);
    ASSERT_NE(timed.animations(), nullptr);
    // Read from a fresh movement instead of being written as a number, so the test holds whatever
    // that default is.
    const double defaultTime = lyr::animations::SimpleMovement().time();
    EXPECT_EQ(timed.animations()->topLeftOpening()->time(), defaultTime);
    EXPECT_EQ(timed.time(), 0);
    // Now that a set exists the time reaches its animations. The check looks at the closing
    // middle, where the earlier one looked at the opening top-left cap.
    timed.setTime(300);
    EXPECT_EQ(timed.animations()->middleClosing()->time(), 300);

    // A group request makes a vertical set, which makeAnimated then keeps.
    ButtonMenuColumn grouped;
    lyr::animations::Group group;
    // The column has no animations here, so the request has to create them before it can add
    // instances to the group.
    grouped.addOpeningToGroup(&group);
    ASSERT_NE(grouped.animations(), nullptr);
    ButtonMenuColumn::Animations* made = grouped.animations();
    // Asking for a horizontal set has no effect once one exists: the pointer stays the same and
    // the kind stays vertical.
    grouped.makeAnimated(true);
    EXPECT_EQ(grouped.animations(), made);
    EXPECT_FALSE(grouped.animations()->horizontal());
    // The kind of set decides the type of the middle's animations: Resize in a vertical set, where
    // the middle stretches, and SimpleMovement in a horizontal one, where it slides. Code that
    // casts them must know the kind.
    EXPECT_NE(dynamic_cast<lyr::animations::Resize*>(made->middleOpening()), nullptr);
    // The order inside a group is part of the check: top-left cap, bottom-right cap, then middle.
    // The clone test builds its expected list in the same order.
    const std::vector<lyr::animations::Instance*> expected = {
        made->topLeftOpeningInstance(), made->bottomRightOpeningInstance(), made->middleOpeningInstance()};
    EXPECT_EQ(members(&group), expected);

    // copyState from a horizontal column into one whose stored kind is vertical: a vertical set, its own time.
    ButtonMenuColumn source;
    source.makeAnimated(true);
    source.setTime(120);
    source.setOptions(&renderer, "n1", "n2", "n3");
    // The source has 120 and the target 80, so the check for 80 after the copy shows that the
    // target's own time was applied to its set.
    grouped.setTime(80);
    // Brings over the source's areas and textures. Pointers into the old set, such as made, are
    // not used past this call, because copyState can drop the set, as the copy from an unanimated
    // column shows.
    grouped.copyState(source);
    ASSERT_NE(grouped.animations(), nullptr);
    EXPECT_FALSE(grouped.animations()->horizontal());
    EXPECT_EQ(grouped.animations()->topLeftClosing()->time(), 80);
    EXPECT_EQ(grouped.topLeft()->textureName(), lyr::String("fixture/texture"));
    EXPECT_TRUE(lyr::equal(grouped.middle()->area(), source.middle()->area()));
    // The opening instance must act on this column's own middle, not on the source's, or opening
    // one column would move pieces of another.
    EXPECT_EQ(grouped.animations()->middleOpeningInstance()->object(), grouped.middle());

    // From an unanimated column: no set.
    ButtonMenuColumn plain;
    grouped.copyState(plain);
    EXPECT_EQ(grouped.animations(), nullptr);
}

// Two ways for a piece's options to fall short. With an unknown name the middle keeps its preset
// width of 5 and its texture. With known options whose texture is missing it takes the width of 12
// and loses the preset texture.
TEST_F(PopupLooks, SetOptionsHandlesEachPieceOnItsOwn)
{
    options("wide", 30, 6, "fixture/texture");
    options("orphan", 12, 8, "no such texture");
    struct Case
    {
        const char* name;
        const char* topLeft;
        const char* bottomRight;
        const char* middle;
        double topLeftWidth, middleWidth, bottomRightWidth;
        bool middleTextured;
    };
    const Case cases[] = {
        {"a missing middle name changes only the caps", "wide", "wide", "nowhere", 30, 5, 30, true},
        {"options without their texture: coordinates and area, no texture", "n1", "n1", "orphan", 10, 12, 10,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonMenuColumn column;
        // The middle starts with a texture and a 5 by 5 area, so that "kept" and "cleared" can be
        // told apart afterwards. An empty start would make the two cases look alike.
        column.middle()->setTexureName("fixture/texture");
        column.middle()->setArea(lyr::Rect2D(0, 0, 5, 5));
        column.setOptions(&renderer, c.topLeft, c.bottomRight, c.middle);
        EXPECT_EQ(column.topLeft()->area().width(), c.topLeftWidth);
        EXPECT_EQ(column.middle()->area().width(), c.middleWidth);
        EXPECT_EQ(column.bottomRight()->area().width(), c.bottomRightWidth);
        EXPECT_EQ(!column.middle()->textureName().empty(), c.middleTextured);
        // The coordinates come from the options' texture rectangle, which starts at (1, 2), and
        // not from the area, which starts at (0, 0).
        EXPECT_EQ(column.topLeft()->textureCoordinates().p0(), lyr::Point2D(1, 2));
    }
}

TEST_F(PopupLooks, SetupsMoveFromTheLineOrOutOfTheMiddle)
{
    ButtonMenuColumn bar;
    bar.makeAnimated(true);
    // The setups read the pieces' present areas, so the areas must be set before the setup call.
    // The three middles here are (10, 80), (90, 80) and (50, 80).
    bar.topLeft()->setArea(lyr::Rect2D(5, 75, 15, 85));
    bar.bottomRight()->setArea(lyr::Rect2D(85, 75, 95, 85));
    bar.middle()->setArea(lyr::Rect2D(40, 75, 60, 85));
    ButtonMenuColumn::Animations* h = bar.animations();
    // The argument is the y of the line that the pieces slide from and back to. Each piece keeps
    // its own x: the left cap opens from (10, 50) to (10, 80) and closes the other way round.
    h->setupHorizontalAnimation(50);
    // The casts of the middle's animations are valid because the bar was made horizontal. In a
    // vertical set the same getters return Resize objects.
    const std::pair<lyr::animations::SimpleMovement*, lyr::animations::SimpleMovement*> slides[] = {
        {h->topLeftOpening(), h->topLeftClosing()},
        {h->bottomRightOpening(), h->bottomRightClosing()},
        {static_cast<lyr::animations::SimpleMovement*>(h->middleOpening()),
         static_cast<lyr::animations::SimpleMovement*>(h->middleClosing())},
    };
    const double xs[] = {10, 90, 50};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slides[i].first->startingPoint(), lyr::Point2D(xs[i], 50));
        EXPECT_EQ(slides[i].first->endingPoint(), lyr::Point2D(xs[i], 80));
        EXPECT_EQ(slides[i].second->startingPoint(), lyr::Point2D(xs[i], 80));
        EXPECT_EQ(slides[i].second->endingPoint(), lyr::Point2D(xs[i], 50));
    }
    // A set answers only to the setup of its own kind, so a call for the other kind leaves the
    // points as they were.
    h->setupVerticalAnimation();
    EXPECT_EQ(h->topLeftOpening()->startingPoint(), lyr::Point2D(10, 50)) << "the wrong setup changes nothing";

    ButtonMenuColumn column;
    column.makeAnimated(false);
    column.topLeft()->setArea(lyr::Rect2D(0, 90, 10, 100));
    column.bottomRight()->setArea(lyr::Rect2D(0, 0, 10, 10));
    column.middle()->setArea(lyr::Rect2D(0, 20, 10, 80));
    ButtonMenuColumn::Animations* v = column.animations();
    v->setupVerticalAnimation();
    // The column was made with makeAnimated(false), so its middles are Resize objects. The middle
    // spans y 20 to 80, so it grows from height 0 to 60 while its width stays 10.
    auto* grow = static_cast<lyr::animations::Resize*>(v->middleOpening());
    auto* shrink = static_cast<lyr::animations::Resize*>(v->middleClosing());
    EXPECT_EQ(grow->startSize(), lyr::Point2D(10, 0));
    EXPECT_EQ(grow->endSize(), lyr::Point2D(10, 60));
    EXPECT_EQ(shrink->startSize(), lyr::Point2D(10, 60));
    EXPECT_EQ(shrink->endSize(), lyr::Point2D(10, 0));
    // In a vertical set the caps start from the centre of the middle piece, (20 + 80) / 2 = 50,
    // and move out to their own centres at y 95 and y 5. Closing runs the same way back.
    EXPECT_EQ(v->topLeftOpening()->startingPoint(), lyr::Point2D(5, 50));
    EXPECT_EQ(v->topLeftOpening()->endingPoint(), lyr::Point2D(5, 95));
    EXPECT_EQ(v->bottomRightClosing()->startingPoint(), lyr::Point2D(5, 5));
    EXPECT_EQ(v->bottomRightClosing()->endingPoint(), lyr::Point2D(5, 50));
    v->setupHorizontalAnimation(0);
    EXPECT_EQ(v->topLeftOpening()->startingPoint(), lyr::Point2D(5, 50)) << "the wrong setup changes nothing";
}

/// Every cap centre and middle rectangle of a laid-out column look.
struct Placement
{
    lyr::Point2D topLeft, bottomRight;
    lyr::Rect2D middle;
};

// Caps are checked by centre and the middle by its whole rectangle. The streamed text shows the
// actual position when a check fails.
void expectPlaced(const ButtonMenuColumn* column, const Placement& p)
{
    EXPECT_TRUE(lyr::equal(centre(column->topLeft()), p.topLeft)) << text(centre(column->topLeft()));
    EXPECT_TRUE(lyr::equal(centre(column->bottomRight()), p.bottomRight)) << text(centre(column->bottomRight()));
    EXPECT_TRUE(lyr::equal(column->middle()->area(), p.middle)) << text(column->middle()->area());
}

// The frame is 200 by 100 and the pieces 10 by 10. A bar's middle starts one column width outside
// the frame, at -10, and its cap sits beyond that, centred at -10 - 5 = -15. With an offset of 5
// the two become -15 and -20; with -3 they become -7 and -12.
TEST_F(PopupLooks, TheColumnLookFramesTheRectangle)
{
    struct Case
    {
        const char* name;
        double first, second;
        Placement top, bottom;
    };
    const Case cases[] = {
        {"offsets 0: the caps at the bars' ends",
         0,
         0,
         {{-15, 105}, {215, 105}, lyr::Rect2D(-10, 100, 210, 110)},
         {{-15, -5}, {215, -5}, lyr::Rect2D(-10, -10, 210, 0)}},
        {"offsets (5, -3): the top caps 5 further out, the bottom ones 3 further in",
         5,
         -3,
         {{-20, 105}, {220, 105}, lyr::Rect2D(-15, 100, 215, 110)},
         {{-12, -5}, {212, -5}, lyr::Rect2D(-7, -10, 207, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnBPStyle style;
        style.setColumnOptions("n1", "n2", "n3", "n4", "n5", "n6");
        // The first case skips the setter, so it also shows that a style's offsets are 0 by
        // default.
        if (c.first != 0 || c.second != 0) {
            style.setHorizontalOffsets(c.first, c.second);
        }
        style.setTime(300);
        std::unique_ptr<BPMenuAppearance> made(style.toAppearance(&renderer));
        auto* look = dynamic_cast<ColumnBPMenuAppearance*>(made.get());
        ASSERT_NE(look, nullptr);
        look->updateLayout(lyr::Rect2D(0, 0, 200, 100));
        expectPlaced(look->topBar(), c.top);
        expectPlaced(look->bottomBar(), c.bottom);
        // The same numbers hold in both cases, as the offsets move the bars and leave the columns
        // alone. The column caps lie within the frame's height, with centres 95 and 5, and leave y
        // 10 to 90 for the middle.
        expectPlaced(look->leftColumn(), {{-5, 95}, {-5, 5}, lyr::Rect2D(-10, 10, 0, 90)});
        expectPlaced(look->rightColumn(), {{205, 95}, {205, 5}, lyr::Rect2D(200, 10, 210, 90)});
        for (const ButtonMenuColumn* bar : {look->topBar(), look->bottomBar()}) {
            // The time travels from the style through the look and the bar to the single
            // animation.
            EXPECT_EQ(bar->animations()->middleOpening()->time(), 300);
            // The starting line is the centre of the frame's height, (0 + 100) / 2 = 50, for the
            // top and the bottom bar alike.
            EXPECT_EQ(bar->animations()->topLeftOpening()->startingPoint().y(), 50) << "bars open from the centre";
        }
        EXPECT_EQ(members(look->openingGroup()).size(), 12u);
        EXPECT_EQ(members(look->closingGroup()).size(), 12u);
    }
}

TEST_F(PopupLooks, FormsNamesAndMissingPieces)
{
    // The one name with a width of 40. The others are 10 wide, so the width of a cap tells which
    // name it was given.
    options("wide", 40, 10, "fixture/texture");
    struct Case
    {
        const char* name;
        std::vector<std::string> names;
        bool made;
        const char* bottomLeftName;
    };
    const Case cases[] = {
        {"the short form shows names 1 to 3 on both bars", {"wide", "n2", "n3", "n4", "n5", "n6"}, true, "wide"},
        {"the long form shows 4 to 6 on the bottom bar", {"wide", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"},
         true, "n4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnBPStyle style;
        const std::vector<std::string>& n = c.names;
        // The style has two overloads, one for six names and one for nine, so the list is spread
        // out by hand.
        if (n.size() == 6) {
            style.setColumnOptions(n[0], n[1], n[2], n[3], n[4], n[5]);
        } else {
            style.setColumnOptions(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
        }
        std::unique_ptr<BPMenuAppearance> made(style.toAppearance(&renderer));
        auto* look = dynamic_cast<ColumnBPMenuAppearance*>(made.get());
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->topBar()->topLeft()->area().width(), 40);
        // On the bottom bar's first cap, 40 means name 1 was reused there (short form), and 10
        // means name 4 was taken (long form).
        const double expected = std::string(c.bottomLeftName) == "wide" ? 40 : 10;
        EXPECT_EQ(look->bottomBar()->topLeft()->area().width(), expected);
    }

    ColumnBPStyle none;
    EXPECT_EQ(none.toAppearance(&renderer), nullptr) << "no names, no look";
    // Nine names followed by six must leave six. Were they added up, there would be 15, a count
    // from which a column style makes no look, and the null check below would fail.
    none.setColumnOptions("n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9");
    none.setColumnOptions("n1", "n2", "n3", "n4", "n5", "n6");
    EXPECT_EQ(none.optionNames().size(), 6u) << "a second list replaces the first";
    std::unique_ptr<BPMenuAppearance> replaced(none.toAppearance(&renderer));
    EXPECT_NE(replaced, nullptr);

    // Names found nowhere keep the pieces' own areas, and the layout measures those.
    ColumnBPStyle missing;
    missing.setColumnOptions("x", "x", "x", "x", "x", "x");
    std::unique_ptr<BPMenuAppearance> bare(missing.toAppearance(&renderer));
    // Six names are enough for a look to be made, even though none of them is found.
    auto* look = dynamic_cast<ColumnBPMenuAppearance*>(bare.get());
    ASSERT_NE(look, nullptr);
    // The one piece with a size. Its width of 6 moves the top bar's start to x = -6, and its own
    // centre goes to (0 - 3, 100 - 3) = (-3, 97).
    look->leftColumn()->topLeft()->setArea(lyr::Rect2D(0, 0, 6, 6));
    look->updateLayout(lyr::Rect2D(0, 0, 200, 100));
    EXPECT_TRUE(lyr::equal(centre(look->leftColumn()->topLeft()), lyr::Point2D(-3, 97)));
    EXPECT_TRUE(lyr::equal(centre(look->topBar()->topLeft()), lyr::Point2D(-6, 100)))
        << "the left column is 6 wide; a zero-sized cap sits at its own middle";
}

TEST_F(PopupLooks, TheDefaultLookIsAnyShortForm)
{
    options("white", 8, 8, "fixture/texture");
    ColumnBPStyle white;
    white.setColumnOptions("white", "white", "white", "white", "white", "white");
    white.setTime(200);
    std::unique_ptr<BPMenuAppearance> made(white.toAppearance(&renderer));
    made->updateLayout(lyr::Rect2D(0, 0, 200, 100));
    auto* look = static_cast<ColumnBPMenuAppearance*>(made.get());
    // The arithmetic of the 10 by 10 case with 8 by 8 pieces: the middle runs from -8 to 208 below
    // the frame, and the caps are centred at -8 - 4 = -12 and 208 + 4 = 212.
    expectPlaced(look->bottomBar(), {{-12, -4}, {212, -4}, lyr::Rect2D(-8, -8, 208, 0)});
    EXPECT_EQ(look->time(), 200);
}

TEST_F(PopupLooks, ACloneMatchesItsSourceAndHoldsItsOwnInstances)
{
    ColumnBPStyle style;
    style.setColumnOptions("n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9");
    // Two different offsets, so a clone that swapped them would be caught.
    style.setHorizontalOffsets(4, 2);
    style.setTime(300);
    style.setUnderlayColor(lyr::AColor(1, 2, 3, 4));
    std::unique_ptr<BPMenuAppearance> made(style.toAppearance(&renderer));
    // The layout is done before cloning, so that the areas compared below are the result of a
    // layout and not the pieces' initial ones.
    made->updateLayout(lyr::Rect2D(250, 200, 550, 400));
    std::unique_ptr<BPMenuAppearance> copied(made->clone());
    auto* source = static_cast<ColumnBPMenuAppearance*>(made.get());
    auto* clone = dynamic_cast<ColumnBPMenuAppearance*>(copied.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->time(), 300);
    EXPECT_EQ(clone->underlayColor(), lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(clone->firstOffset(), 4);
    EXPECT_EQ(clone->secondOffset(), 2);
    const std::pair<ButtonMenuColumn*, ButtonMenuColumn*> pairs[] = {
        {source->topBar(), clone->topBar()},
        {source->bottomBar(), clone->bottomBar()},
        {source->leftColumn(), clone->leftColumn()},
        {source->rightColumn(), clone->rightColumn()},
    };
    // Collects the clone's own instances bar by bar. Comparing this list with the group checks the
    // order, and also that none of the source's instances got in.
    std::vector<lyr::animations::Instance*> own;
    for (const auto& [from, to] : pairs) {
        // These are pointers to member functions, so one loop compares the three pieces of both
        // columns.
        for (auto piece : {&ButtonMenuColumn::topLeft, &ButtonMenuColumn::middle, &ButtonMenuColumn::bottomRight}) {
            EXPECT_TRUE(lyr::equal((from->*piece)()->area(), (to->*piece)()->area()));
            EXPECT_EQ((from->*piece)()->textureName(), (to->*piece)()->textureName());
        }
        ASSERT_NE(to->animations(), nullptr);
        EXPECT_EQ(to->animations()->horizontal(), from->animations()->horizontal());
        EXPECT_EQ(to->animations()->middleOpening()->time(), 300);
        own.push_back(to->animations()->topLeftOpeningInstance());
        own.push_back(to->animations()->bottomRightOpeningInstance());
        own.push_back(to->animations()->middleOpeningInstance());
    }
    EXPECT_EQ(members(clone->openingGroup()),
              own);
    EXPECT_EQ(members(clone->closingGroup()).size(), 12u);
    EXPECT_EQ(clone->topBar()->scene(), nullptr) << "a clone has no scene until it is given one";

    // The clone lays out and slides on its own.
    clone->updateLayout(lyr::Rect2D(250, 200, 550, 400));
    EXPECT_EQ(clone->topBar()->animations()->middleOpening()->time(), 300);
    // This 300 is the centre of the frame's height, (200 + 400) / 2, and has nothing to do with
    // the time of 300 checked in the line above.
    EXPECT_EQ(clone->topBar()->animations()->topLeftOpening()->startingPoint().y(), 300);
    // The source goes first to show that the clone doesn't lean on it. From here on source and the
    // first half of each pair point to freed objects.
    made.reset();
    EXPECT_EQ(clone->leftColumn()->animations()->middleOpeningInstance()->object(), clone->leftColumn()->middle());
}

TEST_F(PopupLooks, TheVeskLookRunsItsBarsAcrossTheFrame)
{
    options("cap30", 30, 10, "fixture/texture");
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::string>> names;
        Placement top, bottom, left;
    };
    // The values of the column look's zero-offset case, used again because this look must match it
    // when its pieces are 10 by 10.
    const Placement columnTop{{-15, 105}, {215, 105}, lyr::Rect2D(-10, 100, 210, 110)};
    const Placement columnBottom{{-15, -5}, {215, -5}, lyr::Rect2D(-10, -10, 210, 0)};
    const Placement columnLeft{{-5, 95}, {-5, 5}, lyr::Rect2D(-10, 10, 0, 90)};
    // With caps 30 wide the middle still starts at -10, so the cap's centre is -10 - 15 = -25. In
    // the case with two sets of names the first would give those -25 centres, and the expected -15
    // shows it was replaced. Without names the sprites have no size, so bars and columns shrink to
    // lines on the frame's edges.
    const Case cases[] = {
        {"six names: placed as the column look with zero offsets",
         {{"n1", "n2", "n3", "n4", "n5", "n6"}},
         columnTop,
         columnBottom,
         columnLeft},
        {"names set twice: only the second set shows",
         {{"cap30", "n2", "cap30", "n4", "n5", "n6"}, {"n1", "n2", "n3", "n4", "n5", "n6"}},
         columnTop,
         columnBottom,
         columnLeft},
        {"caps 30 wide: the middles still run from L - WL to R + WR",
         {{"cap30", "n2", "cap30", "n4", "n5", "n6"}},
         {{-25, 105}, {225, 105}, lyr::Rect2D(-10, 100, 210, 110)},
         {{-25, -5}, {225, -5}, lyr::Rect2D(-10, -10, 210, 0)},
         columnLeft},
        {"names never set: laid out around the sprites' own areas",
         {},
         {{-0, 100}, {200, 100}, lyr::Rect2D(0, 100, 200, 100)},
         {{0, 0}, {200, 0}, lyr::Rect2D(0, 0, 200, 0)},
         {{0, 100}, {0, 0}, lyr::Rect2D(0, 0, 0, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VeskBPStyle style;
        // Runs no times, once or twice, depending on the case. Unlike a column style, this style
        // makes a look even when no names were set.
        for (const std::vector<std::string>& n : c.names) {
            style.setColumnOptions(n[0], n[1], n[2], n[3], n[4], n[5]);
        }
        style.setTime(250);
        std::unique_ptr<BPMenuAppearance> made(style.toAppearance(&renderer));
        auto* look = dynamic_cast<VeskBPMenuAppearance*>(made.get());
        ASSERT_NE(look, nullptr);
        look->updateLayout(lyr::Rect2D(0, 0, 200, 100));
        expectPlaced(look->topBar(), c.top);
        expectPlaced(look->bottomBar(), c.bottom);
        expectPlaced(look->leftColumn(), c.left);
        EXPECT_EQ(look->time(), 250);
        EXPECT_EQ(look->topBar()->animations()->middleOpening()->time(), 250);

        // The clone gets its own layout and must place its top bar like the source, with a group
        // that starts with its own first instance.
        std::unique_ptr<BPMenuAppearance> copied(made->clone());
        auto* clone = dynamic_cast<VeskBPMenuAppearance*>(copied.get());
        ASSERT_NE(clone, nullptr);
        clone->updateLayout(lyr::Rect2D(0, 0, 200, 100));
        expectPlaced(clone->topBar(), c.top);
        EXPECT_EQ(members(clone->openingGroup()).size(), 12u);
        EXPECT_EQ(members(clone->openingGroup())[0], clone->topBar()->animations()->topLeftOpeningInstance());
    }
}

TEST_F(PopupLooks, ThePortalLookFramesTheRectangleAndSlidesOutOfItsMiddle)
{
    options("strip_h", 32, 20, "fixture/texture");
    options("strip_v", 10, 32, "fixture/texture");
    options("corner", 20, 20, "fixture/texture");
    options("lost", 20, 20, "fixture/none");
    PortalBPStyle style;
    // The order is horizontal strip, vertical strip, then corners 0 to 3: top left, top right,
    // bottom left, bottom right. "lost" therefore lands on corner 2.
    style.setOptions("strip_h", "strip_v", "corner", "corner", "lost", "corner");
    std::unique_ptr<BPMenuAppearance> made(style.toAppearance(&renderer));
    auto* look = dynamic_cast<PortalBPMenuAppearance*>(made.get());
    ASSERT_NE(look, nullptr);
    look->updateLayout(lyr::Rect2D(0, 0, 200, 100));

    // The top strip is 20 thick and reaches 10, the side strips' width, past the frame on both
    // sides. The bottom strip's area runs from y -18 to 2, while the movement checked below ends
    // at -10, so the two need separate expectations.
    EXPECT_EQ(text(look->topStrip()->area()), text(lyr::Rect2D(-10, 100, 210, 120)));
    EXPECT_EQ(text(look->bottomStrip()->area()), text(lyr::Rect2D(-10, -18, 210, 2)));
    EXPECT_EQ(text(look->leftStrip()->area()), text(lyr::Rect2D(-10, 0, 0, 100)));
    EXPECT_EQ(text(look->rightStrip()->area()), text(lyr::Rect2D(200, 0, 210, 100)));
    // Movements 0 and 1 belong to the top and bottom strips. They start at the frame's centre
    // (100, 50) and end outside it, at y 110 and y -10. Passing false as the second argument gives
    // the closing movement, with the points exchanged.
    EXPECT_EQ(text(look->movement(0)->startingPoint()), text(lyr::Point2D(100, 50)));
    EXPECT_EQ(text(look->movement(0)->endingPoint()), text(lyr::Point2D(100, 110)));
    EXPECT_EQ(text(look->movement(1)->endingPoint()), text(lyr::Point2D(100, -10)));
    EXPECT_EQ(text(look->movement(1, false)->startingPoint()), text(lyr::Point2D(100, -10)));
    EXPECT_EQ(text(look->movement(1, false)->endingPoint()), text(lyr::Point2D(100, 50)));
    // The side strips stretch instead of sliding: the width stays 10 while the height goes from 0
    // to 100, and back to 0 on closing. The first argument picks the strip, the second opening or
    // closing.
    EXPECT_EQ(text(look->resize(true)->startSize()), text(lyr::Point2D(10, 0)));
    EXPECT_EQ(text(look->resize(false)->endSize()), text(lyr::Point2D(10, 100)));
    EXPECT_EQ(text(look->resize(false, false)->endSize()), text(lyr::Point2D(10, 0)));
    const lyr::Point2D corners[] = {{-5, 110}, {205, 110}, {-5, -10}, {205, -10}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(look->corner(i)->middle()), text(corners[i]));
        // Corners use movements 2 to 5 and slide straight up or down: x stays that of the corner,
        // and y starts at the frame's centre line, 50.
        EXPECT_EQ(text(look->movement(2 + i)->startingPoint()), text(lyr::Point2D(corners[i].x(), 50)));
        EXPECT_EQ(text(look->movement(2 + i)->endingPoint()), text(corners[i]));
    }
    // The bottom-left corner's texture is missing: it keeps its old look (no texture, a point) but is moved.
    EXPECT_EQ(look->corner(2)->textureName(), lyr::String());
    // Differs from ButtonMenuColumn::setOptions, where options without their texture still set the
    // area. Here the corner takes nothing from them and stays at width 0.
    EXPECT_EQ(look->corner(2)->area().width(), 0);
    EXPECT_EQ(look->corner(0)->textureName(), lyr::String("fixture/texture"));
    EXPECT_EQ(look->corner(0)->area().width(), 20);
    // The strips hold their names and layouts although the scene they were resolved in is gone.
    EXPECT_EQ(look->topStrip()->options(), lyr::String("strip_h"));
    EXPECT_EQ(look->leftStrip()->options(), lyr::String("strip_v"));
    EXPECT_EQ(look->topStrip()->horizontalLayout(), sfx::SpanningSprite::HL_Center);
    EXPECT_EQ(look->leftStrip()->verticalLayout(), sfx::SpanningSprite::VL_Middle);
    EXPECT_EQ(look->topStrip()->scene(), nullptr);

    // Never timed: sixteen animations of time 0; the eight opening instances, the four strips then the four corners.
    EXPECT_EQ(look->time(), 0);
    EXPECT_EQ(look->movement(5, false)->time(), 0);
    const std::vector<lyr::animations::Instance*> opening = members(look->openingGroup());
    // An assertion and not an expectation, because the lines below index up to 7.
    ASSERT_EQ(opening.size(), 8u);
    EXPECT_EQ(opening[0]->object(), look->topStrip());
    EXPECT_EQ(opening[2]->object(), look->leftStrip());
    EXPECT_EQ(opening[7]->object(), look->corner(3));
    EXPECT_EQ(members(look->closingGroup()).size(), 8u);

    // A clone keeps the options, the strips' state and the corners' looks, and lays out like its source.
    style.setTime(300);
    // The look was already made, so the style's new time doesn't reach it and it has to be timed
    // directly. The clone then takes its 300 from the look.
    made->setTime(300);
    std::unique_ptr<BPMenuAppearance> copied(made->clone());
    auto* clone = dynamic_cast<PortalBPMenuAppearance*>(copied.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->horizontalStripOptions(), look->horizontalStripOptions());
    EXPECT_EQ(clone->topStrip()->options(), lyr::String("strip_h"));
    EXPECT_EQ(text(clone->topStrip()->textureRectangle()), text(look->topStrip()->textureRectangle()));
    EXPECT_EQ(clone->corner(0)->textureName(), lyr::String("fixture/texture"));
    EXPECT_EQ(clone->movement(0)->time(), 300);
    clone->updateLayout(lyr::Rect2D(0, 0, 200, 100));
    // Both were laid out in the same frame, so equal areas show that the clone carries what the
    // layout needs, the strips' thickness included.
    EXPECT_EQ(text(clone->bottomStrip()->area()), text(look->bottomStrip()->area()));
    EXPECT_EQ(text(clone->corner(3)->middle()), text(corners[3]));
    EXPECT_EQ(members(clone->openingGroup())[0]->object(), clone->topStrip());

    // Strip options missing: zero thickness, the corners still placed.
    PortalBPStyle unnamed;
    // A portal style without names still makes a look, unlike a column style. With zero thickness
    // the top strip is the line y = 100 from x 0 to 200, and corner 1 sits on the frame's own
    // corner (200, 100).
    std::unique_ptr<BPMenuAppearance> bare(unnamed.toAppearance(&renderer));
    auto* empty = static_cast<PortalBPMenuAppearance*>(bare.get());
    empty->updateLayout(lyr::Rect2D(0, 0, 200, 100));
    EXPECT_EQ(text(empty->topStrip()->area()), text(lyr::Rect2D(0, 100, 200, 100)));
    EXPECT_EQ(text(empty->corner(1)->middle()), text(lyr::Point2D(200, 100)));
}

TEST_F(PopupLooks, TheRegistryCachesTheLookAskedLastAndFallsBackToTheDefault)
{
    options("white", 8, 8, "fixture/texture");
    BPMenuStyleRegistry registry;
    // The registry already knows these styles by name. They need their names set before they can
    // make a look, as the fresh registry at the end shows.
    registry.setColumnStyleColumnOptions("redwood", "n1", "n2", "n3", "n4", "n5", "n6");
    registry.setColumnStyleColumnOptions("eyes", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9");
    registry.setPortalOptions("n1", "n2", "n3", "n4", "n5", "n6");

    EXPECT_EQ(registry.appearance("nonesuch", &renderer), nullptr) << "no default yet";
    EXPECT_EQ(registry.appearance("", &renderer), nullptr) << "nothing cached after construction";

    registry.initDefaultAppearance(&renderer);
    BPMenuAppearance* fallback = registry.appearance("nonesuch", &renderer);
    ASSERT_NE(fallback, nullptr);
    auto* white = dynamic_cast<ColumnBPMenuAppearance*>(fallback);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->time(), 200);
    EXPECT_EQ(white->underlayColor(), lyr::AColor(255, 255, 255, 255));
    EXPECT_EQ(white->labelUnderlayColor(), lyr::AColor(255, 255, 255, 255));
    EXPECT_EQ(white->topBar()->middle()->textureName(), lyr::String("fixture/texture"));
    // A second call must still leave a default in place. The pointers fallback and white are not
    // used after it, as the default they point to may have been replaced.
    registry.initDefaultAppearance(&renderer);
    EXPECT_NE(registry.defaultAppearance(), nullptr);

    BPMenuAppearance* redwood = registry.appearance("redwood", &renderer);
    ASSERT_NE(redwood, nullptr);
    EXPECT_EQ(registry.appearance("redwood", &renderer), redwood) << "the same object twice";
    // The registry caches one look, so asking for another name pushes out the last one. The
    // redwood pointer is not used again after this.
    BPMenuAppearance* portal = registry.appearance("portal", &renderer);
    EXPECT_NE(dynamic_cast<PortalBPMenuAppearance*>(portal), nullptr);
    EXPECT_EQ(registry.currentName(), lyr::String("portal"));
    // Checks for non-null only. Comparing with the old pointer would prove nothing, since a new
    // object may get the address of a freed one.
    EXPECT_NE(registry.appearance("redwood", &renderer), nullptr) << "a new one the third time";

    BPMenuAppearance* eyes = registry.appearance("eyes", &renderer);
    // An unknown name is answered with the default and does not become the current name, so the
    // eyes look is still cached for the next line.
    EXPECT_EQ(registry.appearance("nonesuch", &renderer), registry.defaultAppearance());
    EXPECT_EQ(registry.appearance("eyes", &renderer), eyes) << "an unknown name leaves the cache alone";
    registry.resetAppearance();
    EXPECT_EQ(registry.appearance("", &renderer), nullptr);

    // A change reaches new appearances only after a reset.
    BPMenuAppearance* vesk = registry.appearance("vesk", &renderer);
    // Changes the style only. The cached look keeps its time of 0 and is handed out again, until
    // resetAppearance drops it and the next request makes a look with 400.
    registry.setStyleAnimationTime("vesk", 400);
    EXPECT_EQ(vesk->time(), 0);
    EXPECT_EQ(registry.appearance("vesk", &renderer)->time(), 0);
    // After this the vesk pointer must not be used, as the look it points to is no longer kept.
    registry.resetAppearance();
    EXPECT_EQ(registry.appearance("vesk", &renderer)->time(), 400);

    // Column setters reach column styles only; unknown names are ignored.
    registry.setColumnStyleColumnOptions("portal", "a", "b", "c", "d", "e", "f");
    registry.setColumnStyleColumnOptions("nonesuch", "a", "b", "c", "d", "e", "f");
    registry.setColumnStyleHorizontalOffsets("vesk", 3, 3);
    // The column setter called with "portal" neither replaced nor converted the portal style.
    EXPECT_NE(dynamic_cast<PortalBPStyle*>(registry.style("portal")), nullptr);
    EXPECT_EQ(registry.style("nonesuch"), nullptr);

    // A column style with neither 6 nor 9 names makes nothing; the cache then answers null.
    BPMenuStyleRegistry fresh;
    EXPECT_EQ(fresh.appearance("redwood", &renderer), nullptr);
    // The first request stored the name along with a null look, so this one is answered from the
    // cache. currentName() is therefore "redwood" although no look was made.
    EXPECT_EQ(fresh.appearance("redwood", &renderer), nullptr);
    EXPECT_EQ(fresh.currentName(), lyr::String("redwood"));

    // A style added under a known name replaces the old one (LeakSanitizer frees nothing twice).
    fresh.addStyle("eyes", new ColumnBPStyle());
    // The registry takes over the new style. Replacing a style other than the current one leaves
    // the cached name as it was.
    EXPECT_EQ(fresh.currentName(), lyr::String("redwood"));
}

} // namespace
