/*
 * Runs an on-screen keyboard with several layouts, steered by the game's mapped keys. Scripts
 * register pictures, a font and colours through the natives bound in tryInitContext, then
 * addLayout creates the buttons and updateLayout places them. handleKeyPressed moves the selection
 * or presses the current button, and onSelectedButtonPressed turns a key's type into a callback, a
 * change of case or a change of layout. The layout, row and key indices are shared by these steps,
 * and currentButton is the checked way to read them.
 */
#include "widgets/virtualkeyboard.h"

#include "game/config.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/keymapping.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"
#include "widgets/renderchild.h"

#include "core/refcountable.h"
#include "font/font.h"
#include "input/events.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <algorithm>
#include <utility>

namespace widgets
{

namespace
{

using Button = VirtualKeyboardButton;

/// Type, shape and texts of the key a converted token makes.
struct KeyKind
{
    Button::Type type;
    Button::ButtonType shape;
    // One byte at most. Both texts stay empty for the special keys and for tokens of fewer than
    // two bytes.
    lyr::String lower;
    lyr::String upper;
};

// The special names are compared first and as a whole; otherwise their letters would be split into
// a lower and an upper text like those of an ordinary token.
KeyKind keyKind(const lyr::String& token)
{
    static const std::pair<const char*, Button::Type> special[] = {
        {"BACKSPACE", Button::Type::BACKSPACE},   {"CAPS_LOCK", Button::Type::CAPS_LOCK},
        {"ENTER", Button::Type::ENTER},           {"LANG_SWITCH", Button::Type::LANG_SWITCH},
        {"ARROW_LEFT", Button::Type::ARROW_LEFT}, {"ARROW_RIGHT", Button::Type::ARROW_RIGHT},
    };
    for (const auto& [name, type] : special) {
        if (token == name) {
            const bool arrow = type == Button::Type::ARROW_LEFT || type == Button::Type::ARROW_RIGHT;
            return {type, arrow ? Button::ButtonType::COMMON : Button::ButtonType::LONG, lyr::String(), lyr::String()};
        }
    }
    // The first byte is the lower text and the rest the upper one: "aA" gives "a" and "A". The
    // token must already be in code page 1251, because a Cyrillic letter takes two bytes in UTF-8
    // and would be cut in half here.
    if (token.size() >= 2) {
        return {Button::Type::COMMON, Button::ButtonType::COMMON, lyr::String(token.substr(0, 1)),
                lyr::String(token.substr(1))};
    }
    return {Button::Type::COMMON, Button::ButtonType::COMMON, lyr::String(), lyr::String()};
}

/// Calls a copy, so that a callback that binds another in its place finishes on itself; an unbound one is skipped.
void call(const std::function<void()>& callback)
{
    if (callback) {
        const std::function<void()> copy = callback;
        copy();
    }
}

// True when at least one row has a button. The language switch depends on this before it walks
// back over empty rows.
bool hasKeys(const VirtualKeyboard::Layout& layout)
{
    return std::any_of(layout.begin(), layout.end(), [](const auto& row) { return !row.empty(); });
}

} // namespace

VirtualKeyboard::VirtualKeyboard() = default;

VirtualKeyboard::~VirtualKeyboard()
{
    // Gives back the one reference that addLayout took on each button.
    each([](Button* button) { lyr::RefCountable::delRefInstance(button); });
}

void VirtualKeyboard::render()
{
    // Also covers a keyboard without layouts, where the index 0 is already past the end.
    if (m_current_layout >= m_layouts.size()) {
        return;
    }
    lyr::Scene* scene = this->scene();
    eachLayout(m_layouts[m_current_layout], [scene](Button* button) { renderChild(scene, button); });
}

void VirtualKeyboard::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    each([](Button* button) { button->rendererChanged(); });
}

void VirtualKeyboard::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    // Buttons of the hidden layouts are told as well, since a language switch shows them without
    // another call of setScene.
    each([scene](Button* button) { button->setScene(scene); });
}

// Showing the keyboard again starts it afresh: first layout, first key, lower case and no button
// left pressed or selected from the last time.
void VirtualKeyboard::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    each([](Button* button) {
        button->onAddedToScene();
        button->deselect();
        button->setIsLowerRegistry(true);
        button->enterUnpressedState();
    });
    m_current_layout = 0;
    m_current_row = 0;
    m_current_key = 0;
    m_lower_case = true;
    // Each level is checked because a layout or a row may be empty. Without a button at this place
    // currentButton gives null and handleKeyPressed ignores its keys.
    if (!m_layouts.empty() && !m_layouts[0].empty() && !m_layouts[0][0].empty()) {
        m_layouts[0][0][0]->select();
    }
}

void VirtualKeyboard::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    each([](Button* button) { button->onRemovedFromScene(); });
}

lyr::Renderer* VirtualKeyboard::renderer_() const
{
    return m_game ? m_game->renderer() : nullptr;
}

// Both states are looked up in full, options and then textures, before the four tables change. A
// failed lookup therefore leaves the type's earlier entries as they were, and a type does not end
// up with a picture for one state only.
void VirtualKeyboard::setOptionsForButtonType(int buttonType, const lyr::String& unpressedOptions,
                                              const lyr::String& pressedOptions)
{
    lyr::Renderer* renderer = renderer_();
    auto* unpressed = game::natives::findResource<lyr::Sprite2D::Options>(renderer, unpressedOptions);
    auto* pressed = game::natives::findResource<lyr::Sprite2D::Options>(renderer, pressedOptions);
    if (!unpressed || !pressed) {
        return;
    }
    auto* unpressedTexture = game::natives::findResource<lyr::Texture>(renderer, unpressed->Texture);
    auto* pressedTexture = game::natives::findResource<lyr::Texture>(renderer, pressed->Texture);
    if (!unpressedTexture || !pressedTexture) {
        return;
    }
    // The number comes from the script's ButtonType, and the getters read the tables with the C++
    // enum cast to int, so the two numberings have to agree.
    m_unpressed_options.insert(buttonType, unpressed);
    m_unpressed_textures.insert(buttonType, unpressedTexture);
    m_pressed_options.insert(buttonType, pressed);
    m_pressed_textures.insert(buttonType, pressedTexture);
}

void VirtualKeyboard::setOptionsForOverlay(int type, const lyr::String& options)
{
    lyr::Renderer* renderer = renderer_();
    auto* found = game::natives::findResource<lyr::Sprite2D::Options>(renderer, options);
    if (!found) {
        return;
    }
    auto* texture = game::natives::findResource<lyr::Texture>(renderer, found->Texture);
    if (!texture) {
        return;
    }
    // Keyed by the script's Type number, so the overlay of BACKSPACE is stored under 1.
    m_overlay_options.insert(type, found);
    m_overlay_textures.insert(type, texture);
}

void VirtualKeyboard::setFont(const lyr::String& fontName, unsigned int size, const lyr::AColor& color)
{
    lyr::Font* font = game::natives::findResource<lyr::Font>(renderer_(), fontName);
    // An unknown name keeps the old font together with its size and colour, so the three stay
    // matched.
    if (!font) {
        return;
    }
    m_font = font;
    m_font_size = size;
    m_font_color = color;
}

void VirtualKeyboard::setTopOffsets(double common, double pressed)
{
    m_common_top_offset = common;
    m_pressed_top_offset = pressed;
}

void VirtualKeyboard::setColors(const lyr::AColor& base, const lyr::AColor& selected)
{
    m_base_color = base;
    m_selected_color = selected;
}

lyr::Sprite2D::Options* VirtualKeyboard::unpressedOptionsForType(Button::ButtonType type) const
{
    return m_unpressed_options[static_cast<int>(type)];
}

lyr::Sprite2D::Options* VirtualKeyboard::pressedOptionsForType(Button::ButtonType type) const
{
    return m_pressed_options[static_cast<int>(type)];
}

lyr::Texture* VirtualKeyboard::unpressedTextureForType(Button::ButtonType type) const
{
    return m_unpressed_textures[static_cast<int>(type)];
}

lyr::Texture* VirtualKeyboard::pressedTextureForType(Button::ButtonType type) const
{
    return m_pressed_textures[static_cast<int>(type)];
}

lyr::Sprite2D::Options* VirtualKeyboard::optionsForOverlay(Button::Type type) const
{
    return m_overlay_options[static_cast<int>(type)];
}

lyr::Texture* VirtualKeyboard::textureForOverlay(Button::Type type) const
{
    return m_overlay_textures[static_cast<int>(type)];
}

// Builds the whole layout aside and then moves it in at the end of the list. The buttons get no
// place here, so updateLayout has to run after the layouts are added.
void VirtualKeyboard::addLayout(const lyr::Vector<lyr::Vector<lyr::String>>& rows)
{
    Layout layout;
    for (const lyr::Vector<lyr::String>& tokens : rows) {
        lyr::Vector<Button*> row;
        for (const lyr::String& token : tokens) {
            auto* button = new Button();
            // The keyboard's own reference, which keeps the button alive until the destructor.
            button->addRef();
            button->setParent(this);
            const KeyKind kind = keyKind(utf8_to_cp1251(token));
            button->init(kind.type, kind.shape, kind.lower, kind.upper);
            row.push_back(button);
        }
        // An empty token list still makes a row, so the later rows keep their numbers; moving up
        // or down skips it.
        layout.push_back(std::move(row));
    }
    m_layouts.push_back(std::move(layout));
}

// Places the buttons of all layouts, not just the shown one, from their present areas. It has to
// run again when the areas or the screen width change.
void VirtualKeyboard::updateLayout()
{
    const double screenWidth = ScreenResolution::actualResolution().first;
    for (const Layout& layout : m_layouts) {
        double y = 0;
        // The rows are walked from the last to the first while y grows from 0, so the last row
        // lies at the bottom.
        for (auto row = layout.rbegin(); row != layout.rend(); ++row) {
            double width = 0;
            double height = 0;
            // A first pass over the row finds its width, needed for centring, and its tallest
            // button, which sets the step to the row above.
            for (const Button* button : *row) {
                const lyr::Rect2D area = button->area();
                width += area.width();
                height = std::max(height, area.height());
            }
            // On a screen 1024 wide, three buttons of 60 make a row of 180: x starts at 422 and
            // goes on to 482 and 542.
            double x = screenWidth / 2 - width / 2;
            for (const Button* button : *row) {
                button->moveTo(lyr::Point2D(x, y));
                x += button->area().width();
            }
            y += height;
        }
    }
    if (Button* button = currentButton()) {
        button->select();
    }
}

VirtualKeyboardButton* VirtualKeyboard::currentButton() const
{
    // The indices may point nowhere, as before the first layout is added or after a switch to a
    // layout without keys, so all three are checked before use.
    if (m_current_layout >= m_layouts.size()) {
        return nullptr;
    }
    const Layout& layout = m_layouts[m_current_layout];
    if (m_current_row >= layout.size() || m_current_key >= layout[m_current_row].size()) {
        return nullptr;
    }
    return layout[m_current_row][m_current_key];
}

// Finds the nearest row with keys in the direction of step, wrapping around at both ends. The
// current layout must exist, which handleKeyPressed makes sure of through currentButton.
unsigned int VirtualKeyboard::nextRowWithKeys(unsigned int row, int step) const
{
    const Layout& layout = m_layouts[m_current_layout];
    const unsigned int count = static_cast<unsigned int>(layout.size());
    unsigned int next = row;
    // After count steps the search is back at the starting row, so a sole row with keys is its own
    // neighbour.
    for (unsigned int i = 0; i < count; ++i) {
        // Adding count before taking 1 away keeps the unsigned value from wrapping below zero:
        // going up from row 0 of 4 gives (0 + 4 - 1) % 4 = 3.
        next = step > 0 ? (next + 1) % count : (next + count - 1) % count;
        if (!layout[next].empty()) {
            return next;
        }
    }
    return row;
}

void VirtualKeyboard::playSound(const char* name) const
{
    if (m_game) {
        m_game->playSound(name, false, false);
    }
}

void VirtualKeyboard::selectAt(unsigned int row, unsigned int key)
{
    // The old button is deselected before the indices change, because currentButton follows them.
    if (Button* button = currentButton()) {
        button->deselect();
    }
    m_current_row = row;
    m_current_key = key;
    if (Button* button = currentButton()) {
        button->select();
    }
    playSound("sounds/click");
}

void VirtualKeyboard::handleKeyPressed(const lyr::input::KeyPressEvent& event)
{
    // A current button proves that the layout exists and has a row with keys. The unchecked
    // indexing in rowSize and the subtractions of 1 below rest on that.
    if (!m_game || !currentButton()) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    const auto rowSize = [this](unsigned int row) {
        return static_cast<unsigned int>(m_layouts[m_current_layout][row].size());
    };
    // The tests are not exclusive: a key mapped to several actions performs each of them in turn,
    // and a later one starts from the place the earlier one chose.
    if (key == keys.value(game::KMCE_Up)) {
        const unsigned int row = nextRowWithKeys(m_current_row, -1);
        // The column is kept where possible: from key 9 into a row of 7 keys the selection lands
        // on key 6.
        selectAt(row, std::min(m_current_key, rowSize(row) - 1));
    }
    if (key == keys.value(game::KMCE_Down)) {
        const unsigned int row = nextRowWithKeys(m_current_row, +1);
        selectAt(row, std::min(m_current_key, rowSize(row) - 1));
    }
    if (key == keys.value(game::KMCE_Left)) {
        if (m_current_key > 0) {
            selectAt(m_current_row, m_current_key - 1);
        } else {
            // Left from a row's first key goes to the last key of the previous row with keys, and
            // Right mirrors it, so these two keys alone can reach the whole layout.
            const unsigned int row = nextRowWithKeys(m_current_row, -1);
            selectAt(row, rowSize(row) - 1);
        }
    }
    if (key == keys.value(game::KMCE_Right)) {
        if (m_current_key + 1 < rowSize(m_current_row)) {
            selectAt(m_current_row, m_current_key + 1);
        } else {
            selectAt(nextRowWithKeys(m_current_row, +1), 0);
        }
    }
    if (key == keys.value(game::KMCE_Melee) || key == keys.value(game::KMCE_Shoot) ||
        key == keys.value(game::KMCE_Bomb)) {
        playSound("sounds/click2");
        if (Button* button = currentButton()) {
            button->press();
        }
    }
}

void VirtualKeyboard::handleKeyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (!m_game) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    if (key != keys.value(game::KMCE_Melee) && key != keys.value(game::KMCE_Shoot) &&
        key != keys.value(game::KMCE_Bomb)) {
        return;
    }
    // The release goes to whichever button is current now, which after a language switch is not
    // the one that was pressed.
    if (Button* button = currentButton()) {
        button->enterUnpressedState();
    }
}

// Only a COMMON key uses the two texts; the other types act by their type alone.
void VirtualKeyboard::onSelectedButtonPressed(Button::Type type, const lyr::String& lower, const lyr::String& upper)
{
    switch (type) {
    case Button::Type::COMMON:
        if (m_on_entered) {
            // A copy: the callback may bind another in its place.
            const std::function<void(const lyr::String&)> onEntered = m_on_entered;
            onEntered(m_lower_case ? lower : upper);
        }
        break;
    case Button::Type::BACKSPACE:
        call(m_on_backspace);
        break;
    case Button::Type::CAPS_LOCK: {
        m_lower_case = !m_lower_case;
        const bool lowerCase = m_lower_case;
        // The buttons of all layouts are told, so the case survives a language switch.
        each([lowerCase](Button* button) { button->setIsLowerRegistry(lowerCase); });
        break;
    }
    case Button::Type::ARROW_LEFT:
        call(m_on_arrow_left);
        break;
    case Button::Type::ARROW_RIGHT:
        call(m_on_arrow_right);
        break;
    case Button::Type::LANG_SWITCH: {
        if (m_layouts.empty()) {
            break;
        }
        // Released before the layout index moves, since currentButton would afterwards find a
        // button of the new layout.
        if (Button* button = currentButton()) {
            button->enterUnpressedState();
        }
        // Wraps around after the last layout; with a single layout the switch comes back to the
        // same one.
        m_current_layout = (m_current_layout + 1) % static_cast<unsigned int>(m_layouts.size());
        const Layout& layout = m_layouts[m_current_layout];
        // The walk below stops only at a row with keys. Without one the unsigned row would run
        // past zero.
        if (!hasKeys(layout)) {
            break;
        }
        // A shorter layout: the place clamped into its last row with keys and that row's last key.
        if (m_current_row >= layout.size() || layout[m_current_row].empty()) {
            unsigned int row = static_cast<unsigned int>(layout.size()) - 1;
            while (layout[row].empty()) {
                --row;
            }
            // With rows of 10, 0 and 8 keys the last row with keys is 2. A place in row 3 is
            // clamped to 2, while one in the empty row 1 passes the minimum and is moved to 2 by
            // the next test.
            m_current_row = std::min(m_current_row, row);
            if (layout[m_current_row].empty()) {
                m_current_row = row;
            }
        }
        // Key 9 becomes key 7 in a row of 8. The row has keys by now, so taking 1 away cannot
        // wrap.
        m_current_key = std::min(m_current_key, static_cast<unsigned int>(layout[m_current_row].size()) - 1);
        // The pressed state passes to the new current button, because handleKeyReleased will
        // release that one.
        currentButton()->enterPressedState();
        break;
    }
    case Button::Type::ENTER:
        call(m_on_submit);
        break;
    }
}

// Goes through the layouts in order while iterating over the vectors themselves, so the function
// must not add or remove layouts, rows or buttons.
void VirtualKeyboard::each(const std::function<void(Button*)>& function) const
{
    for (const Layout& layout : m_layouts) {
        eachLayout(layout, function);
    }
}

void VirtualKeyboard::eachLayout(const Layout& layout, const std::function<void(Button*)>& function)
{
    for (const lyr::Vector<Button*>& row : layout) {
        for (Button* button : row) {
            function(button);
        }
    }
}

// Registers the operations as global natives and then runs a script that gathers them under
// widgets.VirtualKeyboard. Returns false with the script's message in error when that script
// fails; on success error is left untouched.
bool VirtualKeyboard::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    using ::jsglue::VoidLambda0;
    using ::jsglue::VoidLambda1;
    using ::jsglue::VoidLambda2;
    using ::jsglue::VoidLambda3;
    using lyr::AColor;
    using lyr::String;
    // The natives hold this token weakly, so a script that keeps one of them does not keep the
    // token alive.
    const std::weak_ptr<VirtualKeyboard*> token = m_token;
    // Calls the operation on the keyboard while it lives.
    const auto bound = [token](auto operation) {
        return [token, operation](const auto&... arguments) {
            if (const std::shared_ptr<VirtualKeyboard*> keyboard = token.lock()) {
                ((*keyboard)->*operation)(arguments...);
            }
        };
    };
    // This table and nativeNames are parallel: entry i of one belongs to entry i of the other. A
    // new operation needs a line in both at the same position, or a script name would call a
    // different operation.
    const std::pair<const char*, ::jsglue::Callable*> natives[] = {
        {"setOptionsForButtonType",
         new VoidLambda3<int, String, String>(bound(&VirtualKeyboard::setOptionsForButtonType))},
        {"setOptionsForOverlay", new VoidLambda2<int, String>(bound(&VirtualKeyboard::setOptionsForOverlay))},
        {"setFont", new VoidLambda3<String, unsigned int, AColor>(bound(&VirtualKeyboard::setFont))},
        {"setTopOffsets", new VoidLambda2<double, double>(bound(&VirtualKeyboard::setTopOffsets))},
        {"setColors", new VoidLambda2<AColor, AColor>(bound(&VirtualKeyboard::setColors))},
        {"addLayout", new VoidLambda1<lyr::Vector<lyr::Vector<String>>>(bound(&VirtualKeyboard::addLayout))},
        {"updateLayout", new VoidLambda0(bound(&VirtualKeyboard::updateLayout))},
    };
    const char* const nativeNames[] = {
        "_virtual_keyboard_set_options_for_button_type", "_virtual_keyboard_set_options_for_overlay",
        "_virtual_keyboard_set_font",                    "_virtual_keyboard_set_top_offsets",
        "_virtual_keyboard_set_colors",                  "_virtual_keyboard_add_layout",
        "_virtual_keyboard_update_layout",
    };
    // The objects have to exist before the assignments appended below can fill them. The enum
    // numbers reach setOptionsForButtonType and setOptionsForOverlay as plain ints, so a change in
    // the C++ enums has to be repeated here.
    std::string snippet = "if (typeof widgets === 'undefined') { widgets = {}; }\n"
                          "widgets.VirtualKeyboard = {};\n"
                          "widgets.VirtualKeyboardButton = {};\n"
                          "widgets.VirtualKeyboardButton.ButtonType = {\"COMMON\": 0, \"LONG\": 1};\n"
                          "widgets.VirtualKeyboardButton.Type = {\"COMMON\": 0, \"BACKSPACE\": 1, \"CAPS_LOCK\": 2, "
                          "\"ARROW_LEFT\": 3, \"ARROW_RIGHT\": 4, \"LANG_SWITCH\": 5, \"ENTER\": 6};\n";
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        for (size_t i = 0; i < std::size(natives); ++i) {
            context.registerCallable(nativeNames[i], natives[i].second, true);
            snippet += std::string("widgets.VirtualKeyboard.") + natives[i].first + " = " + nativeNames[i] + ";\n";
        }
    }
    lyr::String message;
    // Runs after the registration, because the assignments in the snippet read the global names
    // registered above.
    if (context.eval(snippet, true, &message)) {
        return true;
    }
    error = message;
    return false;
}

} // namespace widgets
