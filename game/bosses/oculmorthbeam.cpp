/*
 * Draws a boss laser as a turned head sprite followed by body tiles laid end to end until they
 * leave the screen, and computes the turned rectangle used for hits. Pivot, angle and width are
 * set from outside; direction() and origin() turn them into the line that both render() and
 * boundingAreaWithWidth() follow, so picture and hit area stay aligned. Without statics nothing is
 * drawn. The two sprites are not added to the scene as nodes, so scene and renderer changes are
 * passed on to them by hand.
 */
#include "game/bosses/oculmorthbeam.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthnodeframes.h"
#include "game/bosses/oculmorthstatics.h"

#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::bosses
{

namespace
{

constexpr double beamHalfPi = 1.5707963267948966;

lyr::Renderer* sceneRenderer(const lyr::SceneNode* node)
{
    lyr::Scene* scene = node->scene();
    return scene != nullptr ? scene->renderer() : nullptr;
}

bool onScreen(const lyr::Point2D& point, double width, double height)
{
    return point.x() >= 0 && point.x() <= width && point.y() >= 0 && point.y() <= height;
}

} // namespace

OculMorthBeam::OculMorthBeam() : m_head(new lyr::Sprite2D()), m_body(new lyr::Sprite2D())
{
    // Each sprite gets one reference here, matched by one delRef() in the destructor.
    m_head->addRef();
    m_body->addRef();
}

OculMorthBeam::~OculMorthBeam()
{
    m_head->delRef();
    m_body->delRef();
}

void OculMorthBeam::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_head->rendererChanged();
    m_body->rendererChanged();
}

void OculMorthBeam::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_head->setScene(scene);
    m_body->setScene(scene);
}

void OculMorthBeam::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    m_head->onAddedToScene();
    m_body->onAddedToScene();
}

void OculMorthBeam::setStatics(OculMorthStatics* statics)
{
    m_statics = statics;
    // The pointer is stored even when this returns early, so null turns drawing off while the
    // width stays as it was.
    if (statics == nullptr || statics->animations() == nullptr) {
        return;
    }
    const OculMorthAnimations* animations = statics->animations();
    frames::apply(m_head, animations->beamTopOptions(), true);
    const lyr::Vector<TextureOptions>& body = animations->beamMainOptionList();
    if (!body.empty() && body.front().options != nullptr) {
        // The area is taken from a frame only here. render() swaps frames without it and sets the
        // size itself, so a width given later by setWidth() survives the animation.
        frames::apply(m_body, body.front(), true);
        m_width = body.front().options->Rectangle.width();
    }
}

lyr::Point2D OculMorthBeam::direction() const
{
    // A quarter turn is taken off because cos and sin count from +x: angle 0 gives (0, -1),
    // straight down, and pi/2 gives (1, 0).
    const double a = m_angle - beamHalfPi;
    return lyr::Point2D(std::cos(a), std::sin(a));
}

lyr::Point2D OculMorthBeam::origin() const
{
    const OculMorthAnimations* animations = m_statics != nullptr ? m_statics->animations() : nullptr;
    const double horizontal = animations != nullptr ? animations->beamHorizontalEyeRadius() : 0.0;
    const double vertical = animations != nullptr ? animations->beamVerticalEyeRadius() : 0.0;
    const lyr::Point2D d = direction();
    // Each axis has its own radius: with radii 30 and 20 the beam leaves 20 below the pivot at
    // angle 0 and 30 to its right at pi/2. Without statics both are 0 and it leaves from the
    // pivot.
    return lyr::Point2D(m_pivot.x() + d.x() * horizontal, m_pivot.y() + d.y() * vertical);
}

void OculMorthBeam::render()
{
    const OculMorthAnimations* animations = m_statics != nullptr ? m_statics->animations() : nullptr;
    if (animations == nullptr) {
        return;
    }
    const lyr::Point2D d = direction();
    const lyr::Point2D b = origin();
    const TextureOptions& top = animations->beamTopOptions();
    const double headHeight = top.options != nullptr ? top.options->Rectangle.height() : 0.0;
    if (top.options != nullptr) {
        frames::apply(m_head, top, false);
        m_head->setSize(lyr::Size2D(m_width, headHeight));
        m_head->setAngle(m_angle);
        // The head's middle goes half its height along the beam, so the tiles can begin one full
        // head height from the origin.
        m_head->moveTo(b + d * (headHeight / 2));
        m_head->render();
    }

    const lyr::Vector<TextureOptions>& body = animations->beamMainOptionList();
    if (body.empty()) {
        return;
    }
    const double cycle = animations->beamAnimationTime();
    // No usable cycle time: the first frame stays.
    const double t = cycle > 0 && std::isfinite(cycle) ? m_timer.elapsed() / cycle : 0.0;
    // indexAt() keeps only the fraction of t: with 4 frames, a cycle of 300 and 450 elapsed, t is
    // 1.5 and frame 2 is drawn.
    const TextureOptions& frame = body[frames::indexAt(body.size(), t)];
    if (frame.options == nullptr) {
        return;
    }
    frames::apply(m_body, frame, false);
    // One sprite serves as every tile: look, angle and size are set once, and only its position
    // changes between the draws below.
    m_body->setAngle(m_angle);
    const double tileHeight = frame.options->Rectangle.height();
    m_body->setSize(lyr::Size2D(m_width, tileHeight));

    lyr::Renderer* renderer = sceneRenderer(this);
    if (renderer == nullptr || renderer->settings() == nullptr) {
        return;
    }
    const double screenWidth = renderer->settings()->width();
    const double screenHeight = renderer->settings()->height();
    lyr::Point2D start = b + d * headHeight;
    // The test follows the drawing, so one tile appears even when the beam starts off screen.
    do {
        m_body->moveTo(start + d * (tileHeight / 2));
        m_body->render();
        start += d * tileHeight;
        // A tile under a pixel high would never leave the screen: the first one only.
    } while (tileHeight >= 1 && onScreen(start, screenWidth, screenHeight));
}

const lyr::Rect2D& OculMorthBeam::boundingAreaWithWidth(double w, lyr::Rect2D& out) const
{
    lyr::Renderer* renderer = m_statics != nullptr ? sceneRenderer(this) : nullptr;
    if (renderer == nullptr || renderer->settings() == nullptr) {
        return out;
    }
    const double length =
        std::max<double>(renderer->settings()->width(), renderer->settings()->height());
    // The middle lies one length along the beam and the rectangle reaches one length to either
    // side of it. On a 1920x1080 screen that makes 3840, more than the diagonal of about 2203; at
    // angle 0 it spans from the origin to 3840 below it.
    const lyr::Point2D m = origin() + direction() * length;
    const double half = w / 2;
    out = lyr::Rect2D(lyr::Point2D(m.x() - half, m.y() - length), lyr::Point2D(m.x() + half, m.y() - length),
                      lyr::Point2D(m.x() + half, m.y() + length), lyr::Point2D(m.x() - half, m.y() + length));
    lyr::rotate(out, static_cast<float>(m_angle));
    return out;
}

const lyr::Rect2D& OculMorthBeam::collisionArea() const
{
    if (m_statics != nullptr && m_statics->animations() != nullptr) {
        // The result lives in a mutable member, so a reference returned earlier shows the new area
        // after the next call.
        boundingAreaWithWidth(m_statics->animations()->beamCollisionWidth(), m_collision_area);
    }
    return m_collision_area;
}

} // namespace game::bosses
