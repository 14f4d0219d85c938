#pragma once

#include "widgets/hudrow.h"

#include "core/color.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"

namespace widgets
{

/// The HUD's bomb row: a caption, then one bomb icon per bomb with a tinted overlay over each (the colours in
/// turn), or one icon and the count text when they would not fit. Drawn by the HUD; never listed in a scene.
/// Reference counted.
class HUDBombWidget : public HUDCountRow
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDBombWidget(HUDLayoutSettings* settings);
    ~HUDBombWidget() override;

    LYR_CLASS_METADATA("widgets::HUDBombWidget", lyr::SceneNode)

    /// Captions (one per language), the bomb icon's and the overlay's sprite options by name, an animation played by
    /// run on the bomb icon (may be null) and the overlay's colours.
    void setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& bomb, const lyr::String& overlay,
                       lyr::animations::Animation* animation, const lyr::Vector<lyr::AColor>& colors);

    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    lyr::Sprite2D* bombIcon() const { return m_icon; }
    lyr::Sprite2D* overlayIcon() const { return m_overlay; }
    const lyr::Vector<lyr::AColor>& colors() const { return m_colors; }

private:
    /// The overlay stays over the bomb icon.
    void onIconPlaced() override;
    /// The bomb, then the overlay over it in the index-th colour.
    void renderIcon(lyr::Scene* scene, uint32_t index) override;

    lyr::Sprite2D* m_overlay;
    lyr::Vector<lyr::AColor> m_colors;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDBombWidget", true, widgets::HUDBombWidget);
