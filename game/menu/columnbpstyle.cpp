/*
 * Holds the settings of the column look and builds a new appearance from them on demand. The
 * number of stored names alone decides between the short and the long form, and the offsets are
 * optional. Changing the style later does not touch appearances already built, since they receive
 * the values during toAppearance().
 */
#include "game/menu/columnbpstyle.h"

#include "game/menu/columnbpmenuappearance.h"

namespace game::menu
{

ColumnBPStyle::~ColumnBPStyle() = default;

BPMenuAppearance* ColumnBPStyle::toAppearance(lyr::Renderer* renderer) const
{
    const lyr::Vector<lyr::String>& n = m_option_names;
    // A style whose names were never set has 0 of them and ends here, so callers must expect null.
    if (n.size() != 6 && n.size() != 9) {
        return nullptr;
    }
    auto* appearance = new ColumnBPMenuAppearance();
    if (n.size() == 6) {
        appearance->setColumnOptions(renderer, n[0], n[1], n[2], n[3], n[4], n[5]);
    } else {
        appearance->setColumnOptions(renderer, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
    }
    // Without offsets in the style, the appearance keeps its initial 0 and 0.
    if (m_horizontal_offsets.exists()) {
        appearance->setHorizontalOffsets(m_horizontal_offsets.value().first, m_horizontal_offsets.value().second);
    }
    setAnimationAndColorProperties(appearance);
    return appearance;
}

void ColumnBPStyle::setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                     const lyr::String& o4, const lyr::String& o5, const lyr::String& o6)
{
    m_option_names = {o1, o2, o3, o4, o5, o6};
}

void ColumnBPStyle::setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                     const lyr::String& o4, const lyr::String& o5, const lyr::String& o6,
                                     const lyr::String& o7, const lyr::String& o8, const lyr::String& o9)
{
    // Replaces the whole list, so the last call of either overload decides the form.
    m_option_names = {o1, o2, o3, o4, o5, o6, o7, o8, o9};
}

void ColumnBPStyle::setHorizontalOffsets(double first, double second)
{
    m_horizontal_offsets = lyr::Pair<double, double>{first, second};
}

} // namespace game::menu
