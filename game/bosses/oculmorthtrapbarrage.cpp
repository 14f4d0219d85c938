/*
 * Runs a repeating boss attack in two phases: state 0 plays the charge animations of two eyes,
 * state 1 fires timed bullet waves from both. start() or load() prepares the state and
 * startExecuting() enters the current phase; process() then moves from charging to shooting once
 * the charges have ended, fires the waves and restarts the cycle after its delay. The cycle
 * repeats until the damage threshold is reached or something it needs is missing, and both cases
 * go through finish(). The charge instances belong to the boss's statics, so callbacks put on them
 * reach this object through links that the destructor cuts.
 */
#include "game/bosses/oculmorthtrapbarrage.h"

#include "game/bosses/boss.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbarragecycle.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::bosses
{

OculMorthTrapBarrage::OculMorthTrapBarrage(const lyr::String& name, int optionsIndex, unsigned int firstEye,
                                           unsigned int secondEye, const lyr::String& script)
    : m_options_index(optionsIndex), m_moving_eyes{firstEye, secondEye}, m_script(script)
{
    m_name = name;
    for (size_t k = 0; k < m_moving_eyes.size(); ++k) {
        // Links and hooks run parallel to m_moving_eyes: index k means the k-th moving eye, not
        // the eye's own index in the statics. The callbacks capture the link rather than this
        // object, so one that outlives the barrage finds a null owner and does nothing.
        m_links.push_back(std::make_shared<Link>(Link{this}));
        m_hooks.push_back(Hooks());
    }
}

OculMorthTrapBarrage::~OculMorthTrapBarrage()
{
    // A charge still running would call back into this object when it ends.
    for (const std::shared_ptr<Link>& link : m_links) {
        link->owner = nullptr;
    }
    // The renderer remembered when the charge started is used here, not one looked up again
    // through the scene.
    lyr::Renderer* charging = m_charge_renderer.get();
    for (size_t k = 0; k < m_hooks.size(); ++k) {
        lyr::animations::Instance* instance = m_hooks[k].instance.get();
        if (!instance || !holdsHooks(k)) {
            continue;
        }
        // The callbacks come off before the cancel below, so stopping the instance cannot run
        // them. Instances that no longer hold this object's hooks were skipped above and keep
        // playing for whoever uses them now.
        instance->removeCallback(m_hooks[k].onStart);
        instance->removeCallback(m_hooks[k].onEnd);
        if (charging && charging->animations() && m_state == 0 && k < m_animation_finished.size() &&
            !m_animation_finished[k]) {
            instance->cancel(charging->animations());
            charging->animations()->remove(instance);
        }
    }
}

bool OculMorthTrapBarrage::holdsHooks(size_t k) const
{
    // Another action that took the instance over cleared these callbacks, releasing their links.
    const Hooks& hooks = m_hooks[k];
    // Each of the two callbacks holds a copy of the link, so the count is at least 3 while both
    // live and falls back to 1 once the instance has dropped them. The stored callback pointers
    // may be stale by then, which is why the destructor asks here before using them.
    return hooks.instance && m_links[k].use_count() > 1 && hooks.instance->holdsCallbackOnEnd(hooks.onEnd);
}

void OculMorthTrapBarrage::finish()
{
    callOnFinish();
}

// Leaves a pointer into the statics, or null without a boss or statics. Null options make start,
// startExecuting and process finish the action.
void OculMorthTrapBarrage::lookUpOptions()
{
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    m_options = statics ? &statics->trackingSpreadBarrageOptions(m_options_index) : nullptr;
}

void OculMorthTrapBarrage::stopTimer()
{
    if (m_timer.running()) {
        m_timer.stop();
    }
}

bool OculMorthTrapBarrage::hasCycle() const
{
    // The lower bound on the interval also protects process(), which divides the elapsed time by
    // it.
    return m_options && m_options->waveInterval > 1e-6 && m_options->waveCount > 0;
}

// Length of one shooting phase. With an interval of 0.5, 4 waves and a delay of 1, the period is
// 0.5 * 4 + 1 = 3; a negative delay counts as 0. Reads the options unchecked, so callers test
// hasCycle() first.
double OculMorthTrapBarrage::period() const
{
    return m_options->waveInterval * m_options->waveCount + std::max(m_options->cycleDelay, 0.0);
}

double OculMorthTrapBarrage::shootingTime() const
{
    // The offset carries the time shot before a load, as the timer itself starts from zero. A run
    // loaded at 1.7 whose timer shows 0.4 is at 2.1.
    return m_time_offset + (m_timer.started() ? m_timer.elapsed() : 0.0);
}

lyr::Renderer* OculMorthTrapBarrage::renderer() const
{
    lyr::Scene* in = scene();
    return in ? in->renderer() : nullptr;
}

lyr::animations::Instance* OculMorthTrapBarrage::chargeInstance(unsigned int eye) const
{
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (!statics || !statics->animations()) {
        return nullptr;
    }
    const auto& instances = statics->animations()->magicCircleChargeEyeBarrageInstances();
    return eye < instances.size() ? instances[eye] : nullptr;
}

lyr::Sprite2D* OculMorthTrapBarrage::magicCircle(unsigned int eye) const
{
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    return statics && eye < statics->magicCircles().size() ? statics->magicCircles()[eye] : nullptr;
}

// A missing instance or animation gives 0, and since a start time of 0 already reaches that, such
// a charge counts as ended.
double OculMorthTrapBarrage::chargeDuration(unsigned int eye) const
{
    lyr::animations::Instance* instance = chargeInstance(eye);
    lyr::animations::Animation* animation = instance ? instance->animation() : nullptr;
    return animation ? animation->time() : 0.0;
}

void OculMorthTrapBarrage::showStartLook(unsigned int eye) const
{
    lyr::Sprite2D* circle = magicCircle(eye);
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    const EyeBarrageProperties* looks =
        statics && statics->animations() ? statics->animations()->eyeBarrageProperties() : nullptr;
    if (!circle || !looks) {
        return;
    }
    circle->setColor(looks->startColor);
    circle->setAngle(looks->startAngle);
    circle->set(looks->startOptions);
    circle->setVisible(true);
}

// Leaves the circle hidden with its end values. Runs both when a charge ends by itself and when
// cancel() stops it halfway.
void OculMorthTrapBarrage::showEndLook(unsigned int eye) const
{
    lyr::Sprite2D* circle = magicCircle(eye);
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    const EyeBarrageProperties* looks =
        statics && statics->animations() ? statics->animations()->eyeBarrageProperties() : nullptr;
    if (!circle || !looks) {
        return;
    }
    circle->setVisible(false);
    circle->setColor(looks->endColor);
    circle->setAngle(looks->endAngle);
    circle->set(looks->endOptions);
}

// Takes the position k in m_moving_eyes. It just records the end; the change to shooting waits for
// process() to find every flag set.
void OculMorthTrapBarrage::onChargeEnded(size_t k)
{
    showEndLook(m_moving_eyes[k]);
    if (k < m_animation_finished.size()) {
        m_animation_finished[k] = true;
    }
}

// Sizes both vectors to the moving eyes. Until this has run they may be empty, so loops elsewhere
// also bound k by m_animation_finished.size().
void OculMorthTrapBarrage::resetChargeBookkeeping()
{
    m_animation_start_times.assign(m_moving_eyes.size(), 0.0);
    m_animation_finished.assign(m_moving_eyes.size(), false);
}

void OculMorthTrapBarrage::pause()
{
    // Shooting is driven by the timer and charging by the animation instances, so each phase has
    // its own clock to hold. Ended charges are left alone, as their shared instances are no longer
    // this action's concern.
    if (m_state == 1) {
        m_timer.pause();
        return;
    }
    for (size_t k = 0; k < m_moving_eyes.size() && k < m_animation_finished.size(); ++k) {
        if (lyr::animations::Instance* instance = chargeInstance(m_moving_eyes[k]); instance && !m_animation_finished[k]) {
            instance->pause();
        }
    }
}

void OculMorthTrapBarrage::resume()
{
    if (m_state == 1) {
        m_timer.resume();
        return;
    }
    for (size_t k = 0; k < m_moving_eyes.size() && k < m_animation_finished.size(); ++k) {
        if (lyr::animations::Instance* instance = chargeInstance(m_moving_eyes[k]); instance && !m_animation_finished[k]) {
            instance->resume();
        }
    }
}

void OculMorthTrapBarrage::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    m_damage_taken = 0;
    // The eye that swerves changes with each start: index 0 gives 1, index 1 gives 0. Cycles
    // restarted within one run keep the same eye, because restartAction() does not touch this.
    m_current_moving_eye = m_current_moving_eye + 1 >= m_moving_eyes.size() ? 0 : m_current_moving_eye + 1;
    // The hits between actions do not count towards the trap.
    if (boss) {
        boss->fetchAndCleanDamageTakenBeforeAction();
    }
    m_state = 0;
    lookUpOptions();
    m_last_wave.clear();
    m_time_offset = 0.0;
    stopTimer();
    // The damage was just set to 0, so the threshold test matters here for a threshold of 0, which
    // ends the action at once. The on-finish function then runs before start() returns.
    if (!m_options || m_damage_taken >= m_options->damageThreshold || !hasCycle()) {
        finish();
        return;
    }
    // On failure recomputeTrapState() has already called finish(), so finishing again here would
    // report the end twice.
    if (!recomputeTrapState()) {
        return;
    }
    resetChargeBookkeeping();
    startExecuting();
}

// Enters the phase named by m_state, for a fresh start, a restarted cycle or a loaded run. The
// script therefore runs again with each cycle, not once per action.
void OculMorthTrapBarrage::startExecuting()
{
    if (!m_options) {
        finish();
        return;
    }
    if (m_damage_taken >= m_options->damageThreshold) {
        stopTimer();
        finish();
        return;
    }
    if (Game* g = game()) {
        g->evalInContext(m_script);
    }
    // tryStartExecutingAnimations() can move the state on to 1 within this call. The earlier value
    // tells a run that was already shooting, which keeps its trap side as loaded, from one that
    // has just left the charge and must look at the player again.
    const unsigned int before = m_state;
    if (m_state == 0 && !tryStartExecutingAnimations()) {
        return;
    }
    if (m_state == 1) {
        tryStartShootingFromEyes(before != 1);
    }
}

// Returns false when the action has finished and the caller must stop. True means that charges are
// running or that there was nothing to charge and the state is already 1.
bool OculMorthTrapBarrage::tryStartExecutingAnimations()
{
    lyr::Renderer* r = renderer();
    if (!r || !r->animations()) {
        finish();
        return false;
    }
    m_charge_renderer = lyr::WatchedPtr<lyr::Renderer>::registered(r);
    if (m_animation_finished.size() != m_moving_eyes.size()) {
        resetChargeBookkeeping();
    }
    bool noneStarted = true;
    bool allFresh = true;
    const bool paused = game() && game()->isPaused();
    for (size_t k = 0; k < m_moving_eyes.size(); ++k) {
        const unsigned int eye = m_moving_eyes[k];
        lyr::animations::Instance* instance = chargeInstance(eye);
        if (!instance || !magicCircle(eye)) {
            // An eye that cannot charge is marked as ended; otherwise process() would wait forever
            // for its flag.
            m_animation_finished[k] = true;
            allFresh = false;
            continue;
        }
        turnEye(m_boss, eye, EyeBehaviourState{true, 0.0f, false});
        if (m_animation_finished[k]) {
            allFresh = false;
            continue;
        }
        // A loaded start time at or past the duration means the charge was over when saved, so it
        // is not played again.
        if (m_animation_start_times[k] >= chargeDuration(eye)) {
            m_animation_finished[k] = true;
            continue;
        }
        instance->clearFinished();
        // The instance is reused from cycle to cycle and by other actions. Without this, callbacks
        // would pile up and an older one could change the circle or flags again.
        instance->clearCallbacks();
        std::shared_ptr<Link> link = m_links[k];
        auto* onStart = lyr::animations::makeFunctionCall([link, eye]() {
            if (link->owner) {
                link->owner->showStartLook(eye);
            }
        });
        auto* onEnd = lyr::animations::makeFunctionCall([link, k]() {
            if (link->owner) {
                link->owner->onChargeEnded(k);
            }
        });
        instance->addCallbackOnStart(onStart);
        instance->addCallbackOnEnd(onEnd);
        m_hooks[k] = Hooks{lyr::Ref<lyr::animations::Instance>(instance), onStart, onEnd};
        // Zero for a fresh charge; after a load it is the saved elapsed time, so the charge goes
        // on from where it stood.
        instance->setStartTime(m_animation_start_times[k]);
        r->animations()->add(instance);
        if (allFresh) {
            allFresh = lyr::is_fuzzy_zero(m_animation_start_times[k], 1e-6);
        }
        if (paused) {
            // A charge started while the game is paused must wait too; resume() will release it.
            instance->pause();
        }
        noneStarted = false;
    }
    // With no charge to wait for, shooting begins in the same startExecuting() call instead of on
    // a later process().
    if (noneStarted) {
        if (!recomputeTrapState()) {
            return false;
        }
        m_state = 1;
        m_time_offset = 0.0;
    } else if (allFresh) {
        // A charge continued from the middle clears allFresh, so loading a game does not replay
        // the start sound.
        playSound(game(), "sounds/om_tb_start", false);
    }
    return true;
}

// Drives the action frame by frame. With an interval of 0.5, 4 waves and a delay of 1, waves 1 to
// 3 come due at 0.5, 1.0 and 1.5, the last wave at 2.0, and the cycle restarts at 3.0.
void OculMorthTrapBarrage::process()
{
    if (game() && game()->isPaused()) {
        return;
    }
    if (!m_options || m_damage_taken >= m_options->damageThreshold) {
        // Cancelling first stops the timer or the charges and hides their circles, so nothing of
        // this attack is still running when the on-finish function is called.
        cancel(m_boss);
        finish();
        return;
    }
    if (m_state == 0) {
        if (std::all_of(m_animation_finished.begin(), m_animation_finished.end(), [](bool done) { return done; })) {
            m_state = 1;
            m_time_offset = 0.0;
            tryStartShootingFromEyes(true);
        }
        return;
    }
    if (!m_timer.running()) {
        return;
    }
    if (!hasCycle()) {
        finish();
        return;
    }
    const double interval = m_options->waveInterval;
    const unsigned int count = m_options->waveCount;
    const double t = shootingTime();
    // Tested before the last-wave branch, because every time past the period also lies past the
    // last wave.
    if (t >= period()) {
        stopTimer();
        restartAction();
        return;
    }
    if (t >= interval * count) {
        // Wave N fires once, even when every earlier wave was skipped.
        if (m_last_wave.exists() && m_last_wave.value() == count) {
            return;
        }
        if (emitBullets(m_options->lastWaveBullets, t)) {
            m_last_wave = lyr::Maybe<unsigned int>(count);
        }
        return;
    }
    // The wave number comes from the clock, not from a counter. After a long frame that jumps from
    // 0.4 to 1.1 with an interval of 0.5, wave 2 fires and wave 1 is dropped rather than made up
    // for.
    const double due = std::floor(t / interval);
    if (!(due >= 1.0)) {
        return;
    }
    const auto wave = static_cast<unsigned int>(due);
    // Many frames fall within one interval; the remembered number lets a wave fire in the first of
    // them. It is saved as well, so a load in the middle of an interval does not repeat the
    // volley.
    if (m_last_wave.exists() && (m_last_wave.value() == wave || wave > count)) {
        return;
    }
    // Rounding in the division can give the full count slightly before the branch above takes
    // over, so the last wave's bullets are chosen here too.
    if (emitBullets(wave == count ? m_options->lastWaveBullets : m_options->bullets, t)) {
        m_last_wave = lyr::Maybe<unsigned int>(wave);
    }
}

// Begins or continues shooting at m_time_offset. Returns false after finishing the action, and
// true also when the offset was past the period and a new cycle was started instead.
bool OculMorthTrapBarrage::tryStartShootingFromEyes(bool recomputeTrap)
{
    if (!hasCycle() || !renderer()) {
        finish();
        return false;
    }
    if (recomputeTrap && !recomputeTrapState()) {
        return false;
    }
    if (m_time_offset >= period()) {
        // This leads back here through startExecuting() when no charge has to play, but the offset
        // is then 0 and hasCycle() guarantees a longer period, so the recursion stops.
        restartAction();
        return true;
    }
    // Turns the eyes silently to their first aim, so that they do not wait for the first wave.
    // Sounds belong to the waves.
    if (!recomputeAndUpdateEyes(m_time_offset, false).exists()) {
        finish();
        return false;
    }
    stopTimer();
    m_timer.start();
    if (game() && game()->isPaused()) {
        m_timer.pause();
    }
    return true;
}

// Starts the next cycle of the same run with a new charge. The options are looked up again, while
// the damage taken carries over so that the threshold applies to the whole run.
void OculMorthTrapBarrage::restartAction()
{
    m_state = 0;
    lookUpOptions();
    m_last_wave.clear();
    m_time_offset = 0.0;
    stopTimer();
    resetChargeBookkeeping();
    startExecuting();
}

// Fixes which side of the eyes the player is on; the result selects the aiming pattern and holds
// until the next call, even if the player moves across. Returns false after finishing the action.
bool OculMorthTrapBarrage::recomputeTrapState()
{
    if (m_moving_eyes.size() < 2) {
        finish();
        return false;
    }
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    const auto eyeX = [statics](unsigned int eye) {
        return statics && eye < statics->eyes().size() && statics->eyes()[eye] ? statics->eyes()[eye]->middle().x()
                                                                                 : 0.0;
    };
    const double a = eyeX(m_moving_eyes[0]);
    const double b = eyeX(m_moving_eyes[1]);
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    lyr::Sprite2D* player = m_process ? m_process->playerSprite() : nullptr;
    const double px = player ? player->middle().x() : 0.0;
    // With eyes at x 200 and 400, a player at 199 gives 0, from 200 up to just below 400 gives 1,
    // and from 400 on gives 2. The order of the two moving eyes does not matter. A missing player
    // counts as x 0.
    m_trap_state = lo > px ? 0 : (hi <= px ? 2 : 1);
    return true;
}

// Computes where both eyes aim at shooting time t, turns them there and returns the two targets,
// the first eye's first. The result is empty when the renderer, the statics or an eye is missing;
// this method does not finish the action itself, so the callers decide.
lyr::Maybe<OculMorthTrapBarrage::Targets> OculMorthTrapBarrage::recomputeAndUpdateEyes(double t, bool playSounds)
{
    lyr::Renderer* r = renderer();
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (!r || !statics || m_moving_eyes.size() < 2) {
        return {};
    }
    const auto& eyes = statics->eyes();
    const unsigned int first = m_moving_eyes[0];
    const unsigned int second = m_moving_eyes[1];
    if (first >= eyes.size() || second >= eyes.size() || !eyes[first] || !eyes[second]) {
        return {};
    }
    const lyr::Point2D a = eyes[first]->middle();
    const lyr::Point2D b = eyes[second]->middle();
    const TrapBarrageOptions* trap = statics->trapBarrageOptions();
    const double d = trap ? trap->movementLength : 0.0;
    const double startDelay = trap ? trap->startDelay : 0.0;
    const double movementTime = trap ? trap->movementTime : 0.0;
    const double w = r->settings() ? r->settings()->width() : 0.0;

    lyr::Point2D ta;
    lyr::Point2D tb;
    // In state 1 the targets lie on the edges x = w and x = 0. In states 0 and 2 the eye nearer
    // the player's side, if the first eye is the left one, aims along y = 0, while the other aims
    // at the far edge. These values stand as they are outside the sweep.
    switch (m_trap_state) {
    case 1:
        ta = lyr::Point2D(w, 0);
        tb = lyr::Point2D(0, 0);
        break;
    case 2:
        ta = lyr::Point2D(w, d);
        tb = lyr::Point2D(b.x(), 0);
        break;
    default:
        ta = lyr::Point2D(a.x(), 0);
        tb = lyr::Point2D(0, d);
        break;
    }
    const auto play = [this, playSounds](const char* name) {
        if (playSounds) {
            playSound(game(), name, false);
        }
    };
    // The target positions of a sweep at distance s (0 at the start, 1 at the far end).
    const auto sweep = [&](double s) {
        switch (m_trap_state) {
        case 1:
            // The height runs from d to 3d: with d = 100, s = 0 gives 100, s = 0.5 gives 200 and s
            // = 1 gives 300.
            ta.setY(d * (1 + 2 * s));
            tb.setY(d * (1 + 2 * s));
            break;
        case 2:
            tb.setX(b.x() + s * (a.x() - b.x()));
            ta.setY(d * (1 + 2 * s));
            break;
        default:
            ta.setX(a.x() + s * (b.x() - a.x()));
            tb.setY(d * (1 + 2 * s));
            break;
        }
    };
    // A zero sweep time has no inside.
    if (t < startDelay || !(movementTime > 1e-6) || t - startDelay > movementTime) {
        play("sounds/bullet_large_1");
    } else {
        // p goes from 0 to 1 over the movement. With a delay of 1 and a movement time of 4, t = 2
        // gives p = 0.25 and sweep(0.5), halfway out; t = 3 gives p = 0.5, the far end, where the
        // way back begins.
        const double p = (t - startDelay) / movementTime;
        if (p < 0.5) {
            if (p <= 0.25) {
                play("sounds/bullet_large_1");
            } else {
                play("sounds/bullet_large_2");
                play("sounds/bullet_large_2");
            }
            sweep(2 * p);
        } else {
            // q goes from 0 to 1 over the way back. Up to 0.7 the sweep shrinks with it, so q =
            // 0.5 gives sweep(0.5); beyond 0.7 r2 stays 1 and the targets rest at the start of the
            // sweep.
            const double q = 2 * p - 1;
            double r2 = 1.0;
            if (q <= 0.7) {
                r2 = q;
                play("sounds/bullet_large_2");
            } else {
                play("sounds/bullet_large_3");
            }
            sweep(1 - r2);
            // Size of the swerve on the way back: it rises from 0 to 1 at q = 0.25, then eases to
            // about 0.71 at q = 0.625 and 0 at q = 1. Both formulas give 1 at 0.25, so the aim
            // does not jump there.
            const double v = q <= 0.25 ? std::sin(2 * M_PI * q) : std::cos((M_PI / 2) * (q - 0.25) / 0.75);
            // One eye of the pair swerves, the one picked by start(). Its target moves by up to d
            // along x, and along y as well unless that target runs along y = 0 in the current trap
            // state.
            if (m_current_moving_eye == 1) {
                tb.setX(tb.x() + v * d);
                if (m_trap_state <= 1) {
                    tb.setY(tb.y() - v * d);
                }
            } else if (m_current_moving_eye == 0) {
                ta.setX(ta.x() - v * d);
                if (m_trap_state != 0) {
                    ta.setY(ta.y() - v * d);
                }
            }
        }
    }
    // The added quarter turn makes angle 0 point towards smaller y: a target straight that way has
    // an atan2 of -pi/2, which becomes 0.
    turnEye(m_boss, first,
            EyeBehaviourState{false, static_cast<float>(std::atan2(ta.y() - a.y(), ta.x() - a.x()) + M_PI / 2),
                              false});
    turnEye(m_boss, second,
            EyeBehaviourState{false, static_cast<float>(std::atan2(tb.y() - b.y(), tb.x() - b.x()) + M_PI / 2),
                              false});
    return lyr::Maybe<Targets>(Targets(ta, tb));
}

// Aims both eyes for time t and fires a spread from each at its target. Returns false when aiming
// failed and the action has finished; the caller then records no wave.
bool OculMorthTrapBarrage::emitBullets(const BulletAttackOptions& options, double t)
{
    const lyr::Maybe<Targets> targets = recomputeAndUpdateEyes(t, true);
    if (!targets.exists()) {
        finish();
        return false;
    }
    bullets::BulletRegistry* bullets = m_process ? m_process->bulletRegistry() : nullptr;
    const int type = bullets ? bullets->bulletHash(options.bulletType) : std::numeric_limits<int>::min();
    if (type < 0) {
        // Without a usable bullet type the wave still counts as fired. Returning false would leave
        // it unrecorded, and process() would repeat its sounds every frame.
        return true;
    }
    const auto& eyes = m_boss->statics()->eyes();
    bullets->spawnBulletSpreadPointedToPoint(type, options.count, eyes[m_moving_eyes[0]]->middle(),
                                             options.spreadAngle, options.speed, targets.value().first);
    bullets->spawnBulletSpreadPointedToPoint(type, options.count, eyes[m_moving_eyes[1]]->middle(),
                                             options.spreadAngle, options.speed, targets.value().second);
    return true;
}

// Stops the current phase without calling finish(). The circles need resetting here because a
// charge stopped halfway has not reached its end look.
void OculMorthTrapBarrage::cancel(OculMorth*)
{
    if (m_state == 1) {
        stopTimer();
        return;
    }
    lyr::Renderer* r = renderer();
    if (!r || !r->animations()) {
        return;
    }
    for (size_t k = 0; k < m_moving_eyes.size() && k < m_animation_finished.size(); ++k) {
        lyr::animations::Instance* instance = chargeInstance(m_moving_eyes[k]);
        if (!instance || m_animation_finished[k]) {
            continue;
        }
        instance->cancel(r->animations());
        r->animations()->remove(instance);
        showEndLook(m_moving_eyes[k]);
    }
}

// Completed waves or cycles do not end this action; missing options or enough damage do.
bool OculMorthTrapBarrage::finished() const
{
    return !m_options || m_damage_taken >= m_options->damageThreshold;
}

picojson::value OculMorthTrapBarrage::save() const
{
    picojson::object object;
    object["current_state"] = picojson::value(static_cast<double>(m_state));
    object["trap_state"] = picojson::value(static_cast<double>(m_trap_state));
    object["damage_taken"] = picojson::value(static_cast<double>(m_damage_taken));
    object["last_wave_exists"] = picojson::value(m_last_wave.exists());
    object["last_wave"] = picojson::value(static_cast<double>(m_last_wave.valueOr(0)));
    object["current_moving_eye_index"] = picojson::value(static_cast<double>(m_current_moving_eye));
    // Each phase saves its own clock: the elapsed time of each charge, in the order of
    // m_moving_eyes, or the shooting time with any earlier offset already added.
    if (m_state == 0) {
        picojson::array times;
        lyr::Renderer* r = renderer();
        if (r && r->animations()) {
            for (size_t k = 0; k < m_moving_eyes.size(); ++k) {
                const unsigned int eye = m_moving_eyes[k];
                lyr::animations::Instance* instance = chargeInstance(eye);
                const bool ended = k >= m_animation_finished.size() || m_animation_finished[k] || !instance;
                // An ended charge saves past its duration, so that loading keeps it ended.
                times.push_back(picojson::value(ended ? chargeDuration(eye) + 1000.0
                                                      : instance->elapsedTime(r->animations())));
            }
        }
        object["animation_start_times"] = picojson::value(times);
    } else if (m_state == 1) {
        object["time"] = picojson::value(shootingTime());
    }
    return picojson::value(object);
}

// Restores the state without starting anything: the timer is stopped and no charge is playing
// until startExecuting() is called.
void OculMorthTrapBarrage::load(OculMorth* boss, const picojson::value& state, const lyr::Size2D& size,
                                const OnFinish& onFinish)
{
    OculMorthAction::load(boss, state, size, onFinish);
    lookUpOptions();
    m_damage_taken = picojson::get_property_or_default<unsigned int>(state, "damage_taken", 0);
    m_state = picojson::get_property_or_default<unsigned int>(state, "current_state", 0);
    m_trap_state = picojson::get_property_or_default<unsigned int>(state, "trap_state", 0);
    // The target table has rows for the three sides only, and only two eyes can wobble.
    if (m_trap_state > 2) {
        m_trap_state = 0;
    }
    m_current_moving_eye = picojson::get_property_or_default<unsigned int>(state, "current_moving_eye_index", 0);
    if (m_current_moving_eye >= m_moving_eyes.size()) {
        m_current_moving_eye = 0;
    }
    if (picojson::get_property_or_default<bool>(state, "last_wave_exists", false)) {
        m_last_wave = lyr::Maybe<unsigned int>(picojson::get_property_or_default<unsigned int>(state, "last_wave", 0));
    } else {
        m_last_wave.clear();
    }
    m_time_offset = 0.0;
    stopTimer();
    resetChargeBookkeeping();
    if (m_state == 0) {
        const picojson::value* times = picojson::get_property(state, "animation_start_times");
        size_t k = 0;
        if (times && times->is<picojson::array>()) {
            for (const picojson::value& time : times->get<picojson::array>()) {
                if (k < m_moving_eyes.size() && time.is<double>() && std::isfinite(time.get<double>())) {
                    m_animation_start_times[k++] = time.get<double>();
                }
            }
        }
        for (k = 0; k < m_moving_eyes.size(); ++k) {
            const unsigned int eye = m_moving_eyes[k];
            // Rebuilds the ended flags from the times. A charge of duration 2 that had ended was
            // saved as 1002 and so stays ended, while one saved at 1.5 will play its remaining
            // part.
            m_animation_finished[k] = !chargeInstance(eye) || m_animation_start_times[k] >= chargeDuration(eye);
        }
    } else if (m_state == 1) {
        m_time_offset = picojson::get_property_or_default<double>(state, "time", 0.0);
        // Redraws the aim for the saved moment without sound. The trap side and the swerving eye
        // must be restored and checked before this, because the targets depend on both.
        recomputeAndUpdateEyes(m_time_offset, false);
    } else {
        // An unknown state falls back to charging, with start times of 0 from the reset above, so
        // the cycle begins anew.
        m_state = 0;
    }
}

} // namespace game::bosses
