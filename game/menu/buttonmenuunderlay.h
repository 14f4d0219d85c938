#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Sprite2D;
namespace animations
{
class Instance;
class Resize;
} // namespace animations
} // namespace lyr

namespace game::menu
{

/// The backing panel of a popup menu: one sprite that opens by growing from zero height and closes by shrinking
/// back, through two instances the owning popup runs in its groups. Reference counted.
class ButtonMenuUnderlay : public lyr::SceneNode
{
public:
    ButtonMenuUnderlay();
    ~ButtonMenuUnderlay() override;

    LYR_CLASS_METADATA("game::menu::ButtonMenuUnderlay", lyr::SceneNode)

    /// Draws the sprite; the owner tests the node's visibility.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    /// Gives the sprite's GL objects back.
    void onRemovedFromScene() override;

    /// The sprite's texture (by name, looked up in the tree of the scene's renderer), texture rectangle and colour.
    void setUnderlayProperties(const lyr::String& textureName, const lyr::Rect2D& textureCoordinates,
                               const lyr::AColor& color) const;
    /// Places the sprite; the opening resize runs (w, 0) to (w, h), the closing one back.
    void setArea(const lyr::Rect2D& rect) const;
    /// Both resizes.
    void setTime(double ms) const;
    lyr::Rect2D area() const;

    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::animations::Resize* openingResize() const { return m_opening_resize; }
    lyr::animations::Resize* closingResize() const { return m_closing_resize; }
    lyr::animations::Instance* openingInstance() const { return m_opening_instance; }
    lyr::animations::Instance* closingInstance() const { return m_closing_instance; }

private:
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::animations::Resize* m_opening_resize = nullptr;
    lyr::animations::Resize* m_closing_resize = nullptr;
    lyr::animations::Instance* m_opening_instance = nullptr;
    lyr::animations::Instance* m_closing_instance = nullptr;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonMenuUnderlay", true, game::menu::ButtonMenuUnderlay);
