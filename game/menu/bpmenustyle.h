#pragma once

#include "core/color.h"

namespace lyr
{
class Renderer;
}

namespace game::menu
{

class BPMenuAppearance;

/// The settings of one named popup-menu look: an animation time, two colours and (in the derived styles) the
/// pictures that draw it. Makes a fresh appearance for a renderer on request.
class BPMenuStyle
{
public:
    BPMenuStyle() = default;
    virtual ~BPMenuStyle();
    /// A new appearance the caller owns; null when the style cannot make one.
    virtual BPMenuAppearance* toAppearance(lyr::Renderer* renderer) const = 0;

    void setTime(double time) { m_time = time; }
    void setUnderlayColor(const lyr::AColor& color) { m_underlay_color = color; }
    void setLabelUnderlayColor(const lyr::AColor& color) { m_label_underlay_color = color; }
    /// Gives the appearance the style's time (through its virtual setTime) and both colours.
    void setAnimationAndColorProperties(BPMenuAppearance* appearance) const;

private:
    double m_time = 0;
    lyr::AColor m_underlay_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_label_underlay_color = lyr::AColor(0, 0, 0, 0);
};

} // namespace game::menu
