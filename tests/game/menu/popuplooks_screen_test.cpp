// The looks of the popup menus on the staged content, in a window: "redwood" (short form), "eyes" (long form),
// "vesk" and "portal" framing a rectangle, their opening and closing groups played on a manual clock.
#include "game/menu/bpmenuappearance.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/portalbpmenuappearance.h"
#include "game/menu/portalbpstyle.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/columnbpstyle.h"
#include "game/menu/veskbpmenuappearance.h"
#include "game/menu/veskbpstyle.h"

#include "sfx/spanningsprite.h"
#include "tests/game/screentesting.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "gl/camera.h"
#include "os/clock.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

using game::menu::BPMenuAppearance;
using game::menu::ColumnBPMenuAppearance;
using game::menu::ColumnBPStyle;
using screentesting::Rgb;

/// A scene node drawing an appearance, as a popup does.
class LookNode : public lyr::SceneNode
{
public:
    // The look is borrowed, not owned: whoever makes the node keeps the look alive while it can be
    // drawn. The tests therefore take the scene out of the renderer with clear() before the look
    // goes out of scope.
    explicit LookNode(BPMenuAppearance* look) : m_look(look) {}
    void render() override { m_look->render(); }
    void setScene(lyr::Scene* scene) override
    {
        // The look is no child node, so it hears of the scene, the renderer and being added just
        // through these overrides. In each the base class goes first, so the node itself is up to
        // date when the look is told.
        lyr::SceneNode::setScene(scene);
        m_look->setScene(scene);
    }
    void rendererChanged() override
    {
        lyr::SceneNode::rendererChanged();
        m_look->rendererChanged();
    }
    void onAddedToScene() override
    {
        lyr::SceneNode::onAddedToScene();
        m_look->onAddedToScene();
    }

private:
    BPMenuAppearance* m_look;
};

class PopupLooksScreen : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
    }
    void TearDown() override
    {
        // The order matters after a failed ASSERT too: the test's look is then gone while its
        // scene may still be in the renderer. Animations and scene are removed first, so frame()
        // draws an empty window and nothing calls the dead look; the clock is handed back last,
        // before the base class shuts down.
        renderer->animations()->clear();
        renderer->clear();
        frame();
        scene.reset();
        scopedClock.reset();
        ScreenTest::TearDown();
    }
    /// The look in its own scene over rect(250, 200, 550, 400), laid out.
    std::unique_ptr<BPMenuAppearance> show(const game::menu::BPMenuStyle& style)
    {
        std::unique_ptr<BPMenuAppearance> made(style.toAppearance(renderer));
        EXPECT_NE(made, nullptr);
        // EXPECT lets the function go on, and ASSERT is not possible in one that returns a value,
        // so null goes back to the caller, which stops the test there.
        if (!made) {
            return made;
        }
        // The tests see a clone, and the appearance it came from is destroyed when this function
        // returns, so the clone has to work without its source.
        std::unique_ptr<BPMenuAppearance> look(made->clone());
        scene = lyr::makeRef<lyr::Scene>();
        scene->setCamera(new lyr::OrthographicCamera());
        scene->add(new LookNode(look.get()));
        renderer->add(scene.get());
        // Layout comes last, once the node has passed its scene on to the look.
        look->updateLayout(lyr::Rect2D(250, 200, 550, 400));
        return look;
    }
    /// The second frame draws what the first one's animations set.
    void after(double ms)
    {
        // A step of 0 ms still runs both frames; the tests use it to get a new animation group
        // going before time passes.
        clock.advance(ms);
        frame();
        frame();
    }
    // The region reaches 50 past the rectangle on each side, since a frame's pieces may lie
    // outside it: the portal's top strip has its middle above 400.
    int framePixels() const
    {
        // Neither the black window nor anything near it: the frame's wood or eyes.
        return count(lyr::Rect2D(200, 150, 600, 450), [](const Rgb& c) { return c.sum() > 120; });
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Ref<lyr::Scene> scene;
};

TEST_F(PopupLooksScreen, RedwoodAndEyesOpenAndClose)
{
    struct Case
    {
        const char* name;
        // The prefix also chooses the style class: vesk has its own, the other two share the
        // column style.
        std::string prefix;
        bool longForm;
    };
    const Case cases[] = {
        {"redwood", "menu/redwood_", false}, {"eyes", "menu/eyes_", true}, {"vesk", "menu/vesk_", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnBPStyle columnStyle;
        game::menu::VeskBPStyle vesk;
        // Both styles exist in each turn and the reference picks one, so setTime() and show()
        // below need no case of their own; comparing addresses tells which was picked.
        game::menu::BPMenuStyle& style = c.prefix == "menu/vesk_" ? static_cast<game::menu::BPMenuStyle&>(vesk)
                                                                  : static_cast<game::menu::BPMenuStyle&>(columnStyle);
        const std::string& p = c.prefix;
        if (&style == &vesk) {
            vesk.setColumnOptions(p + "bar_left", p + "bar_middle", p + "bar_right", p + "column_top",
                                  p + "column_middle", p + "column_bottom");
        } else if (c.longForm) {
            // The long form names the bottom bar's three pieces separately; the six-name form
            // gives one set of bar pieces.
            columnStyle.setColumnOptions(p + "top_left", p + "top_middle", p + "top_right", p + "bottom_left",
                                         p + "bottom_middle", p + "bottom_right", p + "column_top", p + "column_middle",
                                         p + "column_bottom");
        } else {
            columnStyle.setColumnOptions(p + "bar_left", p + "bar_middle", p + "bar_right", p + "column_top",
                                         p + "column_middle", p + "column_bottom");
        }
        // Has to come before show(), which builds the appearance from the style as it is then.
        style.setTime(300);
        std::unique_ptr<BPMenuAppearance> look = show(style);
        ASSERT_NE(look, nullptr);
        renderer->animations()->add(look->openingGroup());
        // One of the two casts gives null. The look classes are different, but both hand out the
        // same frame type, so the checks below work on the frame and do not care which look it is.
        const auto* columnLook = dynamic_cast<ColumnBPMenuAppearance*>(look.get());
        const auto* veskLook = dynamic_cast<game::menu::VeskBPMenuAppearance*>(look.get());
        const game::menu::FourBarFrame* column = columnLook ? &columnLook->frame() : &veskLook->frame();
        // Read before a frame has run the opening group, so it is the place from the layout, where
        // the bar must be again once opened.
        const double topBarY = column->topBar()->middle()->middle().y();
        for (int i = 0; i < 3; ++i) {
            after(0);
        }
        EXPECT_NEAR(column->topBar()->middle()->middle().y(), 300, 1) << "the bars start on the centre line";
        EXPECT_NEAR(column->leftColumn()->middle()->area().height(), 0, 1);
        screenshot(std::string(c.name) + "_opening_0");
        after(150);
        screenshot(std::string(c.name) + "_opening_150");
        const double halfway = column->topBar()->middle()->middle().y();
        // The margin of 10 on both sides says just that the bar is under way at 150 of 300 ms; it
        // does not fix how fast it moves at that point.
        EXPECT_GT(halfway, 300 + 10);
        EXPECT_LT(halfway, topBarY - 10);
        after(150);
        after(10);
        screenshot(std::string(c.name) + "_open");
        EXPECT_NEAR(column->topBar()->middle()->middle().y(), topBarY, 1);
        // Between the bars the column fills the 200 high rectangle less an end piece at the top
        // and one at the bottom, taken as equally high.
        EXPECT_NEAR(column->leftColumn()->middle()->area().height(), 200 - 2 * column->leftColumn()->topLeft()->area().height(), 1);
        EXPECT_GT(framePixels(), 5000) << "the frame is drawn";
        EXPECT_GT(count(column->leftColumn()->middle()->area(), [](const Rgb& x) { return x.sum() > 120; }),
                  static_cast<int>(column->leftColumn()->middle()->area().height()))
            << "the left column is drawn";

        renderer->animations()->clear();
        renderer->animations()->add(look->closingGroup());
        for (int i = 0; i < 3; ++i) {
            after(0);
        }
        after(150);
        screenshot(std::string(c.name) + "_closing_150");
        EXPECT_GT(column->topBar()->middle()->middle().y(), 300 + 10) << "closing halfway";
        EXPECT_LT(column->topBar()->middle()->middle().y(), topBarY - 10);
        EXPECT_LT(column->leftColumn()->middle()->area().height(), 150);
        // 295 of 300 ms: the end of the group would give the pieces back the state from before it,
        // and the picture would show an open frame.
        after(145);
        screenshot(std::string(c.name) + "_closed");
        // Taken out before the look is destroyed at the end of the turn; the empty frame clears
        // the window for the next case.
        renderer->animations()->clear();
        renderer->clear();
        frame();
    }
}

TEST_F(PopupLooksScreen, TheRegistrysLooksAsTheScriptsSetThem)
{
    // The values menus.js gives the registry at start-up.
    game::menu::BPMenuStyleRegistry registry;
    registry.initDefaultAppearance(renderer);
    registry.setColumnStyleColumnOptions("redwood", "menu/redwood_bar_left", "menu/redwood_bar_middle",
                                         "menu/redwood_bar_right", "menu/redwood_column_top",
                                         "menu/redwood_column_middle", "menu/redwood_column_bottom");
    registry.setColumnStyleHorizontalOffsets("redwood", 4, 0);
    registry.setColumnStyleColumnOptions("eyes", "menu/eyes_top_left", "menu/eyes_top_middle", "menu/eyes_top_right",
                                         "menu/eyes_bottom_left", "menu/eyes_bottom_middle",
                                         "menu/eyes_bottom_right", "menu/eyes_column_top",
                                         "menu/eyes_column_middle", "menu/eyes_column_bottom");
    registry.setVeskColumnOptions("menu/vesk_bar_left", "menu/vesk_bar_middle", "menu/vesk_bar_right",
                                  "menu/vesk_column_top", "menu/vesk_column_middle", "menu/vesk_column_bottom");
    registry.setPortalOptions("menu/portal_strip_horizontal", "menu/portal_strip_vertical", "menu/portal_corner_tl",
                              "menu/portal_corner_tr", "menu/portal_corner_bl", "menu/portal_corner_br");
    // The waits below add up to 200 + 200 + 10 = 410 ms, more than the longest of these times,
    // 350, so one schedule opens the four of them.
    const std::pair<const char*, double> times[] = {{"redwood", 250}, {"eyes", 300}, {"vesk", 250}, {"portal", 350}};
    for (const auto& [name, time] : times) {
        registry.setStyleAnimationTime(name, time);
    }

    // "nonesuch" was given no options; the registry must answer with a drawable look all the same,
    // and it goes through the same checks.
    for (const char* name : {"redwood", "eyes", "vesk", "portal", "nonesuch"}) {
        SCOPED_TRACE(name);
        BPMenuAppearance* given = registry.appearance(name, renderer);
        ASSERT_NE(given, nullptr);
        std::unique_ptr<BPMenuAppearance> look(given->clone());
        scene = lyr::makeRef<lyr::Scene>();
        scene->setCamera(new lyr::OrthographicCamera());
        scene->add(new LookNode(look.get()));
        renderer->add(scene.get());
        look->updateLayout(lyr::Rect2D(250, 200, 550, 400));
        renderer->animations()->add(look->openingGroup());
        for (int i = 0; i < 3; ++i) {
            after(0);
        }
        after(200);
        screenshot(std::string("registry_") + name + "_opening");
        after(200);
        after(10);
        screenshot(std::string("registry_") + name + "_open");
        EXPECT_GT(framePixels(), 4000) << "the frame is drawn";
        if (auto* portal = dynamic_cast<game::menu::PortalBPMenuAppearance*>(look.get())) {
            // The strip drawn in this scene (resolved in another one) shows its picture, not a plain rectangle.
            const lyr::Rect2D top = portal->topStrip()->area();
            // Glow means blue more than 60 above red, dark means a sum of the three channels under
            // 200.
            EXPECT_GT(count(top, [](const Rgb& c) { return c.b > c.r + 60; }), 200) << "the band's cyan glow";
            EXPECT_GT(count(top, [](const Rgb& c) { return c.sum() < 200; }), 50) << "and its dark body";
        }
        renderer->animations()->clear();
        renderer->clear();
        frame();
    }
}

// The portal look over rect(250, 200, 550, 400), 300 ms each way: the top and bottom strips slide out of the centre
// line, the side strips grow, and the strip shows its tiled picture in the clone and in the original, each drawn in
// a scene of its own (not the temporary one the options were resolved in).
TEST_F(PopupLooksScreen, ThePortalSlidesItsTiledStripsOutOfTheMiddleAndBack)
{
    // The strip's middle height.
    const auto middleY = [](const sfx::SpanningSprite* strip) { return (strip->area()[0].y() + strip->area()[2].y()) / 2; };
    game::menu::PortalBPStyle style;
    style.setOptions("menu/portal_strip_horizontal", "menu/portal_strip_vertical", "menu/portal_corner_tl",
                     "menu/portal_corner_tr", "menu/portal_corner_bl", "menu/portal_corner_br");
    style.setTime(300);
    std::unique_ptr<BPMenuAppearance> look = show(style);
    ASSERT_NE(look, nullptr);
    auto* portal = dynamic_cast<game::menu::PortalBPMenuAppearance*>(look.get());
    ASSERT_NE(portal, nullptr);
    // y grows upwards, and both strips lie outside the rectangle: middles above 400 and below 200.
    // Read before the opening starts, these are the places to come back to.
    const double topY = middleY(portal->topStrip());
    const double bottomY = middleY(portal->bottomStrip());
    EXPECT_GT(topY, 400);
    EXPECT_LT(bottomY, 200);
    const auto glowing = [](const Rgb& c) { return c.b > c.r + 60; };
    const auto dark = [](const Rgb& c) { return c.sum() < 200; };
    // Tiled: the band repeats along the strip, so both of its halves show the glow.
    const auto expectTiledStrip = [&](const lyr::Rect2D& strip, const std::string& what) {
        SCOPED_TRACE(what);
        const double x0 = std::min(strip[0].x(), strip[2].x());
        const double x1 = std::max(strip[0].x(), strip[2].x());
        const double y0 = std::min(strip[0].y(), strip[2].y());
        const double y1 = std::max(strip[0].y(), strip[2].y());
        const double mid = (x0 + x1) / 2;
        EXPECT_GT(count(lyr::Rect2D(x0, y0, mid, y1), glowing), 100) << "the band's cyan glow, left half";
        EXPECT_GT(count(lyr::Rect2D(mid, y0, x1, y1), glowing), 100) << "right half";
        EXPECT_GT(count(lyr::Rect2D(x0, y0, x1, y1), dark), 50) << "and its dark body";
    };

    renderer->animations()->add(look->openingGroup());
    for (int i = 0; i < 3; ++i) {
        after(0);
    }
    screenshot("portal_opening_0");
    EXPECT_NEAR(middleY(portal->topStrip()), 300, 1) << "the top strip starts on the centre line";
    EXPECT_NEAR(middleY(portal->bottomStrip()), 300, 1);
    EXPECT_NEAR(portal->leftStrip()->area().height(), 0, 1) << "the side strips start flat";
    after(150);
    screenshot("portal_opening_150");
    const double halfway = middleY(portal->topStrip());
    EXPECT_GT(halfway, 300 + 10);
    EXPECT_LT(halfway, topY - 10);
    EXPECT_LT(middleY(portal->bottomStrip()), 300 - 10);
    after(150);
    after(10);
    screenshot("portal_open");
    EXPECT_NEAR(middleY(portal->topStrip()), topY, 1);
    EXPECT_NEAR(middleY(portal->bottomStrip()), bottomY, 1);
    // The side strips take the full 200 of the rectangle, with no end pieces to subtract as in the
    // column frame.
    EXPECT_NEAR(portal->leftStrip()->area().height(), 200, 1);
    expectTiledStrip(portal->topStrip()->area(), "the clone's top strip");

    renderer->animations()->clear();
    renderer->animations()->add(look->closingGroup());
    for (int i = 0; i < 3; ++i) {
        after(0);
    }
    after(150);
    screenshot("portal_closing_150");
    EXPECT_GT(middleY(portal->topStrip()), 300 + 10) << "closing halfway";
    EXPECT_LT(middleY(portal->topStrip()), topY - 10);
    // Just before the end (the group's end gives the pieces back the state it found; a popup leaves its scene then).
    after(145);
    screenshot("portal_closed");
    // 5 of 300 ms are left, so the strip has not quite arrived: at even speed it would still be
    // (topY - 300) / 60 away, more than 1.6 with topY above 400. Hence the tolerance of 4 here
    // against 1 at the start.
    EXPECT_NEAR(middleY(portal->topStrip()), 300, 4) << "back on the centre line";
    EXPECT_LT(portal->leftStrip()->area().height(), 10);
    renderer->animations()->clear();
    renderer->clear();
    frame();

    // The style's own appearance (the clone's source), opened in a scene of its own.
    std::unique_ptr<BPMenuAppearance> original(style.toAppearance(renderer));
    ASSERT_NE(original, nullptr);
    scene = lyr::makeRef<lyr::Scene>();
    scene->setCamera(new lyr::OrthographicCamera());
    scene->add(new LookNode(original.get()));
    renderer->add(scene.get());
    original->updateLayout(lyr::Rect2D(250, 200, 550, 400));
    renderer->animations()->add(original->openingGroup());
    for (int i = 0; i < 3; ++i) {
        after(0);
    }
    // One step past 300 ms instead of two halves: the strip's picture matters here, not its way
    // there.
    after(320);
    screenshot("portal_original_open");
    expectTiledStrip(static_cast<game::menu::PortalBPMenuAppearance*>(original.get())->topStrip()->area(),
                     "the original's top strip");
    renderer->animations()->clear();
    renderer->clear();
    frame();
}

} // namespace
