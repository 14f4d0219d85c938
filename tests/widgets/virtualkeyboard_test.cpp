// The on-screen keyboard on the staged pictures and fonts: its keys, the selection moved by the game's bindings with
// wrap-around, presses, case and layout switches, its script API and the content's keyboard.js driven end to end.
#include "widgets/virtualkeyboard.h"

#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/highscoretable.h"
#include "game/keymapping.h"
#include "utils/cp1251.h"

#include "input/events.h"
#include "input/keys.h"
#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace virtualkeyboard_test
{

using widgets::VirtualKeyboard;
using Button = widgets::VirtualKeyboardButton;
using Rows = lyr::Vector<lyr::Vector<lyr::String>>;

/// Rows of character keys "aA", "bB", ... of those lengths.
Rows rowsOf(const std::vector<int>& lengths)
{
    Rows rows;
    // The count runs on across rows, so a key's letter tells its place: for {10, 9, 7} row 1
    // starts at "k" and key (1, 2) is number 12, "m". After 26 keys the letters start again at
    // "a".
    int n = 0;
    for (int length : lengths) {
        lyr::Vector<lyr::String> row;
        for (int i = 0; i < length; ++i, ++n) {
            row.push_back(lyr::String(std::string{static_cast<char>('a' + n % 26), static_cast<char>('A' + n % 26)}));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string readText(const std::string& path)
{
    // Read as binary so the script's UTF-8 bytes arrive unchanged. A file that can't be opened
    // gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds a game for the bindings and sounds, a keyboard whose callbacks write into events, and a
// scene to show it in. Tests either tap bound keys or call the keyboard directly, then compare the
// selection, the events and the recorded game calls.
class VirtualKeyboardTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The call log is shared between tests, so it is emptied before and after each one.
        gametesting::screenCalls().clear();
        // The expected key places are counted from x 400, the middle of this width.
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        game = std::make_unique<Game>(renderer);
        keyboard = lyr::makeRef<VirtualKeyboard>();
        keyboard->setGame(game.get());
        keyboard->bindOnEntered([this](const lyr::String& text) { events.push_back("entered " + text); });
        keyboard->bindOnArrowLeft([this] { events.push_back("left"); });
        keyboard->bindOnArrowRight([this] { events.push_back("right"); });
        keyboard->bindOnBackspace([this] { events.push_back("backspace"); });
        keyboard->bindOnSubmit([this] { events.push_back("submit"); });
        scene = new lyr::Scene();
        scene->addRef();
        renderer->add(scene);
    }
    void TearDown() override
    {
        // The keyboard was given a plain pointer to the game, so the test lets go of the keyboard
        // and the scene before it destroys the game.
        keyboard = nullptr;
        if (scene) {
            scene->delRef();
        }
        game.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    /// The look keyboard.js gives, set directly.
    void look(VirtualKeyboard* k)
    {
        // A key takes its picture, and with it its size, when it is built, so this has to run
        // before addLayout.
        k->setOptionsForButtonType(0, "keyboard/key", "keyboard/key_pressed");
        k->setOptionsForButtonType(1, "keyboard/long_key", "keyboard/long_key_pressed");
        const char* symbols[] = {"backspace", "caps_lock", "arrow_left", "arrow_right", "lang_switch", "enter"};
        // Overlay types start at 1, type 0 being the common key with a label, hence the index type
        // - 1: type 6 is ENTER and gets "enter".
        for (int type = 1; type <= 6; ++type) {
            k->setOptionsForOverlay(type, lyr::String("keyboard/") + symbols[type - 1]);
        }
        k->setFont("DejaVu Sans", 18, lyr::AColor(255, 255, 255));
        // Distances of the label or symbol from the key's top: 8 at rest, 10 while pressed, so a
        // press sinks it by 2.
        k->setTopOffsets(8, 10);
        k->setColors(Base, Selected);
    }

    /// Shown: added to the scene, which resets it to layout 0, lower case and the first key.
    void show()
    {
        // The reset happens on being added to a scene, so a keyboard already shown is taken out
        // first, with a frame run before it is added again.
        if (keyboard->scene()) {
            scene->removeNode(keyboard.get());
            frame();
        }
        scene->addNode(keyboard.get());
        frame();
    }

    // Looked up at each call, so a binding changed in the middle of a test is followed by later
    // taps.
    int key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    void tap(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyPressEvent press;
        press.Key = key(entry);
        keyboard->handleKeyPressed(press);
        lyr::input::KeyReleaseEvent release;
        release.Key = key(entry);
        keyboard->handleKeyReleased(release);
    }
    /// From the first key down and right to that place.
    void goTo(unsigned int row, unsigned int index)
    {
        // Starts from (0, 0) after show and goes down before it goes right, since a step down may
        // shorten the index to fit the row. Each step clicks, so tests that count sounds clear the
        // log afterwards.
        show();
        for (unsigned int i = 0; i < row; ++i) {
            tap(game::KMCE_Down);
        }
        for (unsigned int i = 0; i < index; ++i) {
            tap(game::KMCE_Right);
        }
        // A fatal failure returns from this helper alone; a test has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(place(), std::make_pair(row, index));
    }
    std::pair<unsigned int, unsigned int> place() const
    {
        return {keyboard->currentRow(), keyboard->currentKey()};
    }
    Button* at(unsigned int layout, unsigned int row, unsigned int index) const
    {
        return keyboard->layouts()[layout][row][index];
    }
    int sounds(const char* name) const { return gametesting::screenCalls().count(std::string("Game::playSound ") + name); }

    static constexpr lyr::AColor Base = lyr::AColor(200, 200, 220);
    // The pixel checks look for red above 200 and blue below 160. This colour passes both, while
    // Base with red 200 and blue 220 passes neither.
    static constexpr lyr::AColor Selected = lyr::AColor(255, 220, 120);

    std::unique_ptr<Game> game;
    lyr::Ref<VirtualKeyboard> keyboard;
    lyr::Scene* scene = nullptr;
    std::vector<std::string> events;
};

TEST_F(VirtualKeyboardTest, AKeyPlacesItsLabelOrSymbolOnItsPictureAndSinksOnceWhilePressed)
{
    look(keyboard.get());
    keyboard->addLayout(Rows{{"aA", "ENTER"}});
    Button* a = at(0, 0, 0);
    Button* enter = at(0, 0, 1);
    ASSERT_NE(a->label(), nullptr);
    EXPECT_EQ(a->overlay(), nullptr);
    EXPECT_EQ(enter->label(), nullptr);
    ASSERT_NE(enter->overlay(), nullptr);
    EXPECT_EQ(enter->buttonType(), Button::ButtonType::LONG);
    // 36 x 36 and 90 x 36 pictures, common offset 8, a 20 x 20 symbol.
    const double lw = a->label()->area().width();
    // The label is centred on 36 / 2 = 18, rounded down to a whole pixel, and its y is the key's
    // height less the common offset: 36 - 8 = 28.
    EXPECT_EQ(a->label()->point(), lyr::Point2D(std::floor(18 - lw / 2), 28));
    const lyr::Rect2D symbol = enter->overlay()->area();
    // The symbol is centred on the long picture: (90 - 20) / 2 = 35, so it ends at 55. Its top is
    // at 36 - 8 = 28 and its bottom at 8.
    EXPECT_DOUBLE_EQ(symbol[0].x(), 35);
    EXPECT_DOUBLE_EQ(symbol[2].x(), 55);
    EXPECT_DOUBLE_EQ(symbol[2].y(), 28);
    EXPECT_DOUBLE_EQ(symbol[0].y(), 8);

    // Moved as a whole by its lower-left corner.
    const lyr::Point2D label = a->label()->point();
    a->moveTo(lyr::Point2D(100, 50));
    enter->moveTo(lyr::Point2D(136, 50));
    EXPECT_EQ(a->area()[0], lyr::Point2D(100, 50));
    EXPECT_EQ(a->label()->point(), label + lyr::Point2D(100, 50));
    // The key's corner plus the symbol's place within the key: 136 + 35 = 171 and 50 + 8 = 58.
    EXPECT_DOUBLE_EQ(enter->overlay()->area()[0].x(), 171);
    EXPECT_DOUBLE_EQ(enter->overlay()->area()[0].y(), 58);

    // Two presses sink once by common - pressed; a release of an unpressed key changes nothing.
    const lyr::Point2D up = a->label()->point();
    a->enterPressedState();
    a->enterPressedState();
    EXPECT_EQ(a->label()->point(), up + lyr::Point2D(0, -2));
    // The case switched while held keeps the pressed offset.
    a->setIsLowerRegistry(false);
    EXPECT_EQ(std::string(a->label()->string()), "A");
    // The moved key's top is at 50 + 36 = 86. Pressed, the new label hangs 10 below it; the
    // release brings back the 8.
    EXPECT_DOUBLE_EQ(a->label()->point().y(), 86 - 10);
    a->enterUnpressedState();
    a->enterUnpressedState();
    EXPECT_DOUBLE_EQ(a->label()->point().y(), 86 - 8);
    EXPECT_FALSE(a->isPressed());

    // A key without a label ignores the case.
    const lyr::Rect2D before = enter->overlay()->area();
    enter->setIsLowerRegistry(false);
    EXPECT_EQ(enter->overlay()->area()[0], before[0]);

    // A key built before any look has no picture and no size, and still builds.
    auto bare = lyr::makeRef<VirtualKeyboard>();
    bare->addLayout(Rows{{"aA", "ENTER", "x"}});
    EXPECT_EQ(bare->layouts()[0][0][0]->area().width(), 0);
    // A one-letter name is neither a special key nor a lower and upper pair, so the key is built
    // with an empty text.
    EXPECT_EQ(bare->layouts()[0][0][2]->lowerText(), "");
}

TEST_F(VirtualKeyboardTest, TheRowsAreCentredFromTheBottomUp)
{
    look(keyboard.get());
    keyboard->addLayout(rowsOf({10, 9, 7}));
    keyboard->addLayout(Rows{{"ENTER", "BACKSPACE"}});
    keyboard->updateLayout();
    // 10 x 36 = 360 wide, the last row (7 x 36 = 252) on y 0, the first at 2 x 36.
    EXPECT_EQ(at(0, 0, 0)->area()[0], lyr::Point2D(400 - 180, 72));
    // Nine keys are 324 wide, so the row starts half of that, 162, left of the middle.
    EXPECT_EQ(at(0, 1, 0)->area()[0], lyr::Point2D(400 - 162, 36));
    EXPECT_EQ(at(0, 2, 0)->area()[0], lyr::Point2D(400 - 126, 0));
    EXPECT_EQ(at(0, 2, 6)->area()[0], lyr::Point2D(400 - 126 + 6 * 36, 0));
    // Two long keys of 90 make a row of 180 starting at 310, which puts the second at 400. A
    // layout's single row lies at y 0.
    EXPECT_EQ(at(1, 0, 1)->area()[0], lyr::Point2D(400, 0));
    // updateLayout also paints the keys, so the selection's colour is there before the keyboard is
    // shown.
    EXPECT_EQ(at(0, 0, 0)->sprite()->color(), Selected);
    EXPECT_EQ(at(0, 0, 1)->sprite()->color(), Base);

    show();
    frame();
    screenshot("virtual_keyboard_rows");
    // The selected key's gold rim at the top-left key, the others' pale rim.
    const lyr::Rect2D selected = at(0, 0, 0)->area();
    EXPECT_GT(count(selected, [](const screentesting::Rgb& c) { return c.r > 200 && c.b < 160; }), 10);
}

TEST_F(VirtualKeyboardTest, TheBoundKeysMoveTheSelectionWithWrapAroundAndPressIt)
{
    look(keyboard.get());
    keyboard->addLayout(rowsOf({10, 9, 7}));
    keyboard->updateLayout();
    struct Move
    {
        unsigned int row, index;
        game::KeyMappingConfigEntry key;
        unsigned int toRow, toIndex;
    };
    // Up and Down keep the index where the target row is long enough and cut it otherwise: from
    // (1, 8) down to a row of 7 gives (2, 6). Left and Right run on into the neighbouring row, and
    // from the last key to the first and back.
    const Move moves[] = {
        {0, 3, game::KMCE_Up, 2, 3},    {1, 8, game::KMCE_Down, 2, 6}, {2, 6, game::KMCE_Right, 0, 0},
        {0, 0, game::KMCE_Left, 2, 6},  {0, 9, game::KMCE_Right, 1, 0}, {1, 0, game::KMCE_Left, 0, 9},
        {2, 6, game::KMCE_Down, 0, 6},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.row) + ":" + std::to_string(m.index) + " key " + std::to_string(m.key));
        ASSERT_NO_FATAL_FAILURE(goTo(m.row, m.index));
        // Drops the clicks made on the way, so the count below is that of the one move.
        gametesting::screenCalls().clear();
        tap(m.key);
        EXPECT_EQ(place(), std::make_pair(m.toRow, m.toIndex));
        EXPECT_EQ(sounds("sounds/click"), 1);
        EXPECT_EQ(at(0, m.toRow, m.toIndex)->sprite()->color(), Selected);
        if (m.toRow != m.row || m.toIndex != m.index) {
            EXPECT_EQ(at(0, m.row, m.index)->sprite()->color(), Base);
        }
    }

    // A press clicks, then enters; it sinks until released.
    ASSERT_NO_FATAL_FAILURE(goTo(1, 2));
    gametesting::screenCalls().clear();
    lyr::input::KeyPressEvent shoot;
    shoot.Key = key(game::KMCE_Shoot);
    keyboard->handleKeyPressed(shoot);
    // Compares the whole log, so any further recorded call would fail the test as well.
    EXPECT_EQ(gametesting::screenCalls().calls, std::vector<std::string>{"Game::playSound sounds/click2"});
    EXPECT_EQ(events, std::vector<std::string>{"entered m"});
    EXPECT_TRUE(at(0, 1, 2)->isPressed());
    keyboard->handleKeyReleased(lyr::input::KeyReleaseEvent{});
    EXPECT_TRUE(at(0, 1, 2)->isPressed()) << "an unbound release";
    lyr::input::KeyReleaseEvent release;
    // The key was pressed by Shoot but is let go by Bomb: a release need not come from the binding
    // that pressed.
    release.Key = key(game::KMCE_Bomb);
    keyboard->handleKeyReleased(release);
    EXPECT_FALSE(at(0, 1, 2)->isPressed());

    // Every binding that matches acts: up, then a press of the new key.
    game->config().m_key_mapping.setValue(game::KMCE_Shoot, static_cast<lyr::KeyboardKey>(key(game::KMCE_Up)));
    events.clear();
    tap(game::KMCE_Up);
    // Up is now bound to Shoot too. The move from (1, 2) to (0, 2) comes first, so "c" is entered;
    // in the other order it would be "m".
    EXPECT_EQ(place(), std::make_pair(0u, 2u));
    EXPECT_EQ(events, std::vector<std::string>{"entered c"});
}

TEST_F(VirtualKeyboardTest, SpecialKeysCallTheirCallbacksSwitchCaseAndLayouts)
{
    look(keyboard.get());
    keyboard->addLayout(Rows{{"aA", "x", "CAPS_LOCK", "LANG_SWITCH"}, {"BACKSPACE", "ARROW_LEFT", "ARROW_RIGHT", "ENTER"}});
    keyboard->addLayout(Rows{{"жЖ", "зЗ", "иИ", "LANG_SWITCH"}, {"йЙ"}});
    keyboard->updateLayout();
    show();
    // Hands a key's data straight to the handler, without moving the selection or sinking the key.
    // The key is looked up in whichever layout is current at the time of the call.
    const auto pressAt = [this](unsigned int row, unsigned int index) {
        VirtualKeyboard::Layout layout = keyboard->layouts()[keyboard->currentLayout()];
        keyboard->onSelectedButtonPressed(layout[row][index]->type(), layout[row][index]->lowerText(),
                                          layout[row][index]->upperText());
    };
    pressAt(0, 0);
    pressAt(0, 1);
    for (unsigned int i = 0; i < 4; ++i) {
        pressAt(1, i);
    }
    // The key named "x" has no texts, so it still reports an entry, but with an empty string.
    EXPECT_EQ(events,
              (std::vector<std::string>{"entered a", "entered ", "backspace", "left", "right", "submit"}));

    // Caps Lock: "A" entered, every character key of every layout showing its upper text.
    events.clear();
    pressAt(0, 2);
    EXPECT_FALSE(keyboard->isLowerCase());
    pressAt(0, 0);
    EXPECT_EQ(events, std::vector<std::string>{"entered A"});
    EXPECT_EQ(std::string(at(0, 0, 0)->label()->string()), "A");
    // Layout 1 is not the current one, yet its labels change too, so a later language switch shows
    // the right case.
    EXPECT_EQ(at(1, 0, 0)->label()->string(), utf8_to_cp1251("Ж"));
    EXPECT_EQ(at(1, 0, 0)->lowerText(), utf8_to_cp1251("ж"));
    // One byte in code page 1251, where the UTF-8 text of the layout had two.
    EXPECT_EQ(at(1, 0, 0)->upperText().size(), 1u);

    // The language switch at (0, 3) presses the key at the same place of the next layout, then back to layout 0.
    goTo(0, 3);
    lyr::input::KeyPressEvent shoot;
    shoot.Key = key(game::KMCE_Shoot);
    keyboard->handleKeyPressed(shoot);
    EXPECT_EQ(keyboard->currentLayout(), 1u);
    // The switch happens while the key is held, so the pressed state has to pass to the new
    // layout's key. Otherwise the old key would stay sunk, as the release reaches the current
    // layout.
    EXPECT_FALSE(at(0, 0, 3)->isPressed());
    EXPECT_TRUE(at(1, 0, 3)->isPressed());
    lyr::input::KeyReleaseEvent release;
    release.Key = key(game::KMCE_Shoot);
    keyboard->handleKeyReleased(release);
    EXPECT_FALSE(at(1, 0, 3)->isPressed());
    keyboard->handleKeyPressed(shoot);
    EXPECT_EQ(keyboard->currentLayout(), 0u);
    EXPECT_TRUE(at(0, 0, 3)->isPressed());

    // Shown again: layout 0, lower case, the first key selected, nothing pressed.
    show();
    // The Shoot key was not released before this, so the reset also has to lift the key that was
    // still held.
    EXPECT_EQ(keyboard->currentLayout(), 0u);
    EXPECT_TRUE(keyboard->isLowerCase());
    EXPECT_EQ(place(), std::make_pair(0u, 0u));
    EXPECT_EQ(std::string(at(0, 0, 0)->label()->string()), "a");
    EXPECT_FALSE(at(0, 0, 3)->isPressed());
    EXPECT_EQ(at(0, 0, 0)->sprite()->color(), Selected);

    // A callback that binds another in its place finishes on itself.
    events.clear();
    // Long enough that std::string usually keeps the letters outside the object. If rebinding
    // destroyed the running callback, reading big afterwards would touch freed memory.
    const std::string big(64, 's');
    keyboard->bindOnSubmit([this, big] {
        keyboard->bindOnSubmit([] {});
        events.push_back(big.substr(0, 1));
    });
    pressAt(1, 3);
    // The second press reaches the replacement, which notes nothing, so a single "s" is left in
    // events.
    pressAt(1, 3);
    EXPECT_EQ(events, std::vector<std::string>{"s"});
}

TEST_F(VirtualKeyboardTest, EmptyLayoutsAndRowsAreSkippedAndAShorterLayoutClampsTheSwitch)
{
    // No layouts: nothing, no sound.
    show();
    tap(game::KMCE_Down);
    tap(game::KMCE_Shoot);
    keyboard->updateLayout();
    EXPECT_TRUE(gametesting::screenCalls().calls.empty());
    EXPECT_TRUE(events.empty());

    look(keyboard.get());
    keyboard->addLayout(Rows{{"aA", "bB"}, {}, {"cC", "dD", "eE", "LANG_SWITCH"}});
    keyboard->addLayout(Rows{{"fF"}, {"gG", "hH"}, {}});
    keyboard->updateLayout();
    show();
    tap(game::KMCE_Down);
    EXPECT_EQ(place(), std::make_pair(2u, 0u)) << "the empty row passed over";
    tap(game::KMCE_Up);
    EXPECT_EQ(place(), std::make_pair(0u, 0u));
    // Left from the first key wraps to the last key of the last row, which is the language switch
    // pressed next.
    tap(game::KMCE_Left);
    EXPECT_EQ(place(), std::make_pair(2u, 3u));
    lyr::input::KeyPressEvent shoot;
    shoot.Key = key(game::KMCE_Shoot);
    keyboard->handleKeyPressed(shoot);
    EXPECT_EQ(keyboard->currentLayout(), 1u);
    // The switch was at (2, 3), but row 2 of this layout is empty, so the selection falls back to
    // row 1 and from index 3 to its last key, 1.
    EXPECT_EQ(place(), std::make_pair(1u, 1u)) << "its last row with keys, that row's last key";
    EXPECT_TRUE(at(1, 1, 1)->isPressed());
    // Down skips the empty row 2, wraps to row 0 and cuts the index from 1 to 0, as that row has
    // one key.
    tap(game::KMCE_Down);
    EXPECT_EQ(place(), std::make_pair(0u, 0u));
}

TEST_F(VirtualKeyboardTest, TheScriptObjectHoldsTheNativesAndOutlivesNothing)
{
    auto* context = new lyr::jsglue::Context(true);
    context->addRef();
    std::string error;
    // A widgets object that is already there must be added to, not replaced; other is the witness
    // for that.
    ASSERT_TRUE(context->eval("widgets = {other: 7};", true, nullptr));
    ASSERT_TRUE(keyboard->tryInitContext(*context, error)) << error;
    const auto text = [context](const std::string& expression) {
        // Wrapped in String() so that numbers and typeof results can all be compared as text. An
        // expression without a result fails the test and gives an empty string.
        const lyr::Maybe<lyr::String> result = game::evalAndGet<lyr::String>(*context, "String(" + expression + ")");
        EXPECT_TRUE(result.exists()) << expression;
        return result.exists() ? std::string(result.value()) : std::string();
    };
    EXPECT_EQ(text("widgets.VirtualKeyboardButton.Type.ENTER"), "6");
    EXPECT_EQ(text("widgets.VirtualKeyboardButton.ButtonType.LONG"), "1");
    EXPECT_EQ(text("widgets.other"), "7");
    // The second tryInitContext builds the VirtualKeyboard object anew, so extra disappears while
    // the rest of widgets stays.
    ASSERT_TRUE(context->eval("widgets.VirtualKeyboard.extra = 1;", true, nullptr));
    ASSERT_TRUE(keyboard->tryInitContext(*context, error)) << error;
    EXPECT_EQ(text("typeof widgets.VirtualKeyboard.extra"), "undefined");
    EXPECT_EQ(text("typeof widgets.VirtualKeyboard.addLayout"), "function");
    EXPECT_EQ(text("widgets.other"), "7");

    ASSERT_TRUE(context->eval("widgets.VirtualKeyboard.setOptionsForButtonType(1, 'keyboard/long_key', "
                              "'keyboard/long_key_pressed');"
                              "widgets.VirtualKeyboard.setOptionsForButtonType(0, 'keyboard/key', 'nothing');"
                              "widgets.VirtualKeyboard.setFont('no such font', 30, {r: 1, g: 2, b: 3, a: 0});"
                              "widgets.VirtualKeyboard.addLayout([['aA', 'bB'], ['BACKSPACE', 'ENTER']]);",
                              true, nullptr));
    // One of the two pictures is missing, so the common type gets no options at all, not even for
    // the picture that exists.
    EXPECT_EQ(keyboard->unpressedOptionsForType(Button::ButtonType::COMMON), nullptr) << "a missing name";
    EXPECT_NE(keyboard->pressedTextureForType(Button::ButtonType::LONG), nullptr);
    EXPECT_EQ(keyboard->font(), nullptr);
    // Size 30 was asked for, but a font that isn't found leaves the size unset too.
    EXPECT_EQ(keyboard->fontSize(), 0u);
    ASSERT_EQ(keyboard->layouts().size(), 1u);
    ASSERT_EQ(keyboard->layouts()[0].size(), 2u);
    // Keys are built even though their type has no picture.
    EXPECT_EQ(at(0, 0, 1)->type(), Button::Type::COMMON);
    EXPECT_EQ(at(0, 0, 1)->upperText(), "B");
    EXPECT_EQ(at(0, 1, 0)->type(), Button::Type::BACKSPACE);
    EXPECT_EQ(at(0, 1, 1)->type(), Button::Type::ENTER);
    EXPECT_EQ(at(0, 1, 1)->buttonType(), Button::ButtonType::LONG);
    EXPECT_DOUBLE_EQ(at(0, 1, 1)->area().width(), 90);

    // The script lets go of its object: the keyboard keeps its keys and the globals still reach it.
    ASSERT_TRUE(context->eval("widgets.VirtualKeyboard = null; widgets = undefined;", true, nullptr));
    // The global functions don't go through the widgets object, so dropping it from the script
    // takes nothing away from them.
    ASSERT_TRUE(context->eval("_virtual_keyboard_update_layout();", true, nullptr));
    EXPECT_EQ(at(0, 0, 0)->sprite()->color(), lyr::AColor(0, 0, 0, 0)) << "no colours were set";
    // The keyboard goes while the context keeps the natives: they do nothing.
    keyboard = nullptr;
    EXPECT_TRUE(context->eval("_virtual_keyboard_add_layout([['aA']]); _virtual_keyboard_update_layout();", true,
                              nullptr));
    context->delRef();
}

TEST_F(VirtualKeyboardTest, TheGamesKeyboardScriptBuildsTheLayoutsThatTypeANameThroughTheBindings)
{
    // The high score table's own keyboard in the game's own context, not the fixture's, so the
    // script is tried out where the game uses it.
    widgets::VirtualKeyboard* own = game->highscore()->keyboard();
    std::string error;
    ASSERT_TRUE(own->tryInitContext(*game->context(), error)) << error;
    lyr::String scriptError;
    ASSERT_TRUE(game->context()->eval(readText("../scripts/keyboard.js"), "keyboard.js", true, &scriptError))
        << scriptError;
    ASSERT_EQ(own->layouts().size(), 2u);
    std::string typed;
    own->bindOnEntered([&typed](const lyr::String& text) { typed += text; });
    scene->addNode(own);
    frame();
    frame();
    screenshot("virtual_keyboard_english");
    // Centred along the bottom, the first key selected.
    const lyr::Rect2D first = own->layouts()[0][0][0]->area();
    const lyr::Rect2D last = own->layouts()[0][0][9]->area();
    // The left margin equals the right one when the left edge and the right edge add up to the
    // screen's width.
    EXPECT_DOUBLE_EQ(first[0].x() + last[2].x(), 800);
    EXPECT_DOUBLE_EQ(own->layouts()[0][4][0]->area()[0].y(), 0);
    EXPECT_EQ(own->currentButton(), own->layouts()[0][0][0]);
    EXPECT_GT(count(first, [](const screentesting::Rgb& c) { return c.r > 200 && c.b < 160; }), 10);

    // Each letter reached from where the last one left the selection.
    const auto typeKey = [&](unsigned int row, unsigned int index) {
        // tap sends its events to the fixture's keyboard, so this one needs a press and release of
        // its own.
        const auto step = [&](game::KeyMappingConfigEntry entry) {
            lyr::input::KeyPressEvent press;
            press.Key = key(entry);
            own->handleKeyPressed(press);
            lyr::input::KeyReleaseEvent release;
            release.Key = key(entry);
            own->handleKeyReleased(release);
        };
        // The row is settled before the index, because changing rows may cut the index. Both must
        // exist in the current layout: for a row that isn't there the steps would wrap round
        // without end.
        while (own->currentRow() != row) {
            step(own->currentRow() < row ? game::KMCE_Down : game::KMCE_Up);
        }
        while (own->currentKey() != index) {
            step(own->currentKey() < index ? game::KMCE_Right : game::KMCE_Left);
        }
        step(game::KMCE_Shoot);
    };
    typeKey(4, 0); // Caps Lock
    frame();
    screenshot("virtual_keyboard_upper");
    EXPECT_EQ(std::string(own->layouts()[0][1][0]->label()->string()), "Q");
    typeKey(1, 4); // T
    // Caps Lock again: only the "T" is upper case, the letters after it come from the lower texts.
    typeKey(4, 0);
    typeKey(2, 0); // a
    typeKey(3, 3); // v
    typeKey(1, 3); // r
    typeKey(1, 7); // i
    EXPECT_EQ(typed, "Tavri");

    typeKey(4, 1); // the language switch
    EXPECT_EQ(own->currentLayout(), 1u);
    frame();
    screenshot("virtual_keyboard_russian");
    // The switch keeps the place, so the way to this key starts at (4, 1) of the second layout.
    typeKey(2, 9); // ж
    // The script is UTF-8, but the letter is entered as its single code page 1251 byte.
    EXPECT_EQ(lyr::String(typed), lyr::String("Tavri") + utf8_to_cp1251("ж"));
    // The keyboard belongs to the game's table, so it leaves the test's scene before the two are
    // torn down.
    scene->removeNode(own);
    frame();
}

} // namespace virtualkeyboard_test
