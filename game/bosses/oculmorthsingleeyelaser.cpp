/*
 * Runs a laser attack from the first eye in two phases: a magic circle charges, then one or two
 * beams sweep along the floor for a set duration. start() resets the state and calls
 * startExecuting(), which arms the charge; the charge's end only sets a flag, and process() picks
 * it up to begin the sweep. From then on process() aims, turns and hit-tests the beams until the
 * time is up, then reports the finish. load() restores either phase with the timer stopped, and
 * startExecuting() sets it going. m_phase tells process(), pause(), resume(), cancel() and save()
 * which phase applies.
 */
#include "game/bosses/oculmorthsingleeyelaser.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthstatics.h"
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

namespace
{

// The instance comes from the statics and not from this attack, so arming, pausing, saving and
// cancelling all look it up here to act on the same one. Null counts as a charge already over.
lyr::animations::Instance* firstCharge(const OculMorthStatics* statics)
{
    if (statics == nullptr || statics->animations() == nullptr ||
        statics->animations()->magicCircleChargeInstances().empty()) {
        return nullptr;
    }
    return statics->animations()->magicCircleChargeInstances().front();
}

lyr::Sprite2D* firstCircle(const OculMorthStatics* statics)
{
    return statics != nullptr && !statics->magicCircles().empty() ? statics->magicCircles().front() : nullptr;
}

} // namespace

// The type fixes the number of beams for the object's whole life.
OculMorthSingleEyeLaser::OculMorthSingleEyeLaser(const lyr::String& name, AttackType type)
    : m_beams(type == BothToMiddle ? 2 : 1), m_type(type)
{
    m_name = name;
}

OculMorthSingleEyeLaser::~OculMorthSingleEyeLaser() = default;

// Read anew on each call. A missing boss, statics or options give 0, which startMovingBeams()
// takes as nothing to sweep.
double OculMorthSingleEyeLaser::duration() const
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    return statics != nullptr && statics->singleEyeLaserOptions() != nullptr
               ? statics->singleEyeLaserOptions()->duration
               : 0.0;
}

void OculMorthSingleEyeLaser::startTimer()
{
    m_timer.start();
    m_timer_paused = false;
    Game* game = this->game();
    // A timer started during a pause is halted at once; the flag lets resume() tell it from a
    // timer that has to stay stopped.
    if (game != nullptr && game->isPaused()) {
        m_timer.pause();
        m_timer_paused = true;
    }
}

void OculMorthSingleEyeLaser::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    m_beams.giveStatics(boss != nullptr ? boss->statics() : nullptr);
    m_damage_taken = 0;
    if (boss != nullptr) {
        boss->fetchAndCleanDamageTakenBeforeAction();
    }
    m_beams.hide();
    m_beams.stopFiringSound();
    m_phase = Charge;
    m_circle_finished = false;
    m_circle_start_time = 0.0;
    m_saved_time = 0.0;
    m_timer.stop();
    m_timer_paused = false;
    // Comes after all resets, because it can pass straight through to the sweep and even report
    // the finish before start() returns.
    startExecuting();
}

void OculMorthSingleEyeLaser::startExecuting()
{
    Game* game = this->game();
    if (game != nullptr) {
        game->evalInContext("game.OculMorthBossFight.toggleGreenState();");
    }
    // start() sets Charge before it comes here, so Sweep means a loaded laser. Its beams were put
    // up by load(), hence the false.
    if (m_phase == Sweep) {
        startMovingBeams(false);
        return;
    }
    if (m_phase != Charge) {
        return;
    }
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    lyr::Renderer* renderer = sceneRenderer();
    lyr::animations::Instance* instance = firstCharge(statics);
    lyr::Sprite2D* circle = firstCircle(statics);
    if (!m_circle_finished) {
        if (renderer == nullptr || instance == nullptr || circle == nullptr) {
            // Nothing to charge: the sweep goes on (and finishes at once without a scene).
            m_circle_finished = true;
        } else if (chargeTime(instance) > m_circle_start_time) {
            // The start time is 0 for a fresh attack. A charge of 1000 ms saved at 400 is armed at
            // 400 and has 600 left. The callback only sets the flag; process() does the change of
            // phase.
            m_beams.armCharge(renderer, instance, circle, m_circle_start_time, game != nullptr && game->isPaused(),
                              [this] { m_circle_finished = true; });
        } else {
            m_circle_finished = true;
        }
    }
    // Already set here when there was nothing left to charge: the sweep then begins within this
    // call and the start sound is skipped.
    if (m_circle_finished) {
        m_beams.forgetCharges();
        m_phase = Sweep;
        m_saved_time = 0.0;
        startMovingBeams(true);
    } else {
        playSound(game, "sounds/om_laser_start", false);
    }
}

void OculMorthSingleEyeLaser::startMovingBeams(bool run)
{
    if (run) {
        runBeams();
    }
    const double d = duration();
    // The saved time is 0 after a charge and the loaded one otherwise. Missing statics make the
    // duration 0 and so end here too. The finish is reported inside this call, without a sweep.
    if (scene() == nullptr || lyr::is_fuzzy_zero(d) || m_saved_time >= d) {
        // Nothing left to sweep: beams put up for it leave at once.
        m_beams.hide();
        callOnFinish();
        return;
    }
    startTimer();
    m_beams.startFiringSound(game());
    // startTimer() found the game paused, so the new sound and the beams' frame timers are held as
    // well and go on together in resume().
    if (m_timer_paused) {
        m_beams.pauseFiringSound(true);
        m_beams.pause(m_beams.count());
    }
}

void OculMorthSingleEyeLaser::aimBeamsAtEye()
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (statics == nullptr || statics->eyes().empty() || statics->animations() == nullptr) {
        return;
    }
    // process() repeats this in each unpaused step of the sweep, so the beams stay on the eye when
    // it moves.
    for (unsigned int i = 0; i < m_beams.count(); ++i) {
        m_beams.beam(i)->setWidth(statics->animations()->beamDefaultWidth());
        m_beams.beam(i)->setPivotPoint(middleOf(statics->eyes().front()));
    }
}

void OculMorthSingleEyeLaser::runBeams()
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    lyr::Scene* scene = this->scene();
    if (scene == nullptr || statics == nullptr || statics->eyes().empty()) {
        return;
    }
    // Straight down is the fallback: updateBeamAngles() leaves the angles alone when the game, its
    // renderer or the duration is missing.
    for (unsigned int i = 0; i < m_beams.count(); ++i) {
        m_beams.beam(i)->setAngle(0);
    }
    aimBeamsAtEye();
    m_beams.show(scene, m_beams.count());
    for (unsigned int i = 0; i < m_beams.count(); ++i) {
        m_beams.beam(i)->start();
    }
    // Sets the angles for the saved time at once instead of leaving the beams pointing down until
    // the next process().
    updateBeamAngles(m_saved_time);
}

void OculMorthSingleEyeLaser::process()
{
    Game* game = this->game();
    // A charge that has ended waits too: its flag stays set, and the sweep begins with the first
    // step after the pause.
    if (game != nullptr && game->isPaused()) {
        return;
    }
    if (m_phase == Charge) {
        if (m_circle_finished) {
            m_beams.forgetCharges();
            m_phase = Sweep;
            m_saved_time = 0.0;
            startMovingBeams(true);
        }
        return;
    }
    if (m_phase != Sweep) {
        return;
    }
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (statics == nullptr || statics->eyes().empty()) {
        callOnFinish();
        return;
    }
    aimBeamsAtEye();
    // A loaded laser whose timer has not been started still follows the eye above, but it neither
    // turns nor hits.
    if (!m_timer.running()) {
        return;
    }
    const double t = sweepTime();
    if (t < duration()) {
        // The angles come first, because the hit test builds its rectangles from them.
        updateBeamAngles(t);
        checkBeamCollisions();
        return;
    }
    // Beams, timer and sound are shut down before the finish is reported. With the timer stopped,
    // a further process() leaves at the running check above and does not report it again.
    m_beams.hide();
    m_timer.stop();
    m_beams.stopFiringSound();
    callOnFinish();
}

void OculMorthSingleEyeLaser::updateBeamAngles(double t)
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    const double d = duration();
    Game* game = this->game();
    // A duration of 0 must be turned away before the division below. It also stands for missing
    // options, so singleEyeLaserOptions() needs no check of its own after this.
    if (statics == nullptr || statics->eyes().empty() || lyr::is_fuzzy_zero(d) || statics->animations() == nullptr ||
        game == nullptr || game->renderer() == nullptr) {
        return;
    }
    const double width = game->renderer()->settings()->width();
    const double margin = statics->singleEyeLaserOptions()->horizontalMargin;
    // The share of the sweep done, capped at 1 so that a late step does not turn the beam past its
    // end point.
    const double p = std::min(t / d, 1.0);
    const lyr::Point2D eye = middleOf(statics->eyes().front());
    for (unsigned int i = 0; i < m_beams.count(); ++i) {
        double a = 0.0;
        double b = 0.0;
        // a and b are the floor points where the sweep starts and ends. With a width of 1000 and a
        // margin of 100, LeftToRight goes from 0 to 900 and RightToLeft from 1000 to 100.
        // BothToMiddle sends one beam from 0 to 450 and the other from 1000 to 550, which leaves a
        // gap of one margin in the middle.
        if (m_type == LeftToRight) {
            b = width - margin;
        } else if (m_type == RightToLeft) {
            a = width;
            b = margin;
        } else if (m_type == BothToMiddle) {
            a = i == 0 ? 0.0 : width;
            b = i == 0 ? (width - margin) * 0.5 : (width + margin) * 0.5;
        }
        const double thetaA = floorAngle(eye, a);
        // The angle is interpolated, not the floor point, so the beam turns evenly while its foot
        // does not move evenly. From an eye at (500, 500), sweeping 0 to 900, the angles run from
        // -0.785 to 0.675; halfway the angle is -0.055, which points at about 472 and not at 450.
        const double angle = thetaA + (floorAngle(eye, b) - thetaA) * p;
        // The value 2 is ESI_Top, the eye the beams leave from. With two beams it is left as it
        // is, since it cannot look along both.
        if (m_type == LeftToRight || m_type == RightToLeft) {
            lookAlong(m_boss, static_cast<EyeStateIndex>(2), angle);
        }
        m_beams.beam(i)->setWidth(statics->animations()->beamDefaultWidth());
        m_beams.beam(i)->setAngle(angle);
    }
}

void OculMorthSingleEyeLaser::checkBeamCollisions()
{
    m_beams.hitPlayer(game(), m_beams.count());
}

bool OculMorthSingleEyeLaser::finished() const
{
    // Stays false during the charge, however long that takes.
    return m_phase == Sweep && sweepTime() >= duration();
}

void OculMorthSingleEyeLaser::cancel(OculMorth*)
{
    // Neither path reports a finish. Past the charge the instance is left alone, as this attack
    // has already forgotten it and another may be using it.
    if (m_phase != Charge) {
        m_timer.stop();
        m_timer_paused = false;
        m_beams.hide();
        m_beams.stopFiringSound();
        return;
    }
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    m_beams.cancelCharge(sceneRenderer(), firstCharge(statics), firstCircle(statics));
    m_beams.forgetCharges();
}

void OculMorthSingleEyeLaser::pause()
{
    if (m_phase == Charge) {
        lyr::animations::Instance* instance = firstCharge(m_boss != nullptr ? m_boss->statics() : nullptr);
        // A charge that has ended needs no pausing: only its flag is left, and process() does not
        // look at it while the game is paused.
        if (instance != nullptr && !m_circle_finished) {
            instance->pause();
        }
        return;
    }
    // Only a running timer sets the flag, so pausing a stopped one does not make resume() start
    // it.
    if (m_timer.running()) {
        m_timer.pause();
        m_timer_paused = true;
    }
    m_beams.pause(m_beams.count());
    m_beams.pauseFiringSound(true);
}

void OculMorthSingleEyeLaser::resume()
{
    if (m_phase == Charge) {
        lyr::animations::Instance* instance = firstCharge(m_boss != nullptr ? m_boss->statics() : nullptr);
        if (instance != nullptr && !m_circle_finished) {
            instance->resume();
        }
        return;
    }
    // A timer stopped on purpose (a loaded laser before the battle starts, an ended one) stays stopped.
    if (m_timer_paused) {
        m_timer.resume();
        m_timer_paused = false;
    }
    m_beams.resume(m_beams.count());
    m_beams.pauseFiringSound(false);
}

void OculMorthSingleEyeLaser::renderDebugShapes()
{
    if (m_phase == Sweep) {
        m_beams.drawCollisionAreas(m_beams.count());
    }
}

picojson::value OculMorthSingleEyeLaser::save() const
{
    picojson::value saved = OculMorthAction::save();
    // A reference into the saved value: the entries added below end up in what is returned.
    picojson::object& object = saved.get<picojson::object>();
    object["current_state"] = picojson::value(static_cast<double>(m_phase));
    object["damage_taken"] = picojson::value(static_cast<double>(m_damage_taken));
    if (m_phase == Sweep) {
        object["time"] = picojson::value(sweepTime());
        return saved;
    }
    double time = 0.0;
    lyr::Renderer* renderer = sceneRenderer();
    lyr::animations::Instance* instance = firstCharge(m_boss != nullptr ? m_boss->statics() : nullptr);
    if (renderer != nullptr && instance != nullptr) {
        // A finished charge is stored as a time past its length, so that load() recognises it: a
        // charge of 800 ms saves 1800, and 800 <= 1800 marks it as finished. Without a renderer or
        // an instance the time stays 0.
        time = m_circle_finished ? chargeTime(instance) + 1000.0 : instance->elapsedTime(renderer->animations());
    }
    object["animation_start_time"] = picojson::value(time);
    return saved;
}

void OculMorthSingleEyeLaser::load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                                   const OnFinish& onFinish)
{
    OculMorthAction::load(boss, saved, savedScreenSize, onFinish);
    m_beams.giveStatics(boss != nullptr ? boss->statics() : nullptr);
    m_beams.hide();
    m_beams.stopFiringSound();
    m_timer.stop();
    m_timer_paused = false;
    m_damage_taken = picojson::get_property_or_default<unsigned int>(saved, "damage_taken", 0u);
    m_phase = picojson::get_property_or_default<unsigned int>(saved, "current_state", 0u);
    // The phase is a plain number from the save, so anything above Sweep is turned into Charge
    // before it is used below.
    if (m_phase > Sweep) {
        lyr::log::Log::ref()->warning(fmt::format(
            "game::bosses::OculMorthSingleEyeLaser: the saved phase {0} is not 0 or 1; the laser starts over",
            m_phase));
        m_phase = Charge;
    }
    const OculMorthStatics* statics = boss != nullptr ? boss->statics() : nullptr;
    if (m_phase == Sweep) {
        // A negative time would turn the beams to before their start angle, so it is raised to 0.
        m_saved_time = std::max(picojson::get_property_or_default<double>(saved, "time", 0.0), 0.0);
        lyr::Sprite2D* player = m_process != nullptr ? m_process->playerSprite() : nullptr;
        lyr::Scene* scene = player != nullptr ? player->scene() : nullptr;
        const double d = duration();
        // No beams are put up when there is no time left or nothing to show. The phase and the
        // time are kept, and for a sweep already over startMovingBeams() reports the finish.
        if (scene == nullptr || lyr::is_fuzzy_zero(d) || statics == nullptr || statics->eyes().empty() ||
            !(d > m_saved_time)) {
            return;
        }
        for (unsigned int i = 0; i < m_beams.count(); ++i) {
            m_beams.beam(i)->setAngle(0);
        }
        aimBeamsAtEye();
        m_beams.show(scene, m_beams.count());
        for (unsigned int i = 0; i < m_beams.count(); ++i) {
            m_beams.beam(i)->start();
        }
        // The beams stand at their saved angles, but m_timer stays stopped until startExecuting(),
        // so they do not sweep yet.
        updateBeamAngles(m_saved_time);
        return;
    }
    m_circle_finished = false;
    m_saved_time = 0.0;
    m_circle_start_time = picojson::get_property_or_default<double>(saved, "animation_start_time", 0.0);
    if (lyr::animations::Instance* instance = firstCharge(statics)) {
        // The same comparison as in startExecuting(), the other way round. Without an instance the
        // flag stays false here, and startExecuting() sets it.
        m_circle_finished = chargeTime(instance) <= m_circle_start_time;
    }
}

} // namespace game::bosses
