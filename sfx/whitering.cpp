/*
 * Moves four bars as the sides of a growing frame. The constructor creates the sprites, addToScene
 * lists them, setup puts them on the starting square, and animate turns a time into four side
 * positions that place converts into bar areas. The caller owns the clock; the ring only holds a
 * reference to each sprite until its destructor.
 */
#include "sfx/whitering.h"

#include "core/color.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace sfx
{

namespace
{

struct Screen
{
    double width, height;
};

Screen screenOf(lyr::Renderer* renderer)
{
    // Without a renderer the window counts as 0 by 0, so the bars collapse to a point at first.
    if (!renderer) {
        return {0, 0};
    }
    return {static_cast<double>(renderer->settings()->width()), static_cast<double>(renderer->settings()->height())};
}

} // namespace

WhiteRing::WhiteRing(lyr::Renderer* renderer) : m_renderer(renderer)
{
    for (lyr::Sprite2D*& sprite : m_sprites) {
        sprite = new lyr::Sprite2D();
        sprite->setTreeName(renderer, "");
        sprite->set("white");
        sprite->setColor(lyr::AColor(255, 255, 255, 0));
        sprite->addRef();
    }
}

WhiteRing::~WhiteRing()
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->delRef();
    }
}

void WhiteRing::addToScene(lyr::Scene* scene) const
{
    if (!scene) {
        return;
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setScene(scene);
        sprite->rendererChanged();
        scene->addNode(sprite);
    }
}

// The four values are the centre lines of the sides and h is half the thickness. Each bar reaches
// h past the corners, so neighbours overlap and the corners are filled.
void WhiteRing::place(double left, double right, double bottom, double top, double h) const
{
    m_sprites[0]->setArea(lyr::Rect2D(left - h, top - h, right + h, top + h));
    m_sprites[1]->setArea(lyr::Rect2D(left - h, bottom - h, right + h, bottom + h));
    m_sprites[2]->setArea(lyr::Rect2D(left - h, bottom - h, left + h, top + h));
    m_sprites[3]->setArea(lyr::Rect2D(right - h, bottom - h, right + h, top + h));
}

void WhiteRing::setup() const
{
    const Screen screen = screenOf(m_renderer);
    const double cx = screen.width / 2;
    const double cy = screen.height / 2;
    const double h = m_width_ratio * cx / 2;
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setArea(lyr::Rect2D(cx - h, cy - h, cx + h, cy + h));
    }
}

void WhiteRing::animate(double t) const
{
    // Avoids the division by the duration; the bars then stay where setup put them.
    if (std::fabs(m_duration) < 1e-6) {
        return;
    }
    if (t >= m_duration) {
        hide();
        return;
    }
    const Screen screen = screenOf(m_renderer);
    const double cx = screen.width / 2;
    const double cy = screen.height / 2;
    const double b = m_width_ratio * cx;
    const double h = b / 2;
    const double m = m_middle_way_ratio;
    const double p = t / m_duration;
    // Half a circle over p: 0 at the start, 1 at half time, 0 at the end, steep at both ends and
    // flat in the middle. At p = 0.1 it is 2 * sqrt(0.09) = 0.6. t must not be negative, or the
    // root is undefined.
    const double root = 2 * std::sqrt(p * (1 - p));
    if (p < 0.5) {
        const double s = root * m;
        place(cx * (1 - s), cx * (1 + s), cy * (1 - s), cy * (1 + s), h);
        return;
    }
    // Runs from 0 to 1 in the second half, blending each side from its middle position, where the
    // first half ended, to one beyond the window. At p = 0.9 it is 0.4.
    const double q = 1 - root;
    const double top = cy * (1 + m) + q * (screen.height + b + 10 - cy * (1 + m));
    const double bottom = cy * (1 - m) + q * (-b - cy * (1 - m));
    const double left = cx * (1 - m) + q * (-b - cx * (1 - m));
    const double right = cx * (1 + m) + q * (screen.width + b - cx * (1 + m));
    place(left, right, bottom, top, h);
}

void WhiteRing::hide() const
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setVisible(false);
    }
}

} // namespace sfx
