/*
 * Sends smoke cloud sprites back and forth across the screen, between points just beyond its left
 * and right edges. Each cloud has its own timer and alternates between waiting for `delay` and
 * moving for `movementTime`. `render` switches these phases, places the sprite and draws it, and
 * on arrival picks the next leg. The constructor and `run` both draw a path and times for every
 * cloud, but only `run` adds the animation instances to the renderer's animations. All random
 * values come from one engine, so adding or reordering draws changes every later value.
 */
#include "sfx/wanderingsmokecloudgenerator.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "game/gamehelpers.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/sprite2doptions.h"
#include "sfx/uniformdraws.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>

namespace sfx
{

namespace
{

// Lets callers give the two ends in either order: (300, 100) becomes {100, 300}.
lyr::Pair<double, double> ordered(double a, double b)
{
    return {std::min(a, b), std::max(a, b)};
}

/// The width of the bounding box of a rectangle's corners.
double boxWidth(const lyr::Rect2D& rect)
{
    // Taking the extremes of all four corners keeps the width from going negative when the
    // rectangle is mirrored or turned: corners at x 50, 10, 10 and 50 give 40.
    double low = rect[0].x(), high = low;
    for (int i = 1; i < 4; ++i) {
        low = std::min(low, rect[i].x());
        high = std::max(high, rect[i].x());
    }
    return high - low;
}

std::uint32_t seedFromDevice()
{
    random_device device;
    return device();
}

} // namespace

WanderingSmokeCloudGenerator::WanderingSmokeCloudGenerator(
    lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count,
    const lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>& options, const lyr::AColor& color,
    lyr::animations::Animation* animation, const lyr::Pair<double, double>& spawnLimits,
    const lyr::Pair<double, double>& movementTimes, const lyr::Pair<double, double>& delayTimes)
    : m_renderer(renderer),
      m_movement_time_range(ordered(movementTimes.first, movementTimes.second)),
      m_delay_range(ordered(delayTimes.first, delayTimes.second)),
      m_engine(seedFromDevice()),
      m_spawn_limits(ordered(spawnLimits.first, spawnLimits.second))
{
    m_clouds.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        m_clouds.emplace_back();
        State& state = m_clouds.back();
        state.sprite = new lyr::Sprite2D();
        state.sprite->addRef();
        state.sprite->setTreeName(renderer, "");
        lyr::Rect2D area;
        // A missing texture still leaves the texture coordinates and the area of the options in
        // use; without options the area stays as default-constructed.
        if (options.first) {
            // The name too, so that the link finds the texture again when the sprite's renderer is set again.
            if (options.second) {
                state.sprite->setTexureName(options.first->Texture);
                state.sprite->setTexture(options.second);
            }
            state.sprite->setTextureCoordinates(options.first->TextureRectangle);
            area = options.first->Rectangle;
        }
        state.sprite->setArea(area);
        state.sprite->setScene(scene);
        state.sprite->setColor(color);
        state.sprite->rendererChanged();

        // The point is used as a pair here: x() is the left position, y() the right one. The coin
        // decides which of them the cloud starts from.
        const lyr::Point2D x = offScreenX(boxWidth(area));
        const bool swap = drawCoin(m_engine) == 1;
        const double startY = drawBetween(m_engine, m_spawn_limits.first, m_spawn_limits.second);
        const double endY = drawBetween(m_engine, m_spawn_limits.first, m_spawn_limits.second);
        state.start = lyr::Point2D(swap ? x.y() : x.x(), startY);
        state.end = lyr::Point2D(swap ? x.x() : x.y(), endY);
        state.sprite->moveTo(state.start);

        state.instance = new lyr::animations::Instance();
        state.instance->setAnimation(animation);
        state.instance->setObject(state.sprite);
        state.instance->clearFinished();
        state.instance->addRef();

        // The wait is already being timed when the constructor returns, so `render` moves the
        // clouds even before `run`.
        state.waiting = true;
        drawTimes(state);
        state.timer.start();
    }
}

WanderingSmokeCloudGenerator::~WanderingSmokeCloudGenerator()
{
    for (State& state : m_clouds) {
        // The instance goes first, since it was given the sprite as its object.
        state.instance->delRef();
        state.sprite->delRef();
    }
}

double WanderingSmokeCloudGenerator::screenWidth() const
{
    // Without a renderer the width counts as 0, so a cloud 100 wide travels between -51 and 51.
    return m_renderer ? static_cast<double>(m_renderer->settings()->width()) : 0.0;
}

lyr::Point2D WanderingSmokeCloudGenerator::offScreenX(double width) const
{
    // Half the width and one more unit beyond each edge, rounded outwards, so a sprite centred
    // there is wholly off screen. For a screen of 800 and a cloud of 101 this gives -52 and 852.
    return lyr::Point2D(std::floor(-width / 2 - 1), std::ceil(screenWidth() + width / 2 + 1));
}

void WanderingSmokeCloudGenerator::drawTimes(State& state)
{
    state.movementTime = drawBetween(m_engine, m_movement_time_range.first, m_movement_time_range.second);
    state.delay = drawBetween(m_engine, m_delay_range.first, m_delay_range.second);
}

void WanderingSmokeCloudGenerator::run()
{
    // Can be called again at any time: each cloud drops its current leg and starts over with a
    // wait.
    for (State& state : m_clouds) {
        const lyr::Point2D x = offScreenX(boxWidth(state.sprite->area()));
        const bool swap = drawCoin(m_engine) == 1;
        const double startY = std::round(drawBetween(m_engine, m_spawn_limits.first, m_spawn_limits.second));
        const double endY = std::round(drawBetween(m_engine, m_spawn_limits.first, m_spawn_limits.second));
        state.start = lyr::Point2D(swap ? x.y() : x.x(), startY);
        state.end = lyr::Point2D(swap ? x.x() : x.y(), endY);
        state.sprite->moveTo(state.start);
        state.instance->clearFinished();
        state.waiting = true;
        drawTimes(state);
        // Without an animations process the clouds still travel, as their movement depends only on
        // `render` and their timers.
        if (m_renderer && m_renderer->animations()) {
            m_renderer->animations()->add(state.instance);
        }
        state.timer.start();
    }
}

void WanderingSmokeCloudGenerator::setSpawnLimits(double a, double b)
{
    // Legs already chosen keep their heights; the new limits count from the next arrival or `run`.
    m_spawn_limits = ordered(a, b);
}

void WanderingSmokeCloudGenerator::setColor(const lyr::AColor& color)
{
    for (State& state : m_clouds) {
        state.sprite->setColor(color);
    }
}

void WanderingSmokeCloudGenerator::render()
{
    for (State& state : m_clouds) {
        // The timer is not restarted while a phase lasts, so this relies on `stop` and `elapsed`
        // measuring from the last start on every frame.
        state.timer.stop();
        const double e = state.timer.elapsed();
        if (state.waiting) {
            if (e >= state.delay) {
                // Movement is timed from this frame, and any overrun of the wait is dropped: with
                // a delay of 500 noticed at 510, the leg begins at 510.
                state.timer.start();
                state.waiting = false;
                state.sprite->moveTo(state.start);
            }
        } else if (e < state.movementTime) {
            // From x -52 to 852 in 4000 ms, 1000 ms give t = 0.25 and x = 174. With a movement
            // time of 0, an elapsed time of 0 or more goes to the arrival branch instead, so
            // nothing is divided by zero.
            const double t = e / state.movementTime;
            state.sprite->moveTo(lyr::Point2D(std::round(state.start.x() + t * (state.end.x() - state.start.x())),
                                              std::round(state.start.y() + t * (state.end.y() - state.start.y()))));
        } else {
            state.sprite->moveTo(state.end);
            // The next leg sets out from where this one ended, so the cloud does not jump between
            // legs.
            state.start = state.end;
            const lyr::Point2D x = offScreenX(boxWidth(state.sprite->area()));
            // A start in the right half heads left and the reverse: from 852 on a screen of 800
            // the end is -52. The width is read again here, so a changed screen size counts from
            // this leg on.
            const double endX = state.start.x() > screenWidth() / 2 ? x.x() : x.y();
            const double endY = std::round(drawBetween(m_engine, m_spawn_limits.first, m_spawn_limits.second));
            state.end = lyr::Point2D(endX, endY);
            state.waiting = true;
            drawTimes(state);
            state.timer.start();
        }
        // Reached in both phases, so a waiting cloud is drawn as well, at its off-screen start.
        state.sprite->render();
    }
}

void WanderingSmokeCloudGenerator::rendererChanged()
{
    for (State& state : m_clouds) {
        state.sprite->rendererChanged();
    }
}

void WanderingSmokeCloudGenerator::setScene(lyr::Scene* scene)
{
    for (State& state : m_clouds) {
        // The scene goes to the sprites alone; the base class is not called.
        state.sprite->setScene(scene);
    }
}

void WanderingSmokeCloudGenerator::onAddedToScene()
{
    for (State& state : m_clouds) {
        state.sprite->onAddedToScene();
    }
}

} // namespace sfx
