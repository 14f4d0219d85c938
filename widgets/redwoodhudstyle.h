#pragma once

#include "widgets/hudstyle.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace widgets
{

/// The "redwood" look's settings: a three-part band, a column behind both columns of rows and a blinking sprite
/// near the top-right corner.
class RedwoodHUDStyle : public HUDStyle
{
public:
    RedwoodHUDStyle();
    ~RedwoodHUDStyle() override;

    /// Looks every name up now; the look holds the only reference on its blinking list.
    HUDAppearance* makeAppearance(lyr::Renderer* renderer) const override;

    void setBackgroundProperties(const lyr::String& left, const lyr::String& right, const lyr::String& middle);
    void setColumnProperties(const lyr::String& name, const lyr::Point2D& offset);
    /// The offset is the blinking sprite's centre measured from the window's top-right corner, x leftwards.
    void setBlinkingProperties(const lyr::String& name, const lyr::Point2D& offset,
                               const lyr::Vector<lyr::String>& list, double time);

private:
    lyr::String m_blinkingSpriteOptions;
    lyr::Point2D m_blinkingOffset;
    lyr::Vector<lyr::String> m_blinkingOptionList;
    double m_blinkingTime = 0.0;
    lyr::String m_leftOptions;
    lyr::String m_rightOptions;
    lyr::String m_middleOptions;
    lyr::String m_columnOptions;
    lyr::Point2D m_columnOffset;
};

} // namespace widgets
