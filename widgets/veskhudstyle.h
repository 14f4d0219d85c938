#pragma once

#include "widgets/hudstyle.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace widgets
{

/// The "vesk" look's settings: a band of five pieces linked to their pictures by name, animations on both ends,
/// and column metrics given as plain numbers.
class VeskHUDStyle : public HUDStyle
{
public:
    VeskHUDStyle();
    ~VeskHUDStyle() override;

    /// Looks every name up now; the look holds the only references on its two animations.
    HUDAppearance* makeAppearance(lyr::Renderer* renderer) const override;

    void setBackgroundProperties(const lyr::String& left, const lyr::String& right, const lyr::String& innerLeft,
                                 const lyr::String& topStrip, const lyr::String& bottomStrip);
    /// The column's width and height (x, y) and its offset.
    void setColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset);
    void setAnimations(const lyr::Vector<lyr::String>& leftList, double leftTime,
                       const lyr::Vector<lyr::String>& rightList, double rightTime);

private:
    lyr::String m_leftOptions;
    lyr::String m_rightOptions;
    lyr::String m_innerLeftOptions;
    lyr::String m_topStripOptions;
    lyr::String m_bottomStripOptions;
    lyr::Point2D m_columnSize;
    lyr::Point2D m_columnOffset;
    lyr::Vector<lyr::String> m_leftOptionList;
    double m_leftTime = 0.0;
    lyr::Vector<lyr::String> m_rightOptionList;
    double m_rightTime = 0.0;
};

} // namespace widgets
