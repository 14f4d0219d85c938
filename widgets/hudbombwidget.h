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
class Label;
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace widgets
{

struct HUDLayoutSettings;

/// The HUD's bomb row: a caption, then one bomb icon per bomb with a tinted overlay over each (the colours in
/// turn), or one icon and the count text when they would not fit. Drawn by the HUD; never listed in a scene.
/// Reference counted.
class HUDBombWidget : public lyr::SceneNode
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
    /// Lays the row out for the count at that top y within that width, and plays the animation.
    void run(lyr::Renderer* renderer, uint32_t count, double top, double width, uint32_t language);
    /// Shows a new count without measuring anything.
    void onUpdated(uint32_t count);
    /// Lays the row out again for another language.
    void onLanguageChanged(lyr::Renderer* renderer, double top, double width, uint32_t language);

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    // What the row shows (tests).
    lyr::Label* captionLabel() const { return m_caption; }
    lyr::Label* countLabel() const { return m_count_label; }
    lyr::Sprite2D* bombIcon() const { return m_bomb; }
    lyr::Sprite2D* overlayIcon() const { return m_overlay; }
    uint32_t count() const { return m_count; }
    uint32_t iconLimit() const { return m_icon_limit; }
    const lyr::Vector<lyr::AColor>& colors() const { return m_colors; }
    const lyr::Vector<lyr::String>& captions() const { return m_captions; }

private:
    /// Puts both icons under the row's top at icon x and the count text after them, shown when the icons do not
    /// fit.
    void placeIconAndCount(double top, const lyr::Size2D& icon);

    HUDLayoutSettings* m_settings;
    lyr::Label* m_caption;
    lyr::Label* m_count_label;
    lyr::Sprite2D* m_bomb;
    lyr::Sprite2D* m_overlay;
    lyr::Vector<lyr::AColor> m_colors;
    lyr::animations::Animation* m_animation = nullptr;
    uint32_t m_count = 0;
    double m_icon_x = 0.0;
    double m_icon_base = 0.0;
    uint32_t m_icon_limit = 0;
    lyr::Vector<lyr::String> m_captions;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDBombWidget", true, widgets::HUDBombWidget);
