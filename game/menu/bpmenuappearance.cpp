/*
 * Keeps the values that popup decorations have in common and copies them between two appearances.
 */
#include "game/menu/bpmenuappearance.h"

#include "animations/animationsgroup.h"

namespace game::menu
{

BPMenuAppearance::BPMenuAppearance() = default;

BPMenuAppearance::~BPMenuAppearance() = default;

void BPMenuAppearance::setTime(double time)
{
    m_time = time;
}

// The time is assigned directly, so a derived setTime() does not run and its animations are not
// told.
void BPMenuAppearance::copyState(const BPMenuAppearance* other)
{
    m_active = other->m_active;
    m_time = other->m_time;
    m_underlay_color = other->m_underlay_color;
    m_label_underlay_color = other->m_label_underlay_color;
}

} // namespace game::menu
