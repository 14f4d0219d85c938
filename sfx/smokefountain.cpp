/*
 * Draws a column of puffs that rise from a point and grow on the way, each placed by a fractional
 * slot: its index in m_puffs plus the phase of the current period. When a period ends, the top
 * puff becomes the bottom one and the rest move up an index, so the order of m_puffs is the order
 * in height. The constructor builds the puffs and starts the clock; run restarts the clock and
 * hands the animations to the renderer.
 */
#include "sfx/smokefountain.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "game/natives/treelookup.h"
#include "render/renderer.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sfx
{

namespace
{

/// The extents of the bounding box of a rectangle's corners.
lyr::Point2D extents(const lyr::Rect2D& rect)
{
    double minX = rect[0].x(), maxX = minX, minY = rect[0].y(), maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, rect[i].x());
        maxX = std::max(maxX, rect[i].x());
        minY = std::min(minY, rect[i].y());
        maxY = std::max(maxY, rect[i].y());
    }
    return lyr::Point2D(maxX - minX, maxY - minY);
}

} // namespace

SmokeFountain::SmokeFountain(lyr::Scene* scene, lyr::Renderer* renderer, unsigned int count,
                             const lyr::String& options, const lyr::AColor& color,
                             lyr::animations::Animation* animation, const lyr::Point2D& point, double height,
                             double period, double minimumScale)
    : m_renderer(renderer), m_point(point), m_height(height), m_period(period), m_minimum_scale(minimumScale)
{
    m_options = game::natives::findResource<lyr::Sprite2D::Options>(renderer, options);
    // Thrown before any puff exists, so no reference is left behind. Later code relies on this
    // check, as place reads m_options without testing it.
    if (!m_options) {
        throw std::logic_error(std::string("Unable to find options: ") + std::string(options));
    }
    m_puffs.reserve(count);
    for (unsigned int k = 0; k < count; ++k) {
        State state;
        state.sprite = new lyr::Sprite2D();
        state.sprite->addRef();
        state.sprite->setTreeName(renderer, "");
        state.sprite->set(options);
        place(state.sprite, k, count);
        state.sprite->setScene(scene);
        state.sprite->setColor(color);
        state.sprite->rendererChanged();
        // Placed again so that the slot's size and position hold whatever the calls in between did
        // to them.
        place(state.sprite, k, count);
        state.instance = new lyr::animations::Instance();
        state.instance->setAnimation(animation);
        state.instance->setObject(state.sprite);
        state.instance->clearFinished();
        state.instance->addRef();
        m_puffs.push_back(state);
    }
    m_timer.start();
}

SmokeFountain::~SmokeFountain()
{
    // Gives back the references the constructor took with addRef, the instance before the sprite
    // it animates.
    for (State& state : m_puffs) {
        state.instance->delRef();
        state.sprite->delRef();
    }
}

void SmokeFountain::place(lyr::Sprite2D* sprite, double slot, std::size_t puffs) const
{
    const double count = static_cast<double>(puffs);
    // Scaled from the options' rectangle, not the sprite's current area, so repeated calls do not
    // add up. With 4 puffs, height 100, minimum scale 0.2 and slot 2.5, the scale is 0.7 and the
    // rise 62.5.
    const lyr::Point2D size = extents(m_options->Rectangle);
    const double f = m_minimum_scale + slot * (1.0 - m_minimum_scale) / count;
    sprite->setArea(lyr::Rect2D(0, 0, f * size.x(), f * size.y()));
    sprite->moveTo(lyr::Point2D(m_point.x(), m_point.y() + m_height / count * slot));
}

void SmokeFountain::run()
{
    // Puffs restart from their present order, which earlier turns may have changed, each on a
    // whole slot.
    for (std::size_t i = 0; i < m_puffs.size(); ++i) {
        place(m_puffs[i].sprite, static_cast<double>(i), m_puffs.size());
        m_puffs[i].instance->clearFinished();
        if (m_renderer && m_renderer->animations()) {
            m_renderer->animations()->add(m_puffs[i].instance);
        }
    }
    m_carried_time = 0.0;
    m_timer.start();
}

void SmokeFountain::setColor(const lyr::AColor& color)
{
    for (State& state : m_puffs) {
        state.sprite->setColor(color);
    }
}

void SmokeFountain::render()
{
    // The rotation below needs a last element, and end() - 1 is invalid on an empty vector.
    if (m_puffs.empty()) {
        return;
    }
    m_timer.stop();
    double a = m_timer.elapsed() + m_carried_time;
    // Without a positive period no puff changes slot: each stays on its own.
    if (m_period < 1e-6) {
        a = 0.0;
    }
    // One turn for each full period: with period 2 and a at 5, two turns leave 1 carried over and
    // a phase of 0.5. The clock restarts from its last stop, so the next frame adds only new time
    // to the carried rest.
    while (m_period >= 1e-6 && a > m_period) {
        m_carried_time = a - m_period;
        m_timer.restartFromStop();
        // No jump shows for the puffs that move up: index i at phase 1 and index i + 1 at phase 0
        // are the same slot. Only the last one drops to the bottom.
        std::rotate(m_puffs.begin(), m_puffs.end() - 1, m_puffs.end());
        a = m_carried_time;
    }
    const double phase = m_period >= 1e-6 ? a / m_period : 0.0;
    for (std::size_t i = 0; i < m_puffs.size(); ++i) {
        place(m_puffs[i].sprite, static_cast<double>(i) + phase, m_puffs.size());
    }
    // Drawn from the bottom slot up, so a higher puff covers the one below where they overlap.
    for (State& state : m_puffs) {
        state.sprite->render();
    }
}

void SmokeFountain::rendererChanged()
{
    for (State& state : m_puffs) {
        state.sprite->rendererChanged();
    }
}

// Only the sprites change scene; run goes on using the renderer given to the constructor.
void SmokeFountain::setScene(lyr::Scene* scene)
{
    for (State& state : m_puffs) {
        state.sprite->setScene(scene);
    }
}

void SmokeFountain::onAddedToScene()
{
    for (State& state : m_puffs) {
        state.sprite->onAddedToScene();
    }
}

} // namespace sfx
