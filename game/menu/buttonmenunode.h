#pragma once

#include "game/menu/abstractmenuitem.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>

namespace lyr
{
class Font;
class Label;
class Sprite2D;
namespace animations
{
class Animations;
class Resize;
} // namespace animations
} // namespace lyr

namespace game::menu
{

/// One selectable entry of a button menu: a label over a bar (the underlay) that grows out of its horizontal
/// centre when the entry is selected and shrinks away when it is left. The plays need the node to be in a scene
/// with a renderer; otherwise they do nothing. Reference counted.
class ButtonMenuNode : public lyr::SceneNode, public AbstractMenuItem
{
public:
    ButtonMenuNode();
    ~ButtonMenuNode() override;

    LYR_CLASS_METADATA("game::menu::ButtonMenuNode", lyr::SceneNode)

    /// The underlay if visible, then the label if visible.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    /// Gives the parts' GL objects back.
    void onRemovedFromScene() override;

    void setText(const lyr::String& text) const;
    void setLabelProperties(lyr::Font* font, unsigned int size, const lyr::String& text, const lyr::AColor& color) const;
    void setLabelProperties(lyr::Font* font, unsigned int size, const lyr::AColor& color) const;
    /// The underlay's texture (by name: it is looked up in the tree of the scene's renderer), texture rectangle
    /// and colour.
    void setUnderlayProperties(const lyr::String& textureName, const lyr::Rect2D& textureCoordinates,
                               const lyr::AColor& color) const;
    /// Both resizes.
    void setAnimationTime(double ms) const;
    /// The label's first region; four (0, 0) corners without one.
    lyr::Rect2D labelArea() const;
    void setLabelPoint(double x, double y) const;
    /// Places the underlay; the opening resize runs (0, h) to (w, h), the closing one back.
    void setUnderlayArea(const lyr::Rect2D& rect) const;
    void showUnderlay() const;
    void hideUnderlay() const;
    /// Stops a running closing, then a running opening (each restores what it saved).
    void cancelAnimations();
    /// Grows the underlay from nothing; onEnd runs when it has grown.
    void playOpeningAnimationWith(const std::function<void()>& onEnd);
    void playOpeningAnimation();
    /// Shrinks the underlay away and hides it.
    void playClosingAnimation();
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }

    lyr::Label* label() const { return m_label; }
    lyr::Sprite2D* underlay() const { return m_underlay; }
    lyr::animations::Resize* openingResize() const { return m_opening_resize; }
    lyr::animations::Resize* closingResize() const { return m_closing_resize; }

private:
    /// The animations of the scene's renderer; null outside a scene or without a renderer.
    lyr::animations::Animations* animations() const;
    void onOpeningStarted();
    void onClosingFinished();

    lyr::Label* m_label = nullptr;
    lyr::Sprite2D* m_underlay = nullptr;
    lyr::animations::Resize* m_opening_resize = nullptr;
    lyr::animations::Resize* m_closing_resize = nullptr;
    bool m_selectable = true;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonMenuNode", true, game::menu::ButtonMenuNode);
