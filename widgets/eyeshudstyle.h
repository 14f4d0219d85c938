#pragma once

#include "widgets/hudstyle.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace widgets
{

/// The "eyes" look's settings: a band whose two ends are animated picture lists, a column behind the second column
/// of rows and a small animated overlay on the portrait.
class EyesHUDStyle : public HUDStyle
{
public:
    EyesHUDStyle();
    ~EyesHUDStyle() override;

    /// Looks every name up now.
    HUDAppearance* makeAppearance(lyr::Renderer* renderer) const override;

    void setBackgroundProperties(const lyr::Vector<lyr::String>& leftList, double leftTime,
                                 const lyr::Vector<lyr::String>& rightList, double rightTime,
                                 const lyr::String& middle);
    void setColumnProperties(const lyr::String& name, const lyr::Point2D& offset);
    void setPortraitOverlayProperties(const lyr::Vector<lyr::String>& list, double time);

private:
    lyr::Vector<lyr::String> m_portraitOverlayOptions;
    double m_portraitOverlayTime = 0.0;
    lyr::Vector<lyr::String> m_leftOptionList;
    double m_leftTime = 0.0;
    lyr::Vector<lyr::String> m_rightOptionList;
    double m_rightTime = 0.0;
    lyr::String m_middleOptions;
    lyr::String m_columnOptions;
    lyr::Point2D m_columnOffset;
};

} // namespace widgets
