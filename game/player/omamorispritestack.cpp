/*
 * Pools shots, each an entry of a shot sprite, a body and a hit sprite, so that firing reuses
 * objects. init() looks up the pictures, builds the first entries and marks all of them free;
 * take() puts one on the active list and placeIntoStack() brings it back. Entries are held until
 * destruction and keep their index, which lets the index map and the free list refer to them by
 * number. m_active_position gives each active sprite its place in m_active, and its map nodes are
 * recycled through m_spare_positions.
 */
#include "game/player/omamorispritestack.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace game::player
{

namespace
{

/// Centred on the origin, twice the frame's size.
lyr::Rect2D doubledArea(const lyr::Sprite2D::Options* options)
{
    // A frame 30 wide and 40 high gives the corners (-30, -40) and (30, 40), an area of 60 by 80.
    const double w = options->Rectangle.width();
    const double h = options->Rectangle.height();
    return lyr::Rect2D(-w, -h, w, h);
}

} // namespace

OmamoriSpriteStack::OmamoriSpriteStack() = default;

// m_active holds plain copies without references of their own, so releasing through m_entries
// covers each object once.
OmamoriSpriteStack::~OmamoriSpriteStack()
{
    for (const OmamoriStackEntry& entry : m_entries) {
        entry.shot_sprite->delRef();
        entry.hit_sprite->delRef();
        entry.body->delRef();
    }
}

// init() fills these four in order and stops at the first failure, so a partial set counts as no
// looks and take() builds nothing from it.
bool OmamoriSpriteStack::hasLooks() const
{
    return m_settings.shot_options && m_settings.shot_texture && m_settings.hit_options && m_settings.hit_texture;
}

void OmamoriSpriteStack::init(lyr::Renderer* renderer)
{
    // A failed lookup leaves m_entries empty, so the next init() tries again. Once entries exist
    // the looks are kept, and the call just makes every shot free.
    if (m_entries.empty()) {
        lyr::resource::Tree* tree = renderer != nullptr ? renderer->tree("") : nullptr;
        if (tree == nullptr) {
            return;
        }
        // Each look is looked up only once the one before it is found.
        m_settings = OmamoriSettings();
        m_settings.shot_options = tree->get<lyr::Sprite2D::Options>("tavri_main/omamori");
        if (!m_settings.shot_options) {
            return;
        }
        m_settings.shot_texture = tree->get<lyr::Texture>(m_settings.shot_options->Texture);
        if (!m_settings.shot_texture) {
            return;
        }
        m_settings.hit_options = tree->get<lyr::Sprite2D::Options>("tavri_main/omamori_hit");
        if (!m_settings.hit_options) {
            return;
        }
        m_settings.hit_texture = tree->get<lyr::Texture>(m_settings.hit_options->Texture);
        if (!m_settings.hit_texture) {
            return;
        }
        m_entries.reserve(InitialSize);
        m_active.reserve(InitialSize);
        m_spare_positions.reserve(InitialSize);
        for (unsigned i = 0; i < InitialSize; ++i) {
            makeEntry();
        }
        // The active list's position nodes and buckets are made here, put aside below, so that taking and placing
        // back the first shots allocates nothing.
        for (const OmamoriStackEntry& entry : m_entries) {
            m_active_position.insert(entry.shot_sprite, 0);
        }
    }
    m_free.clear();
    // take() draws from the back, so entries 0, 1 and 2 are handed out as 2, 1, 0.
    for (unsigned i = 0; i < m_entries.size(); ++i) {
        m_free.push_back(i);
    }
    m_active.clear();
    // extract() unhooks a node without freeing it, ready for take() to fill with another key.
    while (!m_active_position.empty()) {
        m_spare_positions.push_back(m_active_position.extract(m_active_position.begin()));
    }
}

void OmamoriSpriteStack::makeEntry()
{
    const lyr::Rect2D shotArea = doubledArea(m_settings.shot_options);
    OmamoriStackEntry entry;
    entry.shot_sprite =
        new lyr::Sprite2D(m_settings.shot_texture, m_settings.shot_options->TextureRectangle, shotArea);
    // Named too: joining a scene lets go of a texture held by the object alone, and the sprite finds it again by
    // name.
    entry.shot_sprite->setTexureName(m_settings.shot_options->Texture);
    // The pool's own reference, given back in the destructor; it keeps the sprite alive while no
    // scene holds it.
    entry.shot_sprite->addRef();
    entry.body = new lyr::p2d::Body();
    entry.body->addRef();
    entry.body->setShape(new lyr::p2d::Rectangle(shotArea));
    entry.body->setCurrentPosition(lyr::Point2D(0, 0));
    // Code that has just the body can reach the shot sprite this way, and with it hitSpriteFor()
    // and placeIntoStack().
    entry.body->setUserObject(entry.shot_sprite);
    const lyr::Sprite2D::Options* hit = m_settings.hit_options;
    const lyr::Rect2D hitArea(-hit->Rectangle.width(), -hit->Rectangle.height(), hit->Rectangle.width(),
                              hit->Rectangle.height());
    entry.hit_sprite = new lyr::Sprite2D(m_settings.hit_texture, hit->TextureRectangle, hitArea);
    entry.hit_sprite->setTexureName(hit->Texture);
    entry.hit_sprite->addRef();
    m_entries.push_back(entry);
    m_entry_index.insert(entry.shot_sprite, static_cast<unsigned>(m_entries.size() - 1));
}

// The pointer returned leads into m_entries and may dangle once a later take() has to grow that
// vector, so it should be used before another shot is taken.
OmamoriStackEntry* OmamoriSpriteStack::take()
{
    unsigned index = 0;
    if (m_free.empty()) {
        // Nothing is free and nothing can be built: the caller gets a default entry, renewed each
        // time so that nothing written to it earlier remains.
        if (!hasLooks()) {
            m_null_entry = OmamoriStackEntry();
            return &m_null_entry;
        }
        makeEntry();
        index = static_cast<unsigned>(m_entries.size() - 1);
    } else {
        index = m_free.back();
        m_free.pop_back();
    }
    // Fetched after makeEntry(), whose push_back may move the entries.
    OmamoriStackEntry* entry = &m_entries[index];
    entry->shot_sprite->setActive(true);
    const unsigned position = static_cast<unsigned>(m_active.size());
    const auto old = m_active_position.find(entry->shot_sprite);
    if (old != m_active_position.end()) {
        old->second = position;
    } else if (!m_spare_positions.empty()) {
        // Outside the map a node's key may be rewritten, so a spare one serves the new sprite
        // without an allocation.
        auto node = std::move(m_spare_positions.back());
        m_spare_positions.pop_back();
        node.key() = entry->shot_sprite;
        node.mapped() = position;
        m_active_position.insert(std::move(node));
    } else {
        m_active_position.insert(entry->shot_sprite, position);
    }
    m_active.push_back(*entry);
    return entry;
}

void OmamoriSpriteStack::placeIntoStack(lyr::Sprite2D* shot)
{
    const auto index = m_entry_index.find(shot);
    if (index != m_entry_index.end()) {
        m_free.push_back(index->second);
    }
    const auto active = m_active_position.find(shot);
    if (active == m_active_position.end()) {
        return;
    }
    // Copied out before extract() takes the node away from the map.
    const unsigned position = active->second;
    m_spare_positions.push_back(m_active_position.extract(active));
    if (position < m_active.size()) {
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(position));
    }
    // Closes the gap the erased shot left. With A, B, C, D at 0 to 3, placing B back moves C to 1
    // and D to 2, while A stays at 0.
    for (auto& [sprite, p] : m_active_position) {
        if (p > position) {
            --p;
        }
    }
}

lyr::Sprite2D* OmamoriSpriteStack::hitSpriteFor(lyr::Sprite2D* shot) const
{
    // The search goes by entry and not by m_active, so the hit sprite is still found after the
    // shot has been placed back.
    const auto index = m_entry_index.find(shot);
    return index != m_entry_index.end() ? m_entries[index->second].hit_sprite : nullptr;
}

} // namespace game::player
