/*
 * Spins the boss's two sprites and meanwhile fires single bullets whose direction sweeps round by
 * a fixed step. start or load readies the instances through initAttackState, startExecuting sets
 * them and the timer going, and process fires whenever dueWave passes the count in m_fired. The
 * spin and the shooting end separately: after the last wave the boss keeps spinning, and the
 * attack is over when the underlay's animation ends. That callback, like cancel, sets the angles
 * back, records the kind and clears the count.
 */
#include "game/bosses/ombraskballbulletattack.h"

#include "game/bosses/boss.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskattackframe.h"
#include "game/bullets/bulletregistry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace game::bosses
{

OmbraskBallBulletAttack::OmbraskBallBulletAttack()
    : m_main(new lyr::animations::Instance()), m_underlay(new lyr::animations::Instance())
{
    m_name = "b_attack_bullet";
    m_type = OAT_Attack;
}

// The process given to init must still exist here, because the renderer is reached through it. The
// callbacks capture this, so they are cleared after the removal.
OmbraskBallBulletAttack::~OmbraskBallBulletAttack()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->remove(m_main.get());
        game->renderer()->animations()->remove(m_underlay.get());
    }
    m_main->clearCallbacks();
    m_underlay->clearCallbacks();
}

Game* OmbraskBallBulletAttack::game() const
{
    return m_process ? m_process->game() : nullptr;
}

// Puts the run back to its beginning as well as storing the settings, so calling it during an
// attack would lose the wave count.
void OmbraskBallBulletAttack::init(GameplayProcess* process, double delay, double speed, const lyr::String& type,
                                   unsigned int waveCount, double waveDelay, double radius, double angleOffset)
{
    m_process = process;
    Game* game = this->game();
    lyr::resource::Tree* tree = game && game->renderer() ? game->renderer()->tree("") : nullptr;
    m_spin = tree ? tree->get<lyr::animations::Animation>("ombrask/rotate_ball_attack") : nullptr;
    if (m_spin == nullptr) {
        lyr::log::Log::ref()->warning("Ombrask b_attack_bullet: no animation ombrask/rotate_ball_attack",
                                      "game/bosses/ombraskballbulletattack.cpp", __LINE__);
    }
    m_main->setAnimation(m_spin);
    m_underlay->setAnimation(m_spin);
    m_delay = delay;
    m_speed = speed;
    m_bullet_type = type;
    m_wave_count = waveCount;
    m_wave_delay = waveDelay;
    m_radius = radius;
    m_angle_offset = angleOffset;
    m_fired = 0;
    m_executing = false;
    m_time_offset = 0.0;
}

// m_boss must be set first: the callbacks capture the boss and its sprites by value, and the end
// callback uses the boss without a null check.
void OmbraskBallBulletAttack::initAttackState(double mainStartTime, double underlayStartTime)
{
    Ombrask* boss = m_boss;
    lyr::Sprite2D* main = boss ? boss->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = boss ? boss->underlaySprite() : nullptr;
    for (lyr::animations::Instance* instance : {m_main.get(), m_underlay.get()}) {
        instance->clearFinished();
        // The instances are reused from run to run; without this, callbacks of earlier runs would
        // fire again and report the finish more than once.
        instance->clearCallbacks();
        instance->disableStateRestoringOnFinish();
    }
    m_main->setStartTime(mainStartTime);
    m_main->setObject(main);
    m_underlay->setStartTime(underlayStartTime);
    m_underlay->setObject(underlay);
    m_main->addCallbackOnStart(new lyr::animations::FunctionCall([this] { m_executing = true; }));
    m_main->addCallbackOnEnd(new lyr::animations::FunctionCall([main] {
        if (main) {
            main->setAngle(0);
        }
    }));
    // The state is back at rest before the finish is reported, because the callback may start this
    // attack again. The local copy keeps the function alive if that replaces m_on_finish.
    m_underlay->addCallbackOnEnd(new lyr::animations::FunctionCall([this, boss, underlay] {
        if (underlay) {
            underlay->setAngle(0);
        }
        m_executing = false;
        boss->pushActionType(m_type);
        m_fired = 0;
        const OnFinish done = m_on_finish;
        if (done) {
            done(boss);
        }
    }));
    m_executing = false;
}

void OmbraskBallBulletAttack::start(Ombrask* boss, const OnFinish& onFinish)
{
    m_boss = boss;
    m_fired = 0;
    m_time_offset = 0.0;
    m_on_finish = onFinish;
    initAttackState(0.0, 0.0);
    startExecuting();
}

// m_executing stays false until the main instance's start callback, so process does nothing before
// the spin has begun.
void OmbraskBallBulletAttack::startExecuting()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->add(m_main.get());
        game->renderer()->animations()->add(m_underlay.get());
    }
    m_timer.start();
}

// Needs init to have stored a process, which is used below without a check.
void OmbraskBallBulletAttack::process()
{
    Game* game = this->game();
    // Once m_fired reaches the wave count, shooting is over though the spin may go on. The test
    // also turns away a wave count of 0, which would otherwise be a divisor below.
    if (!m_executing || m_fired >= m_wave_count || m_boss == nullptr || (game && game->isPaused())) {
        return;
    }
    const double e = m_timer.elapsed() + m_time_offset;
    if (e < m_delay) {
        return;
    }
    // Waves due within one frame fire one bullet, at the newest wave's angle; a count past the last ends the sweep.
    const int64_t due = dueWave(e, m_delay, m_wave_delay, m_wave_count);
    // With delay 400 and wave delay 100, e = 650 gives floor(250 / 100) + 1 = 3. If m_fired is
    // already 3, nothing happens until e reaches 700.
    if (due <= static_cast<int64_t>(m_fired)) {
        return;
    }
    // Stored before the checks that follow, so a wave with no registry, sprite or known bullet
    // type is used up, with its sound, and not tried again on the next frame.
    m_fired = static_cast<unsigned int>(due);
    playSound(game, "sounds/bullet", false);
    bullets::BulletRegistry* registry = m_process->bulletRegistry();
    lyr::Sprite2D* main = m_boss->mainSprite();
    if (registry == nullptr || main == nullptr) {
        return;
    }
    const int type = registry->bulletHash(m_bullet_type);
    if (type < 0) {
        return;
    }
    const double a = m_angle_offset;
    const double from = 2.0 * M_PI - a;
    // Divides the sweep from 2π - a to π + a into as many steps as there are waves, the first wave
    // at the start. With a = 0 and four waves the step is -π / 4 and the angles are 2π, 7π/4, 3π/2
    // and 5π/4; the far end, π, isn't reached.
    const double angle = from + ((M_PI + a) - from) / m_wave_count * (m_fired - 1);
    const lyr::Point2D direction(std::cos(angle), std::sin(angle));
    // The bullet appears m_radius from the sprite's middle and flies on along the same line. For
    // wave 3 above the direction is (0, -1), so radius 50 and speed 300 give an offset of (0, -50)
    // and a velocity of (0, -300).
    registry->spawnBullet(type, main->middle() + direction * m_radius, direction * m_speed);
}

// Needs a boss that isn't null; its sprites may be. m_on_finish isn't called, so the caller has to
// choose what comes next.
void OmbraskBallBulletAttack::cancel(Ombrask* boss)
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->remove(m_main.get());
        game->renderer()->animations()->remove(m_underlay.get());
    }
    for (lyr::Sprite2D* sprite : {boss->mainSprite(), boss->underlaySprite()}) {
        if (sprite) {
            sprite->setAngle(0);
        }
    }
    boss->pushActionType(m_type);
    m_timer.stop();
    m_executing = false;
    m_fired = 0;
}

// Timer and instances are halted together, so the sweep stays in step with the spin.
void OmbraskBallBulletAttack::pause()
{
    if (m_executing) {
        m_timer.pause();
        m_main->pause();
        m_underlay->pause();
    }
}

void OmbraskBallBulletAttack::resume()
{
    if (m_executing) {
        m_timer.resume();
        m_main->resume();
        m_underlay->resume();
    }
}

picojson::value OmbraskBallBulletAttack::save() const
{
    picojson::object object =
        m_executing ? savedActionTimes(game(), m_timer.elapsed() + m_time_offset, m_main.get(), m_underlay.get())
                    : savedActionTimes(game(), 0.0, nullptr, nullptr);
    // Stored as a double, the number type picojson uses by default.
    object["current_wave"] = picojson::value(static_cast<double>(m_fired));
    return picojson::value(object);
}

void OmbraskBallBulletAttack::load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D&,
                                   const OnFinish& onFinish)
{
    m_time_offset = picojson::get_property_or_default<double>(saved, "global_time", 0.0);
    m_boss = boss;
    m_executing = false;
    m_on_finish = onFinish;
    // Count and time are restored together, so waves fired before the save aren't repeated: saved
    // at 650 ms with a count of 3, the run fires next at 700.
    m_fired = picojson::get_property_or_default<unsigned int>(saved, "current_wave", 0u);
    initAttackState(picojson::get_property_or_default<double>(saved, "main_time", 0.0),
                    picojson::get_property_or_default<double>(saved, "underlay_time", 0.0));
}

} // namespace game::bosses
