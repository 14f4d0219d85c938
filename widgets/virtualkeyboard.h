#pragma once

#include "core/color.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "widgets/virtualkeyboardbutton.h"

#include <functional>
#include <memory>
#include <string>

class Game;

namespace lyr
{
class Font;
class Texture;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace widgets
{

/// The on-screen keyboard of the highscore name entry: rows of keys centred along the bottom of the screen, one
/// layout per input language. The bound direction keys move the selection with wrap-around, the shoot, melee and
/// bomb keys press the selected key; what is typed goes to the five callbacks. Reference counted; main thread only.
class VirtualKeyboard : public lyr::SceneNode
{
public:
    /// Rows of keys.
    using Layout = lyr::Vector<lyr::Vector<VirtualKeyboardButton*>>;

    VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;
    /// Drops every key of every layout.
    ~VirtualKeyboard() override;

    LYR_CLASS_METADATA("widgets::VirtualKeyboard", lyr::SceneNode)

    /// The keys of the current layout.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    /// Every key unpressed, deselected and in lower case; layout 0 with its first key selected.
    void onAddedToScene() override;
    void onRemovedFromScene() override;

    /// The source of the bindings, the sounds and the renderer whose default tree holds the look.
    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }

    void bindOnEntered(const std::function<void(const lyr::String&)>& callback) { m_on_entered = callback; }
    void bindOnArrowLeft(const std::function<void()>& callback) { m_on_arrow_left = callback; }
    void bindOnArrowRight(const std::function<void()>& callback) { m_on_arrow_right = callback; }
    void bindOnBackspace(const std::function<void()>& callback) { m_on_backspace = callback; }
    void bindOnSubmit(const std::function<void()>& callback) { m_on_submit = callback; }

    // The look, found by name in the game's renderer's default tree; a name that is not there changes nothing.
    // Keys read it when they are built or change state.
    /// Both pictures of a shape (options and the textures they name).
    void setOptionsForButtonType(int buttonType, const lyr::String& unpressedOptions,
                                 const lyr::String& pressedOptions);
    /// The symbol of a special key.
    void setOptionsForOverlay(int type, const lyr::String& options);
    /// Font, size and colour of the labels; nothing at all when the font is missing.
    void setFont(const lyr::String& fontName, unsigned int size, const lyr::AColor& color);
    void setTopOffsets(double common, double pressed);
    void setColors(const lyr::AColor& base, const lyr::AColor& selected);

    // Read by the keys; null when nothing was registered.
    lyr::Sprite2D::Options* unpressedOptionsForType(VirtualKeyboardButton::ButtonType type) const;
    lyr::Sprite2D::Options* pressedOptionsForType(VirtualKeyboardButton::ButtonType type) const;
    lyr::Texture* unpressedTextureForType(VirtualKeyboardButton::ButtonType type) const;
    lyr::Texture* pressedTextureForType(VirtualKeyboardButton::ButtonType type) const;
    lyr::Sprite2D::Options* optionsForOverlay(VirtualKeyboardButton::Type type) const;
    lyr::Texture* textureForOverlay(VirtualKeyboardButton::Type type) const;
    lyr::Font* font() const { return m_font; }
    unsigned int fontSize() const { return m_font_size; }
    const lyr::AColor& fontColor() const { return m_font_color; }
    const lyr::AColor& baseColor() const { return m_base_color; }
    const lyr::AColor& selectedColor() const { return m_selected_color; }
    double commonTopOffset() const { return m_common_top_offset; }
    double pressedTopOffset() const { return m_pressed_top_offset; }

    /// A layout of rows of tokens (UTF-8): "BACKSPACE", "CAPS_LOCK", "ENTER", "LANG_SWITCH", "ARROW_LEFT",
    /// "ARROW_RIGHT", or a character key's lower character followed by its upper text.
    void addLayout(const lyr::Vector<lyr::Vector<lyr::String>>& rows);
    /// Every layout's rows centred on the actual screen width, the last row at y 0; the current key selected.
    void updateLayout();

    void handleKeyPressed(const lyr::input::KeyPressEvent& event);
    void handleKeyReleased(const lyr::input::KeyReleaseEvent& event);
    /// What a pressed key does.
    void onSelectedButtonPressed(VirtualKeyboardButton::Type type, const lyr::String& lower,
                                 const lyr::String& upper);

    /// Every key of every layout, in order.
    void each(const std::function<void(VirtualKeyboardButton*)>& function) const;
    static void eachLayout(const Layout& layout, const std::function<void(VirtualKeyboardButton*)>& function);

    /// Registers widgets.VirtualKeyboard and the key enumerations; false with the interpreter's text on failure (the
    /// natives stay). A native called after the keyboard is deleted does nothing.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    // Read by tests.
    const lyr::Vector<Layout>& layouts() const { return m_layouts; }
    unsigned int currentLayout() const { return m_current_layout; }
    unsigned int currentRow() const { return m_current_row; }
    unsigned int currentKey() const { return m_current_key; }
    bool isLowerCase() const { return m_lower_case; }
    /// The selected key, null when there is none.
    VirtualKeyboardButton* currentButton() const;

private:
    /// Moves the selection to that place and clicks.
    void selectAt(unsigned int row, unsigned int key);
    /// The next row with keys from row, stepping by +1 or -1 with wrap-around; row itself when no other has keys.
    unsigned int nextRowWithKeys(unsigned int row, int step) const;
    void playSound(const char* name) const;
    lyr::Renderer* renderer_() const;

    lyr::Hash<int, lyr::Sprite2D::Options*> m_unpressed_options;
    lyr::Hash<int, lyr::Texture*> m_unpressed_textures;
    lyr::Hash<int, lyr::Sprite2D::Options*> m_pressed_options;
    lyr::Hash<int, lyr::Texture*> m_pressed_textures;
    lyr::Hash<int, lyr::Sprite2D::Options*> m_overlay_options;
    lyr::Hash<int, lyr::Texture*> m_overlay_textures;
    lyr::Font* m_font = nullptr;
    unsigned int m_font_size = 0;
    lyr::AColor m_font_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_base_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_selected_color = lyr::AColor(0, 0, 0, 0);
    double m_common_top_offset = 0.0;
    double m_pressed_top_offset = 0.0;
    Game* m_game = nullptr;
    lyr::Vector<Layout> m_layouts;
    unsigned int m_current_layout = 0;
    unsigned int m_current_row = 0;
    unsigned int m_current_key = 0;
    bool m_lower_case = true;
    std::function<void(const lyr::String&)> m_on_entered;
    std::function<void()> m_on_arrow_left;
    std::function<void()> m_on_arrow_right;
    std::function<void()> m_on_backspace;
    std::function<void()> m_on_submit;
    /// What the script natives hold: they do nothing once the keyboard is gone.
    std::shared_ptr<VirtualKeyboard*> m_token = std::make_shared<VirtualKeyboard*>(this);
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::VirtualKeyboard", true, widgets::VirtualKeyboard);
