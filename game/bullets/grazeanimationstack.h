// Stand-in until subsystem 14: the pool of graze effects; it holds and shows none.
#pragma once

namespace game::bullets
{

class BulletSettings;

/// The sprites shown where a bullet grazes the player.
class GrazeAnimationStack
{
public:
    GrazeAnimationStack();
    GrazeAnimationStack(const GrazeAnimationStack&) = delete;
    GrazeAnimationStack& operator=(const GrazeAnimationStack&) = delete;
    ~GrazeAnimationStack();

    void init(BulletSettings* settings) { m_settings = settings; }
    /// Returns every graze sprite in use to the free list.
    void reset();

private:
    BulletSettings* m_settings = nullptr;
};

} // namespace game::bullets
