// The "portal" and "vesk" HUD looks and the registry that keeps the four styles and caches the chosen look.
#include "widgets/hudstyleregistry.h"
#include "widgets/portalhudappearance.h"
#include "widgets/portalhudstyle.h"
#include "widgets/redwoodhudappearance.h"
#include "widgets/veskhudappearance.h"
#include "widgets/veskhudstyle.h"
#include "widgets/eyeshudappearance.h"
#include "widgets/zerohudappearance.h"

#include "tests/game/screentesting.h"
#include "tests/widgets/hudtesting.h"

#include "game/gamehelpers.h"
#include "game/natives/treelookup.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "os/clock.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using hudtesting::expectRect;
using screentesting::Rgb;

/// Draws a look as the HUD does.
class RegistryLookNode : public lyr::SceneNode
{
public:
    void render() override
    {
        if (look) {
            look->render();
        }
    }
    // Not owned: the fixture's look member keeps the object alive. It stays null until show() sets
    // it, which is why render() tests it.
    widgets::HUDAppearance* look = nullptr;
};

// Sets up an 800 by 600 screen, a hand-driven clock and a set of plain pictures whose sizes are
// known, so every expected position, offset and picture name can be worked out by hand. A test
// fills a style, has make() build the look, hands it to show(), and then steps time with after(),
// which also draws a frame.
class HUDStylesTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the renderer and the tree are used.
        if (HasFatalFailure()) {
            return;
        }
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        // Kept so that TearDown can put it back, since the resolution is set through a static call
        // and would otherwise carry over to later tests.
        previousResolution = ScreenResolution::actualResolution();
        ScreenResolution::setActualResolution(Width, Height);
        const auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
        ASSERT_NE(white, nullptr);
        const struct
        {
            const char* name;
            double w, h;
            bool textured;
        } pictures[] = {{"t/left", 100, 40, true},    {"t/right", 80, 60, true},    {"t/right120", 120, 40, true},
                        {"t/s64", 64, 30, true},      {"t/s50", 50, 20, true},      {"t/column", 150, 90, true},
                        {"t/vleft", 100, 60, true},   {"t/inner", 40, 50, true},    {"t/v16x20", 16, 20, true},
                        {"t/v16x10", 16, 10, true},   {"t/untextured", 50, 50, false},
                        // The top strip's cycle: a strip keeps its look when a name does not resolve.
                        {"t/a", 64, 30, true},        {"t/b", 64, 30, true},        {"t/c", 64, 30, true},
                        {"t/d", 64, 30, true}};
        for (const auto& picture : pictures) {
            auto* options = new lyr::Sprite2D::Options();
            // The untextured picture is a resource that can be found by name but whose texture
            // name leads nowhere. This is a different failure from a name with no resource at all,
            // such as "t/none".
            options->Texture = picture.textured ? white->Texture : lyr::String("t/no texture");
            options->TextureRectangle = white->TextureRectangle;
            // The rectangle gives the size the looks lay out by. The texture is the same for all
            // textured pictures, so only the sizes tell them apart.
            options->Rectangle = lyr::Rect2D(0, 0, picture.w, picture.h);
            ASSERT_TRUE(tree->root()->addResource(picture.name, options, true));
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        node = lyr::makeRef<RegistryLookNode>();
    }
    void TearDown() override
    {
        // Google Test runs TearDown even after a failed SetUp, and an assertion there can return
        // before the scene and node exist.
        if (scene && node) {
            scene->remove(node.get());
        }
        node = nullptr;
        // The node has left the scene by now, so nothing can draw through its raw pointer once the
        // look is gone.
        look.reset();
        renderer->animations()->clearNow();
        scene = nullptr;
        ScreenResolution::setActualResolution(previousResolution.first, previousResolution.second);
        scopedClock.reset();
        ScreenTest::TearDown();
    }
    void show(widgets::HUDAppearance* shown)
    {
        // The look gets its scene before the node joins it, so the strips can resolve their
        // picture names by the time a frame is drawn.
        node->look = shown;
        shown->setScene(scene.get());
        scene->add(node.get());
    }
    // Time moves first and the frame is drawn second, so what a test reads afterwards belongs to
    // the new time. The argument is a step, not an absolute time.
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    // Builds the style's look and keeps it in the fixture. The look from an earlier call is
    // destroyed here, so its pointer must not be used again, and the node must be given the new
    // look through show() before another frame is drawn. The result is null if the style made a
    // different type.
    template <typename Look, typename Style>
    Look* make(const Style& style)
    {
        look.reset(style.makeAppearance(renderer));
        return dynamic_cast<Look*>(look.get());
    }

    // Declared before scopedClock, which is given its address, so it is destroyed after it.
    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Pair<double, double> previousResolution;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<RegistryLookNode> node;
    std::unique_ptr<widgets::HUDAppearance> look;
};

TEST_F(HUDStylesTest, ThePortalBandPutsItsEndsAtTheEdgesAndItsStripsBetweenThem)
{
    widgets::PortalHUDStyle style;
    style.setBackgroundProperties("t/left", "t/right", "t/s64", "t/s50", 4000);
    auto* made = make<widgets::PortalHUDAppearance>(style);
    ASSERT_NE(made, nullptr);
    // The taller end, t/right, is 60 high, so the band covers y 540 to 600 and both ends are
    // centred on 570. Across, the ends touch the screen's sides: 100 / 2 = 50 and 800 - 80 / 2 =
    // 760.
    EXPECT_EQ(made->leftSprite()->middle(), lyr::Point2D(50, 570));
    EXPECT_EQ(made->rightSprite()->middle(), lyr::Point2D(760, 570));
    // Both strips run from the left end's width, 100, to 800 - 80 = 720. The top strip is 30 high
    // and hangs from 600, while the bottom strip is 20 high and rises from 540.
    expectRect(made->topStrip()->area(), 100, 570, 720, 600);
    expectRect(made->bottomStrip()->area(), 100, 540, 720, 560);
    EXPECT_EQ(made->topStrip()->options(), "t/s64");
    EXPECT_EQ(made->bottomStrip()->options(), "t/s50");
    EXPECT_EQ(made->topStrip()->horizontalLayout(), 1);
    EXPECT_EQ(made->topStrip()->verticalLayout(), 0);
    // The scene the strips resolved their names in is gone with the setter.
    EXPECT_EQ(made->topStrip()->scene(), nullptr);
    EXPECT_EQ(made->bottomStrip()->scene(), nullptr);
    show(made);
    EXPECT_EQ(made->topStrip()->scene(), scene.get());

    // Scrolling: one tile width per scroll time, in opposite directions, rounded away from zero.
    made->run(renderer);
    after(1000);
    // A quarter of the 4000 ms has passed: 64 / 4 = 16, and -50 / 4 = -12.5, where the half goes
    // to -13.
    EXPECT_EQ(made->topStrip()->basicOffset(), lyr::Point2D(16, 0));
    EXPECT_EQ(made->bottomStrip()->basicOffset(), lyr::Point2D(-13, 0));
    after(4000);
    // At 5000 ms one full scroll is over and the phase is again a quarter, so the offset wraps
    // instead of growing to 80.
    EXPECT_EQ(made->topStrip()->basicOffset(), lyr::Point2D(16, 0));
    // Running again starts the phase over.
    made->run(renderer);
    after(500);
    // An eighth of the scroll time since the second run: 64 / 8 = 8, and -50 / 8 = -6.25, which
    // goes to the nearest whole number, -6.
    EXPECT_EQ(made->topStrip()->basicOffset(), lyr::Point2D(8, 0));
    EXPECT_EQ(made->bottomStrip()->basicOffset(), lyr::Point2D(-6, 0));

    // Any one of the four names or textures missing: nothing stored, nothing placed.
    for (const char* broken : {"t/none", "t/untextured"}) {
        SCOPED_TRACE(broken);
        widgets::PortalHUDStyle half;
        // Only the last name is bad, yet the checks below expect the left end and the top strip to
        // be empty too, so the four must be resolved before any of them is stored.
        half.setBackgroundProperties("t/left", "t/right", "t/s64", broken, 4000);
        auto* nothing = make<widgets::PortalHUDAppearance>(half);
        expectRect(nothing->leftSprite()->area(), 0, 0, 0, 0);
        expectRect(nothing->topStrip()->area(), 0, 0, 0, 0);
        EXPECT_EQ(nothing->topStrip()->options(), "");
        EXPECT_EQ(nothing->rightWidth(), 0.0);
    }
}

TEST_F(HUDStylesTest, ThePortalTopStripCyclesItsPicturesAndTheColumnStandsAtBothColumns)
{
    widgets::PortalHUDStyle style;
    style.setBackgroundProperties("t/left", "t/right120", "t/s64", "t/s50", 4000);
    style.setColumnProperties("t/column", lyr::Point2D(10, 100));
    // The 1000 ms cover the whole cycle, not one picture, so each of the four names shows for 250
    // ms.
    style.setOptions({"t/a", "t/b", "t/c", "t/d"}, 1000);
    auto* made = make<widgets::PortalHUDAppearance>(style);
    show(made);
    made->run(renderer);
    struct Step
    {
        double at;
        const char* name;
    };
    // Times count from run(). 999 is still in the last quarter, 2600 is 600 ms into the third
    // round and so index 2, and 3010 has just wrapped to the first name.
    const Step steps[] = {{100, "t/a"}, {300, "t/b"}, {999, "t/d"}, {2600, "t/c"}, {3010, "t/a"}};
    double now = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        after(step.at - now);
        now = step.at;
        EXPECT_EQ(made->topStrip()->options(), step.name);
    }
    // The bottom strip keeps its options.
    EXPECT_EQ(made->bottomStrip()->options(), "t/s50");

    // Columns at x 10-160 and 2 (800 - 160 - 120) / 3 + 10 = 356.67 to 506.67, both over y 500-590.
    EXPECT_EQ(made->rightWidth(), 120.0);
    // One sprite serves both columns, so after a frame its area is that of the second one, while
    // the pixels below show that both were drawn. The y range starts at 600 - 100 and adds the
    // picture's height of 90.
    expectRect(made->columnSprite()->area(), 10 + 1040.0 / 3, 500, 160 + 1040.0 / 3, 590);
    // The samples at x 85 and 430 lie inside the two columns. Those at 250 and 600 lie between
    // them and to the right of the second, where nothing may be drawn.
    EXPECT_GT(pixel(85, 545).sum(), 600);
    EXPECT_GT(pixel(430, 545).sum(), 600);
    EXPECT_EQ(pixel(250, 545).sum(), 0);
    EXPECT_EQ(pixel(600, 545).sum(), 0);
}

// Columns do not depend on the background: with no background names given, the look must still run
// and draw, and the strips must stay without a picture or an offset.
TEST_F(HUDStylesTest, ADefaultPortalLookDrawsItsEndsAndColumnsAndMovesNoStrip)
{
    widgets::PortalHUDStyle style;
    style.setColumnProperties("t/column", lyr::Point2D(10, 100));
    auto* made = make<widgets::PortalHUDAppearance>(style);
    // The strips never resolved, so the left part has no picture; hand it the scene all the same.
    show(made);
    made->run(renderer);
    after(700);
    EXPECT_EQ(made->topStrip()->options(), "");
    EXPECT_EQ(made->topStrip()->basicOffset(), lyr::Point2D(0, 0));
    EXPECT_EQ(made->bottomStrip()->basicOffset(), lyr::Point2D(0, 0));
    EXPECT_GT(pixel(85, 545).sum(), 600);

    // A list but no time, a time but no list: no cycle.
    widgets::PortalHUDStyle listOnly;
    // Both times are zero here, so neither scrolling nor cycling may start, and the top strip
    // keeps t/s64 instead of taking t/a from the list.
    listOnly.setBackgroundProperties("t/left", "t/right", "t/s64", "t/s50", 0);
    listOnly.setOptions({"t/a"}, 0);
    // The node must leave the scene before make() destroys the look it points to, and show() will
    // add it again.
    scene->remove(node.get());
    made = make<widgets::PortalHUDAppearance>(listOnly);
    show(made);
    made->run(renderer);
    after(700);
    EXPECT_EQ(made->topStrip()->options(), "t/s64");
    EXPECT_EQ(made->topStrip()->basicOffset(), lyr::Point2D(0, 0));
}

// Unlike the portal strips, which tile and scroll, these are stretched to fill the gap, and their
// areas are read only after a frame has been drawn.
TEST_F(HUDStylesTest, TheVeskStripsStretchFromTheInnerLeftPartToTheRightPartAtEveryFrame)
{
    widgets::VeskHUDStyle style;
    style.setBackgroundProperties("t/vleft", "t/right", "t/inner", "t/v16x20", "t/v16x10");
    style.setColumnProperties(lyr::Point2D(150, 300), lyr::Point2D(10, 20));
    auto* made = make<widgets::VeskHUDAppearance>(style);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->leftSprite()->optionsName(), "t/vleft");
    expectRect(made->leftSprite()->area(), 0, 540, 100, 600);
    expectRect(made->rightSprite()->area(), 720, 540, 800, 600);
    // The inner part starts where the left one ends, at x 100, and its 50 units of height are
    // centred in the 60 of the band: 540 + 5 = 545.
    expectRect(made->innerLeftSprite()->area(), 100, 545, 140, 595);
    // These metrics are the numbers given to the style, not the size of a picture.
    EXPECT_EQ(made->columnWidth(), 150.0);
    EXPECT_EQ(made->columnHeight(), 300.0);
    EXPECT_EQ(made->columnOffset(), lyr::Point2D(10, 20));
    show(made);
    // The second pass shows that laying out again gives the same areas, so the stretch does not
    // build up from frame to frame.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        after(16);
        // D = 800 - 40 - 100 - 80 = 580.
        expectRect(made->topStrip()->area(), 140, 580, 720, 600);
        expectRect(made->bottomStrip()->area(), 140, 540, 720, 550);
    }
    // The strips cover y 580 to 600 and 540 to 550, so 590 and 545 hit them and 565 falls in the
    // gap.
    EXPECT_GT(pixel(400, 590).sum(), 600);
    EXPECT_GT(pixel(400, 545).sum(), 600);
    EXPECT_EQ(pixel(400, 565).sum(), 0);

    // One of the five missing: zero areas, strips over the whole width with no height; metrics all the same.
    widgets::VeskHUDStyle broken;
    broken.setBackgroundProperties("t/vleft", "t/right", "t/untextured", "t/v16x20", "t/v16x10");
    broken.setColumnProperties(lyr::Point2D(150, 300), lyr::Point2D(10, 20));
    scene->remove(node.get());
    made = make<widgets::VeskHUDAppearance>(broken);
    EXPECT_EQ(made->columnWidth(), 150.0);
    EXPECT_EQ(made->columnOffset(), lyr::Point2D(10, 20));
    show(made);
    after(16);
    // With no part placed, all the widths taken off the screen are zero, which leaves 800 - 0 =
    // 800.
    EXPECT_EQ(made->topStrip()->area().width(), 800.0);
    EXPECT_EQ(made->topStrip()->area().height(), 0.0);
    EXPECT_EQ(made->rightWidth(), 0.0);
}

TEST_F(HUDStylesTest, TheVeskAnimationsKeepTheirReferencesWhenGivenTwiceOrSwapped)
{
    widgets::VeskHUDAppearance made;
    lyr::Ref<lyr::animations::OptionList> a = lyr::makeRef<lyr::animations::OptionList>();
    lyr::Ref<lyr::animations::OptionList> b = lyr::makeRef<lyr::animations::OptionList>();
    made.setAnimations(a.get(), a.get());
    // One reference is held by the local variable and one by each end, even though both ends share
    // the list.
    EXPECT_EQ(a->refsCount(), 3);
    made.setAnimations(a.get(), b.get());
    // The right end has let go of a and taken b, so each list is held by its local variable and by
    // one end.
    EXPECT_EQ(a->refsCount(), 2);
    EXPECT_EQ(b->refsCount(), 2);
    // Swapped while the look holds the only references: neither goes on the way.
    lyr::animations::OptionList* rawA = a.get();
    lyr::animations::OptionList* rawB = b.get();
    a = nullptr;
    b = nullptr;
    // Each list now has a single reference. If the setter replaced the left end before taking a
    // reference for the right one, rawA would be freed midway, so both new lists must be
    // referenced before the old ones are released.
    made.setAnimations(rawB, rawA);
    EXPECT_EQ(made.leftAnimation(), rawB);
    EXPECT_EQ(made.rightAnimation(), rawA);
    EXPECT_EQ(rawA->refsCount(), 1);
    EXPECT_EQ(rawB->refsCount(), 1);
    // This drops the last references, so rawA and rawB are invalid from here on. Running with no
    // lists must start nothing.
    made.setAnimations(nullptr, nullptr);
    made.run(renderer);
    EXPECT_EQ(renderer->animations()->count(), 0u);

    // A made look runs one more instance of each end's list at each run.
    widgets::VeskHUDStyle style;
    style.setBackgroundProperties("t/vleft", "t/right", "t/inner", "t/v16x20", "t/v16x10");
    style.setAnimations({"t/vleft"}, 100, {"t/right"}, 100);
    auto* look = make<widgets::VeskHUDAppearance>(style);
    // The look is the only owner of the list: whatever built it has given up its own reference.
    EXPECT_EQ(look->leftAnimation()->refsCount(), 1);
    look->run(renderer);
    look->run(renderer);
    // Two ends times two runs. A second run adds instances and does not replace those of the
    // first.
    EXPECT_EQ(renderer->animations()->count(), 4u);
}

TEST_F(HUDStylesTest, TheRegistryCachesTheChosenLookAndFallsBackToTheEmptyOne)
{
    widgets::HUDStyleRegistry registry;
    // No style has been chosen yet, so this is the fallback look. The pointer is compared again
    // further down, which requires the registry to keep this one object through all the style
    // changes.
    widgets::HUDAppearance* empty = registry.appearance(renderer);
    ASSERT_NE(dynamic_cast<widgets::ZeroHUDAppearance*>(empty), nullptr);
    EXPECT_EQ(registry.appearance(renderer), empty);
    EXPECT_EQ(empty->columnWidth(), 0.0);
    EXPECT_EQ(empty->columnOffset(), lyr::Point2D(0, 0));
    ASSERT_EQ(empty->portraitColors().size(), 3u);
    EXPECT_EQ(empty->portraitColors()[0], lyr::AColor(255, 255, 255, 255));

    // Settings for a style can be given before that style is chosen.
    registry.setPortalOptions({"t/a"}, 100);
    registry.setStyle("portal");
    EXPECT_EQ(registry.styleName(), "portal");
    widgets::HUDAppearance* portal = registry.appearance(renderer);
    ASSERT_NE(dynamic_cast<widgets::PortalHUDAppearance*>(portal), nullptr);
    EXPECT_EQ(registry.appearance(renderer), portal);
    // Choosing the current style again must not discard the cached look, hence the same pointer
    // below.
    registry.setStyle("portal");
    EXPECT_EQ(registry.appearance(renderer), portal);

    // A setter reaches the screen only with the next look.
    registry.setPortalColumnProperties("t/column", lyr::Point2D(10, 100));
    // The look was made before the column was set and is still cached, so its width stays 0.
    EXPECT_EQ(registry.appearance(renderer)->columnWidth(), 0.0);
    // Drops the look but not the chosen name, so the next request builds a portal look with the
    // column, 150 wide like t/column. The portal pointer must not be used after this.
    registry.clearAppearance();
    EXPECT_EQ(registry.styleName(), "portal");
    EXPECT_EQ(registry.appearance(renderer)->columnWidth(), 150.0);

    struct Case
    {
        const char* name;
        bool empty;
    };
    // Known and unknown names alternate, so each fallback follows a real look and each real look
    // has to be built after a fallback.
    const Case cases[] = {{"eyes", false}, {"nonsense", true}, {"redwood", false}, {"", true}, {"vesk", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.setStyle(c.name);
        widgets::HUDAppearance* made = registry.appearance(renderer);
        // An unknown name must give the very same empty look as at the start, not merely another
        // one of its type.
        EXPECT_EQ(made == empty, c.empty);
        EXPECT_EQ(registry.appearance(renderer), made);
    }
    registry.setStyle("eyes");
    EXPECT_NE(dynamic_cast<widgets::EyesHUDAppearance*>(registry.appearance(renderer)), nullptr);
    registry.setStyle("vesk");
    EXPECT_NE(dynamic_cast<widgets::VeskHUDAppearance*>(registry.appearance(renderer)), nullptr);

    // Portrait colours reach a made look at once; an unknown name changes nothing.
    registry.setStyle("redwood");
    widgets::HUDAppearance* redwood = registry.appearance(renderer);
    ASSERT_NE(dynamic_cast<widgets::RedWoodHUDAppearance*>(redwood), nullptr);
    const lyr::Vector<lyr::AColor> colors = {lyr::AColor(1, 2, 3, 0), lyr::AColor(4, 5, 6, 0)};
    registry.setStylePortraitColors("redwood", colors);
    // Read through the pointer taken before the colours were set, with no clearAppearance()
    // between, so the cached look itself was changed.
    EXPECT_EQ(redwood->portraitColors(), colors);
    registry.setStylePortraitColors("nonsense", {lyr::AColor(9, 9, 9, 9)});
    EXPECT_EQ(redwood->portraitColors(), colors);
    // The fallback look stands in for unknown names when drawing, but colours set under such a
    // name must not land on it either.
    EXPECT_EQ(empty->portraitColors().size(), 3u);
}

} // namespace
