/*
 * Runs the attack as a machine of four phases: circle charge, beam wind-up, sweep, and a delayed
 * volley of bullets. process() moves it on, either when each circle's flag is set or when the
 * phase time passes its limit. startExecuting() enters at whatever phase m_phase names, so it
 * serves a fresh start and a loaded one alike. Phase time is the timer plus m_saved_time, so a
 * phase change has to zero the saved time as well as restart the timer. start or load must come
 * first, because they set the boss and size the circle lists.
 */
#include "game/bosses/oculmorthalleyeslaserattack.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "db/jsonreaders.h"
#include "log/log.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game::bosses
{

OculMorthAllEyesLaserAttack::OculMorthAllEyesLaserAttack()
{
    m_name = "all_eyes_laser_attack";
}

OculMorthAllEyesLaserAttack::~OculMorthAllEyesLaserAttack() = default;

unsigned int OculMorthAllEyesLaserAttack::beamsInUse() const
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const size_t eyes = statics != nullptr ? statics->eyes().size() : 0;
    // Three eyes give 3 beams, seven eyes give 5. Without statics the result is 0, and loops
    // bounded by it rely on that when they use the statics without a null check.
    return static_cast<unsigned int>(std::min<size_t>(eyes, m_beams.count()));
}

bool OculMorthAllEyesLaserAttack::everyCircleFinished() const
{
    // True for an empty list too, so an attack without charge animations goes straight to the
    // wind-up.
    return std::all_of(m_circle_finished.begin(), m_circle_finished.end(), [](bool done) { return done; });
}

void OculMorthAllEyesLaserAttack::startTimer()
{
    m_timer.start();
    m_timer_paused = false;
    Game* game = this->game();
    if (game != nullptr && game->isPaused()) {
        // A timer started while the game is paused must not run on; the flag tells resume() that
        // this timer is waiting for it.
        m_timer.pause();
        m_timer_paused = true;
    }
}

void OculMorthAllEyesLaserAttack::startFiring()
{
    m_phase = Firing;
    m_saved_time = 0.0;
    // Must come before the sound starts, because it sets m_timer_paused, which decides below
    // whether the new sound is held at once.
    startTimer();
    m_beams.startFiringSound(game());
    if (m_timer_paused) {
        m_beams.pauseFiringSound(true);
    }
}

void OculMorthAllEyesLaserAttack::leaveCharge()
{
    m_beams.forgetCharges();
}

void OculMorthAllEyesLaserAttack::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    m_beams.giveStatics(boss != nullptr ? boss->statics() : nullptr);
    m_damage_taken = 0;
    if (boss != nullptr) {
        // Whatever this call hands back is not added here, so hits from between the actions stay
        // out of this run's count.
        boss->fetchAndCleanDamageTakenBeforeAction();
    }
    // The same object is started again and again, so beams and sound left from an earlier run are
    // cleared first.
    m_beams.hide();
    m_beams.stopFiringSound();
    m_phase = Charge;
    const OculMorthStatics* statics = boss != nullptr ? boss->statics() : nullptr;
    const size_t charges =
        statics != nullptr && statics->animations() != nullptr
            ? statics->animations()->magicCircleChargeInstances().size()
            : 0;
    m_circle_start_times.clear();
    m_circle_finished.clear();
    // Both lists get one slot per charge instance; index i means the same circle in the lists, the
    // instances and the magic circles.
    for (size_t i = 0; i < charges; ++i) {
        m_circle_start_times.push_back(0.0);
        m_circle_finished.push_back(false);
    }
    m_saved_time = 0.0;
    m_timer.stop();
    m_timer_paused = false;
    // Has to come last: with nothing to charge it moves on to the wind-up within this call, and a
    // reset after it would wipe that progress.
    startExecuting();
}

// Picks up the phase in m_phase at the progress held in m_saved_time or the circle start times. A
// phase that has no scene or no length to run ends the attack through the on-finish function,
// except for the charge, which then counts as done.
void OculMorthAllEyesLaserAttack::startExecuting()
{
    Game* game = this->game();
    if (game != nullptr) {
        game->evalInContext("game.OculMorthBossFight.toggleYellowState();");
    }
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const OculMorthAnimations* animations = statics != nullptr ? statics->animations() : nullptr;
    switch (m_phase) {
    case Charge: {
        lyr::Renderer* renderer = sceneRenderer();
        const bool paused = game != nullptr && game->isPaused();
        for (size_t i = 0; i < m_circle_finished.size(); ++i) {
            // A circle that a loaded attack had already charged is not played again.
            if (m_circle_finished[i]) {
                continue;
            }
            lyr::animations::Instance* instance =
                animations != nullptr && i < animations->magicCircleChargeInstances().size()
                    ? animations->magicCircleChargeInstances()[i]
                    : nullptr;
            // Without a scene there is nothing to charge: the circle counts as charged.
            if (renderer == nullptr || instance == nullptr || !(chargeTime(instance) > m_circle_start_times[i])) {
                // The same holds for a start time at or past the length of the charge: with a
                // length of 2000, a start time of 3000 is done and 500 still has to play.
                m_circle_finished[i] = true;
                continue;
            }
            lyr::Sprite2D* circle = i < statics->magicCircles().size() ? statics->magicCircles()[i] : nullptr;
            m_beams.armCharge(renderer, instance, circle, m_circle_start_times[i], paused,
                              [this, i] {
                                  // The lists may have been rebuilt with fewer slots since the
                                  // charge was armed, so the index is checked again.
                                  if (i < m_circle_finished.size()) {
                                      m_circle_finished[i] = true;
                                  }
                              });
        }
        // With no circle left to wait for, the wind-up starts now and the charge sound is skipped.
        if (everyCircleFinished()) {
            startPoweringUpBeam();
        } else {
            playSound(game, "sounds/om_laser_start", false);
        }
        break;
    }
    case PowerUp: {
        const double windup = animations != nullptr ? animations->beamWindupTime() : 0.0;
        if (scene() == nullptr || lyr::is_fuzzy_zero(windup)) {
            // The on-finish function may start this action again, so nothing after the call may
            // touch the state of the run that ended.
            callOnFinish();
            break;
        }
        if (windup <= m_saved_time) {
            startFiring();
            break;
        }
        startTimer();
        if (irrklang::ISound* sound = playSound(game, "sounds/om_lightning_pwrup", false)) {
            // Lets the sound join in where the wind-up stands: a saved time of 750.6 ms gives
            // position 750.
            sound->setPlayPosition(static_cast<unsigned int>(std::trunc(m_saved_time)));
        }
        break;
    }
    case Firing: {
        const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
        // The sweep lasts a number of whole periods: 3 periods of 4000 ms make 12000 ms. Without
        // options it is 0, which ends the attack below.
        const double total = options != nullptr ? options->beamPeriodCount * options->beamPeriod : 0.0;
        if (scene() == nullptr || lyr::is_fuzzy_zero(total)) {
            callOnFinish();
            break;
        }
        // The sweep was already over, so only the wait is left; it begins at 0, and time beyond
        // the sweep is dropped.
        if (m_saved_time >= total) {
            m_phase = BulletWait;
            m_saved_time = 0.0;
            startTimer();
            break;
        }
        // Before the sound, since the check below reads the flag that this call sets.
        startTimer();
        m_beams.startFiringSound(game);
        if (m_timer_paused) {
            m_beams.pauseFiringSound(true);
        }
        break;
    }
    case BulletWait: {
        const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
        // Without options the delay is 0, so the attack finishes at once and spawnBullets()
        // returns without a bullet.
        const double delay = options != nullptr ? options->bulletDelay : 0.0;
        if (m_saved_time >= delay) {
            spawnBullets();
            // Stopped before the call below: if the on-finish function starts this action again, a
            // later stop would halt the new run's timer.
            m_timer.stop();
            callOnFinish();
        } else {
            startTimer();
        }
        break;
    }
    default:
        break;
    }
}

// Run on each unpaused frame of the wind-up and the sweep, so the beams stay attached while the
// eyes move. A null width leaves the beams as wide as they are.
void OculMorthAllEyesLaserAttack::aimBeamsAtEyes(const double* width)
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const unsigned int n = beamsInUse();
    for (unsigned int i = 0; i < n; ++i) {
        OculMorthBeam* beam = m_beams.beam(i);
        if (width != nullptr) {
            beam->setWidth(*width);
        }
        beam->setPivotPoint(middleOf(statics->eyes()[i]));
    }
}

void OculMorthAllEyesLaserAttack::showBeams(double width, lyr::Scene* in)
{
    const unsigned int n = beamsInUse();
    for (unsigned int i = 0; i < n; ++i) {
        // The beam objects are reused and may still hold the angle of an earlier sweep; angle,
        // width and pivot are all set before the beams are shown.
        m_beams.beam(i)->setAngle(0);
    }
    aimBeamsAtEyes(&width);
    m_beams.show(in, n);
    for (unsigned int i = 0; i < n; ++i) {
        m_beams.beam(i)->start();
    }
}

// Reached from process() once the circles are charged, or directly from startExecuting() when
// there is nothing to charge. Without a scene or animations only the timer and the sound start.
void OculMorthAllEyesLaserAttack::startPoweringUpBeam()
{
    leaveCharge();
    m_phase = PowerUp;
    m_saved_time = 0.0;
    startTimer();
    playSound(game(), "sounds/om_lightning_pwrup", false);
    lyr::Scene* scene = this->scene();
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (scene != nullptr && statics != nullptr && statics->animations() != nullptr) {
        showBeams(statics->animations()->beamStartWidth(), scene);
        // When the wind-up begins during a pause, pause() has already run, so the new beams have
        // to be held here.
        if (m_timer_paused) {
            m_beams.pause(beamsInUse());
        }
    }
}

void OculMorthAllEyesLaserAttack::process()
{
    Game* game = this->game();
    if (game != nullptr && game->isPaused()) {
        return;
    }
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const OculMorthAnimations* animations = statics != nullptr ? statics->animations() : nullptr;
    const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
    // Without animations or options the phases have no lengths to compare with, so the attack
    // stands still.
    if (animations == nullptr || options == nullptr) {
        return;
    }
    switch (m_phase) {
    case Charge:
        // The charge callbacks only set flags. The phase changes here, outside the callback, so
        // the charges are not dropped while one of them is still reporting.
        if (everyCircleFinished()) {
            startPoweringUpBeam();
        }
        break;
    case PowerUp: {
        // A loaded attack shows its beams before its timer runs; until then they follow the eyes
        // at the width that load() gave them.
        if (!m_timer.running()) {
            aimBeamsAtEyes(nullptr);
            break;
        }
        const double windup = animations->beamWindupTime();
        const double t = phaseTime();
        if (t > windup) {
            m_timer.stop();
            // The sweep starts from 0, so the part of a frame by which the wind-up ran over is not
            // carried into it.
            startFiring();
            break;
        }
        // A zero wind-up is over at once.
        const double p = lyr::is_fuzzy_zero(windup) ? 1.0 : std::min(t / windup, 1.0);
        const double start = animations->beamStartWidth();
        // Grows evenly and is cut to a whole number: from 3 to 20, half way through, 11.5 becomes
        // 11.
        const double width = std::trunc(start + (animations->beamDefaultWidth() - start) * p);
        aimBeamsAtEyes(&width);
        break;
    }
    case Firing: {
        const double width = animations->beamDefaultWidth();
        // The last frame of the wind-up will usually fall a little short of the full width, so the
        // width is set outright here.
        aimBeamsAtEyes(&width);
        if (!m_timer.running()) {
            break;
        }
        const double t = phaseTime();
        if (t < options->beamPeriodCount * options->beamPeriod) {
            // Angles come before collisions, so the player is tested against the beams as they
            // stand in this frame.
            updateBeamAngles(t);
            checkBeamCollisions();
            break;
        }
        // From here on the beams are out of the scene; cancel() counts on that and does not hide
        // them during the bullet wait.
        m_beams.hide();
        m_timer.stop();
        m_beams.stopFiringSound();
        m_phase = BulletWait;
        m_saved_time = 0.0;
        startTimer();
        break;
    }
    case BulletWait:
        // The check for a running timer keeps the volley to a single one: the timer is stopped
        // after firing, so a further call in this phase does nothing.
        if (m_timer.running() && phaseTime() >= options->bulletDelay) {
            spawnBullets();
            m_timer.stop();
            callOnFinish();
        }
        break;
    default:
        break;
    }
}

// Each period has four equal parts: a beam swings from straight below its eye to a floor point a,
// back, out to a second point b, and back again. The angle follows from t alone, so a loaded time
// gives the same aim as a sweep that ran up to it.
void OculMorthAllEyesLaserAttack::updateBeamAngles(double t)
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const OculMorthAnimations* animations = statics != nullptr ? statics->animations() : nullptr;
    const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
    Game* game = this->game();
    if (animations == nullptr || options == nullptr || game == nullptr || game->renderer() == nullptr) {
        return;
    }
    const double period = options->beamPeriod;
    // The period is a divisor below.
    if (lyr::is_fuzzy_zero(period)) {
        return;
    }
    const double width = game->renderer()->settings()->width();
    // The position within the period, scaled to 0 up to 4. With a period of 4000 and t = 9500, two
    // whole periods drop out and 1500 remains, which gives 1.5: segment 1, half way back from a.
    const double phi = ((t - std::floor(t / period) * period) / period) * 4;
    const int segment = static_cast<int>(std::floor(phi));
    const double f = phi - segment;
    const unsigned int n = beamsInUse();
    const lyr::Vector<lyr::Sprite2D*>& eyes = statics->eyes();
    const auto x = [&eyes](unsigned int i) { return middleOf(eyes[i]).x(); };
    for (unsigned int i = 0; i < n; ++i) {
        double a = 0.0;
        double b = 0.0;
        // Chooses the two turning points for each eye. Beam 0 has both right below itself and so
        // stays upright, while the others work in pairs, 1 with 2 and 3 with 4.
        switch (i) {
        case 0:
            a = x(0);
            b = x(0);
            break;
        case 1:
            a = 0.0;
            // Beams 1 and 2 meet half way: eyes at 400 and 600 give 500. With no third eye, b lies
            // below the eye itself and the beam hangs still for the second half of the period; the
            // check also avoids reading an eye that does not exist.
            b = n > 2 ? (x(2) + x(1)) / 2 : x(1);
            break;
        case 2:
            a = x(1);
            b = (x(2) + x(1)) / 2;
            break;
        case 3:
            // The mirror image of beam 1: out to the right edge of the screen, then to the middle
            // between eyes 3 and 4 if there is a fifth eye.
            a = width;
            b = n > 4 ? (x(3) + x(4)) / 2 : x(3);
            break;
        default:
            // Only index 4 gets here, because no more than five beams are in use.
            a = x(3);
            b = (x(4) + x(3)) / 2;
            break;
        }
        const lyr::Point2D eye = middleOf(eyes[i]);
        double from = eye.x();
        double to = eye.x();
        switch (segment) {
        case 0:
            to = a;
            break;
        case 1:
            from = a;
            break;
        case 2:
            to = b;
            break;
        default:
            from = b;
            break;
        }
        const double thetaFrom = floorAngle(eye, from);
        // Blends the angles and not the floor points, so a beam turns at an even rate within a
        // segment: from 0 to 40 at f = 0.25 gives 10.
        const double angle = thetaFrom + (floorAngle(eye, to) - thetaFrom) * f;
        // The state index is a single bit that moves up with the eye: eye 0 gives 2, eye 1 gives
        // 4, eye 4 gives 32.
        lookAlong(m_boss, static_cast<EyeStateIndex>(2u << i), angle);
        OculMorthBeam* beam = m_beams.beam(i);
        beam->setWidth(animations->beamDefaultWidth());
        beam->setAngle(angle);
    }
}

void OculMorthAllEyesLaserAttack::checkBeamCollisions()
{
    m_beams.hitPlayer(game(), beamsInUse());
}

void OculMorthAllEyesLaserAttack::spawnBullets() const
{
    lyr::log::Log::ref()->debug("game::bosses::OculMorthAllEyesLaserAttack: spawned bullets!");
    Game* game = this->game();
    playSound(game, "sounds/bullet", false);
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
    bullets::BulletRegistry* registry = m_process != nullptr ? m_process->bulletRegistry() : nullptr;
    if (options == nullptr || registry == nullptr) {
        return;
    }
    const int type = registry->bulletHash(options->bulletType);
    // Read once, so every fan points at the same spot even though the eyes are apart.
    const lyr::Point2D target = m_process->playerBodyPosition();
    // A negative hash stands for a bullet type that cannot be used, and no eye fires.
    if (type < 0) {
        return;
    }
    // Goes over all the eyes and not just those with a beam, so a sixth eye would fire as well.
    for (lyr::Sprite2D* eye : statics->eyes()) {
        if (eye != nullptr) {
            registry->spawnBulletSpreadPointedToPoint(type, options->bulletCount, eye->middle(),
                                                      options->bulletSpreadAngle, options->bulletSpeed, target);
        }
    }
}

bool OculMorthAllEyesLaserAttack::finished() const
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
    // Without options there is no delay to compare with, and the answer stays false.
    return m_phase == BulletWait && options != nullptr && phaseTime() >= options->bulletDelay;
}

void OculMorthAllEyesLaserAttack::cancel(OculMorth*)
{
    // Outside the charge there are only the timer, the beams and the sound to stop, and no circle
    // is touched.
    if (m_phase != Charge) {
        m_timer.stop();
        m_timer_paused = false;
        if (m_phase == PowerUp || m_phase == Firing) {
            m_beams.hide();
        }
        m_beams.stopFiringSound();
        return;
    }
    lyr::Renderer* renderer = sceneRenderer();
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (renderer == nullptr || statics == nullptr || statics->animations() == nullptr) {
        return;
    }
    const lyr::Vector<lyr::animations::Instance*>& instances = statics->animations()->magicCircleChargeInstances();
    // Covers all the instances, also those whose circles are already charged, so that no circle is
    // passed over.
    for (size_t i = 0; i < instances.size(); ++i) {
        lyr::Sprite2D* circle = i < statics->magicCircles().size() ? statics->magicCircles()[i] : nullptr;
        m_beams.cancelCharge(renderer, instances[i], circle);
    }
    leaveCharge();
}

void OculMorthAllEyesLaserAttack::pause()
{
    // The phase timer plays no part in the charge, so the animations are what has to be held.
    if (m_phase == Charge) {
        const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
        if (statics == nullptr || statics->animations() == nullptr) {
            return;
        }
        const lyr::Vector<lyr::animations::Instance*>& instances = statics->animations()->magicCircleChargeInstances();
        for (size_t i = 0; i < instances.size() && i < m_circle_finished.size(); ++i) {
            // Finished circles are left alone here and in resume(), so the two calls act on the
            // same instances.
            if (!m_circle_finished[i]) {
                instances[i]->pause();
            }
        }
        return;
    }
    if (m_timer.running()) {
        m_timer.pause();
        // Set only for a timer that was running, which is how resume() tells it from one that had
        // been stopped.
        m_timer_paused = true;
    }
    m_beams.pause(beamsInUse());
    m_beams.pauseFiringSound(true);
}

void OculMorthAllEyesLaserAttack::resume()
{
    if (m_phase == Charge) {
        const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
        if (statics == nullptr || statics->animations() == nullptr) {
            return;
        }
        const lyr::Vector<lyr::animations::Instance*>& instances = statics->animations()->magicCircleChargeInstances();
        for (size_t i = 0; i < instances.size() && i < m_circle_finished.size(); ++i) {
            if (!m_circle_finished[i]) {
                instances[i]->resume();
            }
        }
        return;
    }
    // A timer stopped on purpose (a loaded attack before the battle starts, an ended one) stays stopped.
    if (m_timer_paused) {
        m_timer.resume();
        m_timer_paused = false;
    }
    m_beams.resume(beamsInUse());
    m_beams.pauseFiringSound(false);
}

void OculMorthAllEyesLaserAttack::renderDebugShapes()
{
    if (m_phase == PowerUp || m_phase == Firing) {
        m_beams.drawCollisionAreas(beamsInUse());
    }
}

picojson::value OculMorthAllEyesLaserAttack::save() const
{
    picojson::value saved = OculMorthAction::save();
    // A reference into saved, so the entries written below land in the value that is returned.
    picojson::object& object = saved.get<picojson::object>();
    object["current_state"] = picojson::value(static_cast<double>(m_phase));
    object["damage_taken"] = picojson::value(static_cast<double>(m_damage_taken));
    if (m_phase != Charge) {
        // Includes the time from an earlier load: 1200 loaded plus 300 on the timer is saved as
        // 1500.
        object["time"] = picojson::value(phaseTime());
        return saved;
    }
    picojson::array times;
    lyr::Renderer* renderer = sceneRenderer();
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (renderer != nullptr && statics != nullptr && statics->animations() != nullptr) {
        const lyr::Vector<lyr::animations::Instance*>& instances = statics->animations()->magicCircleChargeInstances();
        for (size_t i = 0; i < instances.size(); ++i) {
            const bool done = i < m_circle_finished.size() && m_circle_finished[i];
            // A charged circle is written as a time beyond its end, which load() reads back as
            // done: a length of 2000 is saved as 3000. A circle still charging saves how far its
            // animation has come.
            times.push_back(picojson::value(done ? chargeTime(instances[i]) + 1000.0
                                                 : instances[i]->elapsedTime(renderer->animations())));
        }
    }
    object["animation_start_times"] = picojson::value(times);
    return saved;
}

// Restores the phase and shows the beams as they stood, but leaves the timer stopped and the sound
// silent until startExecuting(). The saved data holds a phase, a damage count and times, and
// positions are taken from the present eyes, so the saved screen size is not used.
void OculMorthAllEyesLaserAttack::load(OculMorth* boss, const picojson::value& saved,
                                       const lyr::Size2D& savedScreenSize, const OnFinish& onFinish)
{
    OculMorthAction::load(boss, saved, savedScreenSize, onFinish);
    m_beams.giveStatics(boss != nullptr ? boss->statics() : nullptr);
    m_beams.hide();
    m_beams.stopFiringSound();
    m_timer.stop();
    m_timer_paused = false;
    m_damage_taken = picojson::get_property_or_default<unsigned int>(saved, "damage_taken", 0u);
    m_phase = picojson::get_property_or_default<unsigned int>(saved, "current_state", 0u);
    if (m_phase > BulletWait) {
        lyr::log::Log::ref()->warning(
            fmt::format("game::bosses::OculMorthAllEyesLaserAttack: the saved phase {0} is not one of 0 to 3; the "
                        "attack starts over",
                        m_phase));
        m_phase = Charge;
    }
    const OculMorthStatics* statics = boss != nullptr ? boss->statics() : nullptr;
    const OculMorthAnimations* animations = statics != nullptr ? statics->animations() : nullptr;
    const AllEyesLaserAttackOptions* options = statics != nullptr ? statics->allEyesLaserAttackOptions() : nullptr;
    m_saved_time = 0.0;
    m_circle_start_times.clear();
    m_circle_finished.clear();
    if (m_phase != Charge) {
        const picojson::value* time = picojson::get_property(saved, "time");
        // A missing or non-numeric time counts as 0, and a negative one is raised to 0.
        m_saved_time = time != nullptr && time->is<double>() ? std::max(time->get<double>(), 0.0) : 0.0;
        lyr::Sprite2D* player = m_process != nullptr ? m_process->playerSprite() : nullptr;
        lyr::Scene* scene = player != nullptr ? player->scene() : nullptr;
        // The phase and its time are already restored at this point; what is skipped is showing
        // the beams.
        if (scene == nullptr || animations == nullptr || options == nullptr) {
            return;
        }
        if (m_phase == PowerUp) {
            const double windup = animations->beamWindupTime();
            // The phase is kept as it is, and startExecuting() then ends the attack for a wind-up
            // without length.
            if (lyr::is_fuzzy_zero(windup)) {
                return;
            }
            if (windup > m_saved_time) {
                const double start = animations->beamStartWidth();
                // The same even growth as in process(), so the width does not jump when the timer
                // starts: from 4 to 20 with 500 of 1000 ms gone gives 12.
                showBeams(std::trunc((animations->beamDefaultWidth() - start) * std::min(m_saved_time / windup, 1.0) +
                                     start),
                          scene);
            } else {
                // The wind-up had run its full length, so the load moves on to the sweep, at its
                // beginning and with full-width beams.
                m_phase = Firing;
                m_saved_time = 0.0;
                showBeams(animations->beamDefaultWidth(), scene);
            }
        } else if (m_phase == Firing) {
            const double total = options->beamPeriodCount * options->beamPeriod;
            if (lyr::is_fuzzy_zero(total)) {
                return;
            }
            if (total > m_saved_time) {
                showBeams(animations->beamDefaultWidth(), scene);
                // process() does not turn the beams while the timer is stopped, so the saved aim
                // has to be set here.
                updateBeamAngles(m_saved_time);
            } else {
                // The beams were hidden at the top and stay so, as the wait shows none.
                m_phase = BulletWait;
                m_saved_time = 0.0;
            }
        }
        return;
    }
    const picojson::value* times = picojson::get_property(saved, "animation_start_times");
    if (times != nullptr && times->is<picojson::array>()) {
        for (const picojson::value& time : times->get<picojson::array>()) {
            // An entry that is not a number is left out, and the ones after it move up a slot.
            if (time.is<double>()) {
                m_circle_start_times.push_back(time.get<double>());
            }
        }
    }
    const size_t charges = animations != nullptr ? animations->magicCircleChargeInstances().size() : 0;
    // Fits the list to the present animations: surplus times are dropped, and circles without one
    // charge from 0.
    m_circle_start_times.resize(charges, 0.0);
    for (size_t i = 0; i < charges; ++i) {
        // The same limit as in startExecuting(): a start time equal to the length of the charge
        // already counts as done.
        m_circle_finished.push_back(chargeTime(animations->magicCircleChargeInstances()[i]) <=
                                    m_circle_start_times[i]);
    }
}

} // namespace game::bosses
