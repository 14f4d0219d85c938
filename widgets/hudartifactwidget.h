#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <cstdint>

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
} // namespace lyr

namespace widgets
{

/// One selectable artifact as the HUD shows it.
struct ArtifactIconStatus
{
    /// Sprite options names of its icon, one per language.
    lyr::Vector<lyr::String> icons;
    /// Not cooling down, or its cool-down has run out.
    bool ready = true;
    /// While not ready, the share of the cool-down still to run (1 just after use); 0 when ready.
    double fraction = 0.0;
};

/// The player's artifacts for one update of the HUD's slots.
struct ArtifactInfo
{
    /// Sprite options names of the default icon, one per language.
    lyr::Vector<lyr::String> default_icons;
    /// The slot pitch and the rows' heights.
    lyr::Size2D default_icon_size;
    /// The selectable artifacts, in the player's order.
    lyr::Vector<ArtifactIconStatus> statuses;
    /// The icons of the player's other artifacts, each one per language.
    lyr::Vector<lyr::Vector<lyr::String> > second_row_icons;
};

/// The HUD's artifact slots under the time: one slot per selectable artifact with its icon, a veil and a cool-down
/// bar while it recharges, a frame around the selected one, and a second row with the other artifacts' icons; the
/// default icon where a row has nothing. Drawn by the HUD; never listed in a scene. Reference counted.
class HUDArtifactWidget : public lyr::SceneNode
{
public:
    HUDArtifactWidget();
    ~HUDArtifactWidget() override;

    LYR_CLASS_METADATA("widgets::HUDArtifactWidget", lyr::SceneNode)

    /// The frame's sprite options by name, the frame's offset from the selected icon's top-left corner, the gaps
    /// between icons (x) and rows (y), the veil's and the bar's colours; nothing changes unless the frame's options
    /// and their texture are found.
    void setProperties(lyr::Renderer* renderer, const lyr::String& frame, const lyr::Point2D& frameOffset,
                       const lyr::Point2D& spacing, const lyr::AColor& veilColor, const lyr::AColor& barColor);
    /// Shows the info's artifacts under the anchor, the frame around the selected slot.
    void update(lyr::Renderer* renderer, uint32_t selected, const ArtifactInfo& info, const lyr::Point2D& anchor,
                uint32_t language);
    /// A shown slot's veil and bar show while it is not ready, the bar that share of the icon high.
    void notifyArtifactUpdated(uint32_t index, bool ready, double fraction);
    /// A shown slot's veil and bar show, the bar that share of the icon high.
    void notifyArtifactApplied(uint32_t index, double fraction);
    /// The frame goes around a shown slot.
    void notifyArtifactSelectionChanged(uint32_t index);

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    lyr::Sprite2D* frame() const { return m_frame; }
    const lyr::Vector<lyr::Sprite2D*>& icons() const { return m_icons; }
    const lyr::Vector<lyr::Sprite2D*>& veils() const { return m_veils; }
    const lyr::Vector<lyr::Sprite2D*>& bars() const { return m_bars; }
    const lyr::Vector<lyr::Sprite2D*>& secondRow() const { return m_second_row; }
    const lyr::Point2D& frameOffset() const { return m_frame_offset; }
    const lyr::Point2D& spacing() const { return m_spacing; }
    const lyr::AColor& veilColor() const { return m_veil_color; }
    const lyr::AColor& barColor() const { return m_bar_color; }

private:
    /// Whether the index names a slot whose icon is shown.
    bool shownSlot(uint32_t index) const;
    void placeFrameAround(uint32_t slot);
    /// The bar of that slot from the icon's bottom up to that share of its height.
    void placeBar(uint32_t slot, double fraction);
    /// Veil and bar of that slot shown, the bar that share high.
    void showCoolDown(uint32_t slot, double fraction);

    lyr::Sprite2D* m_frame;
    lyr::Point2D m_frame_offset;
    lyr::Point2D m_spacing;
    lyr::AColor m_veil_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_bar_color = lyr::AColor(0, 0, 0, 0);
    lyr::Vector<lyr::Sprite2D*> m_icons;
    lyr::Vector<lyr::Sprite2D*> m_veils;
    lyr::Vector<lyr::Sprite2D*> m_bars;
    lyr::Vector<lyr::Sprite2D*> m_second_row;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDArtifactWidget", true, widgets::HUDArtifactWidget);
