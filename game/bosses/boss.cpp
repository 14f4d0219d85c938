/*
 * The part of a boss that concrete bosses share: life and its saved form, invincibility with its
 * blinking, delayed steps in the renderer's pipeline, tuning values read from scripts, and sounds.
 * Invincibility is the sum of a stored elapsed part and a running timer, which saving folds into
 * one number. Delayed steps check a liveness token and a schedule number before they touch the
 * boss, so they can outlive it or be cancelled in bulk. A step that comes due before the level's
 * battle only leaves a mark, which the boss's start picks up through takeStepHeldForBattle.
 */
#include "game/bosses/boss.h"

#include "game/countbound.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "db/jsonreaders.h"
#include "log/log.h"
#include "os/irrklang/irrklang.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace game::bosses
{

namespace
{

const char* const BossLogSource = "game/bosses/boss.cpp";

/// A saved whole number within int, truncated; 0 for anything else (a number past int in an edited save included,
/// which the engine's reader would clamp).
int savedInt(const picojson::value& object, const char* key)
{
    const double read = picojson::get_property_or_default<double>(object, key, 0.0);
    // The limits lie one beyond int because the cast truncates: 2147483647.5 still becomes
    // 2147483647, while 2147483648 is refused. Casting a double outside the range would be
    // undefined behaviour.
    if (!std::isfinite(read) || read <= static_cast<double>(INT_MIN) - 1.0 ||
        read >= static_cast<double>(INT_MAX) + 1.0) {
        return 0;
    }
    return static_cast<int>(read);
}

} // namespace

Boss::Boss() = default;

Boss::~Boss() = default;

void Boss::setLife(int life)
{
    m_life = life;
}

void Boss::setMaxLife(int maxLife)
{
    m_max_life = maxLife;
}

// This and the other empty methods are defaults, so that a concrete boss overrides only what it
// needs.
void Boss::pause()
{
}

void Boss::process()
{
}

void Boss::resume()
{
}

void Boss::renderDebugShapes()
{
}

lyr::Point2D Boss::target() const
{
    return lyr::Point2D(0, 0);
}

void Boss::forceExecuteAction(const lyr::String&)
{
}

void Boss::cancelAndExecuteNow(const lyr::String&, const std::function<void()>&)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::Sprite2D*>&)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::animations::Instance*>&)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::p2d::Body*>&)
{
}

void Boss::releaseSprites(Game*)
{
}

double Boss::totalInvincibility() const
{
    // After loading a save with 300 elapsed and 200 on the timer since, the total is 500.
    return m_elapsed_invincibility + m_invincibility_timer.elapsed();
}

void Boss::initInvincibilityAndDamageBonusFromJSObject(const lyr::String& prefix)
{
    // Without a game the three fields silently keep their values.
    const Game* game = m_process ? m_process->game() : nullptr;
    readBossTuning(game, prefix + ".invincibilityTime", m_invincibility_time);
    readBossTuning(game, prefix + ".invincibilityTransitions", m_invincibility_transitions);
    readBossTuning(game, prefix + ".playerDamageScoreBonus", m_player_damage_score_bonus);
}

int Boss::tunedMaxLife(const lyr::String& prefix) const
{
    const Game* game = this->game();
    // An undefined or negative maximum becomes 0, which deserializeLifeStats takes as no limit.
    return game ? std::max(0, game->evalAndGet<int>(prefix + ".maxLife").valueOr(0)) : 0;
}

void Boss::serializeLifeStats(picojson::value& object) const
{
    // The total is saved rather than the elapsed part alone, since the timer itself is not saved;
    // on loading, it becomes the new elapsed part.
    const double invincibility = m_invincible ? totalInvincibility() : 0.0;
    picojson::insert(object, "life", picojson::value(static_cast<double>(m_life)));
    picojson::insert(object, "max_life", picojson::value(static_cast<double>(m_max_life)));
    picojson::insert(object, "on_death", picojson::value(std::string(m_on_death)));
    picojson::insert(object, "is_invincible", picojson::value(m_invincible));
    picojson::insert(object, "invincibility_time", picojson::value(invincibility));
}

void Boss::deserializeLifeStats(const picojson::value& object, int tunedMaxLife)
{
    m_life = savedInt(object, "life");
    m_max_life = savedInt(object, "max_life");
    if (tunedMaxLife > 0) {
        for (const auto& [key, field] : {std::pair<const char*, int*>{"life", &m_life}, {"max_life", &m_max_life}}) {
            // The raw number is compared, not the field: savedInt has already turned a life of
            // 3000000000 into 0, which would hide that it was too high. With a tuned maximum of 20
            // it reads as 20 here.
            const double saved = picojson::get_property_or_default<double>(object, key, 0.0);
            if (saved > tunedMaxLife) {
                lyr::log::Log::ref()->warning(
                    fmt::format("{0}: the saved {1} {2} is above its maximum {3} and reads as {3}",
                                std::string(name()), key, saved, tunedMaxLife),
                    BossLogSource, __LINE__);
                *field = tunedMaxLife;
            }
        }
    }
    // A boss without life could never be beaten: the hit that ends a fight is the one from life 1.
    if (m_life < 1) {
        // The saved value is fetched again so that the warning shows what the save held, not the 0
        // it was read as. A saved 0.5 truncates to 0 and is reported as below 1; 3000000000
        // without a tuned maximum is reported as not a life.
        const picojson::value* saved = picojson::get_property(object, "life");
        const bool number = saved && saved->is<double>();
        const std::string text =
            !saved ? std::string("(none)") : number ? fmt::format("{0}", saved->get<double>()) : saved->serialize();
        lyr::log::Log::ref()->warning(fmt::format("{0}: the saved life {1} {2} and reads as 1", std::string(name()),
                                                  text, number && saved->get<double>() < 1.0 ? "is below 1"
                                                                                             : "is not a life"),
                                      BossLogSource, __LINE__);
        m_life = 1;
    }
    m_on_death = picojson::get_property_or_default<lyr::String>(object, "on_death", lyr::String());
    m_invincible = picojson::get_property_or_default<bool>(object, "is_invincible", false);
    m_elapsed_invincibility = picojson::get_property_or_default<double>(object, "invincibility_time", 0.0);
}

bool Boss::visibleInBlink(double total, double time, int transitions)
{
    if (transitions <= 0) {
        return false;
    }
    const double interval = time / transitions;
    // Written as a negation so that a NaN interval is refused along with zero and negative ones.
    if (!(interval > 0.0) || !std::isfinite(total)) {
        return false;
    }
    const double passed = std::floor(total / interval);
    if (!std::isfinite(passed)) {
        return false;
    }
    // With time 1000 and 10 transitions an interval is 100: a total of 50 gives 0 and hides, 150
    // gives 1 and shows, 250 gives 2 and hides again. fmod keeps the parity test in double, where
    // a large count cannot overflow an integer.
    return std::fmod(passed, 2.0) == 1.0;
}

Game* Boss::game() const
{
    return m_process ? m_process->game() : nullptr;
}

void Boss::scheduleStep(lyr::pipeline::PausableDelayedTaskList& tasks, double delay, const char* mark,
                        std::function<void()> step)
{
    Game* game = this->game();
    std::weak_ptr<const void> alive = liveness();
    const uint64_t schedule = m_schedule;
    Boss* self = this;
    auto* task = new lyr::pipeline::PausableDelayedTask(
        new lyr::pipeline::Function<std::function<void()>>([alive, schedule, self, step = std::move(step)] {
            // The liveness test must come first: self may be dangling, and its schedule number may
            // be read only while the boss exists. A number that differs means the steps were
            // dropped or forgotten after this one was scheduled.
            if (alive.expired() || self->m_schedule != schedule) {
                return;
            }
            if (self->waitsForBattle()) {
                // Only the fact that a step came due is kept, not the step itself; it will not run
                // later, so the boss's start has to decide how to go on.
                self->m_step_held_for_battle = true;
                return;
            }
            step();
        }),
        delay);
    tasks.add(task);
    task->mark(mark);
    // A step scheduled while the game is paused must not count down until the game resumes.
    if (game->isPaused()) {
        task->pause();
    }
    game->insertRendererStep(lyr::pipeline::PIT_End, task);
}

bool Boss::waitsForBattle() const
{
    return m_process != nullptr && !m_process->isStartedLevelBattle();
}

bool Boss::takeStepHeldForBattle()
{
    // Reading clears the mark, so a second call returns false until another step is held.
    const bool held = m_step_held_for_battle;
    m_step_held_for_battle = false;
    return held;
}

void Boss::dropScheduledSteps(lyr::pipeline::PausableDelayedTaskList& tasks)
{
    // Raising the number disarms every step scheduled so far, even when there is no renderer to
    // remove it from or the deferred removal has not happened yet.
    ++m_schedule;
    m_step_held_for_battle = false;
    // Copied before the list is cleared, because the tasks are still needed for the removal below.
    lyr::Vector<lyr::pipeline::PausableDelayedTask*> waiting = tasks.tasks();
    tasks.clear();
    Game* game = this->game();
    lyr::Renderer* renderer = game ? game->renderer() : nullptr;
    if (renderer == nullptr) {
        return;
    }
    for (lyr::pipeline::PausableDelayedTask* task : waiting) {
        renderer->pipeline()->removeFromPipeline(task, true);
    }
}

void Boss::forgetScheduledSteps(lyr::pipeline::PausableDelayedTaskList& tasks)
{
    // Unlike dropScheduledSteps this needs no game or renderer: the tasks stay queued and return
    // early when they fire, because their schedule number is out of date.
    ++m_schedule;
    m_step_held_for_battle = false;
    tasks.clear();
}

void Boss::runInOwnStep(const char* mark, std::function<void()> fn) const
{
    Game* game = this->game();
    if (game == nullptr || game->renderer() == nullptr) {
        return;
    }
    // The task carries neither the liveness token nor the schedule number, so dropping the
    // scheduled steps does not cancel it. An fn that uses the boss has to hold liveness() and
    // check it itself.
    auto* task = new lyr::pipeline::Task(new lyr::pipeline::Function<std::function<void()>>([fn = std::move(fn)] {
        if (fn) {
            fn();
        }
    }));
    task->mark(mark);
    game->insertRendererStep(lyr::pipeline::PIT_End, task);
}

bool Boss::applyBlink(const std::function<void(bool)>& show)
{
    const double total = totalInvincibility();
    // An invincibility time of 0 ends on the first call. The sprites are shown whatever the blink
    // phase was, so they cannot stay hidden afterwards, and the elapsed part is cleared so that
    // the next invincibility does not start with this one's time.
    if (total >= m_invincibility_time) {
        show(true);
        m_invincibility_timer.stop();
        m_invincible = false;
        m_elapsed_invincibility = 0.0;
        return true;
    }
    show(visibleInBlink(total, m_invincibility_time, m_invincibility_transitions));
    return false;
}

namespace
{

/// The tuning value, empty (with the WARNING when there is a game) when it is not defined.
template <typename T>
lyr::Maybe<T> tuningValue(const Game* game, const lyr::String& expression)
{
    // A missing game is not reported, since it says nothing about whether the scripts define the
    // value.
    if (game == nullptr) {
        return lyr::Maybe<T>();
    }
    const lyr::Maybe<T> value = game->evalAndGet<T>(expression);
    if (!value.exists()) {
        lyr::log::Log::ref()->warning(fmt::format("Boss tuning value {0} is not defined", std::string(expression)),
                                      BossLogSource, __LINE__);
    }
    return value;
}

} // namespace

template <typename T>
void readBossTuning(const Game* game, const lyr::String& expression, T& field)
{
    const lyr::Maybe<T> value = tuningValue<T>(game, expression);
    if (value.exists()) {
        field = value.value();
    }
}

void readBossTuningCount(const Game* game, const lyr::String& expression, unsigned int& field, unsigned int bound)
{
    // Read as a number, so that the WARNING shows what the script gave (-1, not 4294967295).
    const lyr::Maybe<double> value = tuningValue<double>(game, expression);
    // The bound is checked before the cast, as converting a negative or too large double to
    // unsigned is undefined.
    if (value.exists() && countWithinBound("Boss tuning value " + std::string(expression), value.value(), bound)) {
        field = static_cast<unsigned int>(value.value());
    }
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A new field type needs its own line.
template void readBossTuning<double>(const Game*, const lyr::String&, double&);
template void readBossTuning<int>(const Game*, const lyr::String&, int&);
template void readBossTuning<unsigned int>(const Game*, const lyr::String&, unsigned int&);
template void readBossTuning<bool>(const Game*, const lyr::String&, bool&);
template void readBossTuning<lyr::String>(const Game*, const lyr::String&, lyr::String&);
template void readBossTuning<lyr::Point2D>(const Game*, const lyr::String&, lyr::Point2D&);
template void readBossTuning<lyr::Rect2D>(const Game*, const lyr::String&, lyr::Rect2D&);

void HeldSound::hold(irrklang::ISound* sound)
{
    stop();
    if (sound) {
        // The grab is this holder's own reference, given back by the drop in stop.
        sound->grab();
        m_sound = sound;
    }
}

void HeldSound::stop()
{
    if (irrklang::ISound* sound = m_sound) {
        // The member is cleared first, so that a nested or repeated call finds nothing to stop and
        // the reference is dropped once.
        m_sound = nullptr;
        sound->stop();
        sound->drop();
    }
}

void HeldSound::setPaused(bool paused)
{
    if (m_sound) {
        m_sound->setIsPaused(paused);
    }
}

irrklang::ISound* playSound(const Game* game, const lyr::String& name, bool looped)
{
    return game ? game->playSound(name, looped, false) : nullptr;
}

irrklang::ISound* playSound(const Game* game, const char* name, bool looped)
{
    if (!game || !name) {
        return nullptr;
    }
    // One buffer per thread, so concurrent calls do not overwrite each other's name. The next call
    // on the same thread replaces its contents.
    static thread_local lyr::String buffer;
    buffer.assign(name);
    return game->playSound(buffer, looped, false);
}

} // namespace game::bosses
