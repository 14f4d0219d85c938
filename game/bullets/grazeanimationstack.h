#pragma once

#include "core/hash.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace lyr
{
class Sprite2D;
namespace animations
{
class Callback;
class Instance;
}
} // namespace lyr

namespace game::bullets
{

class BulletSettings;

/// The pool of graze effects: sprites with the instances that play the graze animation on them. It starts with 20
/// pairs and grows by one whenever every pair is in use; it holds one reference to every sprite and instance it
/// made until it is destroyed. Taking and returning a pair allocates nothing: each pair keeps its end callback and
/// the storage of its entry among those in use.
class GrazeAnimationStack
{
public:
    using Effect = lyr::Pair<lyr::Sprite2D*, lyr::animations::Instance*>;

    /// Makes the first 20 pairs.
    GrazeAnimationStack();
    GrazeAnimationStack(const GrazeAnimationStack&) = delete;
    GrazeAnimationStack& operator=(const GrazeAnimationStack&) = delete;
    ~GrazeAnimationStack();

    /// Returns every pair, then gives every free sprite the graze look (when the settings have one) and every
    /// free instance the graze animation.
    void init(BulletSettings* settings);
    /// A pair ready to play, made when none is free; its end returns it and takes its sprite out of its scene.
    Effect take();
    /// Puts the sprite's pair back when it is in use; otherwise nothing.
    void returnIntoStack(lyr::Sprite2D* sprite);
    /// Puts every pair in use back; their sprites stay in their scenes.
    void reset();

    const lyr::Vector<Effect>& freeEffects() const { return m_free; }
    const lyr::Hash<lyr::Sprite2D*, lyr::animations::Instance*>& effectsInUse() const { return m_in_use; }

private:
    using InUse = lyr::Hash<lyr::Sprite2D*, lyr::animations::Instance*>;

    Effect make();
    /// The pair's end callback, made again only when something else took it off the instance.
    void ensureEndCallback(const Effect& effect);
    void putBack(InUse::const_iterator it);

    lyr::Vector<Effect> m_free;
    InUse m_in_use;
    /// Storage of entries in use, kept for the next take.
    lyr::Vector<InUse::node_type> m_spare_nodes;
    /// Each sprite's end callback, owned by its instance.
    lyr::Hash<lyr::Sprite2D*, lyr::animations::Callback*> m_end_callbacks;
    /// Every pair ever made, released by the destructor.
    lyr::Vector<Effect> m_all;
};

} // namespace game::bullets
