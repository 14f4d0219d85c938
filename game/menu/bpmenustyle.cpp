/*
 * Copies a style's time and colours into an appearance, which must not be null; later changes to
 * the style do not reach it.
 */
#include "game/menu/bpmenustyle.h"

#include "game/menu/bpmenuappearance.h"

namespace game::menu
{

BPMenuStyle::~BPMenuStyle() = default;

void BPMenuStyle::setAnimationAndColorProperties(BPMenuAppearance* appearance) const
{
    appearance->setTime(m_time);
    appearance->setUnderlayColor(m_underlay_color);
    appearance->setLabelUnderlayColor(m_label_underlay_color);
}

} // namespace game::menu
