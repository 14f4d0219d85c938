#pragma once

#include "game/menu/bpmenustyle.h"

#include "core/lyrstring.h"

namespace game::menu
{

/// The vesk look's settings: six sprite option names, the triples (top-left cap, middle piece, bottom-right cap) of
/// both bars and of both side columns.
class VeskBPStyle : public BPMenuStyle
{
public:
    VeskBPStyle() = default;
    ~VeskBPStyle() override;
    /// Always a VeskBPMenuAppearance: names found nowhere leave their sprites as they were made.
    BPMenuAppearance* toAppearance(lyr::Renderer* renderer) const override;

    void setColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                          const lyr::String& o5, const lyr::String& o6);

private:
    lyr::String m_names[6];
};

} // namespace game::menu
