#pragma once

#include "widgets/hudrow.h"

namespace widgets
{

/// A HUD row showing a count as icons after a caption, or one icon and the count text when they would not fit
/// (the player's lives, the level's enemy life). Drawn by the HUD; never listed in a scene. Reference counted.
class HUDLifeWidget : public HUDCountRow
{
public:
    /// The settings are the HUD's, not owned.
    explicit HUDLifeWidget(HUDLayoutSettings* settings) : HUDCountRow(settings) {}

    /// Captions (one per language), the icon's sprite options by name, an animation played by run (may be null).
    void setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                       lyr::animations::Animation* animation)
    {
        setRowProperties(captions, options, animation);
    }

    lyr::Sprite2D* icon() const { return m_icon; }
};

} // namespace widgets
