/*
 * Draws and drives one key out of up to three scene objects placed in the same coordinates: a body
 * sprite that lives as long as the key, plus the label or symbol that init creates. Pictures,
 * colours, font and offsets are read from the parent when a method needs them, so the parent has
 * to be set before init, and later changes to its settings do not reach a built key by themselves.
 * Scene events are forwarded to the parts by hand. The pressed flag selects the picture and the
 * top offset, and a press ends by reporting the key's type and texts to the parent.
 */
#include "widgets/virtualkeyboardbutton.h"

#include "widgets/renderchild.h"
#include "widgets/virtualkeyboard.h"

#include "core/refcountable.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <cmath>

namespace widgets
{

VirtualKeyboardButton::VirtualKeyboardButton() : m_sprite(new lyr::Sprite2D())
{
    m_sprite->addRef();
}

VirtualKeyboardButton::~VirtualKeyboardButton()
{
    if (m_overlay) {
        m_overlay->delRef();
    }
    if (m_label) {
        m_label->delRef();
    }
    lyr::RefCountable::delRefInstance(m_sprite);
}

// The order puts the symbol or label over the body. After init one of the two is null.
void VirtualKeyboardButton::render()
{
    lyr::Scene* scene = this->scene();
    renderChild(scene, m_sprite);
    renderChild(scene, m_overlay);
    renderChild(scene, m_label);
}

void VirtualKeyboardButton::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    if (m_overlay) {
        m_overlay->rendererChanged();
    }
    if (m_label) {
        m_label->rendererChanged();
    }
    m_sprite->rendererChanged();
}

void VirtualKeyboardButton::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    if (m_overlay) {
        m_overlay->setScene(scene);
    }
    if (m_label) {
        m_label->setScene(scene);
    }
    m_sprite->setScene(scene);
}

void VirtualKeyboardButton::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    if (m_overlay) {
        m_overlay->onAddedToScene();
    }
    if (m_label) {
        m_label->onAddedToScene();
    }
    m_sprite->onAddedToScene();
}

void VirtualKeyboardButton::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    if (m_overlay) {
        m_overlay->onRemovedFromScene();
    }
    if (m_label) {
        m_label->onRemovedFromScene();
    }
    m_sprite->onRemovedFromScene();
}

// Swaps only the texture and its coordinates; the area stays as init set it from the unpressed
// options, so both pictures fill the same rectangle. Without options the current picture stays.
void VirtualKeyboardButton::applyPicture(bool pressed) const
{
    if (!m_parent) {
        return;
    }
    const lyr::Sprite2D::Options* options = pressed ? m_parent->pressedOptionsForType(m_button_type)
                                                    : m_parent->unpressedOptionsForType(m_button_type);
    if (!options) {
        return;
    }
    // By name: the texture resolves in the renderer the key's scene gives it.
    m_sprite->setTexureName(options->Texture);
    m_sprite->setTextureCoordinates(options->TextureRectangle);
}

void VirtualKeyboardButton::init(Type type, ButtonType buttonType, const lyr::String& lower,
                                 const lyr::String& upper)
{
    // A repeated init starts over, so the earlier label or symbol is released first.
    if (m_overlay) {
        m_overlay->delRef();
        m_overlay = nullptr;
    }
    if (m_label) {
        m_label->delRef();
        m_label = nullptr;
    }
    m_button_type = buttonType;
    m_type = type;
    // Cleared directly, with no shift back, because the parts that a press had lowered are already
    // gone.
    m_pressed = false;

    const lyr::Sprite2D::Options* options = m_parent ? m_parent->unpressedOptionsForType(buttonType) : nullptr;
    if (options) {
        applyPicture(false);
        m_sprite->setArea(options->Rectangle);
    } else {
        m_sprite->setArea(lyr::Rect2D(0, 0, 0, 0));
    }
    if (m_parent) {
        m_sprite->setColor(m_parent->baseColor());
    }
    m_lower = lower;
    m_upper = upper;

    const lyr::Rect2D area = m_sprite->area();
    const double W = area.width();
    const double H = area.height();
    const double common = m_parent ? m_parent->commonTopOffset() : 0.0;
    if (type == Type::COMMON) {
        m_label = new lyr::Label();
        m_label->addRef();
        if (m_parent) {
            if (m_parent->font()) {
                m_label->setFont(m_parent->font());
            }
            m_label->setSize(m_parent->fontSize());
            m_label->setColor(m_parent->fontColor());
        }
        // Text, font and size must be set before the width is measured for centring.
        m_label->setString(m_lower);
        const double lw = m_label->area().width();
        // With W 60, label width 25, H 50 and common offset 12, the point is (floor(17.5), 38) =
        // (17, 38).
        m_label->setPoint(std::floor(W / 2 - lw / 2), std::floor(H - common));
        return;
    }
    m_overlay = new lyr::Sprite2D();
    m_overlay->addRef();
    const lyr::Sprite2D::Options* symbol = m_parent ? m_parent->optionsForOverlay(type) : nullptr;
    double ow = 0;
    double oh = 0;
    if (symbol) {
        m_overlay->setTexureName(symbol->Texture);
        m_overlay->setTextureCoordinates(symbol->TextureRectangle);
        m_overlay->setArea(symbol->Rectangle);
        const lyr::Rect2D overlayArea = m_overlay->area();
        ow = overlayArea.width();
        oh = overlayArea.height();
    }
    const double left = std::floor(W / 2 - ow / 2);
    const double right = std::floor(left + ow);
    const double top = H - common;
    const double bottom = std::floor(top - oh);
    // With W 60, H 50, common offset 10 and a 24 by 20 symbol, this spans x 18 to 42 and y 20 to
    // 40. The top is not rounded, so a fractional offset can stretch the symbol by less than one
    // unit.
    m_overlay->setArea(lyr::Rect2D(lyr::Point2D(left, bottom), lyr::Point2D(right, bottom), lyr::Point2D(right, top),
                                   lyr::Point2D(left, top)));
}

lyr::Rect2D VirtualKeyboardButton::area() const
{
    return m_sprite->area();
}

// Shifts all parts by the same difference, so repeated moves are fine and a pressed key keeps its
// lowered label or symbol.
void VirtualKeyboardButton::moveTo(const lyr::Point2D& point) const
{
    const lyr::Point2D offset = point - m_sprite->area()[0];
    m_sprite->moveBy(offset);
    if (m_label) {
        m_label->moveBy(offset);
    }
    if (m_overlay) {
        m_overlay->moveBy(offset);
    }
}

void VirtualKeyboardButton::select() const
{
    if (m_parent) {
        m_sprite->setColor(m_parent->selectedColor());
    }
}

void VirtualKeyboardButton::deselect() const
{
    if (m_parent) {
        m_sprite->setColor(m_parent->baseColor());
    }
}

void VirtualKeyboardButton::setIsLowerRegistry(bool lower)
{
    if (!m_label) {
        return;
    }
    // The new text may have another width, so the label is centred again from the body's current
    // area instead of being shifted.
    m_label->setString(lower ? m_lower : m_upper);
    const lyr::Rect2D area = m_sprite->area();
    const double offset =
        m_parent ? (m_pressed ? m_parent->pressedTopOffset() : m_parent->commonTopOffset()) : 0.0;
    const double y = area[2].y() - offset;
    const double lw = m_label->area().width();
    const double x = std::floor(m_sprite->middle().x() - lw / 2);
    m_label->setPoint(x, y);
}

void VirtualKeyboardButton::shiftOverlay(double dy) const
{
    const lyr::Point2D offset(0, dy);
    if (m_label) {
        m_label->moveBy(offset);
    }
    if (m_overlay) {
        m_overlay->moveBy(offset);
    }
}

// The early return keeps the shift from being applied twice. With offsets 12 common and 16 pressed
// the shift is -4, which is downwards.
void VirtualKeyboardButton::enterPressedState()
{
    if (m_pressed) {
        return;
    }
    applyPicture(true);
    if (m_parent) {
        shiftOverlay(m_parent->commonTopOffset() - m_parent->pressedTopOffset());
    }
    m_pressed = true;
}

void VirtualKeyboardButton::enterUnpressedState()
{
    if (!m_pressed) {
        return;
    }
    applyPicture(false);
    if (m_parent) {
        // Exactly undoes the press shift as long as the parent's offsets have not changed in
        // between.
        shiftOverlay(m_parent->pressedTopOffset() - m_parent->commonTopOffset());
    }
    m_pressed = false;
}

// The pressed state is set before the parent is told, so a case change made during that call uses
// the pressed offset. A key already pressed still reports.
void VirtualKeyboardButton::press()
{
    enterPressedState();
    if (m_parent) {
        m_parent->onSelectedButtonPressed(m_type, m_lower, m_upper);
    }
}

} // namespace widgets
