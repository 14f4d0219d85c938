#pragma once

#include "widgets/hudrow.h"

#include "db/classmetadata.h"
#include "db/dbtypename.h"

namespace widgets
{

/// The HUD's score row: a caption and the score. Drawn by the HUD; never listed in a scene. Reference counted.
class HUDScoreWidget : public HUDRow
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDScoreWidget(HUDLayoutSettings* settings) : HUDRow(settings) {}

    LYR_CLASS_METADATA("widgets::HUDScoreWidget", lyr::SceneNode)

    /// Captions, one per language.
    void setProperties(const lyr::Vector<lyr::String>& captions);
    /// Lays the row out at that top y with the score.
    void run(lyr::Renderer* renderer, uint32_t score, double top, uint32_t language) const;
    void onLanguageChanged(lyr::Renderer* renderer, double top, uint32_t language);
    /// Shows a new score; its left edge stays at value x.
    void onUpdated(uint32_t score) const;

    lyr::Label* valueLabel() const { return m_value; }
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDScoreWidget", true, widgets::HUDScoreWidget);
