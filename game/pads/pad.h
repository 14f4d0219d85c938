// Stand-in until subsystem 13: a pad's dying flag and hit; no stand-in pad is ever placed.
#pragma once

#include "core/geometry2d.h"

namespace game::pads
{

/// A pad the ball bounces off.
class Pad
{
public:
    Pad();
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;
    ~Pad();

    bool isDying() const { return m_dying; }
    /// Shakes the pad along the push and, unless invincible or cooling down, takes one damage.
    void onHit(const lyr::Point2D& push);

private:
    bool m_dying = false;
};

} // namespace game::pads
