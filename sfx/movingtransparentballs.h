// Stand-in until subsystem 20: the background balls of a level, keeping the settings scripts give them; start appends its process to the pipeline, but it makes no ball and moves nothing.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
class Scene;
namespace pipeline
{
class Pipeline;
}
} // namespace lyr

namespace sfx
{

/// Transparent balls drifting through a gate in a level's background. Reference counted.
class MovingTransparentBalls : public lyr::RefCountable
{
public:
    MovingTransparentBalls();
    ~MovingTransparentBalls() override;

    /// Indexes the folder's frames by the numbers in their names.
    void buildCoordinateCaches(lyr::Renderer* renderer, const lyr::String& folder);
    /// Builds the ball sprites and trajectories.
    void initMovementProperties(lyr::Renderer* renderer, double value1, double value2, double value3, double value4,
                                unsigned int count1, unsigned int count2, unsigned int count3);
    void setPivotPoints(const lyr::Point2D& point1, const lyr::Point2D& point2, const lyr::Point2D& point3,
                        double value);
    void setCenterMaxValues(double value1, double value2, double value3);
    void setGateLimit(double value1, double value2, double value3);
    /// The most balls in flight and the wait before a new one.
    void setSpawnLimits(unsigned int count, double wait);
    void setSpriteColors(const lyr::AColor& color) { m_color = color; }
    void reset();
    /// Adds every ball sprite to the scene and appends to the pipeline a process that moves them.
    void start(lyr::Scene* scene, lyr::pipeline::Pipeline* pipeline);
    /// One frame of the balls: what the process that start appends calls.
    void process();

    const lyr::String& folder() const { return m_folder; }
    const lyr::AColor& color() const { return m_color; }
    unsigned int spawnLimit() const { return m_spawn_count; }
    double spawnWait() const { return m_spawn_wait; }
    const lyr::Vector<double>& movementValues() const { return m_movement_values; }
    const lyr::Vector<unsigned int>& movementCounts() const { return m_movement_counts; }
    const lyr::Vector<lyr::Point2D>& pivotPoints() const { return m_pivot_points; }
    double pivotValue() const { return m_pivot_value; }
    const lyr::Vector<double>& centerMaxValues() const { return m_center_max_values; }
    const lyr::Vector<double>& gateLimit() const { return m_gate_limit; }

private:
    lyr::String m_folder;
    lyr::AColor m_color;
    unsigned int m_spawn_count = 0;
    double m_spawn_wait = 0.0;
    lyr::Vector<double> m_movement_values;
    lyr::Vector<unsigned int> m_movement_counts;
    lyr::Vector<lyr::Point2D> m_pivot_points;
    double m_pivot_value = 0.0;
    lyr::Vector<double> m_center_max_values;
    lyr::Vector<double> m_gate_limit;
};

} // namespace sfx
