/*
 * Flies a pool of ball sprites along random wobbling paths through a 3D space that is projected
 * onto the screen. buildCoordinateCaches comes first, since initMovementProperties takes the ball
 * size and the resting frame from it; start then lists the sprites in the scene and adds process
 * to the pipeline. Each process call moves or ends the running flights, then launches resting
 * balls. A path point is turned into a place, a size and a texture frame on its way to the sprite.
 * m_sprites and m_states share their indices, and m_in_flight counts the launched balls.
 */
#include "sfx/movingtransparentballs.h"

#include "game/natives/treelookup.h"
#include "p2d/vectorgeometry.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "sfx/uniformdraws.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace sfx
{

namespace
{

// Stands for "no frame found". The lookups return it by reference, so it has to outlive their
// calls.
const lyr::Rect2D zeroRect{};

/// The value truncated towards zero as an int; out-of-range values saturate and NaN gives 0.
int toBucket(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // values outside the int range.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

int clampBucket(int value, const lyr::Pair<int, int>& range)
{
    return std::min(std::max(value, range.first), range.second);
}

/// v - floor(v).
double frac(double v)
{
    return v - std::floor(v);
}

/// 2π frac(t / (period ms)); 0 for a period within 1e-6 of 0.
double wobbleAngle(double t, double periodSeconds)
{
    if (lyr::is_fuzzy_zero(periodSeconds)) {
        return 0.0;
    }
    // t is in milliseconds and the period in seconds: t = 5000 with a period of 2 is 2.5 rounds,
    // which gives half a turn.
    return 2.0 * std::numbers::pi * frac(t / (periodSeconds * 1000.0));
}

/// Whether the scene lists the node.
bool lists(const lyr::Scene* scene, lyr::SceneNode* node)
{
    const auto& nodes = scene->objects();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

std::uint32_t seedFrom(random_device& device)
{
    return device();
}

} // namespace

// The bucket limits start crossed, so the first bucket found replaces both. The engine is seeded
// from m_device, which therefore has to be declared ahead of it, as members are built in
// declaration order.
MovingTransparentBalls::MovingTransparentBalls()
    : m_smallest_x_bucket(INT_MAX), m_largest_x_bucket(INT_MIN), m_engine(seedFrom(m_device))
{
}

MovingTransparentBalls::~MovingTransparentBalls()
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->delRef();
    }
    m_sprites.clear();
    m_states.clear();
    m_frame_cache.clear();
    m_y_ranges.clear();
    m_z_ranges.clear();
}

const lyr::String& MovingTransparentBalls::textureName()
{
    static const lyr::String name("background1_balls/texture");
    return name;
}

double MovingTransparentBalls::parseDoubleFrom(const lyr::String& text, unsigned int position)
{
    const std::size_t size = text.size();
    if (position >= size) {
        return 0.0;
    }
    std::size_t end = position;
    const char* chars = text.c_str();
    while (end < size && (chars[end] == '-' || chars[end] == '.' || (chars[end] >= '0' && chars[end] <= '9'))) {
        ++end;
    }
    if (end == position) {
        return 0.0;
    }
    return lyr::String::toDouble(lyr::String(chars + position, end - position));
}

void MovingTransparentBalls::buildCoordinateCaches(lyr::Renderer* renderer, const lyr::String& folderName)
{
    // A filled cache is kept, so later calls do nothing, even with another folder name. A folder
    // that was not found leaves the cache empty, and the next call tries again.
    if (!m_frame_cache.empty()) {
        return;
    }
    m_frame_cache.clear();
    m_y_ranges.clear();
    m_z_ranges.clear();
    m_smallest_x_bucket = INT_MAX;
    m_largest_x_bucket = INT_MIN;

    lyr::resource::Folder* folder = game::natives::findFolder(renderer, folderName);
    if (folder) {
        for (auto it = folder->resourceListBegin(); it != folder->resourceListEnd(); ++it) {
            lyr::resource::Resource* resource = it->second;
            if (!resource || !resource->isInstanceOf("lyr::Sprite2D::Options")) {
                continue;
            }
            const auto* options = static_cast<const lyr::Sprite2D::Options*>(resource);
            // Each options resource overwrites the size, so the last one read decides it for all
            // balls.
            m_basic_size = lyr::Size2D(options->Rectangle.width(), options->Rectangle.height());

            const lyr::String& name = it->first;
            // The first occurrence of the letter counts, so a resource name must not hold x, y or
            // z ahead of that coordinate. A missing letter gives 0.
            const auto coordinate = [&name](char letter) {
                const std::size_t at = name.find(letter);
                return at == lyr::String::npos ? 0.0 : parseDoubleFrom(name, static_cast<unsigned int>(at + 1));
            };
            // x is truncated while z is rounded up: x250 falls in bucket 2, and z120 gives 1.2 and
            // falls in bucket 2 as well.
            const int xb = toBucket(coordinate('x') / 100.0);
            const int yb = toBucket(coordinate('y') / 200.0);
            const int zb = toBucket(std::ceil(coordinate('z') / 100.0));

            // The hash hands out defaults without inserting: the inner levels are made here.
            if (!m_frame_cache.contains(xb)) {
                m_frame_cache.insert(xb, YCache());
            }
            YCache& ys = m_frame_cache.find(xb)->second;
            if (!ys.contains(yb)) {
                ys.insert(yb, ZCache());
            }
            ys.find(yb)->second.insert(zb, options->TextureRectangle);
        }
    }

    // The ranges are taken once all frames are in. Each x bucket gets its own y range and each x
    // and y pair its own z range, because the frames need not fill a regular grid.
    for (const auto& [xb, ys] : m_frame_cache) {
        Range yRange{INT_MAX, INT_MIN};
        lyr::Hash<int, Range> zRangesOfX;
        for (const auto& [yb, zs] : ys) {
            Range zRange{INT_MAX, INT_MIN};
            for (const auto& entry : zs) {
                zRange.first = std::min(zRange.first, entry.first);
                zRange.second = std::max(zRange.second, entry.first);
            }
            zRangesOfX.insert(yb, zRange);
            yRange.first = std::min(yRange.first, yb);
            yRange.second = std::max(yRange.second, yb);
        }
        m_z_ranges.insert(xb, std::move(zRangesOfX));
        m_y_ranges.insert(xb, yRange);
        m_smallest_x_bucket = std::min(m_smallest_x_bucket, xb);
        m_largest_x_bucket = std::max(m_largest_x_bucket, xb);
    }
}

const lyr::Rect2D& MovingTransparentBalls::fetchTexCoords(double x, double y, double z)
{
    int xb = toBucket(x / 100.0);
    // The upper bound is applied last and so wins over the lower one. With buckets 0 to 4, x = 750
    // gives 7 and is cut to 4.
    xb = std::max(xb, std::max(0, m_smallest_x_bucket));
    xb = std::min(xb, m_largest_x_bucket);
    const auto xs = m_frame_cache.find(xb);
    if (xs == m_frame_cache.end()) {
        return zeroRect;
    }
    // The range belongs to the x bucket just found, so y is pulled to the nearest end that exists
    // there. Gaps inside a range are not closed: they end in zeroRect.
    const int yb = clampBucket(toBucket(y / 100.0), m_y_ranges[xb]);
    const auto ys = xs->second.find(yb);
    if (ys == xs->second.end()) {
        return zeroRect;
    }
    const int zb = clampBucket(toBucket(z / 100.0), m_z_ranges[xb][yb]);
    const auto zs = ys->second.find(zb);
    if (zs == ys->second.end()) {
        return zeroRect;
    }
    return zs->second;
}

const lyr::Rect2D& MovingTransparentBalls::frameFor(const lyr::Point3D& p)
{
    return m_frame_cache.empty() ? zeroRect : fetchTexCoords(p.x(), p.y(), p.z());
}

void MovingTransparentBalls::setPivotPoints(const lyr::Point2D& xPivot, const lyr::Point2D& centre,
                                            const lyr::Point2D& yPivot, double horizonHeight)
{
    m_x_pivot = xPivot;
    m_centre = centre;
    m_y_pivot = yPivot;
    m_horizon_height = horizonHeight;
}

void MovingTransparentBalls::setCenterMaxValues(double mx, double my, double mz)
{
    // All three are divisors in the projection, so a value near zero becomes 1.
    m_mx = lyr::is_fuzzy_zero(mx) ? 1.0 : mx;
    m_my = lyr::is_fuzzy_zero(my) ? 1.0 : my;
    m_mz = lyr::is_fuzzy_zero(mz) ? 1.0 : mz;
}

void MovingTransparentBalls::setGateLimit(double gx, double gy, double gz)
{
    // getRandomTrajectory reads these at the next launch; balls already in flight keep their
    // paths.
    m_gx = gx;
    m_gy = gy;
    m_gz = gz;
}

void MovingTransparentBalls::setSpawnLimits(unsigned int limit, double respawnWait)
{
    m_spawn_limit = limit;
    m_respawn_wait = respawnWait;
}

// The origin lands on the centre, x = -m_mx on the x pivot, y = m_my on the y pivot, and z = m_mz
// at the horizon height. With a centre of (400, 300), an x pivot of (100, 500) and m_mx = 10, the
// point (-10, 0, 0) gives x = 400 - 300 = 100 and y = 300 + 200 = 500.
lyr::Point2D MovingTransparentBalls::toGlobalCoordinates(const lyr::Point3D& p) const
{
    const double cx = m_centre.x();
    const double cy = m_centre.y();
    const double x = cx + p.x() * (cx - m_x_pivot.x()) / m_mx + p.y() * (m_y_pivot.x() - cx) / m_my;
    const double y = cy + p.x() * (cy - m_x_pivot.y()) / m_mx + p.y() * (m_y_pivot.y() - cy) / m_my +
                     p.z() * (m_horizon_height - cy) / m_mz;
    return {x, y};
}

lyr::Size2D MovingTransparentBalls::getSizeForPoint(const lyr::Point3D& p) const
{
    const double depth = m_horizon_height - m_centre.y();
    if (lyr::is_fuzzy_zero(depth)) {
        return m_basic_size;
    }
    // The factor m_mz / depth turns a screen height into z units, the reverse of the z term in
    // toGlobalCoordinates. When both pivots have the same y, the eye projects to half of the
    // horizon height.
    const double ze = (0.5 * m_horizon_height - (2.0 * m_x_pivot.y() - m_centre.y())) * m_mz / depth;
    const lyr::Point3D eye(-m_mx, m_my, ze);
    const double r = eye.distance(lyr::Point3D());
    if (lyr::is_fuzzy_zero(r)) {
        return m_basic_size;
    }
    // The size falls in a straight line with the distance from the eye: full at the eye, half at
    // the distance of the origin and 0 at twice that distance.
    const double f = 1.0 - 0.5 * p.distance(eye) / r;
    return {m_basic_size.width * f, m_basic_size.height * f};
}

void MovingTransparentBalls::initMovementProperties(lyr::Renderer* renderer, double minDuration, double maxDuration,
                                                    double minPeriod, double maxPeriod, unsigned int maxWobbles,
                                                    unsigned int ballCount, unsigned int maxSides)
{
    m_min_duration = minDuration;
    m_max_duration = maxDuration;
    m_min_period = minPeriod;
    m_max_period = maxPeriod;
    m_max_wobbles = maxWobbles;
    m_ball_count = ballCount;
    m_max_sides = maxSides;
    // Flights under way are dropped: the loop below puts every ball to rest.
    m_in_flight = 0;

    while (m_states.size() > m_ball_count) {
        // Hidden first: a scene that lists it keeps it.
        m_sprites.back()->setVisible(false);
        m_sprites.back()->delRef();
        m_sprites.pop_back();
        m_states.pop_back();
    }
    while (m_states.size() < m_ball_count) {
        auto* sprite = new lyr::Sprite2D();
        sprite->addRef();
        m_sprites.push_back(sprite);
        m_states.emplace_back();
    }

    const double w = m_basic_size.width;
    const double h = m_basic_size.height;
    // A rectangle of the ball's size around (-2w, -2w): for 100 by 80 it spans -250 to -150 across
    // and -240 to -160 down.
    const lyr::Rect2D offScreen(-2.0 * w - w / 2, -2.0 * w - h / 2, -2.0 * w + w / 2, -2.0 * w + h / 2);
    const lyr::Rect2D& frame = m_frame_cache.empty() ? zeroRect : fetchTexCoords(0, 0, 0);
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        lyr::Sprite2D* sprite = m_sprites[i];
        // The texture a sprite found in an earlier level may have left with that level's tree.
        sprite->resetTextureAndOptions();
        sprite->setTreeName(renderer, "");
        sprite->setTexureName(textureName());
        sprite->setTextureCoordinates(frame);
        sprite->setAngle(0);
        sprite->setArea(offScreen);
        sprite->setVisible(false);
        // The rest time counts from now, so the first launch has to wait for the respawn wait too.
        m_states[i].flightFinished = true;
        m_states[i].timer.start();
    }
}

// Reaches only the sprites that exist now, so sprites added by a later initMovementProperties need
// another call.
void MovingTransparentBalls::setSpriteColors(const lyr::AColor& colour)
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setColor(colour);
    }
}

void MovingTransparentBalls::reset()
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->resetTextureAndOptions();
    }
}

void MovingTransparentBalls::start(lyr::Scene* scene, lyr::pipeline::Pipeline* pipeline)
{
    if (scene) {
        m_started_in_scene = true;
        // process checks this token and does nothing more once the scene is gone. A start without
        // a scene leaves the check as it was.
        m_scene_alive = scene->liveness();
        for (lyr::Sprite2D* sprite : m_sprites) {
            // Found again by name in the trees of now.
            sprite->resetTextureAndOptions();
            sprite->setScene(scene);
            // Each level entry starts the balls again: list a sprite once per scene.
            if (!lists(scene, sprite)) {
                scene->addNode(sprite);
            }
        }
    }
    if (!pipeline) {
        return;
    }
    // The stored step may have been freed and its address used again, so it is compared but not
    // read through until the pipeline lists that address, and the serial then tells whether it is
    // the same step. This keeps a second start from running process twice per pass.
    if (pipeline == m_step_pipeline && m_step) {
        for (const lyr::pipeline::Step* step : pipeline->userSteps()) {
            if (step == m_step && step->serial() == m_step_serial) {
                return;
            }
        }
    }
    // The pipeline owns the step; the step holds a plain pointer to the balls.
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeMethodCall(this, &MovingTransparentBalls::process));
    step->setSource(lyr::pipeline::SS_User);
    m_step_pipeline = pipeline;
    m_step = step;
    m_step_serial = step->serial();
    pipeline->insertStep(lyr::pipeline::PIT_End, step);
}

// Each of these differences and sizes ends up as a divisor in getRandomTrajectory or the
// projection, so no path is drawn while one of them is near zero.
bool MovingTransparentBalls::canLaunch() const
{
    return lyr::non_fuzzy_zero(m_horizon_height - m_centre.y()) && lyr::non_fuzzy_zero(m_mx) &&
           lyr::non_fuzzy_zero(m_my) && lyr::non_fuzzy_zero(m_mz) &&
           lyr::non_fuzzy_zero(m_centre.x() - m_x_pivot.x()) && lyr::non_fuzzy_zero(m_y_pivot.x() - m_centre.x());
}

void MovingTransparentBalls::process()
{
    if (m_started_in_scene && m_scene_alive.expired()) {
        return;
    }
    // Flights end before launches are tried, so a ball that lands frees its place for another one
    // in the same call.
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        BallState& state = m_states[i];
        if (state.flightFinished) {
            continue;
        }
        state.timer.stop();
        const double t = state.timer.elapsed();
        if (t >= state.trajectory.duration * 1000.0) {
            state.flightFinished = true;
            state.timer.start();
            m_sprites[i]->setVisible(false);
            if (m_in_flight > 0) {
                --m_in_flight;
            }
        } else {
            setSpriteStateFromTrajectory(m_sprites[i], state, t);
        }
    }

    if (!canLaunch()) {
        return;
    }
    const double wait = m_respawn_wait * 1000.0;
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        // Balls with a lower index are asked first, and the limit ends the round for the rest.
        if (m_in_flight >= m_spawn_limit) {
            break;
        }
        BallState& state = m_states[i];
        if (!state.flightFinished) {
            continue;
        }
        state.timer.stop();
        const double e = state.timer.elapsed();
        if (e < wait) {
            continue;
        }
        // A percentage that grows with the rest time: with a wait of 2000, 3000 gives 25 and 6000
        // gives 100. The draw is repeated on each call. With no wait and no elapsed time this is
        // NaN, which fails the test below, so the ball tries again on the next call.
        const double chance = 50.0 * (e - wait) / wait;
        const double r = drawBetween(m_engine, 0.0, 100.0);
        if (!(chance > r)) {
            continue;
        }
        state.trajectory = getRandomTrajectory();
        state.flightFinished = false;
        state.timer.start();
        // The sprite is placed at the start of its path before it is shown, so it does not flash
        // at its old place.
        setSpriteStateFromTrajectory(m_sprites[i], state, 0.0);
        if (state.flightFinished) {
            // Over at its launch (no duration): it rests again at once, and never counts as in flight.
            state.timer.start();
            m_sprites[i]->setVisible(false);
            continue;
        }
        m_sprites[i]->setVisible(true);
        ++m_in_flight;
    }
}

MovingTransparentBalls::Trajectory MovingTransparentBalls::getRandomTrajectory()
{
    Trajectory trajectory;
    const unsigned int n = std::uniform_int_distribution<unsigned int>(0, m_max_wobbles)(m_engine);
    const double rMax = std::max(m_basic_size.width, m_basic_size.height) / 2.0;
    // Half of the larger side plus all wobble radii, the farthest the ball can reach from its
    // straight path; the end points use it as their margin.
    double extent = rMax;
    trajectory.polarPeriods.reserve(n);
    trajectory.azimuthPeriods.reserve(n);
    trajectory.sideCounts.reserve(n);
    trajectory.radii.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        trajectory.azimuthPeriods.push_back(drawBetween(m_engine, m_min_period, m_max_period));
        trajectory.polarPeriods.push_back(drawBetween(m_engine, m_min_period, m_max_period));
        trajectory.sideCounts.push_back(std::uniform_int_distribution<unsigned int>(0, m_max_sides)(m_engine));
        const double radius = drawBetween(m_engine, 0.0, rMax);
        trajectory.radii.push_back(radius);
        extent += radius;
    }
    trajectory.duration = drawBetween(m_engine, m_min_duration, m_max_duration);
    // One draw picks both shape and direction: 2, 3 and 4 give the high path, 0 and 1 the low one,
    // and even values run from right to left. 3 is thus a high path from left to right.
    const int s = std::uniform_int_distribution<int>(0, 4)(m_engine);

    const double cx = m_centre.x();
    const double cy = m_centre.y();
    const double h = m_horizon_height;
    // Pixels per unit of z, with the sign of the screen direction; dividing by it turns a screen
    // distance into z.
    const double k = (h - cy) / m_mz;
    lyr::Point3D left;
    lyr::Point3D right;
    if (s >= 2) {
        const double zHigh = m_mz + extent / k;
        const double za = drawBetween(m_engine, m_gz, zHigh);
        const double zb = drawBetween(m_engine, m_gz, zHigh);
        const double ya = drawBetween(m_engine, -m_my - 2.0 * extent / k, -m_my);
        const double kx = (cx - m_x_pivot.x()) / m_mz;
        const double xb = drawBetween(m_engine, m_mx + extent / kx, m_mx + 2.0 * extent / kx);
        const double yb = drawBetween(m_engine, m_my, m_my + 2.0 * extent / k);
        left = lyr::Point3D(-m_mx, ya, za);
        right = lyr::Point3D(xb, yb, zb);
    } else {
        // Puts the left end one extent to the left of the x pivot: with extent 60, m_my = 10 and
        // 300 pixels between centre and y pivot, yL is -2, and -2 * 300 / 10 is -60.
        const double yL = -extent * m_my / (m_y_pivot.x() - cx);
        const double gL = m_x_pivot.y() + yL * (m_y_pivot.y() - cy) / m_my;
        // gL is the screen height of that end at z = 0, so these bounds let it land between one
        // extent beyond screen height 0 and one extent beyond the horizon height.
        const double zL = drawBetween(m_engine, (-gL - extent) / k, (h + extent - gL) / k);
        const double gR = toGlobalCoordinates(lyr::Point3D(m_mx + m_gx, m_my, 0)).y();
        const double zR = drawBetween(m_engine, (-gR - extent) / k, (h + extent - gR) / k);
        left = lyr::Point3D(-m_mx, yL, zL);
        right = lyr::Point3D(m_mx + m_gx, m_my, zR);
    }
    if (s % 2 == 0) {
        trajectory.start = right;
        trajectory.end = left;
    } else {
        trajectory.start = left;
        trajectory.end = right;
    }
    return trajectory;
}

lyr::Point3D MovingTransparentBalls::getPointFromTrajectory(const Trajectory& trajectory, double t,
                                                            bool& finished) const
{
    const double total = trajectory.duration * 1000.0;
    finished = t >= total;
    // A duration of zero would make the division by total below meaningless.
    if (lyr::is_fuzzy_zero(trajectory.duration)) {
        // No flight: it is over where it ends.
        finished = true;
        return trajectory.end;
    }
    t = std::min(t, total);
    lyr::Point3D point = trajectory.start + (trajectory.end - trajectory.start) * (t / total);

    const std::size_t wobbles = trajectory.radii.size();
    // At t = 0 both angles are 0, so each wobble adds its full radius to z: radii of 5 and 8 start
    // the ball 13 from the path's start point.
    for (std::size_t i = 0; i < wobbles; ++i) {
        const double theta = i < trajectory.polarPeriods.size() ? wobbleAngle(t, trajectory.polarPeriods[i]) : 0.0;
        const double phi = i < trajectory.azimuthPeriods.size() ? wobbleAngle(t, trajectory.azimuthPeriods[i]) : 0.0;
        const unsigned int sides = i < trajectory.sideCounts.size() ? trajectory.sideCounts[i] : 0;
        const double radius = trajectory.radii[i];
        double r = radius;
        // Three or more sides replace the circle by a polygon: r becomes the distance to the edge
        // that the direction phi meets. With 4 sides and phi at an eighth of a turn, j is 0, the
        // edge runs from (radius, 0) to (0, radius), and r is about 0.707 of the radius.
        if (sides > 2 && lyr::non_fuzzy_zero(radius)) {
            const double step = 2.0 * std::numbers::pi / sides;
            unsigned int j = static_cast<unsigned int>(std::floor(phi / step));
            // Rounding can lift phi / step to the number of sides just before a full turn; that
            // sector is the first one again.
            if (j >= sides) {
                j = 0;
            }
            const lyr::Point2D a(radius * std::cos(j * step), radius * std::sin(j * step));
            const lyr::Point2D b(radius * std::cos((j + 1) * step), radius * std::sin((j + 1) * step));
            const lyr::p2d::InfiniteLine edge = lyr::p2d::InfiniteLine::fromCutter({a, b});
            const lyr::p2d::InfiniteLine ray =
                lyr::p2d::InfiniteLine::appliedVector(lyr::Point2D(0, 0), lyr::Point2D(std::cos(phi), std::sin(phi)));
            const lyr::Maybe<lyr::Point2D> crossing = edge.intersection(ray);
            if (!crossing.exists()) {
                continue;
            }
            r = crossing.value().distance(lyr::Point2D(0, 0));
        }
        const double along = r * std::cos(phi) * std::sin(theta);
        point += lyr::Point3D(along, along, r * std::cos(theta));
    }
    return point;
}

// The end of the flight is reported through state.flightFinished, which the launch in process
// reads right after the call. Visibility, the timer and m_in_flight are left to the caller.
void MovingTransparentBalls::setSpriteStateFromTrajectory(lyr::Sprite2D* sprite, BallState& state, double t)
{
    const lyr::Point3D p = getPointFromTrajectory(state.trajectory, t, state.flightFinished);
    const lyr::Size2D size = getSizeForPoint(p);
    const lyr::Point2D centre = toGlobalCoordinates(p);
    sprite->setTextureCoordinates(frameFor(p));
    const double w = size.width / 2;
    const double h = size.height / 2;
    sprite->setArea(lyr::Rect2D(centre.x() - w, centre.y() - h, centre.x() + w, centre.y() + h));
}

} // namespace sfx
