/*
 * Keeps the settings of the redwood look as plain names, offsets and times, and builds a new look
 * from them on request. The setters only store their values, so a name is first looked up when
 * makeAppearance passes it to the look together with the renderer. A later setter call reaches no
 * look already made.
 */
#include "widgets/redwoodhudstyle.h"

#include "widgets/redwoodhudappearance.h"

#include "animations/animationstexture.h"

namespace widgets
{

RedwoodHUDStyle::RedwoodHUDStyle() = default;

RedwoodHUDStyle::~RedwoodHUDStyle() = default;

HUDAppearance* RedwoodHUDStyle::makeAppearance(lyr::Renderer* renderer) const
{
    auto* look = new RedWoodHUDAppearance();
    look->setParent(this);
    // The list gets no reference here: setBlinkingProperties makes the look take one, even when
    // the sprite's options are not found.
    auto* blinking = new lyr::animations::OptionList();
    blinking->setList(m_blinkingOptionList);
    blinking->setTime(m_blinkingTime);
    blinking->setLooped(true);
    look->setBlinkingProperties(renderer, m_blinkingSpriteOptions, m_blinkingOffset, blinking);
    look->setColumnProperties(renderer, m_columnOptions, m_columnOffset);
    look->setBackgroundProperties(renderer, m_leftOptions, m_rightOptions, m_middleOptions);
    return look;
}

void RedwoodHUDStyle::setBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                              const lyr::String& middle)
{
    m_leftOptions = left;
    m_rightOptions = right;
    m_middleOptions = middle;
}

void RedwoodHUDStyle::setColumnProperties(const lyr::String& name, const lyr::Point2D& offset)
{
    m_columnOptions = name;
    m_columnOffset = offset;
}

void RedwoodHUDStyle::setBlinkingProperties(const lyr::String& name, const lyr::Point2D& offset,
                                            const lyr::Vector<lyr::String>& list, double time)
{
    m_blinkingSpriteOptions = name;
    m_blinkingOffset = offset;
    m_blinkingOptionList = list;
    m_blinkingTime = time;
}

} // namespace widgets
