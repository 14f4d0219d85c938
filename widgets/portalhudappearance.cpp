/*
 * Draws two tiled strips scrolling between two end pictures, with one column sprite shown at two
 * places. setBackgroundProperties() lays out the ends and strips from the screen resolution;
 * render() then works out the picture cycle, the scroll offsets and the column positions anew from
 * the timers and the renderer's size. run() starts both timers, so the motion counts from that
 * call. Drawing needs setScene() first, since render() takes its scene and renderer from the left
 * end.
 */
#include "widgets/portalhudappearance.h"

#include "widgets/hudlookparts.h"
#include "widgets/renderchild.h"

#include "game/gamehelpers.h"
#include "sfx/spanningsprite.h"

#include "core/refcountable.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>

namespace widgets
{

namespace
{

sfx::SpanningSprite* makeStrip()
{
    // The reference taken here is the one the destructor gives back through delRefInstance().
    auto* strip = new sfx::SpanningSprite();
    strip->addRef();
    // The anchor row at the area's upper bound, the anchor tile at its middle.
    strip->setVerticalLayout(sfx::SpanningSprite::VL_Top);
    strip->setHorizontalLayout(sfx::SpanningSprite::HL_Center);
    return strip;
}

} // namespace

PortalHUDAppearance::PortalHUDAppearance()
    : m_left(makeHUDLookSprite()), m_right(makeHUDLookSprite()), m_topStrip(makeStrip()), m_bottomStrip(makeStrip()),
      m_column(makeHUDLookSprite())
{
}

PortalHUDAppearance::~PortalHUDAppearance()
{
    // The list type is spelled out because the members are of two node classes, from which no
    // common pointer type could be deduced.
    for (lyr::SceneNode* node : std::initializer_list<lyr::SceneNode*>{m_left, m_right, m_topStrip, m_bottomStrip,
                                                                       m_column}) {
        lyr::RefCountable::delRefInstance(node);
    }
}

void PortalHUDAppearance::render()
{
    lyr::Scene* scene = m_left->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    if (!renderer || !renderer->settings()) {
        return;
    }
    if (!m_options.empty() && m_optionsTime > 0.0) {
        m_optionsTimer.stop();
        const double t = m_optionsTimer.elapsed() / m_optionsTime;
        const double n = static_cast<double>(m_options.size());
        // The pictures share m_optionsTime equally. With 4 pictures, a time of 1000 and 2600
        // elapsed, t is 2.6, its fraction 0.6, and 0.6 / 0.25 = 2.4 gives index 2.
        const double at = std::floor((t - std::floor(t)) / (1.0 / n));
        // A fraction just below 1 can divide up to n; a negative span (clock set back) counts as 0.
        const size_t index = at > 0.0 ? std::min(static_cast<size_t>(at), m_options.size() - 1) : 0;
        m_topStrip->setOptions(m_options[index]);
    }
    if (m_scrollTime > 0.0) {
        m_scrollTimer.stop();
        const double cycles = m_scrollTimer.elapsed() / m_scrollTime;
        // The offset runs through one picture width per cycle and then starts again: at a width of
        // 200 and f = 0.25 the upper strip is at 50 and the lower at -50. The width is that of the
        // picture named in setBackgroundProperties(), whichever one the cycle is showing.
        const double f = cycles - std::floor(cycles);
        if (m_topStripOptions) {
            m_topStrip->setBasicOffset(lyr::Point2D(std::round(f * m_topStripOptions->Rectangle.width()), 0.0));
        }
        if (m_bottomStripOptions) {
            m_bottomStrip->setBasicOffset(
                lyr::Point2D(std::round(-(f * m_bottomStripOptions->Rectangle.width())), 0.0));
        }
    }
    const double Wr = renderer->settings()->width();
    const double Hr = renderer->settings()->height();
    for (lyr::SceneNode* node : std::initializer_list<lyr::SceneNode*>{m_left, m_right, m_topStrip, m_bottomStrip}) {
        renderChild(scene, node);
    }
    const double ox = m_columnOffset.x();
    const double oy = m_columnOffset.y();
    const double cw = columnWidth();
    const double ch = m_column->area().height();
    m_column->setArea(lyr::Rect2D(ox, Hr - oy, ox + cw, Hr - oy + ch));
    renderChild(scene, m_column);
    // One sprite serves both columns, so it has to be drawn at the first place before it is moved.
    // With Wr 1000, ox 50, cw 100 and a right end 250 wide, x2 is 2 * 600 / 3 + 50 = 450.
    const double x2 = 2.0 * (Wr - (ox + cw) - rightWidth()) / 3.0 + ox;
    m_column->setArea(lyr::Rect2D(x2, Hr - oy, x2 + cw, Hr - oy + ch));
    renderChild(scene, m_column);
}

void PortalHUDAppearance::setScene(lyr::Scene* scene)
{
    for (lyr::SceneNode* node : std::initializer_list<lyr::SceneNode*>{m_left, m_right, m_topStrip, m_bottomStrip,
                                                                       m_column}) {
        node->setScene(scene);
    }
}

void PortalHUDAppearance::rendererChanged()
{
    for (lyr::SceneNode* node : std::initializer_list<lyr::SceneNode*>{m_left, m_right, m_topStrip, m_bottomStrip,
                                                                       m_column}) {
        node->rendererChanged();
    }
}

double PortalHUDAppearance::rightWidth() const
{
    return m_right->area().width();
}

double PortalHUDAppearance::columnWidth() const
{
    return m_column->area().width();
}

double PortalHUDAppearance::columnHeight() const
{
    return m_column->area().height();
}

void PortalHUDAppearance::run(lyr::Renderer*)
{
    m_scrollTimer.start();
    m_optionsTimer.start();
}

void PortalHUDAppearance::setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left,
                                                  const lyr::String& right, const lyr::String& topStrip,
                                                  const lyr::String& bottomStrip, double scrollTime)
{
    const lyr::Sprite2D::Options* leftOptions = findHUDLookOptions(renderer, left);
    const lyr::Sprite2D::Options* rightOptions = findHUDLookOptions(renderer, right);
    const lyr::Sprite2D::Options* topOptions = findHUDLookOptions(renderer, topStrip);
    const lyr::Sprite2D::Options* bottomOptions = findHUDLookOptions(renderer, bottomStrip);
    // The checks come before the first change, so a missing name or texture leaves the previous
    // background and scroll time as they were.
    if (!leftOptions || !rightOptions || !topOptions || !bottomOptions) {
        return;
    }
    for (const lyr::Sprite2D::Options* options : {leftOptions, rightOptions, topOptions, bottomOptions}) {
        if (!hasHUDLookTexture(renderer, *options)) {
            return;
        }
    }
    m_topStripOptions = topOptions;
    m_bottomStripOptions = bottomOptions;
    m_scrollTime = scrollTime;
    const lyr::Pair<double, double>& resolution = ScreenResolution::actualResolution();
    const double W = resolution.first;
    const double H = resolution.second;
    // The taller end sets the band's height, and both ends are centred in it. With H 1080 and ends
    // 80 and 100 high, h is 100 and both centres lie at y 1030.
    const double h = std::max(rightOptions->Rectangle.height(), leftOptions->Rectangle.height());
    const double y = H - h / 2.0;
    applyHUDLookOptions(m_left, *leftOptions);
    m_left->moveTo(lyr::Point2D(leftOptions->Rectangle.width() / 2.0, y));
    applyHUDLookOptions(m_right, *rightOptions);
    m_right->moveTo(lyr::Point2D(W - rightOptions->Rectangle.width() / 2.0, y));

    // The strips resolve their names only in a scene with a renderer.
    lyr::Ref<lyr::Scene> resolving = lyr::makeRef<lyr::Scene>();
    resolving->setRenderer(renderer);
    // The strips fill the gap between the inner edges of the ends, so the ends must be placed by
    // now. With H 1080, h 100, hT 20 and hB 30, the upper strip covers y 1060 to 1080 and the
    // lower one 980 to 1010.
    const double xl = m_left->area()[2].x();
    const double xr = m_right->area()[0].x();
    const double hT = topOptions->Rectangle.height();
    const double hB = bottomOptions->Rectangle.height();
    m_topStrip->setScene(resolving.get());
    m_topStrip->setOptions(topStrip);
    m_topStrip->setArea(lyr::Rect2D(xl, H - hT, xr, H));
    m_bottomStrip->setScene(resolving.get());
    m_bottomStrip->setOptions(bottomStrip);
    m_bottomStrip->setArea(lyr::Rect2D(xl, H - h, xr, H - h + hB));
    // The strips do not outlive that scene in it.
    m_topStrip->setScene(nullptr);
    m_bottomStrip->setScene(nullptr);
}

void PortalHUDAppearance::setColumnProperties(lyr::Renderer* renderer, const lyr::String& name,
                                              const lyr::Point2D& offset)
{
    setHUDLookColumn(renderer, m_column, name, offset, m_columnOffset);
}

void PortalHUDAppearance::setOptions(const lyr::Vector<lyr::String>& list, double time)
{
    // Only stored, as render() picks from the list. An emptied list stops the cycle, and the strip
    // keeps the picture it last had.
    m_options = list;
    m_optionsTime = time;
}

} // namespace widgets
