/*
 * Keeps each eye's sprite, underlay, magic circle and body on its anchor sprite. setList builds
 * the items and setOffset sets the shift; each _process run then works out the target point from
 * the anchor again and corrects only the pieces that have left it. The items hold plain pointers
 * that are used unchecked, so the pieces must be non-null and outlive them.
 */
#include "game/bosses/oculmorthsynceyes.h"

#include "core/geometry2d.h"
#include "p2d/body.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game::bosses
{

namespace
{

void place(lyr::Sprite2D* sprite, const lyr::Point2D& point)
{
    if (!lyr::equal(sprite->middle(), point, 1e-6f)) {
        sprite->moveTo(point);
    }
}

} // namespace

OculMorthSyncEyes::OculMorthSyncEyes()
{
    mark(markName());
}

OculMorthSyncEyes::~OculMorthSyncEyes() = default;

const lyr::String& OculMorthSyncEyes::markName()
{
    static const lyr::String name("oculmorth_sync_eyes");
    return name;
}

void OculMorthSyncEyes::setList(const lyr::Vector<lyr::Sprite2D*>& anchors, const lyr::Vector<lyr::Sprite2D*>& eyes,
                                const lyr::Vector<lyr::Sprite2D*>& underlays,
                                const lyr::Vector<lyr::Sprite2D*>& magicCircles,
                                const lyr::Vector<lyr::p2d::Body*>& bodies)
{
    // With 5 anchors but 4 bodies n is 4: the fifth anchor is left out and no index runs past a
    // list.
    const size_t n = std::min({anchors.size(), eyes.size(), underlays.size(), magicCircles.size(), bodies.size()});
    for (size_t i = 0; i < n; ++i) {
        m_items.push_back(Item{anchors[i], eyes[i], underlays[i], magicCircles[i], bodies[i]});
    }
}

void OculMorthSyncEyes::setOffset(double dx, double dy)
{
    m_offset_x = dx;
    m_offset_y = dy;
}

void OculMorthSyncEyes::_process()
{
    for (const Item& item : m_items) {
        const lyr::Point2D point = item.anchor->middle() + lyr::Point2D(m_offset_x, m_offset_y);
        place(item.eye, point);
        place(item.underlay, point);
        place(item.magic_circle, point);
        if (!lyr::equal(item.body->position(), point, 1e-6f)) {
            item.body->setCurrentPosition(point);
        }
    }
}

} // namespace game::bosses
