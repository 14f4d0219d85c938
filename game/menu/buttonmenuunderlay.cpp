/*
 * Keeps a sprite and the two height resizes that open and close it, but starts neither of them.
 * Whoever owns the panel takes openingInstance and closingInstance and plays them in its own
 * groups. setArea and setTime must be called before that, because the resizes take their sizes and
 * duration from there. Scene events are forwarded to the sprite by hand.
 */
#include "game/menu/buttonmenuunderlay.h"

#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "scene/sprite2d.h"

namespace game::menu
{

namespace
{

// Takes the reference that the destructor gives back with delRef.
template <typename T>
T* retainedPart(T* object)
{
    object->addRef();
    return object;
}

} // namespace

ButtonMenuUnderlay::ButtonMenuUnderlay()
{
    m_sprite = retainedPart(new lyr::Sprite2D());
    m_opening_resize = retainedPart(new lyr::animations::Resize());
    // Neither resize loops: a group that holds one has to reach its end.
    m_opening_resize->setLooped(false);
    m_closing_resize = retainedPart(new lyr::animations::Resize());
    m_closing_resize->setLooped(false);
    m_opening_instance = retainedPart(new lyr::animations::Instance());
    m_opening_instance->setAnimation(m_opening_resize);
    m_opening_instance->setObject(m_sprite);
    m_closing_instance = retainedPart(new lyr::animations::Instance());
    m_closing_instance->setAnimation(m_closing_resize);
    m_closing_instance->setObject(m_sprite);
}

ButtonMenuUnderlay::~ButtonMenuUnderlay()
{
    m_sprite->delRef();
    m_opening_resize->delRef();
    m_closing_resize->delRef();
    m_opening_instance->delRef();
    m_closing_instance->delRef();
}

void ButtonMenuUnderlay::render()
{
    m_sprite->render();
}

void ButtonMenuUnderlay::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_sprite->rendererChanged();
}

void ButtonMenuUnderlay::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_sprite->setScene(scene);
}

void ButtonMenuUnderlay::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    m_sprite->onAddedToScene();
}

void ButtonMenuUnderlay::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_sprite->onRemovedFromScene();
}

void ButtonMenuUnderlay::setUnderlayProperties(const lyr::String& textureName, const lyr::Rect2D& textureCoordinates,
                                               const lyr::AColor& color) const
{
    m_sprite->setTexureName(textureName);
    m_sprite->setTextureCoordinates(textureCoordinates);
    m_sprite->setColor(color);
}

// Places the sprite at full size and loads both resizes. A panel of 130 by 60 opens from (130, 0)
// to (130, 60) and closes in reverse, with the width constant. Call it again after each change of
// size, or the resizes keep the old one.
void ButtonMenuUnderlay::setArea(const lyr::Rect2D& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    m_sprite->setArea(rect);
    m_opening_resize->setStartSize(lyr::Size2D(w, 0));
    m_opening_resize->setEndSize(lyr::Size2D(w, h));
    m_closing_resize->setStartSize(lyr::Size2D(w, h));
    m_closing_resize->setEndSize(lyr::Size2D(w, 0));
}

void ButtonMenuUnderlay::setTime(double ms) const
{
    m_opening_resize->setTime(ms);
    m_closing_resize->setTime(ms);
}

lyr::Rect2D ButtonMenuUnderlay::area() const
{
    return m_sprite->area();
}

} // namespace game::menu
