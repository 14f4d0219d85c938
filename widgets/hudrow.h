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

/// What every HUD row has: the HUD's settings, the captions (one per language), a caption label and a value label
/// drawn after it (while active), both given the row's scene and renderer changes. Drawn by the HUD; never listed in
/// a scene. Reference counted.
class HUDRow : public lyr::SceneNode
{
public:
    ~HUDRow() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    lyr::Label* captionLabel() const { return m_caption; }
    const lyr::Vector<lyr::String>& captions() const { return m_captions; }

protected:
    /// The settings are the HUD's, not owned.
    explicit HUDRow(HUDLayoutSettings* settings);

    /// Draws what stands between the caption and the value; nothing here.
    virtual void renderBetween(lyr::Scene* scene);

    HUDLayoutSettings* m_settings;
    lyr::Label* m_caption;
    lyr::Label* m_value;
    lyr::Vector<lyr::String> m_captions;
};

/// A HUD row showing a count as icons after a caption, or one icon and the count text when they would not fit.
class HUDCountRow : public HUDRow
{
public:
    ~HUDCountRow() override;

    /// Lays the row out for the count at that top y within that width, and plays the animation.
    void run(lyr::Renderer* renderer, uint32_t count, double top, double width, uint32_t language);
    /// Shows a new count without measuring anything.
    void onUpdated(uint32_t count);
    /// Lays the row out again for another language.
    void onLanguageChanged(lyr::Renderer* renderer, double top, double width, uint32_t language);

    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    // What the row shows (tests).
    lyr::Label* countLabel() const { return m_value; }
    uint32_t count() const { return m_count; }
    uint32_t iconLimit() const { return m_icon_limit; }
    double iconX() const { return m_icon_x; }
    double iconBase() const { return m_icon_base; }

protected:
    explicit HUDCountRow(HUDLayoutSettings* settings);

    /// Captions (one per language), the icon's sprite options by name, an animation played by run (may be null).
    void setRowProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& icon,
                          lyr::animations::Animation* animation);
    /// Called whenever the icon is put back at the row's first place.
    virtual void onIconPlaced() {}
    /// Draws the icon where it stands, the index-th of the row (0 for the single icon beside the count).
    virtual void renderIcon(lyr::Scene* scene, uint32_t index);

    lyr::Sprite2D* m_icon;

private:
    void renderBetween(lyr::Scene* scene) override;
    /// Takes the caption's place and the icon's size and limit, then puts the icon and the count text.
    void layOut(lyr::Renderer* renderer, double top, double width, uint32_t language, bool gapOffWidth);
    /// Puts the icon under the row's top at icon x and the count text after it, shown when the icons do not fit.
    void placeIconAndCount(double top, const lyr::Size2D& icon);

    lyr::animations::Animation* m_animation = nullptr;
    double m_icon_x = 0.0;
    double m_icon_base = 0.0;
    uint32_t m_count = 0;
    uint32_t m_icon_limit = 0;
};

} // namespace widgets
