// Stand-in until subsystem 20: one white ring's duration and ratios, kept as given; it draws nothing.
#pragma once

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace sfx
{

/// A square frame of four white bars that grows from the centre of the screen and leaves it.
class WhiteRing
{
public:
    explicit WhiteRing(lyr::Renderer* renderer);
    WhiteRing(const WhiteRing&) = delete;
    WhiteRing& operator=(const WhiteRing&) = delete;
    ~WhiteRing();

    void setMiddleWayRatio(double ratio) { m_middle_way_ratio = ratio; }
    void setDuration(double duration) { m_duration = duration; }
    void setWidthRatio(double ratio) { m_width_ratio = ratio; }
    double middleWayRatio() const { return m_middle_way_ratio; }
    double duration() const { return m_duration; }
    double widthRatio() const { return m_width_ratio; }

    void addToScene(lyr::Scene* scene) const;
    /// Places the bars on the starting square.
    void setup() const;
    /// Places the bars for the time t, ms.
    void animate(double t) const;
    void hide() const;
    /// True when t is at least the duration.
    bool finished(double t) const { return t >= m_duration; }

private:
    lyr::Renderer* m_renderer;
    double m_middle_way_ratio = 0.0;
    double m_duration = 0.0;
    double m_width_ratio = 0.0;
};

} // namespace sfx
