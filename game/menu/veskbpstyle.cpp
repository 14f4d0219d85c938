/*
 * Holds six sprite option names until the vesk look is needed, then builds a new
 * VeskBPMenuAppearance from them. Appearances built earlier do not follow a later
 * setColumnOptions.
 */
#include "game/menu/veskbpstyle.h"

#include "game/menu/veskbpmenuappearance.h"

#include <algorithm>
#include <iterator>

namespace game::menu
{

VeskBPStyle::~VeskBPStyle() = default;

BPMenuAppearance* VeskBPStyle::toAppearance(lyr::Renderer* renderer) const
{
    // Made with new and returned as a bare pointer, so the caller has to take it over.
    auto* appearance = new VeskBPMenuAppearance();
    const lyr::String* n = m_names;
    appearance->setColumnOptions(renderer, n[0], n[1], n[2], n[3], n[4], n[5]);
    setAnimationAndColorProperties(appearance);
    return appearance;
}

void VeskBPStyle::setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                   const lyr::String& o4, const lyr::String& o5, const lyr::String& o6)
{
    const lyr::String given[] = {o1, o2, o3, o4, o5, o6};
    std::copy(std::begin(given), std::end(given), std::begin(m_names));
}

} // namespace game::menu
