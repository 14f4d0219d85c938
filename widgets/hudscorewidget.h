#pragma once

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
} // namespace lyr

namespace widgets
{

struct HUDLayoutSettings;

/// The HUD's score row: a caption and the score. Drawn by the HUD; never listed in a scene. Reference counted.
class HUDScoreWidget : public lyr::SceneNode
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDScoreWidget(HUDLayoutSettings* settings);
    ~HUDScoreWidget() override;

    LYR_CLASS_METADATA("widgets::HUDScoreWidget", lyr::SceneNode)

    /// Captions, one per language.
    void setProperties(const lyr::Vector<lyr::String>& captions);
    /// Lays the row out at that top y with the score.
    void run(lyr::Renderer* renderer, uint32_t score, double top, uint32_t language) const;
    void onLanguageChanged(lyr::Renderer* renderer, double top, uint32_t language);
    /// Shows a new score; its left edge stays at value x.
    void onUpdated(uint32_t score) const;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    lyr::Label* captionLabel() const { return m_caption; }
    lyr::Label* valueLabel() const { return m_value; }
    const lyr::Vector<lyr::String>& captions() const { return m_captions; }

private:
    HUDLayoutSettings* m_settings;
    lyr::Label* m_caption;
    lyr::Label* m_value;
    lyr::Vector<lyr::String> m_captions;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDScoreWidget", true, widgets::HUDScoreWidget);
