#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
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

/// A HUD row showing a count as icons after a caption, or one icon and the count text when they would not fit
/// (the player's lives, the level's enemy life). Drawn by the HUD; never listed in a scene. Reference counted.
class HUDLifeWidget : public lyr::SceneNode
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDLifeWidget(HUDLayoutSettings* settings);
    ~HUDLifeWidget() override;

    /// Captions (one per language), the icon's sprite options by name, an animation played by run (may be null).
    void setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                       lyr::animations::Animation* animation);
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
    lyr::Sprite2D* icon() const { return m_icon; }
    uint32_t count() const { return m_count; }
    uint32_t iconLimit() const { return m_icon_limit; }
    double iconX() const { return m_icon_x; }
    double iconBase() const { return m_icon_base; }
    const lyr::Vector<lyr::String>& captions() const { return m_captions; }

private:
    /// Puts the icon under the row's top at icon x and the count text after it, shown when the icons do not fit.
    void placeIconAndCount(double top, const lyr::Size2D& icon);

    HUDLayoutSettings* m_settings;
    lyr::Label* m_caption;
    lyr::Label* m_count_label;
    lyr::Sprite2D* m_icon;
    double m_icon_x = 0.0;
    double m_icon_base = 0.0;
    lyr::animations::Animation* m_animation = nullptr;
    lyr::Vector<lyr::String> m_captions;
    uint32_t m_count = 0;
    uint32_t m_icon_limit = 0;
};

} // namespace widgets
