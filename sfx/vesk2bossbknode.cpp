/*
 * Keeps a backdrop's parts alive by reference count and fades one colour over some of them.
 * `transitionToColor` stores the target and starts the timer; each `render` turns the elapsed time
 * into a fraction and passes the blend to `setNodeColors`, until the target is reached. While a
 * fade blends, `m_current_color` stays its starting colour, not the colour on show. `m_running`
 * marks a fade in progress, also across a pause.
 */
#include "sfx/vesk2bossbknode.h"

#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/spanningsprite.h"

#include "scene/sprite2d.h"

#include <cstdint>

namespace sfx
{

namespace
{

/// The move vector of a missing part.
const lyr::Point2D NoMoveVector(0, 0);

constexpr int LightningCount = 5;

// Returns a sprite with one reference already taken, which `release` gives back in the destructor.
lyr::Sprite2D* heldSprite()
{
    auto* sprite = new lyr::Sprite2D();
    sprite->addRef();
    return sprite;
}

/// The new part's reference comes first: the node may hold the only one of the part it is given again.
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

template <typename T>
void release(T*& held)
{
    // Clearing the pointer makes a second release of the same member do nothing.
    if (held) {
        held->delRef();
        held = nullptr;
    }
}

/// from + fraction x (to - from), truncated towards zero; the fraction lies in [0, 1).
uint8_t blend(uint8_t from, uint8_t to, double fraction)
{
    // From 200 to 100 at 0.25 gives 175; from 0 to 255 at 0.999 gives 254.745, cut to 254. The
    // exact target is therefore left to the settling step in `render`.
    const double value = from + fraction * (static_cast<double>(to) - static_cast<double>(from));
    return static_cast<uint8_t>(static_cast<int>(value));
}

} // namespace

Vesk2BossBKNode::Vesk2BossBKNode() : m_ground(heldSprite()), m_pyramid(heldSprite())
{
    m_lightning.reserve(LightningCount);
    for (int i = 0; i < LightningCount; ++i) {
        m_lightning.push_back(heldSprite());
    }
}

Vesk2BossBKNode::~Vesk2BossBKNode()
{
    release(m_ground);
    release(m_pyramid);
    release(m_sky);
    release(m_hieroglyphs);
    release(m_sky_circulation);
    for (lyr::Sprite2D*& sprite : m_lightning) {
        release(sprite);
    }
}

void Vesk2BossBKNode::render()
{
    if (!m_running || !m_transition_timer.running()) {
        return;
    }
    double fraction = m_transition_timer.elapsed();
    // With a time of 2000, 500 ms give 0.25. A time of 0 is never divided by: the first whole
    // millisecond already ends the fade.
    if (m_transition_time > 1.0) {
        fraction /= m_transition_time;
    }
    if (fraction >= 1.0) {
        m_transition_timer.stop();
        m_running = false;
        // The finished target becomes the start of the next fade, and asking for the same colour
        // again then returns early in `transitionToColor`.
        m_current_color = m_target_color;
        setNodeColors(m_target_color);
        return;
    }
    // A clock set back must not blend outside the two colours.
    if (!(fraction > 0.0)) {
        fraction = 0.0;
    }
    setNodeColors(lyr::AColor(blend(m_current_color.r(), m_target_color.r(), fraction),
                              blend(m_current_color.g(), m_target_color.g(), fraction),
                              blend(m_current_color.b(), m_target_color.b(), fraction),
                              blend(m_current_color.a(), m_target_color.a(), fraction)));
}

void Vesk2BossBKNode::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    if (m_running) {
        m_transition_timer.stop();
        m_running = false;
    }
}

void Vesk2BossBKNode::setLightningsVisible(bool visible)
{
    for (lyr::Sprite2D* sprite : m_lightning) {
        sprite->setVisible(visible);
    }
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

// Returns a reference, so the fallback has to be an object that outlives the call, not a
// temporary.
const lyr::Point2D& Vesk2BossBKNode::skyMoveVector() const
{
    return m_sky_circulation ? m_sky_circulation->moveVector() : NoMoveVector;
}

void Vesk2BossBKNode::setSkyMoveVector(const lyr::Point2D& vector)
{
    if (m_sky_circulation) {
        m_sky_circulation->setMoveVector(vector);
    }
}

const lyr::Point2D& Vesk2BossBKNode::hieroglyphsMoveVector() const
{
    return m_hieroglyphs ? m_hieroglyphs->moveVector() : NoMoveVector;
}

void Vesk2BossBKNode::setHieroglyphsMoveVector(const lyr::Point2D& vector)
{
    if (m_hieroglyphs) {
        m_hieroglyphs->setMoveVector(vector);
    }
}

void Vesk2BossBKNode::setNodeColors(const lyr::AColor& color) const
{
    // The constructor makes these two and no setter replaces them, so only the parts handed in
    // later need a null check.
    m_ground->setColor(color);
    m_pyramid->setColor(color);
    if (m_sky) {
        m_sky->setColor(color);
    }
    if (m_hieroglyphs) {
        m_hieroglyphs->setColor(color);
    }
}

void Vesk2BossBKNode::setColorImmediately(const lyr::AColor& color)
{
    m_current_color = color;
    m_target_color = color;
    setNodeColors(color);
}

void Vesk2BossBKNode::transitionToColor(const lyr::AColor& color)
{
    if (m_running) {
        // Leaves the timer alone, so repeating the same request every frame does not hold the fade
        // at its start.
        if (color == m_target_color) {
            return;
        }
        m_target_color = color;
        m_transition_timer.stop();
        // The new fade starts from the blend shown so far.
        m_current_color = m_ground->color();
        // The new fade gets the full transition time again: redirected halfway from 0 to 200, it
        // runs from about 100 to the new target.
        startTransition();
        return;
    }
    if (color == m_current_color) {
        return;
    }
    m_target_color = color;
    startTransition();
}

void Vesk2BossBKNode::startTransition()
{
    m_transition_timer.start();
    m_running = true;
}

// Out of line: a test reroutes both with the linker's --wrap.
void Vesk2BossBKNode::pause()
{
    // `m_running` stays set during a pause; `resume` depends on it to know that there is a fade to
    // continue.
    if (scene() && m_running) {
        m_transition_timer.pause();
    }
}

void Vesk2BossBKNode::resume()
{
    if (scene() && m_running) {
        m_transition_timer.resume();
    }
}

} // namespace sfx
