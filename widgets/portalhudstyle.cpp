/*
 * Stores the portal look's settings and builds a look from them on request. The setters only
 * record values, and makeAppearance() hands the current ones to a new look, so a later change
 * reaches only the next look made.
 */
#include "widgets/portalhudstyle.h"

#include "widgets/portalhudappearance.h"

namespace widgets
{

PortalHUDStyle::PortalHUDStyle() = default;

PortalHUDStyle::~PortalHUDStyle() = default;

HUDAppearance* PortalHUDStyle::makeAppearance(lyr::Renderer* renderer) const
{
    auto* look = new PortalHUDAppearance();
    // The look refers back to this style as its parent, so the style must stay alive while the
    // look is in use. The caller owns the look returned.
    look->setParent(this);
    look->setOptions(m_options, m_optionsTime);
    look->setColumnProperties(renderer, m_columnOptions, m_columnOffset);
    look->setBackgroundProperties(renderer, m_leftOptions, m_rightOptions, m_topStripOptions, m_bottomStripOptions,
                                  m_scrollTime);
    return look;
}

void PortalHUDStyle::setBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                             const lyr::String& topStrip, const lyr::String& bottomStrip,
                                             double scrollTime)
{
    m_leftOptions = left;
    m_rightOptions = right;
    m_topStripOptions = topStrip;
    m_bottomStripOptions = bottomStrip;
    m_scrollTime = scrollTime;
}

void PortalHUDStyle::setColumnProperties(const lyr::String& name, const lyr::Point2D& offset)
{
    m_columnOptions = name;
    m_columnOffset = offset;
}

void PortalHUDStyle::setOptions(const lyr::Vector<lyr::String>& list, double time)
{
    m_options = list;
    m_optionsTime = time;
}

} // namespace widgets
