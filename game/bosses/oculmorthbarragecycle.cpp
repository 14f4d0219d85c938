/*
 * Runs a repeating clock of numbered waves and leaves the firing to subclasses. The record is
 * fetched by start() or load(), startExecuting() starts the timer, and process() turns the cycle
 * time into a wave number and calls the subclass hooks. The position in the cycle is split between
 * m_time_offset and the timer, while m_last_wave keeps a wave from firing again on later frames.
 * Damage at the threshold ends the action through callOnFinish.
 */
#include "game/bosses/oculmorthbarragecycle.h"

#include "game/bosses/boss.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "core/geometry2d.h"
#include "db/jsonreaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::bosses
{

void turnEye(OculMorth* boss, unsigned int eye, const EyeBehaviourState& state)
{
    if (!boss || eye >= boss->eyeIndexes().size()) {
        return;
    }
    const EyeStateIndex index = boss->eyeIndexes()[eye];
    EyeBehaviourStates& states = boss->eyeBehaviourStates();
    auto found = states.find(index);
    if (found == states.end()) {
        states.insert(index, state);
        // Found again so that the draw call below gets the state stored in the map in either case.
        found = states.find(index);
    } else {
        found->second = state;
    }
    boss->updateEyeAnimated(index, found->second, false, nullptr);
}

// The script pointer is kept without copying the text, which must outlive the action, as a string
// literal does.
OculMorthBarrageCycle::OculMorthBarrageCycle(const lyr::String& name, int optionsIndex, const char* script)
    : m_options_index(optionsIndex), m_script(script)
{
    m_name = name;
}

OculMorthBarrageCycle::~OculMorthBarrageCycle() = default;

void OculMorthBarrageCycle::lookUpOptions()
{
    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    // Points at the statics' own record and depends on m_boss, so start() and load() run the base
    // class's version first.
    m_options = statics ? &statics->trackingSpreadBarrageOptions(m_options_index) : nullptr;
}

void OculMorthBarrageCycle::stopTimer()
{
    if (m_timer.running()) {
        m_timer.stop();
    }
}

// process() divides by the interval and by count x interval, so it must not get that far when
// either is zero.
bool OculMorthBarrageCycle::hasCycle() const
{
    // A negative interval would make the cycle's period negative: it counts as none, like a zero one.
    return m_options && m_options->waveInterval > 1e-6 && m_options->waveCount > 0;
}

bullets::BulletRegistry* OculMorthBarrageCycle::registry() const
{
    return m_process ? m_process->bulletRegistry() : nullptr;
}

void OculMorthBarrageCycle::playWaveSound() const
{
    playSound(game(), "sounds/bullet", false);
}

double OculMorthBarrageCycle::cycleTime() const
{
    return m_time_offset + (m_timer.started() ? m_timer.elapsed() : 0.0);
}

void OculMorthBarrageCycle::turnEyes(double)
{
}

void OculMorthBarrageCycle::pause()
{
    m_timer.pause();
}

void OculMorthBarrageCycle::resume()
{
    m_timer.resume();
}

void OculMorthBarrageCycle::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    lookUpOptions();
    // Damage taken before the action counts towards the threshold, so the action may finish here
    // without its script being run.
    m_damage_taken = boss ? boss->fetchAndCleanDamageTakenBeforeAction() : 0;
    m_last_wave.clear();
    m_time_offset = 0.0;
    stopTimer();
    if (!m_options || m_damage_taken >= m_options->damageThreshold || !hasCycle()) {
        callOnFinish();
        return;
    }
    startExecuting();
}

void OculMorthBarrageCycle::startExecuting()
{
    if (Game* g = game()) {
        g->evalInContext(m_script);
    }
    if (!m_options) {
        callOnFinish();
        return;
    }
    if (m_damage_taken < m_options->damageThreshold) {
        m_timer.start();
        // A timer left running would let waves fall due during the game's pause.
        if (game() && game()->isPaused()) {
            m_timer.pause();
        }
        return;
    }
    stopTimer();
    callOnFinish();
}

void OculMorthBarrageCycle::process()
{
    Game* g = game();
    if (g && g->isPaused()) {
        return;
    }
    if (!m_options) {
        callOnFinish();
        return;
    }
    if (m_damage_taken >= m_options->damageThreshold) {
        stopTimer();
        callOnFinish();
        return;
    }
    if (!m_timer.running()) {
        return;
    }
    if (!hasCycle()) {
        callOnFinish();
        return;
    }
    const double interval = m_options->waveInterval;
    const unsigned int count = m_options->waveCount;
    // A negative quiet time would end the cycle before its last wave is due.
    const double period = interval * count + std::max(m_options->cycleDelay, 0.0);
    double t = cycleTime();
    bool played = false;
    if (t >= period) {
        played = fireCycleEnd(t);
        m_last_wave.clear();
        // With an interval of 200, 5 waves and a delay of 500 the period is 1500. A frame at 1930
        // ends the cycle, leaves 430 and goes on to wave 2 of the new one below. Further whole
        // periods missed in one frame are dropped.
        const double remainder = std::fmod(t, period);
        m_time_offset = remainder;
        // The timer restarts from zero because the remainder now sits in the offset; otherwise
        // cycleTime() would count the elapsed time twice.
        m_timer.stop();
        m_timer.start();
        t = remainder;
    }
    const double due = std::floor(t / interval);
    // Written as a negation so that a NaN returns here too.
    if (!(due >= 1.0)) {
        return;
    }
    // Capped first, because converting a double beyond the unsigned range is undefined.
    const auto wave = static_cast<unsigned int>(
        std::min(due, static_cast<double>(std::numeric_limits<unsigned int>::max())));
    // The quiet time is left out of the divisor, so progress reaches 1 just as the last wave falls
    // due.
    turnEyes(t / (count * interval));
    // The wave number stays the same for every frame within one interval, and it exceeds count
    // during the quiet time.
    if (m_last_wave.exists() && (wave == m_last_wave.value() || wave > count)) {
        return;
    }
    if (!played) {
        playWaveSound();
    }
    fireWave(wave, t);
    // Set after fireWave, which may still need the previous number to find the waves it skipped.
    m_last_wave = lyr::Maybe<unsigned int>(wave);
}

void OculMorthBarrageCycle::cancel(OculMorth*)
{
    m_damage_taken = 0;
    m_last_wave.clear();
    m_time_offset = 0.0;
    stopTimer();
}

bool OculMorthBarrageCycle::finished() const
{
    return !m_options || m_damage_taken >= m_options->damageThreshold;
}

picojson::value OculMorthBarrageCycle::save() const
{
    picojson::object object;
    object["time"] = picojson::value(cycleTime());
    object["damage_taken"] = picojson::value(static_cast<double>(m_damage_taken));
    // The flag tells "no wave yet" apart from the 0 written in its place on the next line.
    object["last_wave_exists"] = picojson::value(m_last_wave.exists());
    object["last_wave"] = picojson::value(static_cast<double>(m_last_wave.valueOr(0)));
    return picojson::value(object);
}

// The timer is not started here; once startExecuting() does so, the cycle goes on from the saved
// time held in the offset.
void OculMorthBarrageCycle::load(OculMorth* boss, const picojson::value& state, const lyr::Size2D& size,
                                 const OnFinish& onFinish)
{
    OculMorthAction::load(boss, state, size, onFinish);
    lookUpOptions();
    m_damage_taken = picojson::get_property_or_default<unsigned int>(state, "damage_taken", 0);
    // The reader refuses a number that is not finite.
    m_time_offset = picojson::get_property_or_default<double>(state, "time", 0.0);
    if (picojson::get_property_or_default<bool>(state, "last_wave_exists", false)) {
        m_last_wave = lyr::Maybe<unsigned int>(picojson::get_property_or_default<unsigned int>(state, "last_wave", 0));
    } else {
        m_last_wave.clear();
    }
}

} // namespace game::bosses
