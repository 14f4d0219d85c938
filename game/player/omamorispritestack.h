#pragma once

#include "core/hash.h"
#include "core/vector.h"

#include "scene/sprite2d.h"

#include <deque>

namespace lyr
{
class Renderer;
class Texture;
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::player
{

/// The looks of the player's shots, from the renderer's default tree.
struct OmamoriSettings
{
    lyr::Sprite2D::Options* shot_options = nullptr;
    lyr::Texture* shot_texture = nullptr;
    lyr::Sprite2D::Options* hit_options = nullptr;
    lyr::Texture* hit_texture = nullptr;
};

/// One pooled shot; the pool holds one reference on each member for its whole life.
struct OmamoriStackEntry
{
    lyr::Sprite2D* shot_sprite = nullptr;
    /// Its user object is the shot sprite.
    lyr::p2d::Body* body = nullptr;
    /// Shown where the shot hits.
    lyr::Sprite2D* hit_sprite = nullptr;
};

/// The pool of the player's shots ("omamori"): made once, taken and placed back during play, never freed before the
/// pool. It neither adds its sprites to scenes nor its bodies to worlds; its users do.
class OmamoriSpriteStack
{
public:
    /// The number of entries the first init makes.
    static constexpr unsigned InitialSize = 25;

    OmamoriSpriteStack();
    OmamoriSpriteStack(const OmamoriSpriteStack&) = delete;
    OmamoriSpriteStack& operator=(const OmamoriSpriteStack&) = delete;
    /// Releases every entry's sprites and body.
    ~OmamoriSpriteStack();

    /// Looks the shot and hit looks up ("tavri_main/omamori", "tavri_main/omamori_hit") and makes the entries the
    /// first time; then frees every entry. With a look missing nothing is made.
    void init(lyr::Renderer* renderer);
    /// An entry for a new shot, its sprite made active: the last freed, or a new one when none is free. Without the
    /// looks, one shared entry of nulls whose members must not be used. Valid until the pool makes its next entry.
    OmamoriStackEntry* take();
    /// Returns the shot's entry to the pool; a foreign sprite changes nothing.
    void placeIntoStack(lyr::Sprite2D* shot);
    /// The hit sprite of that shot sprite's entry; null for any other sprite.
    lyr::Sprite2D* hitSpriteFor(lyr::Sprite2D* shot) const;
    /// The entries in use, in the order they were taken.
    const lyr::Vector<OmamoriStackEntry>& activeEntries() const { return m_active; }

    /// Every entry made so far.
    const lyr::Vector<OmamoriStackEntry>& entries() const { return m_entries; }
    const std::deque<unsigned>& freeStack() const { return m_free; }
    const OmamoriSettings& settings() const { return m_settings; }

private:
    bool hasLooks() const;
    void makeEntry();

    OmamoriSettings m_settings;
    /// Used last in, first out.
    std::deque<unsigned> m_free;
    lyr::Hash<lyr::Sprite2D*, unsigned> m_entry_index;
    lyr::Vector<OmamoriStackEntry> m_entries;
    lyr::Vector<OmamoriStackEntry> m_active;
    lyr::Hash<lyr::Sprite2D*, unsigned> m_active_position;
    /// Storage of removed active positions, reused so that shooting allocates nothing.
    lyr::Vector<lyr::Hash<lyr::Sprite2D*, unsigned>::node_type> m_spare_positions;
    /// What take hands out without the looks.
    OmamoriStackEntry m_null_entry;
};

} // namespace game::player
