#pragma once

#include "game/menu/bpmenustyle.h"

#include "core/lyrstring.h"

namespace game::menu
{

/// The portal look's settings: six sprite option names (horizontal strips, vertical strips, then the top-left,
/// top-right, bottom-left and bottom-right corners).
class PortalBPStyle : public BPMenuStyle
{
public:
    PortalBPStyle() = default;
    ~PortalBPStyle() override;
    /// Always a PortalBPMenuAppearance.
    BPMenuAppearance* toAppearance(lyr::Renderer* renderer) const override;

    void setOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                    const lyr::String& o5, const lyr::String& o6);

private:
    lyr::String m_names[6];
};

} // namespace game::menu
