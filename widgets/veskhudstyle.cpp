/*
 * Stores the names, metrics and animation lists of the vesk look and builds a new look from them
 * on demand. The setters only copy values in, so their order among themselves does not matter, but
 * they have to precede makeAppearance, which passes the whole set on. Looks built earlier are not
 * touched by later setter calls.
 */
#include "widgets/veskhudstyle.h"

#include "widgets/veskhudappearance.h"

#include "animations/animationstexture.h"

namespace widgets
{

namespace
{

// Returns a new list on which no reference has been taken here; the caller has to hand it to an
// owner that takes one.
lyr::animations::OptionList* loopedList(const lyr::Vector<lyr::String>& list, double time)
{
    auto* animation = new lyr::animations::OptionList();
    animation->setList(list);
    animation->setTime(time);
    animation->setLooped(true);
    return animation;
}

} // namespace

VeskHUDStyle::VeskHUDStyle() = default;

VeskHUDStyle::~VeskHUDStyle() = default;

HUDAppearance* VeskHUDStyle::makeAppearance(lyr::Renderer* renderer) const
{
    auto* look = new VeskHUDAppearance();
    look->setParent(this);
    look->setBackgroundProperties(renderer, m_leftOptions, m_rightOptions, m_innerLeftOptions, m_topStripOptions,
                                  m_bottomStripOptions);
    look->setColumnProperties(m_columnSize, m_columnOffset);
    // Each end gets an object of its own even when the lists are equal, since the two times are
    // set separately.
    lyr::animations::OptionList* left = loopedList(m_leftOptionList, m_leftTime);
    lyr::animations::OptionList* right = loopedList(m_rightOptionList, m_rightTime);
    look->setAnimations(left, right);
    return look;
}

void VeskHUDStyle::setBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                           const lyr::String& innerLeft, const lyr::String& topStrip,
                                           const lyr::String& bottomStrip)
{
    m_leftOptions = left;
    m_rightOptions = right;
    m_innerLeftOptions = innerLeft;
    m_topStripOptions = topStrip;
    m_bottomStripOptions = bottomStrip;
}

void VeskHUDStyle::setColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset)
{
    m_columnSize = size;
    m_columnOffset = offset;
}

void VeskHUDStyle::setAnimations(const lyr::Vector<lyr::String>& leftList, double leftTime,
                                 const lyr::Vector<lyr::String>& rightList, double rightTime)
{
    m_leftOptionList = leftList;
    m_leftTime = leftTime;
    m_rightOptionList = rightList;
    m_rightTime = rightTime;
}

} // namespace widgets
