#pragma once

#include "widgets/hudrow.h"

#include "db/classmetadata.h"
#include "db/dbtypename.h"

namespace widgets
{

/// The HUD's time: a caption and below it the level's remaining time in whole seconds, both centred on an anchor x;
/// the seconds take the warning colour once the time falls to a share of the level's time. Drawn by the HUD;
/// never listed in a scene. Reference counted.
class HUDTimeWidget : public HUDRow
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDTimeWidget(HUDLayoutSettings* settings) : HUDRow(settings) {}

    LYR_CLASS_METADATA("widgets::HUDTimeWidget", lyr::SceneNode)

    /// The share of the level's time at or below which the seconds warn, and the captions (one per language).
    void setTimeProperties(double warningFraction, const lyr::Vector<lyr::String>& captions);
    /// Lays both labels out centred on the point's x, the caption's top at its y, showing the time (ms) in the text
    /// colour.
    void run(lyr::Renderer* renderer, double time, const lyr::Point2D& point, uint32_t language);
    /// Centres the caption of the new language on the point; the seconds stay where they are.
    void onLanguageChanged(lyr::Renderer* renderer, const lyr::Point2D& point, uint32_t language);
    /// Shows the remaining time (ms) in the colour its share of the total calls for; re-centres only a changed text.
    void onRemainingTimeUpdated(double remaining, double total) const;
    /// The rectangle bounding both labels.
    lyr::Rect2D area() const;
    /// The x both labels are centred on.
    double anchorX() const { return m_anchor_x; }

    lyr::Label* secondsLabel() const { return m_value; }
    double warningFraction() const { return m_warning_fraction; }

    /// The whole seconds of a time in ms, truncated towards zero; a time that is not finite counts as 0.
    static int64_t wholeSeconds(double milliseconds);

private:
    /// Width and height of the text in the HUD's font at its size; 0 x 0 without a font.
    lyr::Size2D measure(const lyr::String& text) const;

    double m_warning_fraction = 0.0;
    double m_anchor_x = 0.0;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDTimeWidget", true, widgets::HUDTimeWidget);
