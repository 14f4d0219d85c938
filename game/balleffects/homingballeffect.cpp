/*
 * Steers the ball toward the nearest target at evenly spaced moments and keeps a trail of
 * short-lived sparks behind it. The ball's frame step drives process, which sends the impulses and
 * adds sparks; render, driven by the scene, moves, draws and drops them, so the two share only the
 * spark list. Each clock is a saved offset plus a pausable timer, which lets a restored effect go
 * on where it stopped. The init methods supply the settings, which are not part of the saved
 * record, and after deserialize the timers run only once start is called.
 */
#include "game/balleffects/homingballeffect.h"

#include "game/ball.h"
#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/jsonwriter.h"
#include "game/savedresolution.h"

#include "db/jsonreaders.h"

#include "p2d/body.h"
#include "p2d/vectorgeometry.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>

namespace game::balleffects
{

namespace
{

constexpr double FullTurn = 6.283185307179586;

// A key that is not found, or whose value is no number, reads as 0, so an incomplete record
// restores as no progress instead of failing.
double savedNumber(const picojson::value& record, const char* key)
{
    const picojson::value* found = picojson::get_property(record, key);
    return found && found->is<double>() ? found->get<double>() : 0.0;
}

lyr::Point2D savedPoint(const picojson::value& record, const char* key)
{
    const picojson::value* found = picojson::get_property(record, key);
    return found ? lyr::Point2D(savedNumber(*found, "x"), savedNumber(*found, "y")) : lyr::Point2D(0, 0);
}

// The label is extended with .x and .y so that each coordinate is passed on under its own name.
picojson::value pointRecord(const lyr::Point2D& p, const char* what)
{
    picojson::object object;
    object["x"] = game::jsonNumber(p.x(), lyr::String(what) + ".x");
    object["y"] = game::jsonNumber(p.y(), lyr::String(what) + ".y");
    return picojson::value(std::move(object));
}

} // namespace

HomingBallEffect::HomingBallEffect() : m_sprite(new lyr::Sprite2D())
{
    // The effect holds its own reference for its whole life and gives it back in the destructor.
    // This one sprite draws every spark in turn.
    m_sprite->addRef();
    random_device device;
    m_generator.seed(device());
}

HomingBallEffect::~HomingBallEffect()
{
    m_sprite->delRef();
}

void HomingBallEffect::initAnimationProperties(const lyr::Vector<lyr::String>& frames, double cycleTime)
{
    m_frames = frames;
    m_cycle_time = cycleTime;
    // The options found for the old names must go with them; the next render looks the new names
    // up.
    m_frame_options.clear();
    m_frame_options_found = false;
}

void HomingBallEffect::initImpulseProperties(double duration, double speed, unsigned int count,
                                             const lyr::String& sound)
{
    m_duration = duration;
    m_impulse_speed = speed;
    m_impulse_count = count;
    m_impulse_sound = sound;
}

void HomingBallEffect::initParticleProperties(double lifetime, double interval, double speed,
                                              unsigned int perEmission, double deviation1, double deviation2)
{
    m_particle_lifetime = lifetime;
    m_emission_interval = interval;
    m_particle_speed = speed;
    m_particles_per_emission = perEmission;
    // Ordering the two angles here keeps the spread in emit from being negative, whichever way
    // round they were given.
    m_smallest_deviation = std::min(deviation1, deviation2);
    m_largest_deviation = std::max(deviation1, deviation2);
}

// Joins two 32-bit draws into one 64-bit fraction, the second draw being the high half.
double HomingBallEffect::uniform()
{
    const double a = static_cast<double>(static_cast<uint32_t>(m_generator()));
    const double b = static_cast<double>(static_cast<uint32_t>(m_generator()));
    const double u = (a + b * 4294967296.0) / 18446744073709551616.0;
    // Rounding may reach 1.
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// Splits the generator's range into n equal blocks of d values and returns the block's number.
// Values past the last whole block are drawn again, since keeping them would return n or favour
// some results. With n = 3, d is 1431655765 and only 4294967295 is rejected. n must not be 0.
uint32_t HomingBallEffect::pick(uint32_t n)
{
    const uint32_t d = 4294967295u / n;
    uint32_t value = 0;
    do {
        value = static_cast<uint32_t>(m_generator());
    } while (value >= n * d);
    return value / d;
}

void HomingBallEffect::process(GameplayProcess* process, game::Ball* ball)
{
    if (process == nullptr || ball == nullptr || (process->game() && process->game()->isPaused()) ||
        !process->isStartedLevelBattle()) {
        return;
    }
    const double t = mainTime();
    // The same comparison as in isFinished, so an effect that has run out sends nothing more. It
    // also keeps the division below away from a duration of 0.
    if (t >= m_duration) {
        return;
    }
    lyr::p2d::Body* body = ball->body();
    lyr::Sprite2D* ballSprite = ball->sprite();
    if (m_impulses_sent < m_impulse_count && body != nullptr && ballSprite != nullptr) {
        // The duration is cut into one slot more than there are impulses, so none falls at the
        // very start or end. With 4000 ms and 3 impulses a slot lasts 1000 ms, and they are due at
        // 1000, 2000 and 3000 ms.
        const auto k = static_cast<unsigned int>(std::floor(t / (m_duration / (m_impulse_count + 1))));
        if (m_impulses_sent < k) {
            const lyr::Point2D p = ballSprite->middle();
            const lyr::Point2D q = process->getNearestTargetToPoint(p);
            const lyr::Point2D direction = lyr::p2d::unit(q - p);
            // The impulse replaces the ball's direction but adds to its speed; the ball's own
            // limit is applied right after, as repeated impulses would otherwise pile up.
            const double speed = m_impulse_speed + lyr::p2d::modulo(body->tangentialVelocity());
            body->setCurrentTangentialVelocity(direction * speed);
            ball->limitBallSpeed(process->gameplaySettings());
            // Set to k rather than raised by one: if a long frame jumps over two due times, a
            // single impulse stands for both and the ball is not sped up twice.
            m_impulses_sent = k;
            if (!m_impulse_sound.empty() && process->game()) {
                process->game()->playSound(m_impulse_sound, false, false);
            }
        }
    }
    if (particleTime() >= m_emission_interval) {
        emit(ball);
    }
}

void HomingBallEffect::emit(game::Ball* ball)
{
    lyr::p2d::Body* body = ball->body();
    lyr::Sprite2D* ballSprite = ball->sprite();
    if (body != nullptr && ballSprite != nullptr) {
        const double radius = ball->diameterSize() * 0.5;
        const lyr::Point2D c = ballSprite->middle();
        const lyr::Point2D v = body->tangentialVelocity();
        // The angle opposite to the ball's motion, so the sparks trail behind; the deviations are
        // added to it.
        const double base = lyr::angleOf(-v.x(), -v.y());
        // pick divides by its argument, so a setting of 0 counts as 1. Each emission then makes
        // between 1 and n sparks.
        const uint32_t n = m_particles_per_emission == 0 ? 1 : m_particles_per_emission;
        const uint32_t m = 1 + pick(n);
        for (uint32_t i = 0; i < m; ++i) {
            const double u1 = uniform();
            const double u2 = uniform();
            const double u3 = uniform();
            // The distance is uniform along the radius, not over the area, so sparks gather toward
            // the ball's middle.
            const double distance = radius * u1;
            const double theta = FullTurn * u2;
            const double heading =
                base + m_smallest_deviation + (m_largest_deviation - m_smallest_deviation) * u3;
            ParticleState particle;
            particle.point = lyr::Point2D(c.x() + distance * std::cos(theta), c.y() + distance * std::sin(theta));
            particle.velocity = lyr::Point2D(std::cos(heading), std::sin(heading)) * m_particle_speed;
            particle.timer.start();
            m_particles.push_back(std::move(particle));
        }
    }
    // The restored part of the interval counts for the first emission only. The clock restarts
    // even when the ball has no body or sprite, so the next attempt comes a full interval later.
    m_saved_particle_time = 0.0;
    m_particle_timer.start();
}

const lyr::Vector<const lyr::Sprite2D::Options*>& HomingBallEffect::frameOptions()
{
    // The flag is set only when there is a renderer to look the names up with; until then each
    // call tries again. A name without options keeps its null entry, so the other frames hold
    // their place in the cycle.
    if (!m_frame_options_found) {
        lyr::Renderer* renderer = m_sprite->scene() ? m_sprite->scene()->renderer() : nullptr;
        if (renderer != nullptr) {
            m_frame_options.clear();
            for (const lyr::String& name : m_frames) {
                m_frame_options.push_back(game::findInDefaultTree<lyr::Sprite2D::Options>(renderer, name));
            }
            m_frame_options_found = true;
        }
    }
    return m_frame_options;
}

void HomingBallEffect::render()
{
    lyr::Scene* scene = m_sprite->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    const double fps = renderer ? renderer->fps() : 0.0;
    const lyr::Vector<const lyr::Sprite2D::Options*>& options = frameOptions();
    const bool drawable = !options.empty() && m_cycle_time > 0;
    // Compacted in one pass: the expired go, the others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        ParticleState& particle = m_particles[i];
        const double age = particle.age();
        if (age >= m_particle_lifetime) {
            continue;
        }
        // Velocity is in units per second, so one frame moves a spark by velocity / fps. Without a
        // usable frame rate it stays where it is but still ages.
        if (fps > 0 && std::isfinite(fps)) {
            particle.point += particle.velocity / fps;
        }
        if (drawable) {
            // Only the fraction of the cycle counts, so the animation repeats. With 4 frames, a
            // cycle of 400 ms and an age of 500 ms, f is 1.25 and frame 1 is shown. The min
            // catches a product rounded up to the number of frames.
            const double f = age / m_cycle_time;
            auto index = static_cast<size_t>(std::floor(static_cast<double>(options.size()) * (f - std::floor(f))));
            index = std::min(index, options.size() - 1);
            if (const lyr::Sprite2D::Options* frame = options[index]) {
                m_sprite->set(*frame);
                m_sprite->setArea(frame->Rectangle);
                // The last component rises with age, from 0 for a new spark toward 255 at the end
                // of its life, and the spark fades with it; at half its life it is 127.
                m_sprite->setColor(
                    lyr::AColor(255, 255, 255, static_cast<unsigned char>(static_cast<int>(age * 255 / m_particle_lifetime))));
                m_sprite->setMiddle(particle.point);
                m_sprite->render();
            }
        }
        // Skipped while nothing has expired yet, so that no spark is moved onto itself.
        if (kept != i) {
            m_particles[kept] = std::move(particle);
        }
        ++kept;
    }
    m_particles.resize(kept);
}

void HomingBallEffect::setScene(lyr::Scene* scene)
{
    BallEffect::setScene(scene);
    // The sprite is not added to the scene as a node here, so the effect hands scene and renderer
    // changes on to it. The frame options came from the previous renderer and have to be found
    // again.
    m_sprite->setScene(scene);
    m_frame_options_found = false;
}

void HomingBallEffect::onAddedToScene()
{
    BallEffect::onAddedToScene();
    m_sprite->onAddedToScene();
}

void HomingBallEffect::rendererChanged()
{
    BallEffect::rendererChanged();
    m_sprite->rendererChanged();
    m_frame_options_found = false;
}

// Leaves the saved times alone, so what deserialize restored still counts. Restored sparks come
// with timers that have not been started, which is why each is started here.
void HomingBallEffect::start()
{
    m_main_timer.start();
    m_particle_timer.start();
    for (ParticleState& particle : m_particles) {
        particle.timer.start();
    }
}

void HomingBallEffect::pause()
{
    m_main_timer.pause();
    m_particle_timer.pause();
    for (ParticleState& particle : m_particles) {
        particle.timer.pause();
    }
}

void HomingBallEffect::resume()
{
    m_main_timer.resume();
    m_particle_timer.resume();
    for (ParticleState& particle : m_particles) {
        particle.timer.resume();
    }
}

// The new timers stand still until start is called again.
void HomingBallEffect::resetEffect()
{
    m_particles.clear();
    m_impulses_sent = 0;
    m_saved_main_time = 0.0;
    m_saved_particle_time = 0.0;
    m_main_timer = lyr::PausableTimer();
    m_particle_timer = lyr::PausableTimer();
}

bool HomingBallEffect::isFinished() const
{
    return mainTime() >= m_duration;
}

void HomingBallEffect::clear()
{
    leaveScene();
    resetEffect();
}

// Writes whole ages, offset and timer together, so repeated saving loses nothing: restored at 1500
// ms and run for another 700, the effect saves 2200.
picojson::value HomingBallEffect::serialize() const
{
    picojson::object record;
    record["main_time"] = game::jsonNumber(mainTime(), "homing main_time");
    record["particle_time"] = game::jsonNumber(particleTime(), "homing particle_time");
    record["impulses_sent"] = picojson::value(static_cast<double>(m_impulses_sent));
    picojson::array states;
    for (const ParticleState& particle : m_particles) {
        picojson::object state;
        state["time"] = game::jsonNumber(particle.age(), "homing particle time");
        state["point"] = pointRecord(particle.point, "homing particle point");
        state["velocity"] = pointRecord(particle.velocity, "homing particle velocity");
        states.push_back(picojson::value(std::move(state)));
    }
    record["states"] = picojson::value(std::move(states));
    return picojson::value(std::move(record));
}

void HomingBallEffect::deserialize(const picojson::value& saved, GameplayProcess*, const lyr::Size2D& savedScreenSize)
{
    m_saved_main_time = savedNumber(saved, "main_time");
    m_saved_particle_time = savedNumber(saved, "particle_time");
    const picojson::value* sent = picojson::get_property(saved, "impulses_sent");
    const double count = sent && sent->is<double>() ? sent->get<double>() : 0.0;
    // Converting a negative, huge or undefined number to unsigned is not defined in C++, so such
    // counts become 0. A tiny negative one, as rounding may leave, is let through and clamped to
    // 0.
    m_impulses_sent = std::isfinite(count) && count >= -1e-6 && count < 4294967296.0
                          ? static_cast<unsigned int>(std::max(0.0, count))
                          : 0;
    // Cleared before the list is checked, so a record without states leaves no old sparks behind.
    m_particles.clear();
    const picojson::value* states = picojson::get_property(saved, "states");
    if (states == nullptr || !states->is<picojson::array>()) {
        return;
    }
    for (const picojson::value& element : states->get<picojson::array>()) {
        ParticleState particle;
        particle.velocity = savedPoint(element, "velocity");
        // Only the position is rescaled to the present screen; the velocity is taken as saved.
        particle.point = game::rescaleSavedPosition(savedPoint(element, "point"), savedScreenSize);
        particle.time = savedNumber(element, "time");
        m_particles.push_back(std::move(particle));
    }
}

} // namespace game::balleffects
