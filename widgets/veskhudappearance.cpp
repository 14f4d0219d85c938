/*
 * Draws a band of five sprites along the top of the window. setBackgroundProperties links them to
 * their options and places the two end parts and the inner left part; render then measures what
 * those three really draw and stretches the two strips over the gap between them. The look holds a
 * reference on each sprite and on each animation that is set. The renderer is reached through the
 * left sprite's scene, so nothing is drawn before setScene has been given one.
 */
#include "widgets/veskhudappearance.h"

#include "widgets/hudlookparts.h"
#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "game/gamehelpers.h"

#include "animations/animationsanimation.h"
#include "core/refcountable.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

#include <algorithm>

namespace widgets
{

namespace
{

/// The first rectangle the sprite draws; zeros when it reports none.
lyr::Rect2D drawnRectangle(lyr::Sprite2D* sprite, lyr::Vector<lyr::Rect2D>& scratch)
{
    // Cleared first, so that the element at 0 comes from this sprite and not from an earlier call.
    scratch.clear();
    sprite->regions(scratch);
    return scratch.empty() ? lyr::Rect2D() : scratch[0];
}

} // namespace

VeskHUDAppearance::VeskHUDAppearance()
    : m_left(makeHUDLookSprite()), m_right(makeHUDLookSprite()), m_topStrip(makeHUDLookSprite()),
      m_bottomStrip(makeHUDLookSprite()), m_innerLeft(makeHUDLookSprite())
{
}

VeskHUDAppearance::~VeskHUDAppearance()
{
    lyr::RefCountable::delRefInstance(m_leftAnimation);
    lyr::RefCountable::delRefInstance(m_rightAnimation);
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_topStrip, m_bottomStrip, m_innerLeft}) {
        lyr::RefCountable::delRefInstance(sprite);
    }
}

void VeskHUDAppearance::render()
{
    lyr::Scene* scene = m_left->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    if (!renderer || !renderer->settings()) {
        return;
    }
    const double Wr = renderer->settings()->width();
    const double Hr = renderer->settings()->height();
    // The order of these calls is the stacking order: the right part comes last and lies over the
    // strips wherever they overlap.
    renderChild(scene, m_left);
    renderChild(scene, m_innerLeft);
    // The rectangles are returned by value, so the three calls can share one scratch vector.
    const lyr::Rect2D inner = drawnRectangle(m_innerLeft, m_regions);
    const lyr::Rect2D left = drawnRectangle(m_left, m_regions);
    const lyr::Rect2D right = drawnRectangle(m_right, m_regions);
    // With a window 1024 wide and parts of 100, 200 and 150, D is 574; strips starting at 300 then
    // end at 874, where the right part begins.
    const double D = Wr - inner.width() - left.width() - right.width();
    const double xs = inner[2].x();
    const double hT = m_topStrip->area().height();
    // Hangs from the window's top edge and keeps its own height, while the bottom strip rises from
    // the left part's first corner.
    m_topStrip->setArea(lyr::Rect2D(xs, Hr - hT, xs + D, Hr));
    renderChild(scene, m_topStrip);
    const double yb = left[0].y();
    const double hB = m_bottomStrip->area().height();
    m_bottomStrip->setArea(lyr::Rect2D(xs, yb, xs + D, yb + hB));
    renderChild(scene, m_bottomStrip);
    renderChild(scene, m_right);
}

void VeskHUDAppearance::setScene(lyr::Scene* scene)
{
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_topStrip, m_bottomStrip, m_innerLeft}) {
        sprite->setScene(scene);
    }
}

void VeskHUDAppearance::rendererChanged()
{
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_topStrip, m_bottomStrip, m_innerLeft}) {
        sprite->rendererChanged();
    }
}

double VeskHUDAppearance::rightWidth() const
{
    // This is the width of the sprite's area, while render measures the drawn regions.
    return m_right->area().width();
}

void VeskHUDAppearance::run(lyr::Renderer* renderer)
{
    playHUDAnimation(renderer, m_leftAnimation, m_left);
    playHUDAnimation(renderer, m_rightAnimation, m_right);
}

void VeskHUDAppearance::setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left,
                                                const lyr::String& right, const lyr::String& innerLeft,
                                                const lyr::String& topStrip, const lyr::String& bottomStrip) const
{
    // The order is fixed: the code below reads the found options by index, with the strips at 3
    // and 4.
    const lyr::String* names[] = {&left, &right, &innerLeft, &topStrip, &bottomStrip};
    const lyr::Sprite2D::Options* options[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        options[i] = findHUDLookOptions(renderer, *names[i]);
        if (!options[i]) {
            return;
        }
    }
    for (const lyr::Sprite2D::Options* found : options) {
        if (!hasHUDLookTexture(renderer, *found)) {
            return;
        }
    }
    const lyr::Sprite2D::Options& l = *options[0];
    const lyr::Sprite2D::Options& r = *options[1];
    const lyr::Sprite2D::Options& i = *options[2];
    const lyr::Pair<double, double>& resolution = ScreenResolution::actualResolution();
    const double W = resolution.first;
    const double H = resolution.second;
    const double h = std::max(r.Rectangle.height(), l.Rectangle.height());
    // The three parts share one centre height. With H at 768 and end parts 100 and 120 high, y is
    // 708: the taller one touches the top edge and the other ends 10 below it.
    const double y = H - h / 2.0;
    const auto link = [renderer](lyr::Sprite2D* sprite, const lyr::String& name) {
        sprite->setTreeName(renderer, "");
        sprite->set(name);
    };
    // The left part takes its size from the link alone.
    link(m_left, left);
    m_left->moveTo(lyr::Point2D(l.Rectangle.width() / 2.0, y));
    link(m_right, right);
    // The options' rectangle brings its own position along with the size, so the move has to come
    // after it.
    m_right->setArea(r.Rectangle);
    m_right->moveTo(lyr::Point2D(W - r.Rectangle.width() / 2.0, y));
    link(m_innerLeft, innerLeft);
    m_innerLeft->setArea(i.Rectangle);
    m_innerLeft->moveTo(lyr::Point2D(l.Rectangle.width() + i.Rectangle.width() / 2.0, y));
    link(m_topStrip, topStrip);
    // Of this rectangle only the height lasts: render computes the strip's x range and its y anew
    // at each frame.
    m_topStrip->setArea(options[3]->Rectangle);
    link(m_bottomStrip, bottomStrip);
    m_bottomStrip->setArea(options[4]->Rectangle);
}

void VeskHUDAppearance::setColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset)
{
    m_columnSize = size;
    m_columnOffset = offset;
}

void VeskHUDAppearance::setAnimations(lyr::animations::Animation* left, lyr::animations::Animation* right)
{
    // Both new references before either old one goes: an old animation may come back on the other side.
    for (lyr::animations::Animation* animation : {left, right}) {
        if (animation) {
            animation->addRef();
        }
    }
    lyr::RefCountable::delRefInstance(m_leftAnimation);
    lyr::RefCountable::delRefInstance(m_rightAnimation);
    m_leftAnimation = left;
    m_rightAnimation = right;
}

} // namespace widgets
