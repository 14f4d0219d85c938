#pragma once

#include "game/menu/bpmenustyle.h"

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace game::menu
{

/// The column look's settings: six (short form) or nine (long form) sprite option names in triples (top-left cap,
/// middle piece, bottom-right cap) and the outward shifts of the top and bottom bars' caps.
class ColumnBPStyle : public BPMenuStyle
{
public:
    ColumnBPStyle() = default;
    ~ColumnBPStyle() override;
    /// A ColumnBPMenuAppearance with exactly 6 or 9 names; null otherwise.
    BPMenuAppearance* toAppearance(lyr::Renderer* renderer) const override;

    void setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                          const lyr::String& o5, const lyr::String& o6);
    void setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                          const lyr::String& o5, const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                          const lyr::String& o9);
    void setHorizontalOffsets(double first, double second);

    const lyr::Vector<lyr::String>& optionNames() const { return m_option_names; }

private:
    lyr::Vector<lyr::String> m_option_names;
    lyr::Maybe<lyr::Pair<double, double>> m_horizontal_offsets;
};

} // namespace game::menu
