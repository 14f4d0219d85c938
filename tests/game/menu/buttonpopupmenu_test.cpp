// The popup menus over a level, on the staged content: entries built from texts, the layout in the window's middle,
// opening and closing with their groups on a manual clock (pausing and resuming through the process), the
// selection over the selectable entries, the looks of the styles, the continue popup's count and the script API.
#include "game/menu/bpmenuappearance.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/buttonmenunode.h"
#include "game/menu/buttonmenuunderlay.h"
#include "game/menu/buttonpopupmenu.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"

#include "tests/game/gametesting.h"
#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "utils/cp1251.h"
#include "widgets/hud.h"
#include "widgets/hudscorewidget.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsgroup.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::menu::ButtonMenuNode;
using game::menu::ButtonPopupMenu;
using screentesting::Rgb;
using Texts = lyr::Vector<lyr::Vector<lyr::String>>;

// The fourth component is 0, yet the labels drawn with it are found as bright ink on the screen
// below: 0 does not make a colour invisible here.
const lyr::AColor White(255, 255, 255, 0);

// Each entry lists its texts by language: index 0 is shown for m_language 0 and index 1 for
// m_language 1.
Texts pauseTexts()
{
    return {{"Resume", "Продолжить"}, {"Options", "Настройки"}, {"Save and return to title", "Сохранить и выйти"}};
}

class PopupTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        // The default resolution is shared by all tests, so it is saved here and put back in
        // TearDown. With a default height of 600, equal to the window's, text sizes and spacing
        // are taken unscaled.
        savedDefault = ScreenResolution::defaultResolution();
        ScreenResolution::setDefaultResolution(800, 600);
        loadSubtree("chapter1", "resources/base/chapter1.json");
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        level = screentesting::makeLevelLikeScene(renderer);
        // Comes last because the style registry belongs to the game made above.
        configureStyles();
    }
    void TearDown() override
    {
        // Both checks cover a SetUp that stopped early. The animations are dropped before the
        // level and the game whose nodes they may still move.
        if (renderer) {
            renderer->animations()->clear();
        }
        if (level) {
            level->delRef();
        }
        game.reset();
        gametesting::screenCalls().clear();
        ScreenResolution::setDefaultResolution(savedDefault.first, savedDefault.second);
        scopedClock.reset();
        ScreenTest::TearDown();
    }

    /// The styles as the start-up scripts set them.
    void configureStyles() const
    {
        game::menu::BPMenuStyleRegistry* registry = game->bpMenuStyleRegistry();
        registry->initDefaultAppearance(renderer);
        registry->setColumnStyleColumnOptions("redwood", "menu/redwood_bar_left", "menu/redwood_bar_middle",
                                              "menu/redwood_bar_right", "menu/redwood_column_top",
                                              "menu/redwood_column_middle", "menu/redwood_column_bottom");
        registry->setStyleAnimationTime("redwood", 250);
        registry->setStyleUnderlayColor("redwood", lyr::AColor(60, 32, 20, 48));
        registry->setStyleLabelUnderlayColor("redwood", lyr::AColor(210, 130, 50, 0));
        registry->setPortalOptions("menu/portal_strip_horizontal", "menu/portal_strip_vertical",
                                   "menu/portal_corner_tl", "menu/portal_corner_tr", "menu/portal_corner_bl",
                                   "menu/portal_corner_br");
        registry->setStyleAnimationTime("portal", 350);
        registry->setStyleUnderlayColor("portal", lyr::AColor(10, 20, 52, 48));
        registry->setStyleLabelUnderlayColor("portal", lyr::AColor(80, 200, 240, 0));
    }

    /// A popup of the process with entries, padding and an entry time, whose callbacks record their index.
    template <typename Popup>
    lyr::Ref<Popup> makePopup(const Texts& texts = pauseTexts(), const char* style = "redwood")
    {
        // The renderer and the parent are in place before the texts, and the layout comes last,
        // once texts, padding and style are known. Tests that change one of these later call
        // updateLayout again themselves.
        lyr::Ref<Popup> popup = lyr::makeRef<Popup>();
        popup->setRenderer(renderer);
        popup->setParent(process);
        popup->setTextProperties(texts, "DejaVu Sans", 26, 10, White);
        popup->setPadding(40, 40, 24, 24);
        popup->setMenuItemsAnimationTime(180);
        // An empty name leaves the popup without any look, which the layout and the style tests
        // start from.
        if (*style) {
            popup->setStyle(style);
        }
        // Sets more callbacks than there are entries, so that a wrong index would also show up in
        // applied instead of passing unseen.
        for (unsigned int i = 0; i < 8; ++i) {
            popup->setCallbackForItem(i, [this, i]() { applied.push_back(i); });
        }
        popup->setScene(level);
        popup->updateLayout();
        return popup;
    }

    /// The second frame draws what the first one's animations set.
    void after(double ms)
    {
        clock.advance(ms);
        frame();
        frame();
    }
    /// Runs frames until the popup takes input (false when it never does).
    bool openFully(ButtonPopupMenu* popup)
    {
        popup->tryStartOpening(level);
        // At most 40 steps of 50 ms, 2 seconds in all, so a popup that never finishes opening
        // fails its test instead of hanging it.
        for (int i = 0; i < 40 && popup->isOpening(); ++i) {
            after(50);
        }
        return !popup->isOpening();
    }
    bool closeFully(ButtonPopupMenu* popup)
    {
        // Works like openFully, with the same limit of 2 seconds; the popup has left its scene
        // when its closing ends.
        popup->tryStartClosing(level);
        for (int i = 0; i < 40 && popup->isClosing(); ++i) {
            after(50);
        }
        return !popup->isClosing();
    }

    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Pair<double, double> savedDefault;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* level = nullptr;
    std::vector<unsigned int> applied;
};

TEST_F(PopupTest, TextPropertiesBuildScaleAndConvertTheEntries)
{
    lyr::Ref<game::menu::PauseMenu> popup = makePopup<game::menu::PauseMenu>();
    ASSERT_EQ(popup->items().size(), 3u);
    // Remembered to tell entries that are reused from entries that are made anew when the texts
    // change.
    ButtonMenuNode* first = popup->items()[0];

    // Two lists release the third entry; four append two that look like the others.
    popup->setTextProperties({{"a", "б"}, {"b"}}, "DejaVu Sans", 20, 5, White);
    ASSERT_EQ(popup->items().size(), 2u);
    EXPECT_EQ(popup->items()[0], first) << "the entries kept are the same nodes";
    popup->setTextProperties({{"a"}, {"b"}, {"c"}, {"d"}}, "DejaVu Sans", 20, 5, White);
    ASSERT_EQ(popup->items().size(), 4u);
    for (ButtonMenuNode* item : popup->items()) {
        // The appended entries must also take over the animation time of 180 that makePopup set
        // before they existed.
        EXPECT_EQ(item->label()->size(), 20u);
        EXPECT_EQ(item->openingResize()->time(), 180);
    }
    EXPECT_EQ(std::string(popup->items()[3]->label()->string()), "d");

    // 600 high over a default of 400: size 20 and spacing 5 become 30 and 8 (7.5 rounded up).
    ScreenResolution::setDefaultResolution(800, 400);
    popup->setTextProperties(pauseTexts(), "DejaVu Sans", 20, 5, White);
    EXPECT_EQ(popup->items()[0]->label()->size(), 30u);
    EXPECT_EQ(popup->spacing(), 8);
    // A default height of 0 maps unchanged.
    ScreenResolution::setDefaultResolution(800, 0);
    popup->setTextProperties(pauseTexts(), "DejaVu Sans", 20, 5, White);
    EXPECT_EQ(popup->items()[0]->label()->size(), 20u);
    ScreenResolution::setDefaultResolution(800, 600);

    // An unknown font changes nothing.
    popup->setTextProperties({{"x"}}, "No Such Font", 12, 1, White);
    // The list given has one entry, so a count that stays at 3 shows that the call gave up before
    // it touched the entries.
    EXPECT_EQ(popup->items().size(), 3u);
    popup->setMenuItemTextProperties(0, "No Such Font", 12, White);
    // Index 7 lies beyond the three entries and has to be ignored.
    popup->setMenuItemTextProperties(7, "DejaVu Sans", 12, White);
    EXPECT_EQ(popup->items()[0]->label()->size(), 20u);
    popup->setMenuItemTextProperties(1, "DejaVu Sans", 12, White);
    EXPECT_EQ(popup->items()[1]->label()->size(), 12u) << "the size as given, unscaled";

    // The second strings are converted once; a language change shows them as stored.
    EXPECT_EQ(popup->itemText(0, 1), utf8_to_cp1251("Продолжить"));
    // The stored text is compared after a relabelling: a second conversion on the way to the label
    // would garble it.
    game->config().m_language = 1;
    popup->onLanguageChanged();
    EXPECT_EQ(popup->items()[0]->label()->string(), utf8_to_cp1251("Продолжить"));
    // Language 1 is still set here, and the entry has no text at index 1.
    popup->setTextProperties({{"only English"}}, "DejaVu Sans", 20, 5, White);
    EXPECT_EQ(std::string(popup->items()[0]->label()->string()), "only English") << "the first string stands in";
    game->config().m_language = 0;
}

TEST_F(PopupTest, TheLayoutCentresLabelsPanelAndBars)
{
    struct Case
    {
        const char* name;
        double left, right;
        Texts texts;
    };
    const Case cases[] = {
        {"even padding", 20, 20, pauseTexts()},
        {"padding 10 and 30: bars 10 left of the middle", 10, 30, pauseTexts()},
        {"no entries: a panel of the padding", 20, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No style, so that the panel's size depends on the labels and the padding alone. Every
        // case starts with three entries; the last one takes them away again.
        lyr::Ref<game::menu::PauseMenu> popup = makePopup<game::menu::PauseMenu>(pauseTexts(), "");
        if (c.texts.empty()) {
            popup->setTextProperties({}, "DejaVu Sans", 26, 10, White);
        }
        // Top and bottom are 10 in every case; only left and right vary.
        popup->setPadding(c.left, c.right, 10, 10);
        popup->updateLayout();
        const lyr::Rect2D panel = popup->underlay()->area();
        double widest = 0;
        double heights = 0;
        for (ButtonMenuNode* item : popup->items()) {
            widest = std::max(widest, item->labelArea().width());
            heights += item->labelArea().height();
        }
        const size_t n = popup->items().size();
        // Spacing lies only between entries, n - 1 times, and 20 is the top and bottom padding
        // together. The check for n is needed because n - 1 would wrap around for an unsigned
        // zero. Without entries the panel is 20 + 20 = 40 wide and 20 high.
        const double menuHeight = heights + (n ? popup->spacing() * (n - 1) : 0) + 20;
        EXPECT_NEAR(panel.width(), widest + c.left + c.right, 1e-9);
        EXPECT_NEAR(panel.height(), menuHeight, 1e-9);
        // Half a unit of tolerance allows for positions rounded to whole pixels.
        EXPECT_NEAR((panel.p0().x() + panel.p2().x()) / 2, 400, 0.5) << "the panel is centred";
        EXPECT_NEAR((panel.p0().y() + panel.p2().y()) / 2, 300, 0.5);
        // Y grows upwards, so the first label hangs 10 below the panel's upper edge and the
        // following ones are found by subtracting.
        double y = panel.p2().y() - 10;
        for (ButtonMenuNode* item : popup->items()) {
            const lyr::Rect2D label = item->labelArea();
            EXPECT_NEAR((label.p0().x() + label.p2().x()) / 2, 400, 0.5) << "each label is centred";
            // Takes the upper edge whichever corner of the label's rectangle comes first.
            EXPECT_NEAR(std::max(label.p0().y(), label.p2().y()), y, 1e-9) << "labels step down from the top";
            const lyr::Rect2D bar = item->underlay()->area();
            EXPECT_EQ(bar.p0().x(), panel.p0().x() + c.left);
            EXPECT_EQ(bar.p2().x(), panel.p2().x() - c.right);
            // With padding 10 and 30 the left edge moves in by 10 and the right one by 30, so the
            // middle shifts by (30 - 10) / 2 = 10, to 390.
            EXPECT_NEAR((bar.p0().x() + bar.p2().x()) / 2, 400 - (c.right - c.left) / 2, 0.5);
            // Rounds after every entry, not once at the end. The comparison above allows only
            // 1e-9, so this has to follow the layout's own steps exactly.
            y = std::round(y - label.height() - popup->spacing());
        }
    }
}

TEST_F(PopupTest, OpeningAndClosingRunTheirGroupsPauseAndResume)
{
    struct Case
    {
        const char* name;
        bool confirm;
    };
    for (const Case& c : {Case{"pause: closing resumes", false}, Case{"confirmation: it resumes nothing", true}}) {
        SCOPED_TRACE(c.name);
        calls().clear();
        // Both branches are converted to the base reference, because the conditional needs one
        // common type.
        lyr::Ref<ButtonPopupMenu> popup =
            c.confirm ? lyr::Ref<ButtonPopupMenu>(makePopup<game::menu::ChangeResolutionConfirmMenu>())
                      : lyr::Ref<ButtonPopupMenu>(makePopup<game::menu::PauseMenu>());
        // Counted before the opening, so that the popup itself is the one node added.
        const unsigned int nodes = level->objectCount();
        popup->tryStartOpening(level);
        // Both kinds of popup pause the game when they open; they differ only at the end of
        // closing.
        EXPECT_EQ(calls(), std::vector<std::string>{"GameplayProcess::forcePause"});
        EXPECT_TRUE(popup->isOpening());
        EXPECT_EQ(level->objectCount(), nodes + 1);
        for (ButtonMenuNode* item : popup->items()) {
            EXPECT_FALSE(item->visible()) << "entries hidden while the panel opens";
        }
        // The mend: opened again before its end it stays listed once.
        popup->tryStartOpening(level);
        EXPECT_EQ(level->objectCount(), nodes + 1);
        // The second call must leave the running opening group in place.
        EXPECT_EQ(renderer->animations()->find(popup->openingGroup()) >= 0, true);

        // Keys while opening neither move nor sound.
        calls().clear();
        popup->selectNextItem();
        popup->applySelectedItem();
        EXPECT_EQ(popup->selectedIndex(), 0u);
        EXPECT_TRUE(calls().empty());

        after(0);
        // 400 ms outlast the panel's 250 ms, after which the entries show. The bar of the first
        // entry needs another 180 ms, so the popup may still be opening and the loop below waits
        // for it.
        after(400);
        for (ButtonMenuNode* item : popup->items()) {
            EXPECT_TRUE(item->visible());
        }
        for (int i = 0; i < 10 && popup->isOpening(); ++i) {
            after(50);
        }
        EXPECT_FALSE(popup->isOpening()) << "open once the first entry's bar has grown";
        EXPECT_TRUE(popup->items()[0]->underlay()->visible());
        EXPECT_GT(popup->items()[0]->underlay()->area().width(), 100);

        calls().clear();
        popup->tryStartClosing(level);
        EXPECT_TRUE(popup->isClosing());
        // The entries vanish at the start of the closing, before the panel has shrunk.
        for (ButtonMenuNode* item : popup->items()) {
            EXPECT_FALSE(item->visible());
        }
        popup->selectPreviousItem();
        // An opening accepted here would record a forcePause, so the empty list covers both calls.
        popup->tryStartOpening(level);
        EXPECT_TRUE(calls().empty()) << "ignored while closing";
        for (int i = 0; i < 20 && popup->isClosing(); ++i) {
            after(50);
        }
        EXPECT_FALSE(popup->isClosing());
        EXPECT_EQ(level->findLayer(popup.get()), -1) << "it left its scene";
        // The game is resumed only when the closing has ended, and the confirmation leaves it
        // paused although it had paused it.
        EXPECT_EQ(calls(), c.confirm ? std::vector<std::string>{}
                                     : std::vector<std::string>{"GameplayProcess::forceUnpause"});
    }
}

TEST_F(PopupTest, SelectionWrapsOverTheSelectableEntries)
{
    lyr::Ref<game::menu::PauseMenu> popup = makePopup<game::menu::PauseMenu>();
    popup->setMenuItemIsSelectable(1, false);
    // There are only three entries, so index 5 must be ignored.
    popup->setMenuItemIsSelectable(5, false);
    // The third entry's own function is removed to show that applying does not look under the
    // entry's index: function 1 still answers below.
    popup->setCallbackForItem(2, nullptr);
    ASSERT_TRUE(openFully(popup.get()));
    ASSERT_EQ(popup->selectableItems().size(), 2u);
    EXPECT_EQ(popup->selectableItems()[1], popup->items()[2]);

    calls().clear();
    popup->selectNextItem();
    // The index counts selectable entries only. With entry 1 left out, index 0 means entry 0 and
    // index 1 means entry 2, so one step skips the middle entry.
    EXPECT_EQ(popup->selectedIndex(), 1u) << "entry 2, the second selectable one";
    EXPECT_EQ(calls(), std::vector<std::string>{"GameplayProcess::playGameSound sounds/click2"});
    popup->applySelectedItem();
    EXPECT_EQ(applied, std::vector<unsigned int>{1}) << "the function under the selection index";
    popup->selectNextItem();
    EXPECT_EQ(popup->selectedIndex(), 0u) << "wraps";
    // Steps back from 0, which wraps to the last selectable entry.
    popup->selectPreviousItem();
    EXPECT_EQ(popup->selectedIndex(), 1u);

    // No function under the index: nothing, no sound.
    popup->setCallbackForItem(1, nullptr);
    calls().clear();
    // The selection still stands on index 1, whose function has just been removed.
    popup->applySelectedItem();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(applied.size(), 1u);

    // Entries dropped while open: the selection stays on entries that exist.
    popup->setTextProperties({{"only"}}, "DejaVu Sans", 26, 10, White);
    // Index 1 was selected when the list shrank to one entry, so it has to fall back to 0.
    EXPECT_EQ(popup->selectableItems().size(), 1u);
    EXPECT_EQ(popup->selectedIndex(), 0u);
    popup->selectNextItem();
    // Draws on after the entries were dropped, so that animations begun for them get their chance
    // to run.
    after(200);

    // No selectable entry: it opens at once and the keys do nothing.
    lyr::Ref<game::menu::PauseMenu> none = makePopup<game::menu::PauseMenu>({{"x"}});
    none->setMenuItemIsSelectable(0, false);
    // With no first bar to wait for, the opening must still come to an end instead of staying
    // open-ended.
    ASSERT_TRUE(openFully(none.get()));
    calls().clear();
    none->selectNextItem();
    none->applySelectedItem();
    EXPECT_TRUE(calls().empty());
}

TEST_F(PopupTest, StylesGiveThePopupItsOwnCopyOfALook)
{
    lyr::Ref<game::menu::PauseMenu> popup = makePopup<game::menu::PauseMenu>(pauseTexts(), "");
    EXPECT_EQ(popup->appearance(), nullptr) << "no look before a script gives a style";
    popup->setStyle("redwood");
    game::menu::BPMenuAppearance* look = popup->appearance();
    ASSERT_NE(look, nullptr);
    // The registry's look must stay a separate object, or a change made for one popup would reach
    // the others.
    EXPECT_NE(look, game->bpMenuStyleRegistry()->appearance("redwood", renderer)) << "a clone";
    popup->setStyle("redwood");
    EXPECT_EQ(popup->appearance(), look) << "the same name changes nothing";
    // The colours and times of the look are read from the nodes after a layout.
    popup->updateLayout();
    EXPECT_EQ(popup->items()[0]->underlay()->color(), lyr::AColor(210, 130, 50, 0));
    EXPECT_EQ(popup->underlay()->sprite()->color(), lyr::AColor(60, 32, 20, 48));
    EXPECT_EQ(popup->underlay()->openingResize()->time(), 250);

    // An unknown name gives a column look rather than none.
    popup->setStyle("nonesuch");
    EXPECT_NE(dynamic_cast<game::menu::ColumnBPMenuAppearance*>(popup->appearance()), nullptr) << "the fallback";
    popup->clearAppearance();
    EXPECT_EQ(popup->appearance(), nullptr);
    EXPECT_EQ(popup->styleName(), lyr::String());
    // Undecorated, it still opens, lays out and draws.
    ASSERT_TRUE(openFully(popup.get()));
    ASSERT_TRUE(closeFully(popup.get()));

    // Resetting the in-game sprites drops the pause and continue looks, not the confirmation's.
    process->pauseMenu()->setStyle("redwood");
    process->resolutionConfirmMenu()->setStyle("portal");
    process->resetMenuAppearances();
    EXPECT_EQ(process->pauseMenu()->appearance(), nullptr);
    EXPECT_NE(process->resolutionConfirmMenu()->appearance(), nullptr);
}

TEST_F(PopupTest, ThePauseMenuInItsFrameOverALevel)
{
    widgets::HUD* hud = process->hud();
    hud->run(renderer, widgets::HUD::PlayerInfo{3, 2, 15300, 27, 84000});
    level->add(hud);
    frame();
    // The middle of the window is covered by the panel later, so this pixel tells whether the
    // level is fully restored after closing.
    const Rgb before = pixel(400, 300);
    for (const char* style : {"redwood", "portal"}) {
        SCOPED_TRACE(style);
        lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>(pauseTexts(), style);
        pause->tryStartOpening(level);
        after(0);
        // 120 ms fall within both openings, 250 ms for redwood and 350 ms for portal, so the
        // picture shows a panel partly grown.
        after(120);
        screenshot(std::string("pause_") + style + "_opening");
        // Calls tryStartOpening a second time on a popup that is already opening, which does not
        // add it again.
        ASSERT_TRUE(openFully(pause.get()));
        after(200);
        screenshot(std::string("pause_") + style + "_open");
        const lyr::Rect2D label = pause->items()[1]->labelArea();
        // White has a sum of 765, so 600 still accepts softened glyph edges. The second entry is
        // not selected, so its text stands on the panel and not on a bar.
        EXPECT_GT(count(label, [](const Rgb& c) { return c.sum() > 600; }), 40) << "the entries' ink";
        const lyr::Rect2D bar = pause->items()[0]->underlay()->area();
        const bool warm = std::string(style) == "redwood";
        // The redwood bar has red 210 over blue 50 and the portal bar blue 240 over red 80. A
        // margin of 40 leaves room for blending in either case.
        EXPECT_GT(count(bar, [warm](const Rgb& c) { return warm ? c.r > c.b + 40 : c.b > c.r + 40; }), 200)
            << "the selected entry's bar";
        pause->selectNextItem();
        after(0);
        // Longer than the 180 ms of an entry's bar, so the selection has arrived on the second
        // entry.
        after(250);
        screenshot(std::string("pause_") + style + "_second");
        ASSERT_TRUE(closeFully(pause.get()));
        frame();
        EXPECT_EQ(pixel(400, 300).sum(), before.sum()) << "the level as it was";
    }
}

TEST_F(PopupTest, ACallbackMayCloseItsOwnPopupWhoseLastReferenceTheSceneHeld)
{
    auto* pause = new game::menu::PauseMenu();
    pause->setRenderer(renderer);
    pause->setParent(process);
    pause->setTextProperties(pauseTexts(), "DejaVu Sans", 26, 10, White);
    pause->setMenuItemsAnimationTime(100);
    // Captures the plain pointer: a counted reference here would keep the popup alive through its
    // own callback, and the scene would not be the last holder.
    pause->setCallbackForItem(0, [pause, this]() { pause->tryStartClosing(level); });
    pause->tryStartOpening(level);
    // From here on only the scene holds the popup: its own closing must not free it under itself.
    ASSERT_EQ(pause->refsCount(), 1);
    for (int i = 0; i < 20 && pause->isOpening(); ++i) {
        after(50);
    }
    // The callback runs inside this call and starts the closing of the popup that is calling it.
    pause->applySelectedItem();
    // Asks the scene and no longer the popup, which may be freed as soon as the scene drops it.
    for (int i = 0; i < 20 && level->findLayer(pause) >= 0; ++i) {
        after(50);
    }
    EXPECT_EQ(level->findLayer(pause), -1);
    // The popup cannot be asked any more, so the recorded resume stands as proof that its closing
    // ran to the end, exactly once.
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forceUnpause"), 1);
}

TEST_F(PopupTest, APopupOpenWhenItsLevelWentOpensInTheNextOneAndForceCloseEndsAnyState)
{
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    pause->tryStartOpening(level);
    // "Save and return to title": the screen change clears the animations and drops the level mid-opening.
    renderer->animations()->clear();
    renderer->clear();
    frame();
    // The level goes while the popup lives on through the test's reference, with an opening that
    // can no longer finish.
    level->delRef();
    level = screentesting::makeLevelLikeScene(renderer);
    // No closing has run, so being shown has to depend on the scene that is gone and not on the
    // opening once begun.
    EXPECT_FALSE(pause->isShown());
    ASSERT_TRUE(openFully(pause.get())) << "a fresh opening in the next level";
    EXPECT_TRUE(pause->isShown());

    // Leaving play while closing: forced closed, it opens again later.
    pause->tryStartClosing(level);
    pause->forceClose();
    EXPECT_FALSE(pause->isClosing());
    EXPECT_EQ(level->findLayer(pause.get()), -1);
    ASSERT_TRUE(openFully(pause.get()));
    // This time from the open state; the call above came in the middle of a closing.
    pause->forceClose();
    EXPECT_FALSE(pause->isShown());
}

TEST_F(PopupTest, TheContinuePopupCountsItsContinuesFromItsTemplates)
{
    lyr::Ref<game::menu::ContinueMenu> menu =
        makePopup<game::menu::ContinueMenu>({{"Continue", "Продолжить"}, {"Give up", "Сдаться"}}, "");
    menu->setContinues(2);
    EXPECT_EQ(std::string(menu->items()[0]->label()->string()), "Continue") << "no templates: unchanged";

    struct Case
    {
        const char* name;
        lyr::Vector<lyr::String> templates;
        unsigned int language;
        std::string shown;
    };
    // Only texts from the second on are converted. So the third case expects converted text, while
    // the single template of the last case comes out in the bytes it was given, even though
    // language 1 is set.
    const Case cases[] = {
        {"the first {0} only", {"Go {0} {0}", "Ещё ({0})"}, 0, "Go 3 {0}"},
        {"no {0}: as it is", {"Go on", "Ещё"}, 0, "Go on"},
        {"the second language, converted once", {"Go {0}", "Ещё ({0})"}, 1, utf8_to_cp1251("Ещё (3)")},
        {"a single template stored as given stands in", {"Один {0}"}, 1, "Один 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->setTextTemplates(c.templates);
        game->config().m_language = c.language;
        // The language is set first, because this call picks the template and writes the count
        // into the first entry.
        menu->setContinues(3);
        EXPECT_EQ(std::string(menu->items()[0]->label()->string()), c.shown);
        // Holds in language 1 too: setContinues rewrites the first entry only and does not relabel
        // the others.
        EXPECT_EQ(std::string(menu->items()[1]->label()->string()), "Give up") << "the other entry keeps its text";
    }
    game->config().m_language = 0;
}

TEST_F(PopupTest, ALanguageChangeRelabelsThePopupsAndInPlayTheHUD)
{
    widgets::HUD* hud = process->hud();
    hud->setScoreProperties({"Score", "Счёт"});
    hud->run(renderer, widgets::HUD::PlayerInfo{3, 2, 100, 5, 60000});
    level->add(hud);
    // The process relabels its own popups, so these are used instead of ones from makePopup.
    const std::vector<ButtonPopupMenu*> menus = {process->pauseMenu(), process->resolutionConfirmMenu(),
                                                 process->continueMenu()};
    for (ButtonPopupMenu* menu : menus) {
        menu->setTextProperties(pauseTexts(), "DejaVu Sans", 26, 10, White);
    }
    const auto scoreCaption = [hud]() -> std::string {
        return std::string(hud->scoreWidget()->captionLabel()->string());
    };
    struct Row
    {
        const char* name;
        bool inPlay;
        unsigned int language;
        std::string caption;
    };
    // The rows build on each other. The first leaves the HUD in English although language 1 is
    // set, and the second brings it up to date from there.
    const Row rows[] = {
        {"from the title screen: the popups only", false, 1, "Score"},
        {"in play: the HUD too", true, 1, utf8_to_cp1251("Счёт")},
        {"back to English in play", true, 0, "Score"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game->config().m_language = row.language;
        if (row.inPlay) {
            process->onLanguageChanged();
        } else {
            process->onMenuLanguageChanged();
        }
        EXPECT_EQ(scoreCaption(), row.caption);
        for (ButtonPopupMenu* menu : menus) {
            // The popups follow the language in every row, whichever of the two calls was made.
            EXPECT_EQ(menu->items()[0]->label()->string(), menu->itemText(0, row.language));
        }
    }
    frame();
    game->config().m_language = 0;
}

TEST_F(PopupTest, TheScriptObjectsGroupSixNativesEach)
{
    lyr::jsglue::Context* context = game->context();
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    lyr::Ref<game::menu::ContinueMenu> cont = makePopup<game::menu::ContinueMenu>();
    lyr::Ref<game::menu::ChangeResolutionConfirmMenu> confirm = makePopup<game::menu::ChangeResolutionConfirmMenu>();

    // Without the game object the snippet fails and says why; the natives stay, the templates' native is not made.
    ASSERT_TRUE(game->evalAndGet<bool>("typeof game === 'undefined'").value());
    std::string error;
    // The natives are registered before the snippet that hangs them on the game object, which is
    // why they remain when the snippet fails.
    EXPECT_FALSE(pause->tryInitContext(*context, error));
    EXPECT_NE(error.find("game"), std::string::npos) << error;
    EXPECT_TRUE(game->evalAndGet<bool>("typeof _pause_menu_set_padding === 'function'").value());
    // The continue popup adds its own native only after the common part has succeeded, so nothing
    // of it exists yet.
    EXPECT_FALSE(cont->tryInitContext(*context, error));
    EXPECT_TRUE(game->evalAndGet<bool>("typeof _continue_menu_set_text_templates === 'undefined'").value());

    ASSERT_TRUE(context->eval("game = {};", true, nullptr));
    // Still holds the message of the failed attempts; after this, an empty string shows that
    // success writes nothing.
    error.clear();
    EXPECT_TRUE(pause->tryInitContext(*context, error));
    EXPECT_TRUE(cont->tryInitContext(*context, error));
    EXPECT_TRUE(confirm->tryInitContext(*context, error));
    EXPECT_TRUE(error.empty()) << error;
    // Paired by index with the natives below: a member and its native must stand at the same
    // position in both lists.
    const char* const members[] = {"setTextProperties", "setPadding", "setStyle", "setMenuItemsAnimationTime",
                                   "menuItemSetIsSelectable", "setMenuItemTextProperties"};
    const char* const natives[] = {"_set_text_properties", "_set_padding", "_set_style",
                                   "_set_menu_items_animation_time", "_menu_item_set_is_selectable",
                                   "_set_menu_item_text_properties"};
    const std::pair<const char*, const char*> objects[] = {{"game.PauseMenu", "_pause_menu"},
                                                           {"game.ContinueMenu", "_continue_menu"},
                                                           {"game.ChangeResolutionConfirmMenu",
                                                            "_change_resolution_confirm_menu"}};
    for (const auto& [object, prefix] : objects) {
        for (int i = 0; i < 6; ++i) {
            // Gives for example "game.PauseMenu.setPadding === _pause_menu_set_padding". A script
            // that fails to evaluate counts as false.
            const std::string same = std::string(object) + "." + members[i] + " === " + prefix + natives[i];
            EXPECT_TRUE(game->evalAndGet<bool>(same).valueOr(false)) << same;
        }
    }
    EXPECT_TRUE(game->evalAndGet<bool>("game.ContinueMenu.setTextTemplates === _continue_menu_set_text_templates")
                    .valueOr(false));
    // Shows that the pause menu has nothing besides the six; the continue menu has
    // setTextTemplates as a seventh.
    EXPECT_EQ(game->evalAndGet<double>("Object.keys(game.PauseMenu).length").valueOr(0), 6);

    // The natives reach the popup.
    ASSERT_TRUE(context->eval("game.PauseMenu.setPadding(1, 2, 3, 4);"
                              "game.PauseMenu.setTextProperties([['A', 'Б']], 'DejaVu Sans', 22, 4, "
                              "new lyr.AColor(1, 2, 3, 0));"
                              "game.PauseMenu.menuItemSetIsSelectable(0, false);"
                              "game.PauseMenu.setMenuItemsAnimationTime(150);"
                              "game.PauseMenu.setStyle('portal');"
                              "game.ContinueMenu.setTextTemplates(['C {0}']);",
                              true, nullptr));
    // The script replaced the three entries by one before it changed that entry, so the settings
    // below belong to the entry kept.
    ASSERT_EQ(pause->items().size(), 1u);
    EXPECT_FALSE(pause->items()[0]->isSelectable());
    EXPECT_EQ(pause->items()[0]->openingResize()->time(), 150);
    EXPECT_EQ(pause->styleName(), lyr::String("portal"));
    EXPECT_EQ(cont->textTemplates().size(), 1u);
}

} // namespace
