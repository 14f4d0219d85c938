#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/json.h"
#include "pipeline/step.h"
#include "threads/timer.h"

#include <cstdint>
#include <functional>
#include <memory>

class Game;
class GameplayProcess;

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Sprite2D;
namespace animations
{
class Instance;
}
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::bosses
{

/// A boss of a boss level: life, the invincibility that follows a hit, the score bonus of a hit and the shared part
/// of its saved state. Reference counted: the boss list holds one reference to each boss it lists.
class Boss : public lyr::RefCountable
{
public:
    Boss();
    Boss(const Boss&) = delete;
    Boss& operator=(const Boss&) = delete;
    ~Boss() override;

    /// The name the factory makes the boss by.
    virtual const lyr::String& name() const = 0;
    virtual void setLife(int life);
    virtual void setMaxLife(int maxLife);
    /// Builds the boss from the sprites a level's script hands over.
    virtual void init(const lyr::Vector<lyr::Sprite2D*>& sprites) = 0;
    virtual void pause();
    /// Once per frame while the game is not paused.
    virtual void process();
    virtual void resume();
    virtual void renderDebugShapes();
    /// A ball or rocket struck one of the boss's bodies: true when the body counts and the boss lives on.
    virtual bool onBossHit(lyr::p2d::Body* body) = 0;
    /// Where homing effects aim; (0, 0) unless a boss says otherwise.
    virtual lyr::Point2D target() const;
    virtual void forceExecuteAction(const lyr::String& name);
    /// Cancels the running action, runs the named one and calls fn when it ends.
    virtual void cancelAndExecuteNow(const lyr::String& name, const std::function<void()>& fn);
    virtual picojson::value serialize() const = 0;
    virtual void deserialize(const picojson::value& value, GameplayProcess* process,
                             const lyr::Size2D& savedScreenSize) = 0;
    /// The level's battle starts.
    virtual void start() = 0;
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::Sprite2D*>& sprites);
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::animations::Instance*>& instances);
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::p2d::Body*>& bodies);
    virtual void releaseSprites(Game* game);

    void setGameplayProcess(GameplayProcess* process) { m_process = process; }
    GameplayProcess* gameplayProcess() const { return m_process; }
    /// A script evaluated when the boss dies, in place of telling the boss list.
    void setOnDeathCallback(const lyr::String& script) { m_on_death = script; }
    const lyr::String& onDeathCallback() const { return m_on_death; }
    bool hasOnDeathCallback() const { return !m_on_death.empty(); }
    int life() const { return m_life; }
    int maxLife() const { return m_max_life; }

    bool isInvincible() const { return m_invincible; }
    double invincibilityTime() const { return m_invincibility_time; }
    int invincibilityTransitions() const { return m_invincibility_transitions; }
    double elapsedInvincibility() const { return m_elapsed_invincibility; }
    /// The invincibility spent so far: the elapsed part plus the timer's.
    double totalInvincibility() const;
    int playerDamageScoreBonus() const { return m_player_damage_score_bonus; }

    /// Reads prefix + ".invincibilityTime", ".invincibilityTransitions" and ".playerDamageScoreBonus"; a value the
    /// scripts leave undefined keeps the field as it is.
    void initInvincibilityAndDamageBonusFromJSObject(const lyr::String& prefix);
    /// Adds "life", "max_life", "on_death", "is_invincible" and "invincibility_time" to the object; a key it holds
    /// already keeps its value.
    void serializeLifeStats(picojson::value& object) const;
    /// Reads the five keys; a missing or mistyped one falls back to 0, "" or false. The timer is left alone. With a
    /// tuned maximum life above 0, a saved life or maximum above it (past int too) reads as it, with a WARNING. A
    /// life below 1 after that (missing, no number, 0, negative, past int without a tuned maximum) reads as 1, with
    /// a WARNING: no saved value makes a boss that cannot be beaten.
    void deserializeLifeStats(const picojson::value& object, int tunedMaxLife = 0);
    /// The fight's tuned maximum life, prefix + ".maxLife"; 0 when the scripts give none.
    int tunedMaxLife(const lyr::String& prefix) const;

    /// Expires when the boss is destroyed; what the boss's pipeline tasks hold instead of the boss.
    std::weak_ptr<const void> liveness() const { return m_alive; }
    /// The gameplay process's game, or null.
    Game* game() const;
    /// Whether the boss's level has yet to start its battle; a boss acts only once it has. False without a
    /// gameplay process.
    bool waitsForBattle() const;

    /// Whether the blinking sprites show at the total invincibility: the number of whole intervals of
    /// time / transitions passed is odd. With 0 transitions they stay hidden.
    static bool visibleInBlink(double total, double time, int transitions);

protected:
    /// The blink rule over the sprites: true once the invincibility has ended this frame (sprites shown, timer
    /// stopped, flag cleared); calls show with the visibility while it lasts.
    bool applyBlink(const std::function<void(bool)>& show);

    /// Puts a pausable task into tasks and at the end of the renderer's pipeline, marked, that runs step after delay
    /// ms unless the boss is gone or its waiting steps were dropped or forgotten since; paused at once in a paused
    /// game. A step that comes due before the level's battle has started is not run: it is held for the battle's
    /// start (takeStepHeldForBattle). Needs the game's renderer.
    void scheduleStep(lyr::pipeline::PausableDelayedTaskList& tasks, double delay, const char* mark,
                      std::function<void()> step);
    /// Whether a step came due before the battle (scheduleStep) and still waits for it; clears the mark. The boss's
    /// start goes on from there.
    bool takeStepHeldForBattle();
    /// Makes the waiting steps do nothing and takes them out of the renderer's pipeline (deferred); a step held
    /// for the battle is dropped too.
    void dropScheduledSteps(lyr::pipeline::PausableDelayedTaskList& tasks);
    /// Makes the waiting steps do nothing and forgets them; they stay in the pipeline until they fire. A step held
    /// for the battle is forgotten too.
    void forgetScheduledSteps(lyr::pipeline::PausableDelayedTaskList& tasks);
    /// Runs fn in a one-shot step of its own at the end of the renderer's pipeline, marked; nothing without one.
    void runInOwnStep(const char* mark, std::function<void()> fn) const;

    int m_life = 0;
    int m_max_life = 0;
    GameplayProcess* m_process = nullptr;
    lyr::String m_on_death;
    double m_invincibility_time = 0.0;
    int m_invincibility_transitions = 0;
    double m_elapsed_invincibility = 0.0;
    lyr::PausableTimer m_invincibility_timer;
    bool m_invincible = false;
    int m_player_damage_score_bonus = 0;

private:
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
    uint64_t m_schedule = 0;
    bool m_step_held_for_battle = false;
};

/// Reads a boss's tuning value through the game's script reader into field; an undefined value leaves the field as
/// it is and logs one WARNING naming the expression.
template <typename T>
void readBossTuning(const Game* game, const lyr::String& expression, T& field);
/// Reads a count of a boss's tuning the same way; a value outside 0 to bound is refused with a WARNING naming the
/// expression and the value, and the field is left as it is.
void readBossTuningCount(const Game* game, const lyr::String& expression, unsigned int& field, unsigned int bound);

/// Plays a sound for a boss at the sound volume; the playing sound, or null.
irrklang::ISound* playSound(const Game* game, const lyr::String& name, bool looped);
/// The same for a name written in the code: it passes through a buffer kept between calls, so an attack's sound
/// makes no string on the heap.
irrklang::ISound* playSound(const Game* game, const char* name, bool looped);

/// A playing sound an action keeps (a looped whoosh): grabbed while held, stopped and dropped when let go.
class HeldSound
{
public:
    HeldSound() = default;
    HeldSound(const HeldSound&) = delete;
    HeldSound& operator=(const HeldSound&) = delete;
    ~HeldSound() { stop(); }

    /// Stops the sound held so far, then keeps this one (null keeps nothing).
    void hold(irrklang::ISound* sound);
    /// Stops and lets go of the sound; nothing without one.
    void stop();
    void setPaused(bool paused);
    irrklang::ISound* get() const { return m_sound; }

private:
    irrklang::ISound* m_sound = nullptr;
};

} // namespace game::bosses
