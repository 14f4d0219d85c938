#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "game/gamehelpers.h"
#include "threads/timer.h"

#include <cstdint>
#include <memory>
#include <random>

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
namespace pipeline
{
class Pipeline;
class Step;
} // namespace pipeline
} // namespace lyr

namespace sfx
{

/// Translucent balls drifting through a level's background on pseudo-3D paths. A fixed affine projection (three
/// pivot points and a horizon height) maps a ball's 3D point to the screen; its size shrinks with the distance from
/// an eye point, and its picture comes from a folder of frames whose names carry the 3D point they were drawn at
/// ("x{X}y{Y}z{Z}"). Each ball flies a random straight run with circular or polygonal wobbles on top, rests, and is
/// launched again after the respawn wait with a chance that grows. Durations and periods are in seconds, timers in
/// milliseconds. Plain timers: the balls keep flying during a pause.
class MovingTransparentBalls : public lyr::RefCountable
{
public:
    struct Trajectory
    {
        lyr::Point3D start;
        lyr::Point3D end;
        double duration = 0.0;
        lyr::Vector<double> polarPeriods;
        lyr::Vector<double> azimuthPeriods;
        /// 2 or fewer: a circle.
        lyr::Vector<unsigned int> sideCounts;
        /// One per wobble: their number is the number of wobbles.
        lyr::Vector<double> radii;
    };

    struct BallState
    {
        Trajectory trajectory;
        /// The flight time while flying, the rest time while resting.
        lyr::Timer timer;
        bool flightFinished = true;
    };

    using ZCache = lyr::Hash<int, lyr::Rect2D>;
    using YCache = lyr::Hash<int, ZCache>;
    using FrameCache = lyr::Hash<int, YCache>;
    using Range = lyr::Pair<int, int>;

    MovingTransparentBalls();
    ~MovingTransparentBalls() override;
    MovingTransparentBalls(const MovingTransparentBalls&) = delete;
    MovingTransparentBalls& operator=(const MovingTransparentBalls&) = delete;

    /// Indexes the folder's sprite options by the numbers in their names, once: a later call changes nothing
    /// unless the earlier one found no frames. The folder is looked up in the default tree, then its subtrees.
    void buildCoordinateCaches(lyr::Renderer* renderer, const lyr::String& folder);
    /// The number made of the '-', '.' and digits from the position on; 0 when none parses or past the end.
    static double parseDoubleFrom(const lyr::String& text, unsigned int position);
    /// The frame's texture rectangle for a 3D point, the buckets clamped to the cached ranges; the shared zero
    /// rectangle when a bucket is missing.
    const lyr::Rect2D& fetchTexCoords(double x, double y, double z);
    const lyr::Size2D& fetchBasicSize() const { return m_basic_size; }
    /// "background1_balls/texture".
    static const lyr::String& textureName();

    /// The centre comes second, the y pivot third.
    void setPivotPoints(const lyr::Point2D& xPivot, const lyr::Point2D& centre, const lyr::Point2D& yPivot,
                        double horizonHeight);
    /// A value within 1e-6 of 0 is stored as 1.
    void setCenterMaxValues(double mx, double my, double mz);
    void setGateLimit(double gx, double gy, double gz);
    void setSpawnLimits(unsigned int limit, double respawnWait);

    lyr::Point2D toGlobalCoordinates(const lyr::Point3D& p) const;
    /// The basic size scaled by 1 - d / (2 |E|), d the distance to the eye E; not clamped.
    lyr::Size2D getSizeForPoint(const lyr::Point3D& p) const;

    /// Stores the ranges and counts, then makes or drops sprites to the ball count and puts every ball to rest,
    /// hidden off screen, its rest counting from now.
    void initMovementProperties(lyr::Renderer* renderer, double minDuration, double maxDuration, double minPeriod,
                                double maxPeriod, unsigned int maxWobbles, unsigned int ballCount,
                                unsigned int maxSides);
    void setSpriteColors(const lyr::AColor& colour);
    /// Detaches every sprite's texture and options; the sprites find the named texture again on their next use.
    void reset();
    /// Hands the sprites the scene and lists them there (once per scene), and appends a user step calling
    /// process at the end of the pipeline unless the pipeline still holds the one appended before. Until the next
    /// start, process stands still once that scene is gone (the level was left and its trees may go with it).
    void start(lyr::Scene* scene, lyr::pipeline::Pipeline* pipeline);

    /// One frame: moves the balls in flight, ends the finished flights and launches resting balls; nothing once
    /// the scene of the last start is gone.
    void process();
    Trajectory getRandomTrajectory();
    /// The point t ms after the launch; finished tells whether t has reached the duration.
    lyr::Point3D getPointFromTrajectory(const Trajectory& trajectory, double t, bool& finished) const;
    /// Places the sprite for t ms into the state's flight and updates its flag.
    void setSpriteStateFromTrajectory(lyr::Sprite2D* sprite, BallState& state, double t);

    const FrameCache& frameCache() const { return m_frame_cache; }
    int smallestXBucket() const { return m_smallest_x_bucket; }
    int largestXBucket() const { return m_largest_x_bucket; }
    const lyr::Hash<int, Range>& yRanges() const { return m_y_ranges; }
    const lyr::Hash<int, lyr::Hash<int, Range>>& zRanges() const { return m_z_ranges; }
    const lyr::Point2D& xPivot() const { return m_x_pivot; }
    const lyr::Point2D& centre() const { return m_centre; }
    const lyr::Point2D& yPivot() const { return m_y_pivot; }
    double horizonHeight() const { return m_horizon_height; }
    lyr::Point3D centerMaxValues() const { return {m_mx, m_my, m_mz}; }
    lyr::Point3D gateLimit() const { return {m_gx, m_gy, m_gz}; }
    double minDuration() const { return m_min_duration; }
    double maxDuration() const { return m_max_duration; }
    double minPeriod() const { return m_min_period; }
    double maxPeriod() const { return m_max_period; }
    unsigned int maxWobbles() const { return m_max_wobbles; }
    unsigned int ballCount() const { return m_ball_count; }
    unsigned int maxSides() const { return m_max_sides; }
    unsigned int spawnLimit() const { return m_spawn_limit; }
    double respawnWait() const { return m_respawn_wait; }
    unsigned int inFlightCount() const { return m_in_flight; }
    const lyr::Vector<lyr::Sprite2D*>& sprites() const { return m_sprites; }
    const lyr::Vector<BallState>& ballStates() const { return m_states; }
    /// Benchmarks set flights up by hand.
    lyr::Vector<BallState>& ballStates() { return m_states; }
    /// The step start appended last (the pipeline may have deleted it since); null before the first start.
    const lyr::pipeline::Step* step() const { return m_step; }
    /// Tests and benchmarks seed it and compare the draws with an engine seeded alike.
    std::mt19937& engine() { return m_engine; }

private:
    /// Whether the projection, the size rule and the trajectory ranges divide by nothing near zero.
    bool canLaunch() const;
    const lyr::Rect2D& frameFor(const lyr::Point3D& p);

    FrameCache m_frame_cache;
    int m_smallest_x_bucket;
    int m_largest_x_bucket;
    lyr::Hash<int, Range> m_y_ranges;
    lyr::Hash<int, lyr::Hash<int, Range>> m_z_ranges;
    lyr::Size2D m_basic_size;
    lyr::Point2D m_x_pivot;
    lyr::Point2D m_centre;
    lyr::Point2D m_y_pivot;
    double m_horizon_height = 0.0;
    double m_mx = 0.0;
    double m_my = 0.0;
    double m_mz = 0.0;
    double m_gx = 0.0;
    double m_gy = 0.0;
    double m_gz = 0.0;
    random_device m_device;
    std::mt19937 m_engine;
    double m_min_duration = 0.0;
    double m_max_duration = 0.0;
    double m_min_period = 0.0;
    double m_max_period = 0.0;
    unsigned int m_max_wobbles = 0;
    unsigned int m_ball_count = 6;
    unsigned int m_max_sides = 6;
    unsigned int m_spawn_limit = 2;
    double m_respawn_wait = 3.0;
    unsigned int m_in_flight = 0;
    lyr::Vector<lyr::Sprite2D*> m_sprites;
    lyr::Vector<BallState> m_states;

    // The step start appended last, so that a later start on the same pipeline appends none.
    lyr::pipeline::Pipeline* m_step_pipeline = nullptr;
    lyr::pipeline::Step* m_step = nullptr;
    std::uint64_t m_step_serial = 0;
    // The scene of the last start that had one: once it is gone, so may be the texture the sprites link to.
    bool m_started_in_scene = false;
    std::weak_ptr<const void> m_scene_alive;
};

} // namespace sfx
