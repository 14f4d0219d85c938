#include "sfx/vesk2bossbknode.h"

#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/spanningsprite.h"

#include "scene/sprite2d.h"

namespace sfx
{

namespace
{

template <typename T>
void replaceHeld(T*& held, T* value)
{
    if (value) {
        value->addRef();
    }
    if (held) {
        held->delRef();
    }
    held = value;
}

} // namespace

namespace
{

lyr::Sprite2D* heldSprite()
{
    auto* sprite = new lyr::Sprite2D();
    sprite->addRef();
    return sprite;
}

} // namespace

Vesk2BossBKNode::Vesk2BossBKNode() : m_ground(heldSprite()), m_pyramid(heldSprite())
{
    for (int i = 0; i < 5; ++i) {
        m_lightning.push_back(heldSprite());
    }
}

Vesk2BossBKNode::~Vesk2BossBKNode()
{
    m_ground->delRef();
    m_pyramid->delRef();
    for (lyr::Sprite2D* sprite : m_lightning) {
        sprite->delRef();
    }
    replaceHeld<SpanningSprite>(m_sky, nullptr);
    replaceHeld<CirculateSpanningSprite>(m_sky_circulation, nullptr);
    replaceHeld<MovingHieroglyphs>(m_hieroglyphs, nullptr);
}

void Vesk2BossBKNode::render()
{
}

void Vesk2BossBKNode::transitionToColor(const lyr::AColor& color)
{
    m_target_color = color;
}

void Vesk2BossBKNode::setColorImmediately(const lyr::AColor& color)
{
    m_color = color;
    m_target_color = color;
}

lyr::AColor Vesk2BossBKNode::color() const
{
    // No change ever runs to its end here: a target apart from the current colour is a running change.
    return m_target_color;
}

void Vesk2BossBKNode::setLightningsVisible(bool visible)
{
    for (lyr::Sprite2D* sprite : m_lightning) {
        sprite->setVisible(visible);
    }
}

void Vesk2BossBKNode::setSkyMoveVector(const lyr::Point2D& vector)
{
    if (m_sky_circulation) {
        m_sky_circulation->setMoveVector(vector);
    }
}

void Vesk2BossBKNode::setHieroglyphsMoveVector(const lyr::Point2D& vector)
{
    if (m_hieroglyphs) {
        m_hieroglyphs->setMoveVector(vector);
    }
}

lyr::Point2D Vesk2BossBKNode::skyMoveVector() const
{
    return m_sky_circulation ? m_sky_circulation->moveVector() : lyr::Point2D(0, 0);
}

lyr::Point2D Vesk2BossBKNode::hieroglyphsMoveVector() const
{
    return m_hieroglyphs ? m_hieroglyphs->moveVector() : lyr::Point2D(0, 0);
}

void Vesk2BossBKNode::setSkyNode(SpanningSprite* sky)
{
    replaceHeld(m_sky, sky);
}

void Vesk2BossBKNode::setSkyCirculation(CirculateSpanningSprite* circulation)
{
    replaceHeld(m_sky_circulation, circulation);
}

void Vesk2BossBKNode::setMovingHieroglyphs(MovingHieroglyphs* hieroglyphs)
{
    replaceHeld(m_hieroglyphs, hieroglyphs);
}

void Vesk2BossBKNode::pause()
{
    m_paused = true;
}

void Vesk2BossBKNode::resume()
{
    m_paused = false;
}

} // namespace sfx
