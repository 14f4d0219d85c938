#pragma once

#include "game/menu/abstractmenuitem.h"

#include "animations/animationsgeometry.h"
#include "core/lyrstring.h"
#include "db/dblink.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Renderer;
namespace input
{
class KeyPressEvent;
}
} // namespace lyr

namespace game::menu
{

class Menu;

/// An item of the options screen: a label and an underlay sprite found by name in the menu's database (table
/// "scenenodes"); selecting it grows the underlay from nothing to its full width, deselecting shrinks and hides it.
class Item : public AbstractMenuItem
{
public:
    Item();
    /// Releases the animations it created (found ones belong to their database).
    ~Item() override;

    /// Resolves the label and the underlay and makes the two instances.
    virtual void setup();
    virtual void init() {}
    virtual void update() {}
    virtual void updateUnderlay() {}
    virtual void keyPressed(const lyr::input::KeyPressEvent&) {}

    void setMenu(Menu* menu) { m_menu = menu; }
    Menu* menu() const { return m_menu; }
    bool isEditing() const { return m_editing; }
    /// The renderer of the menu's game; null without one.
    lyr::Renderer* renderer() const;

    void setNamesForLabelAndUnderlay(const lyr::String& label, const lyr::String& underlay);
    void setNamesForOpeningAndClosingAnimations(const lyr::String& opening, const lyr::String& closing);
    /// setup makes its own two resizes (500 ms) instead of looking them up.
    void forceCreatingAnimations() { m_creates_animations = true; }
    bool createsAnimations() const { return m_creates_animations; }
    void setCanBeHidden(bool value) { m_can_be_hidden = value; }

    lyr::Label* label() { return m_label.value(); }
    lyr::Sprite2D* underlay() { return m_underlay.value(); }
    lyr::animations::Resize* openingAnimation() { return m_opening_animation.value(); }
    lyr::animations::Resize* closingAnimation() { return m_closing_animation.value(); }

    /// Cancels a running closing, then starts the opening unless it runs or there is none.
    void playOpeningAnimation();
    /// Cancels a running opening, then starts the closing; without one the underlay is hidden at once.
    void playClosingAnimation();
    /// Hides the underlay.
    void clearSelection();
    void showUnderlay();
    void onOpeningAnimationFinished();
    /// Hides the underlay when it can be hidden.
    void onClosingAnimationFinished();
    /// Sizes both animations to the underlay's current size.
    void updateResizeAnimations();
    /// The underlay takes the label's area, then the animations follow (the value items' underlay rule).
    void fitUnderlayToLabel();

protected:
    Menu* m_menu = nullptr;
    bool m_editing = false;
    lyr::db::TypedLink<lyr::Label> m_label;
    lyr::db::TypedLink<lyr::Sprite2D> m_underlay;
    lyr::db::TypedLink<lyr::animations::Resize> m_opening_animation;
    lyr::db::TypedLink<lyr::animations::Resize> m_closing_animation;
    bool m_creates_animations = false;

private:
    lyr::animations::Animations* animations() const;
    void setUnderlayVisible(bool visible);

    /// The two resizes setup made (one reference each), released by the destructor.
    lyr::animations::Resize* m_created_opening = nullptr;
    lyr::animations::Resize* m_created_closing = nullptr;
};

} // namespace game::menu
