#pragma once

#include "widgets/hudstyle.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace widgets
{

/// The "portal" look's settings: two band ends, two strips between them scrolling in opposite directions (the upper
/// one cycling through a list of pictures) and a column behind both columns of rows.
class PortalHUDStyle : public HUDStyle
{
public:
    PortalHUDStyle();
    ~PortalHUDStyle() override;

    /// Looks every name up now.
    HUDAppearance* makeAppearance(lyr::Renderer* renderer) const override;

    void setBackgroundProperties(const lyr::String& left, const lyr::String& right, const lyr::String& topStrip,
                                 const lyr::String& bottomStrip, double scrollTime);
    void setColumnProperties(const lyr::String& name, const lyr::Point2D& offset);
    void setOptions(const lyr::Vector<lyr::String>& list, double time);

private:
    lyr::Vector<lyr::String> m_options;
    double m_optionsTime = 0.0;
    lyr::String m_leftOptions;
    lyr::String m_rightOptions;
    lyr::String m_topStripOptions;
    lyr::String m_bottomStripOptions;
    double m_scrollTime = 0.0;
    lyr::String m_columnOptions;
    lyr::Point2D m_columnOffset;
};

} // namespace widgets
