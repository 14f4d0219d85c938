/*
 * Draws two ends, a middle part, a column and a blinking picture placed by its distance from the
 * window's corner. The setters choose pictures and keep offsets, run() plays the blinking
 * animation, and render() draws the band and column first and the blinking picture after them. The
 * five sprites share one scene, handed on by setScene(), and render() asks the left one for it.
 */
#include "widgets/redwoodhudappearance.h"

#include "widgets/hudlookparts.h"
#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "animations/animationsanimation.h"
#include "core/refcountable.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

namespace widgets
{

RedWoodHUDAppearance::RedWoodHUDAppearance()
    : m_left(makeHUDLookSprite()), m_right(makeHUDLookSprite()), m_middle(makeHUDLookSprite()),
      m_column(makeHUDLookSprite()), m_blinking(makeHUDLookSprite())
{
}

RedWoodHUDAppearance::~RedWoodHUDAppearance()
{
    // The look holds its own reference to the animation and gives it back along with those to the
    // five sprites.
    lyr::RefCountable::delRefInstance(m_blinkingAnimation);
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_blinking}) {
        lyr::RefCountable::delRefInstance(sprite);
    }
}

void RedWoodHUDAppearance::render()
{
    renderThreeParts(m_left, m_right, m_middle, m_middleOptions, m_column, m_columnOffset, true);
    lyr::Scene* scene = m_left->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    // The window's size is needed to place the blinking picture, so without a renderer and its
    // settings that picture is left out.
    if (!renderer || !renderer->settings()) {
        return;
    }
    const double Wr = renderer->settings()->width();
    const double Hr = renderer->settings()->height();
    // The offset counts from the right and upper edges: in an 800 x 600 window an offset of (30,
    // 40) puts the picture at (770, 560). Working this out on each draw keeps the distance when
    // the window's size changes.
    m_blinking->moveTo(lyr::Point2D(Wr - m_blinkingOffset.x(), Hr - m_blinkingOffset.y()));
    renderChild(scene, m_blinking);
}

void RedWoodHUDAppearance::setScene(lyr::Scene* scene)
{
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_blinking}) {
        sprite->setScene(scene);
    }
}

void RedWoodHUDAppearance::rendererChanged()
{
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_blinking}) {
        sprite->rendererChanged();
    }
}

double RedWoodHUDAppearance::rightWidth() const
{
    return m_right->area().width();
}

double RedWoodHUDAppearance::columnWidth() const
{
    return m_column->area().width();
}

double RedWoodHUDAppearance::columnHeight() const
{
    return m_column->area().height();
}

void RedWoodHUDAppearance::run(lyr::Renderer* renderer)
{
    playHUDAnimation(renderer, m_blinkingAnimation, m_blinking);
}

void RedWoodHUDAppearance::setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left,
                                                   const lyr::String& right, const lyr::String& middle)
{
    const lyr::Sprite2D::Options* leftOptions = findHUDLookOptions(renderer, left);
    const lyr::Sprite2D::Options* rightOptions = findHUDLookOptions(renderer, right);
    const lyr::Sprite2D::Options* middleOptions = findHUDLookOptions(renderer, middle);
    if (!leftOptions || !rightOptions || !middleOptions) {
        return;
    }
    m_middleOptions = middleOptions;
    if (!hasHUDLookTexture(renderer, *leftOptions) || !hasHUDLookTexture(renderer, *rightOptions) ||
        !hasHUDLookTexture(renderer, *middleOptions)) {
        return;
    }
    // Reached only with three options and three textures, so the band is never placed from an
    // incomplete set.
    placeHUDBand(renderer, {m_left, leftOptions}, {m_right, rightOptions}, {m_middle, middleOptions});
}

void RedWoodHUDAppearance::setColumnProperties(lyr::Renderer* renderer, const lyr::String& name,
                                               const lyr::Point2D& offset)
{
    setHUDLookColumn(renderer, m_column, name, offset, m_columnOffset);
}

void RedWoodHUDAppearance::setBlinkingProperties(lyr::Renderer* renderer, const lyr::String& name,
                                                 const lyr::Point2D& offset, lyr::animations::Animation* animation)
{
    // Stored before any check, because render() places the picture from it: even with no renderer
    // yet, or a name without a picture, the new offset counts from the next draw.
    m_blinkingOffset = offset;
    if (renderer && renderer->settings()) {
        const double Wr = renderer->settings()->width();
        const double Hr = renderer->settings()->height();
        // When no picture is found the sprite keeps the one it had, while the animation below is
        // replaced all the same.
        if (const lyr::Sprite2D::Options* options = findHUDLookPicture(renderer, name)) {
            applyHUDLookOptions(m_blinking, *options);
            m_blinking->moveTo(lyr::Point2D(Wr - offset.x(), Hr - offset.y()));
        }
    }
    // The new reference first: the same animation may come again.
    replaceHUDAnimation(m_blinkingAnimation, animation);
}

} // namespace widgets
