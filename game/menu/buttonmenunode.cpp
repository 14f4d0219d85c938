/*
 * Draws one menu entry as text over a coloured bar and grows or shrinks the width of that bar. Two
 * resizes and two instances are made once and reused: setUnderlayArea loads the sizes into the
 * resizes, and the play methods register callbacks and hand an instance to the animations of the
 * scene's renderer. The flags m_opening and m_closing record which instance was handed over, so
 * that cancelAnimations knows what to withdraw. The area must therefore be set before a play, and
 * the node must already be in a scene that has a renderer.
 */
#include "game/menu/buttonmenunode.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "gl/quadbatch.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace game::menu
{

namespace
{

// Takes one reference on a new object and returns it, so creation and ownership fit in one
// expression; a delRef has to balance it.
template <typename T>
T* retained(T* object)
{
    object->addRef();
    return object;
}

// Binds a resize to the object it changes. The caller receives the instance with one reference
// already taken.
lyr::animations::Instance* makeInstance(lyr::animations::Resize* resize, lyr::Sprite2D* object)
{
    auto* instance = retained(new lyr::animations::Instance());
    instance->setAnimation(resize);
    instance->setObject(object);
    return instance;
}

} // namespace

ButtonMenuNode::ButtonMenuNode()
{
    m_label = retained(new lyr::Label());
    m_label->setHasFormatting(false);
    m_underlay = retained(new lyr::Sprite2D());
    m_opening_resize = retained(new lyr::animations::Resize());
    // Neither resize loops, because the end callbacks are what clear the running flags and hide
    // the bar.
    m_opening_resize->setLooped(false);
    m_closing_resize = retained(new lyr::animations::Resize());
    m_closing_resize->setLooped(false);
    m_opening_instance = makeInstance(m_opening_resize, m_underlay);
    m_closing_instance = makeInstance(m_closing_resize, m_underlay);
}

ButtonMenuNode::~ButtonMenuNode()
{
    m_label->delRef();
    m_underlay->delRef();
    m_opening_resize->delRef();
    m_closing_resize->delRef();
}

void ButtonMenuNode::render()
{
    // Without a scene there are no batches to flush, and the label is drawn directly after the
    // bar.
    lyr::Scene* owner = scene();
    if (m_underlay->visible()) {
        m_underlay->render();
    }
    if (m_label->visible()) {
        // The bar waits in the scene's batches; it goes under the text.
        if (owner) {
            if (lyr::os::GLQuadBatch* batch = owner->quadBatch()) {
                batch->flush();
            }
            owner->fixedFunctionBatch()->flush();
        }
        m_label->render();
    }
}

// The bar and the label are plain members, not children the base class knows of, so this and the
// following scene events are passed on to both by hand.
void ButtonMenuNode::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_underlay->rendererChanged();
    m_label->rendererChanged();
}

void ButtonMenuNode::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_underlay->setScene(scene);
    m_label->setScene(scene);
}

void ButtonMenuNode::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    m_underlay->onAddedToScene();
    m_label->onAddedToScene();
}

void ButtonMenuNode::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_underlay->onRemovedFromScene();
    m_label->onRemovedFromScene();
}

void ButtonMenuNode::setText(const lyr::String& text) const
{
    m_label->setString(text);
}

void ButtonMenuNode::setLabelProperties(lyr::Font* font, unsigned int size, const lyr::String& text,
                                        const lyr::AColor& color) const
{
    m_label->setFont(font);
    m_label->setSize(size);
    m_label->setString(text);
    m_label->setColor(color);
}

void ButtonMenuNode::setLabelProperties(lyr::Font* font, unsigned int size, const lyr::AColor& color) const
{
    m_label->setFont(font);
    m_label->setSize(size);
    m_label->setColor(color);
}

void ButtonMenuNode::setUnderlayProperties(const lyr::String& textureName, const lyr::Rect2D& textureCoordinates,
                                           const lyr::AColor& color) const
{
    m_underlay->setTexureName(textureName);
    m_underlay->setTextureCoordinates(textureCoordinates);
    m_underlay->setColor(color);
}

void ButtonMenuNode::setAnimationTime(double ms) const
{
    m_opening_resize->setTime(ms);
    m_closing_resize->setTime(ms);
}

lyr::Rect2D ButtonMenuNode::labelArea() const
{
    return m_label->region0();
}

void ButtonMenuNode::setLabelPoint(double x, double y) const
{
    m_label->setPoint(x, y);
}

// A bar of 200 by 30 opens from (0, 30) to (200, 30) and closes the other way round; the height
// never changes. The resizes hold sizes of their own, so this has to run again whenever the bar's
// size changes.
void ButtonMenuNode::setUnderlayArea(const lyr::Rect2D& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    m_underlay->setArea(rect);
    m_opening_resize->setStartSize(lyr::Size2D(0, h));
    m_opening_resize->setEndSize(lyr::Size2D(w, h));
    m_closing_resize->setStartSize(lyr::Size2D(w, h));
    m_closing_resize->setEndSize(lyr::Size2D(0, h));
}

void ButtonMenuNode::showUnderlay() const
{
    m_underlay->setVisible(true);
}

void ButtonMenuNode::hideUnderlay() const
{
    m_underlay->setVisible(false);
}

lyr::animations::Animations* ButtonMenuNode::animations() const
{
    lyr::Scene* owner = scene();
    lyr::Renderer* renderer = owner ? owner->renderer() : nullptr;
    return renderer ? renderer->animations() : nullptr;
}

// Only an instance whose flag is set is withdrawn. Both play methods call this before setting
// their own flag, so they never leave both set. Without animations the flags stay as they are.
void ButtonMenuNode::cancelAnimations()
{
    lyr::animations::Animations* process = animations();
    if (!process) {
        return;
    }
    if (m_closing) {
        m_closing_instance->cancel(process);
        process->remove(m_closing_instance);
        m_closing = false;
    }
    if (m_opening) {
        m_opening_instance->cancel(process);
        process->remove(m_opening_instance);
        m_opening = false;
    }
}

// setUnderlayArea leaves the bar at its full width, so it is narrowed to zero as it becomes
// visible; otherwise it could appear fully grown before the resize starts to act.
void ButtonMenuNode::onOpeningStarted()
{
    m_underlay->setVisible(true);
    m_underlay->setSize(lyr::Size2D(0, m_underlay->area().height()));
}

// Clearing the flag keeps a later cancelAnimations from withdrawing an instance that has already
// ended.
void ButtonMenuNode::onClosingFinished()
{
    m_underlay->setVisible(false);
    m_closing = false;
}

// Returns without running onEnd when there are no animations, so a caller that waits for onEnd
// must check for them first.
void ButtonMenuNode::playOpeningAnimationWith(const std::function<void()>& onEnd)
{
    lyr::animations::Animations* process = animations();
    if (!process) {
        return;
    }
    cancelAnimations();
    m_opening = true;
    // The instance is reused for each opening; callbacks left from the previous play would run a
    // second time, including an old onEnd.
    m_opening_instance->clearCallbacksOnEnd();
    m_opening_instance->clearCallbacksOnStart();
    m_opening_instance->addCallbackOnStart(lyr::animations::makeMethodCall(this, &ButtonMenuNode::onOpeningStarted));
    m_opening_instance->addCallbackOnEnd(new lyr::animations::FunctionCall([this] { m_opening = false; }));
    // onEnd is captured by value because the reference parameter may be gone by the time the
    // growth ends. An empty function is accepted and skipped.
    m_opening_instance->addCallbackOnEnd(new lyr::animations::FunctionCall([onEnd] {
        if (onEnd) {
            onEnd();
        }
    }));
    process->add(m_opening_instance);
}

void ButtonMenuNode::playOpeningAnimation()
{
    playOpeningAnimationWith([] {});
}

void ButtonMenuNode::playClosingAnimation()
{
    lyr::animations::Animations* process = animations();
    if (!process) {
        return;
    }
    cancelAnimations();
    m_closing = true;
    // Only end callbacks are cleared, since no start callback is registered for closing: the bar
    // shrinks from the size it was given.
    m_closing_instance->clearCallbacksOnEnd();
    m_closing_instance->addCallbackOnEnd(
        lyr::animations::makeMethodCall(this, &ButtonMenuNode::onClosingFinished));
    process->add(m_closing_instance);
}

} // namespace game::menu
