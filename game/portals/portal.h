// Stand-in until subsystem 13: a portal; no stand-in portal is ever placed.
#pragma once

namespace game::portals
{

/// A portal that moves the ball to its partner.
class Portal
{
public:
    Portal();
    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;
    ~Portal();
};

} // namespace game::portals
