#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Label;
class Scene;
class Sprite2D;
} // namespace lyr

namespace widgets
{

class VirtualKeyboard;

/// One key of the on-screen keyboard: a key sprite and either a label (character keys) or a symbol. Every look
/// setting comes from the keyboard that owns it. Reference counted; main thread only.
class VirtualKeyboardButton : public lyr::SceneNode
{
public:
    /// What the key does; the values are the scripts' too.
    enum class Type
    {
        COMMON = 0,
        BACKSPACE = 1,
        CAPS_LOCK = 2,
        ARROW_LEFT = 3,
        ARROW_RIGHT = 4,
        LANG_SWITCH = 5,
        ENTER = 6
    };

    /// The key's shape.
    enum class ButtonType
    {
        COMMON = 0,
        LONG = 1
    };

    VirtualKeyboardButton();
    VirtualKeyboardButton(const VirtualKeyboardButton&) = delete;
    VirtualKeyboardButton& operator=(const VirtualKeyboardButton&) = delete;
    /// Drops the label or symbol and the key sprite.
    ~VirtualKeyboardButton() override;

    LYR_CLASS_METADATA("widgets::VirtualKeyboardButton", lyr::SceneNode)

    /// Key sprite, symbol, label.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    void onRemovedFromScene() override;

    /// The keyboard the look comes from; set before init.
    void setParent(VirtualKeyboard* parent) { m_parent = parent; }
    VirtualKeyboard* parent() const { return m_parent; }

    /// Builds the look with the lower-left corner at the origin: a label for a COMMON key, a symbol otherwise.
    /// Without a registered look the key has no texture and a zero area.
    void init(Type type, ButtonType buttonType, const lyr::String& lower, const lyr::String& upper);

    /// The key sprite's area.
    lyr::Rect2D area() const;
    /// Moves the key so that its lower-left corner stands at the point.
    void moveTo(const lyr::Point2D& point) const;

    void select() const;
    void deselect() const;
    /// Shows the text of that case (keys with a label only), placed for the current pressed state.
    void setIsLowerRegistry(bool lower);
    /// Moves the label or symbol vertically.
    void shiftOverlay(double dy) const;

    /// The pressed picture, the label or symbol lowered; nothing when already pressed.
    void enterPressedState();
    /// The unpressed picture, the label or symbol raised back; nothing when not pressed.
    void enterUnpressedState();
    /// The pressed look, then the keyboard is told.
    void press();

    Type type() const { return m_type; }
    ButtonType buttonType() const { return m_button_type; }
    const lyr::String& lowerText() const { return m_lower; }
    const lyr::String& upperText() const { return m_upper; }
    bool isPressed() const { return m_pressed; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::Sprite2D* overlay() const { return m_overlay; }
    lyr::Label* label() const { return m_label; }

private:
    /// The options and texture of the pressed or unpressed picture for the shape.
    void applyPicture(bool pressed) const;

    Type m_type = Type::COMMON;
    lyr::String m_lower;
    lyr::String m_upper;
    VirtualKeyboard* m_parent = nullptr;
    ButtonType m_button_type = ButtonType::COMMON;
    lyr::Sprite2D* m_overlay = nullptr;
    lyr::Label* m_label = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    bool m_pressed = false;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::VirtualKeyboardButton", true, widgets::VirtualKeyboardButton);
