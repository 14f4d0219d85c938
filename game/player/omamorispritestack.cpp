#include "game/player/omamorispritestack.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "scene/sprite2d.h"

namespace game::player
{

namespace
{

// Half the size of a shot and of its burst: plain rectangles, the shots' looks are left out.
constexpr double ShotHalfWidth = 4.0;
constexpr double ShotHalfHeight = 6.0;
constexpr double HitHalfSize = 8.0;

lyr::Rect2D centredRect(double halfWidth, double halfHeight)
{
    return lyr::Rect2D(-halfWidth, -halfHeight, halfWidth, halfHeight);
}

} // namespace

OmamoriSpriteStack::OmamoriSpriteStack() = default;

// Scenes and worlds that still list a shot hold references of their own.
OmamoriSpriteStack::~OmamoriSpriteStack() = default;

OmamoriSpriteStack::Entry OmamoriSpriteStack::take()
{
    size_t index = 0;
    if (m_free.empty()) {
        Pooled pooled;
        pooled.shot.reset(new lyr::Sprite2D());
        pooled.shot->setArea(centredRect(ShotHalfWidth, ShotHalfHeight));
        pooled.body.reset(new lyr::p2d::Body());
        pooled.body->setShape(new lyr::p2d::Rectangle(centredRect(ShotHalfWidth, ShotHalfHeight)));
        pooled.body->setUserObject(pooled.shot.get());
        pooled.hit.reset(new lyr::Sprite2D());
        pooled.hit->setArea(centredRect(HitHalfSize, HitHalfSize));
        m_pool.push_back(pooled);
        index = m_pool.size() - 1;
    } else {
        index = m_free.back();
        m_free.pop_back();
    }
    const Pooled& pooled = m_pool[index];
    pooled.shot->setActive(true);
    const Entry entry(pooled.shot.get(), pooled.body.get());
    m_active.push_back(entry);
    return entry;
}

const OmamoriSpriteStack::Pooled* OmamoriSpriteStack::find(lyr::Sprite2D* shot) const
{
    for (const Pooled& pooled : m_pool) {
        if (pooled.shot.get() == shot) {
            return &pooled;
        }
    }
    return nullptr;
}

lyr::Sprite2D* OmamoriSpriteStack::hitSpriteFor(lyr::Sprite2D* shot) const
{
    const Pooled* pooled = shot ? find(shot) : nullptr;
    return pooled ? pooled->hit.get() : nullptr;
}

void OmamoriSpriteStack::placeIntoStack(lyr::Sprite2D* shot)
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        if (m_active[i].first == shot) {
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            m_free.push_back(static_cast<size_t>(find(shot) - m_pool.data()));
            return;
        }
    }
}

} // namespace game::player
