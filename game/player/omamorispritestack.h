// Stand-in until subsystem 12: pools the player's shots (a sprite and a body each, with a burst sprite per shot) and lists the active ones; it leaves out the shots' flight and looks.
#pragma once

#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace lyr
{
class Sprite2D;
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::player
{

/// The pool of the player's shots ("omamori").
class OmamoriSpriteStack
{
public:
    /// A shot: its sprite and its body.
    using Entry = lyr::Pair<lyr::Sprite2D*, lyr::p2d::Body*>;

    OmamoriSpriteStack();
    OmamoriSpriteStack(const OmamoriSpriteStack&) = delete;
    OmamoriSpriteStack& operator=(const OmamoriSpriteStack&) = delete;
    /// Releases every pooled sprite and body.
    ~OmamoriSpriteStack();

    /// A shot from the pool (made when the pool is empty), its sprite marked active; the body's user object is the
    /// shot sprite.
    Entry take();
    /// The shots in flight.
    const lyr::Vector<Entry>& activeEntries() const { return m_active; }
    /// The burst sprite paired with a shot sprite; null for a sprite the stack does not know.
    lyr::Sprite2D* hitSpriteFor(lyr::Sprite2D* shot) const;
    /// The shot becomes free to be fired again; a sprite that is not in flight changes nothing.
    void placeIntoStack(lyr::Sprite2D* shot);
    /// Every shot made so far, in flight or free.
    size_t size() const { return m_pool.size(); }

private:
    /// One pooled shot, held for the life of the stack.
    struct Pooled
    {
        lyr::Ref<lyr::Sprite2D> shot;
        lyr::Ref<lyr::p2d::Body> body;
        lyr::Ref<lyr::Sprite2D> hit;
    };

    /// The pooled shot of the sprite, or null.
    const Pooled* find(lyr::Sprite2D* shot) const;

    lyr::Vector<Pooled> m_pool;
    /// Indices into the pool, the last one taken first.
    lyr::Vector<size_t> m_free;
    lyr::Vector<Entry> m_active;
};

} // namespace game::player
