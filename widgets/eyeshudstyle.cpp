/*
 * Keeps one look's names, times and column offset as plain values and builds an EyesHUDAppearance
 * from them on request. The setters only store, so a later change shows in looks made after it,
 * not in those already made. Whatever was not set goes in as its default: an empty name or list,
 * or a time of 0.0.
 */
#include "widgets/eyeshudstyle.h"

#include "widgets/eyeshudappearance.h"

namespace widgets
{

EyesHUDStyle::EyesHUDStyle() = default;

EyesHUDStyle::~EyesHUDStyle() = default;

HUDAppearance* EyesHUDStyle::makeAppearance(lyr::Renderer* renderer) const
{
    auto* look = new EyesHUDAppearance();
    look->setParent(this);
    // The three calls are independent and return nothing, so the look is handed out even when a
    // name finds no resource.
    look->setBackgroundProperties(renderer, m_leftOptionList, m_leftTime, m_rightOptionList, m_rightTime,
                                  m_middleOptions);
    look->setColumnProperties(renderer, m_columnOptions, m_columnOffset);
    look->setPortraitOverlayProperties(renderer, m_portraitOverlayOptions, m_portraitOverlayTime);
    return look;
}

void EyesHUDStyle::setBackgroundProperties(const lyr::Vector<lyr::String>& leftList, double leftTime,
                                           const lyr::Vector<lyr::String>& rightList, double rightTime,
                                           const lyr::String& middle)
{
    m_leftOptionList = leftList;
    m_leftTime = leftTime;
    m_rightOptionList = rightList;
    m_rightTime = rightTime;
    m_middleOptions = middle;
}

void EyesHUDStyle::setColumnProperties(const lyr::String& name, const lyr::Point2D& offset)
{
    m_columnOptions = name;
    m_columnOffset = offset;
}

void EyesHUDStyle::setPortraitOverlayProperties(const lyr::Vector<lyr::String>& list, double time)
{
    m_portraitOverlayOptions = list;
    m_portraitOverlayTime = time;
}

} // namespace widgets
