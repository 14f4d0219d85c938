// The keyboard menu, its items on a database of scene nodes and animations, and the button menu's nodes, on a Game
// without a window, timed by a manual clock.
#include "game/menu/buttonmenunode.h"
#include "game/menu/buttonmenuunderlay.h"
#include "game/menu/item.h"
#include "game/menu/menu.h"

#include "tests/game/screencalls.h"

#include "game/game.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "input/events.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using game::menu::ButtonMenuNode;
using game::menu::ButtonMenuUnderlay;
using game::menu::Item;
using game::menu::Menu;

/// An item that records the keys it is given and can be told it edits.
class RecordingItem : public Item
{
public:
    // Keeps the key code and does not call the base handler, so a test can see exactly which keys
    // the menu passed on.
    void keyPressed(const lyr::input::KeyPressEvent& event) override { keys.push_back(event.key()); }
    // Sets the inherited flag directly. While it is true the menu hands Up and Down to this item
    // instead of moving, as the editing test checks.
    void setEditing(bool value) { m_editing = value; }
    // Counts the call and then runs the real setup, so the item still links its nodes and
    // animations while a test can check that setup ran once.
    void setup() override
    {
        ++setups;
        Item::setup();
    }

    std::vector<int> keys;
    int setups = 0;
};

/// A menu whose current index a test may set.
class TestMenu : public Menu
{
public:
    // Writes the index without a range check, a click or an animation. The caller has to open the
    // item itself, as SetUpMenu() does.
    void setCurrent(unsigned int index) { m_current_index = index; }
};

class MenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The call record is shared by the whole test program, so entries left by an earlier test
        // would otherwise count in clicks().
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(&renderer);
        database = new lyr::db::Database();
        nodes = new lyr::db::Table();
        animationTable = new lyr::db::Table();
        database->addTable("scenenodes", nodes);
        database->addTable("animations", animationTable);
        // The name given here has to match the one passed to setDatabaseName(), since the items
        // look up their nodes through it. The fixture keeps plain pointers to the database and its
        // tables and does not delete them.
        ASSERT_TRUE(renderer.addDatabase("menu", database));
        menu->setGame(game.get());
        menu->setDatabaseName("menu");
    }
    /// A fresh menu of that many items, initialised, with the current item open.
    void SetUpMenu(unsigned int items, unsigned int first, unsigned int last, unsigned int current)
    {
        // Assigning the new menu destroys the previous one with its items, before the tables
        // holding their nodes are emptied below.
        menu = std::make_unique<TestMenu>();
        menu->setGame(game.get());
        menu->setDatabaseName("menu");
        nodes->clear();
        animationTable->clear();
        for (unsigned int i = 0; i < items; ++i) {
            addItem();
        }
        // The range is passed on as given and may reach past the items: one case uses 0 to 5 with
        // three items.
        menu->setFirstItem(first);
        menu->setLastItem(last);
        menu->init();
        // Has to follow init(), which resets the current index; set earlier, the value would be
        // lost.
        menu->setCurrent(current);
        // The index may lie outside the items, where item() gives null and there is nothing to
        // open.
        if (Item* open = menu->item(current)) {
            open->playOpeningAnimation();
        }
        // Lets the opening run to its end, so a test starts with the current underlay at full
        // width and no item in motion.
        settle();
        // Drops whatever the preparation recorded, so clicks() counts just the keys the test
        // presses.
        gametesting::screenCalls().clear();
    }
    void TearDown() override
    {
        // Animations are cleared and one frame is run with the clock standing still while the
        // renderer, scene nodes and menu still exist. The navigation test also calls this between
        // its cases.
        renderer.animations()->clear();
        frame(0);
        gametesting::screenCalls().clear();
    }

    template <typename T>
    T* addNode(lyr::db::Table* table, const std::string& name)
    {
        auto* node = new T();
        node->setObjectName(name);
        // The table holds a counted reference to the node, so the returned pointer stays usable
        // until the table is cleared, even when the caller keeps no reference.
        table->add(node);
        return node;
    }
    lyr::Sprite2D* addUnderlay(const std::string& name, double width, double height)
    {
        auto* sprite = addNode<lyr::Sprite2D>(nodes, name);
        // The corner is fixed at (100, 100), so a 120 x 30 underlay covers 100 to 220 across and
        // 100 to 130 down the other axis.
        sprite->setArea(lyr::Rect2D(100, 100, 100 + width, 100 + height));
        return sprite;
    }
    /// An item with a label and a 120 x 30 underlay of its own, making its own animations.
    RecordingItem* addItem()
    {
        // Read before the item is added, so the count equals the index the item will get: the
        // first one uses "label0" and "underlay0".
        const std::string n = std::to_string(menu->itemCount());
        addNode<lyr::Label>(nodes, "label" + n);
        addUnderlay("underlay" + n, 120, 30);
        auto* item = new RecordingItem();
        item->setNamesForLabelAndUnderlay("label" + n, "underlay" + n);
        // Makes the item build its own resizes from the underlay's size instead of finding them by
        // name, which is why the animation table can stay empty.
        item->forceCreatingAnimations();
        // The menu takes over the item and destroys it with itself. The returned pointer is valid
        // only as long as that menu.
        menu->addItem(item);
        return item;
    }
    // The cast holds because the fixture's items are all RecordingItem objects. An index past the
    // items gives null, so callers must stay within the count.
    RecordingItem* at(unsigned int index) { return static_cast<RecordingItem*>(menu->item(index)); }
    void frame(double milliseconds)
    {
        // The clock moves before the pipeline runs, so the frame sees the new time. Passing 0 runs
        // a frame without moving time, which is how a test starts an instance at a known moment.
        clock.advance(milliseconds);
        renderer.pipeline()->run();
    }
    /// Runs frames until every animation has ended.
    void settle()
    {
        // The first frame starts a waiting instance and the other three add 900 ms, more than the
        // 500 ms of an item's created resizes and the 200 ms of the button node's.
        for (int i = 0; i < 4; ++i) {
            frame(300);
        }
    }
    // Key codes come from the game's own mapping, so the tests hold for whatever keys are
    // configured.
    int key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    void press(int code)
    {
        lyr::input::KeyPressEvent event;
        event.Key = code;
        // Goes straight to the menu's handler, so no window or event queue is involved and the
        // effect can be checked on the next line.
        menu->keyPressed(event);
    }
    // Counts recorded calls by their text, so a change to the sound's name or to the record's
    // format makes the count 0.
    int clicks() const { return gametesting::screenCalls().count("Game::playSound sounds/click2"); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // menu goes before the game, the game before the renderer it was given, and the clock last
    // because the scoped clock points to it.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    std::unique_ptr<Game> game;
    lyr::db::Database* database = nullptr;
    lyr::db::Table* nodes = nullptr;
    lyr::db::Table* animationTable = nullptr;
    // Created with the fixture because SetUp() already calls it. Tests that do not use SetUpMenu()
    // work on this empty menu.
    std::unique_ptr<TestMenu> menu = std::make_unique<TestMenu>();
};

using MenuNavigation = MenuFixture;

TEST_F(MenuNavigation, MovesWrapsAndClicksOncePerMove)
{
    struct Case
    {
        const char* name;
        unsigned int items;
        unsigned int first, last, current;
        game::KeyMappingConfigEntry key;
        unsigned int expected;
    };
    // Each row gives the item count, the range, the starting index, the key and the index
    // expected. With range 1 to 2 and index 0, Up goes to 1 because 0 lies below the range, while
    // Down reaches 1 as the plain next index. With three items and last index 5, Down from 2 gives
    // 3, where no item exists.
    const Case cases[] = {
        {"down from the last wraps to the first", 4, 0, 3, 3, game::KMCE_Down, 0},
        {"up from the first wraps to the last", 4, 0, 3, 0, game::KMCE_Up, 3},
        {"up below the range selects the first", 4, 1, 2, 0, game::KMCE_Up, 1},
        {"down below the range selects the next", 4, 1, 2, 0, game::KMCE_Down, 1},
        {"down in the middle", 4, 0, 3, 1, game::KMCE_Down, 2},
        {"last index past the items", 3, 0, 5, 2, game::KMCE_Down, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops what the previous case left running before SetUpMenu() replaces the menu and its
        // nodes. On the first round there is nothing to stop.
        MenuFixture::TearDown();
        SetUpMenu(c.items, c.first, c.last, c.current);
        press(key(c.key));
        EXPECT_EQ(menu->currentIndex(), c.expected);
        // The click belongs to the move and not to the item reached: the last row expects it
        // although index 3 has no item.
        EXPECT_EQ(clicks(), 1);
        // Checked before a frame is run, so the flags must be set by the key press itself.
        if (Item* previous = menu->item(c.current)) {
            EXPECT_TRUE(previous->isClosing());
        }
        if (Item* next = menu->item(c.expected)) {
            EXPECT_TRUE(next->isOpening());
        }
        settle();
        if (Item* previous = menu->item(c.current)) {
            // SetUpMenu() opened this item, so a hidden underlay here shows that the closing ran
            // to its end and was allowed to hide it.
            EXPECT_FALSE(previous->underlay()->visible());
        }
        if (Item* next = menu->item(c.expected)) {
            EXPECT_TRUE(next->underlay()->visible());
        }
    }
}

TEST_F(MenuNavigation, OneItemRangeClosesAndReopensAndStaysVisible)
{
    SetUpMenu(4, 0, 0, 0);
    settle();
    ASSERT_TRUE(at(0)->underlay()->visible());
    // In a range of 0 to 0 the next index after 0 is 0 again, so the same item is both the one
    // left and the one entered. The opening has to cancel the closing, or its end would hide the
    // selected underlay.
    press(key(game::KMCE_Down));
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_TRUE(at(0)->isOpening());
    settle();
    EXPECT_TRUE(at(0)->underlay()->visible());
    EXPECT_DOUBLE_EQ(at(0)->underlay()->size().width, 120);
}

TEST_F(MenuNavigation, EditingItemTakesUpAndDown)
{
    SetUpMenu(4, 0, 3, 1);
    at(1)->setEditing(true);
    press(key(game::KMCE_Up));
    press(key(game::KMCE_Down));
    EXPECT_EQ(menu->currentIndex(), 1u);
    // Both keys arrive in the order pressed, while the index stays at 1 and no click is played.
    EXPECT_EQ(at(1)->keys, (std::vector<int>{key(game::KMCE_Up), key(game::KMCE_Down)}));
    EXPECT_EQ(clicks(), 0);
}

TEST_F(MenuNavigation, OtherKeysGoToTheCurrentItemAndDownWinsASharedKey)
{
    SetUpMenu(4, 0, 3, 2);
    press(key(game::KMCE_Shoot));
    EXPECT_EQ(at(2)->keys, std::vector<int>{key(game::KMCE_Shoot)});
    EXPECT_EQ(clicks(), 0);

    // Up now has the same code as Down. From index 2 the press gives 3 and not 1, which fixes the
    // order in which the menu tests the two keys.
    game->config().m_key_mapping.setValue(game::KMCE_Up, game->config().m_key_mapping.value(game::KMCE_Down));
    press(key(game::KMCE_Down));
    EXPECT_EQ(menu->currentIndex(), 3u);
}

TEST_F(MenuNavigation, MenuWithoutItemsIgnoresEverything)
{
    // Uses the menu from the fixture, to which no item was added. Index 0 has no item here, so
    // each call has to cope with a null current item.
    menu->init();
    menu->start();
    press(key(game::KMCE_Down));
    press(key(game::KMCE_Shoot));
    menu->selectNextItem();
    menu->selectPreviousItem();
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(menu->item(0), nullptr);
}

TEST_F(MenuNavigation, CurrentIndexWithoutItemStillMovesAndDropsOtherKeys)
{
    SetUpMenu(3, 0, 5, 2);
    // Moves from 2 to 3, past the three items but inside the range up to 5. Movement follows the
    // range and not the item count, so the index can go on to 4 and come back to 3, while Shoot
    // finds no item to receive it.
    press(key(game::KMCE_Down));
    ASSERT_EQ(menu->currentIndex(), 3u);
    press(key(game::KMCE_Shoot));
    press(key(game::KMCE_Down));
    EXPECT_EQ(menu->currentIndex(), 4u);
    press(key(game::KMCE_Up));
    EXPECT_EQ(menu->currentIndex(), 3u);
}

using MenuItems = MenuFixture;

TEST_F(MenuItems, InitSetsUpOnceAndHidesEveryUnderlay)
{
    SetUpMenu(2, 0, 1, 1);
    EXPECT_TRUE(menu->isSetUp());
    EXPECT_EQ(at(0)->setups, 1);
    // SetUpMenu() has already run init() once and opened item 1. The second call must skip the
    // items' setup, yet still return the index from 1 to 0 and hide the open underlay.
    menu->init();
    EXPECT_EQ(at(0)->setups, 1);
    EXPECT_EQ(menu->currentIndex(), 0u);
    EXPECT_FALSE(at(0)->underlay()->visible());
    EXPECT_FALSE(at(1)->underlay()->visible());
}

TEST_F(MenuItems, NamesFoundInTheDatabase)
{
    addNode<lyr::Label>(nodes, "label");
    lyr::Sprite2D* sprite = addUnderlay("underlay", 80, 20);
    auto* opening = addNode<lyr::animations::Resize>(animationTable, "grow");
    auto* closing = addNode<lyr::animations::Resize>(animationTable, "shrink");
    auto* item = new RecordingItem();
    item->setNamesForLabelAndUnderlay("label", "underlay");
    item->setNamesForOpeningAndClosingAnimations("grow", "shrink");
    menu->addItem(item);
    menu->init();
    ASSERT_NE(item->label(), nullptr);
    // The item links to the very objects in the tables, found by name, so pointers are compared
    // and not contents.
    EXPECT_EQ(item->underlay(), sprite);
    EXPECT_EQ(item->openingAnimation(), opening);
    EXPECT_EQ(item->closingAnimation(), closing);
    ASSERT_NE(item->openingInstance(), nullptr);
    ASSERT_NE(item->closingInstance(), nullptr);
    // An instance ties one animation to the object it changes, here the underlay's sprite.
    EXPECT_EQ(item->openingInstance()->object(), sprite);
    EXPECT_EQ(item->closingInstance()->animation(), closing);
}

TEST_F(MenuItems, MissingOrMistypedNodesGiveNoInstances)
{
    addNode<lyr::Label>(nodes, "a label");
    addNode<lyr::animations::Resize>(animationTable, "grow");
    auto* item = new RecordingItem();
    // The underlay's name names a label: a null link.
    item->setNamesForLabelAndUnderlay("missing", "a label");
    // Both names do find an animation, but there is no underlay to resize, and an instance needs
    // both.
    item->setNamesForOpeningAndClosingAnimations("grow", "grow");
    menu->addItem(item);
    menu->init();
    EXPECT_EQ(item->label(), nullptr);
    EXPECT_EQ(item->underlay(), nullptr);
    EXPECT_EQ(item->openingInstance(), nullptr);
    EXPECT_EQ(item->closingInstance(), nullptr);
    // With nothing linked these calls must do nothing. The flags have to stay false, since no
    // animation would ever end and reset them.
    item->clearSelection();
    item->playOpeningAnimation();
    item->playClosingAnimation();
    EXPECT_FALSE(item->isOpening());
    EXPECT_FALSE(item->isClosing());
    frame(100);
}

TEST_F(MenuItems, CreatedAnimationsGrowAndShrinkTheUnderlay)
{
    SetUpMenu(1, 0, 0, 0);
    RecordingItem* item = at(0);
    lyr::animations::Resize* opening = item->openingAnimation();
    lyr::animations::Resize* closing = item->closingAnimation();
    ASSERT_NE(opening, nullptr);
    ASSERT_NE(closing, nullptr);
    EXPECT_DOUBLE_EQ(opening->time(), 500);
    // The start and end sizes differ in width alone: it runs between 0 and the underlay's 120,
    // while the height stays at 30.
    EXPECT_EQ(opening->startSize(), lyr::Point2D(0, 30));
    EXPECT_EQ(opening->endSize(), lyr::Point2D(120, 30));
    EXPECT_EQ(closing->startSize(), lyr::Point2D(120, 30));
    EXPECT_EQ(closing->endSize(), lyr::Point2D(0, 30));

    // Closed, then opened: the first frame starts the instance, the clock moves on from there.
    item->setCanBeHidden(true);
    item->playClosingAnimation();
    settle();
    ASSERT_FALSE(item->underlay()->visible());
    item->playOpeningAnimation();
    frame(0);
    EXPECT_TRUE(item->underlay()->visible());
    frame(250);
    // 250 of 500 ms is half the way, so the width is half of 120.
    EXPECT_NEAR(item->underlay()->size().width, 60, 1e-6);
    EXPECT_DOUBLE_EQ(item->underlay()->size().height, 30);
    // The total is now 510 ms, just past the 500 ms duration, so this frame ends the animation and
    // leaves the exact end size.
    frame(260);
    EXPECT_FALSE(item->isOpening());
    EXPECT_TRUE(item->underlay()->visible());
    EXPECT_DOUBLE_EQ(item->underlay()->size().width, 120);

    item->setCanBeHidden(true);
    item->playClosingAnimation();
    frame(0);
    frame(250);
    EXPECT_NEAR(item->underlay()->size().width, 60, 1e-6);
    frame(260);
    EXPECT_FALSE(item->isClosing());
    EXPECT_FALSE(item->underlay()->visible());
}

TEST_F(MenuItems, SelectionDuringClosingCancelsItAndStaysVisible)
{
    SetUpMenu(1, 0, 0, 0);
    RecordingItem* item = at(0);
    settle();
    item->setCanBeHidden(true);
    item->playClosingAnimation();
    frame(0);
    frame(250);
    // Comes halfway through the closing, at 250 of 500 ms. The closing must be dropped at once,
    // because its end would otherwise hide an item that is selected again.
    item->playOpeningAnimation();
    EXPECT_FALSE(item->isClosing());
    EXPECT_TRUE(item->isOpening());
    settle();
    EXPECT_TRUE(item->underlay()->visible());
    EXPECT_DOUBLE_EQ(item->underlay()->size().width, 120);
}

TEST_F(MenuItems, ClosingThatMayNotHideLeavesTheUnderlay)
{
    SetUpMenu(1, 0, 0, 0);
    RecordingItem* item = at(0);
    settle();
    // Differs from the other closing tests in this flag alone: the animation still runs and ends,
    // but the underlay stays visible.
    item->setCanBeHidden(false);
    item->playClosingAnimation();
    settle();
    EXPECT_FALSE(item->isClosing());
    EXPECT_TRUE(item->underlay()->visible());
}

TEST_F(MenuItems, UpdateResizeAnimationsFollowsTheUnderlay)
{
    SetUpMenu(1, 0, 0, 0);
    RecordingItem* item = at(0);
    item->underlay()->setSize(lyr::Size2D(200, 40));
    // The resizes were built for 120 x 30 and do not follow a size change by themselves, so this
    // call is needed after the underlay changes.
    item->updateResizeAnimations();
    EXPECT_EQ(item->openingAnimation()->startSize(), lyr::Point2D(0, 40));
    EXPECT_EQ(item->openingAnimation()->endSize(), lyr::Point2D(200, 40));
    EXPECT_EQ(item->closingAnimation()->startSize(), lyr::Point2D(200, 40));
    EXPECT_EQ(item->closingAnimation()->endSize(), lyr::Point2D(0, 40));
}

TEST_F(MenuItems, CreatedAnimationsAreReleasedFoundOnesAreNot)
{
    auto* found = addNode<lyr::animations::Resize>(animationTable, "grow");
    addUnderlay("underlay", 10, 10);
    {
        // Lives in an inner block so that the menu and its items are destroyed before the last
        // count is checked.
        Menu local;
        local.setGame(game.get());
        local.setDatabaseName("menu");
        auto* made = new RecordingItem();
        made->setNamesForLabelAndUnderlay("", "underlay");
        made->forceCreatingAnimations();
        local.addItem(made);
        auto* looked = new RecordingItem();
        looked->setNamesForLabelAndUnderlay("", "underlay");
        // One animation serves both directions, which gives two instances and so two references.
        // The item that makes its own animations adds none to this count.
        looked->setNamesForOpeningAndClosingAnimations("grow", "grow");
        local.addItem(looked);
        local.init();
        ASSERT_NE(made->openingAnimation(), nullptr);
        EXPECT_EQ(found->refsCount(), 3);  // the table and the two instances
    }
    // The items went with their menu; the table still holds its animation.
    EXPECT_EQ(found->refsCount(), 1);
}

// The popup entry node and panel; their parts are plain engine objects, their animations run in a scene of the
// windowless renderer.
class ButtonNodes : public MenuFixture
{
protected:
    void SetUp() override
    {
        // The base part comes first, so the call record is cleared and the game exists before the
        // scene and node are built.
        MenuFixture::SetUp();
        scene = lyr::makeRef<lyr::Scene>();
        renderer.addScene(scene.get());
        node = lyr::makeRef<ButtonMenuNode>();
        scene->add(node.get());
        node->setAnimationTime(200);
        // Gives a bar 200 wide and 40 high with its middle at (200, 120). With the 200 ms set
        // above, its width changes by 1 per millisecond, which the tests below rely on.
        node->setUnderlayArea(lyr::Rect2D(100, 100, 300, 140));
    }
    void TearDown() override
    {
        // The base clears the animations and runs its last frame while the scene is still in the
        // renderer. Only then is the scene removed.
        MenuFixture::TearDown();
        renderer.removeScene(scene.get());
    }
    double width() const { return node->underlay()->size().width; }

    // The fixture's own references keep both objects alive through a test. As members of the
    // derived class they are released before the renderer in the base.
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<ButtonMenuNode> node;
};

TEST_F(ButtonNodes, NewNodeIsSelectableAndShowsMarkupAsTyped)
{
    auto fresh = lyr::makeRef<ButtonMenuNode>();
    EXPECT_TRUE(fresh->isSelectable());
    // With formatting off, the label keeps "[b]" as plain characters instead of reading it as
    // markup.
    EXPECT_FALSE(fresh->label()->hasFormatting());
    fresh->setText("[b]bold[/b]");
    fresh->setLabelProperties(nullptr, 18, lyr::AColor(1, 2, 3));
    EXPECT_EQ(fresh->label()->string(), lyr::String("[b]bold[/b]"));
    EXPECT_EQ(fresh->label()->size(), 18u);
    // This overload also replaces the text, while the one above leaves the text alone.
    fresh->setLabelProperties(nullptr, 20, "text", lyr::AColor(4, 5, 6));
    EXPECT_EQ(fresh->label()->string(), lyr::String("text"));
    EXPECT_EQ(fresh->label()->color(), lyr::AColor(4, 5, 6));
    // A label without a font reports no regions.
    const lyr::Rect2D area = fresh->labelArea();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(area[i], lyr::Point2D(0, 0));
    }
}

TEST_F(ButtonNodes, UnderlayAreaCornersInAnyOrder)
{
    const lyr::Point2D a(100, 100), b(300, 100), c(300, 140), d(100, 140);
    // The same rectangle is given from its opposite corner and mirrored. Sizes must come out
    // positive each time: 300 - 100 = 200 wide and 140 - 100 = 40 high.
    for (const lyr::Rect2D& rect : {lyr::Rect2D(a, b, c, d), lyr::Rect2D(c, d, a, b), lyr::Rect2D(b, a, d, c)}) {
        node->setUnderlayArea(rect);
        EXPECT_EQ(node->openingResize()->startSize(), lyr::Point2D(0, 40));
        EXPECT_EQ(node->openingResize()->endSize(), lyr::Point2D(200, 40));
        EXPECT_EQ(node->closingResize()->startSize(), lyr::Point2D(200, 40));
        EXPECT_EQ(node->closingResize()->endSize(), lyr::Point2D(0, 40));
    }
}

TEST_F(ButtonNodes, OpeningShowsAHiddenUnderlayAndGrowsFromNothing)
{
    node->hideUnderlay();
    int ended = 0;
    // Starts as true so the check fails if the callback does not run, or if it runs before the
    // opening flag is reset. Code called at the end can therefore rely on isOpening() being false.
    bool flagAtEnd = true;
    node->playOpeningAnimationWith([&] {
        ++ended;
        flagAtEnd = node->isOpening();
    });
    EXPECT_TRUE(node->isOpening());
    frame(0);
    EXPECT_TRUE(node->underlay()->visible());
    EXPECT_NEAR(width(), 0, 1e-6);
    frame(100);
    EXPECT_NEAR(width(), 100, 1e-6);
    // The middle stays in place while the width changes, so the bar grows to both sides.
    EXPECT_EQ(node->underlay()->middle(), lyr::Point2D(200, 120));
    // Brings the total to 250 ms, past the 200 ms duration, so the end is reached and the callback
    // runs once.
    frame(150);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(flagAtEnd);
    EXPECT_DOUBLE_EQ(width(), 200);

    // A second play replaces the first one's callbacks.
    int second = 0;
    node->playOpeningAnimationWith([&] { ++second; });
    settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ButtonNodes, ClosingHidesAndASelectionDuringItGrowsAgain)
{
    node->playOpeningAnimation();
    settle();
    node->playClosingAnimation();
    frame(0);
    frame(100);
    EXPECT_NEAR(width(), 100, 1e-6);
    // Cancelling restores the full bar; the opening's start then takes it to nothing.
    node->playOpeningAnimation();
    EXPECT_FALSE(node->isClosing());
    // Checked before a frame is run: the cancel itself restores the width, so a half closed bar is
    // not left at 100.
    EXPECT_DOUBLE_EQ(width(), 200);
    frame(0);
    EXPECT_NEAR(width(), 0, 1e-6);
    settle();
    EXPECT_TRUE(node->underlay()->visible());
    EXPECT_DOUBLE_EQ(width(), 200);

    node->playClosingAnimation();
    settle();
    EXPECT_FALSE(node->isClosing());
    // Unlike the keyboard menu's item, this node hides its underlay after closing without being
    // told that it may.
    EXPECT_FALSE(node->underlay()->visible());
}

TEST_F(ButtonNodes, NodeInNoSceneIgnoresThePlays)
{
    // Not added to a scene, so the plays have nowhere to run: no flag is set, no callback is kept
    // for later and the renderer's animation count stays at 0.
    auto loose = lyr::makeRef<ButtonMenuNode>();
    bool called = false;
    loose->playOpeningAnimationWith([&] { called = true; });
    loose->playClosingAnimation();
    loose->cancelAnimations();
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(loose->isOpening());
    EXPECT_FALSE(loose->isClosing());
    EXPECT_EQ(renderer.animations()->count(), 0u);
}

TEST_F(ButtonNodes, NodeDeletedWhileItsAnimationRuns)
{
    auto doomed = lyr::makeRef<ButtonMenuNode>();
    scene->add(doomed.get());
    bool called = false;
    doomed->playOpeningAnimationWith([&] { called = true; });
    // Starts the animation first, so the node goes away while it is really running and not just
    // waiting.
    frame(0);
    scene->remove(doomed.get());
    // With the scene's reference already gone, this drops the test's own. The frames that follow
    // must neither touch the node nor call its callback.
    doomed = nullptr;
    settle();
    EXPECT_FALSE(called);
}

TEST_F(ButtonNodes, PanelResizesKeepWidthAndGrowFromZeroHeight)
{
    auto panel = lyr::makeRef<ButtonMenuUnderlay>();
    panel->setTime(300);
    // The first y is larger than the second, so the height has to be taken as a distance: 400 to
    // 200 gives 200, and 250 to 550 gives a width of 300.
    panel->setArea(lyr::Rect2D(250, 400, 550, 200));
    EXPECT_EQ(panel->openingResize()->startSize(), lyr::Point2D(300, 0));
    EXPECT_EQ(panel->openingResize()->endSize(), lyr::Point2D(300, 200));
    EXPECT_EQ(panel->closingResize()->startSize(), lyr::Point2D(300, 200));
    EXPECT_EQ(panel->closingResize()->endSize(), lyr::Point2D(300, 0));
    EXPECT_DOUBLE_EQ(panel->openingResize()->time(), 300);
    EXPECT_EQ(panel->openingInstance()->object(), panel->sprite());
    EXPECT_EQ(panel->closingInstance()->animation(), panel->closingResize());

    // Both y values are equal, so the height is 0 and the opening starts and ends at the same
    // size. The width of 300 is still kept.
    panel->setArea(lyr::Rect2D(250, 300, 550, 300));
    EXPECT_EQ(panel->openingResize()->startSize(), lyr::Point2D(300, 0));
    EXPECT_EQ(panel->openingResize()->endSize(), lyr::Point2D(300, 0));
    EXPECT_EQ(panel->closingResize()->startSize(), lyr::Point2D(300, 0));
}

TEST(ButtonNodeMetadata, NamesAndAncestors)
{
    EXPECT_EQ(ButtonMenuNode::globalMetaData()->name(), lyr::String("game::menu::ButtonMenuNode"));
    EXPECT_EQ(ButtonMenuUnderlay::globalMetaData()->name(), lyr::String("game::menu::ButtonMenuUnderlay"));
    auto node = lyr::makeRef<ButtonMenuNode>();
    auto panel = lyr::makeRef<ButtonMenuUnderlay>();
    EXPECT_TRUE(node->isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(panel->isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(node->isInstanceOf("game::menu::ButtonMenuNode"));
    EXPECT_FALSE(panel->isInstanceOf("game::menu::ButtonMenuNode"));
    EXPECT_EQ(lyr::db::TypeName<ButtonMenuNode>::name(), lyr::String("game::menu::ButtonMenuNode"));
    // For this type the base name is the class's own name and not that of a parent.
    EXPECT_EQ(lyr::db::TypeName<ButtonMenuNode>::baseName(), lyr::String("game::menu::ButtonMenuNode"));
    EXPECT_EQ(lyr::db::TypeName<ButtonMenuUnderlay>::name(), lyr::String("game::menu::ButtonMenuUnderlay"));
}

TEST(ButtonNodeLifetime, DeletedThroughTheItemBase)
{
    auto* node = new ButtonMenuNode();
    game::menu::AbstractMenuItem* item = node;
    // Deleting through the base pointer depends on a virtual destructor there. The node was given
    // to no scene or reference, so this plain delete is its one release.
    delete item;
}

} // namespace
