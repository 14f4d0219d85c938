#pragma once

#include "core/geometry2d.h"

#include <array>

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
} // namespace lyr

namespace sfx
{

/// A square frame of four white bars that starts as a small square at the centre of the window, grows fast, slows
/// to a halt at half time at the middle way ratio of the half-window, and speeds up again until it has left the
/// window. Bar 0 is the horizontal one at the larger y, 1 the one at the smaller y, 2 the vertical one at the
/// smaller x, 3 the one at the larger x.
class WhiteRing
{
public:
    /// Four sprites of the options "white" in the default tree, white and opaque.
    explicit WhiteRing(lyr::Renderer* renderer);
    WhiteRing(const WhiteRing&) = delete;
    WhiteRing& operator=(const WhiteRing&) = delete;
    ~WhiteRing();

    void setMiddleWayRatio(double ratio) { m_middle_way_ratio = ratio; }
    void setDuration(double duration) { m_duration = duration; }
    /// The bar thickness as a fraction of the half-window's width.
    void setWidthRatio(double ratio) { m_width_ratio = ratio; }
    double middleWayRatio() const { return m_middle_way_ratio; }
    double duration() const { return m_duration; }
    double widthRatio() const { return m_width_ratio; }

    /// Hands the bars the scene and lists them in it (queued while it draws).
    void addToScene(lyr::Scene* scene) const;
    /// Places the bars on the starting square.
    void setup() const;
    /// Places the bars for the time t, ms; hides them from the duration on. Never shows a hidden bar.
    void animate(double t) const;
    void hide() const;
    /// True when t is at least the duration.
    bool finished(double t) const { return t >= m_duration; }

    const std::array<lyr::Sprite2D*, 4>& bars() const { return m_sprites; }

private:
    void place(double left, double right, double bottom, double top, double half) const;

    std::array<lyr::Sprite2D*, 4> m_sprites{};
    double m_middle_way_ratio = 0.0;
    double m_duration = 0.0;
    double m_width_ratio = 0.0;
    lyr::Renderer* m_renderer;
};

} // namespace sfx
