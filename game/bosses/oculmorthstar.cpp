/*
 * Draws and lays out a star of five balls joined by five lightnings. setStatics gives the sprites
 * their looks; from then on each change of pivot, radius or angle runs recompute, which places the
 * balls first and then stretches the lightnings between their middles. The sprites are not nodes
 * of the scene themselves, so the star passes scene and renderer changes on to them and draws them
 * in render. The timer only picks the lightning frames and does not move the star.
 */
#include "game/bosses/oculmorthstar.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthnodeframes.h"
#include "game/bosses/oculmorthstatics.h"

#include "core/arcuptr.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::bosses
{

namespace
{

// Angles are in radians: a quarter turn, and below it 2 * pi / 5, the 72 degrees between
// neighbouring balls.
constexpr double starHalfPi = 1.5707963267948966;
constexpr double fifthOfTurn = 1.2566370614359172;
// The balls each lightning joins, in lightning order.
constexpr unsigned int diagonals[5][2] = {{0, 2}, {0, 3}, {1, 3}, {1, 4}, {2, 4}};

// Null when there is no statics or it has no animations; recompute then hides the lightnings and
// render leaves their frames alone.
const lyr::Vector<TextureOptions>* lightningFrames(const OculMorthStatics* statics)
{
    const OculMorthAnimations* animations = statics != nullptr ? statics->animations() : nullptr;
    return animations != nullptr ? &animations->lightningOptions() : nullptr;
}

} // namespace

OculMorthStar::OculMorthStar()
{
    for (unsigned int i = 0; i < diagonalCount(); ++i) {
        auto* ball = new lyr::Sprite2D();
        // The lists hold plain pointers, so the star takes its own reference on each sprite and
        // the destructor lets go of it.
        ball->addRef();
        ball->setVisible(true);
        m_balls.push_back(ball);
        auto* lightning = new lyr::Sprite2D();
        lightning->addRef();
        m_lightnings.push_back(lightning);
    }
}

OculMorthStar::~OculMorthStar()
{
    lyr::util::clear_referenced(m_balls);
    lyr::util::clear_referenced(m_lightnings);
}

void OculMorthStar::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    for (lyr::Sprite2D* sprite : m_balls) {
        sprite->rendererChanged();
    }
    for (lyr::Sprite2D* sprite : m_lightnings) {
        sprite->rendererChanged();
    }
    // A sprite lets go of a texture set directly when its renderer changes: a star given its statics before it
    // joined a scene takes its looks again.
    if (m_statics != nullptr) {
        setStatics(m_statics);
    }
}

void OculMorthStar::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    for (lyr::Sprite2D* sprite : m_balls) {
        sprite->setScene(scene);
    }
    for (lyr::Sprite2D* sprite : m_lightnings) {
        sprite->setScene(scene);
    }
}

void OculMorthStar::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    for (lyr::Sprite2D* sprite : m_balls) {
        sprite->onAddedToScene();
    }
    for (lyr::Sprite2D* sprite : m_lightnings) {
        sprite->onAddedToScene();
    }
}

void OculMorthStar::setStatics(OculMorthStatics* statics)
{
    m_statics = statics;
    // The pointer is stored even when there are no animations to read, but looks and layout then
    // stay as they are.
    if (statics == nullptr || statics->animations() == nullptr) {
        return;
    }
    const OculMorthAnimations* animations = statics->animations();
    for (lyr::Sprite2D* ball : m_balls) {
        frames::apply(ball, animations->starEye(), true);
    }
    const lyr::Vector<TextureOptions>& frameList = animations->lightningOptions();
    if (!frameList.empty()) {
        const size_t n = frameList.size();
        for (size_t k = 0; k < m_lightnings.size(); ++k) {
            // With 8 frames, lightning 3 gets floor(8 * 3 * 0.2) = floor(4.8) = frame 4.
            const size_t index = std::min(n - 1, static_cast<size_t>(std::floor(double(n) * double(k) * 0.2)));
            frames::apply(m_lightnings[k], frameList[index], true);
            // No width until recompute gives one, which it does only when it shows the lightning.
            m_lightnings[k]->setSize(lyr::Size2D(0, m_lightnings[k]->size().height));
        }
    }
    recompute();
}

void OculMorthStar::setPivotPoint(const lyr::Point2D& point)
{
    m_pivot = point;
    // Without a statics the value is only stored; setStatics lays the star out with it later.
    if (m_statics != nullptr) {
        recompute();
    }
}

void OculMorthStar::setRadius(double radius)
{
    m_radius = radius;
    if (m_statics != nullptr) {
        recompute();
    }
}

void OculMorthStar::setAngle(double angle)
{
    m_angle = angle;
    if (m_statics != nullptr) {
        recompute();
    }
}

void OculMorthStar::start()
{
    if (m_timer.started()) {
        m_timer.stop();
    }
    m_timer.start();
}

lyr::Point2D OculMorthStar::centerForPivotBall(unsigned int i) const
{
    return i < m_balls.size() ? m_balls[i]->middle() : lyr::Point2D(0, 0);
}

double OculMorthStar::pivotBallRadius() const
{
    // Ball 0 stands for all five, which share one look; the constructor fills the list, so front()
    // has an element.
    const lyr::Rect2D& area = m_balls.front()->renderableArea();
    return std::max(area.width(), area.height());
}

lyr::Rect2D OculMorthStar::collisionAreaForLightning(unsigned int i) const
{
    return i < m_lightnings.size() ? m_lightnings[i]->renderableArea() : lyr::Rect2D(0, 0, 0, 0);
}

void OculMorthStar::recompute()
{
    for (size_t i = 0; i < m_balls.size(); ++i) {
        // With pivot (100, 100), radius 50 and angle pi / 2, ball 0 lands on (100, 150) and ball
        // 1, at 162 degrees, on (52, 115).
        const double a = double(i) * fifthOfTurn + m_angle;
        m_balls[i]->moveTo(lyr::Point2D(std::round(m_pivot.x() + m_radius * std::cos(a)),
                                        std::round(m_pivot.y() + m_radius * std::sin(a))));
    }
    const lyr::Vector<TextureOptions>* frameList = lightningFrames(m_statics);
    // A star smaller than 12 shows its balls only, as does one without a usable first frame.
    if (m_radius < 12 || frameList == nullptr || frameList->empty() || frameList->front().options == nullptr) {
        for (lyr::Sprite2D* lightning : m_lightnings) {
            lightning->setVisible(false);
        }
        return;
    }
    // The first frame's proportions serve all the lightnings, whichever frame each one shows.
    const lyr::Rect2D& first = frameList->front().options->Rectangle;
    const double lw = first.width();
    const double lh = first.height();
    for (size_t k = 0; k < m_lightnings.size(); ++k) {
        lyr::Sprite2D* lightning = m_lightnings[k];
        const lyr::Point2D a = m_balls[diagonals[k][0]]->middle();
        const lyr::Point2D b = m_balls[diagonals[k][1]]->middle();
        lightning->makeSpanBetweenPoints(a, b);
        const double n = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The extra quarter turn lays the sprite's height, not its width, along the line, so the
        // size below takes the distance as its height. A 40 by 200 frame over a distance of 96
        // gets the width ceil(19.2) = 20.
        lightning->setAngle(lightning->angle() + starHalfPi);
        // A frame without height gives no width to scale by.
        lightning->setSize(lyr::Size2D(lh > 0 ? std::ceil(n * lw / lh) : 0.0, n));
        lightning->setVisible(true);
    }
}

void OculMorthStar::render()
{
    const lyr::Vector<TextureOptions>* frameList = lightningFrames(m_statics);
    if (m_timer.started() && scene() != nullptr && frameList != nullptr && !frameList->empty()) {
        const double time = m_statics->animations()->lightningTime();
        // One pass through the frames takes lightningTime. A time that is zero, negative or not
        // finite stops the cycling instead of dividing by it.
        const double cycles = time > 0 && std::isfinite(time) ? m_timer.elapsed() / time : 0.0;
        for (size_t k = 0; k < m_lightnings.size(); ++k) {
            frames::apply(m_lightnings[k], (*frameList)[frames::indexAt(frameList->size(), double(k) * 0.2 + cycles)],
                          false);
        }
    }
    // Lightnings are drawn first so that the balls cover their ends.
    for (lyr::Sprite2D* lightning : m_lightnings) {
        if (lightning->visible()) {
            lightning->render();
        }
    }
    for (lyr::Sprite2D* ball : m_balls) {
        if (ball->visible()) {
            ball->render();
        }
    }
}

} // namespace game::bosses
