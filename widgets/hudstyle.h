#pragma once

#include "core/color.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace widgets
{

class HUDAppearance;

/// The settings of one HUD look, given by scripts; builds the look on request.
class HUDStyle
{
public:
    HUDStyle() = default;
    HUDStyle(const HUDStyle&) = delete;
    HUDStyle& operator=(const HUDStyle&) = delete;
    virtual ~HUDStyle();

    /// A new look built from the current settings, this style its parent; the caller owns it.
    virtual HUDAppearance* makeAppearance(lyr::Renderer* renderer) const = 0;

    /// Replaces the portrait tints with a copy.
    void setPortraitColors(const lyr::Vector<lyr::AColor>& colors) { m_portrait_colors = colors; }
    const lyr::Vector<lyr::AColor>& portraitColors() const { return m_portrait_colors; }

private:
    lyr::Vector<lyr::AColor> m_portrait_colors;
};

} // namespace widgets
